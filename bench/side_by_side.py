#!/usr/bin/env python3
"""The game and a bare SDL2 window program, measured side by side under one X display.

Each round runs every case once, in turn (so a busy machine slows all of them alike):
  - launch to first present: from just before the process is started to the moment it
    logs its first present (both programs log it on the monotonic clock);
  - peak memory: the process's largest resident set (wait4's ru_maxrss);
  - share of a core: CPU time of all its threads over a window of wall time, taken after
    a settling time from the first present.
Prints the median of each figure over the rounds, and the game's figures over the bare
program's. Needs Xvfb (package xvfb) unless --display names a running X server, and
xdotool for the hidden-window case.

  bench/side_by_side.py --build build/release --rounds 5
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

STAMP = "first present at monotonic "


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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(here, "..", "build", "release"),
                    help="build folder with hordetap and bare_sdl_window")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--cpu-seconds", type=float, default=10.0, help="CPU measuring window")
    ap.add_argument("--settle", type=float, default=2.0,
                    help="seconds after the first present before CPU is measured")
    ap.add_argument("--display", help="use this X display instead of a new Xvfb")
    ap.add_argument("--screen", default="1280x1024x24", help="Xvfb screen")
    ap.add_argument("--only", help="comma-separated case names")
    args = ap.parse_args()

    game = os.path.join(args.build, "hordetap")
    bare = os.path.join(args.build, "bare_sdl_window")
    for exe in (game, bare):
        if not os.access(exe, os.X_OK):
            sys.exit(f"side_by_side: {exe} is missing; build it first")

    xvfb = None
    display = args.display
    if not display:
        xvfb, display = start_xvfb(args.screen)
    work = tempfile.mkdtemp(prefix="ht_side_by_side_")
    env = dict(os.environ, DISPLAY=display, HORDETAP_STAMP_FIRST_PRESENT="1")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_VIDEODRIVER", None)
    profile = os.path.join(work, "profile")
    # The bare program makes no sound: the game is muted to match.
    g = [game, "--mute", "--profile", profile]
    # name, argv, measures CPU, hides its window after the first present
    cases = [
        ("bare", [bare], True, False),
        ("game default", g, True, False),
        ("game showcase", g + ["--scene", "Showcase"], True, False),
        ("game level 3-20", g + ["--level", "3-20"], True, False),
        ("game menu", g + ["--scene", "MainMenu"], True, False),
        ("game still", g + ["--scene", "Empty"], True, False),
        ("bare hidden", [bare], True, True),
        ("game hidden", g + ["--scene", "Showcase"], True, True),
    ]
    if args.only:
        wanted = set(args.only.split(","))
        cases = [c for c in cases if c[0] in wanted]
    results = {c[0]: {"first": [], "peak": [], "cpu": []} for c in cases}
    try:
        for r in range(args.rounds):
            for name, argv, cpu, hide in cases:
                run = Run(argv, env, os.path.join(work, f"{name.replace(' ', '_')}_{r}.log"))
                first = run.first_present(timeout=30)
                share = None
                if first is not None and cpu:
                    if hide and not hide_window(run.proc.pid, env):
                        print(f"  {name}: no window to hide", file=sys.stderr)
                    time.sleep(args.settle)
                    t0, c0 = time.monotonic(), thread_cpu_seconds(run.proc.pid)
                    time.sleep(args.cpu_seconds)
                    t1, c1 = time.monotonic(), thread_cpu_seconds(run.proc.pid)
                    if c0 is not None and c1 is not None:
                        share = 100.0 * (c1 - c0) / (t1 - t0)
                peak = run.finish()
                if first is None:
                    print(f"  {name}: no first present (exit {run.proc.returncode}); "
                          f"log {run.log_path}", file=sys.stderr)
                    continue
                results[name]["first"].append(first * 1000)
                results[name]["peak"].append(peak)
                if share is not None:
                    results[name]["cpu"].append(share)
                print(f"round {r + 1} {name:16} first {first * 1000:7.1f} ms  peak "
                      f"{peak:6.1f} MiB" + (f"  cpu {share:5.2f} %" if share is not None else ""),
                      flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    def med(name, key):
        v = results.get(name, {}).get(key) or []
        return statistics.median(v) if v else None

    print(f"\nmedians of {args.rounds} rounds (CPU over {args.cpu_seconds:g} s):")
    print(f"{'case':18} {'first present':>14} {'x bare':>7} {'peak MiB':>9} {'x bare':>7}"
          f" {'% of a core':>12} {'x bare':>7}")
    base = "bare"
    for name, *_ in cases:
        base = "bare hidden" if name.endswith("hidden") else "bare"
        row = f"{name:18}"
        for key, fmt in (("first", "{:11.1f} ms"), ("peak", "{:9.1f}"), ("cpu", "{:12.2f}")):
            v, b = med(name, key), med(base, key)
            row += " " + (fmt.format(v) if v is not None else " " * len(fmt.format(0)))
            row += f" {v / b:7.2f}" if v is not None and b else " " * 8
        print(row)


if __name__ == "__main__":
    main()
