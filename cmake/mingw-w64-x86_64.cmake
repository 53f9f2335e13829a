# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, whose C++
# library has std::thread and std::mutex). The libraries come from a prefix that
# scripts/build-windows.sh fills: LORVANE_WINDOWS_DEPS, or build-windows/deps in the source tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{LORVANE_WINDOWS_DEPS})
    set(lorvane_windows_deps "$ENV{LORVANE_WINDOWS_DEPS}")
else()
    get_filename_component(lorvane_windows_deps "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps" ABSOLUTE)
endif()

# Qt for Windows has a folder of its own in the prefix; its tools (moc, rcc, uic) are the build
# machine's, of the same version, found through QT_HOST_PATH.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${lorvane_windows_deps}")
set(CMAKE_PREFIX_PATH "${lorvane_windows_deps}" "${lorvane_windows_deps}/qt")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${lorvane_windows_deps}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One executable that runs alone: the C and C++ runtimes, winpthreads and every library linked in.
# The libraries are static, so their headers must not ask for DLL imports.
#
# No interprocedural register allocation: with it GCC lets a caller keep values in registers that
# the callee it compiled happens to leave alone, but of the many copies of an inline or template
# function in the objects of a static link the linker keeps any one, which may well use them.
# QRandomGenerator's fill loop, for one, lost its pointer in r9 to std::mt19937's refill compiled
# elsewhere. The flag goes to everything built with this file, Qt included.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra -DPCRE2_STATIC -DSODIUM_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra -DPCRE2_STATIC -DSODIUM_STATIC")
