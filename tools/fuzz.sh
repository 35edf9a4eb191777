#!/usr/bin/env bash
# Fuzzes the readers of outside bytes with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   tools/fuzz.sh [seconds-per-target] [target ...]
# Targets: plist json strings interface movie_header sound (all by default). Seeds come from the
# generated resources (<build>/resources, or $ZORBEL_FUZZ_RESOURCES) and fuzz/seeds; the growing corpus
# is kept in build-fuzz/corpus/<target> between runs. A finding is saved to build-fuzz/findings/ and
# fails the run; turn it into a test of the reader, then delete it. One line of figures per target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(plist json strings interface movie_header sound)
build=${ZORBEL_FUZZ_BUILD:-$top/build-fuzz}
resources=${ZORBEL_FUZZ_RESOURCES:-$top/build/resources}
jobs=${JOBS:-3}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DZORBEL_FUZZ=ON -DZORBEL_TESTS=OFF -DZORBEL_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target zorbel-fuzz-seeds $(printf 'fuzz_%s ' "${targets[@]}") -- -j"$jobs" >/dev/null

# Seeds of this run only, so that runs of different targets side by side do not share them.
mkdir -p "$build"
seeds=$(mktemp -d "$build/seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
if [ -d "$resources" ]; then
  "$build/fuzz/zorbel-fuzz-seeds" "$resources" "$seeds"
else
  echo "fuzz: no generated resources at $resources (build the project first); fuzz/seeds only"
fi
cp -r "$top/fuzz/seeds/." "$seeds/"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ZORBEL_RESOURCES="$resources"
failed=0
for target in "${targets[@]}"; do
  case $target in
    plist) seed=plist ;;
    json) seed=json ;;
    strings) seed=strings ;;
    interface) seed=interface ;;
    movie_header) seed=movie ;;
    sound) seed=sound ;;
    *) echo "fuzz: unknown target $target"; exit 2 ;;
  esac
  corpus="$build/corpus/$target"
  findings="$build/findings"
  mkdir -p "$corpus" "$findings" "$seeds/$seed"
  log="$build/fuzz-$target.log"
  status=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$findings/$target-" "$corpus" "$seeds/$seed" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' | grep -o '[0-9]*' || echo "$seconds")
  found=$(find "$findings" -name "$target-*" | wc -l)
  echo "fuzz $target: $runs executions in ${took:-$seconds} s, corpus $(find "$corpus" -type f | wc -l) files, findings $found"
  if [ "$status" != 0 ] || [ "$found" != 0 ]; then
    failed=1
    tail -n 40 "$log"
  fi
done
exit $failed
