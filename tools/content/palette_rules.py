"""The palette rules of a colouring scene, for the model generator.

The content check (tests/content/ContentCheck.cpp) holds the same rules in
C++ over the shipped screens; the two use the same thresholds:
- two palette colours at least MIN_DELTA_E apart (CIEDE2000);
- under simulated protanopia, deuteranopia and tritanopia (Machado, Oliveira
  and Fernandes 2009, severity 1) at least MIN_DELTA_E_CVD apart;
- every colour at least MIN_DELTA_E_STATE away from the unpainted white and
  the selection grey, so that a painted part never looks unpainted.

Why 3 under colour-vision deficiency: a difference of 1 to 2 is the smallest
most people notice side by side, so 3 keeps two swatches apart next to each
other for a dichromat, while the number on every swatch names it anyway. A
larger value would forbid pairs that animals need (a green and a brown, a red
and a green) unless one of them were made much lighter or darker.
"""

import math

MIN_DELTA_E = 8.0
MIN_DELTA_E_CVD = 3.0
MIN_DELTA_E_STATE = 8.0

CVD = {
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def linear(u):
    return u / 12.92 if u <= 0.04045 else ((u + 0.055) / 1.055) ** 2.4


def lab_of_linear(rgb):
    r, g, b = rgb
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29

    fx, fy, fz = f(x / 0.95047), f(y / 1.0), f(z / 1.08883)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def lab(rgb, deficiency=None):
    lin = [linear(c) for c in rgb]
    if deficiency:
        m = CVD[deficiency]
        lin = [min(1.0, max(0.0, sum(m[i][k] * lin[k] for k in range(3)))) for i in range(3)]
    return lab_of_linear(lin)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1
    L2, a2, b2 = lab2
    c_bar = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    g = 0.5 * (1 - math.sqrt(c_bar ** 7 / (c_bar ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0.0
    dLp, dCp = L2 - L1, c2p - c1p
    if c1p * c2p == 0:
        dhp = 0.0
    elif abs(h2p - h1p) <= 180:
        dhp = h2p - h1p
    elif h2p - h1p > 180:
        dhp = h2p - h1p - 360
    else:
        dhp = h2p - h1p + 360
    dHp = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dhp / 2))
    Lbp, Cbp = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hbp = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hbp = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hbp = (h1p + h2p + 360) / 2
    else:
        hbp = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hbp - 30)) + 0.24 * math.cos(math.radians(2 * hbp))
         + 0.32 * math.cos(math.radians(3 * hbp + 6)) - 0.20 * math.cos(math.radians(4 * hbp - 63)))
    d_theta = 30 * math.exp(-(((hbp - 275) / 25) ** 2))
    rc = 2 * math.sqrt(Cbp ** 7 / (Cbp ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (Lbp - 50) ** 2 / math.sqrt(20 + (Lbp - 50) ** 2)
    sc = 1 + 0.045 * Cbp
    sh = 1 + 0.015 * Cbp * t
    rt = -math.sin(math.radians(2 * d_theta)) * rc
    return math.sqrt((dLp / sl) ** 2 + (dCp / sc) ** 2 + (dHp / sh) ** 2 + rt * (dCp / sc) * (dHp / sh))


def check_palette(colours):
    """colours: name -> (r, g, b) display colour. Returns the broken rules as text."""
    problems = []
    names = list(colours)
    for n in names:
        for state, rgb in (("white", (1, 1, 1)), ("grey", (0.5, 0.5, 0.5))):
            d = ciede2000(lab(colours[n]), lab(rgb))
            if d < MIN_DELTA_E_STATE:
                problems.append("%s is %.1f from %s" % (n, d, state))
    for i, a in enumerate(names):
        for bname in names[i + 1:]:
            d = ciede2000(lab(colours[a]), lab(colours[bname]))
            if d < MIN_DELTA_E:
                problems.append("%s and %s are %.1f apart" % (a, bname, d))
                continue
            for deficiency in CVD:
                d = ciede2000(lab(colours[a], deficiency), lab(colours[bname], deficiency))
                if d < MIN_DELTA_E_CVD:
                    problems.append("%s and %s are %.1f apart under %s" % (a, bname, d, deficiency))
    return problems


if __name__ == "__main__":
    pairs = [((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
             ((50.0, -1.3802, -84.2814), (50.0, 0.0, -82.7485), 1.0000),
             ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
             ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082)]
    for l1, l2, want in pairs:
        got = ciede2000(l1, l2)
        assert abs(got - want) < 5e-5, (l1, l2, got, want)
    print("ok")
