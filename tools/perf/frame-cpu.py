#!/usr/bin/env python3
"""CPU use of the app over a still menu, a laying stage and a quiet serving scene, in the real window.

The app runs on an Xvfb display this script starts, driven with xdotool as a user would: a click skips
the intro (the menu at rest), a tap on play starts the laying stage (the tray in, nobody touching), then
the table is laid as in tests/scripts/scenery.txt (cloth, plates, cups, cookies) until serving (the
candles and the radio playing, nobody touching). Over each of the three the process's CPU time (every
thread: our work, GTK's drawing, the GL renderer's helpers) and the X server's are taken for S seconds,
and the main thread's CPU time per frame (from one tick of the window's frame clock to the next: the
frame's work, its drawing and the events read between, as the app reports them with
ZORBEL_FRAME_TIME=1) with its p50 / p90 / max and the frames per second; the serving frame is the one
to set beside BM_WindowDamageFloor of build/tools/driver/serving_frame_bench.

  tools/perf/frame-cpu.py [--app build/app/zorbel ...] [--renderer gl|cairo|app|both|all] [--seconds 20]
                          [--screen 1280x1024] [--fullscreen] [--screenshots DIR]

--renderer app leaves GSK_RENDERER unset, so the app runs with the renderer it picks itself; both is
gl and cairo, all is the three. With --app given more than once (another build, say) each renderer
measures every build in turn. --screen sets the X screen's size in pixels, --fullscreen starts the app
full screen on it (and, as Xvfb has no window manager to do that, makes its window cover the
screen). --screenshots writes the window as it is at each of the three (PNG, from xwd) to look at
after a change of the drawing path. Needs Xvfb, xdotool and xwd.
"""

import argparse
import importlib.util
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))

# The display and CPU helpers of the start-up script.
_spec = importlib.util.spec_from_file_location("startup_memory", os.path.join(HERE, "startup-memory.py"))
startup = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(startup)

DEFAULTS = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>InstructionsViewShownCount</key><integer>6</integer></dict></plist>
"""

# Screen points (768 x 1024) and seconds, as in tests/scripts/scenery.txt up to serving.
LAYING = [
    ("drag", 177.6, 909, 384, 440), ("wait", 3.5),
    ("drag", 177.6, 889, 125, 455), ("wait", 0.5), ("drag", 385.1, 889, 633, 520), ("wait", 0.5),
    ("drag", 592.7, 889, 414, 155), ("wait", 3.5),
    ("drag", 180.6, 924, 245, 565), ("wait", 0.5), ("drag", 331.2, 924, 513, 410), ("wait", 0.5),
    ("drag", 481.8, 924, 304, 275), ("wait", 3.5),
    ("drag", 149.1, 939, 125, 455), ("wait", 0.5), ("drag", 267.2, 939, 633, 520), ("wait", 0.5),
    ("drag", 385.4, 939, 414, 155), ("wait", 3.5),
]


class Window:
    """Maps screen points to the X screen through the app window's letterbox."""

    def __init__(self, env, pid):
        self.env = env
        ids = []
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "Zorbel"], env=env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                ids = found
                break
            time.sleep(0.1)
        if not ids:
            raise RuntimeError("the app's window did not appear")
        self.id = ids[-1]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.id], env=env,
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        x, y, width, height = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.scale = min(width / 768, height / 1024)
        self.left = x + (width - 768 * self.scale) / 2
        self.top = y + (height - 1024 * self.scale) / 2

    def at(self, px, py):
        return str(round(self.left + px * self.scale)), str(round(self.top + py * self.scale))

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=False)

    def tap(self, px, py):
        self.xdotool("mousemove", *self.at(px, py), "click", "1")

    def drag(self, x0, y0, x1, y1, seconds=0.4, steps=12):
        self.xdotool("mousemove", *self.at(x0, y0), "mousedown", "1")
        for step in range(1, steps + 1):
            time.sleep(seconds / steps)
            t = step / steps
            self.xdotool("mousemove", *self.at(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
        self.xdotool("mouseup", "1")

    def screenshot(self, path):
        dump = subprocess.run(["xwd", "-silent", "-id", self.id], env=self.env, capture_output=True).stdout
        write_png(path, *xwd_rgb(dump))


def xwd_rgb(dump):
    """Width, height and RGB rows of a TrueColor X window dump of 24 or 32 bits per pixel (Xvfb's
    24-bit screen gives either, depending on its pixmap formats)."""
    header = struct.unpack(">25I", dump[:100])
    size, width, height, order, bpp, stride, ncolors = header[0], header[4], header[5], header[7], header[11], header[12], header[19]
    if bpp not in (24, 32):
        raise RuntimeError(f"window dump with {bpp} bits per pixel")
    step = bpp // 8
    data = dump[size + 12 * ncolors:]

    def byte_of(mask):
        # The byte of a pixel that holds the channel: its mask's lowest bit, counted from the pixel's
        # least significant byte, which comes first in LSB-first order (0) and last otherwise.
        low = (mask & -mask).bit_length() - 1
        return low // 8 if order == 0 else step - 1 - low // 8

    red, green, blue = (byte_of(mask) for mask in header[14:17])
    rows = []
    for y in range(height):
        line = data[y * stride:y * stride + step * width]
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[red::step], line[green::step], line[blue::step]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


FRAME = re.compile(r"frame: tick at ([\d.]+) ms, main thread CPU ([\d.]+) ms")


def cpu_over(process, pids, seconds):
    """CPU of each of `pids` over `seconds` in % of one core, then the main thread's CPU time per frame
    ([ms]) over the same time, from the app's tick reports."""
    process.log.seek(0, os.SEEK_END)
    start = process.log.tell()
    before = [startup.cpu_seconds(pid) for pid in pids]
    time.sleep(seconds)
    cpu = [100 * (startup.cpu_seconds(pid) - b) / seconds for pid, b in zip(pids, before)]
    process.log.seek(start)
    ticks = [float(m.group(2)) for m in FRAME.finditer(process.log.read().decode(errors="replace"))]
    return cpu + [[b - a for a, b in zip(ticks, ticks[1:])]]


def frame_summary(frames, seconds):
    if not frames:
        return "no frames"
    frames = sorted(frames)
    at = lambda q: frames[min(len(frames) - 1, int(q * len(frames)))]
    return (f"{at(0.5):.2f} / {at(0.9):.2f} / {frames[-1]:.2f} ms (mean {sum(frames) / len(frames):.2f},"
            f" {len(frames) / seconds:.0f} frames a second)")


def measure(app, renderer, seconds, screenshots, workdir, screen="1280x1024", fullscreen=False, name=None):
    server, display = startup.start_xvfb(screen)
    config = tempfile.mkdtemp(prefix=f"config-{renderer}-", dir=workdir)
    os.makedirs(os.path.join(config, "zorbel"), exist_ok=True)
    with open(os.path.join(config, "zorbel", "defaults.plist"), "w") as defaults:
        defaults.write(DEFAULTS)
    env = dict(os.environ, DISPLAY=display, GSK_RENDERER=renderer, XDG_CONFIG_HOME=config, ZORBEL_FRAME_TIME="1")
    if renderer == "app":
        del env["GSK_RENDERER"]
    env.pop("WAYLAND_DISPLAY", None)
    shot = os.path.join(screenshots, f"{name or renderer}-{{}}.png") if screenshots else None
    process = startup.start([app] + (["--fullscreen"] if fullscreen else []), env)
    results = {}
    try:
        time.sleep(3)
        if fullscreen:
            startup.fill_screen(env, process.pid, screen)
        window = Window(env, process.pid)
        pids = [process.pid, server.pid]
        window.tap(384, 512)  # skips the intro
        time.sleep(3)
        results["still menu"] = cpu_over(process, pids, seconds)
        if shot:
            window.screenshot(shot.format("menu"))
        window.tap(384, 700)  # play
        time.sleep(3)
        results["laying stage"] = cpu_over(process, pids, seconds)
        if shot:
            window.screenshot(shot.format("laying"))
        for step in LAYING:
            if step[0] == "drag":
                window.drag(*step[1:])
            else:
                time.sleep(step[1])
        time.sleep(2)
        results["quiet serving"] = cpu_over(process, pids, seconds)
        if shot:
            window.screenshot(shot.format("serving"))
    finally:
        startup.stop(process)
        server.terminate()
        server.wait()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", help="the app (build/app/zorbel); more than once to compare builds in one run")
    parser.add_argument("--renderer", choices=["gl", "cairo", "app", "both", "all"], default="both")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--screen", default="1280x1024", help="the X screen's size in pixels, WIDTHxHEIGHT")
    parser.add_argument("--fullscreen", action="store_true", help="starts the app full screen")
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    apps = args.app or [os.path.join(TOP, "build", "app", "zorbel")]
    if not shutil.which("xdotool"):
        sys.exit("xdotool is needed to drive the window")
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    renderers = {"both": ["gl", "cairo"], "all": ["gl", "cairo", "app"]}.get(args.renderer, [args.renderer])
    workdir = tempfile.mkdtemp(prefix="zorbel-frame-cpu-")
    try:
        for renderer in renderers:
            for number, app in enumerate(apps):
                name = renderer if len(apps) == 1 else f"{renderer}-{number}"
                results = measure(app, renderer, args.seconds, args.screenshots, workdir, args.screen, args.fullscreen, name)
                what = "the renderer the app picks" if renderer == "app" else f"renderer {renderer}"
                print(f"{what}{'' if len(apps) == 1 else ', ' + app}, screen {args.screen}"
                      f"{' full screen' if args.fullscreen else ''}, CPU over {args.seconds:.0f} s, % of one core")
                for scene, (cpu, server, frames) in results.items():
                    print(f"  {scene:14} app {cpu:6.1f} %   X server {server:6.1f} %")
                    print(f"  {'':14} main thread per frame {frame_summary(frames, args.seconds)}")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
