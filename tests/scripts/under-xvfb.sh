#!/bin/sh
# Runs a command on a private Xvfb display and passes on its exit status.
# Usage: under-xvfb.sh COMMAND [ARGUMENTS...]
# The server picks a free display number itself and names it once it accepts connections
# (-displayfd), so runs started side by side never race for one display or for the server's
# ready signal. Every wait is bounded, and a server that does not come up says so.
set -u
server=$(command -v Xvfb) || { echo "under-xvfb: Xvfb is not installed"; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/under-xvfb-XXXXXX") || exit 1
"$server" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
pid=$!
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"; }
trap 'stop; exit 1' HUP INT TERM
start=$(date +%s)
until [ -s "$dir/display" ] && grep -q '^[0-9][0-9]*$' "$dir/display"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(($(date +%s) - start)) -ge 60 ]; then
        echo "under-xvfb: Xvfb did not come up:"; cat "$dir/server.log"; stop; exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(cat "$dir/display")
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY
"$@"
status=$?
if [ "$status" -ne 0 ]; then
    # A client that could not open the display is told apart from a failing test by the server's fate.
    if kill -0 "$pid" 2>/dev/null; then
        echo "under-xvfb: the command failed (status $status); the server on $DISPLAY still runs"
    else
        echo "under-xvfb: the command failed (status $status); the server on $DISPLAY had ended:"
        cat "$dir/server.log"
    fi
fi
stop
exit "$status"
