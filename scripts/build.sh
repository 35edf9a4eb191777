#!/usr/bin/env bash
# build.sh DIR [--target NAME]... [cmake options...]: configures and builds one build directory.
# It configures a new directory, and again whenever the options differ from the ones it last applied
# there (they are kept in DIR/.build-options), so that `build.sh build-asan -DZORBEL_SANITIZE=ON` on an
# existing tree takes effect. Configure's own warnings are shown. Without --target everything is built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
targets=()
options=()
while [ $# -gt 0 ]; do
  case "$1" in
  --target) targets+=(--target "$2"); shift 2 ;;
  *) options+=("$1"); shift ;;
  esac
done
stamp="$top/$dir/.build-options"
wanted="-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${options[*]}"
if [ ! -f "$top/$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  # Status lines go; warnings (standard error) stay.
  cmake -S "$top" -B "$top/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  echo "$wanted" >"$stamp"
fi
cmake --build "$top/$dir" "${targets[@]}" -- -j"$(nproc)"
