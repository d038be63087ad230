#!/usr/bin/env python3
"""Whole levels played headless by the autoplay bot, as a multiple of real time.

Each case is one process on a fresh profile, run one after another (never side by side,
so they do not share the machine). From each run's report it takes the game time played
and the wall time of the frame loop (`wallSeconds`); it also times the whole process,
start-up and report included, and takes its peak resident memory (wait4). It prints the
median of the rounds for each case. The first case, one frame and no bot, is the launch
to the first frame of a headless run.

    bench/whole_levels.py --game build/release/hordetap --rounds 5
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CASES = [
    ("launch, first frame", ["--frames", "1"]),
    ("level 1-1 (lesson)", ["--level", "1-1", "--until-end"]),
    ("level 1-20", ["--level", "1-20", "--until-end"]),
    ("level 2-10 (lesson)", ["--level", "2-10", "--until-end"]),
    ("level 3-20", ["--level", "3-20", "--until-end"]),
    ("campaign, 60 levels", ["--campaign", "--seconds", "30000"]),
]


def run(game, args):
    profile = tempfile.mkdtemp(prefix="whole-levels-")
    bot = [] if "--frames" in args else ["--autoplay=careful"]
    try:
        with tempfile.TemporaryFile() as out:
            start = time.monotonic()
            child = subprocess.Popen([game, "--headless", "--profile", profile, *bot,
                                      "--report", "json", *args], stdout=out,
                                     stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            process = time.monotonic() - start
            child.returncode = os.waitstatus_to_exitcode(status)
            if child.returncode != 0:
                sys.exit(f"whole_levels: {' '.join(args)} exited {child.returncode}")
            out.seek(0)
            report = json.loads(out.read())
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    peak_mib = usage.ru_maxrss / 1024  # Linux gives KiB
    return float(report["gameTime"]), float(report["wallSeconds"]), process, peak_mib


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--game", default="build/release/hordetap")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit(f"whole_levels: no game at {args.game}")
    print("| case | game time | frame loop | x real time | whole process | x real time "
          "| peak MiB |")
    print("|---|---|---|---|---|---|---|")
    for name, case in CASES:
        runs = [run(args.game, case) for _ in range(max(1, args.rounds))]
        game = statistics.median(r[0] for r in runs)
        loop = statistics.median(r[1] for r in runs)
        process = statistics.median(r[2] for r in runs)
        peak = statistics.median(r[3] for r in runs)
        if "--frames" in case:
            print(f"| {name} | 1 frame | {loop * 1000:.1f} ms | | {process * 1000:.1f} ms | "
                  f"| {peak:.1f} |", flush=True)
            continue
        print(f"| {name} | {game:.0f} s | {loop:.2f} s | {game / loop:.0f} | "
              f"{process:.2f} s | {game / process:.0f} | {peak:.1f} |", flush=True)


if __name__ == "__main__":
    main()
