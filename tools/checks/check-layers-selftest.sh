#!/usr/bin/env bash
# check-layers-selftest.sh SOURCE_DIR TABLE: the layer check must pass on a copy of the tree as it is
# and fail on it with each planted fault: an upward include (core reaching ui), a toolkit header and a
# GIO header in the app, a GLib header in the kit, and a table whose links go round in a circle.
set -euo pipefail
src=$1
table=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for dir in platform app KeluBrimble promotion; do
  [ -d "$src/$dir" ] && cp -r "$src/$dir" "$work/"
done
cp "$table" "$work/layers.txt"
check="$src/tools/checks/check-layers.sh"
bash "$check" "$work" "$work/layers.txt" >/dev/null || { echo "the clean copy should pass"; exit 1; }

# plant FILE LINE EXPECTED: the check fails with FILE LINE appended and names it; then FILE is restored.
plant() {
  local file=$1 line=$2 out
  echo "$line" >>"$work/$file"
  if out=$(bash "$check" "$work" "$work/layers.txt"); then
    echo "passed with $line in $file"; exit 1
  fi
  grep -qF "$file:" <<<"$out" || { echo "the report does not name $file: $out"; exit 1; }
  sed -i '$d' "$work/$file"
}
plant platform/core/Log.h '#include "ui/View.h"'
plant app/ZorbelLaunch.cpp '#include <gtk/gtk.h>'
plant app/ZorbelLaunch.cpp '#include <gio/gio.h>'
plant KeluBrimble/KDUnity.cpp '#include <glib.h>'

sed -i 's/^platform\/core|core|/platform\/core|core ui|/' "$work/layers.txt"
if out=$(bash "$check" "$work" "$work/layers.txt"); then echo "a circle of links passed"; exit 1; fi
grep -q "link each other" <<<"$out" || { echo "the report does not name the circle: $out"; exit 1; }
echo "check-layers-selftest: every planted fault was caught"
