#!/usr/bin/env bash
# check-start-libraries.sh PROGRAM...: fails when a program maps SDL (the sound mixer and its converter)
# or the web engine at its start. Both are modules loaded on first need; linking either again would put
# dozens of shared libraries back before main.
set -euo pipefail
failures=0
for program in "$@"; do
  libraries=$(ldd "$program")
  if hits=$(grep -E 'libSDL2|libwebkitgtk|libjavascriptcoregtk' <<<"$libraries"); then
    echo "$program maps at its start what it should load on first need:"
    echo "$hits"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "check-start-libraries: neither SDL nor the web engine is mapped at start by $#"' program(s)'
