#!/usr/bin/env python3
"""How long a touch on the intro waits on a first run: from the touch to the frame that shows it.

Each run starts the app with an empty home (settings, data and cache folders of its own, so the media
framework builds its plugin registry and the GL driver its shader cache, as on a new machine), waits
for the intro's first frame, touches the window `--touch-at` seconds later (within the intro's first
second) with xdotool, and reads from the app's standard error when the frame after that touch was
painted (ZORBEL_STARTUP_TIME). The touch ends the intro, so that frame starts the menu's reveal.

The touch's time is the X server's own stamp of the button press, as the app got it in its event
(ZORBEL_TOUCH_SOUND_TIME): milliseconds of the monotonic clock, the clock the script reads the
painted frame on (the app reports it on the boot clock, from its process's start; the script turns
it into the monotonic clock). Touch to frame is given in milliseconds and in frames of 60 Hz; beside
it, how long after the script set out to touch the server stamped the press (xdotool's own start,
which an older form of this script counted as the app's), and how many ticks of the window's frame
clock began from the touch to the painted frame that shows it (ZORBEL_FRAME_TIME): 1 where the touch
was answered by the next frame.
Figures are min / median / max over the runs; runs of the programs given alternate, so that two
builds (one made before a change, say) are measured side by side under the same load.

  xvfb-run -a tools/perf/first-touch.py [--runs 10] [--touch-at 0.2] [--screen phone] [APP ...]

With no APP, build/app/zorbel; --screen starts each with that screen (--screen=NAME). Needs xdotool.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FIRST_FRAME = re.compile(r"intro's first frame (\d+) ms after the process started")
TOUCH_PAINTED = re.compile(r"end by the first touch, painted (\d+) ms after the process started")
TOUCH_DOWN = re.compile(r"touch: down at (\d+) ms")
TICK = re.compile(r"frame: tick at ([\d.]+) ms")
FRAME_MS = 1000 / 60


def since_boot():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def boot_to_monotonic():
    """Seconds to subtract from the boot clock to read the monotonic one (what a suspend added)."""
    return time.clock_gettime(time.CLOCK_BOOTTIME) - time.clock_gettime(time.CLOCK_MONOTONIC)


def server_ms_to_monotonic(stamp):
    """The X server's 32-bit millisecond stamp as seconds of the monotonic clock (it wraps every 49 days)."""
    now = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
    return (now - ((int(now) - stamp) % 2**32)) / 1000


def process_start(pid):
    """Seconds since boot at which the process started (as the app reckons its own figures)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[19]) / os.sysconf("SC_CLK_TCK")  # field 22 of the whole line


def wait_for(log, pattern, process, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline and process.poll() is None:
        log.seek(0)
        match = pattern.search(log.read().decode(errors="replace"))
        if match:
            return match
        time.sleep(0.002)
    return None


def run_one(app, touch_at, arguments):
    home = tempfile.mkdtemp(prefix="zorbel-first-touch-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache", ZORBEL_STARTUP_TIME="1", ZORBEL_TOUCH_SOUND_TIME="1",
               ZORBEL_FRAME_TIME="1")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.pop("GST_REGISTRY", None)
    env.pop("WAYLAND_DISPLAY", None)
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([app] + arguments, env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            frame = wait_for(log, FIRST_FRAME, process, 60)
            if not frame:
                print(f"  {app}: no first frame", file=sys.stderr)
                return None
            seen = time.time()
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
                                    capture_output=True, text=True, timeout=10).stdout.split()[0]
            geometry = dict(line.split("=") for line in subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout.split())
            subprocess.run(["xdotool", "mousemove", "--window", window,
                            str(int(geometry["WIDTH"]) // 2), str(int(geometry["HEIGHT"]) // 2)])
            time.sleep(max(0.0, seen + touch_at - time.time()))
            set_out = time.clock_gettime(time.CLOCK_MONOTONIC)
            subprocess.run(["xdotool", "click", "1"])
            painted = wait_for(log, TOUCH_PAINTED, process, 30)
            down = wait_for(log, TOUCH_DOWN, process, 5)
            if not painted or not down:
                print(f"  {app}: the touch was never {'painted' if down else 'seen'}", file=sys.stderr)
                return None
            offset = boot_to_monotonic()
            started = process_start(process.pid) - offset  # on the monotonic clock
            touched = server_ms_to_monotonic(int(down.group(1)))
            first_frame = started + int(frame.group(1)) / 1000
            shown = started + int(painted.group(1)) / 1000
            log.seek(0)
            ticks = [float(t) / 1000 for t in TICK.findall(log.read().decode(errors="replace"))]
            return {"frame": int(frame.group(1)),
                    # (none where the app does not report its frames)
                    "ticks": sum(1 for t in ticks if touched <= t < shown) if ticks else None,
                    "touch": (touched - first_frame) * 1000,
                    "xdotool": (touched - set_out) * 1000,
                    "wait": (shown - touched) * 1000}
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            shutil.rmtree(home, ignore_errors=True)


def summary(values, unit=" ms", digits=0):
    if not values:
        return "-"
    return f"{min(values):.{digits}f} / {statistics.median(values):.{digits}f} / {max(values):.{digits}f}{unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("apps", nargs="*", default=[os.path.join(TOP, "build", "app", "zorbel")])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--touch-at", type=float, default=0.2, help="seconds after the intro's first frame")
    parser.add_argument("--screen", help="the screen each app starts with (tablet, phone)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no display: run it under xvfb-run -a")
    if not shutil.which("xdotool"):
        sys.exit("xdotool is not installed")
    runs = {app: [] for app in args.apps}
    for _ in range(args.runs):
        for app in args.apps:
            result = run_one(app, args.touch_at, [f"--screen={args.screen}"] if args.screen else [])
            if result:
                runs[app].append(result)
    print(f"first runs (empty home), {args.runs} each, alternating, touch {args.touch_at} s after the intro's first frame"
          f"{', screen ' + args.screen if args.screen else ''}; min / median / max")
    for app in args.apps:
        done = runs[app]
        print(app)
        print(f"  intro's first frame after the process started  {summary([r['frame'] for r in done])}")
        print(f"  touch (the server's stamp) after that frame    {summary([r['touch'] for r in done])}")
        print(f"  the script setting out to touch to the stamp   {summary([r['xdotool'] for r in done])}")
        print(f"  touch to the frame that shows it               {summary([r['wait'] for r in done])}"
              f"  ({summary([r['wait'] / FRAME_MS for r in done], ' frames', 1)} of 60 Hz)")
        ticks = [r["ticks"] for r in done if r["ticks"] is not None]
        if ticks:
            print(f"  frames begun from the touch to the one that shows it  {summary(ticks, '')}"
                  f"  (the next frame in {sum(1 for t in ticks if t <= 1)} of {len(ticks)})")


if __name__ == "__main__":
    main()
