// platform/web/fixed_function.cpp -- the OpenGL 1.1 the program calls, drawn over WebGL, which is sent only what changed
//
// What is kept here is the part of the fixed-function pipeline the program uses:
// the two matrix stacks, immediate mode and display lists (geometry into WebGL
// buffers, matrix operations replayed), one light with its material, the three
// fog equations and texturing in the modulate environment, drawn by a shader
// program made for each combination of those switches. Depth, blending,
// clearing, the viewport and textures pass through to WebGL. Inside a list,
// geometry, colours and matrix operations are recorded; every other call takes
// effect at once, as it would outside the list. A list's vertices given
// before any colour of its own take the colour current when it is called.
//
// Every call into WebGL crosses from WebAssembly into the browser and on to its
// GPU process, so the state WebGL holds is kept here too (the program in use,
// its uniforms by value, the bound buffer and texture, the switches and
// functions), and a call is made only when it changes that state.
#include "platform/web/web_state.h"

#include <webgl/webgl1.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The modelview figure also sizes the array in MatrixStack, so it has to remain the larger of the
// two. The projection stack uses only the first four entries of an array of the same size.
constexpr int modelviewStackCapacity = 32;
constexpr int projectionStackCapacity = 4;
constexpr double pi = 3.14159265358979323846;

// Column-major, as GL keeps its matrices.
struct Matrix {
    // Element (row, column) is m[column * 4 + row], so a translation sits in m[12], m[13] and
    // m[14]. The array goes to WebGL as it stands, with the transpose flag GL_FALSE, so code that
    // fills a matrix by rows would turn everything drawn the wrong way round.
    float m[16];
};

Matrix IdentityMatrix() {
    Matrix identity = {};
    identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
    return identity;
}

// Returns left times right in a new matrix. Neither argument is written while the sums are still
// being read, which is why MultiplyCurrent can assign the result back to the matrix it passed as
// left.
Matrix Multiply(const Matrix& left, const Matrix& right) {
    Matrix product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += left.m[k * 4 + row] * right.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

// The top entry is entries[depth], and depth runs from 0 to capacity - 1, so a stack is never
// empty. The depth GL reports is one more than the index kept here.
struct MatrixStack {
    Matrix entries[modelviewStackCapacity];
    int depth;  // index of the top entry
    int capacity;
};

// One vertex as the shader takes it.
struct Vertex {
    // The layout is shared with BindVertices, which passes sizeof(Vertex) as the stride and takes
    // each offset from this struct. Twelve floats make 48 bytes, with the normal at byte 12, the
    // texture coordinates at 24 and the colour at 32. A new field needs an attribute of its own
    // only if the shader is to read it.
    float position[3];
    float normal[3];
    float texCoord[2];
    float colour[4];
};

// The colour of a list's vertex that takes the colour current at the call:
// no colour GL is given has a negative alpha.
constexpr float callersColourAlpha = -1.0f;

bool TakesCallersColour(const Vertex& vertex) { return vertex.colour[3] < 0.0f; }

// The calls a list can hold. Each value needs a case in ReplayList, and the call that produces it
// must test Compiling() and record itself instead of acting.
enum class ListOp { Draw, Translate, Rotate, PushMatrix, PopMatrix, LoadIdentity, Colour, CallList };

// One recorded call. Rotate uses all four values, as angle, x, y, z; Translate uses the first
// three; Colour holds red, green, blue, alpha. While its list is open, a Draw counts first from
// the start of compilingVertices; glEndList then shifts it to the list's place in listVertices.
struct ListCommand {
    ListOp op;
    float values[4];
    int first;  // Draw: the first vertex in the lists' buffer; CallList: the list name
    int count;  // Draw: the number of vertices (triangles)
};

// A name becomes reserved through glGenLists or glNewList, and defined only when glEndList closes
// it. Calling a name that is reserved but not yet defined draws nothing. A value-initialised entry
// is a free name.
struct DisplayList {
    bool reserved;
    bool defined;
    bool hasGeometry;  // some of the lists' vertices are this list's
    std::vector<ListCommand> commands;
};

// The uniforms of the shader programs, by role, and what each holds.
enum Uniform {
    modelviewUniform,
    projectionUniform,
    normalMatrixUniform,
    lightPositionUniform,
    ambientTermUniform,
    diffuseTermUniform,
    diffuseAlphaUniform,
    surfaceUniform,
    fogColourUniform,
    fogDensityUniform,
    fogStartUniform,
    fogEndUniform,
    currentColourUniform,
    uniformCount
};

enum class UniformType { Integer, Float, Vector3, Vector4, Matrix3, Matrix4 };

struct UniformDeclaration {
    const char* name;  // as the shaders spell it
    UniformType type;
};

const UniformDeclaration uniformDeclarations[uniformCount] = {
    {"modelview", UniformType::Matrix4},     {"projection", UniformType::Matrix4},
    {"normalMatrix", UniformType::Matrix3},  {"lightPosition", UniformType::Vector4},
    {"ambientTerm", UniformType::Vector3},   {"diffuseTerm", UniformType::Vector3},
    {"diffuseAlpha", UniformType::Float},    {"surface", UniformType::Integer},
    {"fogColour", UniformType::Vector3},     {"fogDensity", UniformType::Float},
    {"fogStart", UniformType::Float},        {"fogEnd", UniformType::Float},
    {"currentColour", UniformType::Vector4},
};

// The most floats a uniform holds (a 4 x 4 matrix).
constexpr int uniformCapacity = 16;

// A uniform's place in its program (-1 where the program has none) and the value last sent to it.
struct UniformCopy {
    GLint place;
    bool sent;  // false until the first value is sent: the program's own value is not known
    float values[uniformCapacity];
};

// The shaders are compiled for one combination of lighting, texturing and the
// fog equation at a time, so that a fragment runs no test of a switch. Each
// combination's program is made when it is first drawn with and kept.
constexpr int litVariant = 1;
constexpr int texturedVariant = 2;
constexpr int fogVariantStep = 4;
constexpr int fogEquationCount = 4;
constexpr int programVariantCount = fogVariantStep * fogEquationCount;

struct ShaderProgram {
    GLuint name;  // 0 until made
    bool failed;  // WebGL could not make it: never tried again
    UniformCopy uniforms[uniformCount];
};

// The switches WebGL keeps itself, with their initial states.
struct WebGlSwitch {
    GLenum capability;
    bool initiallyOn;
};

const WebGlSwitch webGlSwitches[] = {
    {GL_DEPTH_TEST, false}, {GL_BLEND, false}, {GL_CULL_FACE, false}, {GL_SCISSOR_TEST, false}, {GL_DITHER, true},
};
constexpr int webGlSwitchCount = sizeof webGlSwitches / sizeof webGlSwitches[0];

// What the canvas's WebGL context holds now, as this file last set it: a
// call that would set a value WebGL holds already is not made. The WebGL
// context outlives every GL context, and so does this copy.
struct WebGlCopy {
    ShaderProgram* program;  // in use, or null
    GLuint arrayBuffer;      // bound to GL_ARRAY_BUFFER
    GLuint vertexSource;     // the buffer the attributes point into
    bool attributesEnabled;
    GLuint texture;  // bound to GL_TEXTURE_2D of unit 0
    bool switches[webGlSwitchCount];
    GLenum blendSource, blendDestination;
    GLenum depthFunction;
    float clearColour[4];
    float clearDepth;
};

// WebGL's initial state, as a new context has it.
WebGlCopy InitialWebGlCopy() {
    WebGlCopy initial = {};
    for (int index = 0; index < webGlSwitchCount; ++index) initial.switches[index] = webGlSwitches[index].initiallyOn;
    initial.blendSource = GL_ONE;
    initial.blendDestination = GL_ZERO;
    initial.depthFunction = GL_LESS;
    initial.clearDepth = 1;
    return initial;
}

WebGlCopy webGl = InitialWebGlCopy();

// MakeShaderProgram ties these numbers to the shader's attribute names before linking, and
// BindVertices and FixedFunctionStart use the same numbers without asking the program for them.
constexpr GLuint positionAttribute = 0;
constexpr GLuint normalAttribute = 1;
constexpr GLuint texCoordAttribute = 2;
constexpr GLuint colourAttribute = 3;

// The fog equations as the shaders number them.
constexpr int fogOff = 0;
// The fragment shader compares against these numbers as plain literals, so a change here must be
// made in its source text too.
constexpr int fogLinear = 1;
constexpr int fogExponential = 2;
constexpr int fogExponentialSquared = 3;

// Everything a rendering context holds beyond what WebGL keeps for us.
struct FixedState {
    bool started;
    // Whether the program has the context current: without it GL calls do nothing.
    bool current;
    // The programs and the two buffers are the layer's own, made in the
    // canvas's WebGL context and kept for every GL context after.
    ShaderProgram programs[programVariantCount];
    GLuint streamBuffer;
    // The geometry of every list, one after the other in one WebGL buffer: a
    // context's lists cost one buffer, not one each.
    GLuint listBuffer;

    GLenum matrixMode;
    MatrixStack modelview;
    MatrixStack projection;

    // Current vertex attributes.
    float colour[4];
    float normal[3];
    float texCoord[2];

    bool texturing, lighting, light0, fog;
    float modelAmbient[4];
    float lightAmbient[4], lightDiffuse[4];
    float lightPosition[4];  // in eye coordinates, as given through the modelview of its call
    float materialAmbient[4], materialDiffuse[4], materialEmission[4];
    GLint fogMode;
    float fogColour[4];
    float fogDensity, fogStart, fogEnd;
    GLint unpackAlignment;

    // Immediate mode: the primitive being given between glBegin and glEnd.
    bool inBegin;
    GLenum primitive;
    std::vector<Vertex> primitiveVertices;

    // Display lists by name; name 0 is never handed out.
    std::vector<DisplayList> lists;
    GLuint listBase;
    GLuint compilingList;  // 0 when no list is open
    // The colour the open list has set, for its vertices after it; none
    // before its first colour, nor after it calls a list, which may set one.
    bool compilingHasColour;
    float compilingColour[4];
    std::vector<Vertex> compilingVertices;
    std::vector<Vertex> listVertices;
    // Reused by glCallLists: the names it calls, and their triangles drawn at once.
    std::vector<GLuint> calledNames;
    std::vector<Vertex> batchVertices;
    // Counts the lists whose hasGeometry is set. When ReleaseList brings it to zero, no Draw
    // command refers to listVertices any more and the array can be emptied.
    int listsWithGeometry;
    bool listBufferStale;  // listVertices has changed since it was last uploaded

    // The names handed out by glGenTextures, kept so that FixedFunctionRelease can delete them
    // with the context that made them.
    std::vector<GLuint> textures;
};

FixedState state;

// The count is in floats, not bytes. The source must hold that many values and must not overlap
// the target.
void CopyVector(float* target, const float* source, int count) {
    std::memcpy(target, source, sizeof(float) * (size_t)count);
}

void SetVector(float* target, float a, float b, float c, float d) {
    target[0] = a;
    target[1] = b;
    target[2] = c;
    target[3] = d;
}

// GL's initial state of everything this file keeps.
void ResetFixedState() {
    state.matrixMode = GL_MODELVIEW;
    state.modelview.depth = 0;
    state.modelview.capacity = modelviewStackCapacity;
    state.modelview.entries[0] = IdentityMatrix();
    state.projection.depth = 0;
    state.projection.capacity = projectionStackCapacity;
    state.projection.entries[0] = IdentityMatrix();
    SetVector(state.colour, 1, 1, 1, 1);
    state.normal[0] = 0;
    state.normal[1] = 0;
    state.normal[2] = 1;
    state.texCoord[0] = state.texCoord[1] = 0;
    state.texturing = state.lighting = state.light0 = state.fog = false;
    SetVector(state.modelAmbient, 0.2f, 0.2f, 0.2f, 1);
    SetVector(state.lightAmbient, 0, 0, 0, 1);
    SetVector(state.lightDiffuse, 1, 1, 1, 1);
    SetVector(state.lightPosition, 0, 0, 1, 0);
    SetVector(state.materialAmbient, 0.2f, 0.2f, 0.2f, 1);
    SetVector(state.materialDiffuse, 0.8f, 0.8f, 0.8f, 1);
    SetVector(state.materialEmission, 0, 0, 0, 1);
    state.fogMode = GL_EXP;
    SetVector(state.fogColour, 0, 0, 0, 0);
    state.fogDensity = 1;
    state.fogStart = 0;
    state.fogEnd = 1;
    state.unpackAlignment = 4;
    state.inBegin = false;
    state.primitiveVertices.clear();
    state.lists.assign(1, DisplayList{});
    state.listBase = 0;
    state.compilingList = 0;
    state.compilingHasColour = false;
    state.compilingVertices.clear();
    state.listVertices.clear();
    state.listsWithGeometry = 0;
    state.listBufferStale = false;
    state.textures.clear();
}

// WebGL's state, set through these alone: each makes its call only when it
// changes what WebGL holds.

// Records value as what WebGL holds; true when it held another, so that the call is to be made.
template <typename Value>
bool Changes(Value& held, Value value) {
    if (held == value) return false;
    held = value;
    return true;
}

void UseProgram(ShaderProgram& program) {
    if (Changes(webGl.program, &program)) emscripten_glUseProgram(program.name);
}

void BindArrayBuffer(GLuint buffer) {
    if (Changes(webGl.arrayBuffer, buffer)) emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

// Points the attributes into buffer. They keep pointing into it when its
// store is replaced, so they are pointed again only into another buffer.
void PointVerticesInto(GLuint buffer) {
    if (!Changes(webGl.vertexSource, buffer)) return;
    BindArrayBuffer(buffer);
    const GLsizei stride = sizeof(Vertex);
    emscripten_glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                                     (const void*)offsetof(Vertex, position));
    emscripten_glVertexAttribPointer(normalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                                     (const void*)offsetof(Vertex, normal));
    emscripten_glVertexAttribPointer(texCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                     (const void*)offsetof(Vertex, texCoord));
    emscripten_glVertexAttribPointer(colourAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                                     (const void*)offsetof(Vertex, colour));
}

// Every vertex carries all four attributes, so all four stay enabled.
void EnableAttributes() {
    if (!Changes(webGl.attributesEnabled, true)) return;
    for (GLuint attribute : {positionAttribute, normalAttribute, texCoordAttribute, colourAttribute})
        emscripten_glEnableVertexAttribArray(attribute);
}

void BindTexture(GLuint texture) {
    if (Changes(webGl.texture, texture)) emscripten_glBindTexture(GL_TEXTURE_2D, texture);
}

// capability is one of webGlSwitches.
void SetWebGlSwitch(GLenum capability, bool on) {
    for (int index = 0; index < webGlSwitchCount; ++index) {
        if (webGlSwitches[index].capability != capability) continue;
        if (!Changes(webGl.switches[index], on)) return;
        if (on)
            emscripten_glEnable(capability);
        else
            emscripten_glDisable(capability);
        return;
    }
}

void SetBlendFunction(GLenum source, GLenum destination) {
    bool sourceChanges = Changes(webGl.blendSource, source);
    if (Changes(webGl.blendDestination, destination) || sourceChanges) emscripten_glBlendFunc(source, destination);
}

void SetDepthFunction(GLenum function) {
    if (Changes(webGl.depthFunction, function)) emscripten_glDepthFunc(function);
}

void SetClearColour(float red, float green, float blue, float alpha) {
    const float colour[4] = {red, green, blue, alpha};
    if (std::memcmp(webGl.clearColour, colour, sizeof colour) == 0) return;
    CopyVector(webGl.clearColour, colour, 4);
    emscripten_glClearColor(red, green, blue, alpha);
}

void SetClearDepth(float depth) {
    if (Changes(webGl.clearDepth, depth)) emscripten_glClearDepthf(depth);
}

int ComponentsOf(UniformType type) {
    switch (type) {
    case UniformType::Integer:
    case UniformType::Float: return 1;
    case UniformType::Vector3: return 3;
    case UniformType::Vector4: return 4;
    case UniformType::Matrix3: return 9;
    case UniformType::Matrix4: return 16;
    }
    return 0;
}

// Sends a uniform of the program in use, unless it holds these values already
// or the program has no such uniform. Integers come as floats, which hold
// every integer the shaders take exactly.
void SendUniform(Uniform uniform, const float* values) {
    UniformCopy& copy = webGl.program->uniforms[uniform];
    if (copy.place < 0) return;
    UniformType type = uniformDeclarations[uniform].type;
    size_t bytes = sizeof(float) * (size_t)ComponentsOf(type);
    if (copy.sent && std::memcmp(copy.values, values, bytes) == 0) return;
    copy.sent = true;
    std::memcpy(copy.values, values, bytes);
    switch (type) {
    case UniformType::Integer: emscripten_glUniform1i(copy.place, (GLint)values[0]); break;
    case UniformType::Float: emscripten_glUniform1f(copy.place, values[0]); break;
    case UniformType::Vector3: emscripten_glUniform3fv(copy.place, 1, values); break;
    case UniformType::Vector4: emscripten_glUniform4fv(copy.place, 1, values); break;
    case UniformType::Matrix3: emscripten_glUniformMatrix3fv(copy.place, 1, GL_FALSE, values); break;
    case UniformType::Matrix4: emscripten_glUniformMatrix4fv(copy.place, 1, GL_FALSE, values); break;
    }
}

void SendIntegerUniform(Uniform uniform, int value) {
    const float asFloat = (float)value;
    SendUniform(uniform, &asFloat);
}

// The shaders follow the switches LIGHTING, TEXTURING (0 or 1) and
// FOG_EQUATION (fogOff to fogExponentialSquared), defined before them.
const char* const vertexShaderSource =
    "attribute vec3 position;\n"
    "attribute vec3 normal;\n"
    "attribute vec2 texCoord;\n"
    "attribute vec4 colour;\n"
    "uniform mat4 modelview;\n"
    "uniform mat4 projection;\n"
    "uniform mat3 normalMatrix;\n"
    "uniform vec4 lightPosition;\n"
    "uniform vec3 ambientTerm;\n"
    "uniform vec3 diffuseTerm;\n"
    "uniform float diffuseAlpha;\n"
    "uniform vec4 currentColour;\n"
    "varying vec4 vertexColour;\n"
    "varying vec2 vertexTexCoord;\n"
    "varying float eyeDistance;\n"
    "void main() {\n"
    "    vec4 eye = modelview * vec4(position, 1.0);\n"
    "    gl_Position = projection * eye;\n"
    "    vertexTexCoord = texCoord;\n"
    // The fog distance is the eye-space depth, as the platform's GL takes it.
    "    eyeDistance = abs(eye.z);\n"
    "#if LIGHTING\n"
    // Normals are used at the length they were given: no normalisation.
    "    vec3 eyeNormal = normalMatrix * normal;\n"
    "    vec3 toLight = lightPosition.w == 0.0 ? normalize(lightPosition.xyz)\n"
    "                                          : normalize(lightPosition.xyz / lightPosition.w - eye.xyz);\n"
    "    vec3 lit = ambientTerm + max(dot(eyeNormal, toLight), 0.0) * diffuseTerm;\n"
    "    vertexColour = clamp(vec4(lit, diffuseAlpha), 0.0, 1.0);\n"
    "#else\n"
    // A list's vertex without a colour of its own takes the current one.
    "    vertexColour = colour.a < 0.0 ? currentColour : colour;\n"
    "#endif\n"
    "}\n";

const char* const fragmentShaderSource =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "uniform sampler2D surface;\n"
    "uniform vec3 fogColour;\n"
    "uniform float fogDensity;\n"
    "uniform float fogStart;\n"
    "uniform float fogEnd;\n"
    "varying vec4 vertexColour;\n"
    "varying vec2 vertexTexCoord;\n"
    "varying float eyeDistance;\n"
    "void main() {\n"
    "    vec4 colour = vertexColour;\n"
    // The modulate environment: the texel times the fragment's colour.
    "#if TEXTURING\n"
    "    colour *= texture2D(surface, vertexTexCoord);\n"
    "#endif\n"
    "#if FOG_EQUATION == 1\n"
    "    float visible = (fogEnd - eyeDistance) / (fogEnd - fogStart);\n"
    "#elif FOG_EQUATION == 2\n"
    "    float visible = exp(-fogDensity * eyeDistance);\n"
    "#elif FOG_EQUATION == 3\n"
    "    float thickness = fogDensity * eyeDistance;\n"
    "    float visible = exp(-thickness * thickness);\n"
    "#endif\n"
    "#if FOG_EQUATION != 0\n"
    // Fog changes the colour, never the alpha.
    "    colour.rgb = mix(fogColour, colour.rgb, clamp(visible, 0.0, 1.0));\n"
    "#endif\n"
    "    gl_FragColor = colour;\n"
    "}\n";

// Compiles source after the switches' definitions.
GLuint CompileShader(GLenum kind, const char* switches, const char* source) {
    GLuint shader = emscripten_glCreateShader(kind);
    const char* parts[2] = {switches, source};
    emscripten_glShaderSource(shader, 2, parts, nullptr);
    emscripten_glCompileShader(shader);
    GLint compiled = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        emscripten_glDeleteShader(shader);
        return 0;
    }
    return shader;
}

MatrixStack& CurrentStack() { return state.matrixMode == GL_PROJECTION ? state.projection : state.modelview; }

// The reference is to the entry on top at this moment. After a push, a pop or a change of matrix
// mode it no longer names the current matrix, so it should be fetched again and not kept.
Matrix& CurrentMatrix() {
    MatrixStack& stack = CurrentStack();
    return stack.entries[stack.depth];
}

// The new factor goes on the right, so it acts on a vertex before everything already in the
// matrix. After a translation and then a rotation, a vertex is rotated first and moved afterwards,
// as GL's order demands.
void MultiplyCurrent(const Matrix& factor) {
    Matrix& current = CurrentMatrix();
    current = Multiply(current, factor);
}

Matrix TranslationMatrix(float x, float y, float z) {
    Matrix translation = IdentityMatrix();
    translation.m[12] = x;
    translation.m[13] = y;
    translation.m[14] = z;
    return translation;
}

// The angle is in degrees and the axis may have any length but zero. Turning 90 degrees about z
// gives c = 0, s = 1, t = 1, hence m[0] = 0, m[1] = 1 and m[4] = -1, which carries the x axis onto
// the y axis: counter-clockwise when seen from the positive end of the axis.
Matrix RotationMatrix(float angle, float x, float y, float z) {
    Matrix rotation = IdentityMatrix();
    float length = std::sqrt(x * x + y * y + z * z);
    // An axis of no length has no direction to normalise, and dividing by it would fill the matrix
    // with NaNs. The identity leaves the current matrix as it was.
    if (length == 0.0f) return rotation;
    x /= length;
    y /= length;
    z /= length;
    float radians = angle * (float)(pi / 180.0);
    float c = std::cos(radians);
    float s = std::sin(radians);
    float t = 1.0f - c;
    rotation.m[0] = x * x * t + c;
    rotation.m[1] = y * x * t + z * s;
    rotation.m[2] = x * z * t - y * s;
    rotation.m[4] = x * y * t - z * s;
    rotation.m[5] = y * y * t + c;
    rotation.m[6] = y * z * t + x * s;
    rotation.m[8] = x * z * t + y * s;
    rotation.m[9] = y * z * t - x * s;
    rotation.m[10] = z * z * t + c;
    return rotation;
}

// The inverse transpose of the modelview's upper 3 x 3, which carries normals into eye space.
void NormalMatrixOf(const Matrix& modelview, float normalMatrix[9]) {
    // The letters a to i name the 3 x 3 part row by row, while m is stored by columns; that is why
    // b, the second element of the first row, is m[4].
    const float* m = modelview.m;
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    // The inverse transpose is the matrix of cofactors over the determinant, with no further
    // transposing. For a modelview that stretches x by 2, the cofactors on the diagonal are 1, 2,
    // 2 and the determinant is 2, giving 0.5, 1, 1: normals shrink along x and so stay
    // perpendicular to the stretched surface.
    float cofactors[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,    -(b * i - c * h), a * i - c * g,
                          -(a * h - b * g), b * f - c * e,    -(a * f - c * d), a * e - b * d};
    float determinant = a * cofactors[0] + b * cofactors[1] + c * cofactors[2];
    // A modelview that flattens space has no inverse. Dividing by 1 passes the bare cofactors on
    // and keeps infinities and NaNs out of the shader.
    if (determinant == 0.0f) determinant = 1.0f;
    // Column-major: column j holds the cofactors of row j, over the determinant.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            normalMatrix[column * 3 + row] = cofactors[row * 3 + column] / determinant;
}

int FogEquationOfState() {
    if (!state.fog) return fogOff;
    return state.fogMode == GL_LINEAR ? fogLinear : state.fogMode == GL_EXP2 ? fogExponentialSquared : fogExponential;
}

// The uniforms a draw needs, of the state now, for the program of this state;
// what the program does not read (lighting's terms while it is off, fog's while
// it is off) is not computed. fromLists: the draw is of the lists' vertices.
void LoadUniforms(bool fromLists) {
    const Matrix& modelview = state.modelview.entries[state.modelview.depth];
    SendUniform(modelviewUniform, modelview.m);
    SendUniform(projectionUniform, state.projection.entries[state.projection.depth].m);
    if (state.lighting) {
        float normalMatrix[9];
        NormalMatrixOf(modelview, normalMatrix);
        SendUniform(normalMatrixUniform, normalMatrix);
        SendUniform(lightPositionUniform, state.lightPosition);
        // Emission, the scene's ambient and light 0's own; its diffuse only while it is on.
        float ambient[3];
        float diffuse[3];
        for (int channel = 0; channel < 3; ++channel) {
            ambient[channel] =
                state.materialEmission[channel] + state.materialAmbient[channel] * state.modelAmbient[channel];
            diffuse[channel] = 0.0f;
            if (state.light0) {
                ambient[channel] += state.materialAmbient[channel] * state.lightAmbient[channel];
                diffuse[channel] = state.materialDiffuse[channel] * state.lightDiffuse[channel];
            }
        }
        SendUniform(ambientTermUniform, ambient);
        SendUniform(diffuseTermUniform, diffuse);
        SendUniform(diffuseAlphaUniform, &state.materialDiffuse[3]);
    }
    // Streamed vertices carry their colours; the lists' may take the current one.
    if (!state.lighting && fromLists) SendUniform(currentColourUniform, state.colour);
    if (state.fog) {
        SendUniform(fogColourUniform, state.fogColour);
        SendUniform(fogDensityUniform, &state.fogDensity);
        SendUniform(fogStartUniform, &state.fogStart);
        SendUniform(fogEndUniform, &state.fogEnd);
    }
}

// Uploads the lists' geometry when lists were made since the last upload.
void UploadListVertices() {
    if (!state.listBufferStale || state.listVertices.empty()) return;
    state.listBufferStale = false;
    BindArrayBuffer(state.listBuffer);
    emscripten_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(state.listVertices.size() * sizeof(Vertex)),
                            state.listVertices.data(), GL_STATIC_DRAW);
}

ShaderProgram* ProgramOfState();

void DrawTriangles(GLuint buffer, int first, int count) {
    if (!state.current || count <= 0) return;
    ShaderProgram* program = ProgramOfState();
    if (program == nullptr) return;
    UseProgram(*program);
    LoadUniforms(buffer == state.listBuffer);
    PointVerticesInto(buffer);
    emscripten_glDrawArrays(GL_TRIANGLES, first, count);
}

// The primitive just ended, as triangles: quads and polygons are cut into fans.
void AppendTriangles(const std::vector<Vertex>& given, GLenum primitive, std::vector<Vertex>& triangles) {
    // WebGL has no quads or polygons, so every primitive becomes separate triangles that one
    // GL_TRIANGLES call can draw. The result is appended, which lets a list gather several
    // primitives in one array. Vertices left over at the end are dropped: seven given as triangles
    // yield six, and seven given as quads yield one quad.
    size_t count = given.size();
    switch (primitive) {
    case GL_TRIANGLES:
        triangles.insert(triangles.end(), given.begin(), given.begin() + (long)(count - count % 3));
        break;
    case GL_QUADS:
        for (size_t quad = 0; quad + 4 <= count; quad += 4) {
            // A quad is split along the diagonal from its first corner to its third. Both halves
            // keep the order in which the corners were given, so culling treats them alike.
            const size_t corners[6] = {0, 1, 2, 0, 2, 3};
            for (size_t corner : corners) triangles.push_back(given[quad + corner]);
        }
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (size_t next = 2; next < count; ++next) {
            triangles.push_back(given[0]);
            triangles.push_back(given[next - 1]);
            triangles.push_back(given[next]);
        }
        break;
    case GL_TRIANGLE_STRIP:
    case GL_QUAD_STRIP:
        for (size_t next = 2; next < count; ++next) {
            // Each vertex from the third on closes a triangle with the two before it, and every
            // second triangle has those two swapped. Vertices 0, 1, 2, 3 give 0 1 2 and then 2 1
            // 3; without the swap, the second would wind the other way and face culling would
            // remove it.
            bool odd = (next % 2) == 1;
            triangles.push_back(given[odd ? next - 1 : next - 2]);
            triangles.push_back(given[odd ? next - 2 : next - 1]);
            triangles.push_back(given[next]);
        }
        break;
    default:
        // Points and lines are not drawn.
        break;
    }
}

// Returns null for name 0, for names past the end and for names not reserved. The pointer goes
// into state.lists, so it holds only until glGenLists or glNewList makes that vector larger.
DisplayList* ListOfName(GLuint name) {
    if (name == 0 || name >= state.lists.size()) return nullptr;
    DisplayList& list = state.lists[name];
    return list.reserved ? &list : nullptr;
}

void Record(const ListCommand& command) {
    state.lists[state.compilingList].commands.push_back(command);
    if (command.op == ListOp::CallList) state.compilingHasColour = false;
}

bool Compiling() { return state.compilingList != 0; }

void ReleaseList(DisplayList& list) {
    // The lists' buffer is emptied once no list has geometry in it.
    if (list.hasGeometry && --state.listsWithGeometry == 0) {
        state.listVertices.clear();
        state.listBufferStale = false;
    }
    // Resetting the entry also gives up its reservation. A caller that wants to keep the name, as
    // glNewList does, must set reserved again.
    list = DisplayList{};
}

void CallListByName(GLuint name, int nesting);

// Runs the commands against the state of the moment: a matrix command acts on whichever stack
// glMatrixMode selects at the call, not at the time of recording. What a list leaves behind, such
// as an unmatched push or a new colour, remains after it.
void ReplayList(const DisplayList& list, int nesting) {
    for (const ListCommand& command : list.commands) {
        switch (command.op) {
        case ListOp::Draw:
            UploadListVertices();
            DrawTriangles(state.listBuffer, command.first, command.count);
            break;
        case ListOp::Translate:
            MultiplyCurrent(TranslationMatrix(command.values[0], command.values[1], command.values[2]));
            break;
        case ListOp::Rotate:
            MultiplyCurrent(RotationMatrix(command.values[0], command.values[1], command.values[2], command.values[3]));
            break;
        // The public calls can be used here because a replay happens only while no list is open;
        // with one open, glCallList records itself and never gets this far.
        case ListOp::PushMatrix: glPushMatrix(); break;
        case ListOp::PopMatrix: glPopMatrix(); break;
        case ListOp::LoadIdentity: CurrentMatrix() = IdentityMatrix(); break;
        case ListOp::Colour: CopyVector(state.colour, command.values, 4); break;
        case ListOp::CallList: CallListByName((GLuint)command.first, nesting + 1); break;
        }
    }
}

// GL's limit on lists calling lists.
constexpr int maxListNesting = 64;

void CallListByName(GLuint name, int nesting) {
    // The outermost call has nesting 0, so levels 0 to 63 run and the next is ignored. This is
    // what ends a list that calls itself, directly or through others.
    if (nesting >= maxListNesting) return;
    const DisplayList* list = ListOfName(name);
    if (list != nullptr && list->defined) ReplayList(*list, nesting);
}

// Draws triangles given now, through the stream buffer.
void DrawStreamed(const std::vector<Vertex>& triangles) {
    if (triangles.empty() || !state.current) return;
    BindArrayBuffer(state.streamBuffer);
    emscripten_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(triangles.size() * sizeof(Vertex)), triangles.data(),
                            GL_STREAM_DRAW);
    DrawTriangles(state.streamBuffer, 0, (int)triangles.size());
}

bool OnlyDrawsTranslatesAndColours(const std::vector<GLuint>& names) {
    for (GLuint name : names) {
        const DisplayList* list = ListOfName(name);
        if (list == nullptr || !list->defined) continue;
        for (const ListCommand& command : list->commands)
            if (command.op != ListOp::Draw && command.op != ListOp::Translate && command.op != ListOp::Colour)
                return false;
    }
    return true;
}

// Lists that only draw, colour and move on (a font's glyphs, each drawn and
// then translated to the next one's place) are drawn in one draw, not one a
// list: each list's triangles are moved by the translations of the lists
// before it, as the modelview would move them, and coloured by the colour in
// force where they are drawn; the translations are then made as the lists
// make them, and the last colour is left current, as calling them one by one
// would leave it. Lists that do anything else are called one by one.
bool CallListsInOneDraw(const std::vector<GLuint>& names) {
    if (!OnlyDrawsTranslatesAndColours(names)) return false;
    std::vector<Vertex>& batch = state.batchVertices;
    batch.clear();
    float offset[3] = {0, 0, 0};
    for (GLuint name : names) {
        const DisplayList* list = ListOfName(name);
        if (list == nullptr || !list->defined) continue;
        for (const ListCommand& command : list->commands) {
            if (command.op == ListOp::Translate) {
                for (int axis = 0; axis < 3; ++axis) offset[axis] += command.values[axis];
                continue;
            }
            if (command.op == ListOp::Colour) {
                CopyVector(state.colour, command.values, 4);
                continue;
            }
            for (int index = command.first; index < command.first + command.count; ++index) {
                Vertex vertex = state.listVertices[(size_t)index];
                for (int axis = 0; axis < 3; ++axis) vertex.position[axis] += offset[axis];
                if (TakesCallersColour(vertex)) CopyVector(vertex.colour, state.colour, 4);
                batch.push_back(vertex);
            }
        }
    }
    DrawStreamed(batch);
    for (GLuint name : names) {
        const DisplayList* list = ListOfName(name);
        if (list == nullptr || !list->defined) continue;
        for (const ListCommand& command : list->commands)
            if (command.op == ListOp::Translate)
                MultiplyCurrent(TranslationMatrix(command.values[0], command.values[1], command.values[2]));
    }
    return true;
}

void SetColour(float red, float green, float blue, float alpha) {
    float colour[4] = {red, green, blue, alpha};
    if (Compiling()) {
        ListCommand command = {ListOp::Colour, {red, green, blue, alpha}, 0, 0};
        Record(command);
        CopyVector(state.compilingColour, colour, 4);
        state.compilingHasColour = true;
        return;
    }
    CopyVector(state.colour, colour, 4);
}

void AddVertex(float x, float y, float z) {
    if (!state.inBegin) return;
    Vertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    CopyVector(vertex.normal, state.normal, 3);
    CopyVector(vertex.texCoord, state.texCoord, 2);
    if (!Compiling())
        CopyVector(vertex.colour, state.colour, 4);
    else if (state.compilingHasColour)
        CopyVector(vertex.colour, state.compilingColour, 4);
    else
        SetVector(vertex.colour, 0, 0, 0, callersColourAlpha);
    state.primitiveVertices.push_back(vertex);
}

// The GL internal formats 1 to 4 are the numbers of components.
GLenum WebGlFormatOf(GLint internalFormat) {
    switch (internalFormat) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return (GLenum)internalFormat;
    }
}

// Returns true when the switch has been dealt with here and must not reach WebGL, and false when
// the caller has to pass it on. Fixed-function switches such as GL_LIGHTING do not exist in WebGL,
// where enabling them would only raise an error.
bool SetCapability(GLenum capability, bool on) {
    switch (capability) {
    case GL_TEXTURE_2D: state.texturing = on; return true;
    case GL_LIGHTING: state.lighting = on; return true;
    case GL_LIGHT0: state.light0 = on; return true;
    case GL_FOG: state.fog = on; return true;
    // Kept by WebGL itself.
    case GL_DEPTH_TEST:
    case GL_BLEND:
    case GL_CULL_FACE:
    case GL_SCISSOR_TEST:
    case GL_DITHER: return false;
    default:
        // Nothing else of GL 1.1 is drawn here; other switches change nothing.
        return true;
    }
}

// Compiles and links the program of one combination of the switches.
bool MakeShaderProgram(int variant, ShaderProgram& made) {
    char switches[96];
    std::snprintf(switches, sizeof switches, "#define LIGHTING %d\n#define TEXTURING %d\n#define FOG_EQUATION %d\n",
                  (variant & litVariant) != 0 ? 1 : 0, (variant & texturedVariant) != 0 ? 1 : 0,
                  variant / fogVariantStep);
    GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, switches, vertexShaderSource);
    GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, switches, fragmentShaderSource);
    if (vertexShader == 0 || fragmentShader == 0) {
        if (vertexShader != 0) emscripten_glDeleteShader(vertexShader);
        if (fragmentShader != 0) emscripten_glDeleteShader(fragmentShader);
        return false;
    }
    GLuint program = emscripten_glCreateProgram();
    emscripten_glAttachShader(program, vertexShader);
    emscripten_glAttachShader(program, fragmentShader);
    emscripten_glBindAttribLocation(program, positionAttribute, "position");
    emscripten_glBindAttribLocation(program, normalAttribute, "normal");
    emscripten_glBindAttribLocation(program, texCoordAttribute, "texCoord");
    emscripten_glBindAttribLocation(program, colourAttribute, "colour");
    emscripten_glLinkProgram(program);
    // The shaders live on in the program; their names are not needed again.
    emscripten_glDeleteShader(vertexShader);
    emscripten_glDeleteShader(fragmentShader);
    GLint linked = 0;
    emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        emscripten_glDeleteProgram(program);
        return false;
    }
    made.name = program;
    for (int uniform = 0; uniform < uniformCount; ++uniform)
        made.uniforms[uniform].place = emscripten_glGetUniformLocation(program, uniformDeclarations[uniform].name);
    // The surface is sampled from texture unit 0, the only one used.
    UseProgram(made);
    SendIntegerUniform(surfaceUniform, 0);
    return true;
}

// The program of one combination, made now if it has not been; null where WebGL cannot make it.
ShaderProgram* ProgramOfVariant(int variant) {
    ShaderProgram& program = state.programs[variant];
    if (program.name == 0 && !program.failed) program.failed = !MakeShaderProgram(variant, program);
    return program.failed ? nullptr : &program;
}

// The program for the switches as they stand.
ShaderProgram* ProgramOfState() {
    return ProgramOfVariant((state.lighting ? litVariant : 0) + (state.texturing ? texturedVariant : 0) +
                            fogVariantStep * FogEquationOfState());
}

}  // namespace

bool FixedFunctionStart() {
    ResetFixedState();
    // A canvas whose WebGL cannot compile the shaders has no GL context to
    // give: the first context makes one program, every switch on with GL's
    // initial fog equation, to know; the others are made as they are first drawn with.
    if (ProgramOfVariant(litVariant + texturedVariant + fogVariantStep * fogExponential) == nullptr) return false;
    if (state.streamBuffer == 0) {
        emscripten_glGenBuffers(1, &state.streamBuffer);
        emscripten_glGenBuffers(1, &state.listBuffer);
    }
    EnableAttributes();
    state.started = true;
    return true;
}

void FixedFunctionSetCurrent(bool current) { state.current = current && state.started; }

void FixedFunctionRelease() {
    if (!state.started) return;
    for (DisplayList& list : state.lists) ReleaseList(list);
    if (!state.textures.empty()) emscripten_glDeleteTextures((GLsizei)state.textures.size(), state.textures.data());
    // WebGL unbinds a texture it deletes; the binding is made 0 whatever was
    // bound, as in a new context.
    emscripten_glBindTexture(GL_TEXTURE_2D, 0);
    webGl.texture = 0;
    // What else WebGL keeps goes back to a new context's defaults too.
    const WebGlCopy initial = InitialWebGlCopy();
    for (int index = 0; index < webGlSwitchCount; ++index)
        SetWebGlSwitch(webGlSwitches[index].capability, initial.switches[index]);
    SetDepthFunction(initial.depthFunction);
    SetBlendFunction(initial.blendSource, initial.blendDestination);
    SetClearColour(initial.clearColour[0], initial.clearColour[1], initial.clearColour[2], initial.clearColour[3]);
    SetClearDepth(initial.clearDepth);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ResetFixedState();
    state.started = false;
    state.current = false;
}

// Matrices.

void glMatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION) state.matrixMode = mode;
}

void glLoadIdentity(void) {
    if (Compiling()) {
        Record(ListCommand{ListOp::LoadIdentity, {0, 0, 0, 0}, 0, 0});
        return;
    }
    CurrentMatrix() = IdentityMatrix();
}

void glPushMatrix(void) {
    if (Compiling()) {
        Record(ListCommand{ListOp::PushMatrix, {0, 0, 0, 0}, 0, 0});
        return;
    }
    MatrixStack& stack = CurrentStack();
    // A full stack is GL's stack overflow: nothing changes.
    if (stack.depth + 1 >= stack.capacity) return;
    stack.entries[stack.depth + 1] = stack.entries[stack.depth];
    ++stack.depth;
}

void glPopMatrix(void) {
    if (Compiling()) {
        Record(ListCommand{ListOp::PopMatrix, {0, 0, 0, 0}, 0, 0});
        return;
    }
    MatrixStack& stack = CurrentStack();
    // The bottom entry cannot be popped, which keeps depth a valid index.
    if (stack.depth > 0) --stack.depth;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (Compiling()) {
        Record(ListCommand{ListOp::Translate, {x, y, z, 0}, 0, 0});
        return;
    }
    MultiplyCurrent(TranslationMatrix(x, y, z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (Compiling()) {
        Record(ListCommand{ListOp::Rotate, {angle, x, y, z}, 0, 0});
        return;
    }
    MultiplyCurrent(RotationMatrix(angle, x, y, z));
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
    // Maps the given box onto GL's cube from -1 to 1. For glOrtho(0, 640, 480, 0, -1, 1), m[0] is
    // 2 / 640 and m[12] is -1, while m[5] is -2 / 480 and m[13] is 1: the point (0, 0) goes to
    // (-1, 1), the top left corner, and y grows downwards.
    Matrix ortho = IdentityMatrix();
    ortho.m[0] = (float)(2.0 / (right - left));
    ortho.m[5] = (float)(2.0 / (top - bottom));
    ortho.m[10] = (float)(-2.0 / (zFar - zNear));
    ortho.m[12] = (float)(-(right + left) / (right - left));
    ortho.m[13] = (float)(-(top + bottom) / (top - bottom));
    ortho.m[14] = (float)(-(zFar + zNear) / (zFar - zNear));
    MultiplyCurrent(ortho);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    // The parameter fovy is the full vertical angle in degrees; half of it is the angle between
    // the line of sight and the upper edge of the view. At 90 degrees the cotangent is 1.
    double halfAngle = fovy / 2.0 * pi / 180.0;
    double depth = zFar - zNear;
    double sine = std::sin(halfAngle);
    // Each of these three would put a division by zero into the matrix. The current matrix is left
    // unchanged instead.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;
    double cotangent = std::cos(halfAngle) / sine;
    Matrix perspective = IdentityMatrix();
    perspective.m[0] = (float)(cotangent / aspect);
    perspective.m[5] = (float)cotangent;
    perspective.m[10] = (float)(-(zFar + zNear) / depth);
    // Makes the clip-space w equal to -z, the distance in front of the eye, and the division by w
    // gives the perspective. With zNear 1 and zFar 100, m[10] is about -1.02 and m[14] about
    // -2.02, so z = -1 ends at depth -1 and z = -100 at depth 1.
    perspective.m[11] = -1.0f;
    perspective.m[14] = (float)(-2.0 * zNear * zFar / depth);
    perspective.m[15] = 0.0f;
    MultiplyCurrent(perspective);
}

// Immediate mode.

void glBegin(GLenum mode) {
    // Only gathers: nothing is cut into triangles or drawn before glEnd. The vector is cleared but
    // keeps its memory, so later primitives seldom need to allocate.
    state.inBegin = true;
    state.primitive = mode;
    state.primitiveVertices.clear();
}

void glEnd(void) {
    if (!state.inBegin) return;
    state.inBegin = false;
    if (Compiling()) {
        int first = (int)state.compilingVertices.size();
        AppendTriangles(state.primitiveVertices, state.primitive, state.compilingVertices);
        int count = (int)state.compilingVertices.size() - first;
        if (count > 0) Record(ListCommand{ListOp::Draw, {0, 0, 0, 0}, first, count});
        return;
    }
    std::vector<Vertex> triangles;
    AppendTriangles(state.primitiveVertices, state.primitive, triangles);
    DrawStreamed(triangles);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { AddVertex(x, y, z); }

void glVertex2i(GLint x, GLint y) { AddVertex((float)x, (float)y, 0.0f); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    state.normal[0] = x;
    state.normal[1] = y;
    state.normal[2] = z;
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    state.texCoord[0] = s;
    state.texCoord[1] = t;
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { SetColour(red, green, blue, 1.0f); }

// Display lists.

GLuint glGenLists(GLsizei range) {
    if (range <= 0) return 0;
    // The first run of range free names.
    GLuint first = 1;
    for (GLuint name = 1; name < state.lists.size(); ++name) {
        if (state.lists[name].reserved) first = name + 1;
        if (name + 1 - first >= (GLuint)range) break;
    }
    if (state.lists.size() < first + (GLuint)range) state.lists.resize(first + (GLuint)range);
    for (GLuint name = first; name < first + (GLuint)range; ++name) state.lists[name].reserved = true;
    return first;
}

void glNewList(GLuint list, GLenum mode) {
    // Only compiling is served: a list is never drawn while it is made.
    if (list == 0 || Compiling() || mode != GL_COMPILE) return;
    if (list >= state.lists.size()) state.lists.resize(list + 1);
    ReleaseList(state.lists[list]);
    state.lists[list].reserved = true;
    state.compilingList = list;
    state.compilingHasColour = false;
    state.compilingVertices.clear();
}

void glEndList(void) {
    if (!Compiling()) return;
    DisplayList& list = state.lists[state.compilingList];
    if (!state.compilingVertices.empty()) {
        // The list's draws count from its place among all lists' vertices.
        int base = (int)state.listVertices.size();
        for (ListCommand& command : list.commands)
            if (command.op == ListOp::Draw) command.first += base;
        state.listVertices.insert(state.listVertices.end(), state.compilingVertices.begin(),
                                  state.compilingVertices.end());
        state.listBufferStale = true;
        list.hasGeometry = true;
        ++state.listsWithGeometry;
    }
    list.defined = true;
    state.compilingList = 0;
    state.compilingVertices.clear();
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei offset = 0; offset < range; ++offset) {
        GLuint name = list + (GLuint)offset;
        // Names that were never made are passed over, and freed ones can be handed out again by
        // glGenLists. A range of zero or less deletes nothing.
        if (name != 0 && name < state.lists.size()) ReleaseList(state.lists[name]);
    }
}

// With a list open, only the name is recorded. It is looked up at each replay, so the called list
// may be made later, or made anew, and the caller then draws its newest content.
void glCallList(GLuint list) {
    if (Compiling()) {
        Record(ListCommand{ListOp::CallList, {0, 0, 0, 0}, (int)list, 0});
        return;
    }
    CallListByName(list, 0);
}

void glListBase(GLuint base) { state.listBase = base; }

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    std::vector<GLuint>& names = state.calledNames;
    names.clear();
    for (GLsizei index = 0; index < n; ++index) {
        long offset;
        switch (type) {
        case GL_BYTE: offset = ((const signed char*)lists)[index]; break;
        case GL_UNSIGNED_BYTE: offset = ((const unsigned char*)lists)[index]; break;
        case GL_SHORT: offset = ((const short*)lists)[index]; break;
        case GL_UNSIGNED_SHORT: offset = ((const unsigned short*)lists)[index]; break;
        case GL_INT: offset = ((const int*)lists)[index]; break;
        case GL_UNSIGNED_INT: offset = (long)((const unsigned int*)lists)[index]; break;
        default: return;
        }
        names.push_back((GLuint)((long)state.listBase + offset));
    }
    if (Compiling() || !CallListsInOneDraw(names))
        for (GLuint name : names) glCallList(name);
}

// Switches, light, material and fog.

void glEnable(GLenum capability) {
    if (!SetCapability(capability, true) && state.current) SetWebGlSwitch(capability, true);
}

void glDisable(GLenum capability) {
    if (!SetCapability(capability, false) && state.current) SetWebGlSwitch(capability, false);
}

void glShadeModel(GLenum) {
    // Colours are always interpolated across a primitive (smooth shading).
}

void glHint(GLenum, GLenum) {
    // Hints are accepted and, as GL allows, followed as far as WebGL goes.
}

void glLightModelfv(GLenum parameter, const GLfloat* values) {
    if (parameter == GL_LIGHT_MODEL_AMBIENT) CopyVector(state.modelAmbient, values, 4);
}

void glLightfv(GLenum light, GLenum parameter, const GLfloat* values) {
    if (light != GL_LIGHT0) return;
    switch (parameter) {
    case GL_AMBIENT: CopyVector(state.lightAmbient, values, 4); break;
    case GL_DIFFUSE: CopyVector(state.lightDiffuse, values, 4); break;
    case GL_POSITION: {
        // Kept in eye coordinates: carried through the modelview of this call.
        const Matrix& m = state.modelview.entries[state.modelview.depth];
        for (int row = 0; row < 4; ++row)
            state.lightPosition[row] =
                m.m[row] * values[0] + m.m[4 + row] * values[1] + m.m[8 + row] * values[2] + m.m[12 + row] * values[3];
        break;
    }
    default: break;
    }
}

void glMaterialfv(GLenum face, GLenum parameter, const GLfloat* values) {
    // Back faces are lit with the front material (one-sided lighting).
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) return;
    // Separate tests and not a switch, because GL_AMBIENT_AND_DIFFUSE has to set both colours.
    // Specular and shininess are ignored, as the shader has no such term.
    if (parameter == GL_AMBIENT || parameter == GL_AMBIENT_AND_DIFFUSE) CopyVector(state.materialAmbient, values, 4);
    if (parameter == GL_DIFFUSE || parameter == GL_AMBIENT_AND_DIFFUSE) CopyVector(state.materialDiffuse, values, 4);
    if (parameter == GL_EMISSION) CopyVector(state.materialEmission, values, 4);
}

void glFogi(GLenum parameter, GLint value) {
    // The mode is a GL constant and is stored as the integer it is; the other parameters are
    // numbers and go through the float version.
    if (parameter == GL_FOG_MODE)
        state.fogMode = value;
    else
        glFogf(parameter, (GLfloat)value);
}

void glFogf(GLenum parameter, GLfloat value) {
    switch (parameter) {
    case GL_FOG_MODE: state.fogMode = (GLint)value; break;
    case GL_FOG_DENSITY: state.fogDensity = value; break;
    case GL_FOG_START: state.fogStart = value; break;
    case GL_FOG_END: state.fogEnd = value; break;
    default: break;
    }
}

void glFogfv(GLenum parameter, const GLfloat* values) {
    // Only the colour reads four values. For every other parameter the array need hold just one.
    if (parameter == GL_FOG_COLOR)
        CopyVector(state.fogColour, values, 4);
    else
        glFogf(parameter, values[0]);
}

// What WebGL keeps itself.

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!state.current) return;
    emscripten_glViewport(x, y, width, height);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (!state.current) return;
    SetClearColour(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    if (!state.current) return;
    SetClearDepth((GLfloat)depth);
}

void glClear(GLbitfield mask) {
    if (!state.current) return;
    emscripten_glClear(mask);
}

void glDepthFunc(GLenum function) {
    if (!state.current) return;
    SetDepthFunction(function);
}

void glBlendFunc(GLenum source, GLenum destination) {
    if (!state.current) return;
    SetBlendFunction(source, destination);
}

void glPixelStorei(GLenum parameter, GLint value) {
    if (!state.current) return;
    // The copy is updated only together with WebGL's own setting, so it always tells how texture
    // rows are really read.
    if (parameter == GL_UNPACK_ALIGNMENT) state.unpackAlignment = value;
    emscripten_glPixelStorei(parameter, value);
}

void glGetIntegerv(GLenum parameter, GLint* values) {
    switch (parameter) {
    case GL_UNPACK_ALIGNMENT: values[0] = state.unpackAlignment; break;
    case GL_MATRIX_MODE: values[0] = (GLint)state.matrixMode; break;
    // GL counts the entries of a stack, and depth is the index of the top one, so a stack without
    // pushes reports 1.
    case GL_MODELVIEW_STACK_DEPTH: values[0] = state.modelview.depth + 1; break;
    case GL_PROJECTION_STACK_DEPTH: values[0] = state.projection.depth + 1; break;
    case GL_LIST_BASE: values[0] = (GLint)state.listBase; break;
    case GL_FOG_MODE: values[0] = state.fogMode; break;
    default:
        // What is not kept here is asked of WebGL. Without a current context the caller's array is
        // left unwritten.
        if (state.current) emscripten_glGetIntegerv(parameter, values);
        break;
    }
}

void glGenTextures(GLsizei count, GLuint* names) {
    if (!state.current) return;
    emscripten_glGenTextures(count, names);
    // Remembers every name for the deletion in FixedFunctionRelease.
    state.textures.insert(state.textures.end(), names, names + count);
}

void glBindTexture(GLenum target, GLuint texture) {
    // Only 2D textures are made here.
    if (!state.current || target != GL_TEXTURE_2D) return;
    BindTexture(texture);
}

void glTexParameteri(GLenum target, GLenum parameter, GLint value) {
    if (!state.current) return;
    emscripten_glTexParameteri(target, parameter, value);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    if (!state.current) return;
    // WebGL has no borders, and its internal format is the format of the data.
    if (border != 0) return;
    // The old component counts are translated on the way, so an internal format of 3 becomes
    // GL_RGB. WebGL converts nothing here: the result has to equal the format argument, or it
    // refuses the image. The pixel rows are read with the alignment last set through
    // glPixelStorei.
    emscripten_glTexImage2D(target, level, (GLint)WebGlFormatOf(internalFormat), width, height, 0, format, type,
                            pixels);
}
