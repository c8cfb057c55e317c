// Build-time tool: turns two Hershey font files (.jhf) into the stroke tables
// of the Small and Gothic fonts, as a C++ source that the platform library
// compiles. Usage: hershey_fonts <small.jhf> <gothic.jhf> <output.cpp>
//
// Index: jhf reading; glyph operations; accents and composed letters; box
// drawing and blocks; the code page 437 layout; writing the source; main.
//
// Everything is integer arithmetic in font units, so the output depends on
// the two input files alone. Font units: y grows downwards, the baseline is
// at y = 9, capitals reach up to y = -12 and descenders down to y = 16.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pt {
    int x, y;
};
using Stroke = std::vector<Pt>;  // one pen-down run
struct Glyph {
    int left = 0, right = 0;  // advance is right - left
    std::vector<Stroke> strokes;
    std::vector<std::pair<Pt, Pt>> fills;  // solid rectangles, opposite corners
};

constexpr int kBaseline = 9;
constexpr int kCapTop = -12;
constexpr int kXHeightTop = -5;
constexpr int kDescentBottom = 16;

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "hershey_fonts: " << why << "\n";
    std::exit(1);
}

// ---- jhf reading --------------------------------------------------------
// A glyph record: 5 columns of number, 3 of vertex count, then that many
// pairs of characters, each a coordinate as (char - 'R'). The first pair is
// the left and right bound, " R" lifts the pen. A record may run on over
// several lines; line breaks inside it are not part of it.
std::vector<Glyph> read_jhf(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (line.size() < 10) fail(path + ": short glyph record");
        const int count = std::atoi(line.substr(5, 3).c_str());
        std::string record = line;
        while (static_cast<int>(record.size()) < 8 + 2 * count) {
            std::string more;
            if (!std::getline(in, more)) fail(path + ": glyph record cut short");
            if (!more.empty() && more.back() == '\r') more.pop_back();
            record += more;
        }
        Glyph g;
        g.left = record[8] - 'R';
        g.right = record[9] - 'R';
        g.strokes.emplace_back();
        for (int i = 1; i < count; ++i) {
            const char a = record[8 + 2 * i], b = record[9 + 2 * i];
            if (a == ' ' && b == 'R') {
                g.strokes.emplace_back();
            } else {
                g.strokes.back().push_back({a - 'R', b - 'R'});
            }
        }
        std::vector<Stroke> kept;
        for (Stroke& s : g.strokes) {
            if (s.size() == 1) s.push_back(s.front());  // a lone point still shows
            if (!s.empty()) kept.push_back(std::move(s));
        }
        g.strokes = std::move(kept);
        glyphs.push_back(std::move(g));
    }
    // The files hold codes 32 to 127 in order.
    if (glyphs.size() != 96)
        fail(path + ": expected 96 glyphs, found " + std::to_string(glyphs.size()));
    return glyphs;
}

// ---- glyph operations ---------------------------------------------------
struct Box {
    int minx, maxx, miny, maxy;
};
Box ink(const Glyph& g) {
    Box b{1000, -1000, 1000, -1000};
    for (const Stroke& s : g.strokes)
        for (Pt p : s) {
            b.minx = std::min(b.minx, p.x);
            b.maxx = std::max(b.maxx, p.x);
            b.miny = std::min(b.miny, p.y);
            b.maxy = std::max(b.maxy, p.y);
        }
    return b;
}

Glyph moved(Glyph g, int dx, int dy) {
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p = {p.x + dx, p.y + dy};
    return g;
}

// Halves a glyph about (cx, cy); halves round towards minus infinity so the
// result does not depend on the sign convention of the compiler.
int half_floor(int v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
Glyph halved(Glyph g, int cx, int cy) {
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p = {cx + half_floor(p.x - cx), cy + half_floor(p.y - cy)};
    return g;
}

// Turned half round about the middle of its ink (for the inverted ? and !).
Glyph turned(Glyph g) {
    const Box b = ink(g);
    for (Stroke& s : g.strokes)
        for (Pt& p : s) p = {b.minx + b.maxx - p.x, b.miny + b.maxy - p.y};
    return g;
}

// Strokes lying wholly above the x-height go: the dot of i and j.
Glyph dotless(Glyph g) {
    std::vector<Stroke> kept;
    for (const Stroke& s : g.strokes) {
        bool above = true;
        for (Pt p : s) above = above && p.y < kXHeightTop;
        if (!above) kept.push_back(s);
    }
    g.strokes = kept;
    return g;
}

void add(Glyph& g, const Glyph& more) {
    g.strokes.insert(g.strokes.end(), more.strokes.begin(), more.strokes.end());
}
void add(Glyph& g, Stroke s) {
    g.strokes.push_back(std::move(s));
}

// `b` set after `a`, overlapping it by `overlap` units (ligatures).
Glyph joined(const Glyph& a, const Glyph& b, int overlap) {
    Glyph g = a;
    const int dx = a.right - overlap - b.left;
    add(g, moved(b, dx, 0));
    g.right = b.right + dx;
    return g;
}

Glyph frame(int left, int right) {
    Glyph g;
    g.left = left;
    g.right = right;
    return g;
}

// A small square of side 2 with its top-left at (x, y): a dot that shows
// as at least one pixel at every size.
Stroke dot(int x, int y) {
    return {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}};
}

// ---- accents and composed letters ---------------------------------------
enum Accent { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

// The accent's strokes, centred on x = cx with the accent's foot at y = foot
// (it rises 5 units from there). The cedilla hangs from the baseline.
std::vector<Stroke> accent_strokes(Accent a, int cx, int foot) {
    switch (a) {
        case kAcute:
            return {{{cx - 1, foot}, {cx + 3, foot - 5}}};
        case kGrave:
            return {{{cx + 1, foot}, {cx - 3, foot - 5}}};
        case kCircumflex:
            return {{{cx - 4, foot}, {cx, foot - 4}, {cx + 4, foot}}};
        case kDiaeresis:
            return {dot(cx - 5, foot - 3), dot(cx + 3, foot - 3)};
        case kRing:
            return {{{cx - 1, foot},
                     {cx + 1, foot},
                     {cx + 2, foot - 1},
                     {cx + 2, foot - 3},
                     {cx + 1, foot - 4},
                     {cx - 1, foot - 4},
                     {cx - 2, foot - 3},
                     {cx - 2, foot - 1},
                     {cx - 1, foot}}};
        case kTilde:
            return {{{cx - 5, foot - 1},
                     {cx - 3, foot - 4},
                     {cx - 1, foot - 3},
                     {cx + 1, foot - 1},
                     {cx + 3, foot - 2},
                     {cx + 5, foot - 4}}};
        case kCedilla:
            return {{{cx, kBaseline},
                     {cx, kBaseline + 2},
                     {cx + 2, kBaseline + 3},
                     {cx + 2, kBaseline + 5},
                     {cx - 2, kBaseline + 6}}};
    }
    return {};
}

// Base letter plus accent. The accent sits 2 units above the letter's ink
// (a dotless base for i), centred over the ink.
Glyph accented(const std::vector<Glyph>& font, char base, Accent a) {
    Glyph g = font[base - 32];
    if (base == 'i') g = dotless(g);
    const Box b = ink(g);
    const int cx = (b.minx + b.maxx) / 2;
    for (Stroke& s : accent_strokes(a, cx, b.miny - 2)) add(g, std::move(s));
    return g;
}

// A letter or digit at half size with its foot at y = foot, centred on cx.
Glyph small_copy(const std::vector<Glyph>& font, char c, int cx, int foot) {
    const Glyph& g = font[c - 32];
    const Box b = ink(g);
    Glyph h = halved(g, (b.minx + b.maxx) / 2, b.maxy);
    const Box hb = ink(h);
    return moved(h, cx - (hb.minx + hb.maxx) / 2, foot - hb.maxy);
}

// ---- box drawing and blocks ----------------------------------------------
// The cell of box drawing and block glyphs: one advance wide, from the top of
// the capitals to the foot of the descenders, so cells meet their
// neighbours on a line and, with lines set one text height apart, above and
// below.
constexpr int kCellLeft = -8, kCellRight = 8;
constexpr int kCellMidX = 0, kCellMidY = 2;
constexpr int kDoubleGap = 3;  // a double line's strokes lie this far either side

// Arms of a box drawing glyph: 0 none, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};

Glyph box_drawing(Arms a) {
    Glyph g = frame(kCellLeft, kCellRight);
    const int cx = kCellMidX, cy = kCellMidY, d = kDoubleGap;
    const int top = kCapTop, bottom = kDescentBottom, l = kCellLeft, r = kCellRight;
    auto seg = [&g](int x1, int y1, int x2, int y2) { add(g, Stroke{{x1, y1}, {x2, y2}}); };
    const bool vdouble = a.up == 2 || a.down == 2, hdouble = a.left == 2 || a.right == 2;
    if (vdouble && hdouble) {
        // Four lines; each leaves a gap where an arm comes in across it and
        // closes where the side has no arm.
        for (int side : {-1, 1}) {
            const int x = cx + side * d, y = cy + side * d;
            const bool across_v = side < 0 ? a.left : a.right;  // arm crossing this vertical
            const bool across_h = side < 0 ? a.up : a.down;     // arm crossing this horizontal
            if (a.up) seg(x, top, x, cy - d);
            if (a.down) seg(x, cy + d, x, bottom);
            if (!across_v && (a.up || a.down)) seg(x, cy - d, x, cy + d);
            if (a.left) seg(l, y, cx - d, y);
            if (a.right) seg(cx + d, y, r, y);
            if (!across_h && (a.left || a.right)) seg(cx - d, y, cx + d, y);
        }
        return g;
    }
    if (vdouble) {
        for (int x : {cx - d, cx + d}) {
            if (a.up) seg(x, top, x, cy);
            if (a.down) seg(x, cy, x, bottom);
        }
        const bool through = a.up && a.down;  // the verticals do not stop at the arm
        if (a.left && a.right) {
            seg(l, cy, r, cy);
        } else if (a.left) {
            seg(l, cy, through ? cx - d : cx + d, cy);
        } else if (a.right) {
            seg(through ? cx + d : cx - d, cy, r, cy);
        }
        return g;
    }
    if (hdouble) {
        for (int y : {cy - d, cy + d}) {
            if (a.left) seg(l, y, cx, y);
            if (a.right) seg(cx, y, r, y);
        }
        const bool through = a.left && a.right;
        if (a.up && a.down) {
            seg(cx, top, cx, bottom);
        } else if (a.up) {
            seg(cx, top, cx, through ? cy - d : cy + d);
        } else if (a.down) {
            seg(cx, through ? cy + d : cy - d, cx, bottom);
        }
        return g;
    }
    if (a.up) seg(cx, top, cx, cy);
    if (a.down) seg(cx, cy, cx, bottom);
    if (a.left) seg(l, cy, cx, cy);
    if (a.right) seg(cx, cy, r, cy);
    return g;
}

// Blocks: a rectangle of the cell that the drawing fills row by row, solid
// at every size.
Glyph block(int x1, int x2, int y1, int y2) {
    Glyph g = frame(kCellLeft, kCellRight);
    g.fills.push_back({{x1, y1}, {x2, y2}});
    return g;
}

// Shades: a grid of strokes over the whole cell, `across` units apart
// vertically (0: none) and `down` units apart horizontally.
Glyph shade(int across, int down) {
    Glyph g = frame(kCellLeft, kCellRight);
    for (int x = kCellLeft + 1; across && x < kCellRight; x += across)
        add(g, Stroke{{x, kCapTop}, {x, kDescentBottom}});
    for (int y = kCapTop + 1; down && y < kDescentBottom; y += down)
        add(g, Stroke{{kCellLeft, y}, {kCellRight, y}});
    return g;
}

// The glyph of codes that have no drawing of their own: a small box.
Glyph plain() {
    Glyph g = frame(kCellLeft, kCellRight);
    add(g, Stroke{{-4, -9}, {4, -9}, {4, 6}, {-4, 6}, {-4, -9}});
    return g;
}

// ---- the code page 437 layout --------------------------------------------
std::vector<Glyph> cp437(const std::vector<Glyph>& f) {
    auto H = [&f](char c) { return f[c - 32]; };
    std::vector<Glyph> out(256);
    const Glyph blank = frame(f[0].left, f[0].right);
    for (int c = 0; c < 32; ++c) out[c] = blank;
    out[255] = blank;
    for (int c = 32; c < 127; ++c) out[c] = f[c - 32];

    Glyph house = frame(kCellLeft, kCellRight);
    add(house, Stroke{{-5, 9}, {-5, -2}, {0, -7}, {5, -2}, {5, 9}, {-5, 9}});
    out[127] = house;

    struct Composed {
        int code;
        char base;
        Accent accent;
    };
    static const Composed kAccented[] = {
        {128, 'C', kCedilla},    {129, 'u', kDiaeresis}, {130, 'e', kAcute},
        {131, 'a', kCircumflex}, {132, 'a', kDiaeresis}, {133, 'a', kGrave},
        {134, 'a', kRing},       {135, 'c', kCedilla},   {136, 'e', kCircumflex},
        {137, 'e', kDiaeresis},  {138, 'e', kGrave},     {139, 'i', kDiaeresis},
        {140, 'i', kCircumflex}, {141, 'i', kGrave},     {142, 'A', kDiaeresis},
        {143, 'A', kRing},       {144, 'E', kAcute},     {147, 'o', kCircumflex},
        {148, 'o', kDiaeresis},  {149, 'o', kGrave},     {150, 'u', kCircumflex},
        {151, 'u', kGrave},      {152, 'y', kDiaeresis}, {153, 'O', kDiaeresis},
        {154, 'U', kDiaeresis},  {160, 'a', kAcute},     {161, 'i', kAcute},
        {162, 'o', kAcute},      {163, 'u', kAcute},     {164, 'n', kTilde},
        {165, 'N', kTilde},
    };
    for (const Composed& c : kAccented) out[c.code] = accented(f, c.base, c.accent);

    out[145] = joined(H('a'), H('e'), 5);  // ae
    out[146] = joined(H('A'), H('E'), 8);  // AE
    {
        Glyph cent = H('c');
        const Box b = ink(cent);
        add(cent, Stroke{{(b.minx + b.maxx) / 2, b.miny - 3}, {(b.minx + b.maxx) / 2, 12}});
        out[155] = cent;
    }
    {
        Glyph pound = frame(-8, 8);
        add(pound, Stroke{{5, -9}, {3, -12}, {0, -12}, {-2, -10}, {-3, -7}, {-3, 6}, {-5, 9}});
        add(pound, Stroke{{-7, -1}, {3, -1}});
        add(pound, Stroke{{-7, 9}, {6, 9}});
        out[156] = pound;
    }
    {
        Glyph yen = H('Y');
        add(yen, Stroke{{-5, -1}, {5, -1}});
        add(yen, Stroke{{-5, 3}, {5, 3}});
        out[157] = yen;
    }
    out[158] = joined(H('P'), H('t'), 3);  // peseta
    out[159] = moved(H('f'), -1, 5);       // florin: an f dropped below the line
    for (int code : {166, 167}) {
        // Ordinal indicators: a half-size a or o, raised, over a rule.
        Glyph g = frame(-8, 8);
        add(g, small_copy(f, code == 166 ? 'a' : 'o', 0, -4));
        add(g, Stroke{{-4, -1}, {4, -1}});
        out[code] = g;
    }
    out[168] = moved(turned(H('?')), 0, 7);
    {
        Glyph g = frame(-8, 8);
        add(g, Stroke{{-6, 4}, {-6, -1}, {6, -1}});
        out[169] = g;  // reversed not
        Glyph n = frame(-8, 8);
        add(n, Stroke{{-6, -1}, {6, -1}, {6, 4}});
        out[170] = n;
    }
    for (int code : {171, 172}) {
        // Fractions: a half-size 1 over a half-size 2 or 4, with a slash.
        Glyph g = frame(-10, 10);
        add(g, small_copy(f, '1', -5, -2));
        add(g, small_copy(f, code == 171 ? '2' : '4', 5, 9));
        add(g, Stroke{{6, -12}, {-6, 9}});
        out[code] = g;
    }
    out[173] = moved(turned(H('!')), 0, 7);
    {
        Glyph open = frame(-8, 8), close = frame(-8, 8);
        for (int x : {-5, 0}) {
            add(open, Stroke{{x + 4, -3}, {x, 1}, {x + 4, 5}});
            add(close, Stroke{{x + 1, -3}, {x + 5, 1}, {x + 1, 5}});
        }
        out[174] = open;
        out[175] = close;
    }

    out[176] = shade(6, 0);
    out[177] = shade(6, 6);
    out[178] = shade(3, 6);
    // Arms (up, down, left, right) of 179 to 218, in code order.
    static const Arms kBox[] = {
        {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
        {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
        {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
        {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
        {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
        {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
        {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
    };
    for (int i = 0; i < 40; ++i) out[179 + i] = box_drawing(kBox[i]);
    out[219] = block(kCellLeft, kCellRight, kCapTop, kDescentBottom);
    out[220] = block(kCellLeft, kCellRight, kCellMidY, kDescentBottom);
    out[221] = block(kCellLeft, kCellMidX, kCapTop, kDescentBottom);
    out[222] = block(kCellMidX, kCellRight, kCapTop, kDescentBottom);
    out[223] = block(kCellLeft, kCellRight, kCapTop, kCellMidY);

    for (int c = 224; c < 255; ++c) out[c] = plain();
    {
        Glyph mu = H('u');
        const Box b = ink(mu);
        add(mu, Stroke{{b.minx, kXHeightTop}, {b.minx, kDescentBottom}});
        out[230] = mu;
        Glyph pm = frame(-8, 8);
        add(pm, Stroke{{0, -9}, {0, 1}});
        add(pm, Stroke{{-6, -4}, {6, -4}});
        add(pm, Stroke{{-6, 5}, {6, 5}});
        out[241] = pm;
        Glyph div = frame(-8, 8);
        add(div, Stroke{{-6, -1}, {6, -1}});
        add(div, dot(-1, -7));
        add(div, dot(-1, 3));
        out[246] = div;
        Glyph degree = frame(-6, 6);
        add(degree, accent_strokes(kRing, 0, -7).front());
        out[248] = degree;
        Glyph mid = frame(-5, 5);
        add(mid, dot(-1, -2));
        out[249] = mid;
        out[250] = mid;
        Glyph sq = frame(kCellLeft, kCellRight);
        sq.fills.push_back({{-4, -6}, {4, 4}});
        out[254] = sq;
        Glyph two = frame(-6, 6);
        add(two, small_copy(f, '2', 0, -4));
        out[253] = two;
    }
    return out;
}

// ---- writing the source ---------------------------------------------------
void write_font(std::ostream& os, const std::string& name, const std::vector<Glyph>& glyphs) {
    std::ostringstream points, table;
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = glyphs[c];
        const int first = count;
        std::ostringstream line;
        bool any = false;
        for (const Stroke& s : g.strokes) {
            if (any) {
                line << " {kPenUp, 0},";
                ++count;
            }
            for (Pt p : s) {
                // x of -128 and -127 are the pen-up and fill marks.
                if (p.x < -126 || p.x > 127 || p.y < -128 || p.y > 127)
                    fail("point out of range in glyph " + std::to_string(c));
                line << " {" << p.x << ", " << p.y << "},";
                ++count;
            }
            any = true;
        }
        for (const auto& [a, b] : g.fills) {
            line << " {kFill, 0}, {" << a.x << ", " << a.y << "}, {" << b.x << ", " << b.y << "},";
            count += 3;
        }
        if (count > first) points << "    // " << c << "\n   " << line.str() << "\n";
        table << "    {" << g.left << ", " << g.right << ", " << first << ", " << count - first
              << "},  // " << c << "\n";
    }
    if (count > 65535) fail("too many points");
    os << "const StrokePoint k" << name << "Points[" << count + 1 << "] = {\n"
       << points.str() << "    {kPenUp, 0},\n};\n\n";
    os << "const StrokeGlyph k" << name << "Glyphs[256] = {\n" << table.str() << "};\n\n";
}

}  // namespace

// ---- main -------------------------------------------------------------------
int main(int argc, char** argv) {
    if (argc != 4) fail("usage: hershey_fonts <small.jhf> <gothic.jhf> <output.cpp>");
    const std::vector<Glyph> small = cp437(read_jhf(argv[1]));
    const std::vector<Glyph> gothic = cp437(read_jhf(argv[2]));
    std::ostringstream os;
    os << "// Generated by hershey_fonts from the Hershey font files; do not edit.\n"
          "// The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
          "// working at the U. S. National Bureau of Standards. The format of the\n"
          "// Font data was originally created by James Hurt, Cognition, Inc.\n"
          "#include \"fonts.h\"\n\n";
    write_font(os, "Small", small);
    write_font(os, "Gothic", gothic);
    std::ofstream out(argv[3], std::ios::binary);
    out << os.str();
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[3]);
    return 0;
}
