#!/usr/bin/env bash
# check-layers.sh SOURCE_DIR TABLE: fails when a file includes a library its target does not link, when
# the links themselves go round in a circle, or when a file includes a toolkit header (GTK, GLib, GIO,
# cairo, pango, gdk-pixbuf, GStreamer, WebKit, libsoup, SDL, fontconfig) without its own target
# linking a system package, or anywhere above platform/ (the app, the kit, the promotion service).
#
# TABLE is <build>/layers.txt, which the configure step writes from the CMake targets
# (cmake/Layers.cmake): "<folder or file>|<include prefixes it may use>|<toolkit or nothing>". The
# compiler already refuses a header of a library that is not linked; this also covers headers that no
# compiled file includes, the toolkit headers that linking a platform library brings along, and cycles.
# Tools and tests may use anything and are not checked.
set -euo pipefail
top=$1
table=$2
[ -f "$table" ] || { echo "check-layers: no table $table (configure the build first)"; exit 1; }
cd "$top"

declare -A allowed toolkit own
entries=()
while IFS='|' read -r path prefixes kit; do
  [ -n "$path" ] || continue
  entries+=("$path")
  allowed[$path]=" $prefixes "
  toolkit[$path]=$kit
  own[$path]=$(basename "$path")
done <"$table"
# Every prefix that names one of the project's libraries; anything else ("nlohmann/...", "gtest/...")
# is a system header and is checked by the toolkit rule alone.
known=" "
for path in "${entries[@]}"; do
  [ -d "$path" ] && known+="${own[$path]} "
done
toolkitHeaders='^(gtk|gdk|gsk|webkit|jsc|gst|SDL|libsoup|glib|gio|gobject|cairo|pango|fontconfig)'

failures=0

# The links point one way: no two libraries may each use the other.
for a in "${entries[@]}"; do
  [ -d "$a" ] || continue
  for b in "${entries[@]}"; do
    [ -d "$b" ] && [ "$a" \< "$b" ] || continue
    if [[ "${allowed[$a]}" == *" ${own[$b]} "* && "${allowed[$b]}" == *" ${own[$a]} "* ]]; then
      echo "$a and $b link each other"
      failures=$((failures + 1))
    fi
  done
done

for folder in "${entries[@]}"; do
  [ -d "$folder" ] || continue
  # Sub-folders with entries of their own (app/catalogue in app) are checked on their own.
  prune=()
  for other in "${entries[@]}"; do
    if [ "$other" != "$folder" ] && [ -d "$other" ] && [[ "$other" == "$folder"/* ]]; then
      prune+=(-path "$other" -prune -o)
    fi
  done
  # One grep per folder (not per file): the check runs several times in its own self-test.
  while IFS= read -r hit; do
    file=${hit%%:*}; rest=${hit#*:}
    line=${rest%%:*}; spec=${rest#*:}
    name=${spec#*[\"<]}; name=${name%[\">]*}
    entry=$folder
    [ -n "${allowed[$file]:-}" ] && entry=$file # a program's own source in a library's folder
    prefix=${name%%/*}
    [ "$prefix" = "$name" ] && prefix=""
    if [ -n "$prefix" ] && [[ "$known" == *" $prefix "* ]]; then
      if [[ "${allowed[$entry]}" != *" $prefix "* ]]; then
        echo "$file:$line: includes \"$name\", a library that $entry does not link"
        failures=$((failures + 1))
      fi
    elif [[ "$name" =~ $toolkitHeaders ]]; then
      if [[ "$folder" != platform/* ]]; then
        echo "$file:$line: includes <$name>; code above platform/ reaches the system through platform/ only"
        failures=$((failures + 1))
      elif [ "${toolkit[$entry]}" != toolkit ]; then
        echo "$file:$line: includes <$name>, but $entry links no system package itself"
        failures=$((failures + 1))
      fi
    fi
  done < <(find "$folder" "${prune[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
    | xargs -0 -r grep -HnE '^\s*#\s*include\s*[<"]' /dev/null)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) or link(s) point the wrong way"
  exit 1
fi
echo "check-layers: every include points down"
