#include "tabexport/xls/XlsNumberFormat.h"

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

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool StartsNoCase(std::string_view f, std::size_t i, std::string_view word) {
    if (f.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (Lower(f[i + k]) != word[k]) return false;
    return true;
}

// As FormatDateTime reads the picture: the same tokens, the same rule for
// m after h, the locale's pictures two levels deep.
void Translate(std::string& out, std::string_view f, int depth) {
    const auto& fs = cb::rtl::FormatSettings();
    std::string literal;
    auto flush = [&] {
        AppendLiteral(out, literal);
        literal.clear();
    };
    char last = 0;
    std::size_t i = 0;
    auto run = [&](char lower) {
        std::size_t n = 0;
        while (i + n < f.size() && Lower(f[i + n]) == lower) ++n;
        i += n;
        return n;
    };
    while (i < f.size()) {
        const char c = f[i];
        char lc = Lower(c);
        if (lc >= 'a' && lc <= 'z') {
            if (lc == 'm' && last == 'h') lc = 'n';
            last = lc == 'n' ? 'n' : lc;
        }
        switch (lc) {
        case '"':
        case '\'': {
            std::size_t j = f.find(c, i + 1);
            if (j == std::string_view::npos) j = f.size();
            literal.append(f.substr(i + 1, j - i - 1));
            i = j + 1;
            break;
        }
        case '[': {
            // A code of the spreadsheet's own ([h], [Red]) passes whole.
            flush();
            std::size_t j = f.find(']', i);
            j = j == std::string_view::npos ? f.size() : j + 1;
            out.append(f.substr(i, j - i));
            i = j;
            break;
        }
        case '\\':
            flush();
            out.append(f.substr(i, 2));
            i += 2;
            break;
        case 'y':
            flush();
            out += run('y') <= 2 ? "yy" : "yyyy";
            break;
        case 'm':
        case 'n': {
            flush();
            const char base = Lower(c);  // the letter written: m or n
            const std::size_t n = run(base);
            if (base == 'm' && lc == 'm')
                out += n >= 4 ? "mmmm" : std::string(n, 'm');
            else
                out += n == 1 ? "m" : "mm";
            break;
        }
        case 'd': {
            flush();
            const std::size_t n = run('d');
            if (n <= 4)
                out += std::string(n, 'd');
            else if (depth < 2)
                Translate(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, depth + 1);
            break;
        }
        case 'h':
            flush();
            out += run('h') == 1 ? "h" : "hh";
            break;
        case 's':
            flush();
            out += run('s') == 1 ? "s" : "ss";
            break;
        case 'z':
            // The spreadsheet shows milliseconds as three decimals of the
            // seconds (the picture's "." before them stays).
            flush();
            run('z');
            out += "000";
            break;
        case 'a':
            if (StartsNoCase(f, i, "am/pm")) {
                flush();
                out.append(f.substr(i, 5));
                i += 5;
            } else if (StartsNoCase(f, i, "a/p")) {
                flush();
                out.append(f.substr(i, 3));
                i += 3;
            } else if (StartsNoCase(f, i, "ampm")) {
                flush();
                out += "AM/PM";
                i += 4;
            } else {
                literal += c;
                ++i;
            }
            break;
        case 'c':
            // The spreadsheet cannot leave the time out at midnight.
            flush();
            ++i;
            if (depth < 2) {
                Translate(out, fs.ShortDateFormat, depth + 1);
                out += ' ';
                Translate(out, fs.LongTimeFormat, depth + 1);
            }
            break;
        case 't': {
            flush();
            const std::size_t n = run('t');
            if (depth < 2) Translate(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1);
            break;
        }
        case '/':
        case ':':
            flush();
            out += c;
            ++i;
            break;
        default:
            literal += c;
            ++i;
            break;
        }
    }
    flush();
}

}  // namespace

std::string SheetDateTimeFormat(std::string_view picture) {
    std::string out;
    Translate(out, picture.empty() ? std::string_view("c") : picture, 0);
    return out;
}

}  // namespace cb::tabexport
