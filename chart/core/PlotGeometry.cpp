#include "chart/core/PlotGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace cb::chart {

namespace {

int HeldExtent(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

TPoint MakePoint(int x, int y) {
    return {x, y};
}

TRect MakeRect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

bool RectContainsPoint(const TRect& r, int x, int y) {
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

TRect NormalizeRect(const TRect& r) {
    TRect n = r;
    if (n.Left > n.Right) std::swap(n.Left, n.Right);
    if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
    return n;
}

void GetRectExtent(const TRect& r, int& width, int& height) {
    // A rectangle from one end of int to the other is as wide as an int holds.
    width = HeldExtent((long long)r.Right - r.Left);
    height = HeldExtent((long long)r.Bottom - r.Top);
}

TPoint RectCenter(const TRect& r) {
    return {int(((long long)r.Left + r.Right) / 2), int(((long long)r.Top + r.Bottom) / 2)};
}

TRect PolygonBounds(const TPoint* points, int count) {
    if (count <= 0 || !points) return {};
    TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (int i = 1; i < count; ++i) {
        r.Left = std::min(r.Left, points[i].X);
        r.Top = std::min(r.Top, points[i].Y);
        r.Right = std::max(r.Right, points[i].X);
        r.Bottom = std::max(r.Bottom, points[i].Y);
    }
    // One past the largest coordinate, while int has room for it.
    if (r.Right < INT_MAX) ++r.Right;
    if (r.Bottom < INT_MAX) ++r.Bottom;
    return r;
}

bool IsBackFace(const TPoint& p0, const TPoint& p1, const TPoint& p2) {
    // Differences of two ints and their products need 64 bits, and the
    // difference of the products one bit more: it is taken as a comparison.
    const long long ax = (long long)p0.X - p1.X, ay = (long long)p0.Y - p1.Y;
    const long long bx = (long long)p2.X - p1.X, by = (long long)p2.Y - p1.Y;
    return (__int128)ax * by < (__int128)bx * ay;
}

bool IsBackFacePoints(const TPoint* points) {
    return points && IsBackFace(points[0], points[1], points[2]);
}

void ExchangeDoubles(double& a, double& b) {
    std::swap(a, b);
}
void ExchangeIntegers(int& a, int& b) {
    std::swap(a, b);
}
double Hypotenuse(double a, double b) {
    // Without the overflow of the squares for very large sides.
    return std::hypot(a, b);
}

TPoint MovePointBack(const TPoint& start, const TPoint& end, int d) {
    // Worked in doubles: ends of int apart, or a step past the end of int,
    // give the nearest point int holds.
    auto held = [](double v) { return int(std::clamp(v, double(INT_MIN), double(INT_MAX))); };
    if (end.X != start.X) {
        const double a = std::atan2(double(end.Y) - start.Y, double(end.X) - start.X);
        return {held(end.X - std::rint(d * std::cos(a))), held(end.Y - std::rint(d * std::sin(a)))};
    }
    if (end.Y < start.Y) return {end.X, held(double(end.Y) + d)};
    return {end.X, held(double(end.Y) - d)};
}

TColor DarkenColor(TColor c, int amount) {
    c = ColorToRGB(c);
    amount = std::clamp(amount, 0, 255);  // a byte
    auto dn = [amount](int v) { return amount >= v ? 0 : v - amount; };
    return RGBColor(dn(GetRValue(c)), dn(GetGValue(c)), dn(GetBValue(c)));
}

TColor LightenColor(TColor c, int amount) {
    c = ColorToRGB(c);
    amount = std::clamp(amount, 0, 255);  // a byte
    auto up = [amount](int v) { return v + amount >= 256 ? 255 : v + amount; };
    return RGBColor(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

void ColorToRGBTriple(TColor c, unsigned char out[3]) {
    c = ColorToRGB(c);
    out[0] = (unsigned char)GetBValue(c);
    out[1] = (unsigned char)GetGValue(c);
    out[2] = (unsigned char)GetRValue(c);
}

std::unique_ptr<cb::gfx::TPen> CreateAlternateDotPen(TColor c) {
    auto pen = std::make_unique<cb::gfx::TPen>();
    pen->SetStyle(cb::gfx::psAlternate);
    pen->SetWidth(1);
    pen->SetColor(ColorToRGB(c));
    return pen;
}

TColor ColorToGray(TColor c) {
    c = ColorToRGB(c);
    const int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGBColor(g, g, g);
}

bool ConvexHull(std::vector<TPoint>& points) {
    const int n = int(points.size());
    if (n < 3) return false;
    if (n == 3) return true;
    int pivotIndex = 0;
    for (int i = 1; i < n; ++i) {
        const TPoint& p = points[i];
        const TPoint& q = points[pivotIndex];
        if (p.Y < q.Y || (p.Y == q.Y && p.X > q.X)) pivotIndex = i;
    }
    const TPoint pivot = points[pivotIndex];
    points[pivotIndex] = points.back();
    points.pop_back();

    struct Keyed {
        TPoint p;
        float key;
    };
    std::vector<Keyed> items;
    items.reserve(points.size());
    for (const TPoint& p : points) {
        const float dx = float(std::int64_t(pivot.X) - p.X);
        const float dy = float(std::int64_t(pivot.Y) - p.Y);
        const float d = std::hypot(dx, dy);
        items.push_back({p, d == 0.0f ? 0.0f : dx / d});
    }
    std::stable_sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    // The scan as a stack: a point that does not turn left on the way to
    // the next is dropped, and the one before is looked at again; the
    // first point stays. Each point goes on and comes off once.
    auto turn = [](const TPoint& a, const TPoint& b, const TPoint& q) {
        using Wide = __int128;  // a product of two differences of ints
        return Wide(std::int64_t(a.X) - b.X) * (std::int64_t(q.Y) - b.Y) -
               Wide(std::int64_t(q.X) - b.X) * (std::int64_t(a.Y) - b.Y);
    };
    points.clear();
    for (const Keyed& k : items) {
        while (points.size() >= 2 && turn(points[points.size() - 2], points.back(), k.p) >= 0) points.pop_back();
        points.push_back(k.p);
    }
    // The last point is checked against the pivot as well.
    while (points.size() >= 2 && turn(points[points.size() - 2], points.back(), pivot) >= 0) points.pop_back();
    points.push_back(pivot);
    return true;
}

}  // namespace cb::chart
