#!/bin/sh
# The app in its window against the local stand-in, ended with each kind of screen on it by each way
# out: the intro (by SIGTERM, SIGINT and SIGHUP), the promotion page after a tap on the tile (by a
# signal and by the window's close button), the parents' page after the gate, the gate and the play
# scene. Each ending must exit with status 0 and write the settings, so the launch count afterwards is
# the number of launches so far. Taps go where the screen's points lie in the letterboxed window
# (xdotool); the close button is the window manager's close message (close-window.py). Run under a
# display (under-xvfb.sh); the settings and data folders are private to this run.
# Every wait is bounded by the clock, well inside the test's time-out, so that an app that does not
# come up, shows no page or does not end is reported here with its log (and its threads' stacks, where
# gdb is installed) rather than by the test runner's kill.
# Usage: quits-cleanly.sh PATH-TO-ZORBEL PATH-TO-ZORBEL-STANDIN
set -u
app=$1
standin=$2
scripts=$(cd "$(dirname "$0")" && pwd)
# The system's own Python where there is one: a version manager's shim may take seconds to start.
python=$(command -v /usr/bin/python3 || command -v python3) || { echo "quits-cleanly: python3 is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "quits-cleanly: xdotool is not installed"; exit 1; }
home=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-quits-XXXXXX") || exit 1
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export ZORBEL_STARTUP_TIME=1 SDL_AUDIODRIVER=dummy
defaults="$XDG_CONFIG_HOME/zorbel/defaults.plist"
pid=
spid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$spid" ] && kill "$spid" 2>/dev/null; rm -rf "$home" 2>/dev/null' EXIT

seconds() { date +%s; }

# Prints what is known of a run that went wrong and ends the test.
give_up() {
    echo "$1"
    echo "--- the app's log:"; cat "$log"
    echo "--- the stand-in's log:"; cat "$home/standin.log"
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && command -v gdb >/dev/null 2>&1; then
        # The main thread first: the whole list is long (the media framework's threads) and is cut.
        echo "--- its threads, the main one first:"
        gdb -p "$pid" -batch -ex "thread apply 1 bt" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -400
    fi
    exit 1
}

# Waits up to $2 seconds for the extended pattern $1 in the app's log, or with "requested" as $3 in
# the stand-in's lines of this run.
wait_for() {
    start=$(seconds)
    until if [ "${3:-}" = requested ]; then tail -n +"$((mark + 1))" "$home/standin.log"; else cat "$log"; fi 2>/dev/null | grep -Eq "$1"; do
        kill -0 "$pid" 2>/dev/null || give_up "the app ended before '$1' ($what)"
        [ $(($(seconds) - start)) -lt "$2" ] || give_up "no '$1' within $2 s ($what)"
        sleep 0.1
    done
}

# Taps the screen at (x, y) in points (768 x 1024), wherever the window shows the screen.
tap() {
    set -- $(xdotool search --onlyvisible --name '^Zorbel$' getwindowgeometry --shell | tr '\n' ' ') "$1" "$2"
    # "WINDOW=n X=n Y=n WIDTH=n HEIGHT=n SCREEN=n x y"
    eval "$1 $2 $3 $4 $5"
    at=$(awk -v x="$7" -v y="$8" -v X="$X" -v Y="$Y" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
        s = w / 768; if (h / 1024 < s) s = h / 1024
        printf "%d %d", X + (w - 768 * s) / 2 + x * s, Y + (h - 1024 * s) / 2 + y * s }')
    xdotool mousemove $at click 1
}

# The stand-in of the maker's services: the promotion tile and page, the parents' page.
"$standin" --port 0 >"$home/standin.log" 2>&1 &
spid=$!
log="$home/standin.log" what="the stand-in"
start=$(seconds)
until base=$(sed -n 's/^listening on //p' "$home/standin.log") && [ -n "$base" ]; do
    [ $(($(seconds) - start)) -lt 30 ] && kill -0 "$spid" 2>/dev/null || give_up "the stand-in did not start"
    sleep 0.1
done
host=${base#http://}
host=${host%/}
cat >"$home/Settings.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CrossPromotionAPI</key><string>${base}api/</string>
<key>ParentsPageHost</key><string>$host</string>
<key>MakerPageHosts</key><array><string>127.0.0.1</string></array>
</dict></plist>
EOF

# Screens: what is on the screen when the app is asked to end.
show_intro() { :; }
show_menu() {
    tap 384 300 # skips the intro
    # The menu asks for the tile once it has appeared; the tile slides in half a second later.
    wait_for "GET /promo/tile.png" 60 requested
    sleep 1.5
}
show_promotion_page() {
    show_menu
    tap 692 948
    wait_for "GET /promo/page.html" 60 requested
    sleep 1
}
show_gate() {
    show_menu
    tap 69 972
    sleep 1
}
show_parents_page() {
    show_gate
    tap 440 523 # the year field: the number pad slides up, and the card with it
    sleep 1
    xdotool key 1 9 8 0
    sleep 0.5
    tap 545 535 # the card's go button
    wait_for "GET /for-parents/" 60 requested
    sleep 1
}
show_play_scene() {
    show_menu
    tap 383 699
    sleep 2
}

launches=0
for run in intro:TERM intro:INT intro:HUP promotion_page:TERM promotion_page:close parents_page:HUP \
    gate:INT play_scene:close; do
    screen=${run%%:*}
    way=${run#*:}
    what="$screen, then $way"
    log="$home/run-$screen-$way.log"
    mark=$(wc -l <"$home/standin.log")
    "$app" --settings "$home/Settings.plist" 2>"$log" &
    pid=$!
    launches=$((launches + 1))
    # The first frame comes after the launch (the count is then raised but not yet written).
    wait_for "first frame" 90
    "show_$screen"
    if [ "$way" = close ]; then
        "$python" "$scripts/close-window.py" "$(xdotool search --onlyvisible --name '^Zorbel$' | head -1)"
    else
        kill -"$way" "$pid"
    fi
    start=$(seconds)
    while kill -0 "$pid" 2>/dev/null && ! grep -q "^State:.*Z" "/proc/$pid/status" 2>/dev/null; do
        [ $(($(seconds) - start)) -lt 45 ] || give_up "the app did not end within 45 s ($what)"
        sleep 0.1
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || give_up "the app ended with status $status, not 0 ($what)"
    pid=
    count=$(tr -d ' \t\n' <"$defaults" | sed -n 's:.*<key>LaunchCountKey</key><integer>\([0-9]*\)</integer>.*:\1:p')
    [ "$count" = "$launches" ] || give_up "LaunchCountKey is '$count' after $launches launches, the last ended with $what"
    echo "ended cleanly with $what; LaunchCountKey $count"
done
echo "$launches launches, each ended cleanly with its settings written"
