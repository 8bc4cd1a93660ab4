// platform/scripted/icon.cpp -- the stock window icon
#include "platform/scripted/scripted_state.h"

namespace {

// Any non-null value distinct from the cursor's does.
PlatformIcon* const stockIcon = reinterpret_cast<PlatformIcon*>(uintptr_t(0x1001));

}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR) { return stockIcon; }
