#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine and prepares the
# target-built third-party libraries (minizip, GoogleTest) under build/deps.
# Safe to run again: every step is skipped when its result is already there.
#   bash tools/setup.sh            everything the tests need
#   bash tools/setup.sh --programs only what building and running the programs needs
set -euo pipefail
programs_only=0
[ "${1:-}" = --programs ] && programs_only=1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
deps=$build/deps
mkdir -p "$deps"

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-x86-64)
# The delay-load import libraries of bcrypt and crypt32 (CMakeLists.txt).
command -v x86_64-w64-mingw32-dlltool >/dev/null || need+=(binutils-mingw-w64-x86-64)
# The installer test checks that the shipped programs carry no symbols.
command -v x86_64-w64-mingw32-objdump >/dev/null || need+=(binutils-mingw-w64-x86-64)
command -v wine >/dev/null || need+=(wine wine64)
command -v Xvfb >/dev/null || need+=(xvfb xauth)
command -v cmake >/dev/null || need+=(cmake)
command -v unzip >/dev/null || need+=(unzip zip)
command -v python3 >/dev/null || need+=(python3)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
# The build makes the installer with wixl (msitools' MSI builder) and signs
# the programs and the installer with osslsigncode when given a certificate.
command -v wixl >/dev/null || need+=(wixl)
# ...and adds the install folder's access list to it with msibuild.
command -v msibuild >/dev/null || need+=(msitools)
command -v osslsigncode >/dev/null || need+=(osslsigncode)
# The GUI tests grab the screen with ImageMagick's import (and the DPI test
# compares and trims with its compare and convert); a stand-in named convert
# may exist without ImageMagick, so ask each program that is called.
if [ "$programs_only" = 0 ]; then
    for tool in import compare convert; do
        "$tool" -version 2>/dev/null | grep -q ImageMagick || { need+=(imagemagick); break; }
    done
    [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
    # A GUI test copies the X screen natively (tests/driver/xframes.c).
    command -v gcc >/dev/null || need+=(gcc libc6-dev)
    [ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
    # The console progress test runs the program on a pseudo-terminal.
    command -v script >/dev/null || need+=(bsdutils)
    # The installer test reads the built MSI's tables and signs with a
    # certificate it makes with openssl.
    command -v msiinfo >/dev/null || need+=(msitools)
    command -v openssl >/dev/null || need+=(openssl)
fi
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || need+=(libz-mingw-w64-dev)
if [ ${#need[@]} -gt 0 ]; then
    echo "setup: installing ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# minizip ships only inside zlib's source package; fetch it through a private
# apt configuration that mirrors the system's own package sources.
if [ ! -f "$deps/minizip/include/minizip/zip.h" ]; then
    apt_dir=$deps/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
    : > "$apt_dir/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/$(basename "$f")"
    done
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >> "$apt_dir/sources.list" || true
    fi
    mkdir -p "$apt_dir/sources.list.d"
    mv "$apt_dir"/*.sources "$apt_dir/sources.list.d/" 2>/dev/null || true
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
    apt-get "${apt_opts[@]}" update -qq
    # The newest source may not be served by every mirror: fall back on each
    # version the lists know, newest first.
    fetched=0
    for v in "" $(apt-cache "${apt_opts[@]}" showsrc zlib 2>/dev/null | awk '/^Version:/{print $2}'); do
        wanted=zlib; [ -n "$v" ] && wanted="zlib=$v"
        if (cd "$apt_dir/src" && apt-get "${apt_opts[@]}" source -qq "$wanted" >/dev/null 2>&1); then fetched=1; break; fi
        rm -rf "$apt_dir"/src/*
    done
    [ "$fetched" = 1 ] || { echo "setup: could not fetch zlib's source package" >&2; exit 1; }
    src=$(ls -d "$apt_dir"/src/zlib-*/contrib/minizip | head -n 1)
    out=$deps/minizip
    mkdir -p "$out/include/minizip" "$out/lib" "$out/obj"
    for c in ioapi zip unzip iowin32; do
        x86_64-w64-mingw32-gcc-posix -O2 -DUNICODE -D_UNICODE -c "$src/$c.c" -o "$out/obj/$c.o"
    done
    x86_64-w64-mingw32-ar rcs "$out/lib/libminizip.a" "$out"/obj/*.o
    cp "$src"/{ioapi,zip,unzip,iowin32,crypt}.h "$out/include/minizip/"
    rm -rf "$apt_dir/src"
fi

# GoogleTest for the target, from the sources Debian installs.
if [ "$programs_only" = 0 ] && [ ! -f "$deps/gtest/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$deps/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -Dgtest_disable_pthreads=OFF -DCMAKE_INSTALL_PREFIX="$deps/gtest" >/dev/null
    cmake --build "$deps/gtest-build" -j2 >/dev/null
    cmake --install "$deps/gtest-build" >/dev/null
    rm -rf "$deps/gtest-build"
fi
echo "setup: ready"
