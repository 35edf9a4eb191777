#!/bin/sh
# The app starts on a full disk in a bare X session (no $XDG_RUNTIME_DIR): its home, its settings,
# data and cache folders and $TMPDIR are on a small memory file system filled to the last block. It
# must show its intro, play the movie (its pictures go through the media framework's converter) and
# end with status 0 when SIGTERM comes, having said in the log that it kept the libraries off the full
# folders. Run under a display (under-xvfb.sh).
#
# Mounting needs a mount namespace of its own: as root `unshare -m`, otherwise `unshare -Urm` (a user
# namespace). Where neither can be made, unshare says why and the test fails: it never skips.
# Usage: full-disk-start.sh PATH-TO-ZORBEL
set -u
app=$1

if [ "${ZORBEL_FULL_DISK_INSIDE:-}" != 1 ]; then
    export ZORBEL_FULL_DISK_INSIDE=1
    if [ "$(id -u)" = 0 ]; then
        exec unshare -m sh "$0" "$@"
    fi
    exec unshare -Urm sh "$0" "$@"
fi

disk=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-full-disk-XXXXXX") || exit 1
log=$(mktemp "${TMPDIR:-/tmp}/zorbel-full-disk-log-XXXXXX") || exit 1
mount -t tmpfs -o size=1m,mode=700 tmpfs "$disk" || { echo "full-disk-start: cannot mount a memory file system"; exit 1; }
trap 'umount "$disk"; rmdir "$disk"; rm -f "$log"' EXIT
mkdir -p "$disk/config" "$disk/data" "$disk/cache" "$disk/tmp"
# Filled to the last block (dd stops with "No space left on device").
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
if [ "$(stat -f -c %a "$disk")" != 0 ]; then
    echo "full-disk-start: the memory file system still has room"; df "$disk"; exit 1
fi

unset XDG_RUNTIME_DIR ORC_CODE MESA_SHADER_CACHE_DISABLE MESA_SHADER_CACHE_DIR
export HOME="$disk" XDG_CONFIG_HOME="$disk/config" XDG_DATA_HOME="$disk/data" XDG_CACHE_HOME="$disk/cache" TMPDIR="$disk/tmp"
export ZORBEL_STARTUP_TIME=1 SDL_AUDIODRIVER=dummy

seconds() { date +%s; }
give_up() {
    echo "$1"; echo "--- the app's log:"; cat "$log"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

"$app" 2>"$log" &
pid=$!
# The movie's first decoded picture has gone through the converter; a second more of the movie.
start=$(seconds)
until grep -q "first decoded movie picture" "$log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; give_up "the app ended (status $?) before the movie showed a picture"; }
    [ $(($(seconds) - start)) -lt 90 ] || give_up "the movie showed no picture within 90 s"
    sleep 0.1
done
sleep 1
kill -0 "$pid" 2>/dev/null || { wait "$pid"; give_up "the app ended (status $?) while the movie played"; }
kill -TERM "$pid"
start=$(seconds)
while kill -0 "$pid" 2>/dev/null && ! grep -q "^State:.*Z" "/proc/$pid/status" 2>/dev/null; do
    [ $(($(seconds) - start)) -lt 45 ] || give_up "the app did not end within 45 s of SIGTERM"
    sleep 0.1
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || give_up "the app ended with status $status, not 0"
grep -q "No room in $disk for the media framework's compiled code" "$log" || give_up "no log line about the compiled code"
echo "the app started, played its movie and quit on a full disk without a runtime folder"
