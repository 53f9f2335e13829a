#!/usr/bin/env bash
# Cross-builds the core, its tests and the command-line tool lorvane.exe for 64-bit Windows with
# MinGW-w64, and runs the tests under Wine with a Chinese (code page 936) locale.
#
#   scripts/build-windows.sh            everything: packages, libraries, build, tests
#   scripts/build-windows.sh --no-test  stop after the build
#
# Output: build-windows/build/lorvane.exe, statically linked (it runs alone on Windows 10 and
# later). The libraries the core needs (PCRE2, SQLite, libsodium, GoogleTest) are built from
# Debian's sources into build-windows/deps once; a second run finds them there and only rebuilds
# the project.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work="$root/build-windows"
deps="$work/deps"
sources="$work/sources"
build="$work/build"
host=x86_64-w64-mingw32
jobs=$(nproc)
run_tests=1
[ "${1:-}" = "--no-test" ] && run_tests=0

packages=(
    cmake make pkg-config dpkg-dev xz-utils tcl autoconf automake libtool
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
    wine wine64 locales
    googletest
)
scripts/ensure-packages.sh "${packages[@]}"

# Wine takes the Windows code page from the locale, which must exist on this machine.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    echo "Generating the locale zh_CN.UTF-8"
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

mkdir -p "$deps" "$sources"

# The machine's own Debian entries, as "URI SUITE KEYRING" lines: the "deb" entries of
# /etc/apt/sources.list and /etc/apt/sources.list.d/*.sources (the one-line and the deb822 forms)
# whose suite belongs to this release. Their source packages come from the same places, so the
# script names no host of its own.
debian_entries() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "No release codename in /etc/os-release" >&2; return 1; }
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    {
        if [ -f /etc/apt/sources.list ]; then
            sed -e 's/#.*//' /etc/apt/sources.list | awk -v key="$keyring" '
                $1 == "deb" {
                    k = key; i = 2
                    if ($2 ~ /^\[/) {
                        for (; i <= NF; i++) {
                            if ($i ~ /signed-by=/) { k = $i; sub(/.*signed-by=/, "", k); sub(/\]$/, "", k) }
                            if ($i ~ /\]$/) { i++; break }
                        }
                    }
                    print $i, $(i + 1), k
                }'
        fi
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk -v key="$keyring" '
                function flush(   u, s, nu, ns, uris, suites) {
                    if (types ~ /(^| )deb( |$)/) {
                        nu = split(uri, uris, " "); ns = split(suite, suites, " ")
                        for (u = 1; u <= nu; u++)
                            for (s = 1; s <= ns; s++) print uris[u], suites[s], (signed != "" ? signed : key)
                    }
                    types = uri = suite = signed = ""
                }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                { field = tolower($1); $1 = ""; sub(/^ +/, "") }
                field == "types:" { types = $0 }
                field == "uris:" { uri = $0 }
                field == "suites:" { suite = $0 }
                field == "signed-by:" { signed = $0 }
                END { flush() }' "$file"
        done
    } | awk -v release="$codename" '$2 == release || $2 == release "-updates" || $2 == release "-security"' | sort -u
}

# Debian's source packages, fetched with a private apt state so that the machine's own package
# lists and sources stay as they are. The security suite first, for its fixes; a mirror that
# lists a security version but cannot serve it leaves the release's own version.
apt_sources() {
    local name=$1
    shift
    local apt="$work/apt/$name"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    : >"$apt/parts/sources.sources"
    local uri suite keyring
    while read -r uri suite keyring; do
        [ -n "$uri" ] || continue
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
            "$uri" "$suite" "$keyring" >>"$apt/parts/sources.sources"
    done <<<"$1"
    [ -s "$apt/parts/sources.sources" ] || { echo "No Debian entry in the machine's apt sources" >&2; return 1; }
    apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    if [ ! -f "$apt/updated" ]; then
        apt-get "${apt_options[@]}" update -qq
        touch "$apt/updated"
    fi
}

fetch_sources() {
    local entries
    entries=$(debian_entries)
    apt_sources security "$entries"
    (cd "$sources" && apt-get "${apt_options[@]}" source -qq "$1" >/dev/null 2>&1) && return
    echo "The security version of $1 cannot be fetched; taking the release's own"
    apt_sources release "$(grep -v -- '-security ' <<<"$entries")"
    (cd "$sources" && apt-get "${apt_options[@]}" source -qq "$1" >/dev/null)
}

source_dir() {
    find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sort | tail -n 1
}

# Each library is built once; its stamp in the prefix tells a later run to leave it.
build_sqlite() {
    [ -f "$deps/.sqlite" ] && return
    [ -n "$(source_dir sqlite3)" ] || fetch_sources sqlite3
    local src
    src=$(source_dir sqlite3)
    # The single-file form of SQLite is generated by its own tools on this machine, then compiled
    # for Windows; SQLite's file names on Windows are UTF-8, as the program hands them over.
    mkdir -p "$work/sqlite-native"
    (cd "$work/sqlite-native" && [ -f sqlite3.c ] || { "$src/configure" >/dev/null && nice make sqlite3.c >/dev/null; })
    mkdir -p "$deps/include" "$deps/lib"
    (cd "$work/sqlite-native" &&
        nice "$host-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_USE_URI=1 -DSQLITE_ENABLE_FTS5 \
            -c sqlite3.c -o sqlite3-win.o &&
        rm -f "$deps/lib/libsqlite3.a" && "$host-ar" rcs "$deps/lib/libsqlite3.a" sqlite3-win.o &&
        cp sqlite3.h sqlite3ext.h "$deps/include/")
    touch "$deps/.sqlite"
}

build_pcre2() {
    [ -f "$deps/.pcre2" ] && return
    [ -n "$(source_dir pcre2)" ] || fetch_sources pcre2
    cmake -S "$(source_dir pcre2)" -B "$work/pcre2-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
        -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_32=ON -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
        -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF >/dev/null
    nice cmake --build "$work/pcre2-build" -j "$jobs" >/dev/null
    cmake --install "$work/pcre2-build" >/dev/null
    touch "$deps/.pcre2"
}

build_sodium() {
    [ -f "$deps/.sodium" ] && return
    [ -n "$(source_dir libsodium)" ] || fetch_sources libsodium
    mkdir -p "$work/sodium-build"
    # Debian's source is the upstream tree without a generated configure script.
    [ -x "$(source_dir libsodium)/configure" ] || (cd "$(source_dir libsodium)" && autoreconf -fi >/dev/null 2>&1)
    # Without the stack protector, which would need MinGW's libssp beside the executable.
    (cd "$work/sodium-build" &&
        "$(source_dir libsodium)/configure" --host="$host" --prefix="$deps" --disable-shared --enable-static \
            --disable-ssp CC="$host-gcc-posix" >/dev/null &&
        nice make -j "$jobs" >/dev/null && make install >/dev/null)
    touch "$deps/.sodium"
}

build_googletest() {
    [ -f "$deps/.googletest" ] && return
    cmake -S /usr/src/googletest -B "$work/googletest-build" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=ON -DBUILD_SHARED_LIBS=OFF >/dev/null
    nice cmake --build "$work/googletest-build" -j "$jobs" >/dev/null
    cmake --install "$work/googletest-build" >/dev/null
    touch "$deps/.googletest"
}

echo "Libraries for Windows in $deps"
build_sqlite
build_pcre2
build_sodium
build_googletest

export WINEPREFIX="$work/wine"
export WINEDEBUG=-all
export LANG=zh_CN.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi

echo "Building lorvane.exe and the tests in $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVANE_BUILD_UI=OFF -DLORVANE_BUILD_BENCH=OFF -DLORVANE_BUILD_TESTS=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;LANG=zh_CN.UTF-8;LC_ALL=zh_CN.UTF-8;wine" \
    >/dev/null
nice cmake --build "$build" -j "$jobs"

if [ "$run_tests" -eq 1 ]; then
    # One Wine server for the whole run, instead of one started and stopped per test, and one run
    # of the tests before CTest lists them, so that Wine's first start of a program in a new prefix
    # does not count against CTest's time for listing them.
    wineserver -p
    wine "$build/core_tests.exe" --gtest_list_tests >/dev/null 2>&1 || true
    status=0
    (cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
    wineserver -k || true
    exit "$status"
fi
