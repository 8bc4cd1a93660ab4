// render/renderer_state.cpp -- not yet written
