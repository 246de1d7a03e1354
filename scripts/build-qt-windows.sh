#!/usr/bin/env bash
# Makes the Qt for Windows that the cross build of the window needs: Qt 6.4.2 base (Core, Gui,
# Widgets, Network, Test, OpenGL; platforms windows/offscreen/minimal; styles windowsvista;
# imageformats gif/ico/jpeg) from Debian 12's own qt6-base source package, then Qt Serial Port
# from its qt6-serialport source package, both cross-built with Debian's MinGW-w64 (posix
# threads), shared libraries, Release. About 45 minutes on 2 cores (Serial Port: 2 of them).
# The host tools (moc, rcc, uic) come from Debian's qt6-base-dev-tools, the same 6.4.2.
#   scripts/build-qt-windows.sh [PREFIX]     (default /opt/qt6-win; the result is relocatable)
# Builds only what PREFIX lacks: nothing when it holds both. Then build the window for Windows with
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCORVANE_QT_WINDOWS=PREFIX
set -euo pipefail
prefix=${1:-/opt/qt6-win}
qt_version=6.4.2
debian_version=6.4.2+dfsg-10
serialport_debian_version=6.4.2-2

# The finished prefix: the version Qt's CMake package names, the platform plugin, Serial Port.
have_base=no
have_serialport=no
if grep -qs "PACKAGE_VERSION \"$qt_version\"" "$prefix/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" &&
    [ -f "$prefix/plugins/platforms/qwindows.dll" ] && [ -f "$prefix/bin/Qt6Widgets.dll" ]; then
    have_base=yes
fi
if [ "$have_base" = yes ] && [ -f "$prefix/bin/Qt6SerialPort.dll" ] &&
    [ -f "$prefix/lib/cmake/Qt6SerialPort/Qt6SerialPortConfig.cmake" ]; then
    have_serialport=yes
fi
if [ "$have_serialport" = yes ]; then
    echo "Qt $qt_version for Windows with Serial Port is already in $prefix"
    exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get install -y -qq cmake ninja-build g++-mingw-w64-x86-64-posix \
    qt6-base-dev qt6-base-dev-tools >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# apt-get source needs a deb-src entry: the same archive as the binary packages.
if [ -f /etc/apt/sources.list.d/debian.sources ] &&
    [ ! -f /etc/apt/sources.list.d/debian-src.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
fi
$sudo apt-get update -qq
(cd "$work" && apt-get source --download-only "qt6-serialport=$serialport_debian_version" \
    >/dev/null && tar xf "qt6-serialport_${qt_version}.orig.tar.xz")
if [ "$have_base" = no ]; then
    (cd "$work" && apt-get source --download-only "qt6-base=$debian_version" >/dev/null &&
        tar xf "qt6-base_${qt_version}+dfsg.orig.tar.xz")
fi

cat >"$work/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
if [ "$have_base" = no ]; then
    # opengl stays ON (dynamic): 6.4.2's windows platform plugin does not compile without it.
    # ssl and schannel are OFF: the schannel plugin does not compile with ssl off.
    cmake -S "$work/qtbase-everywhere-src-$qt_version" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF -DFEATURE_system_zlib=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_ssl=OFF \
        -DFEATURE_schannel=OFF -DINPUT_openssl=no
    cmake --build "$work/build" --parallel "$(nproc)"
    cmake --install "$work/build"
fi

# Serial Port, as ../shared/qt6-windows/build-serialport.sh makes it, installed into PREFIX.
cmake -S "$work/qtserialport-everywhere-src-$qt_version" -B "$work/build-serialport" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
cmake --build "$work/build-serialport" --parallel "$(nproc)"
cmake --install "$work/build-serialport"
echo "Qt $qt_version for Windows with Serial Port installed in $prefix"
