#include "platform/desktop/RegionalSettings.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace cb::os {

namespace {

bool IsDirectionMark(QChar c) {
    return c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
}

QString WithoutDirectionMarks(QString s) {
    s.removeIf(IsDirectionMark);
    return s;
}

// One 8-bit character for a locale's separator: itself when it is a
// printable ASCII character, a blank for a space of any width, an
// apostrophe for the right single quotation mark; none for anything else.
std::optional<char> SeparatorChar(const QString& text) {
    const QString s = WithoutDirectionMarks(text);
    if (s.size() != 1) return std::nullopt;
    const QChar c = s[0];
    if (c.unicode() > 0x20 && c.unicode() < 0x7F) return char(c.unicode());
    if (c.isSpace()) return ' ';
    if (c.unicode() == 0x2019) return '\'';
    return std::nullopt;
}

// A Qt date or time picture in the toolkit's letters: "M" the month, "m"
// the minutes ("n"), "H" and "h" the hour ("h", twelve-hour when the
// picture holds "ampm"), "AP" the morning and afternoon texts ("ampm").
// Quoted text stays literal, in double quotes; the time zone is left out.
QString ToolkitPicture(const QString& picture) {
    const QString qt = WithoutDirectionMarks(picture);
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c) ++n;
        if (c == QLatin1Char('\'')) {
            if (n >= 2) {  // '' is a quote
                out += QStringLiteral("\"'\"");
                i += 2;
                continue;
            }
            QString text;
            qsizetype j = i + 1;
            for (; j < qt.size(); ++j) {
                if (qt[j] != QLatin1Char('\'')) {
                    text += qt[j];
                } else if (j + 1 < qt.size() && qt[j + 1] == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    ++j;
                } else {
                    break;
                }
            }
            text.remove(QLatin1Char('"'));
            out += QLatin1Char('"') + text + QLatin1Char('"');
            i = j + 1;
            continue;
        }
        const auto repeat = [&](char letter, qsizetype count) { out += QString(count, QLatin1Char(letter)); };
        switch (c.unicode()) {
        case 'd':
            repeat('d', std::min<qsizetype>(n, 4));
            break;
        case 'M':
        case 'L':
            repeat('m', std::min<qsizetype>(n, 4));
            break;
        case 'y':
            repeat('y', n == 2 ? 2 : 4);
            break;
        case 'H':
        case 'h':
            repeat('h', std::min<qsizetype>(n, 2));
            break;
        case 'm':
            repeat('n', std::min<qsizetype>(n, 2));
            break;
        case 's':
            repeat('s', std::min<qsizetype>(n, 2));
            break;
        case 'z':
            repeat('z', n >= 3 ? 3 : 1);
            break;
        case 'A':
        case 'a':
            out += QStringLiteral("ampm");
            if (i + n < qt.size() && (qt[i + n] == QLatin1Char('P') || qt[i + n] == QLatin1Char('p'))) ++n;
            break;
        case 'P':
        case 'p':
        case 't':
            // The time zone (and a lone afternoon letter) shows nothing.
            while (out.endsWith(QLatin1Char(' '))) out.chop(1);
            break;
        default:
            if (c.unicode() < 0x80 && c.isLetter()) break;  // a field the toolkit does not have
            out += c.isSpace() ? QString(QLatin1Char(' ')) : QString(c);
            break;
        }
        i += n;
    }
    return out.trimmed();
}

// The first character of a picture that is no letter, quote or blank: the
// separator between its fields.
std::optional<char> FieldSeparator(const QString& picture) {
    for (const QChar c : WithoutDirectionMarks(picture))
        if (!(c.unicode() < 0x80 && c.isLetter()) && c != QLatin1Char('\'') && !c.isSpace())
            return SeparatorChar(QString(c));
    return std::nullopt;
}

// Every unquoted from in a toolkit picture becomes to.
QString ReplaceUnquoted(const QString& picture, char from, char to) {
    QString out = picture;
    bool quoted = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char(from)) c = QLatin1Char(to);
    }
    return out;
}

std::string Utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace

cb::rtl::TFormatSettings FormatSettingsOf(const QLocale& locale) {
    cb::rtl::TFormatSettings fs;
    if (locale.language() == QLocale::C) return fs;

    if (const auto decimal = SeparatorChar(locale.decimalPoint())) fs.DecimalSeparator = *decimal;
    if (const auto thousand = SeparatorChar(locale.groupSeparator()); thousand && *thousand != fs.DecimalSeparator)
        fs.ThousandSeparator = *thousand;
    else if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';

    // The short date with the locale's separator as "/", its years whole.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    QString date = ToolkitPicture(shortDate);
    if (const auto sep = FieldSeparator(shortDate)) {
        fs.DateSeparator = *sep;
        date = ReplaceUnquoted(date, *sep, '/');
    }
    if (!date.contains(QStringLiteral("yyyy"))) date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    if (!date.isEmpty()) fs.ShortDateFormat = Utf8(date);
    if (const QString longDate = ToolkitPicture(locale.dateFormat(QLocale::LongFormat)); !longDate.isEmpty())
        fs.LongDateFormat = Utf8(longDate);

    // The times with the locale's separator as ":".
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    QString timeShort = ToolkitPicture(shortTime), timeLong = ToolkitPicture(locale.timeFormat(QLocale::LongFormat));
    if (const auto sep = FieldSeparator(shortTime)) {
        fs.TimeSeparator = *sep;
        timeShort = ReplaceUnquoted(timeShort, *sep, ':');
        timeLong = ReplaceUnquoted(timeLong, *sep, ':');
    }
    if (!timeShort.isEmpty()) fs.ShortTimeFormat = Utf8(timeShort);
    if (!timeLong.isEmpty()) fs.LongTimeFormat = Utf8(timeLong);
    fs.TimeAMString = Utf8(locale.amText());
    fs.TimePMString = Utf8(locale.pmText());

    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames[std::size_t(m - 1)] = Utf8(locale.monthName(m, QLocale::ShortFormat));
        fs.LongMonthNames[std::size_t(m - 1)] = Utf8(locale.monthName(m, QLocale::LongFormat));
    }
    // Sunday first here, Monday first in Qt.
    for (int d = 0; d < 7; ++d) {
        fs.ShortDayNames[std::size_t(d)] = Utf8(locale.dayName(d == 0 ? 7 : d, QLocale::ShortFormat));
        fs.LongDayNames[std::size_t(d)] = Utf8(locale.dayName(d == 0 ? 7 : d, QLocale::LongFormat));
    }

    // The currency symbol and where the locale writes it beside an amount.
    const QString symbol = WithoutDirectionMarks(locale.currencySymbol());
    const QString amount = WithoutDirectionMarks(locale.toCurrencyString(1.0));
    const qsizetype at = symbol.isEmpty() ? -1 : amount.indexOf(symbol);
    if (at >= 0) {
        fs.CurrencyString = Utf8(symbol);
        const bool first = at == 0;
        const qsizetype next = first ? symbol.size() : at - 1;
        const bool gap = next >= 0 && next < amount.size() && amount[next].isSpace();
        fs.CurrencyFormat = first ? (gap ? 2 : 0) : (gap ? 3 : 1);
    }
    return fs;
}

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool IsDigitPlace(std::string_view text, std::size_t i) {
    return i < text.size() && (text[i] == '0' || text[i] == '#');
}

// Copies the quoted text that starts at i (up to its closing quote, or the
// end) and moves i past it.
void CopyQuoted(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t end = text.find(text[i], i + 1);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    out.append(text.substr(i, stop - i));
    i = stop;
}

}  // namespace

std::string NumberPictureToLocal(std::string_view picture, const cb::rtl::TFormatSettings& fs) {
    std::string out;
    out.reserve(picture.size());
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (IsQuote(c)) {
            CopyQuoted(picture, i, out);
            continue;
        }
        out += c == ',' ? fs.ThousandSeparator : c == '.' ? fs.DecimalSeparator : c;
        ++i;
    }
    return out;
}

std::string NumberPictureToInvariant(std::string_view text, const cb::rtl::TFormatSettings& fs) {
    const char thousand = fs.ThousandSeparator;
    const bool ambiguous = thousand == ' ' || IsQuote(thousand);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == fs.DecimalSeparator) {
            out += '.';
        } else if (c == thousand && (!ambiguous || (i > 0 && IsDigitPlace(text, i - 1) && IsDigitPlace(text, i + 1)))) {
            out += ',';
        } else if (IsQuote(c)) {
            CopyQuoted(text, i, out);
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

void LoadRegionalSettings(const QLocale& locale) {
    cb::rtl::FormatSettings() = FormatSettingsOf(locale);
}

void LoadRegionalSettings() {
    LoadRegionalSettings(QLocale::system());
}

}  // namespace cb::os
