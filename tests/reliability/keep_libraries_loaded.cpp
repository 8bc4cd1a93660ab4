// tests/reliability/keep_libraries_loaded.cpp -- preloaded into sanitized test runs so that no shared library is unloaded before exit
//
// LeakSanitizer examines the heap after the exit handlers have run. By then
// SDL, libglvnd and Mesa have closed the libraries they opened at run time,
// and a leak report can no longer say which library a stack frame belongs
// to, so it can neither be read nor suppressed by library name. Keeping
// every library mapped changes nothing else a test can see.
extern "C" int dlclose(void*) { return 0; }
