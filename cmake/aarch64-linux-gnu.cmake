# cmake/aarch64-linux-gnu.cmake -- cross-compiles the Linux program for arm64 with Debian's cross compiler
# and the :arm64 libraries of a multiarch install (dpkg --add-architecture arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(armTriple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${armTriple}-gcc)
set(CMAKE_CXX_COMPILER ${armTriple}-g++)

# Multiarch keeps arm64's libraries in /usr/lib/aarch64-linux-gnu beside the host's, and their
# headers in /usr/include: find_package looks there, and never takes a host (amd64) library.
set(CMAKE_LIBRARY_ARCHITECTURE ${armTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /usr/lib/${armTriple} /usr)
set(CMAKE_IGNORE_PREFIX_PATH /usr/lib/x86_64-linux-gnu)

# pkg-config (SDL2, GTK) reads arm64's .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${armTriple}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")


# The package tools read the target's libraries (dpkg-shlibdeps) by their architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
