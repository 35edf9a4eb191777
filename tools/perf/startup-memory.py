#!/usr/bin/env python3
"""Start-up time, resident memory and idle CPU of the app, side by side with a bare GTK 4 window.

The bare window (bare-window.c, built here with the system's compiler) is the yardstick: an empty window
of the app's size that decodes nothing, under the app's session-bus conditions. Both print how long after their process started the first frame was
painted. Runs alternate app / bare on one Xvfb display so that the machine's load hits both alike;
the figures are min / median / max over the runs. With --app given more than once (another build,
say: a copy of its app folder beside a copy of its resources) each run starts every app in turn, then
the bare window, and the figures are reported per app.

  tools/perf/startup-memory.py [--app build/app/zorbel ...] [--runs 5] [--renderer gl|cairo|app|both|all]
                               [--cpu-seconds 20] [--first-run] [--party [tests/scripts/party.txt]]
                               [--screen 1280x1024] [--fullscreen]

--renderer app leaves GSK_RENDERER unset: the apps run with the renderer they pick themselves, the bare
window with GTK's default; both is gl and cairo, all is the three. --screen sets the X screen's size in
pixels; with --fullscreen the apps start full screen on it (--fullscreen) and, as Xvfb has no window
manager to do that, both they and the bare window are made to cover it after their first frame.

Per run: the first painted frame (ms after process start), for the app also the first painted frame
that shows the intro movie's first picture (its poster, or the decoded picture when the movie has no
poster) and its ratio to the bare window's first frame, and the first painted frame that shows a
picture the player decoded (what the poster stands in for); resident memory
3 s after the window showed (the app's intro still playing) and, for the app, 3 s after a click
skipped the intro (the menu at rest). With --cpu-seconds N the last run also measures the CPU used
over N s of a still menu.
--first-run adds one app start with an empty home (no GStreamer registry, no settings).

--party plays a whole party in the real window (each app given in turn), once per renderer, beside one bare window run: the
driver script (the headless host's format: tap, drag, down/move/up, tilt, advance, frames) is played
with xdotool in real time, points mapped onto the letterboxed window, tilts as held arrow keys, after
the intro has played for --settle seconds. Resident memory is sampled every 50 ms; the figures are
the peak and the peak of each stage of the script (a stage starts at each comment that follows a
command), and the bare window's resident memory in the same run. Beside each, the resident part of the
System V shared memory (sampled every 0.5 s from smaps): with the cairo renderer on X11, the memory
through which frames are copied to the X server.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
FIRST_FRAME = re.compile(r"first frame (\d+) ms after the process started")
FIRST_PICTURE = re.compile(r"first movie picture (\d+) ms after the process started")
FIRST_DECODED = re.compile(r"first decoded movie picture (\d+) ms after the process started")
SCREEN_POINTS = (768, 1024)


def build_bare(workdir):
    binary = os.path.join(workdir, "bare-window")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gtk4"], check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", binary, os.path.join(HERE, "bare-window.c")] + flags, check=True)
    return binary


def start_xvfb(screen="1280x1024"):
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{screen}x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            time.sleep(0.1)
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            if server.poll() is not None:
                break
        server.kill()
    sys.exit("no free X display for Xvfb")


def fill_screen(env, pid, screen):
    """Makes the window of process `pid` cover the X screen (`screen`: "WIDTHxHEIGHT"), as full screen
    would: Xvfb runs no window manager, which is what a window's full-screen request asks."""
    width, height = screen.split("x")
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                           env=env, capture_output=True, text=True, timeout=20).stdout.split()
    for window in found[-1:]:
        subprocess.run(["xdotool", "windowmove", "--sync", window, "0", "0", "windowsize", "--sync", window, width, height],
                       env=env, check=False, timeout=20)


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def shared_memory_mib(pid):
    """Resident pages of the System V shared-memory segments the process has attached: with GSK's cairo
    renderer on X11, the memory through which frames are copied to the X server."""
    total = 0
    inside = False
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            if not line[0].isupper():
                inside = "SYSV" in line
            elif inside and line.startswith("Rss:"):
                total += int(line.split()[1])
    return total / 1024


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 (the list starts at field 3).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start(command, env):
    """Starts `command` with its standard error going to a file (a pipe nobody reads would fill up
    during a party and stall it); wait_line() reads that file."""
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=log)
    process.log = log
    return process


def end(process):
    """Asks a process to end, and kills it if it has not within 10 s."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def stop(process):
    end(process)
    process.log.close()


def wait_line(process, pattern, timeout=20):
    """Reads the process's standard error until `pattern` matches; answers its first group as a
    number, or None."""
    deadline = time.time() + timeout
    while True:
        process.log.seek(0)
        match = pattern.search(process.log.read().decode(errors="replace"))
        if match:
            return int(match.group(1))
        if time.time() >= deadline or process.poll() is not None:
            return None
        time.sleep(0.01)


def wait_first_frame(process, timeout=20):
    """The start-up line's milliseconds, or None."""
    return wait_line(process, FIRST_FRAME, timeout)


def run_one(command, env, settle, click=None, cpu=0, picture=False, screen=None):
    """With `screen`, the window is made to cover it after its first frame."""
    process = start(command, env)
    result = {}
    try:
        result["frame"] = wait_first_frame(process)
        if result["frame"] is None:
            print(f"  {os.path.basename(command[0])}: no start-up line", file=sys.stderr)
            return result
        if screen:
            fill_screen(env, process.pid, screen)
        if picture:
            result["picture"] = wait_line(process, FIRST_PICTURE, timeout=10)
        time.sleep(settle)
        if picture:
            # By now, if ever (a build that prints no such line is not waited for).
            result["decoded"] = wait_line(process, FIRST_DECODED, timeout=0)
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
        stop(process)
    return result


def read_party(path):
    """The script as stages: [(name, [(command, [numbers])])]; comments name the stages."""
    stages = [("launch and intro", [])]
    comment_pending = False
    with open(path) as script:
        for line in script:
            line = line.strip()
            if not line:
                continue
            if line.startswith("#"):
                if not comment_pending and stages[-1][1]:
                    stages.append((line.lstrip("# ")[:48], []))
                    comment_pending = True
                continue
            comment_pending = False
            word, *rest = line.split()
            if word in ("tap", "drag", "down", "move", "up", "tilt", "advance", "frames"):
                stages[-1][1].append((word, [float(value) for value in rest]))
    return [stage for stage in stages if stage[1]]


class Window:
    """Where the app's screen lies on the X display, and xdotool to touch it."""

    def __init__(self, env, pid):
        self.env = env
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                               env=env, capture_output=True, text=True, timeout=20).stdout.split()
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[-1]], env=env,
                                  capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        x, y, width, height = (int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        self.scale = min(width / SCREEN_POINTS[0], height / SCREEN_POINTS[1])
        self.origin = (x + (width - SCREEN_POINTS[0] * self.scale) / 2, y + (height - SCREEN_POINTS[1] * self.scale) / 2)
        self.keys = set()

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=False)

    def at(self, x, y):
        return [str(round(self.origin[0] + x * self.scale)), str(round(self.origin[1] + y * self.scale))]

    def drag(self, x0, y0, x1, y1, seconds):
        self.xdotool("mousemove", *self.at(x0, y0), "mousedown", "1")
        steps = max(1, round(seconds / 0.04))
        for step in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.xdotool("mousemove", *self.at(x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps))
        self.xdotool("mouseup", "1")

    def tilt(self, x, y):
        wanted = {key for key, held in (("Left", x < 0), ("Right", x > 0), ("Down", y < 0), ("Up", y > 0)) if held}
        for key in self.keys - wanted:
            self.xdotool("keyup", key)
        for key in wanted - self.keys:
            self.xdotool("keydown", key)
        self.keys = wanted

    def play(self, command, numbers):
        if command == "advance":
            time.sleep(numbers[0])
        elif command == "frames":
            time.sleep(numbers[0] / 60)
        elif command == "tap":
            self.xdotool("mousemove", *self.at(*numbers[:2]), "click", "1")
        elif command == "drag":
            self.drag(*numbers[:5])
        elif command == "down":
            self.xdotool("mousemove", *self.at(*numbers[1:3]), "mousedown", "1")
        elif command == "move":
            self.xdotool("mousemove", *self.at(*numbers[1:3]))
        elif command == "up":
            self.xdotool("mousemove", *self.at(*numbers[1:3]), "mouseup", "1")
        elif command == "tilt":
            self.tilt(*numbers[:2])


class Sampler(threading.Thread):
    """Resident memory of one process every 50 ms: the peak, and the peak of each named stage; and
    every 0.5 s (reading smaps is dearer) the resident shared memory, its peak in each stage."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.stage = "launch and intro"
        self.peaks = {}
        self.shared = {}
        self.running = True

    def run(self):
        count = 0
        while self.running:
            try:
                value = rss_mib(self.pid)
                shared = shared_memory_mib(self.pid) if count % 10 == 0 else 0
            except OSError:
                return
            self.peaks[self.stage] = max(self.peaks.get(self.stage, 0), value)
            self.shared[self.stage] = max(self.shared.get(self.stage, 0), shared)
            count += 1
            time.sleep(0.05)


def play_party(app, script, env, settle, workdir, shots=None, screen=None):
    """Plays `script` in the app's window; answers [(stage, peak MiB, peak shared MiB)] or None. With `shots`, the
    screen at the end of each stage goes there (X window dumps, numbered), to see that the party
    went as the script means."""
    config = os.path.join(workdir, "party-config")
    os.makedirs(os.path.join(config, "zorbel"), exist_ok=True)
    with open(os.path.join(config, "zorbel", "defaults.plist"), "w") as defaults:
        # As the scripts do: no instructions over the table.
        defaults.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                       '<key>InstructionsViewShownCount</key><integer>6</integer></dict></plist>\n')
    env = dict(env, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(workdir, "party-data"))
    process = start([app] + (["--fullscreen"] if screen else []), env)
    sampler = Sampler(process.pid)
    sampler.start()
    try:
        if wait_first_frame(process) is None:
            print("  app: no start-up line", file=sys.stderr)
            return None
        if screen:
            fill_screen(env, process.pid, screen)
        window = Window(env, process.pid)
        time.sleep(settle)
        for name, commands in read_party(script):
            if process.poll() is not None:
                print(f"  app: ended during {name}", file=sys.stderr)
                return None
            sampler.stage = name
            for command, numbers in commands:
                window.play(command, numbers)
            if shots:
                os.makedirs(shots, exist_ok=True)
                number = len(sampler.peaks)
                subprocess.run(["xwd", "-root", "-silent", "-out", os.path.join(shots, f"{number:02d}.xwd")], env=env, check=False)
        window.tilt(0, 0)
        sampler.stage = "after the party"
        time.sleep(settle)
    finally:
        sampler.running = False
        sampler.join()
        stop(process)
    return [(name, peak, sampler.shared.get(name, 0)) for name, peak in sampler.peaks.items()]


def summary(values, unit):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f} {unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", help="the app (build/app/zorbel); more than once to compare builds in one run")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--renderer", choices=["gl", "cairo", "app", "both", "all"], default="both")
    parser.add_argument("--screen", default="1280x1024", help="the X screen's size in pixels, WIDTHxHEIGHT")
    parser.add_argument("--fullscreen", action="store_true", help="starts the apps and the bare window full screen")
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--cpu-seconds", type=float, default=0)
    parser.add_argument("--first-run", action="store_true")
    parser.add_argument("--party", nargs="?", const=os.path.join(TOP, "tests", "scripts", "party.txt"),
                        help="a driver script played in the window (tests/scripts/party.txt when no file is named)")
    parser.add_argument("--shots", help="with --party: a folder for the screen at the end of each stage")
    args = parser.parse_args()
    apps = args.app or [os.path.join(TOP, "build", "app", "zorbel")]

    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed to skip the intro")
    workdir = tempfile.mkdtemp(prefix="zorbel-perf-")
    server = None
    try:
        bare = build_bare(workdir)
        server, display = start_xvfb(args.screen)
        renderers = {"both": ["gl", "cairo"], "all": ["gl", "cairo", "app"]}.get(args.renderer, [args.renderer])
        full = ["--fullscreen"] if args.fullscreen else []
        fill = args.screen if args.fullscreen else None
        for renderer in renderers:
            env = dict(os.environ, DISPLAY=display, GSK_RENDERER=renderer, ZORBEL_STARTUP_TIME="1")
            if renderer == "app":
                del env["GSK_RENDERER"]
            env.pop("WAYLAND_DISPLAY", None)
            runs = {app: [] for app in apps}
            bare_runs = []
            for run in range(args.runs):
                cpu = args.cpu_seconds if run == args.runs - 1 else 0
                for app in apps:
                    runs[app].append(run_one([app, *full], env, args.settle, click=(337, 450), cpu=cpu, picture=True, screen=fill))
                bare_runs.append(run_one([bare], env, args.settle, cpu=cpu, screen=fill))
            print(f"{'the renderer each picks' if renderer == 'app' else 'renderer ' + renderer}, {args.runs} runs, min / median / max,"
                  f" screen {args.screen}{' full screen' if full else ''}")
            print(f"  bare window           first painted frame {summary([r.get('frame') for r in bare_runs], 'ms')},"
                  f" resident {summary([r.get('rss') for r in bare_runs], 'MiB')}")
            for app in apps:
                app_runs = runs[app]
                if len(apps) > 1:
                    print(f"  {app}")
                print(f"  first painted frame   app {summary([r.get('frame') for r in app_runs], 'ms')}")
                ratios = [a["frame"] / b["frame"] for a, b in zip(app_runs, bare_runs) if a.get("frame") and b.get("frame")]
                if ratios:
                    print(f"    ratio to bare frame {min(ratios):.2f} / {statistics.median(ratios):.2f} / {max(ratios):.2f}")
                for key, name in (("picture", "first movie picture  "), ("decoded", "first decoded picture")):
                    print(f"  {name} app {summary([r.get(key) for r in app_runs], 'ms')}")
                    ratios = [a[key] / b["frame"] for a, b in zip(app_runs, bare_runs) if a.get(key) and b.get("frame")]
                    if ratios:
                        print(f"    ratio to bare frame {min(ratios):.2f} / {statistics.median(ratios):.2f} / {max(ratios):.2f}")
                print(f"  resident, intro       app {summary([r.get('rss') for r in app_runs], 'MiB')}")
                print(f"  resident, menu        app {summary([r.get('rss_menu') for r in app_runs], 'MiB')}")
                if args.cpu_seconds:
                    print(f"  CPU, still menu       app {app_runs[-1].get('cpu', float('nan')):.1f} %"
                          f"   bare {bare_runs[-1].get('cpu', float('nan')):.1f} % of a core over {args.cpu_seconds:.0f} s")
            for number, app in enumerate(apps) if args.first_run else ():
                home = os.path.join(workdir, f"home-{renderer}-{number}")
                os.makedirs(home)
                fresh = dict(env, HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
                             XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
                first = run_one([app], fresh, args.settle, picture=True)
                print(f"  first run, empty home {app if len(apps) > 1 else 'app'}: first frame {first.get('frame')} ms,"
                      f" first movie picture {first.get('picture')} ms, first decoded picture {first.get('decoded')} ms")
            for number, app in enumerate(apps) if args.party else ():
                shots = args.shots and os.path.join(args.shots, renderer if len(apps) == 1 else f"{renderer}-{number}")
                stages = play_party(app, args.party, env, args.settle, workdir, shots, fill)
                bare_rss = run_one([bare], env, args.settle, screen=fill).get("rss")
                if stages:
                    peak = max(value for _, value, _ in stages)
                    if len(apps) > 1:
                        print(f"  {app}")
                    print(f"  whole party, peak     app {peak:.0f} MiB   bare {bare_rss or float('nan'):.0f} MiB"
                          f"   over bare {peak - (bare_rss or float('nan')):.0f} MiB"
                          f"   shared memory at most {max(shared for _, _, shared in stages):.1f} MiB")
                    for name, value, shared in stages:
                        print(f"    {name:<50} {value:5.0f} MiB   shared {shared:5.1f} MiB")
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
