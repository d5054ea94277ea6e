#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (outside the CMake build, so a g++
# build never needs clang) and runs each one for a bounded time.
#
#   tests/fuzz/run_fuzz.sh [OUT_DIR]        (default build-fuzz)
#
# QX770_LIB_BUILD   the g++ build whose libqx770_components.a the ChartColor.CFG
#                   target links against (default build; it is built when missing)
# QX770_FUZZ_SECONDS when set, fuzz with random seeds for this long (all targets
#                   together): exploration. Unset (the test suite's case), each
#                   target runs a fixed number of inputs from a fixed seed, so a
#                   run gives the same verdict on every machine.
#
# Each target first replays its committed crash inputs in
# tests/fuzz/regressions/<target>/, then fuzzes from tests/fuzz/corpus/<target>/
# (new inputs go to OUT_DIR/corpus/<target>/, never into the repository).
# A crash input is left in OUT_DIR/artifacts/<target>/; commit it under
# tests/fuzz/regressions/<target>/ together with the fix.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
OUT="$(mkdir -p "${1:-build-fuzz}" && cd "${1:-build-fuzz}" && pwd)"
LIB_BUILD="${QX770_LIB_BUILD:-build}"
TOTAL="${QX770_FUZZ_SECONDS:-}"
TARGETS=(fuzz_parse_number fuzz_log_reader fuzz_labels fuzz_grid_file fuzz_chart_colors)
# Inputs per target in the fixed-seed run (about 15 s each on the CI machine).
declare -A RUNS=([fuzz_parse_number]=300000 [fuzz_log_reader]=20000 [fuzz_labels]=300000
                 [fuzz_grid_file]=200000 [fuzz_chart_colors]=20000)
PER=1
[ -z "$TOTAL" ] || { PER=$(( TOTAL / ${#TARGETS[@]} )); (( PER >= 1 )) || PER=1; }

CXX=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$CXX" ] || { echo "run_fuzz: clang++ is not installed (see scripts/install-deps.sh)"; exit 1; }
SAN=(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined)
CXXFLAGS=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fPIC "${SAN[@]}" -I"$ROOT/src")
read -r -a QT_CFLAGS <<<"$(pkg-config --cflags Qt6Widgets Qt6PrintSupport)"
read -r -a QT_LIBS <<<"$(pkg-config --libs Qt6Widgets Qt6PrintSupport)"

compile() {  # source, object, extra flags... (skipped when the object is newer than every source)
  local src=$1 obj=$2; shift 2
  mkdir -p "$(dirname "$obj")"
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] && [ "$obj" -nt "$0" ] &&
     [ -z "$(find "$ROOT/src" -name '*.h' -newer "$obj" -print -quit)" ]; then return 0; fi
  "$CXX" "${CXXFLAGS[@]}" -fsanitize=fuzzer-no-link "$@" -c "$src" -o "$obj"
}

echo "== fuzz: building with $CXX into $OUT"
# The plain-C++ core, instrumented, as one archive.
data_objs=()
for src in "$ROOT"/src/data/*.cpp; do
  obj="$OUT/obj/data/$(basename "${src%.cpp}").o"
  compile "$src" "$obj"
  data_objs+=("$obj")
done
rm -f "$OUT/libdata_fuzz.a"
ar qc "$OUT/libdata_fuzz.a" "${data_objs[@]}"

link() {  # target, objects and libraries...
  local target=$1; shift
  "$CXX" "${CXXFLAGS[@]}" -fsanitize=fuzzer "$@" -o "$OUT/$target"
}

for t in fuzz_parse_number fuzz_log_reader fuzz_labels; do
  compile "$ROOT/tests/fuzz/$t.cpp" "$OUT/obj/$t.o"
  link "$t" "$OUT/obj/$t.o" "$OUT/libdata_fuzz.a" -pthread
done

compile "$ROOT/src/components/grid/GridFile.cpp" "$OUT/obj/GridFile.o" "${QT_CFLAGS[@]}"
compile "$ROOT/tests/fuzz/fuzz_grid_file.cpp" "$OUT/obj/fuzz_grid_file.o" "${QT_CFLAGS[@]}"
link fuzz_grid_file "$OUT/obj/fuzz_grid_file.o" "$OUT/obj/GridFile.o" "$OUT/libdata_fuzz.a" "${QT_LIBS[@]}" -pthread

# The ChartColor.CFG reader works on the real colour row and chart: its own
# files are compiled here, the widgets come from the g++ build.
COMPONENTS="$LIB_BUILD/src/components/libqx770_components.a"
if [ ! -f "$COMPONENTS" ]; then
  echo "== fuzz: building qx770_components in $LIB_BUILD"
  [ -f "$LIB_BUILD/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$LIB_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$LIB_BUILD" --target qx770_components -j2 >/dev/null
fi
color_objs=()
for src in src/app/SeriesColorSettings.cpp src/graph/Settings.cpp src/graph/ChartSetup.cpp tests/fuzz/fuzz_chart_colors.cpp; do
  obj="$OUT/obj/colors/$(basename "${src%.cpp}").o"
  compile "$ROOT/$src" "$obj" "${QT_CFLAGS[@]}"
  color_objs+=("$obj")
done
link fuzz_chart_colors "${color_objs[@]}" "$COMPONENTS" "$OUT/libdata_fuzz.a" \
  -lQCustomPlotQt6 "${QT_LIBS[@]}" -pthread

run_target() {  # target
  local t=$1 bin="$OUT/$1" log="$OUT/logs/$1.log"
  local -a opts=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  local asan="${ASAN_OPTIONS:-}"
  if [ "$t" = fuzz_chart_colors ]; then  # the toolkit and fontconfig keep caches for good
    opts+=(-detect_leaks=0 -max_len=512)
    asan="detect_leaks=0${asan:+:$asan}"
  fi
  rm -rf "$OUT/artifacts/$t"
  mkdir -p "$OUT/logs" "$OUT/artifacts/$t" "$OUT/corpus/$t"
  shopt -s nullglob
  local regressions=("$ROOT/tests/fuzz/regressions/$t"/*)
  shopt -u nullglob
  if ((${#regressions[@]})); then
    echo "-- $t: replaying ${#regressions[@]} regression input(s)"
    if ! ASAN_OPTIONS="$asan" "$bin" "${opts[@]}" "${regressions[@]}" >"$log" 2>&1; then
      tail -n 30 "$log"; echo "run_fuzz: $t fails on a committed regression input"; return 1
    fi
  fi
  local corpus="$OUT/corpus/$t"
  if [ -n "$TOTAL" ]; then
    echo "-- $t: fuzzing for ${PER}s"
    opts+=(-max_total_time="$PER")
  else
    echo "-- $t: ${RUNS[$t]} inputs from seed 1"
    opts+=(-seed=1 -runs="${RUNS[$t]}")
    corpus="$OUT/corpus-fixed/$t"; rm -rf "$corpus"; mkdir -p "$corpus"
  fi
  if ! ASAN_OPTIONS="$asan" "$bin" "${opts[@]}" -artifact_prefix="$OUT/artifacts/$t/" \
        "$corpus" "$ROOT/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "run_fuzz: $t found a failing input in $OUT/artifacts/$t/;"
    echo "          commit it under tests/fuzz/regressions/$t/ with the fix"
    return 1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | tr '\n' ' '; echo
}

status=0
for t in "${TARGETS[@]}"; do run_target "$t" || status=1; done
[ $status = 0 ] && echo "== fuzz: all targets clean"
exit $status
