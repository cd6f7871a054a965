#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace cb::rtl;

namespace {

struct NumberCase {
    const char* format;
    double value;
    const char* expected;
};

}  // namespace

TEST(RtlFormat, FormatFloatPictures) {
    const NumberCase cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 0, "0"},
        {"#,##0", 1234567890123.0, "1,234,567,890,123"},
        // a whole number keeps every digit the double holds; others keep
        // 15 significant digits, or the digits of their exact value where
        // the picture asks for 15 or more
        {"#,##0", 999999999999999.0 + 2, "1,000,000,000,000,001"},
        {"#,##0.00", -9007199254740991.0, "-9,007,199,254,740,991.00"},
        {"#,##0", 9007199254740992.0, "9,007,199,254,740,992"},
        {"#,##0", -9007199254740992.0, "-9,007,199,254,740,992"},
        {"#,##0", 9007199254740994.0, "9,007,199,254,740,994"},
        {"#,##0", 1152921504606846976.0, "1,152,921,504,606,846,976"},
        {"#,##0", 12345678901234567.0, "12,345,678,901,234,568"},
        {"0", 1e23, "99999999999999991611392"},
        {"0.00E+00", 1152921504606846976.0, "1.15E+18"},
        {"#,##0.00", 1000000000000000.5, "1,000,000,000,000,000.50"},
        {"#,##0.00", 8244594.640000004, "8,244,594.64"},
        {"0.000000000", 8244594.640000004, "8244594.640000004"},
        {"0.0000000000000000", 0.1 + 0.2, "0.3000000000000000"},
        {"0.00000000000000000", 0.1 + 0.2, "0.30000000000000004"},
        // From the fifteenth digit asked for on, the double's exact value:
        // 1000000000000000.25 and 2^50 + 0.25 are exact in binary.
        {"#,##0.00", 1000000000000000.25, "1,000,000,000,000,000.25"},
        {"#,##0.00", 1125899906842624.25, "1,125,899,906,842,624.25"},
        {"#,##0.0", 1125899906842624.25, "1,125,899,906,842,624.3"},
        {"0.0", 12345678901234.25, "12345678901234.3"},  // a tie at the 15th digit goes away from zero
        {"0.00000000000000000000", 0.1, "0.10000000000000000555"},
        {"0.000000000000000000000000", 0.1 + 0.2, "0.300000000000000044408921"},
        {"0.00", 0.1 + 0.2, "0.30"},
        {"0.00000000000000E+00", 2.0 / 3, "6.66666666666667E-01"},
        {"0.000000000000000000E+00", 2.0 / 3, "6.666666666666666297E-01"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0.###", 1234.5678, "1,234.568"},
        {"#,##0.###", 3, "3"},
        {"#,###,##0.00", 1234567.891, "1,234,567.89"},
        // fewer than 15 digits: half away from zero on the 15 digits shown
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 99.999, "100.00"},
        {"0.00", -0.001, "0.00"},  // no "-0.00"
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 2.5, "3"},
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"00-00", 1234, "12-34"},
        {"0.000", 1e-20, "0.000"},
        {"0.###############", 0.1, "0.1"},
        {"0.0E+00", 1500, "1.5E+03"},
        {"0.0E-00", 1500, "1.5E03"},
        {"0.0E-00", 0.0015, "1.5E-03"},
        {"0.0E+00", 0, "0.0E+00"},
        {"0.0E+00", 9.96, "1.0E+01"},
        {"00e-0", 1234, "12e2"},
        {"#.0 \"x10\" E+0", 1500, "1.5 x10 E+3"},
        {"##0.## %", 45.678, "45.68 %"},  // '%' is literal here: no scaling
        {"0.0%", 0.5, "0.5%"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
        {"#,##0.00;(#,##0.00);\"zero\"", 0, "zero"},
        {"#,##0.00;(#,##0.00);\"zero\"", -0.001, "zero"},
        {"0.00;;'nil'", -2, "-2.00"},  // empty negative section: the first with a sign
        {"$#,##0.00", -5, "-$5.00"},
        {"'abc'0", 5, "abc5"},
        {"", 1.5, "1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(RtlFormat, MeasureFormatsScalePercentAndMapNames) {
    const NumberCase cases[] = {
        {"Currency", 1234.5, "$1,234.50"},
        {"currency", -1234.5, "($1,234.50)"},
        {"Percent", 0.1234, "12.34%"},
        {"0.00%", 0.5, "50.00%"},
        {"0.0%", -0.0004, "0.0%"},
        {"Standard", 1234567.891, "1,234,567.89"},
        {"Fixed", -3.14159, "-3.14"},
        {"Scientific", 12345, "1.23E+04"},
        {"General Number", 1234.5, "1234.5"},
        {"Standard", 999999999999999.0 + 2, "1,000,000,000,000,001.00"},
        {"", 1000000000000001.0, "1000000000000001"},
        {"", 1234.5, "1234.5"},
        {"#,##0", 1234.6, "1,235"},
        {"#,##0.00", 0, "0.00"},
        {"$#,##0.00", 12.5, "$12.50"},
        {"#,##0,", 1234567, "1,235"},
        {"#,##0.0,,\" M\"", 12345678, "12.3 M"},
        {"\\#0", 5, "#5"},
        {"Yes/No", 0, "No"},
        {"Yes/No", 2, "Yes"},
        {"True/False", 1, "True"},
        // Scaling moves the decimal point; it never overflows the double.
        {"0.00E+00%", 1e307, "1.00E+309%"},
        {"0.0E+0%%%%", 1.5e308, "1.5E+316%%%%"},
        {"0.00%", 0.145, "14.50%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMeasureValue(c.format, c.value), c.expected) << c.format << " " << c.value;
}

// A format parsed once serves every value of a query, each section in turn.
TEST(RtlFormat, ParsedMeasureFormatServesManyValues) {
    const TMeasureFormat sections("#,##0.00;(#,##0.00);\"zero\"");
    const TMeasureFormat percent("Percent"), yesNo("yes/no"), plain("");
    const struct {
        const TMeasureFormat& format;
        double value;
        const char* expected;
    } cases[] = {
        {sections, 1234.5, "1,234.50"},
        {sections, -5, "(5.00)"},
        {sections, 0, "zero"},
        {sections, 0.001, "zero"},
        {sections, 7, "7.00"},
        {percent, 0.5, "50.00%"},
        {percent, -0.25, "-25.00%"},
        {yesNo, 0, "No"},
        {yesNo, -1, "Yes"},
        {plain, 2.5, "2.5"},
        {sections, HUGE_VAL, "INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format.Format(c.value), c.expected) << c.value;
}

namespace {

// A decimal as its significant digits and the place of its point: 0.sig x
// 10^exp; zero has no digits.
struct TDecimal {
    std::string sig;
    int exp = 0;
    bool operator==(const TDecimal&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TDecimal& d) {
    return out << "0." << (d.sig.empty() ? "0" : d.sig) << "e" << d.exp;
}

// Digits with the point after the first `point` of them, as a TDecimal.
TDecimal Normal(std::string digits, int point) {
    const size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, lead);
    point -= int(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits.empty() ? TDecimal{} : TDecimal{digits, point};
}

// |v| exactly: printf writes every digit of a double's exact value.
TDecimal ExactOf(double v) {
    std::vector<char> buf(1500);
    std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(v));
    const std::string s(buf.data());
    const size_t point = s.find('.');
    return Normal(s.substr(0, point) + s.substr(point + 1), int(point));
}

// |v| at 15 significant digits.
TDecimal FifteenOf(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const std::string s(buf);
    const size_t e = s.find('e');
    return Normal(s.substr(0, 1) + s.substr(2, e - 2), std::atoi(s.c_str() + e + 1) + 1);
}

// The first `keep` significant digits, rounded half away from zero.
TDecimal RoundTo(TDecimal d, int keep) {
    if (d.sig.empty() || keep >= int(d.sig.size())) return d;
    if (keep < 0) return {};
    const bool up = d.sig[size_t(keep)] >= '5';
    d.sig.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.sig[size_t(i)] == '9') d.sig[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.sig[size_t(i)];
        } else {
            d.sig.insert(d.sig.begin(), '1');
            ++d.exp;
        }
    }
    return Normal(d.sig, d.exp);
}

// What a picture must show of v: `decimals` places after the point (or
// `significant` digits, scientific), of the exact value moved by `shift`
// places (percent, scaling commas); of the value's 15 significant digits
// where the picture asks for fewer than 15 and v is not whole.
TDecimal Expected(double v, int decimals, int significant, int shift) {
    TDecimal d = ExactOf(v);
    if (d.sig.empty()) return d;
    const int asked = significant > 0 ? significant : d.exp + shift + decimals;
    if (asked < 15 && v != std::trunc(v)) d = FifteenOf(v);
    d.exp += shift;
    return RoundTo(d, significant > 0 ? significant : d.exp + decimals);
}

// The number a picture's output shows: its digits and point (a scientific
// one's mantissa, then its exponent); negative with a minus or parentheses.
TDecimal Shown(const std::string& text, bool scientific, bool& negative) {
    negative = text.find_first_of("-(") != std::string::npos;
    std::string mantissa = text;
    int exponent = 0;
    if (scientific) {
        const size_t e = text.find_last_of("Ee");
        negative = text[0] == '-';
        size_t end = 0;
        while (end < e && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '-'))
            ++end;
        mantissa = text.substr(0, end);
        exponent = std::atoi(text.c_str() + text.find_first_of("+-0123456789", e));
    }
    std::string digits;
    int point = -1;
    for (char c : mantissa) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        if (c == '.') point = int(digits.size());
    }
    TDecimal d = Normal(digits, point < 0 ? int(digits.size()) : point);
    if (!d.sig.empty()) d.exp += exponent;
    return d;
}

}  // namespace

// Every picture the program formats numbers with (the toolkit's and the
// cube's, the chart's and its editors' presets, the export defaults), over
// values from both ends of the double's range, denormals, binary fractions
// past 15 digits, ties, and seeded random values of every size: the digits
// shown are the exact value's rounded where the picture ends (its 15 first
// digits where it asks for fewer), never one the double does not hold.
TEST(RtlFormat, EveryPictureShowsTheDoublesOwnDigits) {
    const struct {
        const char* picture;
        bool measure;     // a cube's format string (TMeasureFormat)
        int decimals;     // places after the point
        int significant;  // digits of a scientific picture
        int shift;        // places the point moves: '%' 2, a scaling comma -3
    } pictures[] = {
        {"#,##0.00", false, 2, 0, 0},
        {"#,###,##0", false, 0, 0, 0},
        {"#,###,##0.00", false, 2, 0, 0},
        {"#,##0", false, 0, 0, 0},
        {"#,##0.###", false, 3, 0, 0},
        {"##0.## %", false, 2, 0, 0},
        {"0", false, 0, 0, 0},
        {"0.0", false, 1, 0, 0},
        {"0.#", false, 1, 0, 0},
        {"#.#", false, 1, 0, 0},
        {"#,##0.00;(#,##0.00)", false, 2, 0, 0},
        {"###,###,#0.00", false, 2, 0, 0},
        {"0.0%", false, 1, 0, 0},
        {"00e-0", false, 0, 2, 0},
        {"#.0 \"x10\" E+0", false, 0, 2, 0},
        {"0.00E+00", false, 0, 3, 0},
        {"#,##0.0000000000", false, 10, 0, 0},
        {"0.00000000000000000000", false, 20, 0, 0},
        {"0.000000000000000000E+00", false, 0, 19, 0},
        {"Standard", true, 2, 0, 0},
        {"Fixed", true, 2, 0, 0},
        {"Currency", true, 2, 0, 0},
        {"Percent", true, 2, 0, 2},
        {"Scientific", true, 0, 3, 0},
        {"#,##0.00", true, 2, 0, 0},
        {"#,##0", true, 0, 0, 0},
        {"0.0%", true, 1, 0, 2},
        {"#,##0,", true, 0, 0, -3},
        {"#,##0.0,,\" M\"", true, 1, 0, -6},
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                  1e-300,
                                  1e300,
                                  1000000000000000.25,
                                  1125899906842624.25,
                                  4503599627370495.5,
                                  9007199254740991.0,
                                  0.1 + 0.2,
                                  0.1,
                                  2.675,
                                  1.005,
                                  0.125,
                                  0.5,
                                  12345678901234.25,
                                  999.995,
                                  8244594.640000004,
                                  123456789.987654321,
                                  2.0 / 3};
    std::mt19937_64 random(111);
    for (int e = -25; e <= 25; ++e)
        for (int k = 0; k < 4; ++k) values.push_back(std::ldexp(double(random() >> 11), -53) * std::pow(10.0, e));
    for (int k = 40; k <= 52; ++k) values.push_back(std::ldexp(1.0, k) + double(random() % 4) / 4);
    const size_t positives = values.size();
    for (size_t i = 0; i < positives; ++i) values.push_back(-values[i]);

    for (const auto& p : pictures) {
        const TMeasureFormat measure(p.picture);
        const bool scientific = p.significant > 0;
        for (double v : values) {
            const std::string text = p.measure ? measure.Format(v) : FormatFloat(p.picture, v);
            bool negative = false;
            const TDecimal shown = Shown(text, scientific, negative);
            const TDecimal expected = Expected(v, p.decimals, p.significant, p.shift);
            EXPECT_EQ(shown, expected) << p.picture << " " << std::hexfloat << v << std::defaultfloat << " -> " << text;
            EXPECT_EQ(negative, std::signbit(v) && !expected.sig.empty()) << p.picture << " " << v << " -> " << text;
        }
        // What is no number prints as the plain text of it.
        for (double v : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL})
            EXPECT_EQ(p.measure ? measure.Format(v) : FormatFloat(p.picture, v), FloatToStr(v)) << p.picture;
    }
}

TEST(RtlFormat, EncodeDecodeDates) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    struct Case {
        int y, mo, d, h, mi, s, ms;
    } cases[] = {
        {2024, 2, 29, 23, 59, 59, 999},
        {1899, 12, 29, 6, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 1},
        {9999, 12, 31, 12, 30, 15, 500},
    };
    for (const auto& c : cases) {
        TDateTime date = EncodeDate(c.y, c.mo, c.d);
        TDateTime dt = date + (date < 0 ? -1 : 1) * EncodeTime(c.h, c.mi, c.s, c.ms);
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    }
    // -1.25 is the day before the epoch at 06:00.
    int h, mi, s, ms;
    DecodeTime(-1.25, h, mi, s, ms);
    EXPECT_EQ(h, 6);
    // A time a hair before midnight rounds into the next day, not to 24:00.
    int y, mo, d;
    DecodeDateTime(EncodeDate(2020, 12, 31) + 0.99999999999, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{2021, 1, 1, 0}));
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1);  // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
}

// A value past either end of the calendar (or no number at all) is held to
// it before it is split into a date and a time: it formats as the first or
// the last moment the calendar has, never as an overflowed day.
TEST(RtlFormat, DatesPastTheCalendarAreHeldToIt) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1e300, "9999-12-31 23:59:59.999"},      {std::numeric_limits<double>::max(), "9999-12-31 23:59:59.999"},
        {inf, "9999-12-31 23:59:59.999"},        {3e6, "9999-12-31 23:59:59.999"},
        {2958465.5, "9999-12-31 12:00:00.000"},  // within: as it is
        {-1e300, "0001-01-01 23:59:59.999"},     {-inf, "0001-01-01 23:59:59.999"},
        {-693593.25, "0001-01-01 06:00:00.000"}, {std::nan(""), "1899-12-30 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.value), c.expected) << c.value;
        EXPECT_FALSE(DateTimeToStr(c.value).empty()) << c.value;
        const int day = DayOfWeek(c.value);
        EXPECT_TRUE(day >= 1 && day <= 7) << c.value;
    }
    EXPECT_EQ(HeldToCalendar(45000.5), 45000.5);
    EXPECT_EQ(HeldToCalendar(1e300), HeldToCalendar(inf));
    int y, m, d;
    DecodeDate(1e300, y, m, d);
    EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{9999, 12, 31}));
}

TEST(RtlFormat, FormatDateTimePictures) {
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 42);
    const TDateTime morning = EncodeDate(2024, 3, 5) + EncodeTime(0, 5, 0, 0);
    struct Case {
        const char* format;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd h:n:s", t, "2024-03-05 14:7:9"},
        {"yyyy-mm-dd hh:nn:ss.zzz", t, "2024-03-05 14:07:09.042"},
        {"dd/mm/yyyy", t, "05/03/2024"},
        {"d/m/yy", t, "5/3/24"},
        {"ddd d mmm yyyy", t, "Tue 5 Mar 2024"},
        {"dddd, mmmm d", t, "Tuesday, March 5"},
        {"hh:mm", t, "14:07"},  // m after h means minutes
        {"h \"o'clock\" m", t, "14 o'clock 7"},
        {"mm/dd", t, "03/05"},
        {"h:nn am/pm", t, "2:07 pm"},
        {"h:nn AM/PM", morning, "12:05 AM"},
        {"h:nn a/p", t, "2:07 p"},
        {"hh:nn ampm", morning, "12:05 AM"},
        {"z", t, "42"},
        {"'yyyy' yyyy", t, "yyyy 2024"},
        {"c", t, "05/03/2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"", t, "05/03/2024 14:07:09"},
        {"t", t, "14:07"},
        {"ddddd", t, "05/03/2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << c.format;
    EXPECT_EQ(DateTimeToStr(t), "05/03/2024 14:07:09");
    EXPECT_EQ(TimeToStr(t), "14:07:09");
    EXPECT_EQ(DateToStr(t), "05/03/2024");
}
