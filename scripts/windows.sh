#!/usr/bin/env bash
# Builds the program for Windows on this Debian machine and packs it: a zip that runs where it is
# unpacked and an NSIS installer, both in build-windows/. With --test it then runs under Wine, on a
# virtual X screen, the unit tests that need no Linux, the installer, and the program from the zip
# beside the Linux build (tests/tst_under_wine.cpp).
#
# Qt for Windows is not packaged by Debian, so Qt's own base and SVG modules are built once from
# Debian's source of the Qt installed here (same version: its moc, rcc and uic serve the
# cross-build) into a cache folder outside the repository, reused by every later run.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

run_tests=false
case "${1:-}" in
    --test) run_tests=true ;;
    "") ;;
    *)
        echo "usage: scripts/windows.sh [--test]" >&2
        exit 2
        ;;
esac

cache=${LIGHTNESS_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lightness-windows}
jobs=$(nproc)
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

install_missing() {
    local packages=(
        g++-mingw-w64-x86-64-posix  # the Windows compilers, with C++ threads
        wine wine64 xvfb xauth      # running the Windows build on a virtual X screen
        xserver-xephyr              # two monitors side by side, as Wine sees them (Xvfb can't)
        nsis                        # the installer
        cmake ninja-build           # the builds (Qt's wants Ninja)
        dpkg-dev                    # apt-get source unpacks with dpkg-source
        qt6-base-dev                # moc, rcc and uic, which the Windows build of Qt reuses
        fonts-ipafont-gothic        # the Japanese font the Linux build shows (for the comparison)
        libx11-dev libxtst-dev      # the check under Wine: real input, the screen read back
        python3
        locales                     # ja_JP.UTF-8: Wine as a Japanese Windows, with Linux's UTF-8 names
    )
    local missing=() package
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    local need_sources=false
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        need_sources=true
        echo "Enabling Debian's source lists (for apt-get source): /etc/apt/sources.list.d/debian-src.sources"
        "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources > /dev/null << 'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    if [ ${#missing[@]} -gt 0 ] || $need_sources; then
        "${as_root[@]}" apt-get update
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
            --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
    if ! locale -a | grep -qx 'ja_JP.utf8'; then
        echo "Adding the ja_JP.UTF-8 locale"
        "${as_root[@]}" sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        "${as_root[@]}" locale-gen
    fi
}

# Qt's version must be the host's: the cross-build runs the host's moc, rcc and uic.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2> /dev/null || true)
qt_prefix=$cache/qt-${qt_version%%+*}-mingw64

# Qt's SVG module where Debian's source cannot be fetched: a tarball named by LIGHTNESS_QTSVG_SOURCE
# (what Qt publishes: qtsvg-everywhere-src-6.4.2.tar.xz), else the one in ../shared/deps beside the
# project. Either is used only if its SHA-256 is one of these.
qtsvg_tarball_name=qtsvg-everywhere-src-6.4.2.tar.xz
qtsvg_shared_deps_sha256=b7f5c33044bc14926e9d7f3de46591e84ea943bb937592a5258fdfbd7f392cc6  # git archive of v6.4.2
# Qt's published tarball (download.qt.io), as recorded by those who build from it: nixpkgs'
# qt-6/srcs.nix for 6.4.2 (generated from download.qt.io) and VisIt's build_visit say the same.
qtsvg_qt_release_sha256=b746af3cb1793621d8ed7eae38d9ad5a15541dc2742031069f2ae3fe87590314

# Unpacks a tarball of Qt's SVG module into the download folder, once its SHA-256 is known.
unpack_qtsvg_tarball() {
    local tarball=$1 sum
    sum=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ "$sum" != "$qtsvg_shared_deps_sha256" ] && [ "$sum" != "$qtsvg_qt_release_sha256" ]; then
        {
            echo "Refusing $tarball: its SHA-256 is"
            echo "  $sum"
            echo "where $qtsvg_tarball_name must have one of"
            echo "  $qtsvg_qt_release_sha256 (Qt's release, download.qt.io)"
            echo "  $qtsvg_shared_deps_sha256 (git archive of Qt's tag v6.4.2, ../shared/deps)"
        } >&2
        return 1
    fi
    echo "Qt's SVG module from $tarball (SHA-256 $sum)" >&2
    tar -xJf "$tarball" -C "$cache/src/download" >&2
}

# Finds the source of one Qt module (Debian's, with Debian's patches applied), puts it in the
# cache once, and applies the project's own patches (packaging/windows/<package>-*.patch, each
# saying why). Every module must be of the host's Qt version. Qt's SVG module, when Debian's mirror
# does not serve it, comes from a tarball (unpack_qtsvg_tarball).
fetch_source() {
    local package=$1 folder=$cache/src/$1 patch unpacked shared_deps
    if [ ! -d "$folder" ]; then
        rm -rf "$cache/src/download" && mkdir -p "$cache/src/download"
        if ! (cd "$cache/src/download" && apt-get source "$package") >&2; then
            [ "$package" = qt6-svg ] || return 1
            shared_deps=$project/../shared/deps/$qtsvg_tarball_name
            echo "Debian's source of $package could not be fetched (above)" >&2
            rm -rf "$cache/src/download" && mkdir -p "$cache/src/download"
            if [ -n "${LIGHTNESS_QTSVG_SOURCE:-}" ]; then
                [ -f "$LIGHTNESS_QTSVG_SOURCE" ] ||
                    { echo "LIGHTNESS_QTSVG_SOURCE: no file $LIGHTNESS_QTSVG_SOURCE" >&2 && return 1; }
                unpack_qtsvg_tarball "$LIGHTNESS_QTSVG_SOURCE" || return 1
            elif [ -f "$shared_deps" ]; then
                unpack_qtsvg_tarball "$(realpath "$shared_deps")" || return 1
            else
                {
                    echo "No source of Qt's SVG module: download $qtsvg_tarball_name from"
                    echo "  https://download.qt.io/archive/qt/6.4/6.4.2/submodules/$qtsvg_tarball_name"
                    echo "and run again with LIGHTNESS_QTSVG_SOURCE=/path/to/$qtsvg_tarball_name"
                    echo "(or put it in $(realpath -m "$project/..")/shared/deps/)"
                } >&2
                return 1
            fi
        fi
        unpacked=$(echo "$cache/src/download/"*"-${qt_version%%+*}"*/)
        [ -d "$unpacked" ] || { echo "no $package source of Qt ${qt_version%%+*}" >&2 && return 1; }
        for patch in "$project/packaging/windows/$package"-*.patch; do
            [ -e "$patch" ] || continue
            patch -d "$unpacked" -p1 < "$patch" >&2
        done
        mv "$unpacked" "$folder"
    fi
    echo "$folder"
}

# The cross-build's toolchain: Debian's MinGW, and the Qt for Windows in the cache once it is there.
# The toolchain file Qt installs chain-loads the project's, wherever this checkout now is.
toolchain() {
    if [ -e "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
        echo "-DCMAKE_TOOLCHAIN_FILE=$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake"
        echo "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$project/packaging/windows/mingw64.cmake"
    else
        echo "-DCMAKE_TOOLCHAIN_FILE=$project/packaging/windows/mingw64.cmake"
    fi
}

# Builds and installs one Qt module into the cache, unless it is there already.
build_qt_module() {
    local package=$1 marker=$2
    shift 2
    [ -e "$qt_prefix/$marker" ] && return
    local source build=$cache/build/$package
    source=$(fetch_source "$package") || return 1
    echo "Building Qt's $package for Windows into $qt_prefix (log: $cache/$package.log)"
    local started=$SECONDS
    local toolchain_options
    mapfile -t toolchain_options < <(toolchain)
    # The compiler's launcher from the cache, not from this checkout: a Qt build that was cut short
    # (a session's end, say) goes on from where it stopped when another checkout runs the script;
    # a launcher of another path would change every command and so rebuild everything.
    install -m 755 "$project/packaging/windows/optimise_lightly.sh" "$cache/optimise_lightly.sh"
    if ! {
        cmake -S "$source" -B "$build" -G Ninja "${toolchain_options[@]}" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
            -DCMAKE_C_COMPILER_LAUNCHER="$cache/optimise_lightly.sh" \
            -DCMAKE_CXX_COMPILER_LAUNCHER="$cache/optimise_lightly.sh" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@" &&
            cmake --build "$build" --parallel "$jobs" &&
            cmake --install "$build"
    } > "$cache/$package.log" 2>&1; then
        tail -n 40 "$cache/$package.log"
        echo "Qt's $package did not build; the whole log: $cache/$package.log" >&2
        exit 1
    fi
    echo "  built in $(((SECONDS - started) / 60)) min"
}

build_qt() {
    # Debian's source leaves out the tablet library; the Windows platform plugin of this Qt does
    # not compile without OpenGL, so OpenGL stays. The libraries Debian takes from the system are
    # taken from Qt's own copies: MinGW has none of them.
    build_qt_module qt6-base bin/Qt6Widgets.dll \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_direct2d=OFF
    # The program writes its pictures as SVG: no Windows build without it.
    build_qt_module qt6-svg bin/Qt6Svg.dll ||
        { echo "Qt's SVG module: no source of it could be used (above)" >&2 && exit 1; }
}

build_program() {
    local toolchain_options started=$SECONDS
    mapfile -t toolchain_options < <(toolchain)
    echo "Building the program and its unit tests for Windows in build-windows/"
    mkdir -p build-windows
    { cmake -S . -B build-windows -G Ninja "${toolchain_options[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine && cmake --build build-windows --parallel "$jobs"; } \
        > build-windows/build.log 2>&1 || { tail -n 40 build-windows/build.log; exit 1; }
    (cd build-windows && cpack > /dev/null)
    echo "  built in $((SECONDS - started)) s: $(ls build-windows/lightness-*.zip build-windows/lightness-*.exe)"
}

install_missing
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_prefix=$cache/qt-${qt_version%%+*}-mingw64
mkdir -p "$cache"
build_qt
echo "Qt for Windows: $qt_prefix"
echo "  (reused by every later run; 'rm -rf $cache' removes it with its sources and Wine's folder)"
build_program
$run_tests || exit 0

whole_run=$SECONDS
# Under Wine, in a Windows of its own in the cache, on a virtual X screen.
export WINEPREFIX=$cache/wine WINEDEBUG=-all
windows_path() { echo "Z:${1//\//\\}"; }
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
started=$SECONDS
if [ ! -d "$WINEPREFIX" ]; then
    echo "Making Wine's Windows in $WINEPREFIX"
    xvfb-run --auto-servernum wineboot --init
    echo "  made in $((SECONDS - started)) s"
fi

echo "The unit tests as Windows programs"
started=$SECONDS
# The tests load Qt and the MinGW runtime from where they were built, in a Japanese Windows.
LC_ALL=ja_JP.UTF-8 WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$gcc_runtime");$(windows_path "$pthread_runtime")" \
    xvfb-run --auto-servernum --server-args='-screen 0 1280x1024x24' \
    ctest --test-dir build-windows --output-on-failure
echo "  ran in $((SECONDS - started)) s"

echo "The installer, run silently"
installed="$WINEPREFIX/drive_c/Program Files/lightness"
rm -rf "$installed" "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/明るさの対比実験"
LC_ALL=ja_JP.UTF-8 xvfb-run --auto-servernum wine "$(echo build-windows/lightness-*.exe)" /S
shortcut=$(find "$WINEPREFIX/drive_c" -name '明るさの対比実験.lnk' | head -n 1)
[ -n "$shortcut" ] || { echo "no Start-menu entry named 明るさの対比実験" >&2; exit 1; }
echo "  Start menu: ${shortcut#"$WINEPREFIX/"}"
# On an English Windows (a Windows of its own, made for this and removed), the entry is English.
english=$(mktemp -d)
LC_ALL=C.UTF-8 WINEPREFIX=$english xvfb-run --auto-servernum sh -c \
    "wineboot --init > /dev/null 2>&1; wine $(echo build-windows/lightness-*.exe) /S; wineserver -w"
shortcut=$(find "$english/drive_c" -name 'Lightness contrast.lnk' | head -n 1)
rm -rf "$english"
[ -n "$shortcut" ] || { echo "no Start-menu entry named Lightness contrast on an English Windows" >&2; exit 1; }
echo "  Start menu on an English Windows: ${shortcut#"$english/"}"
version=$(xvfb-run --auto-servernum wine "$installed/lightness.exe" --version)
[ "${version%$'\r'}" = "lightness 1.0" ] || { echo "the installed program said: $version" >&2; exit 1; }
echo "  the installed program starts: $version"
# Qt's SVG module, and of Qt's plugins only the platforms and the style (package.cmake).
plugins=$(cd "$installed" && find . -mindepth 2 -name '*.dll' | sort | tr '\n' ' ')
[ -e "$installed/Qt6Svg.dll" ] || { echo "the installer put no Qt6Svg.dll" >&2; exit 1; }
[ "$plugins" = "./platforms/qminimal.dll ./platforms/qwindows.dll ./styles/qwindowsvistastyle.dll " ] ||
    { echo "the installer's plugins: $plugins" >&2; exit 1; }
echo "  installed: Qt6Svg.dll and the plugins $plugins"

echo "lightness.exe from the zip, beside the Linux build, on Xvfb"
started=$SECONDS
rm -rf build-windows/unpacked && mkdir build-windows/unpacked
(cd build-windows/unpacked && cmake -E tar xf ../lightness-*.zip)
unpacked=$(echo "$project"/build-windows/unpacked/lightness-*)
[ "$(cd "$unpacked" && find . -mindepth 2 -name '*.dll' | sort | tr '\n' ' ')" = "$plugins" ] &&
    [ -e "$unpacked/Qt6Svg.dll" ] || { echo "the zip holds other files than the installer" >&2; exit 1; }
scripts/setup.sh
scripts/build.sh build -DLIGHTNESS_WINE_CHECK=ON > /dev/null
LIGHTNESS_WINDOWS_PROGRAM=$unpacked/lightness.exe build/tests/tst_under_wine
echo "  ran in $((SECONDS - started)) s"
echo "Everything under Wine passed, in $((SECONDS - whole_run)) s; the whole run took $((SECONDS / 60)) min $((SECONDS % 60)) s"
