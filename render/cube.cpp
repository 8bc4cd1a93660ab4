// render/cube.cpp -- the cube model compiled into a display list
#include "render/render.h"

#include "shared/scene.h"

GLuint cubeList;

namespace {

// Every corner's normal points from the centre through the corner, slightly
// shorter than 1; GL uses it at that length.
const float n = 0.577f;

struct CubeVertex {
    GLfloat normal[3];
    GLfloat texture[2];
    GLfloat position[3];
};

// Six faces, each wound counter-clockwise from outside and showing the whole
// picture upright and unmirrored from outside.
const CubeVertex cubeVertices[] = {
    // front, z = +1
    {{-n, -n, n}, {0, 0}, {-1, -1, 1}},
    {{n, -n, n}, {1, 0}, {1, -1, 1}},
    {{n, n, n}, {1, 1}, {1, 1, 1}},
    {{-n, n, n}, {0, 1}, {-1, 1, 1}},
    // back, z = -1
    {{-n, -n, -n}, {1, 0}, {-1, -1, -1}},
    {{-n, n, -n}, {1, 1}, {-1, 1, -1}},
    {{n, n, -n}, {0, 1}, {1, 1, -1}},
    {{n, -n, -n}, {0, 0}, {1, -1, -1}},
    // top, y = +1
    {{-n, n, -n}, {0, 1}, {-1, 1, -1}},
    {{-n, n, n}, {0, 0}, {-1, 1, 1}},
    {{n, n, n}, {1, 0}, {1, 1, 1}},
    {{n, n, -n}, {1, 1}, {1, 1, -1}},
    // bottom, y = -1
    {{-n, -n, -n}, {1, 1}, {-1, -1, -1}},
    {{n, -n, -n}, {0, 1}, {1, -1, -1}},
    {{n, -n, n}, {0, 0}, {1, -1, 1}},
    {{-n, -n, n}, {1, 0}, {-1, -1, 1}},
    // right, x = +1
    {{n, -n, -n}, {1, 0}, {1, -1, -1}},
    {{n, n, -n}, {1, 1}, {1, 1, -1}},
    {{n, n, n}, {0, 1}, {1, 1, 1}},
    {{n, -n, n}, {0, 0}, {1, -1, 1}},
    // left, x = -1
    {{-n, -n, -n}, {0, 0}, {-1, -1, -1}},
    {{-n, -n, n}, {1, 0}, {-1, -1, 1}},
    {{-n, n, n}, {1, 1}, {-1, 1, 1}},
    {{-n, n, -n}, {0, 1}, {-1, 1, -1}},
};

}  // namespace

GLuint BuildCubeList(GLuint previousList) {
    // A rebuilt model replaces its predecessor; a name left from an earlier
    // context names no list here, and GL ignores it.
    if (previousList != 0) glDeleteLists(previousList, 1);

    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    for (const CubeVertex& vertex : cubeVertices) {
        glNormal3f(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
        glTexCoord2f(vertex.texture[0], vertex.texture[1]);
        glVertex3f(vertex.position[0], vertex.position[1], vertex.position[2]);
    }
    glEnd();
    glEndList();
    return list;
}
