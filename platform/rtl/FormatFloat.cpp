#include "platform/rtl/FormatFloat.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace cb::rtl {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

namespace {

// A picture dialect: the toolkit's, or the cube's measure formats.
struct Dialect {
    bool percentScales;
    bool backslashEscapes;
    bool singleQuotes;
    bool commaScaling;
};

constexpr Dialect kToolkitDialect{false, false, true, false};
constexpr Dialect kMeasureDialect{true, true, false, true};

// A double shows at most 15 significant digits of its own when the picture
// asks for fewer: what a sum's last bits add stays hidden. Where the picture
// asks for 15 or more, every digit comes from the double's exact value.
constexpr int kShownDigits = 15;

// A non-negative value as decimal digits d1d2... meaning 0.d1d2... x 10^exp,
// without trailing zeros; zero has no digits.
struct Decimal {
    std::string digits;
    int exp = 0;
    bool whole = false;

    Decimal() = default;

    // A whole number with every digit the double holds; any other value
    // rounded to 15 significant digits.
    explicit Decimal(double v) {
        if (v == 0) return;
        // to_chars, not printf: the process's C locale (the user's, once
        // the toolkit has started) must not change the decimal point.
        char buf[400];
        if (v == std::trunc(v)) {
            whole = true;
            const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
            digits.assign(buf, res.ptr);
            exp = static_cast<int>(digits.size());
            Trim();
            return;
        }
        const auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, kShownDigits - 1);
        *res.ptr = '\0';
        Scientific(buf);
    }

    // Every digit of the double's exact value (a finite, positive one). A
    // double is m x 2^q; below 1 that is m x 5^-q / 10^-q, whose digits
    // number at most those of m (17) and -q x log10(5) more: asked for that
    // many, the conversion has nothing to round.
    static Decimal Exact(double v) {
        Decimal d;
        if (!(v > 0) || !std::isfinite(v)) return d;
        int e2 = 0;
        std::frexp(v, &e2);
        // The lowest bit's place; a denormal's is fixed at 2^-1074.
        const int q = std::max(e2 - 53, -1074);
        const int precision = q >= 0 ? 17 + q : 17 + static_cast<int>(std::ceil(-q * 0.69897000433601886));
        char buf[1100];
        const auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, precision);
        *res.ptr = '\0';
        d.Scientific(buf);
        return d;
    }

    // From a number in C notation ("-12.5", "9007199254740993", "1.5e300");
    // false for anything else. The sign goes to negative.
    static bool FromText(std::string_view t, Decimal& d, bool& negative) {
        d = Decimal();
        std::size_t i = 0;
        negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        std::string all;
        long long point = 0;
        bool seenPoint = false;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c >= '0' && c <= '9') {
                all += c;
                if (!seenPoint) ++point;
            } else if (c == '.' && !seenPoint) {
                seenPoint = true;
            } else {
                break;
            }
        }
        if (all.empty()) return false;
        long long exponent = 0;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            bool minus = false;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) minus = t[i++] == '-';
            const std::size_t first = i;
            for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
                exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000LL);
            if (i == first) return false;
            if (minus) exponent = -exponent;
        }
        if (i != t.size()) return false;
        const std::size_t lead = all.find_first_not_of('0');
        if (lead == std::string::npos) return true;
        d.digits = all.substr(lead);
        d.exp =
            static_cast<int>(std::clamp<long long>(point - static_cast<long long>(lead) + exponent, -100000, 100000));
        d.whole = true;  // every digit is the number's own
        d.Trim();
        return true;
    }

    // From "d[.ddd]e[+-]XX".
    void Scientific(const char* text) {
        const std::string s(text);
        const auto e = s.find('e');
        digits.clear();
        for (std::size_t i = 0; i < e; ++i)
            if (s[i] != '.') digits += s[i];
        exp = std::atoi(s.c_str() + e + 1) + 1;
        Trim();
    }

    void Trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) exp = 0;
    }

    // Keeps Keep digits, rounding half away from zero.
    void Round(int keep) {
        if (keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            exp = 0;
            return;
        }
        bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++exp;
            }
        }
        Trim();
    }

    bool IsZero() const { return digits.empty(); }
};

struct Token {
    enum Kind {
        Digit,
        Point,
        Literal,
        Exponent
    };
    explicit Token(Kind k, std::string t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    bool zero = false;   // '0' rather than '#'
    std::string text;    // literal text, or 'E'/'e' for the exponent
    char expSign = '-';  // '+' shows a plus for positive exponents
    int expDigits = 0;   // minimum exponent digits
};

struct Section {
    std::vector<Token> tokens;
    bool thousands = false;
    int percent = 0;
    int scale1000 = 0;
    int intCount = 0;  // digit placeholders before the point
    int minInt = 0;    // from the first '0' before the point
    int fracCount = 0;
    int minFrac = 0;  // up to the last '0' after the point
    bool scientific = false;
    bool hasDigits() const { return intCount + fracCount > 0; }
};

std::vector<std::string> SplitSections(std::string_view f, const Dialect& d) {
    std::vector<std::string> r(1);
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"' || (c == '\'' && d.singleQuotes)) {
            std::size_t j = f.find(c, i + 1);
            if (j == std::string_view::npos) j = f.size() - 1;
            r.back().append(f.substr(i, j - i + 1));
            i = j;
        } else if (c == '\\' && d.backslashEscapes && i + 1 < f.size()) {
            r.back().append(f.substr(i, 2));
            ++i;
        } else if (c == ';') {
            r.emplace_back();
        } else {
            r.back() += c;
        }
    }
    return r;
}

Section ParseSection(std::string_view f, const Dialect& d) {
    Section s;
    bool afterPoint = false;
    auto literal = [&](std::string_view t) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text.append(t);
        else
            s.tokens.push_back(Token(Token::Literal, std::string(t)));
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"' || (c == '\'' && d.singleQuotes)) {
            std::size_t j = f.find(c, i + 1);
            if (j == std::string_view::npos) j = f.size();
            literal(f.substr(i + 1, j - i - 1));
            i = j;
        } else if (c == '\\' && d.backslashEscapes) {
            if (i + 1 < f.size()) literal(f.substr(++i, 1));
        } else if ((c == '0' || c == '#') && !s.scientific) {
            Token t(Token::Digit);
            t.zero = c == '0';
            s.tokens.push_back(t);
            if (afterPoint) {
                ++s.fracCount;
                if (t.zero) s.minFrac = s.fracCount;
            } else {
                ++s.intCount;
            }
        } else if (c == '.' && !afterPoint && !s.scientific) {
            afterPoint = true;
            s.tokens.push_back(Token(Token::Point));
        } else if (c == ',' && !s.scientific) {
            std::size_t j = i;
            while (j < f.size() && f[j] == ',') ++j;
            bool digitFollows = j < f.size() && (f[j] == '0' || f[j] == '#');
            bool digitBefore = !s.tokens.empty() && s.tokens.back().kind == Token::Digit;
            if (d.commaScaling && !digitFollows && digitBefore)
                s.scale1000 += static_cast<int>(j - i);
            else if (!afterPoint || !d.commaScaling)
                s.thousands = true;
            i = j - 1;
        } else if ((c == 'E' || c == 'e') && !s.scientific && i + 1 < f.size() &&
                   (f[i + 1] == '+' || f[i + 1] == '-')) {
            Token t(Token::Exponent);
            t.text = std::string(1, c);
            t.expSign = f[i + 1];
            std::size_t j = i + 2;
            while (j < f.size() && (f[j] == '0' || f[j] == '#')) {
                if (f[j] == '0' && t.expDigits < 4) ++t.expDigits;
                ++j;
            }
            s.tokens.push_back(t);
            s.scientific = true;
            i = j - 1;
        } else if (c == '%' && d.percentScales) {
            ++s.percent;
            literal("%");
        } else {
            literal(f.substr(i, 1));
        }
    }
    // The minimum integer digits run from the first '0' to the point.
    bool seenZero = false;
    for (const Token& t : s.tokens) {
        if (t.kind == Token::Point || t.kind == Token::Exponent) break;
        if (t.kind != Token::Digit) continue;
        seenZero = seenZero || t.zero;
        if (seenZero) ++s.minInt;
    }
    return s;
}

// Integer and fraction digits of the value for a section; false when the
// value rounds to zero.
struct Digits {
    std::string intPart;   // without leading zeros
    std::string fracPart;  // fracCount digits
    int exponent = 0;
    bool zero = true;
};

// The digits of a magnitude for a section. A double's digits (fromDouble
// given) may be replaced by its exact value; a number's own digits are laid
// out as they stand.
Digits LayoutDecimal(const Section& s, Decimal dec, const double* fromDouble) {
    // '%' and scaling commas move the decimal point: done on the decimal
    // digits, so that no scaling overflows the double (bounded for output).
    const long long shift = 2LL * s.percent - 3LL * s.scale1000;
    const int scientificKeep = std::max(s.intCount + s.fracCount, 1);
    // From the fifteenth digit the picture asks for on, the digits are the
    // double's exact value, rounded where the picture ends.
    if (fromDouble && !dec.whole && !dec.IsZero() &&
        (s.scientific ? scientificKeep : dec.exp + shift + s.fracCount) >= kShownDigits)
        dec = Decimal::Exact(*fromDouble);
    if (!dec.IsZero()) dec.exp = static_cast<int>(std::clamp<long long>(dec.exp + shift, -10000, 10000));
    Digits r;
    if (s.scientific) {
        int keep = s.intCount + s.fracCount;
        if (!dec.IsZero() && keep == 0) keep = 1;
        dec.Round(keep);
        if (dec.IsZero()) {
            r.fracPart.assign(static_cast<std::size_t>(s.fracCount), '0');
            return r;
        }
        r.zero = false;
        int intDigits = std::max(s.intCount, s.intCount + s.fracCount == 0 ? 1 : 0);
        r.exponent = dec.exp - intDigits;
        std::string all = dec.digits;
        if (static_cast<int>(all.size()) < intDigits + s.fracCount)
            all.append(static_cast<std::size_t>(intDigits + s.fracCount) - all.size(), '0');
        r.intPart = all.substr(0, static_cast<std::size_t>(intDigits));
        r.fracPart = all.substr(static_cast<std::size_t>(intDigits), static_cast<std::size_t>(s.fracCount));
        return r;
    }
    dec.Round(dec.exp + s.fracCount);
    if (dec.IsZero()) {
        r.fracPart.assign(static_cast<std::size_t>(s.fracCount), '0');
        return r;
    }
    r.zero = false;
    const std::string& dg = dec.digits;
    if (dec.exp > 0) {
        std::size_t n = static_cast<std::size_t>(dec.exp);
        r.intPart = dg.substr(0, std::min(n, dg.size()));
        if (r.intPart.size() < n) r.intPart.append(n - r.intPart.size(), '0');
        r.fracPart = dg.size() > n ? dg.substr(n) : std::string();
    } else {
        r.fracPart = std::string(static_cast<std::size_t>(-dec.exp), '0') + dg;
    }
    r.fracPart.resize(static_cast<std::size_t>(s.fracCount), '0');
    return r;
}

Digits Layout(const Section& s, double v) {
    const double magnitude = std::fabs(v);
    return LayoutDecimal(s, Decimal(magnitude), &magnitude);
}

std::string Emit(const Section& s, const Digits& d) {
    const TFormatSettings& fs = FormatSettings();
    std::string intDigits = d.intPart;
    if (static_cast<int>(intDigits.size()) < s.minInt)
        intDigits.insert(0, static_cast<std::size_t>(s.minInt) - intDigits.size(), '0');
    const int len = static_cast<int>(intDigits.size());
    // Fraction digits shown: trailing zeros go down to the minimum.
    int shownFrac = static_cast<int>(d.fracPart.size());
    while (shownFrac > s.minFrac && d.fracPart[static_cast<std::size_t>(shownFrac - 1)] == '0') --shownFrac;

    std::string out;
    auto digitAt = [&](int posFromRight) {
        out += intDigits[static_cast<std::size_t>(len - 1 - posFromRight)];
        if (s.thousands && !s.scientific && posFromRight > 0 && posFromRight % 3 == 0) out += fs.ThousandSeparator;
    };
    int intIndex = 0, fracIndex = 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Digit:
            if (fracIndex > 0 || intIndex >= s.intCount) {
                if (fracIndex < shownFrac) out += d.fracPart[static_cast<std::size_t>(fracIndex)];
                ++fracIndex;
            } else {
                int pos = s.intCount - 1 - intIndex;
                if (intIndex == 0) {
                    for (int p = len - 1; p >= pos; --p) digitAt(p);
                } else if (pos < len) {
                    digitAt(pos);
                }
                ++intIndex;
            }
            break;
        case Token::Point:
            intIndex = s.intCount;
            if (shownFrac > 0) out += fs.DecimalSeparator;
            break;
        case Token::Exponent: {
            out += t.text;
            if (d.exponent < 0)
                out += '-';
            else if (t.expSign == '+')
                out += '+';
            std::string e = std::to_string(std::abs(d.exponent));
            if (static_cast<int>(e.size()) < t.expDigits)
                e.insert(0, static_cast<std::size_t>(t.expDigits) - e.size(), '0');
            out += e;
            break;
        }
        }
    }
    return out;
}

}  // namespace

// A picture split into its sections and parsed once.
struct TCompiledPicture {
    bool empty = true;
    Section first;
    std::optional<Section> negative;
    std::optional<Section> zero;
};

namespace {

TCompiledPicture Compile(std::string_view format, const Dialect& d) {
    TCompiledPicture p;
    if (format.empty()) return p;
    p.empty = false;
    std::vector<std::string> parts = SplitSections(format, d);
    p.first = ParseSection(parts[0], d);
    if (parts.size() > 1 && !parts[1].empty()) p.negative = ParseSection(parts[1], d);
    if (parts.size() > 2 && !parts[2].empty()) p.zero = ParseSection(parts[2], d);
    return p;
}

// A magnitude's digits by the picture's section for its sign.
std::string FormatCompiledDecimal(const TCompiledPicture& p, bool negative, const Decimal& dec,
                                  const double* fromDouble) {
    const Section* own = negative && p.negative ? &*p.negative : nullptr;
    const Section& sec = own ? *own : p.first;
    Digits dg = LayoutDecimal(sec, dec, fromDouble);
    if (dg.zero) {
        // The zero section, or the first without a sign.
        if (p.zero) return Emit(*p.zero, Layout(*p.zero, 0));
        if (own) return Emit(p.first, Layout(p.first, 0));
        return Emit(sec, dg);
    }
    std::string text = Emit(sec, dg);
    if (negative && !own) text = "-" + text;
    return text;
}

std::string FormatCompiled(const TCompiledPicture& p, double value) {
    if (p.empty || !std::isfinite(value)) return FloatToStr(value);
    const double magnitude = std::fabs(value);
    return FormatCompiledDecimal(p, value < 0, Decimal(magnitude), &magnitude);
}

std::string FormatWith(std::string_view format, double value, const Dialect& d) {
    return FormatCompiled(Compile(format, d), value);
}

}  // namespace

std::string FormatFloat(std::string_view format, double value) {
    return FormatWith(format, value, kToolkitDialect);
}

std::string FormatDecimal(std::string_view format, std::string_view number) {
    Decimal dec;
    bool negative = false;
    if (!Decimal::FromText(number, dec, negative))
        throw EConvertError("'" + std::string(number) + "' is not a valid number");
    const TCompiledPicture p = Compile(format, kToolkitDialect);
    if (p.empty) return FloatToStr(std::strtod(std::string(number).c_str(), nullptr));
    return FormatCompiledDecimal(p, negative, dec, nullptr);
}

std::string FormatMeasureValue(std::string_view formatString, double value) {
    return TMeasureFormat(formatString).Format(value);
}

TMeasureFormat::TMeasureFormat(std::string_view formatString) {
    std::string name = Trim(formatString);
    if (name.empty() || SameText(name, "General Number") || SameText(name, "General")) {
        FKind = Kind::Plain;
        return;
    }
    static const char* const kChoices[][3] = {
        {"Yes/No", "Yes", "No"}, {"True/False", "True", "False"}, {"On/Off", "On", "Off"}};
    for (const auto& c : kChoices)
        if (SameText(name, c[0])) {
            FKind = Kind::Choice;
            FYes = c[1];
            FNo = c[2];
            return;
        }
    std::string picture;
    if (SameText(name, "Currency")) {
        std::string cur;
        for (char c : FormatSettings().CurrencyString) (cur += '\\') += c;
        picture = cur + "#,##0.00;(" + cur + "#,##0.00)";
    } else if (SameText(name, "Fixed")) {
        picture = "0.00";
    } else if (SameText(name, "Standard")) {
        picture = "#,##0.00";
    } else if (SameText(name, "Percent")) {
        picture = "0.00%";
    } else if (SameText(name, "Scientific")) {
        picture = "0.00E+00";
    } else {
        picture = std::string(formatString);
    }
    FKind = Kind::Picture;
    FPicture = std::make_shared<const TCompiledPicture>(Compile(picture, kMeasureDialect));
}

std::string TMeasureFormat::Format(double value) const {
    switch (FKind) {
    case Kind::Plain:
        return FloatToStr(value);
    case Kind::Choice:
        return value != 0 ? FYes : FNo;
    case Kind::Picture:
        break;
    }
    return FormatCompiled(*FPicture, value);
}

}  // namespace cb::rtl
