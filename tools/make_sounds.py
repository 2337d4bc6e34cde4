#!/usr/bin/env python3
"""Writes the game's built-in sounds (deterministic: same bytes on every run).

assets/resources/Sounds/DM-CGS-32.wav is the paint sound: a short rising
"bloop" with a soft overtone, 16-bit PCM mono at 44.1 kHz, about 0.25 s, with a
short attack and a fade to silence at the end so it never clicks.

Run from anywhere: python3 tools/make_sounds.py
"""

import math
import os
import struct

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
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


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    write_wav(os.path.join(OUT_DIR, "DM-CGS-32.wav"), bloop())


if __name__ == "__main__":
    main()
