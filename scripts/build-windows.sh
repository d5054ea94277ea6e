#!/usr/bin/env bash
# Builds the viewer for 64-bit Windows on Debian 12, in two stages:
#
#   toolchain  installs the cross compiler, wine and NSIS with apt, fetches
#              the Debian sources of the libraries we use on Linux (qt6-base,
#              qcustomplot, minizip) and cross-builds them, with GoogleTest,
#              once into a cache outside the checkout. A stamp file, written
#              after a complete install, marks each one as reusable.
#   program    cross-builds the viewer and its tests into build-win/.
#   test       runs the cross-built tests under wine (offscreen).
#   package    the portable zip and the installer, from build-win/.
#
#   scripts/build-windows.sh [toolchain|program|test|package|all]   (default: all)
#
# QX770_WIN_CACHE   the cache folder (default /var/cache/qx770-win)
# QX770_WIN_JOBS    parallel compile jobs (default: the number of cores)
# QX770_WIN_CCACHE  1: compile the viewer through ccache, its files kept in
#                   the cache folder unless CCACHE_DIR says where (default 0)
# WINEPREFIX        the wine prefix of the tests and checks (default
#                   build-win/wineprefix, made on first use)
# Everything that compiles runs under `nice -n 19`.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${QX770_WIN_CACHE:-/var/cache/qx770-win}
JOBS=${QX770_WIN_JOBS:-$(nproc)}
NICE=(nice -n 19)

QT_VERSION=6.4.2
QCP_VERSION=2.1.0
MINIZIP_VERSION=1.1-8+deb12u1
GTEST_VERSION=1.12.1
ABI=mingw12-posix

QT_PREFIX=$CACHE/qt-$QT_VERSION-$ABI
QCP_PREFIX=$CACHE/qcustomplot-$QCP_VERSION-qt$QT_VERSION-$ABI
MINIZIP_PREFIX=$CACHE/minizip-$MINIZIP_VERSION-$ABI
GTEST_PREFIX=$CACHE/googletest-$GTEST_VERSION-$ABI
TOOLCHAIN=$CACHE/toolchain/mingw-w64-x86_64.cmake
SOURCES=$CACHE/src
WORK=$CACHE/build
STAMP=.qx770-complete

PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 fonts-wine fonts-liberation fonts-nanum
          nsis libz-mingw-w64-dev p7zip-full ninja-build cmake pkg-config dpkg-dev googletest ccache
          qt6-base-dev   # the host Qt: moc, rcc and uic for the cross build
          xvfb xauth)    # wine wants a display, even for the offscreen tests

log() { printf '== %s: %s\n' "$(date +%T)" "$*" >&2; }

# timed <label> <command...>: runs the command and notes how long it took.
timed() {
  local label=$1 start=$SECONDS
  shift
  "$@"
  log "$label took $((SECONDS - start)) s"
  mkdir -p "$CACHE"
  printf '%s\t%s\t%d s\n' "$(date -Is)" "$label" $((SECONDS - start)) >>"$CACHE/timings.log"
}

# ---------------------------------------------------------------- toolchain

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  log "installing ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# The sources come from Debian's archive: a deb-src entry for bookworm main.
ensure_deb_src() {
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package:'; then
    return
  fi
  log "adding a deb-src entry for bookworm"
  cat >/etc/apt/sources.list.d/qx770-deb-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -q
}

# fetch <source package> <version prefix>: unpacks it under $SOURCES and
# prints its folder; fails when Debian's version is not the one we build.
fetch() {
  local package=$1 want=$2 dir
  mkdir -p "$SOURCES/$package"
  dir=$(find "$SOURCES/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  if [ -z "$dir" ]; then
    (cd "$SOURCES/$package" && apt-get source -q "$package" >&2)
    dir=$(find "$SOURCES/$package" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  local version
  version=$(cd "$dir" && dpkg-parsechangelog -S Version)
  case $version in
    "$want"*) ;;
    *) echo "$package: Debian has $version, this script builds $want" >&2; exit 1 ;;
  esac
  echo "$dir"
}

# A build folder left by a run that was stopped is taken up where it ended
# (Qt's build is long); it goes once its library is installed.
cross_cmake() { # cross_cmake <source> <build> <prefix> [cmake options...]
  local src=$1 build=$2 prefix=$3
  shift 3
  [ -f "$build/build.ninja" ] || rm -rf "$build"
  "${NICE[@]}" cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
  "${NICE[@]}" cmake --build "$build" --parallel "$JOBS"
  rm -rf "$prefix"
  cmake --install "$build"
}

build_qt() {
  local src
  src=$(fetch qt6-base "$QT_VERSION")
  cross_cmake "$src" "$WORK/qt" "$QT_PREFIX" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DFEATURE_pkg_config=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_sql=OFF \
    -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_testlib=ON -DFEATURE_tabletevent=OFF \
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
    -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
}

# minizip is five C files: built as a static library with the zlib of
# libz-mingw-w64-dev, and described by a minizip.pc like Debian's.
build_minizip() {
  local src
  src=$(fetch minizip "$MINIZIP_VERSION")
  rm -rf "$WORK/minizip" "$MINIZIP_PREFIX"
  mkdir -p "$WORK/minizip" "$MINIZIP_PREFIX/lib/pkgconfig" "$MINIZIP_PREFIX/include/minizip"
  local objects=()
  for c in ioapi unzip zip mztools iowin32; do
    "${NICE[@]}" x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$c.c" -o "$WORK/minizip/$c.o"
    objects+=("$WORK/minizip/$c.o")
  done
  x86_64-w64-mingw32-gcc-ar-posix rcs "$MINIZIP_PREFIX/lib/libminizip.a" "${objects[@]}"
  cp "$src"/{ioapi,unzip,zip,mztools,iowin32,crypt}.h "$MINIZIP_PREFIX/include/minizip/"
  cat >"$MINIZIP_PREFIX/lib/pkgconfig/minizip.pc" <<PC
prefix=$MINIZIP_PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: minizip
Description: Minizip zip file manipulation library (mingw-w64, static)
Version: $MINIZIP_VERSION
Libs: -L\${libdir} -lminizip -lz
Cflags: -I\${includedir} -I\${includedir}/minizip
PC
}

# Debian ships QCustomPlot as one source file; its CMake package
# (QCustomPlotQt6::QCustomPlotQt6) is written here the same way.
build_qcustomplot() {
  local src
  src=$(fetch qcustomplot "$QCP_VERSION")
  rm -rf "$WORK/qcustomplot"
  mkdir -p "$WORK/qcustomplot"
  cp "$src/qcustomplot.cpp" "$src/qcustomplot.h" "$WORK/qcustomplot/"
  cat >"$WORK/qcustomplot/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.21)
project(QCustomPlotQt6 LANGUAGES CXX)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
add_library(QCustomPlotQt6 SHARED qcustomplot.cpp qcustomplot.h)
target_compile_definitions(QCustomPlotQt6 PRIVATE QCUSTOMPLOT_COMPILE_LIBRARY
                           INTERFACE QCUSTOMPLOT_USE_LIBRARY)
target_link_libraries(QCustomPlotQt6 PUBLIC Qt6::Widgets Qt6::PrintSupport)
target_include_directories(QCustomPlotQt6 INTERFACE $<INSTALL_INTERFACE:include>)
install(TARGETS QCustomPlotQt6 EXPORT QCustomPlotQt6Targets
        RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(FILES qcustomplot.h DESTINATION include)
install(EXPORT QCustomPlotQt6Targets NAMESPACE QCustomPlotQt6::
        FILE QCustomPlotQt6Targets.cmake DESTINATION lib/cmake/QCustomPlotQt6)
file(WRITE ${CMAKE_BINARY_DIR}/QCustomPlotQt6Config.cmake
     "include(CMakeFindDependencyMacro)\n"
     "find_dependency(Qt6 COMPONENTS Widgets PrintSupport)\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/QCustomPlotQt6Targets.cmake)\n")
install(FILES ${CMAKE_BINARY_DIR}/QCustomPlotQt6Config.cmake DESTINATION lib/cmake/QCustomPlotQt6)
CM
  cross_cmake "$WORK/qcustomplot" "$WORK/qcustomplot-build" "$QCP_PREFIX" \
    -DCMAKE_PREFIX_PATH="$QT_PREFIX" -DCMAKE_FIND_ROOT_PATH="$QT_PREFIX"
}

build_googletest() {
  cross_cmake /usr/src/googletest "$WORK/googletest" "$GTEST_PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

# once <prefix> <label> <function>: builds into prefix unless its stamp is there.
once() {
  local prefix=$1 label=$2 step=$3
  if [ -f "$prefix/$STAMP" ]; then
    log "$label: cached in $prefix"
    return
  fi
  timed "$label" "$step"
  date -Is >"$prefix/$STAMP"
  rm -rf "${WORK:?}/${step#build_}"*  # its build folders (build_qt: $WORK/qt)
}

stage_toolchain() {
  timed "apt install" install_packages
  timed "deb-src" ensure_deb_src
  mkdir -p "$(dirname "$TOOLCHAIN")"
  cp "$ROOT/cmake/mingw-w64-x86_64.cmake" "$TOOLCHAIN"
  for p in qt6-base qcustomplot minizip; do
    [ -n "$(find "$SOURCES/$p" -mindepth 1 -maxdepth 1 -type d 2>/dev/null)" ] ||
      timed "fetch $p" fetch "$p" "" >/dev/null
  done
  once "$MINIZIP_PREFIX" "minizip build" build_minizip
  once "$QT_PREFIX" "Qt build" build_qt
  once "$QCP_PREFIX" "QCustomPlot build" build_qcustomplot
  once "$GTEST_PREFIX" "googletest build" build_googletest
}

# ------------------------------------------------------------------ program

BUILD=$ROOT/build-win
# Wine for the tests and the program: a prefix of this checkout's own
# (scripts/test.sh gives each run one of its own: runs side by side would
# share its user folders, its installed program and its wine server), quiet,
# Qt's variables under a WINE prefix (wine drops QT_*), and a font folder for
# the offscreen platform, which on Windows reads fonts only from there.
export WINEPREFIX=${WINEPREFIX:-$BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEQT_QPA_FONTDIR=${WINEQT_QPA_FONTDIR:-'Z:\usr\share\fonts\truetype\dejavu'}

need_toolchain() {
  for prefix in "$QT_PREFIX" "$QCP_PREFIX" "$MINIZIP_PREFIX" "$GTEST_PREFIX"; do
    if [ ! -f "$prefix/$STAMP" ]; then
      echo "$prefix is missing: run $0 toolchain first" >&2
      exit 1
    fi
  done
}

stage_program() {
  need_toolchain
  local prefixes="$QT_PREFIX;$QCP_PREFIX;$MINIZIP_PREFIX;$GTEST_PREFIX"
  export PKG_CONFIG_LIBDIR=$MINIZIP_PREFIX/lib/pkgconfig  # minizip.pc, and no host library
  local launcher=()
  if [ "${QX770_WIN_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_DIR=${CCACHE_DIR:-$CACHE/ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  fi
  "${NICE[@]}" cmake -G Ninja -S "$ROOT" -B "$BUILD" "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_FIND_ROOT_PATH="$prefixes" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQX770_BUILD_TESTS=ON -DQX770_BUILD_BENCH=OFF
  "${NICE[@]}" cmake --build "$BUILD" --parallel "$JOBS"
}

# wine_ready: the prefix exists, with the fonts of fonts-wine in its Fonts
# folder (the windows platform otherwise falls back to a serif) and a Korean
# font beside them, as every Windows has one (Malgun Gothic), and without a
# debugger for crashes: a program that crashes ends there and then with the
# exception's code, where wine's debugger would wait with it or let it end
# with 0. Wine starts winedbg when the Debugger value is missing, so the value
# names a program that does not exist.
wine_ready() {
  if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver -w
  fi
  cp -n /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/nanum/NanumGothic.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
    /d qx770-no-debugger /f >/dev/null 2>&1
}

# --------------------------------------------------------------------- test

# The cross-built suite under wine, on Qt's offscreen platform. Wine itself
# wants a display even then (Qt's event dispatcher makes a hidden window).
# Each test program is one ctest entry there; the tests left out of the
# Windows run, with their reasons, are listed in tests/CMakeLists.txt.
stage_test() {
  need_toolchain
  wine_ready
  "${NICE[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ROOT/scripts/build-windows.sh" ctest-inside
}

# ctest runs each program through tests/run_under_wine.sh; wine's own
# processes end with the last test.
ctest_inside() {
  local rc=0
  ctest --test-dir "$BUILD" --output-on-failure --timeout 1800 -j "$JOBS" || rc=$?
  wineserver -k
  return $rc
}

# ------------------------------------------------------------------ package

stage_package() {
  need_toolchain
  [ -f "$BUILD/build.ninja" ] || stage_program
  rm -f "$BUILD"/QX770_GView-*-win64.zip "$BUILD"/QX770_GView-*-setup.exe
  (cd "$BUILD" &&
     "${NICE[@]}" cpack -G ZIP &&
     "${NICE[@]}" cpack -G NSIS -D CPACK_PACKAGE_FILE_NAME="QX770_GView-$(version)-setup")
  ls -l "$BUILD"/QX770_GView-*-win64.zip "$BUILD"/QX770_GView-*-setup.exe
  check_zip
  check_installer
}

# The program answers --version on the console instead of in a message box.
export WINEQT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES=1
expect_version() {  # exe
  local said
  said=$(wine "$1" --version 2>/dev/null | tr -d '\r')
  [ "$said" = "QX770_GView $(version)" ] || { echo "$1 --version said '$said'" >&2; return 1; }
  echo "$1: $said"
}

# The zip unpacks into one folder that holds everything the program needs.
check_zip() {
  local tmp dir
  tmp=$(mktemp -d)
  7z x -bd -o"$tmp" "$BUILD"/QX770_GView-*-win64.zip >/dev/null
  dir=$tmp/QX770_GView-$(version)-win64
  for f in QX770_GView.exe Qt6Core.dll Qt6Widgets.dll Qt6PrintSupport.dll libstdc++-6.dll \
           platforms/qwindows.dll styles/qwindowsvistastyle.dll Help/QX770_GView_ENG.chm Help/html/index.html; do
    [ -s "$dir/$f" ] || { echo "the zip lacks $f" >&2; rm -rf "$tmp"; return 1; }
  done
  # Its icon and version, as Explorer shows them (the resource's strings are UTF-16).
  x86_64-w64-mingw32-objdump -h "$dir/QX770_GView.exe" | grep -q '\.rsrc' &&
    strings -el "$dir/QX770_GView.exe" | grep -A1 -x ProductVersion | grep -qx "$(version)" ||
    { echo "QX770_GView.exe carries no version resource" >&2; rm -rf "$tmp"; return 1; }
  wine_ready
  expect_version "$dir/QX770_GView.exe" || { rm -rf "$tmp"; return 1; }
  rm -rf "$tmp"
}

# Installed silently under wine: Program Files, the Start-menu entry, .DAT
# opening in the viewer; then uninstalled, leaving nothing behind.
check_installer() {
  wine_ready
  local setup dir menu
  setup=$(ls "$BUILD"/QX770_GView-*-setup.exe)
  dir=$WINEPREFIX/drive_c/Program\ Files/QX770_GView
  menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/QX770_GView
  wine "$setup" /S
  wineserver -w
  expect_version "$dir/QX770_GView.exe"
  [ -n "$(find "$menu" -iname 'QX770_GView.lnk' 2>/dev/null)" ] || { echo "no Start-menu entry in $menu" >&2; return 1; }
  wine reg query 'HKLM\Software\Classes\QX770_GView.DAT\shell\open\command' 2>/dev/null | tr -d '\r' |
    grep -qF 'QX770_GView.exe" "%1"' || { echo ".DAT files do not open in the viewer" >&2; return 1; }
  local uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QX770_GView'
  wine reg query "$uninstall" /v Publisher 2>/dev/null | tr -d '\r' | grep -q 'QX770_GView developers' ||
    { echo "the installer names another publisher" >&2; return 1; }
  # The program writes its settings beside itself where it may, as it does
  # in a folder the user can write.
  printf 'C:\\QX770_DATA\r\n' >"$dir/Folder.CFG"
  printf 'Operator=J. Kim\r\n' >"$dir/ReportFields.CFG"
  wine "$dir/Uninstall.exe" /S
  wineserver -w
  # The uninstaller copies itself away and finishes from there: wait for
  # the folder to go (bounded by a count of looks).
  for _ in $(seq 60); do [ -e "$dir" ] || break; sleep 1; wineserver -w; done
  [ ! -e "$dir" ] || { echo "the uninstaller left $dir: $(ls -A "$dir" | tr '\n' ' ')" >&2; return 1; }
  local key
  for key in 'HKLM\Software\Classes\.DAT' 'HKLM\Software\Classes\QX770_GView.DAT' \
             'HKLM\Software\QX770_GView developers' "$uninstall"; do
    if wine reg query "$key" >/dev/null 2>&1; then echo "the uninstaller left $key" >&2; return 1; fi
  done
  echo "installer: installed, ran, uninstalled, nothing left"
}

version() { sed -n 's/^project(QX770_GView VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"; }

case ${1:-all} in
  toolchain) stage_toolchain ;;
  program) timed "program build" stage_program ;;
  test) timed "tests under wine" stage_test ;;
  ctest-inside) ctest_inside ;;  # stage_test's part on the virtual display
  package) stage_package ;;
  all) stage_toolchain; timed "program build" stage_program; stage_package ;;
  *) echo "usage: $0 [toolchain|program|test|package|all]" >&2; exit 2 ;;
esac
