// platform/web/icon.cpp -- the stock window icon (the page shows no window icon)
#include "platform/web/web_state.h"

namespace {

PlatformIcon stockIcon = {nullptr};

}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR) { return &stockIcon; }
