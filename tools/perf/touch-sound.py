#!/usr/bin/env python3
"""Touch to sound in the real window: from a finger going down to the first mixed buffer that carries
the sound it started.

The app runs on an Xvfb display this script starts, with SDL's dummy sound output (unless
SDL_AUDIODRIVER names another) and ZORBEL_TOUCH_SOUND_TIME=1, which makes it report each press (the X
event's time, and when the app handled it) and each mixed buffer that carries a newly started sound.
It is driven with xdotool as tools/perf/frame-cpu.py does, up to the quiet serving scene (the
canvas ticks at every frame there, so a touch that waited for the next frame would show it); then
the radio is tapped --taps times at random moments (its click starts at the touch). Per app and
renderer: p50 / p90 / max of the press (X server time) to the end of the mixing of the first buffer
with the click, and of its two parts (press to handled by the app, handled to mixed).
With --app given more than once (another build, say) the apps take turns for each renderer.

  tools/perf/touch-sound.py [--app build/app/zorbel ...] [--renderer gl|cairo|both] [--taps 40]

Beside it, `build/bench/media_bench --benchmark_filter=PlayToFirstMixedBuffer` times play() to the
first mixed buffer alone. Needs Xvfb and xdotool.
"""

import argparse
import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


frames = load("frame_cpu", "frame-cpu.py")
startup = frames.startup

TOUCH = re.compile(r"touch: down at (\d+) ms, handled at ([\d.]+) ms")
MIXED = re.compile(r"sound: first mixed buffer at ([\d.]+) ms")
RADIO = (662, 72)  # screen points
# A mixed buffer later than this after a press is another sound's, not the press's.
MATCH_MS = 200


def percentiles(values):
    if not values:
        return "-"
    values = sorted(values)
    at = lambda q: values[min(len(values) - 1, int(q * len(values)))]
    return f"{at(0.5):5.1f} / {at(0.9):5.1f} / {values[-1]:5.1f} ms"


def pair(log):
    """[(press to mixed, press to handled, handled to mixed)] from the app's report lines."""
    events = []
    for line in log.splitlines():
        if m := TOUCH.search(line):
            events.append(("touch", int(m.group(1)), float(m.group(2))))
        elif m := MIXED.search(line):
            events.append(("mixed", float(m.group(1))))
    results = []
    for i, event in enumerate(events):
        if event[0] != "touch":
            continue
        mixed = next((e[1] for e in events[i + 1:] if e[0] == "mixed"), None)
        if mixed is None:
            continue
        _, server, handled = event
        # The X server's milliseconds are the monotonic clock's, modulo 2^32.
        pressed = handled - ((int(handled) - server) % 2**32)
        if mixed - pressed <= MATCH_MS:
            results.append((mixed - pressed, handled - pressed, mixed - handled))
    return results


def measure(app, renderer, taps, workdir):
    server, display = startup.start_xvfb()
    config = os.path.join(workdir, f"config-{renderer}")
    os.makedirs(os.path.join(config, "zorbel"), exist_ok=True)
    with open(os.path.join(config, "zorbel", "defaults.plist"), "w") as defaults:
        defaults.write(frames.DEFAULTS)
    env = dict(os.environ, DISPLAY=display, GSK_RENDERER=renderer, XDG_CONFIG_HOME=config, ZORBEL_TOUCH_SOUND_TIME="1")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.pop("WAYLAND_DISPLAY", None)
    process = startup.start([app], env)
    try:
        time.sleep(3)
        window = frames.Window(env, process.pid)
        window.tap(384, 512)  # skips the intro
        time.sleep(2)
        window.tap(384, 700)  # play
        time.sleep(6)  # the cloths' tray takes a while to come in on a loaded machine
        for step in frames.LAYING:
            if step[0] == "drag":
                window.drag(*step[1:])
            else:
                time.sleep(step[1])
        time.sleep(2)
        process.log.seek(0, os.SEEK_END)
        start = process.log.tell()
        for _ in range(taps):
            # At a random phase of the frame, after the last click's sound has been mixed.
            time.sleep(0.35 + random.random() * 0.2)
            window.tap(*RADIO)
        time.sleep(0.5)
        process.log.seek(start)
        return pair(process.log.read().decode(errors="replace"))
    finally:
        startup.stop(process)
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", help="the app (build/app/zorbel); more than once to compare builds in one run")
    parser.add_argument("--renderer", choices=["gl", "cairo", "both"], default="both")
    parser.add_argument("--taps", type=int, default=40)
    args = parser.parse_args()
    apps = args.app or [os.path.join(TOP, "build", "app", "zorbel")]
    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed to drive the window")
    workdir = tempfile.mkdtemp(prefix="zorbel-touch-sound-")
    try:
        for renderer in (["gl", "cairo"] if args.renderer == "both" else [args.renderer]):
            print(f"renderer {renderer}, {args.taps} taps on the radio while serving, p50 / p90 / max")
            for app in apps:
                results = measure(app, renderer, args.taps, workdir)
                if len(results) < args.taps / 2:
                    # The script's laying went astray (a drag on a loaded machine): once more.
                    print(f"  {app}: {len(results)} of {args.taps} taps heard; again", file=sys.stderr)
                    results = measure(app, renderer, args.taps, workdir)
                if len(apps) > 1:
                    print(f"  {app}")
                print(f"  press to first mixed buffer {percentiles([r[0] for r in results])}"
                      f"  ({len(results)} of {args.taps} taps heard)")
                print(f"    press to handled          {percentiles([r[1] for r in results])}")
                print(f"    handled to mixed          {percentiles([r[2] for r in results])}")
                sys.stdout.flush()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
