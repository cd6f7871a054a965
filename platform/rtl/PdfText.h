#pragma once
// Text and numbers as PDF content writes them, shared by the table and chart
// PDF writers: WinAnsi bytes, escaped strings, numbers with "." whatever the
// locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace cb::rtl {

// Decodes the code point at text[i] and moves i past it (U+FFFD for a
// malformed sequence, which advances one byte).
char32_t NextCodePoint(std::string_view text, std::size_t& i);
// The WinAnsi (code page 1252) byte of a code point, -1 when it has none.
int WinAnsiCode(char32_t codePoint);
// The code point of a WinAnsi byte, 0 for the five codes without one.
char32_t WinAnsiChar(unsigned char code);
// UTF-8 to WinAnsi bytes, "?" for what WinAnsi lacks.
std::string Utf8ToWinAnsi(std::string_view utf8);
// A PDF string's body: "\", "(" and ")" escaped, control bytes as octal.
std::string PdfEscapeString(std::string_view bytes);
// A PDF name's body (after its "/"): delimiters, "#", blanks and bytes
// outside printable ASCII as #xx.
std::string PdfName(std::string_view bytes);
// A number with decimals decimals and "." as the separator; never "-0.00".
std::string PdfNumber(double value, int decimals);
// The same appended to out.
void AppendPdfNumber(std::string& out, double value, int decimals);

}  // namespace cb::rtl
