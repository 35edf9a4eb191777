#!/usr/bin/env bash
# check-layers.sh [SOURCE_DIR]: fails when a file includes a library of a higher layer, or when code
# above the shell includes a toolkit header directly. The build already keeps a library from reaching
# what it does not link; this keeps the links themselves pointing down.
#
# Layers, lowest first: core < ui < media (and the sound output module it loads), net < web (and the
# engine module it loads), services < shell; the app's catalogue and table, the kit and the promotion
# service sit above the platform (never the shell); tools and tests may use anything.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top"

# folder -> the include prefixes its files may use (its own included).
declare -A allowed=(
  [platform/core]="core"
  [platform/ui]="core ui"
  [platform/media]="core ui media"
  [platform/soundoutput]="media"
  [platform/net]="core net"
  [platform/web]="core ui net web"
  [platform/webengine]="web"
  [platform/services]="core net services"
  [platform/shell]="core ui media net web services shell"
  [app/catalogue]="core ui media net web services catalogue"
  [app/table]="core ui media net web services catalogue table"
  [KeluBrimble]="core ui media net web services KeluBrimble"
  [promotion]="core ui media net web services KeluBrimble promotion"
  [app]="core ui media net web services catalogue table KeluBrimble promotion app"
)
# The program's entry point puts the app into the window, so it alone may reach the shell.
declare -A exceptions=([app/main.cpp]="shell")
# Every prefix that names one of the project's libraries; anything else ("gtk/gtk.h", "nlohmann/...")
# is a system header and is checked by the toolkit rule below.
known="core ui media soundoutput net web webengine services shell catalogue table KeluBrimble promotion app"
# Toolkit headers that only the shell, the web and the media libraries may include.
toolkit='^(gtk|gdk|gsk|webkit|jsc|gst|SDL2?|libsoup)/|^SDL'

failures=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  # app/ holds its sub-libraries' folders; they are checked on their own.
  prune=()
  [ "$folder" = app ] && prune=(-path app/catalogue -prune -o -path app/table -prune -o)
  # One grep per folder (not per file): the check runs three times in its own self-test.
  while IFS= read -r hit; do
    file=${hit%%:*}; rest=${hit#*:}
    line=${rest%%:*}; spec=${rest#*:}
    name=${spec#*[\"<]}; name=${name%[\">]*}
    prefix=${name%%/*}
    [ "$prefix" = "$name" ] && prefix=""
    if [ -n "$prefix" ] && [[ " $known " == *" $prefix "* ]]; then
      ok=" ${allowed[$folder]} ${exceptions[$file]:-} "
      if [[ "$ok" != *" $prefix "* ]]; then
        echo "$file:$line: includes \"$name\", a higher or unrelated layer than $folder may use"
        failures=$((failures + 1))
      fi
    elif [[ "$name" =~ $toolkit ]]; then
      case "$folder" in
      platform/shell | platform/web | platform/webengine | platform/media | platform/soundoutput | platform/net) ;;
      *)
        echo "$file:$line: includes <$name>; only the shell, web, web engine, media, sound output and net libraries talk to the toolkit"
        failures=$((failures + 1))
        ;;
      esac
    fi
  done < <(find "$folder" "${prune[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
    | xargs -0 -r grep -HnE '^\s*#\s*include\s*[<"]' /dev/null)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) point the wrong way"
  exit 1
fi
echo "check-layers: every include points down"
