#!/usr/bin/env python3
"""Shared libraries the app maps at its start, and what they cost before main and before the first frame.

The sound mixer and the web engine are modules loaded on first need. This script shows it: for each
program given, alternating runs on the current display (run it under `xvfb-run -a`), it reports the
time from the process's start to main and to the first painted frame, the shared libraries linked
(ldd) and mapped (/proc/PID/maps) at the first frame and `--settle` seconds later (the sound output
opens about 2 s after launch), and whether the mixer or the web engine was mapped at each moment.
Figures are min / median / max over the runs; the process start is known to 10 ms.

  xvfb-run -a tools/perf/start-libraries.py [--runs 10] [--settle 4] [APP ...]

With no APP, build/app/zorbel. Give a second build of the app (one made before a change, say) to see
both side by side.
"""

import argparse
import importlib.util
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
STARTUP = re.compile(r"first frame (\d+) ms after the process started \(main at (\d+) ms")
# The process helpers of the start-up script.
_spec = importlib.util.spec_from_file_location("startup_memory", os.path.join(HERE, "startup-memory.py"))
startup = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(startup)

WATCHED = {"mixer": "libSDL2_mixer", "web engine": "libwebkitgtk"}


def mapped_libraries(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {fields[5] for fields in (line.split() for line in maps) if len(fields) > 5 and ".so" in fields[5]}


def run_one(app, env, settle):
    # Standard error goes to a file, which the script reads as it grows: a pipe nobody empties while
    # the script sleeps could fill and stall the app.
    with tempfile.TemporaryFile() as log:
        process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            match = None
            deadline = time.time() + 30
            while not match and time.time() < deadline and process.poll() is None:
                time.sleep(0.005)
                log.seek(0)
                match = STARTUP.search(log.read().decode(errors="replace"))
            if not match:
                print(f"  {app}: no start-up line", file=sys.stderr)
                return None
            at_frame = mapped_libraries(process.pid)
            time.sleep(settle)
            later = mapped_libraries(process.pid)
            return {"frame": int(match.group(1)), "main": int(match.group(2)), "at_frame": at_frame, "later": later}
        finally:
            startup.end(process)


def summary(values, unit=""):
    if not values:
        return "-"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f}{unit}"


def watched_in(runs, key):
    found = []
    for name, library in WATCHED.items():
        count = sum(1 for run in runs if any(library in path for path in run[key]))
        found.append(f"{name} {count}/{len(runs)}")
    return ", ".join(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("apps", nargs="*", default=[os.path.join(TOP, "build", "app", "zorbel")])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle", type=float, default=4.0)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no display: run it under xvfb-run -a")

    env = dict(os.environ, ZORBEL_STARTUP_TIME="1")
    env.setdefault("SDL_AUDIODRIVER", "dummy")  # the sound output opens the same on every machine
    env.pop("WAYLAND_DISPLAY", None)
    runs = {app: [] for app in args.apps}
    for _ in range(args.runs):
        for app in args.apps:
            result = run_one(app, env, args.settle)
            if result:
                runs[app].append(result)

    print(f"{args.runs} runs each, alternating, min / median / max")
    for app in args.apps:
        done = runs[app]
        linked = subprocess.run(["ldd", app], capture_output=True, text=True).stdout.strip().splitlines()
        print(app)
        print(f"  linked (ldd)                  {len(linked)} libraries")
        if not done:
            continue
        print(f"  process start to main         {summary([r['main'] for r in done], ' ms')}")
        print(f"  process start to first frame  {summary([r['frame'] for r in done], ' ms')}")
        print(f"  mapped at the first frame     {summary([len(r['at_frame']) for r in done])} libraries;"
              f" {watched_in(done, 'at_frame')}")
        print(f"  mapped {args.settle:.0f} s later              {summary([len(r['later']) for r in done])} libraries;"
              f" {watched_in(done, 'later')}")


if __name__ == "__main__":
    main()
