#include "tabexport/xls/XlsNumberFormat.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace cb::tabexport {

namespace {

// Literal characters a number format shows without quotes.
bool Bare(char c) {
    return std::string_view(" -.,()").find(c) != std::string_view::npos;
}

void AppendLiteral(std::string& out, const std::string& text) {
    if (text.empty()) return;
    bool bare = true;
    for (char c : text) bare = bare && Bare(c);
    if (bare) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += "\"\\\"\"";  // a quote ends the quoted text, stands escaped, and quoting goes on
        else
            out += c;
    }
    out += '"';
}

// The pieces FormatDateTime reads in the picture, as the spreadsheet's codes;
// the locale's pictures two levels deep.
void Translate(std::string& out, std::string_view f, int depth) {
    using P = cb::rtl::TDateTimePicturePiece;
    const auto& fs = cb::rtl::FormatSettings();
    std::string literal;
    cb::rtl::WalkDateTimePicture(
        f,
        [&](const P& p) {
            if (p.Kind == P::pkLiteral) {
                literal.append(p.Text);
                return;
            }
            AppendLiteral(out, literal);
            literal.clear();
            const std::size_t n = p.Count;
            switch (p.Kind) {
            case P::pkLiteral:
                break;
            case P::pkCode:  // a code of the spreadsheet's own ([h], [Red], \x) passes whole
            case P::pkAmPm:
            case P::pkAP:
                out.append(p.Text);
                break;
            case P::pkYear:
                out += n <= 2 ? "yy" : "yyyy";
                break;
            case P::pkMonth:
                out += n >= 4 ? "mmmm" : std::string(n, 'm');
                break;
            case P::pkMinute:
                out += n == 1 ? "m" : "mm";
                break;
            case P::pkDay:
                if (n <= 4)
                    out += std::string(n, 'd');
                else if (depth < 2)
                    Translate(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, depth + 1);
                break;
            case P::pkHour:
                out += n == 1 ? "h" : "hh";
                break;
            case P::pkSecond:
                out += n == 1 ? "s" : "ss";
                break;
            case P::pkMillisecond:
                // The spreadsheet shows milliseconds as three decimals of the
                // seconds (the picture's "." before them stays).
                out += "000";
                break;
            case P::pkAmPmSettings:
                out += "AM/PM";
                break;
            case P::pkDateTime:
                // The spreadsheet cannot leave the time out at midnight.
                if (depth < 2) {
                    Translate(out, fs.ShortDateFormat, depth + 1);
                    out += ' ';
                    Translate(out, fs.LongTimeFormat, depth + 1);
                }
                break;
            case P::pkTime:
                if (depth < 2) Translate(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1);
                break;
            case P::pkDateSeparator:
            case P::pkTimeSeparator:
                out.append(p.Text);
                break;
            }
        },
        true);
    AppendLiteral(out, literal);
}

}  // namespace

std::string SheetDateTimeFormat(std::string_view picture) {
    std::string out;
    Translate(out, picture.empty() ? std::string_view("c") : picture, 0);
    return out;
}

}  // namespace cb::tabexport
