#!/bin/sh
# The app in its window, ended three times by a signal (SIGTERM, SIGINT, SIGHUP) once its intro is on
# screen: each ending must write the settings, so the launch count is 3 afterwards. Run under a display
# (xvfb-run); the settings and data folders are private to this run.
# Usage: saves-on-signals.sh PATH-TO-ZORBEL
set -u
app=$1
home=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-signals-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export ZORBEL_STARTUP_TIME=1 SDL_AUDIODRIVER=dummy
defaults="$XDG_CONFIG_HOME/zorbel/defaults.plist"

for signal in TERM INT HUP; do
    log="$home/run-$signal.log"
    "$app" 2>"$log" &
    pid=$!
    # The first frame comes after the launch (the count is then raised but not yet written).
    waited=0
    until grep -q "first frame" "$log" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 600 ]; then
            echo "the app did not come up for SIG$signal:"; cat "$log"; kill -KILL "$pid" 2>/dev/null; exit 1
        fi
        sleep 0.1; waited=$((waited + 1))
    done
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "SIG$signal: the app ended with status $status, not 0"; cat "$log"; exit 1
    fi
done

count=$(tr -d ' \t\n' <"$defaults" | sed -n 's:.*<key>LaunchCountKey</key><integer>\([0-9]*\)</integer>.*:\1:p')
if [ "$count" != 3 ]; then
    echo "LaunchCountKey is '${count}' after three launches ended by signals, not 3"; cat "$defaults"; exit 1
fi
echo "three launches ended by SIGTERM, SIGINT and SIGHUP; LaunchCountKey $count"
