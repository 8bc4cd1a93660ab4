// platform/web/entry.cpp -- the page's entry point: the layer's listeners around the program's WinMain, then the end page
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

PlatformInstance programInstance = {"velkarin"};

}  // namespace

EM_JS(void, WebStartLayer, (), { VelkarinLayer.start(); });

EM_JS(void, WebShowEnded, (), { VelkarinLayer.showEnded(); });

int main() {
    WebStartLayer();
    char emptyCommandLine[] = "";
    int exitCode = WinMain(&programInstance, nullptr, emptyCommandLine, SW_SHOW);
    // The page says the program has ended and offers to start it again.
    WebShowEnded();
    return exitCode;
}
