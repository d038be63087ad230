#!/usr/bin/env python3
"""The game, an older build of it and a bare SDL2 program, measured side by side.

Every figure of the window's performance table in one run, with sound on (SDL's `disk`
audio driver writing to /dev/null: it mixes and paces as a sound card would, with no card):
  - launch to first present: from just before the process is started to the moment it
    logs its first present (all three programs log it on the monotonic clock);
  - peak memory: the process's largest resident set (wait4's ru_maxrss);
  - share of a core: CPU time of all its threads over a window of wall time, taken after
    a settling time from the first present (longer where a script first plays the level
    or pauses it);
  - drawing at 1080x1920: PlayedDrawBench of each build (a level played by the bot, each
    frame drawn offscreen on the software renderer), its mean, 99th percentile, longest;
  - headless whole levels: bench/whole_levels.py on each build, one after the other.
Each round runs every window case once, in turn (so a busy machine slows all of them
alike); the medians over the rounds are printed with the new build's figures over the
bare program's and over the old build's. Needs Xvfb (package xvfb) unless --display names
a running X server, and xdotool for the hidden-window case.

  bench/side_by_side.py --build build/release --old /tmp/ht-old/build --rounds 3
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

STAMP = "first present at monotonic "
PLAY = "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay"
PAUSE = "Canvas/Header/ButtonPause"


def thread_cpu_seconds(pid):
    """CPU time of every live thread of `pid`, in seconds (nanosecond counters)."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # the thread ended in between
    except OSError:
        return None
    return total / 1e9


class Run:
    def __init__(self, argv, env, log_path):
        self.log_path = log_path
        self.log = open(log_path, "w+")
        self.launched = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        self.rusage = None
        self.status = None

    def first_present(self, timeout):
        """Seconds from launch to the logged first present; None if it never came."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.log_path) as f:
                for line in f:
                    at = line.find(STAMP)
                    if at >= 0:
                        return float(line[at + len(STAMP):].split()[0]) - self.launched
            if self.proc.poll() is not None:
                return None
            time.sleep(0.005)
        return None

    def finish(self, timeout=20):
        """Asks the process to stop (SIGTERM, as a desktop session would) and reaps it."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                self.status, self.rusage = status, usage
                self.proc.returncode = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() > deadline:
                self.proc.kill()
                deadline = time.monotonic() + 5
            time.sleep(0.01)
        self.log.close()
        return self.rusage.ru_maxrss / 1024.0  # MiB


def start_xvfb(size):
    if not shutil.which("Xvfb"):
        sys.exit("side_by_side: Xvfb is missing (apt-get install xvfb), or pass --display")
    for n in range(90, 200):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", size, "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.02)
        proc.kill()
    sys.exit("side_by_side: could not start Xvfb")


def hide_window(pid, env):
    """Unmaps the process's window (no window manager: this is what hiding it does)."""
    if not shutil.which("xdotool"):
        sys.exit("side_by_side: xdotool is missing (apt-get install xdotool)")
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--pid", str(pid)], env=env,
                             capture_output=True, text=True).stdout.split()
        if out:
            for wid in out:
                subprocess.run(["xdotool", "windowunmap", wid], env=env, capture_output=True)
            return True
        time.sleep(0.05)
    return False


def window_cases(work):
    """(name, game arguments or None for the bare program, settle seconds, hide)."""
    scripts = {}
    for name, lines in (("play", [f"3 button {PLAY}"]),
                        ("pause", [f"3 button {PLAY}", f"7 button {PAUSE}"])):
        path = os.path.join(work, f"{name}.txt")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        scripts[name] = path
    return [
        ("bare", None, 2, False),
        ("bare muted", ["--mute"], 2, False),
        ("splash (start)", [], 2, False),
        ("menu", ["--scene", "MainMenu"], 2, False),
        ("level 3-20", ["--level", "3-20"], 2, False),
        ("level 3-20 muted", ["--level", "3-20", "--mute"], 2, False),
        ("level in play", ["--level", "3-20", "--script", scripts["play"]], 5, False),
        ("showcase", ["--scene", "Showcase"], 2, False),
        ("paused level", ["--level", "3-20", "--script", scripts["pause"]], 10, False),
        ("still: empty scene", ["--scene", "Empty"], 2, False),
        ("still: power-ups", ["--level", "3-20"], 4, False),
        ("hidden (showcase)", ["--scene", "Showcase"], 2, True),
    ]


def draw_figures(exe, size, level):
    """PlayedDrawBench's JSON line, or None when the build has none or it failed."""
    if not os.access(exe, os.X_OK):
        return None
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    out = subprocess.run([exe, "--level", level, "--size", size], env=env,
                         capture_output=True, text=True)
    try:
        return json.loads(out.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        print(f"  {exe}: no figures (exit {out.returncode})", file=sys.stderr)
        return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(here, "..", "build", "release"),
                    help="build folder with hordetap, bare_sdl_window and PlayedDrawBench")
    ap.add_argument("--old", help="build folder of the older game to compare with")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--cpu-seconds", type=float, default=10.0, help="CPU measuring window")
    ap.add_argument("--display", help="use this X display instead of a new Xvfb")
    ap.add_argument("--screen", default="1280x1024x24", help="Xvfb screen")
    ap.add_argument("--only", help="comma-separated window case names")
    ap.add_argument("--draw-size", default="1080x1920")
    ap.add_argument("--draw-level", default="3-14")
    ap.add_argument("--no-draw", action="store_true", help="skip the drawing figures")
    ap.add_argument("--no-headless", action="store_true", help="skip bench/whole_levels.py")
    ap.add_argument("--audio", default="disk",
                    help="SDL audio driver for every program (disk writes to /dev/null)")
    args = ap.parse_args()

    builds = {"new": os.path.join(args.build, "hordetap")}
    if args.old:
        builds["old"] = os.path.join(args.old, "hordetap")
    bare = os.path.join(args.build, "bare_sdl_window")
    for exe in [bare, *builds.values()]:
        if not os.access(exe, os.X_OK):
            sys.exit(f"side_by_side: {exe} is missing; build it first")

    xvfb = None
    display = args.display
    if not display:
        xvfb, display = start_xvfb(args.screen)
    work = tempfile.mkdtemp(prefix="ht_side_by_side_")
    env = dict(os.environ, DISPLAY=display, HORDETAP_STAMP_FIRST_PRESENT="1",
               SDL_AUDIODRIVER=args.audio)
    if args.audio == "disk":
        env["SDL_DISKAUDIOFILE"] = "/dev/null"
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    cases = window_cases(work)
    if args.only:
        wanted = set(args.only.split(","))
        cases = [c for c in cases if c[0] in wanted or c[0].startswith("bare")]
    # (case, build) pairs; the bare program counts as its own build.
    runs = []
    for name, game_args, settle, hide in cases:
        if game_args is None or name.startswith("bare"):
            runs.append((name, "bare", [bare] + (game_args or []), settle, hide))
        else:
            for build, exe in builds.items():
                # One seed for every run: the same waves for both builds.
                runs.append((name, build, [exe, "--seed", "1"] + game_args, settle, hide))
    results = {(n, b): {"first": [], "peak": [], "cpu": []} for n, b, *_ in runs}
    try:
        for r in range(args.rounds):
            for name, build, argv, settle, hide in runs:
                profile = os.path.join(work, f"profile_{build}_{r}_{len(name)}")
                if build != "bare":
                    argv = argv + ["--profile", profile]
                log = os.path.join(work, f"{build}_{name.replace(' ', '_')}_{r}.log")
                run = Run(argv, env, log)
                first = run.first_present(timeout=30)
                share = None
                if first is not None:
                    if hide and not hide_window(run.proc.pid, env):
                        print(f"  {name}: no window to hide", file=sys.stderr)
                    time.sleep(settle)
                    t0, c0 = time.monotonic(), thread_cpu_seconds(run.proc.pid)
                    time.sleep(args.cpu_seconds)
                    t1, c1 = time.monotonic(), thread_cpu_seconds(run.proc.pid)
                    if c0 is not None and c1 is not None:
                        share = 100.0 * (c1 - c0) / (t1 - t0)
                peak = run.finish()
                shutil.rmtree(profile, ignore_errors=True)
                if first is None:
                    print(f"  {build} {name}: no first present (exit {run.proc.returncode}); "
                          f"log {log}", file=sys.stderr)
                    continue
                res = results[(name, build)]
                res["first"].append(first * 1000)
                res["peak"].append(peak)
                if share is not None:
                    res["cpu"].append(share)
                print(f"round {r + 1} {build:4} {name:20} first {first * 1000:7.1f} ms  peak "
                      f"{peak:6.1f} MiB" + (f"  cpu {share:6.3f} %" if share is not None else ""),
                      flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    def med(name, build, key):
        v = results.get((name, build), {}).get(key) or []
        return statistics.median(v) if v else None

    def ratio(v, b):
        return f"{v / b:6.2f}x" if v is not None and b else "       "

    load = os.getloadavg()
    print(f"\nwindow cases: medians of {args.rounds} rounds, CPU over {args.cpu_seconds:g} s, "
          f"SDL_AUDIODRIVER={args.audio}; load averages {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    head = f"{'case':22}"
    for what in ("first present ms", "peak MiB", "% of a core"):
        head += f" | {what:>17} {'/bare':>7} {'/old':>7}"
    print(head)
    for name, game_args, *_ in cases:
        builds_here = ["bare"] if game_args is None or name.startswith("bare") else list(builds)
        for build in builds_here:
            row = f"{(name + ' (' + build + ')'):22}"
            base = "bare muted" if "muted" in name else "bare"
            for key, fmt in (("first", "{:17.1f}"), ("peak", "{:17.1f}"), ("cpu", "{:17.3f}")):
                v = med(name, build, key)
                row += " | " + (fmt.format(v) if v is not None else " " * 17)
                row += " " + (ratio(v, med(base, "bare", key)) if build != "bare" else " " * 7)
                row += " " + (ratio(v, med(name, "old", key)) if build == "new" else " " * 7)
            print(row)

    if not args.no_draw:
        print(f"\ndrawing at {args.draw_size}, offscreen, level {args.draw_level} played by the "
              f"careful bot (PlayedDrawBench; ms per frame):")
        folders = {"new": args.build}
        if args.old:
            folders["old"] = args.old
        for build, folder in folders.items():
            d = draw_figures(os.path.join(folder, "PlayedDrawBench"), args.draw_size,
                             args.draw_level)
            if d:
                print(f"  {build}: {d['frames']} frames, mean {d['meanMs']:.2f}, median "
                      f"{d['p50Ms']:.2f}, p99 {d['p99Ms']:.2f}, longest {d['maxMs']:.2f}, "
                      f"{d['over16_7ms']} over 16.7 ms")

    if not args.no_headless:
        script = os.path.join(here, "whole_levels.py")
        for build, exe in builds.items():
            print(f"\nheadless whole levels, {build} build (bench/whole_levels.py):", flush=True)
            subprocess.run([sys.executable, script, "--game", exe, "--rounds", "1"])

    print("\nweb first frame: measured by the web tools (tools/web), not here.")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
