#!/usr/bin/env python3
"""Start-up time, resident memory and idle CPU of the app, side by side with a bare GTK 4 window.

The bare window (bare-window.c, built here with the system's compiler) is the yardstick: one GtkPicture
in a window of the app's size. Both print how long after their process started the first frame was
painted. Runs alternate app / bare on one Xvfb display so that the machine's load hits both alike;
the figures are min / median / max over the runs.

  tools/perf/startup-memory.py [--app build/app/zorbel] [--runs 5] [--renderer gl|cairo|both]
                               [--cpu-seconds 20] [--first-run] [--party build/tools/driver/zorbel-driver]

Per run: the first painted frame (ms after process start); resident memory 3 s after the window
showed (the app's intro still playing) and, for the app, 3 s after a click skipped the intro (the menu
at rest). With --cpu-seconds N the last run also measures the CPU used over N s of a still menu.
--first-run adds one app start with an empty home (no GStreamer registry, no settings). --party runs
one whole party in the headless driver and reports its peak resident memory (pictures, sounds and
the model without GTK's textures).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FIRST_FRAME = re.compile(r"first frame (\d+) ms after the process started")


def build_bare(workdir):
    binary = os.path.join(workdir, "bare-window")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gtk4"], check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", binary, os.path.join(HERE, "bare-window.c")] + flags, check=True)
    return binary


def start_xvfb():
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            time.sleep(0.1)
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            if server.poll() is not None:
                break
        server.kill()
    sys.exit("no free X display for Xvfb")


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 (the list starts at field 3).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_first_frame(process, timeout=20):
    """Reads standard error until the start-up line; answers its milliseconds or None."""
    deadline = time.time() + timeout
    descriptor = process.stderr.fileno()
    os.set_blocking(descriptor, False)
    buffer = ""
    while time.time() < deadline and process.poll() is None:
        try:
            chunk = os.read(descriptor, 65536)
        except BlockingIOError:
            chunk = b""
        if chunk:
            buffer += chunk.decode(errors="replace")
            match = FIRST_FRAME.search(buffer)
            if match:
                return int(match.group(1))
        time.sleep(0.01)
    return None


def run_one(command, env, settle, click=None, cpu=0):
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    result = {}
    try:
        result["frame"] = wait_first_frame(process)
        if result["frame"] is None:
            print(f"  {os.path.basename(command[0])}: no start-up line", file=sys.stderr)
            return result
        time.sleep(settle)
        result["rss"] = rss_mib(process.pid)
        if click:
            subprocess.run(["xdotool", "mousemove", str(click[0]), str(click[1]), "click", "1"], env=env, check=False)
            time.sleep(settle)
            result["rss_menu"] = rss_mib(process.pid)
        if cpu:
            before = cpu_seconds(process.pid)
            time.sleep(cpu)
            result["cpu"] = 100 * (cpu_seconds(process.pid) - before) / cpu
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return result


def summary(values, unit):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f} {unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default=os.path.join(TOP, "build", "app", "zorbel"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--renderer", choices=["gl", "cairo", "both"], default="both")
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpu-seconds", type=float, default=0)
    parser.add_argument("--first-run", action="store_true")
    parser.add_argument("--party", help="the headless driver, for one party's peak memory")
    args = parser.parse_args()

    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed to skip the intro")
    picture = os.path.join(os.path.dirname(args.app), "..", "resources", "menu_background@2x.png")
    workdir = tempfile.mkdtemp(prefix="zorbel-perf-")
    server = None
    try:
        bare = build_bare(workdir)
        server, display = start_xvfb()
        renderers = ["gl", "cairo"] if args.renderer == "both" else [args.renderer]
        for renderer in renderers:
            env = dict(os.environ, DISPLAY=display, GSK_RENDERER=renderer, ZORBEL_STARTUP_TIME="1")
            env.pop("WAYLAND_DISPLAY", None)
            app_runs, bare_runs = [], []
            for run in range(args.runs):
                cpu = args.cpu_seconds if run == args.runs - 1 else 0
                app_runs.append(run_one([args.app], env, args.settle, click=(337, 450), cpu=cpu))
                bare_runs.append(run_one([bare, picture], env, args.settle, cpu=cpu))
            print(f"renderer {renderer}, {args.runs} runs, min / median / max")
            print(f"  first painted frame   app {summary([r.get('frame') for r in app_runs], 'ms')}"
                  f"   bare {summary([r.get('frame') for r in bare_runs], 'ms')}")
            ratios = [a["frame"] / b["frame"] for a, b in zip(app_runs, bare_runs) if a.get("frame") and b.get("frame")]
            if ratios:
                print(f"  ratio app / bare      {min(ratios):.2f} / {statistics.median(ratios):.2f} / {max(ratios):.2f}")
            print(f"  resident, intro       app {summary([r.get('rss') for r in app_runs], 'MiB')}"
                  f"   bare {summary([r.get('rss') for r in bare_runs], 'MiB')}")
            print(f"  resident, menu        app {summary([r.get('rss_menu') for r in app_runs], 'MiB')}")
            if args.cpu_seconds:
                print(f"  CPU, still menu       app {app_runs[-1].get('cpu', float('nan')):.1f} %"
                      f"   bare {bare_runs[-1].get('cpu', float('nan')):.1f} % of a core over {args.cpu_seconds:.0f} s")
            if args.first_run:
                home = os.path.join(workdir, f"home-{renderer}")
                os.makedirs(home)
                fresh = dict(env, HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
                             XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
                first = run_one([args.app], fresh, args.settle)
                print(f"  first run, empty home app {first.get('frame')} ms")
        if args.party:
            started = time.time()
            party = subprocess.Popen([args.party, "--party", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(party.pid, 0)
            print(f"headless party: peak resident {usage.ru_maxrss / 1024:.0f} MiB in {time.time() - started:.0f} s"
                  f" (exit status {os.waitstatus_to_exitcode(status)})")
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
