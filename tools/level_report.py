#!/usr/bin/env python3
"""Prints a balance table of the level file: zombies per wave, mini-waves, pauses, kinds,
field objects, and the level where each kind is first met.

Usage: tools/level_report.py [assets/xml/Levels.xml]

This is a reading aid for tuning the difficulty curve. Whether a file is valid is decided
by `hordetap --check-levels`, which this script does not replace: it assumes a file that
passes the checker (codes known, at most six per mini-wave).
"""

import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ENEMY_CODES = ["WA", "RU", "ZZ", "AR", "SK", "LE", "TR", "PR", "CH", "FL"]
FIELD_CODES = ["OS", "BO", "PO"]


def read_wave(wave):
    """Returns (count per code, zombies per mini-wave, pauses) of one wave string."""
    counts, sizes, pauses = {}, [], []
    for mini_wave in wave.split("__"):
        pieces = mini_wave.split("--")
        spawn_list, size = pieces[0], 0
        for at, char in enumerate(spawn_list):
            if char != "#" or at < 2 or at + 1 >= len(spawn_list):
                continue
            code, digit = spawn_list[at - 2:at], spawn_list[at + 1]
            if code in ENEMY_CODES and digit.isdigit():
                counts[code] = counts.get(code, 0) + int(digit)
                size += int(digit)
        sizes.append(size)
        if len(pieces) > 1:
            pauses.append(float(pieces[1]))
    return counts, sizes, pauses


def field_objects(obstacles):
    codes = {}
    for item in filter(None, obstacles.split("__")):
        code = item.split("#")[0]
        if code in FIELD_CODES:
            codes[code] = codes.get(code, 0) + 1
    return codes


def main():
    path = Path(sys.argv[1] if len(sys.argv) > 1 else
                Path(__file__).resolve().parent.parent / "assets/xml/Levels.xml")
    root = ElementTree.parse(path).getroot()
    first_met = {}
    print(f"{'lvl':>3} {'waves':>11} {'total':>5} {'minis':>5} {'pauses':>9}  kinds / field objects")
    for level in root:
        strings = [(child.text or "").strip() for child in level][:4]
        strings += [""] * (4 - len(strings))
        level_id = int(level.get("id"))
        totals, kinds, minis, pauses = [], {}, 0, []
        for wave in strings[:3]:
            counts, sizes, wave_pauses = read_wave(wave)
            totals.append(sum(sizes))
            minis += len(sizes)
            pauses += wave_pauses
            for code, count in counts.items():
                kinds[code] = kinds.get(code, 0) + count
        fields = field_objects(strings[3])
        for code in list(kinds) + list(fields):
            first_met.setdefault(code, level_id)
        pause_text = f"{min(pauses):.1f}-{max(pauses):.1f}" if pauses else "-"
        kind_text = " ".join(f"{code}{kinds[code]}" for code in ENEMY_CODES if code in kinds)
        field_text = " ".join(f"{code}{fields[code]}" for code in FIELD_CODES if code in fields)
        waves_text = "/".join(str(total) for total in totals)
        print(f"{level_id:>3} {waves_text:>11} {sum(totals):>5} {minis:>5} {pause_text:>9}  "
              f"{kind_text}  |  {field_text}")
    print()
    print("first met: " + ", ".join(f"{code} {first_met[code]}"
                                    for code in sorted(first_met, key=first_met.get)))


if __name__ == "__main__":
    main()
