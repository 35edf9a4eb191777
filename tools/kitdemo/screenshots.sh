#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: runs zorbel-kit-demo in a virtual X screen, taps like a finger would
# (xdotool) and writes docs/screenshots/kit-tiles.png (the menu with both corner tiles),
# kit-page-inline.png and kit-page-modal.png (the page opened each way). Needs xvfb-run, xwd, xdotool
# and ffmpeg. The window is 675 x 900 pixels on the 768 x 1024 screen, so points are scaled by 0.879.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$top/docs/screenshots
mkdir -p "$out"

if [ -z "${KIT_DEMO_INSIDE:-}" ]; then
  KIT_DEMO_INSIDE=1 LC_ALL=C.UTF-8 GDK_BACKEND=x11 exec xvfb-run -a -s "-screen 0 768x1024x24" "$0" "$build"
fi

log=$(mktemp)
shot() {
  local raw
  raw=$(mktemp --suffix=.xwd)
  xwd -root -silent > "$raw"
  # The window's own area only, without the empty screen around it.
  ffmpeg -loglevel error -y -i "$raw" -vf crop=675:900:0:0 "$out/$1"
  rm -f "$raw"
}
waitFor() {
  for _ in $(seq 1 120); do grep -q "$1" "$log" && return 0; sleep 0.25; done
  echo "screenshots.sh: never saw '$1'" >&2
  cat "$log" >&2
  return 1
}

"$build/tools/kitdemo/zorbel-kit-demo" > "$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT

waitFor "tiles requested"
sleep 1.5
shot kit-tiles.png
xdotool mousemove 600 850 click 1 # the promotion tile
waitFor "opening the page inline"
sleep 10 # the first page starts the web engine
shot kit-page-inline.png
xdotool mousemove 35 35 click 1 # the page's close button
waitFor "page closed"
sleep 1
xdotool mousemove 600 850 click 1
waitFor "opening the page modally"
sleep 4
shot kit-page-modal.png
xdotool mousemove 35 35 click 1
sleep 1
grep -c "page closed" "$log" | grep -q 2 || { echo "screenshots.sh: the modal page did not close" >&2; exit 1; }
echo "screenshots.sh: wrote kit-tiles.png, kit-page-inline.png and kit-page-modal.png in $out"
