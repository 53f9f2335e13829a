#!/usr/bin/env bash
# Cross-builds the window Voktolm.exe, the command-line tool lorvane.exe and the tests for 64-bit
# Windows with MinGW-w64, runs the tests under Wine with a Chinese (code page 936) locale, and
# makes and checks the setup program.
#
#   scripts/build-windows.sh            everything: packages, libraries, build, tests, setup check
#   scripts/build-windows.sh --no-test  stop after the build and the setup program
#
# Output in build-windows/dist: Voktolm.exe and lorvane.exe, statically linked and stripped (they
# run alone on Windows 10 and later), and Lorvane-setup-<build>.exe. The libraries (PCRE2, SQLite,
# libsodium, GoogleTest, OpenSSL, libpq and Qt's base modules) are built from Debian's sources into
# build-windows/deps once; a second run finds them there and only rebuilds the project.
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
    cmake make pkg-config dpkg-dev xz-utils tcl perl autoconf automake libtool
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
    wine wine64 locales
    googletest
    # Qt for Windows is built from Debian's qtbase with the build machine's own Qt tools (moc, rcc,
    # uic) of the same version, and gets its Chinese button texts from Debian's translations.
    ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    # The setup program, and a Chinese font for Wine, whose prefix has none of its own; a virtual
    # screen on which the installed program shows its window.
    nsis fonts-wqy-microhei xvfb xauth xdotool
    # The server-book tests run against a private PostgreSQL server, reached over TCP and TLS.
    postgresql openssl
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

# The unpacked source of a Debian source package, fetched the first time it is needed. A fetch
# that fails fails the call, so `src=$(package_source …)` stops the script as a direct call did.
package_source() {
    { [ -n "$(source_dir "$1")" ] || fetch_sources "$1" >&2; } && source_dir "$1"
}

# Each library is built once; its stamp in the prefix tells a later run to leave it.
build_sqlite() {
    [ -f "$deps/.sqlite" ] && return
    local src
    src=$(package_source sqlite3)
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
    local src
    src=$(package_source pcre2)
    cmake -S "$src" -B "$work/pcre2-build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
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
    local src
    src=$(package_source libsodium)
    mkdir -p "$work/sodium-build"
    # Debian's source is the upstream tree without a generated configure script.
    [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi >/dev/null 2>&1)
    # Without the stack protector, which would need MinGW's libssp beside the executable.
    (cd "$work/sodium-build" &&
        "$src/configure" --host="$host" --prefix="$deps" --disable-shared --enable-static \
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

# Qt's base modules, static, so that Voktolm.exe is one file carrying Qt and the self-update swaps
# that file alone. Only what the window and its tests use: Core, Gui, Widgets, Network over
# Windows' own TLS (Schannel), Concurrent and Test, the windows platform plugin (GDI's font list,
# DirectWrite's drawing) and the offscreen one for the tests. Debian's source leaves out the Wintab
# headers, so no tablet events. Without Direct2D, Qt 6.4 leaves out the DirectWrite font list that
# the windows plugin offers on request, so that is switched off with it. Qt's bundled zlib, PCRE2,
# HarfBuzz, FreeType and libpng are used, never the build machine's. The build directory is kept
# until the install succeeded, so an interrupted build resumes where it stopped.
build_qt() {
    [ -f "$deps/.qt" ] && return
    local src
    src=$(package_source qt6-base)
    local started=$SECONDS
    cmake -S "$src" -B "$work/qt-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps/qt" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DBUILD_SHARED_LIBS=OFF \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_jpeg=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_androiddeployqt=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF -DFEATURE_icu=OFF >"$work/qt-configure.log"
    nice cmake --build "$work/qt-build" -j "$jobs" >"$work/qt-build.log"
    cmake --install "$work/qt-build" >/dev/null
    local minutes=$(((SECONDS - started + 59) / 60))
    echo "Qt for Windows built in $minutes minutes" | tee "$deps/.qt"
    rm -rf "$work/qt-build"
}

# OpenSSL, static, for libpq alone: a book on a server elsewhere is reached over TLS with the
# server's certificate checked (Qt's own HTTPS goes through Windows' Schannel instead). Only the
# two libraries, from Debian's source, with the MinGW target OpenSSL itself knows.
build_openssl() {
    [ -f "$deps/.openssl" ] && return
    local src
    src=$(package_source openssl)
    mkdir -p "$work/openssl-build"
    (cd "$work/openssl-build" &&
        { [ -f Makefile ] || perl "$src/Configure" mingw64 no-shared no-tests \
            --cross-compile-prefix="$host-" CC=gcc-posix --prefix="$deps" --libdir=lib \
            --openssldir=/nonexistent -fno-ipa-ra >/dev/null; } &&
        nice make -j "$jobs" build_libs >/dev/null 2>&1 &&
        make install_dev >/dev/null)
    touch "$deps/.openssl"
}

# PostgreSQL's client library, static, for the book kept on a server: libpq with the two helper
# libraries a static libpq needs (libpgcommon, libpgport), from Debian's postgresql-15 source with
# PostgreSQL's own configure for MinGW; with the OpenSSL above, without zlib, ICU, GSSAPI, LDAP or
# translations, over Windows' own sockets and SSPI. On Windows PostgreSQL's makefiles build libpq
# as a DLL (their libpq.a is its import library), and Debian's source installs the helper libraries
# into the build machine's PostgreSQL folder, so the archives are made and copied here instead of
# installed, with a pkg-config file that names everything a static link needs, in link order. On
# Windows libpq brings its own small pthread emulation, whose functions carry the names and not the
# types of MinGW's winpthreads, which every C++ program here links: libpq's objects get private
# names for them, so each library keeps its own. A small client that links both checks that.
build_libpq() {
    [ -f "$deps/.libpq" ] && return
    local src
    src=$(package_source postgresql-15)
    local windows_libs="-lssl -lcrypto -lsecur32 -lws2_32 -lcrypt32 -lshell32 -ladvapi32 -luser32"
    mkdir -p "$work/libpq-build" "$deps/lib/pkgconfig" "$deps/include"
    (cd "$work/libpq-build" &&
        { [ -f config.status ] || "$src/configure" --host="$host" --prefix="$deps" --without-readline \
            --without-zlib --without-icu --with-ssl=openssl --without-gssapi --without-ldap --without-lz4 \
            --without-zstd --disable-nls CC="$host-gcc-posix" CFLAGS="-O2 -fno-ipa-ra" \
            CPPFLAGS="-I$deps/include" LDFLAGS="-L$deps/lib" LIBS="$windows_libs" >/dev/null; } &&
        nice make -C src/interfaces/libpq -j "$jobs" all >/dev/null &&
        rm -rf "$work/libpq-objects" && mkdir "$work/libpq-objects" &&
        cp $(ls src/interfaces/libpq/*.o | grep -v '/win32ver\.o$') "$work/libpq-objects/" &&
        "$host-nm" --defined-only -g "$work/libpq-objects/pthread-win32.o" |
        awk '$3 ~ /^pthread_/ { print $3, "lorvane_pq_" $3 }' >"$work/libpq-pthread-names" &&
        [ -s "$work/libpq-pthread-names" ] &&
        for object in "$work/libpq-objects"/*.o; do
            "$host-objcopy" --redefine-syms="$work/libpq-pthread-names" "$object" || exit 1
        done &&
        rm -f "$deps/lib/libpq.a" &&
        "$host-ar" rcs "$deps/lib/libpq.a" "$work/libpq-objects"/*.o &&
        cp src/common/libpgcommon_shlib.a "$deps/lib/libpgcommon.a" &&
        cp src/port/libpgport_shlib.a "$deps/lib/libpgport.a" &&
        sed -e "s|^Libs:.*|Libs: -L\${libdir} -lpq -lpgcommon -lpgport $windows_libs|" -e '/^Libs.private:/d' \
            -e '/^Requires.private:/d' src/interfaces/libpq/libpq.pc >"$deps/lib/pkgconfig/libpq.pc" &&
        cp "$src/src/interfaces/libpq/libpq-fe.h" "$src/src/interfaces/libpq/libpq-events.h" \
            "$src/src/include/postgres_ext.h" src/include/pg_config_ext.h "$deps/include/")
    printf '#include <libpq-fe.h>\n#include <pthread.h>\nint main(void) { return PQlibVersion() > 0 && pthread_self() ? 0 : 1; }\n' \
        >"$work/libpq-build/probe.c"
    # shellcheck disable=SC2086 # the libraries are separate words
    "$host-gcc-posix" -static "$work/libpq-build/probe.c" -I"$deps/include" -L"$deps/lib" \
        -lpq -lpgcommon -lpgport $windows_libs -o "$work/libpq-build/probe.exe"
    touch "$deps/.libpq"
}

echo "Libraries for Windows in $deps"
build_sqlite
build_pcre2
build_sodium
build_googletest
build_openssl
build_libpq
build_qt

export WINEPREFIX="$work/wine"
export WINEDEBUG=-all
export LANG=zh_CN.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi
# A Chinese font where a Windows program looks for fonts. It is none of the faces the window asks
# for, so the window shows Chinese the way it must wherever those are missing.
if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc" ]; then
    cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"
fi

echo "Building Voktolm.exe, lorvane.exe and the tests in $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORVANE_BUILD_UI=ON -DLORVANE_BUILD_BENCH=OFF -DLORVANE_BUILD_TESTS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;LANG=zh_CN.UTF-8;LC_ALL=zh_CN.UTF-8;wine" \
    >/dev/null
nice cmake --build "$build" -j "$jobs"

# What is handed out: the two programs without their debugging information, and the setup program
# that installs them.
build_number=$(sed -n 's/^set(LORVANE_BUILD_NUMBER \([0-9]\{8\}\))$/\1/p' CMakeLists.txt)
dist="$work/dist"
setup="$dist/Lorvane-setup-$build_number.exe"
mkdir -p "$dist"
for program in Voktolm.exe lorvane.exe; do
    "$host-strip" -o "$dist/$program" "$build/$program"
done
makensis -V2 -DBUILD="$build_number" -DBINARIES="$dist" -DOUTFILE="$setup" scripts/setup.nsi
echo "Made $dist/Voktolm.exe, $dist/lorvane.exe and $setup"

# Waits up to a minute for a file to appear (yes) or to go (no).
wait_for() {
    local want=$1 file=$2
    for _ in $(seq 120); do
        if [ "$want" = yes ] && [ -e "$file" ]; then return 0; fi
        if [ "$want" = no ] && [ ! -e "$file" ]; then return 0; fi
        sleep 0.5
    done
    return 1
}

# The setup program as a user's computer runs it: a silent install into a folder with a Chinese
# name, the program started from there writing its settings (GBK, CR LF) and its book, and a
# silent uninstall that takes the programs and leaves the data.
check_setup() {
    local folder="C:\\安装测试\\Lorvane"
    local unix="$WINEPREFIX/drive_c/安装测试/Lorvane"
    local menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lorvane"
    rm -rf "$WINEPREFIX/drive_c/安装测试"
    echo "Setup program: silent install into $folder"
    wine "$setup" /S "/D=$folder"
    wait_for yes "$unix/uninstall.exe" || { echo "The setup program installed nothing" >&2; return 1; }
    for file in "$unix/Voktolm.exe" "$unix/lorvane.exe" "$menu/Voktolm.lnk"; do
        [ -f "$file" ] || { echo "Not installed: $file" >&2; return 1; }
    done
    cmp -s "$unix/Voktolm.exe" "$dist/Voktolm.exe" || { echo "The installed Voktolm.exe differs" >&2; return 1; }

    # On a virtual screen, with Windows' own platform as a user's computer has it: the window must
    # show, and the settings file and the book must be there.
    echo "Setup program: the installed Voktolm.exe starts and writes its files"
    wineserver -k 2>/dev/null || true
    local shown
    shown=$(xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        (cd "$1" && exec wine Voktolm.exe) >/dev/null 2>&1 &
        for _ in $(seq 120); do
            if xdotool search --onlyvisible --name "^Lorvane build" >/dev/null 2>&1; then
                echo shown
                break
            fi
            sleep 0.5
        done
        sleep 2
        wineserver -k' _ "$unix")
    [ "$shown" = shown ] || { echo "The installed Voktolm.exe showed no window" >&2; return 1; }
    for file in "$unix/Voktolm.ini" "$unix/TolmUser.db"; do
        [ -s "$file" ] || { echo "Voktolm.exe did not write $file" >&2; return 1; }
    done
    iconv -f GBK -t UTF-8 "$unix/Voktolm.ini" | grep -q '^\[风险参数\]' ||
        { echo "Voktolm.ini is not the GBK settings file" >&2; return 1; }
    if grep -q $'[^\r]$' "$unix/Voktolm.ini"; then echo "Voktolm.ini has a line without CR LF" >&2; return 1; fi

    echo "Setup program: silent uninstall keeps the data"
    wine "$folder\\uninstall.exe" /S
    wait_for no "$unix/Voktolm.exe" && wait_for no "$unix/uninstall.exe" ||
        { echo "The uninstaller left the programs" >&2; return 1; }
    for file in "$unix/lorvane.exe" "$menu/Voktolm.lnk"; do
        [ ! -e "$file" ] || { echo "Not uninstalled: $file" >&2; return 1; }
    done
    for file in "$unix/Voktolm.ini" "$unix/TolmUser.db"; do
        [ -f "$file" ] || { echo "The uninstaller took $file" >&2; return 1; }
    done
    echo "Setup program: installed, started and uninstalled as it should"
}

if [ "$run_tests" -eq 1 ]; then
    # One Wine server for the whole run, instead of one started and stopped per test, and one run
    # of the tests before CTest lists them, so that Wine's first start of a program in a new prefix
    # does not count against CTest's time for listing them. One may be running already, left from
    # an earlier run or started by hand.
    wineserver -p 2>/dev/null || true
    wine "$build/core_tests.exe" --gtest_list_tests >/dev/null 2>&1 || true
    # The server book's tests meet a private server as a program on Windows meets one elsewhere:
    # over TCP, with TLS and the server's certificate checked against the run's own authority,
    # whose file Wine sees on its drive Z:.
    pg_dir=$(mktemp -d /tmp/lorvane-pg.XXXXXX)
    trap 'scripts/pg-test-server.sh stop "$pg_dir"' EXIT
    conninfo=$(scripts/pg-test-server.sh start "$pg_dir" --tls)
    export LORVANE_TEST_PG="${conninfo/sslrootcert=/sslrootcert=Z:}"
    status=0
    (cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
    check_setup || status=1
    wineserver -k || true
    exit "$status"
fi
