#!/usr/bin/env bash
# check-layers-selftest.sh SOURCE_DIR: the layer check must fail on a copy of the tree with one planted
# upward include (core reaching ui) and with a toolkit header in the app, and pass on the copy as it is.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for dir in platform app KeluBrimble promotion; do
  [ -d "$src/$dir" ] && cp -r "$src/$dir" "$work/"
done
check="$src/tools/checks/check-layers.sh"
bash "$check" "$work" >/dev/null || { echo "the clean copy should pass"; exit 1; }

echo '#include "ui/View.h"' >>"$work/platform/core/Log.h"
if out=$(bash "$check" "$work"); then echo "an upward include passed"; exit 1; fi
grep -q 'platform/core/Log.h:.*"ui/View.h"' <<<"$out" || { echo "the report does not name the planted include: $out"; exit 1; }
sed -i '$d' "$work/platform/core/Log.h"

echo '#include <gtk/gtk.h>' >>"$work/app/ZorbelLaunch.cpp"
if bash "$check" "$work" >/dev/null; then echo "a toolkit header in the app passed"; exit 1; fi
echo "check-layers-selftest: both planted includes were caught"
