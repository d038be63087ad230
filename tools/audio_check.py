#!/usr/bin/env python3
"""Checks the generated sound clips and prints one line per clip.

usage: audio_check.py [--loop NAME]... [--long NAME]... FILE.wav...

Each file must be a 16-bit 44.1 kHz WAV (OGG clips are decoded to WAV by
the caller first), must peak close to -1 dBFS without a single sample at
full scale, and must not be silent. Clips named with --loop must also wrap
without a click: the jump from the last sample back to the first may be no
larger than the largest step between neighbouring samples inside the clip.
Effects must stay under 3 s; clips named with --long (music) must last
20 to 40 s.

Exits 1 when any clip fails, after printing every clip.
"""
import argparse
import math
import os
import struct
import sys
import wave

PEAK_MIN_DB = -1.6   # gain -n -1 lands at -1 dBFS; lossy coding may move it a little
PEAK_MAX_DB = -0.3


def read(path):
    with wave.open(path, 'rb') as w:
        if w.getsampwidth() != 2:
            raise ValueError('not 16-bit')
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(frames)
    samples = struct.unpack('<%dh' % (len(data) // 2), data)
    return rate, channels, frames, samples


def check(path, name, loop, long):
    rate, channels, frames, s = read(path)
    problems = []
    if rate != 44100:
        problems.append(f'rate {rate}')
    duration = frames / rate
    peak = max(abs(v) for v in s) if s else 0
    peak_db = 20 * math.log10(peak / 32768) if peak else -math.inf
    clipped = sum(1 for v in s if v >= 32767 or v <= -32768)
    if clipped:
        problems.append(f'{clipped} clipped samples')
    if peak == 0:
        problems.append('silent')
    elif not PEAK_MIN_DB <= peak_db <= PEAK_MAX_DB:
        problems.append(f'peak {peak_db:.2f} dBFS not near -1')
    if long:
        if not 20 <= duration <= 40:
            problems.append(f'music lasts {duration:.1f} s')
    elif duration > 3.0:
        problems.append(f'effect lasts {duration:.2f} s')
    seam = ''
    if loop:
        worst = 0
        for c in range(channels):
            ch = s[c::channels]
            inner = max(abs(ch[i + 1] - ch[i]) for i in range(len(ch) - 1))
            jump = abs(ch[0] - ch[-1])
            worst = max(worst, jump / inner if inner else math.inf)
        seam = f'  loop seam {worst:.2f}x max step'
        if worst > 1.0:
            problems.append('loop clicks at the wrap')
    status = 'ok' if not problems else 'FAIL: ' + ', '.join(problems)
    print(f'{name:26s} {duration:6.2f} s  {channels} ch  peak {peak_db:6.2f} dBFS{seam}  {status}')
    return not problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--loop', action='append', default=[])
    ap.add_argument('--long', action='append', default=[])
    ap.add_argument('--name', action='append', default=[], help='display name per file, in order')
    ap.add_argument('files', nargs='+')
    args = ap.parse_args()
    names = args.name + [os.path.splitext(os.path.basename(f))[0] for f in args.files[len(args.name):]]
    ok = True
    for path, name in zip(args.files, names):
        try:
            ok &= check(path, name, name in args.loop, name in args.long)
        except (OSError, ValueError, wave.Error) as err:
            print(f'{name}: {err}')
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
