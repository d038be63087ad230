#!/usr/bin/env python3
"""Whole levels played headless by the autoplay bot, as a multiple of real time.

Each case is one process on a fresh profile, run one after another (never side by side,
so they do not share the machine). From each run's report it takes the game time played
and the wall time of the frame loop (`wallSeconds`); it also times the whole process,
start-up and report included, and takes its peak resident memory (wait4). It prints the
median of the rounds for each case. The first case, one frame and no bot, is the launch
to the first frame of a headless run.

With `--old GAME` each round runs every case on both binaries, one after the other, so a
busy machine slows both alike; it prints both figures and the speed-up of the frame loop,
and stops if the two reports of a run differ in anything but `wallSeconds` (the same seed
must play the same game).

    bench/whole_levels.py --game build/release/hordetap --rounds 5
    bench/whole_levels.py --game build/release/hordetap --old /tmp/ht-old/build/hordetap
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
    ("level 1-8", ["--level", "1-8", "--until-end"]),
    ("level 1-20", ["--level", "1-20", "--until-end"]),
    ("level 2-10 (lesson)", ["--level", "2-10", "--until-end"]),
    ("level 3-14", ["--level", "3-14", "--until-end"]),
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
    loop = float(report.pop("wallSeconds"))
    return float(report["gameTime"]), loop, process, peak_mib, report


def medians(runs):
    return [statistics.median(r[k] for r in runs) for k in range(4)]


def row(name, case, game, loop, process, peak):
    if "--frames" in case:
        return (f"| {name} | 1 frame | {loop * 1000:.1f} ms | | {process * 1000:.1f} ms | "
                f"| {peak:.1f} |")
    return (f"| {name} | {game:.0f} s | {loop:.3f} s | {game / loop:.0f} | "
            f"{process:.3f} s | {game / process:.0f} | {peak:.1f} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--game", default="build/release/hordetap")
    ap.add_argument("--old", help="an older binary to run beside --game, case by case")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    for game in [args.game] + ([args.old] if args.old else []):
        if not os.access(game, os.X_OK):
            sys.exit(f"whole_levels: no game at {game}")
    if not args.old:
        print("| case | game time | frame loop | x real time | whole process | x real time "
              "| peak MiB |")
        print("|---|---|---|---|---|---|---|")
        for name, case in CASES:
            runs = [run(args.game, case) for _ in range(max(1, args.rounds))]
            print(row(name, case, *medians(runs)), flush=True)
        return
    print("| case | game time | frame loop old -> new | x real time old -> new | speed-up "
          "| whole process old -> new | peak MiB old -> new |")
    print("|---|---|---|---|---|---|---|")
    for name, case in CASES:
        old_runs, new_runs = [], []
        for _ in range(max(1, args.rounds)):
            old_runs.append(run(args.old, case))
            new_runs.append(run(args.game, case))
            if old_runs[-1][4] != new_runs[-1][4]:
                sys.exit(f"whole_levels: {' '.join(case)}: the reports differ")
        og, ol, op, om = medians(old_runs)
        ng, nl, np_, nm = medians(new_runs)
        if "--frames" in case:
            print(f"| {name} | 1 frame | {ol * 1000:.1f} -> {nl * 1000:.1f} ms | | "
                  f"{ol / nl:.1f}x | {op * 1000:.1f} -> {np_ * 1000:.1f} ms | "
                  f"{om:.1f} -> {nm:.1f} |", flush=True)
            continue
        print(f"| {name} | {ng:.0f} s | {ol:.3f} -> {nl:.3f} s | {og / ol:.0f} -> {ng / nl:.0f} | "
              f"{ol / nl:.1f}x | {op:.3f} -> {np_:.3f} s | {om:.1f} -> {nm:.1f} |", flush=True)


if __name__ == "__main__":
    main()
