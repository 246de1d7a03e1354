# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads flavour):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# makes the analysis, corvane-report.exe and their tests. With a Qt for Windows
# (scripts/build-qt-windows.sh makes one) it makes the window too:
#   ... -DCORVANE_QT_WINDOWS=DIR     (or the environment variable CORVANE_QT_WINDOWS)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(corvane_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${corvane_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${corvane_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${corvane_mingw}-windres)

set(CORVANE_QT_WINDOWS "$ENV{CORVANE_QT_WINDOWS}" CACHE PATH
    "Qt 6 for Windows (MinGW-w64) to build the window with; empty: no window")
# try_compile projects read this file again: hand them the same Qt.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_QT_WINDOWS)

# Libraries and headers come from the MinGW tree and the Qt for Windows only; glibc's
# /usr/include would shadow them.
set(CMAKE_FIND_ROOT_PATH /usr/${corvane_mingw})
if(CORVANE_QT_WINDOWS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${CORVANE_QT_WINDOWS})
    # moc, rcc and uic are the build machine's own (Debian's qt6-base-dev-tools, same version).
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs without Qt (corvane-report.exe, the unit tests) link libgcc, libstdc++ and
# winpthread in, so they run on a bare Windows machine; the Qt programs share the DLLs that
# Qt itself needs (the top-level CMakeLists.txt decides per target).

# Tests run the .exe under Wine when it is installed; without it they report themselves skipped.
find_program(CORVANE_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(CORVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANE_WINE})
endif()
