// Every digit of a value reaches the document: integers past 2^53 and
// numbers of many digits are laid out by every kind of number picture, the
// picture's literals (digits among them) left as they stand. Pictures are
// generated from parts and each result is compared with what a small
// independent layout of the value's decimal digits gives.
#include "TabExportTestSupport.h"

#include "platform/rtl/Streams.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/TabExport.h"
#include "tabexport/core/ValueFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace cb::tabexport;

namespace {

// A number as its sign and decimal digits: whole part and fraction.
struct TNumber {
    bool Negative = false;
    std::string Whole;     // without leading zeros ("" for 0)
    std::string Fraction;  // as written
};

TNumber Parse(const std::string& text) {
    TNumber n;
    size_t i = 0;
    if (text[i] == '-') n.Negative = true, ++i;
    const size_t point = text.find('.');
    n.Whole = text.substr(i, point == std::string::npos ? std::string::npos : point - i);
    if (point != std::string::npos) n.Fraction = text.substr(point + 1);
    n.Whole.erase(0, std::min(n.Whole.find_first_not_of('0'), n.Whole.size()));
    return n;
}

// Digits rounded half away from zero to keep digits after the point.
void RoundTo(TNumber& n, size_t keep) {
    if (n.Fraction.size() <= keep) {
        n.Fraction.append(keep - n.Fraction.size(), '0');
        return;
    }
    const bool up = n.Fraction[keep] >= '5';
    std::string all = n.Whole + n.Fraction.substr(0, keep);
    if (up) {
        size_t i = all.size();
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
    }
    n.Fraction = all.substr(all.size() - keep);
    n.Whole = all.substr(0, all.size() - keep);
    n.Whole.erase(0, std::min(n.Whole.find_first_not_of('0'), n.Whole.size()));
}

bool IsZero(const TNumber& n) {
    return n.Whole.empty() && n.Fraction.find_first_not_of('0') == std::string::npos;
}

std::string Grouped(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The digits part of a picture and how it lays a number out.
struct TBody {
    const char* Picture;
    int MinWhole;    // digits shown at least ('0's before the point)
    bool Thousands;  // grouped
    int Decimals;    // '0's after the point (all fixed)
    int Scientific;  // 0, or the digits of the mantissa (one before the point)
};

const TBody kBodies[] = {
    {"0", 1, false, 0, 0},
    {"#", 0, false, 0, 0},
    {"#,##0", 1, true, 0, 0},
    {"#,###,##0", 1, true, 0, 0},
    {"0000000000000000000000", 22, false, 0, 0},
    {"0.00", 1, false, 2, 0},
    {"#,##0.000", 1, true, 3, 0},
    {"0.00E+00", 1, false, 2, 3},
    {"0.000000000000000000E+00", 1, false, 18, 19},
};

// Literals around the digits: as written in the picture and as shown.
struct TLiteral {
    const char* Picture;
    const char* Shown;
};

const TLiteral kPrefixes[] = {{"", ""}, {"\"m3 \"", "m3 "}, {"'v2 '", "v2 "}, {"$", "$"}, {"\"1,0.5\"", "1,0.5"}};
const TLiteral kSuffixes[] = {{"", ""}, {" \"m3\"", " m3"}, {" 'v2'", " v2"}, {"x", "x"}, {"\"99\"", "99"}};

std::string LayOut(TNumber n, const TBody& body) {
    if (body.Scientific) {
        // One digit before the point, Scientific digits in all.
        std::string digits = n.Whole + n.Fraction;
        const size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
        if (lead == digits.size()) return "0." + std::string(size_t(body.Decimals), '0') + "E+00";
        int exponent = int(n.Whole.size()) - int(lead) - 1;
        TNumber m;
        m.Whole = digits.substr(lead, 1);
        m.Fraction = digits.substr(lead + 1);
        RoundTo(m, size_t(body.Decimals));
        if (m.Whole.size() > 1) {  // 9.99 rounded up to 10.00
            m.Fraction = m.Whole.substr(1) + m.Fraction;
            m.Fraction.pop_back();
            m.Whole.resize(1);
            ++exponent;
        }
        std::string e = std::to_string(std::abs(exponent));
        if (e.size() < 2) e.insert(0, 2 - e.size(), '0');
        return m.Whole + "." + m.Fraction + "E" + (exponent < 0 ? "-" : "+") + e;
    }
    RoundTo(n, size_t(body.Decimals));
    std::string whole = n.Whole;
    if (int(whole.size()) < body.MinWhole) whole.insert(0, size_t(body.MinWhole) - whole.size(), '0');
    if (body.Thousands) whole = Grouped(whole);
    return body.Decimals ? whole + "." + n.Fraction : whole;
}

struct TPicture {
    std::string Text;
    std::string Expected;
};

// The picture of one section (prefix, digits, suffix) and what it shows
// for a number (its sign left to the caller).
TPicture Section(const TLiteral& prefix, const TBody& body, const TLiteral& suffix, const TNumber& n) {
    return {std::string(prefix.Picture) + body.Picture + suffix.Picture,
            std::string(prefix.Shown) + LayOut(n, body) + suffix.Shown};
}

// Every picture of the parts, in one, two and three sections, for a value.
std::vector<TPicture> Pictures(const std::string& value) {
    const TNumber n = Parse(value);
    std::vector<TPicture> out;
    for (const TLiteral& prefix : kPrefixes)
        for (const TBody& body : kBodies)
            for (const TLiteral& suffix : kSuffixes) {
                const TPicture one = Section(prefix, body, suffix, n);
                TNumber rounded = n;
                RoundTo(rounded, size_t(body.Decimals));
                const bool zero = body.Scientific ? IsZero(n) : IsZero(rounded);
                // One section: a minus sign before a negative value that does not round to zero.
                out.push_back({one.Text, (n.Negative && !zero ? "-" : "") + one.Expected});
                // A negative section of its own: no sign, its own literals.
                const TPicture neg = Section({"(", "("}, body, {")", ")"}, n);
                const std::string two = one.Text + ";" + neg.Text;
                out.push_back({two, zero ? one.Expected : n.Negative ? neg.Expected : one.Expected});
                // A zero section.
                out.push_back({two + ";\"none\"", zero ? "none" : n.Negative ? neg.Expected : one.Expected});
            }
    return out;
}

}  // namespace

TEST(ValueDigits, IntegerColumnsKeepEveryDigitInEveryPicture) {
    const std::vector<long long> values = {9007199254740993LL,
                                           -9007199254740993LL,
                                           9007199254740992LL,
                                           9007199254740991LL,
                                           LLONG_MAX,
                                           LLONG_MIN,
                                           123456789012345678LL,
                                           999999999999999999LL,
                                           0,
                                           7,
                                           -7,
                                           1000};
    int checked = 0;
    for (long long v : values) {
        const std::string text = std::to_string(v);
        for (const TPicture& p : Pictures(text)) {
            for (TTabExportColType type : {ectInteger, ectBigint}) {
                EXPECT_EQ(FormatExportValue(text, p.Text, type), p.Expected) << text << " with " << p.Text;
                ++checked;
            }
            EXPECT_EQ(FormatIntegerValue(p.Text, v), p.Expected) << text << " with " << p.Text;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(ValueDigits, FloatColumnsKeepTheDigitsOfTheirText) {
    // Texts a double cannot hold: the picture lays out the text's digits.
    for (const std::string text : {"9007199254740993", "-9007199254740993.25", "123456789012345678.5",
                                   "0.1234567890123456789", "-0.0004", "99999999999999999999.995", "0"})
        for (const TPicture& p : Pictures(text))
            for (TTabExportColType type : {ectFloat, ectCurrency})
                EXPECT_EQ(FormatExportValue(text, p.Text, type), p.Expected) << text << " with " << p.Text;
}

TEST(ValueDigits, TheReportedPicturesThroughAnExport) {
    // The pictures first found overwriting their literals, as a column's
    // user format in a real export.
    struct TCase {
        const char* Picture;
        const char* Value;
        const char* Shown;
    } cases[] = {
        {"#,##0 \"m3\"", "9007199254740993", "9,007,199,254,740,993 m3"},
        {"0 'v2'", "9007199254740993", "9007199254740993 v2"},
        {"#,##0 \"m3\";(#,##0) 'v2'", "-9007199254740993", "(9,007,199,254,740,993) v2"},
        {"", "9007199254740993", "9007199254740993"},
    };
    for (const TCase& c : cases) {
        TqeCustomSource source;
        source.Columns().Add().ColumnType = ectBigint;
        source.OnGetNextRecord = [](TqeCustomSource&, int, bool& eof) { eof = true; };
        const std::string value = c.Value;
        source.OnGetColumnValue = [&](TqeCustomSource&, int, TqeCustomColumn&, std::string& v) { v = value; };
        TTabExportText x;
        x.ExportSource = esCustom;
        x.CustomSource = &source;
        x.UserFormats.Add(std::string("Column0=") + c.Picture);
        std::vector<std::string> shown;
        x.OnBeforeExportRow = [&](TTabExport&, TTabExportRow& row, bool&) {
            shown.push_back(row.GetCol(0).GetExportedValue(true));
        };
        cb::rtl::TMemoryStream out;
        x.ExportToStream(out);
        EXPECT_EQ(shown, std::vector<std::string>{c.Shown}) << c.Picture;
    }
}
