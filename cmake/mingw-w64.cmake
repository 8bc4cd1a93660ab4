# cmake/mingw-w64.cmake -- cross-compiles the Windows build with Debian's MinGW-w64 (win32 threads)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The win32-threads flavour needs no winpthread DLL. The unsuffixed names are
# alternatives that may point at the posix flavour, so it is asked for by name.
set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-win32)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-win32)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)

# No libraries beyond those the project names itself: CMake would otherwise
# add its own list (shell32, ole32, comdlg32, ...) to every link.
set(CMAKE_C_STANDARD_LIBRARIES "")
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# Headers and libraries come only from the MinGW sysroot, never from the host,
# so a Linux-only call in our code fails to compile or to link.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
