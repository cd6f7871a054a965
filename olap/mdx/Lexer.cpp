/*
 * Turns statement text into a flat list of tokens, each carrying the line and column where it
 * begins, with one End token closing the list. Tokenize scans left to right and picks the token
 * kind from the first character: a '[' name, a quoted string, a number, a word, or one of the
 * single-character symbols. Any other character is a syntax error. Errors go through
 * ThrowSyntaxError, which puts the position in front of the message, and Token::Describe writes a
 * token back as text for those messages.
 */
#include "olap/mdx/Lexer.h"

#include "olap/engine/OlapError.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <strings.h>

namespace cb::olap::mdx {

namespace {

// A number token's value, with '.' as the decimal point whatever the
// process's locale; out of range gives infinity or zero.
double ParseNumber(const std::string& text) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars leaves v untouched when the value is out of range, so that case is parsed again
    // with strtod_l in a C locale made once per process; for example 1e999 becomes infinity.
    if (ec == std::errc::result_out_of_range) {
        static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        v = strtod_l(text.c_str(), nullptr, kCLocale);
    }
    return v;
}

}  // namespace

bool Token::IsKeyword(const char* word) const {
    return kind == TokenKind::Identifier && strcasecmp(text.c_str(), word) == 0;
}

std::string Token::Describe() const {
    switch (kind) {
    case TokenKind::End:
        return "the end of the statement";
    case TokenKind::Bracketed: {
        std::string escaped;
        // Doubles each ']' so the name reads as it would be written: the text a]b is shown as
        // '[a]]b]'.
        for (char c : text) escaped += c == ']' ? std::string("]]") : std::string(1, c);
        return "'[" + escaped + "]'";
    }
    case TokenKind::String:
        return "the string '" + text + "'";
    default:
        return "'" + text + "'";
    }
}

void ThrowSyntaxError(const SourcePos& pos, const std::string& what) {
    throw EOlapError("Syntax error at " + pos.Text() + ": " + what);
}

std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 4 + 8);  // long member lists: one growth at most
    SourcePos pos;
    size_t i = 0;
    const size_t n = text.size();
    // Moves i forward by count characters, never past the end, and keeps pos in step. A CR LF pair
    // counts as one step and one line break, and a lone CR or LF also starts a new line at column
    // 1.
    auto advance = [&](size_t count) {
        for (size_t k = 0; k < count && i < n; ++k, ++i) {
            char c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
                ++pos.line;
                pos.column = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++pos.column;  // count characters, not UTF-8 continuation bytes
            }
        }
    };
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) advance(1);
        Token t;
        // The position is taken after the whitespace, so it marks the token's first character; at
        // the end of the text an End token with that position closes the list.
        t.pos = pos;
        if (i >= n) {
            tokens.push_back(t);
            return tokens;
        }
        char c = text[i];
        if (c == '[') {
            t.kind = TokenKind::Bracketed;
            size_t j = i + 1;
            while (true) {
                if (j >= n) ThrowSyntaxError(t.pos, "the name beginning with '[' has no closing ']'");
                if (text[j] == ']') {
                    // Inside brackets ']]' stands for one ']' and a single ']' closes the name:
                    // [a]]b] gives the text a]b.
                    if (j + 1 < n && text[j + 1] == ']') {
                        t.text += ']';
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += text[j++];
            }
            // Steps over the whole bracketed name, closing ']' included, so positions stay exact
            // across the escapes and any line breaks inside it.
            advance(j + 1 - i);
        } else if (c == '\'' || c == '"') {
            t.kind = TokenKind::String;
            size_t j = i + 1;
            while (true) {
                if (j >= n)
                    ThrowSyntaxError(t.pos, std::string("the string beginning with ") + c + " has no closing " + c);
                // Only the opening quote character ends or escapes the string: 'it''s' gives it's,
                // and a double quote inside single quotes is ordinary text.
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        t.text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += text[j++];
            }
            advance(j + 1 - i);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            t.kind = TokenKind::Number;
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // A fraction is taken only when a digit follows the '.', so in 1. the '.' becomes a
            // symbol of its own; .5 reaches here with no integer digits and takes the fraction.
            if (j < n && text[j] == '.' && j + 1 < n && std::isdigit(static_cast<unsigned char>(text[j + 1]))) {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            }
            if (j < n && (text[j] == 'e' || text[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
                // The exponent is kept only when digits follow the e and its optional sign. 1.5e3
                // gives 1500, but 2e+ gives the number 2 followed by the word e and the symbol +.
                if (k < n && std::isdigit(static_cast<unsigned char>(text[k]))) {
                    while (k < n && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
                    j = k;
                }
            }
            t.text = text.substr(i, j - i);
            t.number = ParseNumber(t.text);
            advance(j - i);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) & 0x80)) {
            t.kind = TokenKind::Identifier;
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' ||
                             (static_cast<unsigned char>(text[j]) & 0x80)))
                ++j;
            t.text = text.substr(i, j - i);
            advance(j - i);
        } else if (std::string("{}(),.*+-/;").find(c) != std::string::npos) {
            t.kind = TokenKind::Symbol;
            t.text = std::string(1, c);
            advance(1);
        } else {
            ThrowSyntaxError(t.pos, std::string("unexpected character '") + c + "'");
        }
        tokens.push_back(std::move(t));
    }
}

}  // namespace cb::olap::mdx
