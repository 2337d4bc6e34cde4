#!/usr/bin/env python3
"""Writes the game's built-in sounds (deterministic: same bytes on every run).

assets/resources/Sounds/DM-CGS-32.wav is the paint sound: a short rising
"bloop" with a soft overtone, 16-bit PCM mono at 44.1 kHz, about 0.25 s, with a
short attack and a fade to silence at the end so it never clicks.

assets/resources/Sounds/Celebrate.wav is the celebration of a finished scene:
a rising arpeggio and a held chord, bell-like, about 1.1 s, same format.

Run from anywhere: python3 tools/content/make_sounds.py
"""

import math
import os
import struct

RATE = 44100
# The repository root: this file is in tools/content/.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT_DIR = os.path.join(ROOT, "assets", "resources", "Sounds")


def write_wav(path, samples, rate=RATE):
    data = b"".join(struct.pack("<h", s) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    chunk = b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + fmt + chunk + data)


def bloop(duration=0.25):
    n = int(RATE * duration)
    attack = int(RATE * 0.004)
    fade = int(RATE * 0.030)
    samples = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        # Pitch glides up from 380 Hz towards 820 Hz over the first 60 ms, then holds.
        glide = 1.0 - math.exp(-t / 0.02)
        freq = 380.0 + (820.0 - 380.0) * glide
        phase += 2.0 * math.pi * freq / RATE
        tone = math.sin(phase) + 0.25 * math.sin(2.0 * phase) + 0.08 * math.sin(3.0 * phase)
        env = math.exp(-t / 0.07)
        if i < attack:
            env *= i / attack
        if i >= n - fade:
            env *= (n - 1 - i) / fade
        samples.append(int(round(0.55 * 32767 * tone / 1.33 * env)))
    return samples


def fanfare():
    """The celebration: a rising major arpeggio (C5 E5 G5) and a held C6 with
    its fifth, bell-like (each note decays), about 1.1 s."""
    notes = [(523.25, 0.0, 0.35), (659.25, 0.12, 0.35), (783.99, 0.24, 0.35),
             (1046.5, 0.36, 0.75), (1567.98, 0.36, 0.75)]
    n = int(RATE * 1.15)
    fade = int(RATE * 0.05)
    mix = [0.0] * n
    for freq, start, length in notes:
        first = int(RATE * start)
        count = min(n - first, int(RATE * length))
        attack = int(RATE * 0.006)
        for k in range(count):
            t = k / RATE
            env = math.exp(-t / (length * 0.4)) * (min(1.0, k / attack))
            env *= min(1.0, (count - 1 - k) / fade)
            mix[first + k] += env * (math.sin(2 * math.pi * freq * t) + 0.2 * math.sin(4 * math.pi * freq * t))
    peak = max(abs(v) for v in mix)
    return [int(round(0.6 * 32767 * v / peak)) for v in mix]


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    write_wav(os.path.join(OUT_DIR, "DM-CGS-32.wav"), bloop())
    write_wav(os.path.join(OUT_DIR, "Celebrate.wav"), fanfare())


if __name__ == "__main__":
    main()
