#!/bin/sh
# The app in its window, ended three times by a signal (SIGTERM, SIGINT, SIGHUP) once its intro is on
# screen: each ending must write the settings, so the launch count is 3 afterwards. Run under a display
# (under-xvfb.sh); the settings and data folders are private to this run.
# Every wait is bounded by the clock, well inside the test's time-out, so that an app that does not
# come up or does not end is reported here with its log (and its threads' stacks, where gdb is
# installed) rather than by the test runner's kill.
# Usage: saves-on-signals.sh PATH-TO-ZORBEL
set -u
app=$1
home=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-signals-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export ZORBEL_STARTUP_TIME=1 SDL_AUDIODRIVER=dummy
defaults="$XDG_CONFIG_HOME/zorbel/defaults.plist"

# Prints what is known of a run that went wrong and ends it.
give_up() {
    echo "$1"
    echo "--- the app's log:"; cat "$log"
    if command -v gdb >/dev/null 2>&1; then
        # The main thread first: the whole list is long (the media framework's threads) and is cut.
        echo "--- its threads, the main one first:"
        gdb -p "$pid" -batch -ex "thread apply 1 bt" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -400
    fi
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

seconds() { date +%s; }

for signal in TERM INT HUP; do
    log="$home/run-$signal.log"
    "$app" 2>"$log" &
    pid=$!
    # The first frame comes after the launch (the count is then raised but not yet written).
    start=$(seconds)
    until grep -q "first frame" "$log" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "the app ended (status $?) before its first frame for SIG$signal:"; cat "$log"; exit 1; }
        [ $(($(seconds) - start)) -lt 90 ] || give_up "the app showed no first frame within 90 s for SIG$signal"
        sleep 0.1
    done
    kill -"$signal" "$pid"
    start=$(seconds)
    while kill -0 "$pid" 2>/dev/null && ! grep -q "^State:.*Z" "/proc/$pid/status" 2>/dev/null; do
        [ $(($(seconds) - start)) -lt 45 ] || give_up "the app did not end within 45 s of SIG$signal"
        sleep 0.1
    done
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
