// Generator of the built-in pictures: the twelve slides, the splash picture, the
// application icon, the three button glyphs and the icon theme PNGs. Its output is committed in assets/;
// every run writes the same bytes (fixed seeds, no clock).
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- colour math

struct Col {
    // Components are nominally 0..1, but painting does not clamp them: glows, highlights and
    // diffused error may leave that range, and toByte cuts them back when bytes are made.
    double r = 0, g = 0, b = 0;
};
Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Col operator-(Col a, Col b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Col operator*(Col a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Col operator*(Col a, Col b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// The edges may be given in falling order, which turns the curve round: smoothstep(0.6, 0.2, u) is
// 1 up to u = 0.2 and 0 from u = 0.6 on. Several shaders below rely on that. Equal edges would
// divide by zero.
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Uses floor, not truncation, so negative input still lands in 0..1: fract(-0.25) is 0.75. The
// stone courses in stairway need this below eye level.
double fract(double x) { return x - std::floor(x); }
// t is not clamped here; a value outside 0..1 extrapolates beyond a or b, so callers clamp where
// their factor can overshoot.
Col mix(Col a, Col b, double t) { return a + (b - a) * t; }
// Takes 0xRRGGBB. Dividing by 255 makes the trip back exact: toByte with a dither of 0.5 returns
// the same three bytes.
Col hex(std::uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Cosine palette a + b cos(2 pi (c t + d)): smooth, endlessly cycling colour ramps.
Col cosPalette(double t, Col a, Col b, Col c, Col d) {
    // Each channel swings between A - B and A + B. With a whole-number C the colours repeat
    // whenever t grows by 1, so t itself needs no upper limit.
    auto ch = [t](double A, double B, double C, double D) { return A + B * std::cos(2 * kPi * (C * t + D)); };
    return {ch(a.r, b.r, c.r, d.r), ch(a.g, b.g, c.g, d.g), ch(a.b, b.b, c.b, d.b)};
}

// Piecewise-linear ramp through evenly spaced stops; t in [0, 1].
Col ramp(const std::vector<Col>& stops, double t) {
    // Needs at least two stops, because size() - 2 below would wrap around for one. With four
    // stops, t = 0.5 gives x = 1.5, halfway between stops 1 and 2.
    const double x = clamp01(t) * double(stops.size() - 1);
    // Holds t = 1 inside the last segment: with four stops x is 3, i becomes 2 and the blend
    // factor 1, which yields the last stop instead of reading past the end.
    const auto i = std::min<std::size_t>(std::size_t(x), stops.size() - 2);
    return mix(stops[i], stops[i + 1], x - double(i));
}

// ---------------------------------------------------------------- randomness and noise

// SplitMix64: small, fast, and the same sequence on every machine.
struct Rng {
    // The whole state. A picture depends on the number and order of its draws, so one extra draw
    // changes everything drawn after it from the same generator.
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed) {}
    std::uint64_t next() {
        // The step is odd and the addition wraps modulo 2^64, so the state visits all 2^64 values
        // before it repeats. The lines below only scramble a copy of it.
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but stays below 1.
    double uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uni(); }
    // As uni() stays below 1, the result is 0..n-1 and can index a container of n elements
    // directly.
    int pick(int n) { return int(uni() * n); }
};

// A stateless random value for a lattice point: the same x, y and seed give the same result in
// whatever order samples are computed, so noise needs no stored table. The casts through uint32
// give negative coordinates a defined bit pattern.
double hash2(int x, int y, int seed) {
    std::uint64_t h = std::uint64_t(std::uint32_t(x)) * 0x8DA6B343ull ^ std::uint64_t(std::uint32_t(y)) * 0xD8163841ull ^
                      std::uint64_t(std::uint32_t(seed)) * 0xCB1AB31Full;
    // Folds high bits down before and after the multiplication, because only the low 24 bits are
    // used for the result, which lies in [0, 1).
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return double(h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise in [0, 1] and its fractal sum.
double noise(double x, double y, int seed) {
    // Floor keeps the cells equally wide on both sides of zero; plain truncation would merge the
    // cells around 0 into one.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double u = x - fx, v = y - fy;
    // Eases the weights so the slope is zero at the lattice lines; a plain linear blend would show
    // creases along the cell borders.
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    const double a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
    const double c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners. At a lattice point it returns a, and with u = v = 0.5 it
    // returns the mean of all four.
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
double fbm(double x, double y, int seed, int octaves = 5) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Another seed per octave gives each its own lattice, so the layers do not repeat one
        // another at different scales.
        sum += amp * noise(x, y, seed + i * 17);
        norm += amp;
        // The factor slightly above 2 and the shifts keep the lattice lines of the octaves from
        // falling on top of each other.
        x = x * 2.03 + 1.7;
        y = y * 2.03 - 3.1;
        amp *= 0.5;
    }
    // Dividing by the summed weights keeps the result in 0..1 for different octave counts; for
    // five octaves the weights add up to 0.96875.
    return sum / norm;
}

// ---------------------------------------------------------------- images and canvases

struct Image {
    // Pixels are stored row by row from the top left. at() does no bounds check, so code that
    // draws has to clip first.
    int w = 0, h = 0;
    std::vector<Col> px;
    Image(int width, int height) : w(width), h(height), px(std::size_t(width) * std::size_t(height)) {}
    Col& at(int x, int y) { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    const Col& at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

// Renders f(x, y) (continuous pixel coordinates) with ss x ss samples per pixel.
Image render(int w, int h, int ss, const std::function<Col(double, double)>& f) {
    // Pixel x covers x to x + 1, and samples sit in the middle of their sub-cells: for ss = 3 at
    // 1/6, 1/2 and 5/6. A 640 x 480 picture with ss = 3 therefore calls f 2,764,800 times, which
    // is what its running time hangs on.
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Col sum;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) sum = sum + f(x + (i + 0.5) / ss, y + (j + 0.5) / ss);
            img.at(x, y) = sum * (1.0 / (ss * ss));
        }
    return img;
}

struct P {
    double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double len(P a) { return std::hypot(a.x, a.y); }

// Colour with coverage, returned by stroke shaders.
struct Paint {
    Col c;
    double a = 1;
};
// How put() combines a colour with what is already there: Over replaces it, Multiply darkens like
// ink on paper, Screen lightens like added light. The last two hold for colours within 0..1.
enum class Blend { Over, Multiply, Screen };

// A supersampled drawing surface; all coordinates are in output pixels and the
// finished picture is the box-filtered average of s x s samples.
class Canvas {
public:
    // Memory grows with the square of scale. A 450 x 338 canvas at scale 3 holds 1350 x 1014
    // samples of three doubles, about 33 MB.
    Canvas(int width, int height, int scale) : w(width), h(height), s(scale), img(width * scale, height * scale) {}

    // Overwrites every sample, so it lays the ground and has to run before anything else is
    // painted.
    void shade(const std::function<Col(double, double)>& f) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) img.at(x, y) = f((x + 0.5) / s, (y + 0.5) / s);
    }
    // Recolours every sample from its position and current colour.
    void filter(const std::function<Col(double, double, Col)>& f) {
        // Reads what has been painted up to now, so its place in the order of calls decides which
        // layers the effect reaches.
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) img.at(x, y) = f((x + 0.5) / s, (y + 0.5) / s, img.at(x, y));
    }
    // x and y are sample positions, not output pixels, and must already be clipped to img.
    // Coverage of zero or less leaves the sample alone; above 1 it would overshoot in mix.
    void put(int x, int y, Col c, double a, Blend mode) {
        if (a <= 0) return;
        Col& d = img.at(x, y);
        switch (mode) {
        case Blend::Over: d = mix(d, c, a); break;
        case Blend::Multiply: d = mix(d, d * c, a); break;
        // Multiplies the inverted colours and inverts back: 0.5 screened with 0.5 gives 0.75, and
        // two values in 0..1 stay in 0..1.
        case Blend::Screen: d = mix(d, Col{1, 1, 1} - (Col{1, 1, 1} - d) * (Col{1, 1, 1} - c), a); break;
        }
    }

    // Even-odd polygon fill; paint gets output coordinates of each covered sample.
    void polygon(const std::vector<P>& poly, const std::function<Paint(double, double)>& paint, Blend mode = Blend::Over) {
        // Works one row of samples at a time: find where the outline crosses the row, sort the
        // crossings, fill between pairs. The last point is joined to the first. A sample is either
        // in or out; smooth edges come from the averaging in finish().
        double y0 = 1e9, y1 = -1e9;
        for (const P& p : poly) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const int sy0 = std::max(0, int(std::floor(y0 * s))), sy1 = std::min(img.h - 1, int(std::ceil(y1 * s)));
        std::vector<double> xs;
        for (int sy = sy0; sy <= sy1; ++sy) {
            const double yc = (sy + 0.5) / s;
            xs.clear();
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const P a = poly[i], b = poly[(i + 1) % poly.size()];
                // The test counts a vertex lying exactly on the row for one side only, so the
                // number of crossings stays even. Horizontal edges fail it as well, which keeps
                // b.y - a.y from being zero in the division.
                if ((a.y <= yc) != (b.y <= yc)) xs.push_back(a.x + (yc - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                // A sample is filled when its centre lies at or after the left crossing and before
                // the right one. Crossings at 1.0 and 2.0 with s = 3 give samples 3 to 5, centres
                // 1.17, 1.5 and 1.83. Polygons sharing an edge thus neither overlap nor leave a
                // gap.
                const int sx0 = std::max(0, int(std::ceil(xs[i] * s - 0.5)));
                const int sx1 = std::min(img.w - 1, int(std::ceil(xs[i + 1] * s - 0.5)) - 1);
                for (int sx = sx0; sx <= sx1; ++sx) {
                    const Paint p = paint((sx + 0.5) / s, yc);
                    put(sx, sy, p.c, p.a, mode);
                }
            }
        }
    }

    // Strokes a polyline with round ends. halfWidth(along) gives the half width at
    // the fraction `along` of the length; shader gets (along, across in -1..1, x, y).
    void stroke(const std::vector<P>& path, const std::function<double(double)>& halfWidth,
                const std::function<Paint(double, double, double, double)>& shader, Blend mode = Blend::Over) {
        // Runs in two passes: the first finds the nearest point of the path for each sample, the
        // second paints each sample once. Painting segment by segment would apply translucent ink
        // twice at the joints and wherever the path crosses itself.
        if (path.size() < 2) return;
        std::vector<double> cum(path.size(), 0.0);
        double maxHw = 0;
        for (std::size_t i = 1; i < path.size(); ++i) cum[i] = cum[i - 1] + len(path[i] - path[i - 1]);
        // The lower limit avoids a division by zero when the points of the path coincide.
        const double total = std::max(cum.back(), 1e-9);
        // The widest half width is found from 33 evenly spaced probes, so halfWidth has to vary
        // gently: a narrow peak between two probes could be cut off by the margin below.
        for (int i = 0; i <= 32; ++i) maxHw = std::max(maxHw, halfWidth(i / 32.0));
        double bx0 = 1e9, by0 = 1e9, bx1 = -1e9, by1 = -1e9;
        for (const P& p : path) bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y), bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
        // One pixel beyond the widest part leaves room for the soft edge. Samples farther away
        // than this are ignored in both passes.
        const double m = maxHw + 1;
        const int X0 = std::max(0, int((bx0 - m) * s)), Y0 = std::max(0, int((by0 - m) * s));
        const int X1 = std::min(img.w - 1, int((bx1 + m) * s)), Y1 = std::min(img.h - 1, int((by1 + m) * s));
        // A stroke wholly off the canvas ends here, before a negative box size could be turned
        // into a huge allocation.
        if (X1 < X0 || Y1 < Y0) return;
        const int bw = X1 - X0 + 1, bh = Y1 - Y0 + 1;
        struct Hit {
            // The initial distance lies far above the margin, so a sample that no segment reached
            // is skipped in the painting pass. Floats halve the size of this buffer, which covers
            // the whole clipped box.
            float d = 1e9f, along = 0, across = 0;
        };
        std::vector<Hit> hits(std::size_t(bw) * std::size_t(bh));
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const P a = path[i], b = path[i + 1], ab = b - a;
            // Keeps the projection below finite when two neighbouring points are equal; the
            // segment then acts as a single dot.
            const double l2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-12);
            const int x0 = std::max(X0, int((std::min(a.x, b.x) - m) * s)), x1 = std::min(X1, int((std::max(a.x, b.x) + m) * s));
            const int y0 = std::max(Y0, int((std::min(a.y, b.y) - m) * s)), y1 = std::min(Y1, int((std::max(a.y, b.y) + m) * s));
            for (int sy = y0; sy <= y1; ++sy)
                for (int sx = x0; sx <= x1; ++sx) {
                    const P q{(sx + 0.5) / s, (sy + 0.5) / s};
                    const P aq = q - a;
                    // Clamping to the segment makes the nearest point an end point for samples
                    // beyond it. That is what rounds the ends of the stroke and fills the outside
                    // of its bends.
                    const double t = std::clamp((aq.x * ab.x + aq.y * ab.y) / l2, 0.0, 1.0);
                    const double d = len(q - (a + ab * t));
                    Hit& hit = hits[std::size_t(sy - Y0) * std::size_t(bw) + std::size_t(sx - X0)];
                    // Strictly nearer, so on a tie, as at a shared joint, the earlier segment
                    // keeps the sample.
                    if (d < hit.d) {
                        const double cross = ab.x * aq.y - ab.y * aq.x;
                        // along is measured by length over the whole path, not by point number.
                        // across is signed: with y down, a path running to the right has its
                        // negative side above and its positive side below, and the highlight in
                        // squiggly1 depends on that.
                        hit = {float(d), float((cum[i] + t * (cum[i + 1] - cum[i])) / total), float(cross < 0 ? -d : d)};
                    }
                }
        }
        for (int sy = Y0; sy <= Y1; ++sy)
            for (int sx = X0; sx <= X1; ++sx) {
                const Hit& hit = hits[std::size_t(sy - Y0) * std::size_t(bw) + std::size_t(sx - X0)];
                if (hit.d > m) continue;
                const double hw = halfWidth(hit.along);
                // A ramp one sample wide around the edge. With s = 3 and a half width of 2, a
                // sample at distance 2 gets 0.5 and one at 2.17 gets practically nothing.
                const double cov = clamp01((hw - hit.d) * s + 0.5);
                if (cov <= 0) continue;
                // across is scaled by the local half width, so -1..1 spans the stroke even where
                // it tapers; the small lower limit covers places where the width falls to zero.
                const Paint p = shader(hit.along, std::clamp(hit.across / std::max(hw, 1e-6), -1.0, 1.0), (sx + 0.5) / s, (sy + 0.5) / s);
                put(sx, sy, p.c, p.a * cov, mode);
            }
    }

    // Soft round spot: full strength inside r, fading to nothing at r + feather.
    void spot(P c, double r, double feather, Col col, double alpha, Blend mode = Blend::Over) {
        const double R = r + feather;
        const int x0 = std::max(0, int((c.x - R) * s)), x1 = std::min(img.w - 1, int((c.x + R) * s));
        const int y0 = std::max(0, int((c.y - R) * s)), y1 = std::min(img.h - 1, int((c.y + R) * s));
        for (int sy = y0; sy <= y1; ++sy)
            for (int sx = x0; sx <= x1; ++sx) {
                const double d = len(P{(sx + 0.5) / s, (sy + 0.5) / s} - c);
                // The extra half sample keeps the two edges of smoothstep apart even for a feather
                // of 0, where they would otherwise be equal and divide by zero.
                put(sx, sy, col, alpha * (1 - smoothstep(r, R + 0.5 / s, d)), mode);
            }
    }

    Image finish() const {
        // Averages without clamping, so a few very bright samples can still lift a whole pixel.
        // The canvas itself is left as it was.
        Image out(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Col sum;
                for (int j = 0; j < s; ++j)
                    for (int i = 0; i < s; ++i) sum = sum + img.at(x * s + i, y * s + j);
                out.at(x, y) = sum * (1.0 / (s * s));
            }
        return out;
    }

    // w and h count output pixels, while img.w and img.h count samples, s times as many. Loops
    // over samples must use the latter.
    int w, h, s;
    Image img;
};

// Points of an elliptical arc from angle a0 to a1 (radians, y down).
std::vector<P> arc(P c, double rx, double ry, double a0, double a1, int n = 48) {
    // Gives n + 1 points with both ends included, so a full turn repeats its first point and a
    // stroke along it closes. With y down, growing angles run clockwise on the screen.
    std::vector<P> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return pts;
}

// Cubic Bezier through four control points, sampled as a polyline.
std::vector<P> bezier(P a, P b, P c, P d, int n = 64) {
    std::vector<P> pts;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        // The four weights add up to 1. The curve starts at a and ends at d, while b and c only
        // pull on it: at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. Points are even in t, not
        // in distance, which stroke() makes up for by measuring lengths.
        pts.push_back(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
    }
    return pts;
}

// Catmull-Rom spline through the points, sampled densely.
std::vector<P> spline(const std::vector<P>& k, int perSeg = 16) {
    std::vector<P> pts;
    for (std::size_t i = 0; i + 1 < k.size(); ++i) {
        // The first and last keys stand in for their missing neighbours, so the curve also covers
        // the end segments and passes through each key.
        const P p0 = k[i ? i - 1 : 0], p1 = k[i], p2 = k[i + 1], p3 = k[std::min(i + 2, k.size() - 1)];
        for (int j = 0; j < perSeg; ++j) {
            const double t = double(j) / perSeg, t2 = t * t, t3 = t2 * t;
            pts.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5);
        }
    }
    // Each segment stops short of t = 1 because the next one starts there, so the final key is
    // added by hand. Six keys at 24 steps give 5 * 24 + 1 = 121 points. The key list must not be
    // empty.
    pts.push_back(k.back());
    return pts;
}

// The value is half the stroke's width: constWidth(7) paints a band 14 pixels wide.
auto constWidth(double hw) {
    return [hw](double) { return hw; };
}
auto solid(Col c, double a = 1) {
    return [c, a](double, double, double, double) { return Paint{c, a}; };
}

// ---------------------------------------------------------------- file writers

std::uint8_t toByte(double v, double dither) { return std::uint8_t(std::clamp(int(std::floor(clamp01(v) * 255.0 + dither)), 0, 255)); }

// Writes a JFIF file, 8-bit YCbCr, quality 92; a tiny fixed dither hides banding in gradients.
void writeJpeg(const std::string& path, const Image& img, bool progressive) {
    // Lets the smart pointer close the file when the function is left, also when an exception
    // passes through.
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot create " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. libjpeg's standard one prints a message and exits the process on a fatal error,
    // so such an error does not arrive at the catch in main.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = JDIMENSION(img.w);
    cinfo.image_height = JDIMENSION(img.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so that has to be set before, and fills in the other parameters, so
    // quality, optimisation and progression have to come after or they would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    cinfo.write_JFIF_header = TRUE;
    // Has libjpeg compute Huffman tables for this very picture instead of using the stock ones: a
    // smaller file for an extra pass over the data.
    cinfo.optimize_coding = TRUE;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(std::size_t(img.w) * 3);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const Col c = img.at(x, y);
            // The offset lies between 0.25 and 0.75, around the 0.5 of plain rounding: a level of
            // 100.4 becomes 100 for offsets below 0.6 and 101 otherwise. It depends on the
            // position alone, which keeps the output repeatable, and is shared by the three
            // channels, so it adds no colour noise.
            const double d = 0.25 + 0.5 * hash2(x, y, 7);
            row[std::size_t(x) * 3 + 0] = toByte(c.r, d);
            row[std::size_t(x) * 3 + 1] = toByte(c.g, d);
            row[std::size_t(x) * 3 + 2] = toByte(c.b, d);
        }
        JSAMPROW rows[1] = {row.data()};
        // Rows go in from top to bottom, one per call; libjpeg expects all image_height of them
        // before jpeg_finish_compress.
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// Little-endian byte writer for the Windows formats.
struct Bytes {
    // The file is built up in memory first, so sizes and offsets can be taken from v.size() before
    // anything is written.
    std::vector<std::uint8_t> v;
    void u8(unsigned x) { v.push_back(std::uint8_t(x)); }
    // The low byte goes first, and the comma operator guarantees that order: u16(0x1234) appends
    // 34 12.
    void u16(unsigned x) { u8(x & 255), u8((x >> 8) & 255); }
    void u32(std::uint32_t x) { u16(x & 0xFFFF), u16(x >> 16); }
    void save(const std::string& path) const {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
        // A stream that could not be opened is in a failed state too, so this one test also
        // catches a missing folder.
        if (!f) throw std::runtime_error("cannot write " + path);
    }
};

void infoHeader(Bytes& b, int w, int h, int bits, std::uint32_t imageSize) {
    // The 40-byte BITMAPINFOHEADER: its own size, width, height, one plane, depth, no compression,
    // data size, 2835 pixels per metre (72 dpi) both ways and two colour counts. A colour count of
    // 0 stands for the full palette, so a 4-bit image must bring 16 entries and an 8-bit one 256.
    b.u32(40), b.u32(std::uint32_t(w)), b.u32(std::uint32_t(h)), b.u16(1), b.u16(unsigned(bits));
    b.u32(0), b.u32(imageSize), b.u32(2835), b.u32(2835), b.u32(0), b.u32(0);
}

// 24-bit bottom-up BMP.
void writeBmp(const std::string& path, const std::vector<std::array<std::uint8_t, 3>>& rgb, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as
    // 16, while 32 pixels take 96 and need no padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    const auto size = std::uint32_t(stride * h);
    Bytes b;
    // The file header: signature, total size, a reserved field and the offset of the pixels, 54
    // bytes in, after the 14-byte and 40-byte headers. A 32 x 16 picture comes to 54 + 1536 = 1590
    // bytes.
    b.u8('B'), b.u8('M'), b.u32(14 + 40 + size), b.u32(0), b.u32(14 + 40);
    infoHeader(b, w, h, 24, size);
    // A positive height means the bottom row is stored first, so the rows are written backwards.
    // Within a pixel the order is blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const auto& p = rgb[std::size_t(y * w + x)];
            b.u8(p[2]), b.u8(p[1]), b.u8(p[0]);
        }
        for (int i = w * 3; i < stride; ++i) b.u8(0);
    }
    b.save(path);
}

// One icon image: palette indices (row 0 at the top) and the transparency mask.
struct IconImage {
    // 4 or 8. writeIco packs two pixels to a byte for anything but 8, and the palette must hold
    // the full 16 or 256 colours.
    int bits;
    std::vector<std::array<std::uint8_t, 3>> palette;
    // One entry per pixel in the same row order as transparent. writeIco reads 32 * 32 of both
    // without checking their length.
    std::vector<int> index;
    std::vector<bool> transparent;
};

void writeIco(const std::string& path, const std::vector<IconImage>& images) {
    constexpr int N = 32;
    std::vector<Bytes> blobs;
    for (const IconImage& im : images) {
        // Bytes per row of colour data, padded to four: 32 for 8 bits, 16 for 4 bits. A mask row
        // of 32 single bits fills its four bytes exactly.
        const int xorStride = (N * im.bits / 8 + 3) / 4 * 4, andStride = 4;
        Bytes b;
        // The header of an icon image gives twice the real height, because the colour rows and the
        // mask rows count together.
        infoHeader(b, N, 2 * N, im.bits, std::uint32_t((xorStride + andStride) * N));
        for (const auto& c : im.palette) b.u8(c[2]), b.u8(c[1]), b.u8(c[0]), b.u8(0);
        for (int y = N - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(std::size_t(xorStride), 0);
            for (int x = 0; x < N; ++x) {
                // A masked pixel must be black, index 0 in both palettes, since the classic way of
                // drawing icons combines the colour with the screen by XOR; another colour there
                // would tint the background.
                const int i = im.transparent[std::size_t(y * N + x)] ? 0 : im.index[std::size_t(y * N + x)];
                if (im.bits == 8) row[std::size_t(x)] = std::uint8_t(i);
                else row[std::size_t(x / 2)] |= std::uint8_t(x % 2 ? i : i << 4);
            }
            for (auto v : row) b.u8(v);
        }
        for (int y = N - 1; y >= 0; --y) {
            std::uint32_t bitsRow = 0;
            for (int x = 0; x < N; ++x)
                if (im.transparent[std::size_t(y * N + x)]) bitsRow |= 1u << (31 - x);
            // The leftmost pixel sits in the highest bit and must end up in the first byte, so the
            // bytes go out high to low. Bytes::u32 would write them the other way round and
            // shuffle the mask in groups of eight pixels.
            b.u8(bitsRow >> 24), b.u8((bitsRow >> 16) & 255), b.u8((bitsRow >> 8) & 255), b.u8(bitsRow & 255);
        }
        blobs.push_back(b);
    }
    Bytes out;
    out.u16(0), out.u16(1), out.u16(unsigned(images.size()));
    // Image data begins after the 6-byte header and one 16-byte directory entry per image, at 38
    // for two images. The 4-bit image takes 40 + 64 + 640 = 744 bytes, so the second one starts at
    // 782.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Width, height, number of colours, reserved. The colour count has one byte only, and 0
        // stands for 256.
        out.u8(N), out.u8(N), out.u8(images[i].bits == 4 ? 16 : 0), out.u8(0);
        out.u16(1), out.u16(unsigned(images[i].bits)), out.u32(std::uint32_t(blobs[i].v.size())), out.u32(offset);
        offset += std::uint32_t(blobs[i].v.size());
    }
    // The blobs must follow in the order of the directory, because the offsets were added up in
    // that order.
    for (const Bytes& b : blobs) out.v.insert(out.v.end(), b.v.begin(), b.v.end());
    out.save(path);
}

// ---------------------------------------------------------------- fractals

// Smooth escape count of z -> z^2 + c (negative inside), with the distance estimate.
double escape(std::complex<double> z, std::complex<double> c, int maxIt, double& dist, std::complex<double> dz = {0, 0},
              bool mandel = true) {
    for (int i = 0; i < maxIt; ++i) {
        // The derivative uses the old z, so it must be updated before z is. The added 1 belongs to
        // the derivative by c (Mandelbrot, starting from 0); a Julia set follows the derivative by
        // the starting point, with dz = 1 at first and nothing added.
        dz = 2.0 * z * dz + (mandel ? 1.0 : 0.0);
        z = z * z + c;
        const double m = std::norm(z);
        // m is the squared size, so the limit is |z| > 10^4. Such a generous limit makes both the
        // smooth count and the distance estimate more accurate.
        if (m > 1e8) {
            const double az = std::sqrt(m);
            // In units of the complex plane. Callers divide it by the plane size of one pixel, so
            // glows and lines keep their width in pixels whatever the zoom.
            dist = az * std::log(az) / std::abs(dz);
            // Takes off the part of the last step that overshot the limit, which turns whole
            // counts into a continuous value: leaving at i = 9 with |z| = 20000 gives 10 - 3.31 =
            // 6.69.
            return i + 1 - std::log2(std::log(az));
        }
    }
    // Out of iterations: the point counts as inside, and callers test for the negative count
    // before they use dist or a logarithm.
    dist = 0;
    return -1;
}

// "Fractal 7": a Mandelbrot spiral in sea blue and copper, its filaments glowing ivory.
Image fractal7(int w, int h) {
    // width is the span of the complex plane across the picture and px the share of one pixel,
    // 3.75e-6 at 640 pixels.
    const double width = 0.0024, px = width / w;
    // The centre is a base point moved 70 pixels to the right and 118 up, with pixels of 0.0032 /
    // 640, a coarser scale than the px used for drawing.
    const double cx = -0.743643887037151 + 70 * 0.0032 / 640, cy = 0.131825904205330 - 118 * 0.0032 / 640;
    return render(w, h, 3, [&](double x, double y) {
        const std::complex<double> c(cx + (x - w / 2.0) * px, cy + (y - h / 2.0) * px);
        double dist = 0;
        const double mu = escape(0, c, 3000, dist);
        // Must come before the logarithm below, which has no value for the -1 of an inside point.
        if (mu < 0) return hex(0x1A0C05);
        const double t = std::log(mu) * 0.55 + 0.1;
        const Col base = cosPalette(t, {0.5, 0.5, 0.5}, {0.5, 0.45, 0.4}, {1.0, 1.0, 1.0}, {0.0, 0.12, 0.25});
        // Depends on the distance in pixels: 1 on the set itself, 0.55 one pixel away and 0.05 at
        // five pixels, so filaments thinner than a pixel still show as light lines.
        const double glow = std::exp(-dist / px * 0.6);
        return mix(base * (0.55 + 0.45 * (1 - glow)), hex(0xFFF3D6), glow * 0.85);
    });
}

// "Fractal 5": a Julia set seen by its distance field: violet dusk with electric teal and gold filaments.
Image fractal5(int w, int h) {
    const std::complex<double> c(-0.8, 0.156);
    const double width = 2.7, px = width / w;
    return render(w, h, 3, [&](double x, double y) {
        const std::complex<double> z((x - w / 2.0) * px, (y - h / 2.0) * px);
        double dist = 0;
        // For a Julia set c is fixed and the pixel supplies the starting z, hence a starting
        // derivative of 1 and no added term.
        const double mu = escape(z, c, 1200, dist, {1, 0}, false);
        if (mu < 0) return hex(0xFFF0C0);
        // The logarithm spreads the crowded distances near the set; the tiny addend keeps it
        // finite if the distance comes out as zero.
        const double d = std::log(dist / px + 1e-9);
        // Maps logarithms from -2.5 to 6 onto the ramp, that is distances from about 0.08 to 400
        // pixels: ivory at the filaments, near black far away. ramp() clamps whatever lies beyond.
        const Col base = ramp({hex(0xFFF6DA), hex(0xFFB347), hex(0xE0457B), hex(0x2EC4B6), hex(0x3A1C71), hex(0x0D0221)}, (d + 2.5) / 8.5);
        return base * (0.88 + 0.12 * std::cos(mu * 0.45));
    });
}

// ---------------------------------------------------------------- "KPT5-7": glossy spheres

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero. The ray code below counts on directions of length 1.
V3 norm3(V3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }
V3 reflect(V3 d, V3 n) { return d - n * (2 * dot(d, n)); }

struct Sphere {
    V3 c;
    double r;
    Col col;
    // Share of reflection when looked at head-on; kptTrace raises it towards 1 at the rim.
    double mirror;
};

// Sky of the scene: a sunset gradient with a faint Mandelbrot nebula, as the plug-ins loved.
Col kptSky(V3 d) {
    // d is a viewing direction, so a mirrored ray sees the same sky. The ramp starts a little
    // above its first colour at the horizon and reaches the last one at d.y = 0.575.
    const double e = clamp01(d.y * 1.6 + 0.08);
    Col c = ramp({hex(0xFF9A3C), hex(0xE8457A), hex(0x7A2A9A), hex(0x1B1450)}, e);
    std::complex<double> z(0, 0), cc(-0.77 + d.x * 0.55, 0.12 + d.y * 0.55);
    double dist = 0;
    const double mu = escape(z, cc, 200, dist);
    if (mu > 0) c = c + hex(0x9FE8FF) * (0.18 * std::exp(-dist * 60.0) * e);
    const V3 sun = norm3({-0.45, 0.22, 1});
    // Directions facing away from the sun are cut to 0. Without that, the even powers below would
    // paint a second sun on the opposite side.
    const double s = std::max(0.0, dot(d, sun));
    // The same cosine with two exponents: 400 leaves a small hard disc, 12 a wide halo around it.
    return c + hex(0xFFE6B0) * (std::pow(s, 400) * 1.2 + std::pow(s, 12) * 0.25);
}

Col kptTrace(V3 o, V3 d, const std::vector<Sphere>& spheres, int depth) {
    double best = 1e30;
    const Sphere* hit = nullptr;
    for (const Sphere& s : spheres) {
        const V3 oc = o - s.c;
        // With d of length 1 the quadratic for the hit is t^2 + 2bt + c = 0. A ray from (0, 1.15,
        // -3.2) along +z meets the big sphere with b = -6.4 and disc = 1.3225, so t = 6.4 - 1.15 =
        // 5.25.
        const double b = dot(oc, d), c = dot(oc, oc) - s.r * s.r, disc = b * b - c;
        if (disc < 0) continue;
        const double t = -b - std::sqrt(disc);
        // Only the nearer root counts, and it must lie ahead of the origin; the small threshold
        // keeps a reflected ray from hitting the surface it starts on.
        if (t > 1e-6 && t < best) best = t, hit = &s;
    }
    const V3 light = norm3({-0.55, 0.6, -0.5});
    // Returns 1 for full light and 0 for full shade; the darkest sphere wins, as shades are not
    // multiplied together.
    auto shadow = [&](V3 p) {
        double sh = 1;
        for (const Sphere& s : spheres) {
            const V3 oc = p - s.c;
            const double b = dot(oc, light), c = dot(oc, oc) - s.r * s.r;
            // b < 0 means the sphere lies towards the light. The root is the distance of its
            // centre from the light ray, so less r it is the gap by which the ray misses. Dividing
            // by the distance along the ray softens shadows that fall from farther off: full light
            // needs a gap of an eighth of that distance.
            if (b < 0) sh = std::min(sh, smoothstep(0.0, 0.5, (std::sqrt(std::max(0.0, c - b * b + s.r * s.r)) - s.r) / (-b) * 4 + 0.0));
        }
        return sh;
    };
    // The floor is the plane y = 0. Rays that do not point down get a distance so large that they
    // count as missing it.
    const double tPlane = d.y < 0 ? -o.y / d.y : 1e30;
    if (!hit && tPlane > 1e29) return kptSky(d);
    if (hit && best < tPlane) {
        const V3 p = o + d * best, n = norm3(p - hit->c);
        // The start point is lifted a little off the surface so that rounding does not let the
        // sphere shade itself. Full shade still leaves half of the diffuse light.
        const double diff = std::max(0.0, dot(n, light)) * (0.5 + 0.5 * shadow(p + n * 1e-4));
        const double shine = std::pow(std::max(0.0, dot(reflect(d, n), light)), 90);
        // Reflection grows towards the rim: with a mirror value of 0.12 and a cosine of 0.5 it is
        // 0.12 + 0.88 * 0.125 = 0.23, and at a grazing view it reaches 1.
        const double fres = hit->mirror + (1 - hit->mirror) * std::pow(1 - std::max(0.0, -dot(d, n)), 3);
        Col c = hit->col * (0.18 + 0.82 * diff);
        // Each bounce lowers depth by one, and at 0 a surface shows just its own colour. This
        // bounds the recursion between facing spheres.
        if (depth > 0) c = mix(c, kptTrace(p + n * 1e-4, reflect(d, n), spheres, depth - 1), clamp01(fres));
        return c + Col{1, 1, 1} * (shine * 1.3);
    }
    // Glossy floor: a checkerboard with a fractal grain, reflecting the spheres, fading into the haze.
    const V3 p = o + d * tPlane;
    // Floor keeps the tiles equal on both sides of zero, where truncation would make one of double
    // width. Tiles are 1 / 0.9 units wide.
    const bool odd = (int(std::floor(p.x * 0.9)) + int(std::floor(p.z * 0.9))) & 1;
    Col c = odd ? hex(0x2A1458) : hex(0xE6DAF0);
    c = c * (0.8 + 0.4 * fbm(p.x * 2, p.z * 2, 91, 4));
    c = c * (0.35 + 0.65 * shadow(p));
    if (depth > 0) c = mix(c, kptTrace(p + V3{0, 1e-4, 0}, reflect(d, {0, 1, 0}), spheres, depth - 1), 0.35);
    // From distance 6 the floor blends into the sky just above the horizon and is gone at 36,
    // which also hides far tiles too small to be sampled cleanly.
    return mix(c, kptSky({d.x, 0.02, d.z}), clamp01((tPlane - 6) / 30));
}

Image kpt57(int w, int h) {
    const std::vector<Sphere> spheres = {
        {{0.0, 1.15, 3.2}, 1.15, hex(0xC8D8FF), 0.55},   // chrome
        {{-2.1, 0.65, 2.4}, 0.65, hex(0xFF3A6E), 0.12},  // candy red
        {{2.0, 0.8, 2.6}, 0.8, hex(0xFFC233), 0.25},     // gold
        {{1.1, 0.35, 1.0}, 0.35, hex(0x2EE6C8), 0.15},   // mint
        {{-0.9, 0.28, 0.9}, 0.28, hex(0x6A4CFF), 0.15},  // violet
    };
    const V3 eye{0, 1.3, -3.2};
    return render(w, h, 3, [&](double x, double y) {
        // Both axes are divided by the height, so spheres stay round at other aspect ratios; v is
        // flipped because the scene has y upwards.
        const double u = (x - w / 2.0) / h, v = (h / 2.0 - y) / h;
        // The -0.12 tilts the view down a little. The last component acts as focal length: a
        // larger one narrows the view.
        const V3 d = norm3({u, v - 0.12, 1.1});
        return kptTrace(eye, d, spheres, 3);
    });
}

// ---------------------------------------------------------------- painted slides

// Paper grain: a fine, slightly fibrous brightness variation.
double grain(double x, double y, int seed) { return 0.55 * fbm(x * 0.08, y * 0.08, seed, 4) + 0.45 * noise(x * 0.6, y * 0.25, seed + 5); }

// A tear line: gentle wander plus small jaggies; t is the distance along the tear in pixels.
double tear(double t, int seed, double amp) {
    // The wander stays within amp either way and the jaggies within 1.1, so with an amp of 14 a
    // torn edge strays at most 15.1 pixels from its line.
    return amp * (fbm(t * 0.012, 0.5, seed, 5) - 0.5) * 2 + 2.2 * (noise(t * 0.45, 3.5, seed + 9) - 0.5);
}

// "Rending": stacked sheets of coloured paper, the top one rent open along a jagged diagonal.
Image rending(int w, int h) {
    struct Sheet {
        P a, dir;  // tear line through a; the sheet lies to the left of dir
        Col col;
        int seed;
    };
    // Listed from bottom to top: each later sheet is laid over the result of the earlier ones.
    const std::vector<Sheet> sheets = {
        {{100, 250}, {0.5, 0.86}, hex(0xE8772E), 11},
        {{190, 190}, {0.62, 0.78}, hex(0xF3E6C8), 23},
        {{300, 0}, {0.35, 1}, hex(0x1F6F78), 37},
    };
    const P ripA{-20, 330}, ripB{470, 10};
    const P ripDir = (ripB - ripA) * (1 / len(ripB - ripA));
    const double ripLen = len(ripB - ripA);
    return render(w, h, 3, [&](double x, double y) {
        const P q{x, y};
        Col c = hex(0x1B1F3B) * (0.85 + 0.3 * grain(x, y, 3));
        for (const Sheet& s : sheets) {
            const P d = s.dir * (1 / len(s.dir));
            const double t = (q - s.a).x * d.x + (q - s.a).y * d.y;
            // Signed distance from the torn edge in pixels, positive on the sheet. d has unit
            // length, so the rim and shadow widths below are pixels too.
            const double side = (q - s.a).x * d.y - (q - s.a).y * d.x - tear(t, s.seed, 14);
            // Beyond the edge the sheet throws a shadow on what lies beneath: brightness 0.55 at
            // the edge, 0.83 four pixels away. Next comes a white rim of 1.6 to 4.1 pixels where
            // the paper core shows, then the sheet itself.
            if (side < 0) c = c * (1 - 0.45 * std::exp(side / 4.0));
            else if (side < 1.6 + 2.5 * noise(t * 0.3, 1, s.seed)) c = hex(0xFBF7EE) * (0.92 + 0.08 * grain(x, y, s.seed));
            else c = s.col * (0.86 + 0.22 * grain(x, y, s.seed));
        }
        // The top sheet with its rip: a lens-shaped gap with two independently torn edges.
        const P rq = q - ripA;
        const double t = rq.x * ripDir.x + rq.y * ripDir.y, u = rq.x * ripDir.y - rq.y * ripDir.x;
        // Half the width of the gap: zero at both ends of the rip and 60 pixels in the middle. The
        // max guards pow, which has no value for the slightly negative sine that rounding can
        // produce at the end.
        const double open = 60 * std::pow(std::max(0.0, std::sin(kPi * clamp01(t / ripLen))), 1.3);
        // Shared by both edges, so the rip winds as a whole; the separate seeds in the next line
        // then make the edges differ.
        const double wander = 18 * std::sin(t * 0.011) + tear(t, 51, 10);
        const double upper = wander + open + tear(t, 61, 6), lower = wander - open - tear(t, 71, 6);
        // Depth inside the gap, measured to the nearer edge. When positive, the sheets below show
        // through, darkest at the edge; when negative, its size is the distance from the gap and
        // picks rim or red paper.
        const double inside = std::min(upper - u, u - lower);
        if (inside > 0) return c * (1 - 0.55 * std::exp(-inside / 6.0));
        const double rim = 1.8 + 3.0 * noise(t * 0.25, u > wander ? 2.0 : 7.0, 81);
        if (-inside < rim) return hex(0xFFFBF2) * (0.9 + 0.1 * grain(x, y, 4));
        return hex(0xB3122E) * (0.85 + 0.2 * grain(x, y, 5)) * (1.08 - 0.25 * (x + y) / (w + h));
    });
}

// "Marker 5": bold translucent marker strokes on white paper, streaky, darker where they overlap.
Image marker5(int w, int h) {
    Canvas cv(w, h, 3);
    cv.shade([](double x, double y) { return hex(0xFBF8F1) * (0.97 + 0.03 * grain(x, y, 8)); });
    const std::vector<Col> inks = {hex(0xFF2E88), hex(0x12B5E8), hex(0xFFD21F), hex(0x7ED321), hex(0xFF7A1A), hex(0x8E44FF)};
    Rng rng(5);
    for (int i = 0; i < 8; ++i) {
        // The language evaluates values inside braces from left to right, so the sequence of draws
        // for these points is fixed.
        const P a{rng.range(-30, w * 0.5), rng.range(20, h - 20)};
        const P d{rng.range(w * 0.5, w + 30), rng.range(20, h - 20)};
        const P b{rng.range(0, w), rng.range(-60, h + 60)}, c{rng.range(0, w), rng.range(-60, h + 60)};
        // Eight strokes share six inks, so the last two repeat the first two colours.
        const Col ink = inks[std::size_t(i) % inks.size()];
        const double hw = rng.range(9, 17);
        const int seed = 100 + i;
        cv.stroke(bezier(a, b, c, d, 96), constWidth(hw), [&](double along, double across, double, double) {
            // The noise changes faster across the stroke than along it, which draws it out into
            // streaks in the direction of travel.
            const double streak = 0.78 + 0.22 * noise(across * 7 + 20, along * 3, seed);
            const double edge = 1 + 0.35 * smoothstep(0.72, 1.0, std::abs(across));
            // The last 14 percent of the stroke loses ink unevenly, down to half, like a marker
            // running dry.
            const double dry = 1 - 0.5 * smoothstep(0.86, 1.0, along) * noise(across * 12, along * 40, seed + 1);
            // Weak ink is mixed with white rather than made translucent: under Multiply white
            // leaves the paper alone, while overlapping colours darken each other.
            return Paint{mix(Col{1, 1, 1}, ink, clamp01(streak * edge * 0.9)), dry * 0.95};
        }, Blend::Multiply);
    }
    return cv.finish();
}

// A feather: a tapered stroke, light along its quill.
void feather(Canvas& cv, P root, double angle, double length, double width, Col col) {
    const P tip = root + P{std::cos(angle), std::sin(angle)} * length;
    // Turned by 0.08 radians from the tip's direction and used for both inner control points,
    // which bends the feather slightly to one side.
    const P mid = root + P{std::cos(angle + 0.08), std::sin(angle + 0.08)} * (length * 0.5);
    // width is a half width. The stroke starts at 0.55 of it, is widest at 44 percent of the
    // length and ends at 0.35.
    cv.stroke(bezier(root, mid, mid, tip, 12), [width](double a) { return width * (0.35 + 0.65 * std::sin(kPi * std::min(1.0, a * 0.9 + 0.1))); },
              [col](double, double across, double, double) { return Paint{col * (1 + 0.25 * (1 - std::abs(across))), 1}; });
}

// "Icarus": a winged figure against a blazing sun above an evening sea, feathers drifting down.
Image icarus(int w, int h) {
    Canvas cv(w, h, 3);
    // Horizon, sun and figure are given in pixels for a 450 x 338 picture, so another size would
    // need new numbers here.
    const double horizon = 228;
    const P sun{292, 96};
    cv.shade([&](double x, double y) {
        if (y < horizon) {
            const Col sky = ramp({hex(0x1A2A5E), hex(0x59407A), hex(0xC4576A), hex(0xF59E4C), hex(0xFFD98A)}, y / horizon);
            return sky + hex(0xFFB060) * (0.5 * std::exp(-len(P{x, y} - sun) / 70));
        }
        // 0 at the horizon and 1 at the lower edge; waves, glitter and colours of the sea all take
        // their perspective from it.
        const double depth = (y - horizon) / (h - horizon);
        Col sea = ramp({hex(0xE08A5A), hex(0x5A3E6E), hex(0x1C2448), hex(0x0C1228)}, std::pow(depth, 0.6));
        // Dividing by the depth packs the waves towards the horizon: the horizontal factor is 0.8
        // there and 0.073 at the bottom.
        const double wave = noise(x * 0.08 / (0.1 + depth), y * 0.9 / (0.1 + depth), 12);
        // The sun's path on the water is a bell curve whose half width grows from 18 pixels at the
        // horizon to 138 at the bottom.
        const double path = std::exp(-std::pow((x - sun.x) / (18 + 120 * depth), 2));
        sea = sea + hex(0xFFD9A0) * (path * smoothstep(0.55, 0.85, wave) * (1.1 - depth));
        return sea * (0.9 + 0.2 * wave);
    });
    // Sun disc, halo and faint rays.
    Rng rng(6);
    for (int i = 0; i < 28; ++i) {
        const double a = 2 * kPi * i / 28 + rng.range(-0.05, 0.05), l = rng.range(120, 230);
        // The rays taper and fade to nothing, and Screen only ever lightens the sky under them.
        cv.stroke({sun, sun + P{std::cos(a), std::sin(a)} * l}, [](double t) { return 5 * (1 - t) + 0.3; },
                  [](double t, double, double, double) { return Paint{hex(0xFFE7B0), 0.10 * (1 - t)}; }, Blend::Screen);
    }
    // The halo comes before the disc, so the disc covers it and keeps its own colour.
    cv.spot(sun, 48, 40, hex(0xFFC870), 0.35, Blend::Screen);
    cv.spot(sun, 40, 2, hex(0xFFF6DC), 1.0);
    // Distant cliffs on the horizon.
    std::vector<P> cliff = {{-5, horizon + 1}};
    // The max keeps pow from a negative base at the last point. The outline is closed one pixel
    // below the horizon, so no strip of sky shows under the rock.
    for (double x = -5; x <= 130; x += 5) cliff.push_back({x, horizon - 34 * std::pow(std::max(0.0, 1 - x / 130), 0.6) - 5 * noise(x * 0.1, 0, 14)});
    cliff.push_back({130, horizon + 1});
    cv.polygon(cliff, [](double, double) { return Paint{hex(0x2C1E3A), 1}; });
    // The figure: body, head and two spread wings of feathers, dark against the glow.
    const Col dark = hex(0x2A1726);
    const P body{238, 128};
    cv.stroke({body + P{-9, -10}, body + P{9, 12}}, constWidth(4.2), solid(dark));
    cv.stroke({body + P{8, 11}, body + P{10, 27}}, constWidth(2.0), solid(dark));
    cv.stroke({body + P{6, 12}, body + P{20, 22}}, constWidth(2.0), solid(dark));
    cv.spot(body + P{-12, -15}, 4.6, 0.3, dark, 1);
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 11; ++i) {
            // With y down, negative angles point up. The left wing fans from -2.2 to -3.3 radians
            // and the right one from -0.55 to 0.55, before the turn of 0.2 added below; the
            // feathers shorten from 44 to 18 pixels.
            const double spread = side < 0 ? -2.2 - 0.11 * i : -0.55 + 0.11 * i;
            const P root = body + P{-2.0 + side * (2 + i * 1.8), -4.0 - i * 0.9 * (side < 0 ? 1 : -0.2)};
            feather(cv, root, spread + (side < 0 ? -0.2 : 0.2), 44 - i * 2.6, 3.4, dark);
        }
    // Feathers falling towards the sea.
    for (int i = 0; i < 9; ++i) {
        const P p{rng.range(150, 330), rng.range(160, 300)};
        feather(cv, p, rng.range(0, 2 * kPi), rng.range(8, 14), 1.6, mix(dark, hex(0xF2C9A0), rng.range(0.2, 0.6)));
    }
    return cv.finish();
}

// "Untitled 44": two soft, glowing colour fields over deep maroon, brushed horizontally.
Image untitled44(int w, int h) {
    auto field = [](double x, double y, double x0, double y0, double x1, double y1, int seed) {
        const double ragged = 6 * (fbm(x * 0.03, y * 0.03, seed, 4) - 0.5);
        // The largest of the four overshoots is negative inside the rectangle and positive
        // outside. Up to 3 pixels of noise either way make its border uneven.
        const double d = std::max({x0 - x, x - x1, y0 - y, y - y1}) + ragged;
        // Full strength from 10 pixels inside the border, nothing from 6 pixels outside: a glowing
        // edge instead of a cut one.
        return 1 - smoothstep(-10, 6, d);
    };
    return render(w, h, 2, [&](double x, double y) {
        // The noise runs about six times faster down than across, which stretches it into
        // horizontal brush marks.
        const double brush = fbm(x * 0.012, y * 0.07, 31, 5);
        Col c = mix(hex(0x3E0F14), hex(0x6B1C20), 0.4 + 0.6 * fbm(x * 0.006, y * 0.01, 33, 4));
        // Each mix covers the result of the one before, so the order is ground, upper field, lower
        // field and last the faint glow within the upper field.
        c = mix(c, mix(hex(0xE8742C), hex(0xF7A542), fbm(x * 0.01, y * 0.03, 35, 4)), field(x, y, 36, 30, w - 36, 188, 41));
        c = mix(c, mix(hex(0xA3211F), hex(0xC23A26), fbm(x * 0.01, y * 0.03, 37, 4)), field(x, y, 36, 214, w - 36, h - 34, 43));
        c = mix(c, hex(0xFFD27A), 0.22 * field(x, y, 60, 62, w - 60, 150, 45) * fbm(x * 0.02, y * 0.05, 47, 3));
        return c * (0.93 + 0.12 * brush);
    });
}

// Whale outline along a gently waving spine: spine(u) and half-thickness above/below.
struct Whale {
    P head;
    double length, wave;
    // u runs from 0 at the head to 1 at the tail. x grows evenly with u, which lets the shader in
    // whaleSine get u back from a pixel's x.
    P spine(double u) const { return head + P{u * length, wave * std::sin(2 * kPi * (0.75 * u - 0.1))}; }
    // The small exponent on u gives a blunt head, the larger one on 1 - u a long thin tail. Both
    // halves are zero at either end, so the outlines meet there. u must stay in 0..1, because pow
    // has no value for a negative base here.
    double upper(double u) const { return length * 0.13 * std::pow(u, 0.45) * std::pow(1 - u, 1.4) * 1.9; }
    double lower(double u) const { return length * 0.16 * std::pow(u, 0.35) * std::pow(1 - u, 1.6) * 2.0; }
};

// "Whale Sine": a humpback gliding along a sine wave through layered light-blue sine ribbons.
Image whaleSine(int w, int h) {
    Canvas cv(w, h, 3);
    cv.shade([&](double x, double y) {
        Col c = ramp({hex(0x5FD3E0), hex(0x1C8BB0), hex(0x0E4A78), hex(0x071B3A)}, y / h);
        // Two slanted sine patterns multiplied give irregular bands. Negative products are cut off
        // before the cube, which would keep their sign and darken the water.
        const double ray = std::pow(std::max(0.0, std::sin((x - y * 0.35) * 0.045) * std::sin((x - y * 0.3) * 0.021)), 3);
        return c + hex(0xBFF6FF) * (0.14 * ray * (1 - y / h));
    });
    for (int i = 0; i < 9; ++i) {
        std::vector<P> path;
        const double y0 = 40 + i * 34, amp = 12 + 6 * (i % 3), k = 0.012 + 0.002 * (i % 4), ph = i * 1.3;
        // Starts and ends 10 pixels outside the picture, so the round ends of the ribbons stay out
        // of sight.
        for (double x = -10; x <= w + 10; x += 3) path.push_back({x, y0 + amp * std::sin(k * x + ph)});
        const Col col = ramp({hex(0xE6FFFF), hex(0x7FE7F0), hex(0x3FA9D6)}, i / 8.0);
        cv.stroke(path, constWidth(2.0 + (i % 3) * 1.5), [col](double, double across, double, double) {
            // The strength is a parabola across the ribbon, 0.35 in the middle and 0 at both
            // edges.
            return Paint{col, 0.35 * (1 - across * across)};
        }, Blend::Screen);
    }
    const Whale wh{{70, 188}, 300, 16};
    std::vector<P> outline;
    // The outline runs along the back from head to tail, round the fluke and back along the belly.
    // This order matters, since the even-odd fill would leave holes in a path that crosses itself.
    for (int i = 0; i <= 120; ++i) {
        const double u = i / 120.0;
        outline.push_back(wh.spine(u) - P{0, wh.upper(u)});
    }
    const P tail = wh.spine(1.0);
    for (const P& p : {P{22, -30}, P{40, -36}, P{30, -14}, P{14, 0}, P{30, 14}, P{40, 34}, P{22, 28}}) outline.push_back(tail + p * 0.9);
    for (int i = 120; i >= 0; --i) {
        const double u = i / 120.0;
        outline.push_back(wh.spine(u) + P{0, wh.lower(u)});
    }
    cv.polygon(outline, [&](double x, double y) {
        const double u = clamp01((x - wh.head.x) / wh.length);
        const P s = wh.spine(u);
        // Runs from -1 at the back to 1 at the belly, whatever the local thickness. The lower
        // limit of one pixel covers head and tail, where the thickness goes to zero.
        const double across = (y - s.y) / std::max(1.0, y < s.y ? wh.upper(u) : wh.lower(u));
        Col c = mix(hex(0x1F3550), hex(0x0B1626), clamp01(-across));
        if (across > 0.25) c = mix(c, hex(0x9DB7C8), smoothstep(0.25, 0.7, across) * (1 - u));
        // Throat grooves: the high power leaves thin lines, and the two smoothsteps confine them
        // to the lower half of the front; the second one has its edges reversed and fades out from
        // u = 0.2 to 0.6.
        const double groove = std::pow(std::abs(std::sin(across * 22)), 8) * smoothstep(0.3, 0.5, across) * smoothstep(0.6, 0.2, u);
        return Paint{c * (1 - 0.3 * groove) + hex(0x79E2F2) * (0.25 * smoothstep(-0.5, -1.0, across)), 1};
    });
    // Pectoral fin, eye and a trail of bubbles rising on a sine.
    const P fin = wh.spine(0.3) + P{0, wh.lower(0.3) * 0.6};
    cv.polygon({fin, fin + P{38, 34}, fin + P{50, 44}, fin + P{30, 22}, fin + P{18, 4}}, [](double, double y) {
        return Paint{mix(hex(0x8FAABD), hex(0x1A2D45), clamp01((y - 200) / 40)), 1};
    });
    cv.spot(wh.spine(0.12) + P{0, 6}, 2.2, 0.4, hex(0x050A12), 1);
    Rng rng(8);
    for (int i = 0; i < 26; ++i) {
        const double t = i / 25.0;
        // The trail climbs from y = 160 to y = 10 while it swings 26 pixels to either side.
        const P c{92 + 26 * std::sin(t * 9), 160 - t * 150};
        const double r = 1.2 + 3.5 * rng.uni();
        cv.stroke(arc(c, r, r, 0, 2 * kPi, 24), constWidth(0.5), solid(hex(0xE6FFFF), 0.75), Blend::Screen);
        cv.spot(c - P{r * 0.35, r * 0.35}, r * 0.25, 0.4, hex(0xFFFFFF), 0.6, Blend::Screen);
    }
    return cv.finish();
}

// "Stairway": a stone staircase climbing between two walls into a warm, hazy light.
Image stairway(int w, int h) {
    Canvas cv(w, h, 3);
    const double f = 300, cx = w / 2.0, cy = h * 0.62;
    const Col light = hex(0xFFF0CF);
    // Pinhole projection with the eye at the origin, y upwards and z into the picture; z must be
    // greater than 0. The point (1, -1.2, 1.5) lands at x = 225 + 200 = 425 and y = 209.6 + 240 =
    // 449.6, below a picture 338 high.
    auto proj = [&](double x, double y, double z) { return P{cx + f * x / z, cy - f * y / z}; };
    // No haze up to z = 2 and nothing but light from 16 on. The last step lies at z = 15.9, so the
    // stairs dissolve instead of ending visibly.
    auto fog = [&](Col c, double z) { return mix(c, light, smoothstep(2.0, 16.0, z)); };
    cv.shade([&](double x, double y) {
        const double r = len(P{x - cx, y - cy * 0.35});
        return mix(light, hex(0xF5C98A), smoothstep(20, 260, r));
    });
    const double rise = 0.18, depth = 0.3, halfW = 1.0, z0 = 1.5;
    const int steps = 48;
    // Walls of coursed stone; each sample finds its place on the wall plane to lay the blocks.
    for (int side = -1; side <= 1; side += 2) {
        const double x = side * halfW, zFar = z0 + steps * depth + depth;
        // The wall's lower edge follows the slope of the stairs but lies 0.3 below the foot of the
        // risers. The steps are painted later and cover the overlap.
        auto foot = [&](double z) { return -1.2 - rise + (z - z0) / depth * rise - 0.3; };
        const std::vector<P> q = {proj(x, foot(0.25), 0.25), proj(x, 8, 0.25), proj(x, 8 + zFar * 0.6, zFar), proj(x, foot(zFar), zFar)};
        const Col wall = side < 0 ? hex(0x6E5A66) : hex(0x8A7276);
        cv.polygon(q, [&](double px, double py) {
            // Reverses proj for a known x: the column gives the depth, and the depth then gives
            // the height. px cannot equal cx on the wall, which stays at least 18 pixels from the
            // centre even at its far end.
            const double z = f * x / (px - cx), y = (cy - py) * z / f;
            const double course = y / 0.22, row = std::floor(course);
            // Alternate courses are shifted by half a block, as in a real bond. For negative rows
            // the remainder is -1, which puts the joints in the same places.
            const double along = z / 0.5 + (int(row) % 2) * 0.5;
            const double edge = std::min(0.5 - std::abs(fract(course) - 0.5), (0.5 - std::abs(fract(along) - 0.5)) * 0.44);
            const double stone = (0.88 + 0.16 * hash2(int(std::floor(along)), int(row), 61 + side)) * (0.95 + 0.08 * noise(px * 0.3, py * 0.3, 62));
            const double lit = 0.75 + 0.25 * smoothstep(-1.5, 3.0, y - z * 0.6);
            return Paint{fog(wall * stone * lit * (1 - 0.4 * (1 - smoothstep(0.03, 0.07, edge))), z), 1};
        });
    }
    // From the farthest step to the nearest, so that nearer steps paint over those behind them;
    // there is no depth test.
    for (int k = steps; k >= 0; --k) {
        const double z = z0 + k * depth, y = -1.2 + k * rise;
        const std::vector<P> riser = {proj(-halfW, y - rise, z), proj(halfW, y - rise, z), proj(halfW, y, z), proj(-halfW, y, z)};
        const std::vector<P> tread = {proj(-halfW, y, z), proj(halfW, y, z), proj(halfW, y, z + depth), proj(-halfW, y, z + depth)};
        cv.polygon(riser, [&](double px, double py) {
            return Paint{fog(hex(0x7D6658) * (0.9 + 0.15 * noise(px * 0.2, py * 0.2, k)), z), 1};
        });
        cv.polygon(tread, [&](double px, double py) {
            const double shade = 0.84 + 0.12 * noise(px * 0.15, py * 0.5, k + 200);
            return Paint{fog(hex(0xE9DCC6) * shade, z), 1};
        });
        // A light line on the front edge of the step. Its half width is 0.6 for the nearest one
        // and shrinks with distance until it stops at 0.3 from z = 3 on.
        cv.stroke({proj(-halfW, y, z), proj(halfW, y, z)}, constWidth(std::max(0.3, 0.9 / z)), solid(fog(hex(0xFFF8EA), z), 0.8));
    }
    // Soft light pouring down the stairs.
    cv.filter([&](double x, double y, Col c) {
        // The reversed edges make the beam strongest at the top and fade it out at the bottom. The
        // filter adds light to finished colours, so it has to follow the walls and the steps.
        const double beam = std::exp(-std::pow((x - cx) / 90, 2)) * smoothstep(h, 0, y);
        return c + hex(0xFFE2A8) * (0.18 * beam);
    });
    return cv.finish();
}

// "Untitled 59": a calm geometric composition of circles, arcs and bars on warm paper.
Image untitled59(int w, int h) {
    Canvas cv(w, h, 3);
    cv.shade([](double x, double y) { return hex(0xF1E6D2) * (0.96 + 0.05 * grain(x, y, 59)); });
    // The colour is captured by value because the returned painter is used after this call has
    // ended.
    auto flat = [](Col c) { return [c](double x, double y) { return Paint{c * (0.95 + 0.07 * grain(x, y, 60)), 1}; }; };
    auto disc = [](P c, double r, double a0 = 0, double a1 = 2 * kPi) {
        std::vector<P> pts = arc(c, r, r, a0, a1, 160);
        // A partial arc gets the centre as an extra point, which turns it into a pie slice. A full
        // circle must not, or a cut would run from its rim to the middle.
        if (a1 - a0 < 2 * kPi - 1e-9) pts.push_back(c);
        return pts;
    };
    cv.polygon({{0, 238}, {double(w), 238}, {double(w), double(h)}, {0, double(h)}}, flat(hex(0x27364F)));
    // The shapes are stacked: full ochre disc, its lower half in red (angles 0 to pi point down),
    // then a smaller disc in the colour of the paper that turns the lot into a ring.
    cv.polygon(disc({150, 168}, 112), flat(hex(0xE0A43A)));
    cv.polygon(disc({150, 168}, 112, 0, kPi), flat(hex(0xC8553D)));
    cv.polygon(disc({150, 168}, 56), flat(hex(0xF1E6D2)));
    cv.polygon({{292, 40}, {332, 40}, {332, 300}, {292, 300}}, flat(hex(0x2F8F83)));
    // Two half discs whose centres lie 8 pixels apart, which leaves a gap between their straight
    // sides.
    cv.polygon(disc({372, 96}, 46, kPi * 0.5, kPi * 1.5), flat(hex(0x27364F)));
    cv.polygon(disc({380, 96}, 46, -kPi * 0.5, kPi * 0.5), flat(hex(0xC8553D)));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) cv.spot({362.0 + j * 16, 190.0 + i * 16}, 3.2, 0.2, hex(0x1E1E24), 1);
    cv.stroke({{20, 28}, {430, 28}}, constWidth(0.8), solid(hex(0x1E1E24)));
    cv.stroke({{260, 20}, {420, 320}}, constWidth(1.0), solid(hex(0x1E1E24)));
    cv.stroke(arc({150, 168}, 134, 134, kPi * 1.1, kPi * 1.8, 120), constWidth(1.0), solid(hex(0x1E1E24)));
    return cv.finish();
}

// The motif that "Impression 3" paints: sky, far trees, a lily pond with reflections.
double pondShore(double x, int h) { return h * 0.42 + 10 * std::sin(x * 0.02) + 8 * fbm(x * 0.02, 1, 301, 3); }

Col pondLand(double x, double y, int h) {
    if (y < h * 0.30) {
        const double cloud = smoothstep(0.42, 0.7, fbm(x * 0.01, y * 0.025, 303, 5));
        return mix(ramp({hex(0x5B7FC4), hex(0x9DB6DE), hex(0xF0C8C8)}, y / (h * 0.3)), mix(hex(0xFFF4E8), hex(0xF6C9D8), y / (h * 0.3)), cloud * 0.85);
    }
    const double treeTop = h * 0.30 - 40 * fbm(x * 0.015, 2, 305, 4);
    if (y < treeTop) return mix(hex(0x9DB6DE), hex(0xE7C9D6), 0.5);
    return ramp({hex(0x1F3F35), hex(0x3F6E45), hex(0x7FA655), hex(0xC9D77A)}, fbm(x * 0.04, y * 0.06, 307, 4) * 1.1 - 0.25 * (y - treeTop) / (h * 0.15));
}

Col pondScene(double x, double y, int h) {
    const double shore = pondShore(x, h);
    // An arched footbridge over the water, its deck and railing in green.
    const double bx = (x - 250) / 150, deck = h * 0.56 - 34 * (1 - bx * bx);
    if (std::abs(bx) < 1) {
        // A handrail 22 pixels above the deck, and posts between the two every 13 pixels, each
        // about 3 pixels wide. The bridge is tested first because it stands in front of land and
        // water.
        const bool rail = (std::abs(y - (deck - 22)) < 2.2) || (y > deck - 22 && y < deck && fract(x / 13) < 0.22);
        if (std::abs(y - deck) < 4.5 || rail) return mix(hex(0x3F7A5C), hex(0x8BC09A), noise(x * 0.2, y * 0.2, 321));
    }
    if (y < shore) return pondLand(x, y, h);
    // Water: mirrored sky and trees, broken by ripples, with lily pads and blossoms.
    const double rip = 6 * std::sin(y * 0.35 + 3 * fbm(x * 0.02, y * 0.05, 309, 3));
    // Mirrors the row at the shoreline. Near the bottom the mirrored row can lie above the
    // picture: with the shore at 150, row 338 maps to -38, which is held at 0.
    Col c = mix(pondLand(x + rip, std::max(0.0, 2 * shore - y), h) * 0.8, hex(0x2B4F8A), 0.4);
    // The second term raises the value towards the viewer, so lily pads grow denser in the
    // foreground.
    const double pad = fbm(x * 0.025, y * 0.09, 311, 4) + 0.2 * (y - shore) / (h - shore);
    if (pad > 0.66) c = mix(hex(0x4E8A3E), hex(0x8DBF5A), fbm(x * 0.1, y * 0.1, 313, 3));
    // Blossoms appear only on pads, in about 40 percent of the 26 x 16 pixel cells; the noise then
    // gives them uneven shapes instead of rectangles.
    if (pad > 0.7 && hash2(int(x / 26), int(y / 16), 315) > 0.6 && noise(x * 0.25, y * 0.35, 317) > 0.6)
        c = mix(hex(0xF7A8C4), hex(0xFFF0F4), noise(x * 0.5, y * 0.5, 319));
    return c;
}

// "Impression 3": the pond painted in short impressionist dabs, each with visible bristles.
Image impression3(int w, int h) {
    Canvas cv(w, h, 3);
    // A slightly darker underpainting, so gaps between the dabs show the motif and not a blank
    // canvas.
    cv.shade([&](double x, double y) { return pondScene(x, y, h) * 0.9; });
    Rng rng(3);
    // The passes run from large, widely spaced dabs to small, dense ones, and later dabs cover
    // earlier ones. Reversing the order would bury the detail.
    const struct {
        double spacing, length, width;
    } passes[] = {{8, 16, 5.0}, {5.5, 11, 3.4}, {3.8, 7, 2.2}};
    for (const auto& pass : passes)
        for (double gy = 0; gy < h + pass.spacing; gy += pass.spacing)
            for (double gx = 0; gx < w + pass.spacing; gx += pass.spacing) {
                // Moves each dab by up to 0.7 of the spacing in both directions, 5.6 pixels in the
                // first pass, which breaks up the grid.
                const P p{gx + rng.range(-0.5, 0.5) * pass.spacing * 1.4, gy + rng.range(-0.5, 0.5) * pass.spacing * 1.4};
                // The scene is looked up once, at the middle of the dab, so one dab carries one
                // colour.
                Col c = pondScene(p.x, p.y, h);
                c = c * rng.range(0.92, 1.08) + Col{rng.range(-0.03, 0.03), rng.range(-0.03, 0.03), rng.range(-0.03, 0.03)};
                const bool water = p.y > pondShore(p.x, h);
                // The angle follows the subject: level on water, gently swaying in the sky, about
                // 74 degrees on land, with up to 0.35 radians of scatter.
                const double a = (water ? 0.0 : (p.y < h * 0.3 ? 0.25 * std::sin(p.x * 0.02) : 1.3)) + rng.range(-0.35, 0.35);
                const double l = pass.length * rng.range(0.7, 1.3) * (water || p.y < h * 0.3 ? 1.0 : 0.6);
                const P d{std::cos(a) * l / 2, std::sin(a) * l / 2};
                const int seed = rng.pick(1000);
                // The middle point is pushed sideways by 15 percent of the half length, which
                // gives the dab a slight bend.
                cv.stroke({p - d, p + P{-d.y, d.x} * 0.15, p + d}, [&](double t) { return pass.width * (0.6 + 0.4 * std::sin(kPi * t)); },
                          [c, seed](double along, double across, double, double) {
                              // Varies only across the dab, so each bristle leaves an unbroken
                              // line along it.
                              const double bristle = noise(across * 6 + 10, 0.5, seed);
                              return Paint{c * (0.85 + 0.3 * bristle), 0.9 * smoothstep(0.0, 0.15, along) * (0.7 + 0.3 * bristle)};
                          });
            }
    return cv.finish();
}

// "Squiggly 1": bold squiggles with drop shadows and confetti on a pastel ground.
Image squiggly1(int w, int h) {
    Canvas cv(w, h, 3);
    cv.shade([&](double x, double y) {
        const Col base = mix(hex(0xFFE3D3), hex(0xDCD6FF), clamp01((x + y) / (w + h)));
        // Holds 1 or 0: dots of about 1.4 pixels radius in every second cell of a 12-pixel
        // checkerboard.
        const double dots = std::fmod(std::floor(x / 12) + std::floor(y / 12), 2) == 0 && len(P{fract(x / 12) - 0.5, fract(y / 12) - 0.5}) < 0.12;
        return base * (1 - 0.06 * dots);
    });
    const std::vector<Col> colours = {hex(0xFF4F79), hex(0x00B3A7), hex(0xFFC93C), hex(0x5B5FEF), hex(0xFF8A3D), hex(0x22C55E), hex(0x1E1B4B)};
    Rng rng(12);
    for (int i = 0; i < 40; ++i) {
        const P c{rng.range(0, w), rng.range(0, h)};
        const double r = rng.range(2, 5), a = rng.range(0, kPi);
        const Col col = colours[std::size_t(rng.pick(int(colours.size())))];
        // Odd rounds place a disc, even ones a nearly equilateral triangle, its corners 2.1
        // radians apart.
        if (i % 2) cv.spot(c, r, 0.3, col, 1);
        else cv.polygon({c + P{std::cos(a), std::sin(a)} * r * 1.6, c + P{std::cos(a + 2.1), std::sin(a + 2.1)} * r * 1.6, c + P{std::cos(a + 4.2), std::sin(a + 4.2)} * r * 1.6},
                        [col](double, double) { return Paint{col, 1}; });
    }
    for (int i = 0; i < 10; ++i) {
        std::vector<P> keys;
        P p{rng.range(-20, w + 20), rng.range(-20, h + 20)};
        double heading = rng.range(0, 2 * kPi);
        for (int k = 0; k < 6; ++k) {
            keys.push_back(p);
            // A random walk that turns by at most 1.2 radians per step, so the spline through the
            // keys bends without sharp reversals.
            heading += rng.range(-1.2, 1.2);
            p = p + P{std::cos(heading), std::sin(heading)} * rng.range(30, 60);
        }
        const std::vector<P> base = spline(keys, 24);
        std::vector<P> path;
        const double amp = rng.range(6, 11), freq = rng.range(0.09, 0.14);
        double run = 0;
        for (std::size_t k = 0; k < base.size(); ++k) {
            const P next = base[std::min(k + 1, base.size() - 1)], prev = base[k ? k - 1 : 0];
            // The direction at a point is taken from its two neighbours and turned by 90 degrees.
            // The lower limit on the length avoids a division by zero where the neighbours
            // coincide.
            P n{-(next - prev).y, (next - prev).x};
            n = n * (1 / std::max(len(n), 1e-9));
            if (k) run += len(base[k] - prev);
            // The wave follows the distance travelled, not the point number, so its length stays
            // even where the spline's points bunch up: between 45 and 70 pixels for these
            // frequencies.
            path.push_back(base[k] + n * (amp * std::sin(run * freq)));
        }
        std::vector<P> shadow;
        for (const P& q : path) shadow.push_back(q + P{4, 5});
        const double hw = rng.range(5, 8);
        const Col col = colours[std::size_t(i) % colours.size()];
        // Each shadow is painted just before its own squiggle, so it also falls on the squiggles
        // that are already there.
        cv.stroke(shadow, constWidth(hw), solid(hex(0x3A2A5A), 0.22), Blend::Multiply);
        cv.stroke(path, constWidth(hw), [col](double, double across, double, double) {
            // The product of the two smoothsteps is a light band that peaks where across is about
            // -0.8 to -0.75, just inside one edge; the last factor shades the opposite edge.
            return Paint{mix(col, Col{1, 1, 1}, 0.45 * smoothstep(-0.2, -0.75, across) * smoothstep(-1.0, -0.8, across)) * (1 - 0.15 * smoothstep(0.5, 1.0, across)), 1};
        });
    }
    return cv.finish();
}

// ---------------------------------------------------------------- lettering and the splash

// Stroke letterforms: cap height 1, x-height 0.62, baseline 0, y upwards; angles in degrees.
struct Glyph {
    // Advance in cap heights, without the letter spacing that layout() adds.
    double width;
    std::vector<std::vector<P>> strokes;
};
std::vector<P> arcG(double cx, double cy, double rx, double ry, double a0, double a1) {
    // In glyph space y points up, so angles run anticlockwise here, unlike on the canvas.
    return arc({cx, cy}, rx, ry, a0 * kPi / 180, a1 * kPi / 180, 40);
}
std::vector<P> joined(std::vector<P> a, const std::vector<P>& b) {
    // The two parts become one polyline, so a straight piece links the end of a with the start of
    // b unless the points are equal.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Glyph glyph(char ch) {
    constexpr double x = 0.62;
    switch (ch) {
    case 'V': return {0.74, {{{0, 1}, {0.37, 0}, {0.74, 1}}}};
    // Both arcs meet in (0.29, 0.5): the upper one ends there at 270 degrees and the lower one
    // starts there at 90.
    case 'S': return {0.58, {joined(arcG(0.29, 0.75, 0.27, 0.25, 25, 270), arcG(0.29, 0.25, 0.29, 0.25, 90, -155))}};
    case 'a': return {0.56, {arcG(0.27, x / 2, 0.27, x / 2, 0, 360), {{0.54, x}, {0.54, 0}}}};
    case 'n': return {0.5, {{{0, 0}, {0, x}}, joined(arcG(0.25, x - 0.25, 0.25, 0.25, 180, 0), {{0.5, 0}})}};
    case 't': return {0.36, {joined({{0.12, 0.92}}, arcG(0.3, 0.16, 0.18, 0.16, 180, 270)), {{0, x}, {0.34, x}}}};
    case 'o': return {0.6, {arcG(0.3, x / 2, 0.3, x / 2, 0, 360)}};
    case 'r': return {0.36, {{{0, 0}, {0, x}}, arcG(0.3, x - 0.3, 0.3, 0.3, 180, 85)}};
    case 'e': return {0.58, {joined({{0.02, x / 2}, {0.58, x / 2}}, arcG(0.29, x / 2, 0.29, x / 2, 0, 315))}};
    case 'l': return {0.06, {{{0.03, 1.02}, {0.03, 0}}}};
    case 'c': return {0.54, {arcG(0.3, x / 2, 0.3, x / 2, 45, 315)}};
    case 'v': return {0.56, {{{0, x}, {0.28, 0}, {0.56, x}}}};
    case '0': return {0.6, {arcG(0.3, 0.5, 0.3, 0.5, 0, 360)}};
    case '2': return {0.6, {joined(arcG(0.29, 0.7, 0.29, 0.3, 160, -30), {{0, 0}, {0.6, 0}})}};
    // A character without a shape, such as the space, just moves the pen on by 0.34. Text with
    // other letters needs new cases above, or it will show blanks.
    default: return {0.34, {}};
    }
}

// Lays text out as screen-space polylines: `size` pixels per cap height, centred on cx.
std::vector<std::vector<P>> layout(const std::string& text, double cx, double baseline, double size, double spacing) {
    double total = 0;
    for (char ch : text) total += glyph(ch).width + spacing;
    // The spacing after the last letter does not count; with it the text would sit left of the
    // centre.
    total -= spacing;
    std::vector<std::vector<P>> out;
    double pen = cx - total * size / 2;
    for (char ch : text) {
        const Glyph g = glyph(ch);
        for (const auto& s : g.strokes) {
            std::vector<P> line;
            // Adds a slant of 12 percent of the height and flips y for the screen. At 78 pixels
            // per cap height the top of a letter leans 9.4 pixels to the right.
            for (const P& p : s) line.push_back({pen + (p.x + p.y * 0.12) * size, baseline - p.y * size});
            out.push_back(line);
        }
        pen += (g.width + spacing) * size;
    }
    return out;
}

// The splash: the product name in gold over a dark, softly glowing fractal ground.
Image splash(int w, int h) {
    Canvas cv(w, h, 4);
    const std::complex<double> c(-0.8, 0.156);
    cv.shade([&](double x, double y) {
        const double px = 3.4 / w;
        double dist = 0;
        const double mu = escape({(x - w / 2.0) * px, (y - h * 0.45) * px}, c, 300, dist, {1, 0}, false);
        // Fades much more slowly than the glow in fractal7, to 0.45 at ten pixels, which gives a
        // soft ground without hard filaments.
        const double glow = mu < 0 ? 1 : std::exp(-dist / px * 0.08);
        const Col ground = mix(hex(0x0B0A24), hex(0x231043), clamp01(1 - len(P{x - w / 2.0, y - h * 0.45}) / 320));
        return ground + hex(0x3A63B8) * (0.22 * glow);
    });
    // Darkens the picture towards its borders. It has to run before the lettering, which would be
    // dimmed as well otherwise.
    cv.filter([&](double x, double y, Col col) { return col * (0.55 + 0.45 * smoothstep(h * 0.9, h * 0.1, std::abs(y - h * 0.47) * 1.6)) * (1 - 0.3 * std::pow(std::abs(x / w - 0.5) * 2, 3)); });
    const auto name = layout("Vantorel", w / 2.0, 196, 78, 0.17);
    // Two wide, faint layers for the glow, then the gold. Every layer is finished for the whole
    // name before the next, so the glow of one letter does not lie on the gold of its neighbour.
    for (const auto& s : name) cv.stroke(s, constWidth(13), solid(hex(0xFFB347), 0.06), Blend::Screen);
    for (const auto& s : name) cv.stroke(s, constWidth(7), solid(hex(0xFFC870), 0.12), Blend::Screen);
    for (const auto& s : name)
        cv.stroke(s, constWidth(4.2), [](double, double across, double, double y) {
            // The gradient belongs to the position on the screen, not to the stroke: it starts at
            // 118, the top of the capitals with baseline 196 and size 78, so it runs evenly
            // through all letters.
            const Col gold = ramp({hex(0xFFF4C8), hex(0xF5C451), hex(0xB8791E), hex(0xF2C66A)}, clamp01((y - 118) / 80));
            return Paint{gold * (1.05 - 0.2 * across * across), 1};
        });
    cv.stroke({{w / 2.0 - 150, 228}, {w / 2.0 + 150, 228}}, [](double t) { return 0.9 * std::sin(kPi * t); }, solid(hex(0xF5C451), 0.8));
    for (const auto& s : layout("Screen Saver 02", w / 2.0, 272, 24, 0.22)) cv.stroke(s, constWidth(1.5), solid(hex(0xDCE4FF), 1));
    return cv.finish();
}

// ---------------------------------------------------------------- icon and button glyphs

double segDist(P q, P a, P b) {
    // a and b must differ: unlike Canvas::stroke, this division has no lower limit for the length.
    const P ab = b - a, aq = q - a;
    const double t = std::clamp((aq.x * ab.x + aq.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
    return len(q - (a + ab * t));
}
double polyDist(P q, const std::vector<P>& pts) {
    // With fewer than two points there is no segment and the large starting value is returned,
    // which reads as far away.
    double d = 1e9;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, segDist(q, pts[i], pts[i + 1]));
    return d;
}

using Rgb = std::array<std::uint8_t, 3>;
Rgb toRgb(Col c) { return {toByte(c.r, 0.5), toByte(c.g, 0.5), toByte(c.b, 0.5)}; }

// The icon motif: a gilt frame holding a seascape with a sun, a bold white "V" across it.
Paint iconSample(P q) {
    auto roundBox = [](P p, double x0, double y0, double x1, double y1, double r) {
        // Both overshoots are 0 within the core of the box, which makes the result -r there; the
        // distance past the core is what rounds the corners.
        const double dx = std::max({x0 + r - p.x, p.x - (x1 - r), 0.0}), dy = std::max({y0 + r - p.y, p.y - (y1 - r), 0.0});
        return std::hypot(dx, dy) - r;  // negative inside
    };
    if (roundBox(q, 1, 2, 31, 30, 3) > 0) return {{}, 0};
    const std::vector<P> v = {{10, 9}, {16, 22.5}, {22, 9}};
    // The tests run from front to back and the first match wins: the white letter, its dark
    // outline up to 3.5 units, then frame, sun, sea and sky.
    const double dv = polyDist(q, v);
    if (dv < 2.4) return {hex(0xFFFFFF), 1};
    if (dv < 3.5) return {hex(0x000080), 1};
    if (roundBox(q, 5, 6, 27, 26, 0.01) > 0) {  // bevelled gilt frame: lit top and left
        // Compares the distance to the left and top edges with that to the right and bottom ones.
        // At (3, 16) it is 2 against 14, so the left side is lit.
        const bool lit = std::min(q.x - 1, q.y - 2) < std::min(31 - q.x, 30 - q.y);
        return {lit ? hex(0xFFCC33) : hex(0x996600), 1};
    }
    if (len(q - P{16, 9.8}) < 2.6) return {hex(0xFFFF00), 1};
    if (q.y > 19) return {mix(hex(0x0000FF), hex(0x000080), (q.y - 19) / 8), 1};
    return {mix(hex(0x00FFFF), hex(0x0080FF), (q.y - 5) / 14), 1};
}

// Renders the icon motif at 32 x 32 with 8 x 8 samples: colours and opacity per pixel.
void iconPixels(std::vector<Col>& colour, std::vector<bool>& transparent) {
    constexpr int S = 8;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Col sum;
            double cover = 0;
            for (int j = 0; j < S; ++j)
                for (int i = 0; i < S; ++i) {
                    const Paint p = iconSample({x + (i + 0.5) / S, y + (j + 0.5) / S});
                    sum = sum + p.c * p.a, cover += p.a;
                }
            // Divides by the covered share only, so a pixel on the rim keeps the frame's full
            // colour instead of being darkened by its empty samples.
            colour.push_back(cover > 0 ? sum * (1 / cover) : Col{});
            // The icon knows only opaque or transparent, so a pixel with fewer than 32 of its 64
            // samples covered is dropped. Both vectors are appended to and must be empty on entry.
            transparent.push_back(cover < S * S * 0.5);
        }
}

int nearest(const std::vector<Rgb>& pal, Col c) {
    int best = 0;
    double bestD = 1e9;
    for (std::size_t i = 0; i < pal.size(); ++i) {
        const double dr = c.r * 255 - pal[i][0], dg = c.g * 255 - pal[i][1], db = c.b * 255 - pal[i][2];
        // A weighted distance in which green counts most and blue least, roughly as the eye does.
        // Colours outside 0..1, which error diffusion can produce, work without clamping. On a tie
        // the lower index wins.
        const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestD) bestD = d, best = int(i);
    }
    return best;
}

void makeIcon(const std::string& path) {
    std::vector<Col> colour;
    std::vector<bool> transparent;
    iconPixels(colour, transparent);
    // The 16 standard colours, then a 6 x 6 x 6 cube with a 40-step grey ramp.
    IconImage four{4, {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                       {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}},
                   {}, transparent};
    IconImage eight{8, {}, {}, transparent};
    // The cube gives 216 colours in steps of 51, and 40 greys from 8 to 242 fill up the 256 that
    // the icon header promises.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) eight.palette.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51)});
    for (int i = 0; i < 40; ++i) {
        const auto v = std::uint8_t(8 + i * 6);
        eight.palette.push_back({v, v, v});
    }
    for (const Col& c : colour) four.index.push_back(nearest(four.palette, c));
    // The 256-colour image is error-diffused (Floyd-Steinberg) over the opaque pixels.
    std::vector<Col> work = colour;
    eight.index.assign(work.size(), 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::size_t k = std::size_t(y * 32 + x);
            // Transparent pixels keep index 0 and pass nothing on, so error that was pushed into
            // them ends there.
            if (transparent[k]) continue;
            const int i = nearest(eight.palette, work[k]);
            eight.index[k] = i;
            const Col err = work[k] - Col{eight.palette[std::size_t(i)][0] / 255.0, eight.palette[std::size_t(i)][1] / 255.0, eight.palette[std::size_t(i)][2] / 255.0};
            auto spread = [&](int dx, int dy, double f) {
                // Error that would leave the picture is dropped. No test for a negative row is
                // needed, as dy is 0 or 1.
                if (x + dx < 0 || x + dx >= 32 || y + dy >= 32) return;
                work[std::size_t((y + dy) * 32 + x + dx)] = work[std::size_t((y + dy) * 32 + x + dx)] + err * f;
            };
            // The shares add up to 16/16 and go only to pixels that the row-by-row loop has yet to
            // visit; any other order of the loops would break this.
            spread(1, 0, 7 / 16.0), spread(-1, 1, 3 / 16.0), spread(0, 1, 5 / 16.0), spread(1, 1, 1 / 16.0);
        }
    writeIco(path, {four, eight});
}

// The icon motif as an RGBA PNG of size x size pixels for the desktop's icon
// theme: 8 x 8 samples a pixel, opacity from the covered share.
void makeIconPng(const std::string& path, int size) {
    constexpr int S = 8;
    const double unit = 32.0 / size;  // the motif is drawn on a 32-unit square
    std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Col sum;
            double cover = 0;
            for (int j = 0; j < S; ++j)
                for (int i = 0; i < S; ++i) {
                    const Paint p = iconSample({(x + (i + 0.5) / S) * unit, (y + (j + 0.5) / S) * unit});
                    sum = sum + p.c * p.a, cover += p.a;
                }
            // PNG stores colour independent of opacity, so the sum is divided by the coverage. An
            // empty pixel would divide by zero and becomes black at opacity 0.
            const Col c = cover > 0 ? sum * (1 / cover) : Col{};
            std::uint8_t* px = &rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            px[0] = toByte(c.r, 0.5), px[1] = toByte(c.g, 0.5), px[2] = toByte(c.b, 0.5);
            // Unlike the icon file, the rim keeps partial opacity: 32 of 64 samples give 128.
            px[3] = toByte(cover / (S * S), 0.5);
        }
    // Creates the icons folder, and the output folder above it if needed. The other writers expect
    // their folder to exist.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The zeroed structure matters: libpng's simplified interface requires the opaque pointer to
    // be null and the version to be set. In the write call, a row stride of 0 means tightly packed
    // rows.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

// A 16 x 16 glyph drawn from its shape: fill where fillDist < 0, outline where lineDist < 0.
// The image holds the normal state, then the greyed, embossed disabled state; olive is transparent.
void makeGlyph(const std::string& path, const std::function<double(P)>& fillDist, const std::function<double(P)>& lineDist,
               const std::function<Col(P)>& fillColour, Col lineColour) {
    const Rgb clear{128, 128, 0};
    // Two 16 x 16 states side by side in rows of 32, so the disabled state is addressed with an
    // offset of 16 in x.
    std::vector<Rgb> img(32 * 16, clear);
    std::vector<bool> solidPx(16 * 16, false);
    constexpr int S = 6;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int fill = 0, any = 0;
            for (int j = 0; j < S; ++j)
                for (int i = 0; i < S; ++i) {
                    const P q{x + (i + 0.5) / S, y + (j + 0.5) / S};
                    fill += fillDist(q) < 0;
                    any += fillDist(q) < 0 || lineDist(q) < 0;
                }
            // A pixel needs at least 18 of its 36 samples on the shape; otherwise it keeps the
            // transparent colour. Nothing is blended, as a mix with olive would no longer match
            // that colour and show as a fringe.
            if (any < S * S / 2) continue;
            solidPx[std::size_t(y * 16 + x)] = true;
            // The fill colour is taken at the pixel's centre, and the outline wins where less than
            // half of the pixel is filled.
            img[std::size_t(y * 32 + x)] = toRgb(fill >= S * S / 2 ? fillColour({x + 0.5, y + 0.5}) : lineColour);
        }
    // First all white highlights, shifted one pixel down and right, then all grey pixels over
    // them. In a single pass the highlight of one pixel would overwrite the grey of a neighbour.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (!solidPx[std::size_t(y * 16 + x)]) continue;
                if (pass == 0 && x < 15 && y < 15) img[std::size_t((y + 1) * 32 + 16 + x + 1)] = {255, 255, 255};
                if (pass == 1) img[std::size_t(y * 32 + 16 + x)] = {128, 128, 128};
            }
    writeBmp(path, img, 32, 16);
}

void makeGlyphOk(const std::string& path) {
    const std::vector<P> tick = {{3.2, 8.6}, {6.6, 12.0}, {12.8, 4.4}};
    // Both shapes come from one distance: the fill reaches 1.5 pixels from the tick and the
    // outline 2.4, which leaves a border of 0.9.
    makeGlyph(path, [&](P q) { return polyDist(q, tick) - 1.5; }, [&](P q) { return polyDist(q, tick) - 2.4; },
              [](P q) { return mix(hex(0x40E040), hex(0x008000), clamp01((q.y - 4) / 9)); }, hex(0x004000));
}
void makeGlyphCancel(const std::string& path) {
    auto d = [](P q) { return std::min(segDist(q, {4.2, 4.2}, {11.8, 11.8}), segDist(q, {11.8, 4.2}, {4.2, 11.8})); };
    makeGlyph(path, [&](P q) { return d(q) - 1.4; }, [&](P q) { return d(q) - 2.3; },
              [](P q) { return mix(hex(0xFF5040), hex(0xC00000), clamp01((q.y - 3) / 10)); }, hex(0x600000));
}
void makeGlyphTest(const std::string& path) {
    // A rounded "play" triangle pointing right.
    auto inside = [](P q) {
        const P a{5, 3}, b{5, 13}, c{13, 8};
        // Signed distance from the line through u and v. The corners a, b, c are listed so that
        // the inside is negative for each side; listing them the other way round would turn the
        // shape inside out.
        auto side = [&](P u, P v) { return ((v - u).x * (q - u).y - (v - u).y * (q - u).x) / len(v - u); };
        return std::max({side(a, b), side(b, c), side(c, a)});  // > 0 outside
    };
    // The fill is drawn 0.4 pixels inside the triangle and the outline 0.9 outside, a border of
    // 1.3 in all.
    makeGlyph(path, [&](P q) { return inside(q) + 0.4; }, [&](P q) { return inside(q) - 0.9; },
              [](P q) { return mix(hex(0x60A0FF), hex(0x1040C0), clamp01((q.y - 3) / 10)); }, hex(0x001060));
}

}  // namespace

// Usage: make-assets OUTPUT_FOLDER [NAME...]; with names, writes only those files.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make-assets OUTPUT_FOLDER [NAME...]\n";
        return 2;
    }
    const std::string dir = argv[1];
    // Names must match a job's name exactly, including the folder, as in icons/32.png.
    const std::vector<std::string> only(argv + 2, argv + argc);
    struct Job {
        std::string name;
        std::function<void(const std::string&)> make;
    };
    auto jpeg = [](std::function<Image(int, int)> f, int w, int h, bool progressive) {
        // Captures by value, because the job outlives this call. The picture is rendered only when
        // the job runs, so skipped names cost no time.
        return [f, w, h, progressive](const std::string& path) { writeJpeg(path, f(w, h), progressive); };
    };
    // The painted slides place many shapes at fixed pixel positions for 450 x 338, so changing a
    // size here calls for changes in their code too.
    std::vector<Job> jobs = {
        {"slide01.jpg", jpeg(fractal7, 640, 480, false)},
        {"slide02.jpg", jpeg(rending, 450, 338, false)},
        {"slide03.jpg", jpeg(fractal5, 640, 480, false)},
        {"slide04.jpg", jpeg(marker5, 450, 338, false)},
        {"slide05.jpg", jpeg(kpt57, 640, 480, true)},
        {"slide06.jpg", jpeg(icarus, 450, 338, false)},
        {"slide07.jpg", jpeg(untitled44, 450, 338, false)},
        {"slide08.jpg", jpeg(whaleSine, 450, 338, false)},
        {"slide09.jpg", jpeg(stairway, 450, 338, false)},
        {"slide10.jpg", jpeg(untitled59, 450, 338, false)},
        {"slide11.jpg", jpeg(impression3, 450, 338, false)},
        {"slide12.jpg", jpeg(squiggly1, 450, 338, false)},
        {"splash.jpg", jpeg(splash, 517, 387, true)},
        {"mainicon.ico", makeIcon},
        {"glyph_ok.bmp", makeGlyphOk},
        {"glyph_cancel.bmp", makeGlyphCancel},
        {"glyph_test.bmp", makeGlyphTest},
    };
    // size is captured by value, as each stored job needs its own and the loop variable is gone by
    // the time it runs.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        jobs.push_back({"icons/" + std::to_string(size) + ".png", [size](const std::string& path) { makeIconPng(path, size); }});
    // The first error ends the run with status 1: later jobs are not tried, and files written
    // before it stay in place.
    try {
        for (const Job& job : jobs) {
            if (!only.empty() && std::find(only.begin(), only.end(), job.name) == only.end()) continue;
            job.make(dir + "/" + job.name);
            std::cout << "wrote " << job.name << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "make-assets: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
