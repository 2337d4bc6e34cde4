/*
 * Measures how different colours look, checks a palette by that measure, and builds one from a
 * model's colours. LabOf takes a display colour through linear light, and if asked through a
 * colour-vision matrix, to Lab, where DeltaE2000 compares two of them. CheckPalette only reports
 * problems. MakePalette joins look-alikes, cuts the count down to kMaxColours, moves colours away
 * from white and grey and names the result, in that order, since each step works on the groups
 * left by the one before. No state is kept between calls.
 */
#include "colouring/PaletteRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace ph::palette {

// [SECTION] Colour science

namespace {

constexpr double kPi = 3.14159265358979323846;

// Undoes the sRGB display curve: 0.5 becomes about 0.214. Out-of-range input is not clamped.
double Linear(double u) {
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}

// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
constexpr double kCvd[3][3][3] = {
    {{0.152286, 1.052583, -0.204868},
     {0.114503, 0.786281, 0.099216},
     {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968},
     {0.280085, 0.672501, 0.047413},
     {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779},
     {-0.078411, 0.930809, 0.147602},
     {0.004733, 0.691367, 0.303900}},
};

double Degrees(double radians) {
    return radians * 180.0 / kPi;
}
double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

} // namespace

std::string Hex(const Color& c) {
    char text[16];
    auto byte = [](float v) {
        // The clamp keeps each channel to two hex digits, so the text is 7 characters long. Halves
        // round up: 0.5 gives 127.5, then 128, written 80.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

namespace {

std::string Fixed1(double v) {
    char text[32];
    // Rounding can make a value just under a limit print as the limit itself: 4.96 reads 5.0.
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

} // namespace

const char* VisionName(Vision v) {
    switch (v) {
    case Vision::Normal:
        return "normal vision";
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    }
    return "?";
}

Lab LabOf(const Color& display, Vision vision) {
    double rgb[3] = {Linear(display.r), Linear(display.g), Linear(display.b)};
    if (vision != Vision::Normal) {
        // Normal has no matrix, hence the minus one; the order of Vision's other values must
        // follow that of kCvd.
        const auto& m = kCvd[static_cast<int>(vision) - 1];
        double out[3];
        for (int i = 0; i < 3; ++i) {
            // The matrices have negative entries and sums above one, so results can leave the
            // range: pure red under the first gives blue -0.0039, which becomes 0.
            out[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
        }
        // The results are gathered in out first because each row needs all three of the original
        // channels.
        std::copy(out, out + 3, rgb);
    }
    // Linear sRGB to CIE XYZ; y is the relative luminance.
    double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        // Below (6/29)^3, about 0.0089, a straight line replaces the cube root, whose slope would
        // grow without bound near black. Black gives 4/29, and so a lightness of 0.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    // Dividing by the D65 white point makes all three values about 1 for white, so L is 100 and a
    // and b are about 0.
    double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The CIEDE2000 difference with all three weighting factors at 1. Equal colours give 0.
double DeltaE2000(const Lab& x, const Lab& y) {
    const double L1 = x[0], a1 = x[1], b1 = x[2], L2 = y[0], a2 = y[1], b2 = y[2];
    const double p25 = std::pow(25.0, 7);
    double cBar = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    // Stretches the a axis for dull colours: near grey g is about 0.5, so a grows by half, while
    // for vivid colours g nears 0.
    double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + p25)));
    double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    // Hue angle from 0 up to 360 degrees; a colour without chroma has no hue and gets 0.
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) {
            return 0.0;
        }
        double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
    double dLp = L2 - L1, dCp = c2p - c1p;
    double dhp = 0;
    // Hue means nothing when either colour has no chroma, so the difference then stays 0.
    if (c1p * c2p != 0) {
        dhp = h2p - h1p;
        // Takes the shorter way round the circle: from 350 to 10 the plain difference is -340,
        // which becomes 20.
        if (dhp > 180) {
            dhp -= 360;
        } else if (dhp < -180) {
            dhp += 360;
        }
    }
    // Turns the angle into a length comparable with dLp and dCp, scaled by the geometric mean of
    // the two chromas.
    double dHp = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dhp / 2));
    double lBar = (L1 + L2) / 2, cBarP = (c1p + c2p) / 2;
    // With one colour lacking chroma its hue is 0, so the sum is already the other's hue and must
    // not be halved.
    double hBar = h1p + h2p;
    if (c1p * c2p != 0) {
        if (std::abs(h1p - h2p) <= 180) {
            hBar = (h1p + h2p) / 2;
        } else {
            // The mean has to lie on the shorter arc. Hues 350 and 10 give (360 - 360) / 2 = 0,
            // not 180; hues 10 and 200 give (210 + 360) / 2 = 285.
            hBar = h1p + h2p < 360 ? (h1p + h2p + 360) / 2 : (h1p + h2p - 360) / 2;
        }
    }
    double t = 1 - 0.17 * std::cos(Radians(hBar - 30)) + 0.24 * std::cos(Radians(2 * hBar)) +
               0.32 * std::cos(Radians(3 * hBar + 6)) - 0.20 * std::cos(Radians(4 * hBar - 63));
    // The rotation is strongest at hue 275, among the blues, where dTheta reaches 30. Through rt
    // it couples the chroma and hue differences, mostly for vivid colours.
    double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + p25));
    double sl = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    double sc = 1 + 0.045 * cBarP;
    double sh = 1 + 0.015 * cBarP * t;
    double rt = -std::sin(Radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dLp / sl, 2) + std::pow(dCp / sc, 2) + std::pow(dHp / sh, 2) +
                     rt * (dCp / sc) * (dHp / sh));
}

// [SECTION] Palette

std::vector<std::string> CheckPalette(const std::string& scene,
                                      const std::vector<PaletteEntry>& slots) {
    // Checks go on after a failure, so one run lists the problems of the whole palette; an empty
    // list means none was found.
    std::vector<std::string> problems;
    auto fail = [&](const std::string& what) { problems.push_back(scene + ": " + what); };
    std::vector<PaletteEntry> palette; // one entry per name, in order of first use
    for (const PaletteEntry& slot : slots) {
        // The first slot of a name sets its colour for the later checks. Each later slot that
        // differs from it is reported, but does not replace it.
        auto same = std::find_if(palette.begin(), palette.end(),
                                 [&](const PaletteEntry& p) { return p.name == slot.name; });
        if (same == palette.end()) {
            palette.push_back(slot);
        } else if (!ColorExactlyEqual(same->color, slot.color)) {
            fail("material '" + slot.name + "' has two colours, " + Hex(same->color) + " and " +
                 Hex(slot.color) + " (one name, one colour)");
        }
    }
    // Distinct names are counted here, not slots.
    if (palette.size() < kMinColours || palette.size() > kMaxColours) {
        fail(std::to_string(palette.size()) + " palette colours (" + std::to_string(kMinColours) +
             " to " + std::to_string(kMaxColours) + " wanted)");
    }
    const std::pair<const char*, Color> states[] = {{"the unpainted white", Color::White()},
                                                    {"the selection grey", Color::Grey()}};
    for (const PaletteEntry& p : palette) {
        for (const auto& [label, state] : states) {
            double d = DeltaE2000(LabOf(p.color), LabOf(state));
            // Tested before the distance, so a colour gets at most one message for each state.
            if (ColorMatch(p.color, state)) {
                fail("colour '" + p.name + "' " + Hex(p.color) + " matches " + label);
            } else if (d < kMinDeltaEState) {
                fail("colour '" + p.name + "' " + Hex(p.color) + " is only " + Fixed1(d) +
                     " from " + label + " (CIEDE2000, at least " + Fixed1(kMinDeltaEState) +
                     " wanted)");
            }
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Starting j after i compares each pair once and no colour with itself.
        for (std::size_t j = i + 1; j < palette.size(); ++j) {
            const PaletteEntry &x = palette[i], &y = palette[j];
            std::string pair = "colours '" + x.name + "' " + Hex(x.color) + " and '" + y.name +
                               "' " + Hex(y.color);
            if (ColorMatch(x.color, y.color)) {
                fail(pair + " are the same colour under two names");
                // The distances would only repeat what was just reported, so the vision checks are
                // left out for this pair.
                continue;
            }
            for (Vision v :
                 {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
                // Normal vision comes first and has a limit of its own; the three simulated ones
                // share kMinDeltaECvd.
                double wanted = v == Vision::Normal ? kMinDeltaE : kMinDeltaECvd;
                double d = DeltaE2000(LabOf(x.color, v), LabOf(y.color, v));
                if (d < wanted) {
                    fail(pair + " are only " + Fixed1(d) + " apart under " + VisionName(v) +
                         " (CIEDE2000, at least " + Fixed1(wanted) + " wanted)");
                    // One message per pair: the first vision that fails is named and the rest are
                    // not tried.
                    break;
                }
            }
        }
    }
    return problems;
}

// The inverse of LinearFromDisplay for channels from 0 to 1; values outside are clipped, and alpha
// passes through unchanged.
Color DisplayFromLinear(const Color& linear) {
    auto curve = [](float u) {
        u = std::clamp(u, 0.0f, 1.0f);
        return u <= 0.0031308f ? 12.92f * u : 1.055f * std::pow(u, 1.0f / 2.4f) - 0.055f;
    };
    return {curve(linear.r), curve(linear.g), curve(linear.b), linear.a};
}

Color LinearFromDisplay(const Color& display) {
    return {static_cast<float>(Linear(display.r)), static_cast<float>(Linear(display.g)),
            static_cast<float>(Linear(display.b)), display.a};
}

// [SECTION] The palette of an imported model

namespace {

double Distance(const Color& x, const Color& y) {
    return DeltaE2000(LabOf(x), LabOf(y));
}

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

// A colour being built: the sources it holds and their mean.
struct Group {
    // A living group always has members. An emptied one has been joined into another and stays in
    // the list, so loops over the groups must skip it.
    std::vector<std::size_t> members; // source indices, in file order
    Color color;
    double area = 0;
};

// Averages in linear light, weighted by area: black and white of equal area give about 0.735 on
// the display, not 0.5. It starts from the sources each time, so earlier rounded means do not add
// up.
Color MeanOf(const Group& g, const std::vector<Source>& sources) {
    double sum[3] = {0, 0, 0}, weight = 0;
    for (std::size_t m : g.members) {
        Color lin = LinearFromDisplay(sources[m].display);
        // The floor keeps the total weight above zero; sources that all have zero area then count
        // equally.
        double w = std::max(sources[m].area, 1e-12);
        sum[0] += lin.r * w;
        sum[1] += lin.g * w;
        sum[2] += lin.b * w;
        weight += w;
    }
    return DisplayFromLinear({static_cast<float>(sum[0] / weight),
                              static_cast<float>(sum[1] / weight),
                              static_cast<float>(sum[2] / weight), 1});
}

std::string NamesOf(const Group& g, const std::vector<Source>& sources) {
    std::string out;
    for (std::size_t i = 0; i < g.members.size(); ++i) {
        // Three members read 'a', 'b' and 'c'.
        out += (i == 0                      ? ""
                : i + 1 == g.members.size() ? " and "
                                            : ", ") +
               Quoted(sources[g.members[i]].name);
    }
    return out;
}

void Join(Group& into, Group& from) {
    into.members.insert(into.members.end(), from.members.begin(), from.members.end());
    // Sorting keeps the earliest source at the front, which is the one whose name the group takes.
    // The colour is not updated here, so callers must follow with MeanOf.
    std::sort(into.members.begin(), into.members.end());
    into.area += from.area;
    from.members.clear();
}

// Whether `c` would be taken for the state colour: read as it by the colour
// match, or closer to it than two colours the player can tell apart.
bool LooksLike(const Color& c, const Color& state) {
    return ColorMatch(c, state) || Distance(c, state) < kSameColourDeltaE;
}

// `c` moved away from `state` just far enough: along the line from the state
// through the colour, or (for the state itself) darker for white and lighter
// for grey.
Color MovedAway(const Color& c, const Color& state, bool& darker) {
    Vec3 from(state.r, state.g, state.b), at(c.r, c.g, c.b);
    Vec3 dir = at - from;
    // The state colour itself gives no direction, and normalizing a zero vector would divide by
    // zero. A red channel above 0.75 tells white from grey.
    if (glm::length(dir) < 1e-4f) {
        dir = state.r > 0.75f ? Vec3(-1, -1, -1) : Vec3(1, 1, 1);
    }
    dir = glm::normalize(dir);
    // Judged by the sum of the channels, only for the wording of the note.
    darker = dir.x + dir.y + dir.z < 0;
    Color moved = c;
    // Small steps stop at the first colour that no longer looks like the state, so the change
    // stays slight. The clamp holds each channel in range while the others go on; if no step is
    // enough, the last one tried is returned.
    for (float step = 0.002f; step < 1.0f; step += 0.002f) {
        Vec3 p = glm::clamp(at + dir * step, Vec3(0), Vec3(1));
        moved = {p.x, p.y, p.z, 1};
        if (!LooksLike(moved, state)) {
            break;
        }
    }
    return moved;
}

} // namespace

Plan MakePalette(const std::vector<Source>& sources) {
    Plan plan;
    std::vector<Group> groups;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Every source starts as a group of its own with alpha set to 1. Group i begins with
        // source i, and as joins always go into the lower index, source i stays at its front.
        Color c = sources[i].display;
        groups.push_back({{i}, {c.r, c.g, c.b, 1}, sources[i].area});
    }
    // Counts the groups that still have members, since groups.size() does not shrink when two are
    // joined.
    auto alive = [&] {
        std::size_t n = 0;
        for (const Group& g : groups) {
            n += g.members.empty() ? 0 : 1;
        }
        return n;
    };
    // Colours that look the same: one colour (joined while any pair is close,
    // so a chain of near colours ends as one).
    for (bool joined = true; joined;) {
        joined = false;
        // Each join ends both loops and restarts the scan from the first group, because the new
        // mean may now be close to a group already passed.
        for (std::size_t i = 0; i < groups.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < groups.size() && !joined; ++j) {
                if (groups[i].members.empty() || groups[j].members.empty()) {
                    continue;
                }
                if (Distance(groups[i].color, groups[j].color) < kSameColourDeltaE) {
                    Join(groups[i], groups[j]);
                    groups[i].color = MeanOf(groups[i], sources);
                    joined = true;
                }
            }
        }
    }
    // Written once the joining has settled, so a chain of several colours gives a single note.
    for (const Group& g : groups) {
        if (g.members.size() > 1) {
            plan.notes.push_back(NamesOf(g, sources) +
                                 " looked the same, so they are one colour: " +
                                 Quoted(sources[g.members.front()].name) + ".");
        }
    }
    // Too many colours: the nearest two become one, until kMaxColours are left.
    while (alive() > static_cast<std::size_t>(kMaxColours)) {
        std::size_t bi = 0, bj = 0;
        double best = 1e9;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                if (groups[i].members.empty() || groups[j].members.empty()) {
                    continue;
                }
                double d = Distance(groups[i].color, groups[j].color);
                // The strict comparison keeps the first of equally near pairs. More than
                // kMaxColours groups are alive here, so there is a pair to find.
                if (d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        // The names must be read before Join, which empties groups[bj].
        std::string joinedNames = NamesOf(groups[bj], sources);
        Join(groups[bi], groups[bj]);
        // The mean changes with each join, so the next round measures its distances anew.
        groups[bi].color = MeanOf(groups[bi], sources);
        plan.notes.push_back(joinedNames + " joined " +
                             Quoted(sources[groups[bi].members.front()].name) +
                             ", the nearest colour, to keep the palette at " +
                             std::to_string(kMaxColours) + " colours.");
    }
    // Not the white of an unpainted part nor the selection grey.
    const std::pair<const char*, Color> states[] = {{"unpainted white", Color::White()},
                                                    {"the selection grey", Color::Grey()}};
    for (Group& g : groups) {
        if (g.members.empty()) {
            continue;
        }
        // White is handled before grey, so the grey test sees the colour as already moved.
        for (const auto& [label, state] : states) {
            if (LooksLike(g.color, state)) {
                bool darker = false;
                g.color = MovedAway(g.color, state, darker);
                plan.notes.push_back(Quoted(sources[g.members.front()].name) + " is a little " +
                                     (darker ? "darker" : "lighter") +
                                     " than in the model, so it " + "is not taken for " + label +
                                     ".");
            }
        }
    }
    // The palette, in order of first use, with names of their own.
    plan.colourOf.assign(sources.size(), 0);
    // Groups stand in the order of their first source, and skipping the emptied ones keeps that
    // order in the palette.
    for (const Group& g : groups) {
        if (g.members.empty()) {
            continue;
        }
        std::string name = sources[g.members.front()].name;
        std::string unique = name;
        // Groups with different colours may share a source name. A second 'Red' becomes 'Red 2',
        // and the count goes on while that name is taken too.
        for (int n = 2; std::any_of(plan.colours.begin(), plan.colours.end(),
                                    [&](const PaletteEntry& e) { return e.name == unique; });
             ++n) {
            unique = name + " " + std::to_string(n);
        }
        for (std::size_t m : g.members) {
            // Written before push_back, so the size is the index this colour is about to get. Each
            // source is in exactly one living group, so every entry is set.
            plan.colourOf[m] = plan.colours.size();
        }
        plan.colours.push_back({unique, g.color});
    }
    return plan;
}

} // namespace ph::palette
