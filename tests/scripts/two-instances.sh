#!/bin/sh
# Two instances of the app in their windows on one home, side by side: the second starts while the
# first runs, the second ends first, the first (with its older view of the settings) last. Neither may
# lose the other's updates: from a launch count of 5, two launches make 7, and so does the analytics'
# count of launches. Run under a display (under-xvfb.sh); the settings and data folders are private.
# Usage: two-instances.sh PATH-TO-ZORBEL
set -u
app=$1
home=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-two-XXXXXX") || exit 1
pids=""
trap 'for p in $pids; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export ZORBEL_STARTUP_TIME=1 SDL_AUDIODRIVER=dummy
defaults="$XDG_CONFIG_HOME/zorbel/defaults.plist"
mkdir -p "$XDG_CONFIG_HOME/zorbel"
cat >"$defaults" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CrossPromotionEnabledKey</key><true/>
<key>LaunchCountKey</key><integer>5</integer>
<key>number_of_launches</key><integer>5</integer>
</dict></plist>
PLIST

fail() { echo "$1"; for l in "$home"/*.log; do echo "--- $l:"; cat "$l"; done; exit 1; }

# Starts an instance and waits, bounded, for its first frame; its pid goes to $pid.
start() {
    "$app" 2>"$home/$1.log" &
    pid=$!
    pids="$pids $pid"
    waited=0
    until grep -q "first frame" "$home/$1.log" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "instance $1 ended before its first frame"
        [ $waited -lt 900 ] || fail "instance $1 showed no first frame within 90 s"
        sleep 0.1; waited=$((waited + 1))
    done
}

# Ends an instance by SIGTERM and waits, bounded, for it.
stop() {
    kill -TERM "$2"
    waited=0
    while kill -0 "$2" 2>/dev/null && ! grep -q "^State:.*Z" "/proc/$2/status" 2>/dev/null; do
        [ $waited -lt 450 ] || fail "instance $1 did not end within 45 s"
        sleep 0.1; waited=$((waited + 1))
    done
    wait "$2" || fail "instance $1 ended with status $?"
}

start first; first=$pid
start second; second=$pid
stop second "$second"
stop first "$first"

flat=$(tr -d ' \t\n' <"$defaults")
for key in LaunchCountKey number_of_launches; do
    count=$(echo "$flat" | sed -n "s:.*<key>$key</key><integer>\([0-9]*\)</integer>.*:\1:p")
    [ "$count" = 7 ] || { cat "$defaults"; fail "$key is '$count' after two launches from 5, not 7"; }
done
echo "two instances side by side on one home: LaunchCountKey and number_of_launches 7 from 5"
