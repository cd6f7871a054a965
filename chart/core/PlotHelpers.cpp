/*
 * Shared helpers for the chart engine. It works with date serials counted in days from 1899-12-30,
 * with the time as the day's fraction, and hit-tests segments, polygons, triangles and ellipses in
 * integer screen coordinates. It holds the axis date-time step table and steps dates along it by
 * the calendar, and sorts through index-based compare and swap callbacks. It also splits texts
 * into fields by a settable separator and converts number texts between invariant and regional
 * separators. The rest covers the default palette, editor settings in a user-scope INI file, and
 * delivery of engine error messages to a sink or a message box.
 */
#include "chart/core/PlotHelpers.h"

#include "platform/desktop/PlainMessageBox.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/StylePainter.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace cb::chart {

namespace {

constexpr int kDaysTo1970 = 25569;  // 1899-12-30 .. 1970-01-01

// A process-wide separator read by CountSeparatedFields and ExtractSeparatedField; it stays ';'
// until SetFieldSeparator changes it.
char gFieldSeparator = ';';
TTranslateProc gTranslate;

// DefaultPaletteColor indexes this table with wrap-around, and DefaultPalette starts as a copy of
// it.
const TColor kDefaultColorTable[kDefaultPaletteSize] = {
    0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF, 0x808000, 0x800000, 0x000080,
    0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
};

// Strict "u before v" with tolerance: u + t < v (in 64 bits: any ints).
bool Before(int u, int v, int t) {
    // Example: u = INT_MAX and t = 5 compare 2147483652 < v without overflow.
    return std::int64_t(u) + t < v;
}

// (a + b) div 2, truncating towards zero, for any ints.
int Halfway(int a, int b) {
    return int((std::int64_t(a) + b) / 2);
}

}  // namespace

// Days from the 1970 epoch plus 25569 give the serial: 1970-01-01 gives 25569.0 and 1899-12-30
// gives 0.
TDateTime EncodeDate(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days d =
        year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    return double(d.time_since_epoch().count() + kDaysTo1970);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    using namespace std::chrono;
    // Floored, so the time of day is dropped and a negative fraction goes to the earlier day: -0.5
    // becomes day -1.
    const long long whole = (long long)std::floor(cb::rtl::HeldToCalendar(value));
    const year_month_day ymd{sys_days{days{whole - kDaysTo1970}}};
    year = int(ymd.year());
    month = int(unsigned(ymd.month()));
    day = int(unsigned(ymd.day()));
}

// Milliseconds of the day over 86400000: 12:00:00.000 gives 0.5. Fields are not range-checked, so
// minute 90 simply adds an hour and a half.
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

// --- hit tests ---

bool PointOnSegment(const TPoint& p, int x0, int y0, int x1, int y1, int t) {
    const double dX = double(x1) - x0;
    const double dY = double(y1) - y0;
    // The cross product divided by the larger of |dX| and |dY| is the point's offset from the line
    // along the segment's shorter axis.
    const double across = std::fabs(dY * (double(p.X) - x0) - (double(p.Y) - y0) * dX);
    // Kept only while that offset is under one unit. A zero-length segment gives 0 > 0 and is
    // never hit.
    if (!(std::max(std::fabs(dX), std::fabs(dY)) > across)) return false;
    // Rejects a point lying more than t beyond either end, in x or in y, whichever way the segment
    // runs.
    if ((Before(x1, x0, t) && Before(x0, p.X, t)) || (Before(y1, y0, t) && Before(y0, p.Y, t)) ||
        (Before(p.X, x0, t) && Before(x0, x1, t)) || (Before(p.Y, y0, t) && Before(y0, y1, t)) ||
        (Before(x0, x1, t) && Before(x1, p.X, t)) || (Before(y0, y1, t) && Before(y1, p.Y, t)) ||
        (Before(p.X, x1, t) && Before(x1, x0, t)) || (Before(p.Y, y1, t) && Before(y1, y0, t)))
        return false;
    return true;
}

bool PointOnSegmentPoints(const TPoint& p, const TPoint& a, const TPoint& b, int tolerance) {
    return PointOnSegment(p, a.X, a.Y, b.X, b.Y, tolerance);
}

bool PointOnSegmentExact(const TPoint& p, int x0, int y0, int x1, int y1) {
    return PointOnSegment(p, x0, y0, x1, y1, 0);
}

bool PointOnSegmentBetween(const TPoint& p, const TPoint& a, const TPoint& b) {
    return PointOnSegment(p, a.X, a.Y, b.X, b.Y, 0);
}

// n is the index of the last point, not the count. j starts at n, so the first edge joins the last
// point to the first. Even-odd rule on a ray to the right, and a negative n is false.
bool PolygonContainsPoint(const TPoint& p, const TPoint* pts, int n) {
    bool result = false;
    if (n < 0 || !pts) return false;
    for (int i = 0, j = n; i <= n; j = i++) {
        const TPoint& a = pts[i];
        const TPoint& b = pts[j];
        // The half-open y tests count a vertex on the ray once and skip horizontal edges, so the
        // division never has b.Y equal to a.Y.
        if (((a.Y <= p.Y && p.Y < b.Y) || (b.Y <= p.Y && p.Y < a.Y)) &&
            double(p.X) < (double(b.X) - a.X) * (double(p.Y) - a.Y) / (double(b.Y) - a.Y) + a.X)
            result = !result;
    }
    return result;
}

bool PolygonContainsPoint(const TPoint& p, const std::vector<TPoint>& points) {
    // An empty vector gives -1 and so false.
    return PolygonContainsPoint(p, points.data(), int(points.size()) - 1);
}

bool TriangleContainsPoint(const TPoint& p, int x0, int x1, int yBase, int yApex) {
    // The apex sits over the midpoint of the base, rounded toward zero.
    const TPoint t[3] = {{x0, yBase}, {Halfway(x0, x1), yApex}, {x1, yBase}};
    return PolygonContainsPoint(p, t, 2);
}

bool SideTriangleContainsPoint(const TPoint& p, int y0, int y1, int xBase, int xApex) {
    const TPoint t[3] = {{xBase, y0}, {xApex, Halfway(y0, y1)}, {xBase, y1}};
    return PolygonContainsPoint(p, t, 2);
}

bool EllipseContainsPoint(const TPoint& p, int left, int top, int right, int bottom) {
    const int cx = Halfway(left, right);
    const int cy = Halfway(top, bottom);
    const double a2 = (double(cx) - left) * (double(cx) - left);
    const double b2 = (double(cy) - top) * (double(cy) - top);
    // A rectangle of zero half-width or half-height holds no point. For left 0 and right 5, cx is
    // 2 and a2 is 4.
    if (a2 == 0 || b2 == 0) return false;
    const double dx = double(p.X) - cx;
    const double dy = double(p.Y) - cy;
    return dx * dx / a2 + dy * dy / b2 <= 1.0;
}

bool EllipseRectContainsPoint(const TPoint& p, const TRect& r) {
    return EllipseContainsPoint(p, r.Left, r.Top, r.Right, r.Bottom);
}

// --- date-time steps ---

const double kDateTimeSteps[kDateTimeStepCount] = {
    1.0 / 86400000000.0,
    1.0 / 86400000.0,
    1.0 / 86400,
    5.0 / 86400,
    10.0 / 86400,
    15.0 / 86400,
    30.0 / 86400,
    1.0 / 1440,
    5.0 / 1440,
    10.0 / 1440,
    15.0 / 1440,
    30.0 / 1440,
    1.0 / 24,
    2.0 / 24,
    6.0 / 24,
    12.0 / 24,
    1,
    2,
    3,
    7,
    15,
    30,
    60,
    90,
    120,
    182,
    365,
};

// Returns the step after the largest step value reaches. Example: 0.5 (twelve hours) gives 1 day,
// and 3.5 gives 7. Anything below the first step, or from 182 up, gives the last step.
double NextDateTimeStep(double value) {
    for (int i = 25; i >= 0; --i)
        if (value >= kDateTimeSteps[i]) return kDateTimeSteps[i + 1];
    return kDateTimeSteps[kDateTimeStepCount - 1];
}

// The match allows an error up to the smallest step. kDateTimeStepCount, one past the last index,
// means the value is not in the table.
int DateTimeStepIndex(double value) {
    for (int i = kDateTimeStepCount - 1; i >= 0; --i)
        if (std::fabs(kDateTimeSteps[i] - value) < kDateTimeSteps[0]) return i;
    return kDateTimeStepCount;
}

std::string DateTimeFormatForStep(double step) {
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    // Exactly one day still uses the time format; only steps longer than a day show dates.
    return step > 1 ? fs.ShortDateFormat : fs.ShortTimeFormat;
}

TDateTime RoundDateToStep(int s, TDateTime v) {
    // NaN and dates up to 1900-01-01 are returned unchanged, because the negated comparison is
    // true for both.
    if (!(v > EncodeDate(1900, 1, 1))) return v;
    int y, m, d;
    DecodeDate(v, y, m, d);
    // Example: the 20th with a half-month step becomes the 15th, and the 9th becomes the 1st.
    // Steps below half a month only lose the time of day.
    if (s == dtHalfMonth)
        d = d < 15 ? 1 : 15;
    else if (s >= dtOneMonth && s <= dtSixMonths)
        d = 1;
    else if (s == dtOneYear) {
        d = 1;
        m = 1;
    }
    return EncodeDate(y, m, d);
}

void StepDateTime(bool exact, bool increase, TDateTime& v, int s, double delta) {
    // Plain arithmetic on delta when not exact, or when the step is not calendar-based. Only the
    // not-exact case returns here.
    if (!exact || s < dtHalfMonth || s > dtOneYear) {
        v = increase ? v + delta : v - delta;
        if (!exact) return;
    }
    int y, m, d;
    DecodeDate(v, y, m, d);
    // Months are counted as one index: November 2023 plus 3 gives 2023·12+10+3 = 24289, which is
    // February 2024.
    auto moveMonths = [&](int n) {
        int idx = y * 12 + (m - 1) + (increase ? n : -n);
        y = idx / 12;
        m = idx % 12 + 1;
    };
    switch (s) {
    case dtHalfMonth:
        if (increase) {
            // The next half-month boundary: the 15th, or the 1st of the next month.
            if (d < 15)
                d = 15;
            else {
                d = 1;
                int idx = y * 12 + m;  // next month
                y = idx / 12;
                m = idx % 12 + 1;
            }
        } else if (d > 15)
            d = 15;
        else if (d >= 2)
            d = 1;
        else {
            // From the 1st, the step goes back to the 15th of the previous month; January rolls to
            // December of the year before.
            int idx = y * 12 + (m - 2);
            y = idx / 12;
            m = idx % 12 + 1;
            d = 15;
        }
        break;
    case dtOneMonth:
        moveMonths(1);
        d = 1;
        break;
    case dtTwoMonths:
        moveMonths(2);
        d = 1;
        break;
    case dtThreeMonths:
        moveMonths(3);
        d = 1;
        break;
    case dtFourMonths:
        moveMonths(4);
        d = 1;
        break;
    case dtSixMonths:
        moveMonths(6);
        d = 1;
        break;
    case dtOneYear:
        y += increase ? 1 : -1;
        break;
    default:
        break;
    }
    // 29 February stepped by a year lands on the 28th.
    if (m == 2 && d == 29 && !std::chrono::year(y).is_leap()) d = 28;
    v = EncodeDate(y, m, d);
}

// --- sorting ---

namespace {
// Hoare-style partition on indexes only, so the caller's compare and swap act on its own data.
// Recursing into the smaller side keeps the stack depth near log2 of the range.
void QuickSort(int l, int r, const TSortCompare& compare, const TSortSwap& swap) {
    while (l < r) {
        int i = l, j = r;
        // The sum is taken unsigned so that two large indexes cannot overflow.
        int m = int((unsigned(l) + unsigned(r)) / 2);
        while (j > i) {
            while (i <= r && compare(i, m) < 0) ++i;
            while (j >= l && compare(m, j) < 0) --j;
            if (j > i) {
                swap(i, j);
                // The pivot is compared by index, so when a swap moves it, m follows it to its new
                // place.
                if (i == m)
                    m = j;
                else if (j == m)
                    m = i;
            }
            if (j >= i) {
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side, loop on the larger.
        if (j - l < r - i) {
            if (j > l) QuickSort(l, j, compare, swap);
            l = i;
        } else {
            if (i < r) QuickSort(i, r, compare, swap);
            r = j;
        }
    }
}
}  // namespace

void SortWithCallbacks(int startIndex, int endIndex, const TSortCompare& compare, const TSortSwap& swap) {
    // Empty or single-element ranges and missing callbacks do nothing.
    if (startIndex < endIndex && compare && swap) QuickSort(startIndex, endIndex, compare, swap);
}

// --- texts ---

std::string IntegerToString(int value) {
    return std::to_string(value);
}

std::string NumberTextToLocal(const std::string& text, char thousandSeparator, char decimalSeparator) {
    std::string r = text;
    // One pass, so swapped separators cannot collide: "1,234.5" with '.' for thousands and ',' for
    // decimals becomes "1.234,5".
    for (char& c : r) {
        if (c == ',')
            c = thousandSeparator;
        else if (c == '.')
            c = decimalSeparator;
    }
    return r;
}

std::string NumberTextToInvariant(const std::string& text, char thousandSeparator, char decimalSeparator) {
    std::string r = text;
    for (char& c : r) {
        if (c == thousandSeparator)
            c = ',';
        else if (c == decimalSeparator)
            c = '.';
    }
    return r;
}

// The separators numbers are written with (FormatFloat): the user's regional
// settings, one character each and never the same.
std::string NumberTextToLocal(const std::string& text) {
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    return NumberTextToLocal(text, fs.ThousandSeparator, fs.DecimalSeparator);
}

std::string NumberTextToInvariant(const std::string& text) {
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    return NumberTextToInvariant(text, fs.ThousandSeparator, fs.DecimalSeparator);
}

char FieldSeparator() {
    return gFieldSeparator;
}
void SetFieldSeparator(char separator) {
    gFieldSeparator = separator;
}

int CountSeparatedFields(const std::string& text) {
    if (text.empty()) return 0;
    // Empty text has no fields, "a" has one and ";" has two.
    return 1 + int(std::count(text.begin(), text.end(), gFieldSeparator));
}

int CountFieldsWithSeparator(const std::string& text, char separator) {
    if (text.empty()) return 0;
    return 1 + int(std::count(text.begin(), text.end(), separator));
}

std::string ExtractFieldWithSeparator(const std::string& text, int index, char separator) {
    // The index counts from 1. For "a;b", index 2 gives "b", and index 5 also gives "b".
    if (text.empty() || index < 1) return {};
    // One walk along the text: the field starts after index - 1 separators,
    // or is the last one when there are fewer.
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = text.find(separator, start);
        if (p == std::string::npos) return text.substr(start);
        if (index == 1) return text.substr(start, p - start);
        start = p + 1;
        --index;
    }
}

std::string ExtractSeparatedField(const std::string& text, int index) {
    return ExtractFieldWithSeparator(text, index, gFieldSeparator);
}

std::string ReplaceOrRemoveChar(const std::string& text, char ch, char newCh) {
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
        // A newCh of '\0' removes each ch instead of replacing it.
        if (c != ch)
            r += c;
        else if (newCh != '\0')
            r += newCh;
    }
    return r;
}

std::string MakeUniqueComponentName(const std::function<bool(const std::string&)>& nameExists,
                                    const std::string& base) {
    // Without a callback the first name is taken unchecked. Otherwise numbers are tried from 1, so
    // base "Series" with "Series1" taken gives "Series2".
    if (!nameExists) return base + "1";
    for (int i = 1;; ++i) {
        std::string name = base + std::to_string(i);
        if (!nameExists(name)) return name;
    }
}

void SetControlsEnabled(bool enabled, const std::vector<QWidget*>& controls) {
    for (QWidget* w : controls)
        if (w) w->setEnabled(enabled);
}

// --- palette ---

void DrawCheckGlyph(int left, int top, cb::gfx::TCanvas& canvas, bool ticked, bool checkBox) {
    const TRect r{left, top, left + kCheckGlyphSize, top + kCheckGlyphSize};
    // The clip keeps themed painting inside the glyph square; it must be popped on every path.
    canvas.PushClipRect(r);
    if (checkBox)
        cb::gfx::DrawThemedCheckBox(canvas, r, ticked ? cb::gfx::TCheckState::Checked : cb::gfx::TCheckState::Unchecked,
                                    cb::gfx::TThemeState::Normal);
    else
        cb::gfx::DrawThemedRadioButton(canvas, r, ticked, cb::gfx::TThemeState::Normal);
    canvas.PopClip();
}

TColor DefaultPaletteColor(int index) {
    // The double modulo wraps negative indexes: with 20 entries, -1 gives the last colour.
    const int i = ((index % kDefaultPaletteSize) + kDefaultPaletteSize) % kDefaultPaletteSize;
    return kDefaultColorTable[i];
}

std::vector<TColor>& DefaultPalette() {
    // A mutable copy shared by all callers; LoadDefaultPalette restores the table's values.
    static std::vector<TColor> palette(std::begin(kDefaultColorTable), std::end(kDefaultColorTable));
    return palette;
}

void LoadDefaultPalette() {
    DefaultPalette().assign(std::begin(kDefaultColorTable), std::end(kDefaultColorTable));
}

// --- editor preferences ---

namespace {
QSettings& EditorSettings() {
    // One settings object for the process, stored in INI format in the user's scope under the
    // organisation and application names given.
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
    return settings;
}
QString EditorKey(const std::string& name) {
    return QStringLiteral("Editor/") + QString::fromStdString(name);
}
}  // namespace

bool ReadEditorSettingBool(const std::string& name, bool defaultValue) {
    const QVariant v = EditorSettings().value(EditorKey(name));
    // A missing key gives the default.
    return v.isValid() ? v.toBool() : defaultValue;
}

int ReadEditorSettingInteger(const std::string& name, int defaultValue) {
    bool ok = false;
    // A stored value that does not convert to an int also gives the default.
    const int v = EditorSettings().value(EditorKey(name)).toInt(&ok);
    return ok ? v : defaultValue;
}

void WriteEditorSettingBool(const std::string& name, bool value) {
    EditorSettings().setValue(EditorKey(name), value);
    // Synced at once, so the value is on disk before the call returns.
    EditorSettings().sync();
}

namespace {
TEngineErrorSink& EngineErrorSink() {
    static TEngineErrorSink sink;
    return sink;
}
}  // namespace

void SetEngineErrorSink(TEngineErrorSink sink) {
    EngineErrorSink() = std::move(sink);
}

void ShowEngineError(const std::string& text) {
    // At most 1023 characters: one above U+FFFF (two UTF-16 units) counts
    // once and is never split.
    QString shown = QString::fromStdString(text);
    qsizetype units = 0;
    // Counts characters, not UTF-16 units: a valid surrogate pair advances two units, and a lone
    // surrogate advances one.
    for (int n = 0; n < 1023 && units < shown.size(); ++n)
        units += shown.at(units).isHighSurrogate() && units + 1 < shown.size() && shown.at(units + 1).isLowSurrogate()
                     ? 2
                     : 1;
    shown.truncate(units);
    // With a sink set, the truncated text goes to it unchanged and no box is shown.
    if (EngineErrorSink()) {
        EngineErrorSink()(shown.toStdString());
        return;
    }
    // Carriage returns become line breaks for the message box only.
    shown.replace(QChar('\r'), QChar('\n'));
    // The text may hold a series' or a file's words: shown as written.
    cb::os::PlainMessageBox(nullptr, QMessageBox::Critical, QString(), shown);
}

void SetTranslationHook(TTranslateProc proc) {
    gTranslate = std::move(proc);
}

void ApplyTranslationHook(QWidget* control) {
    // Without a hook the control is left as it is.
    if (gTranslate) gTranslate(control);
}

}  // namespace cb::chart
