#pragma once
// UTF-8 helpers of the writers: character counts and UTF-16 conversion.
// Malformed bytes count as one character each and become U+FFFD.
#include "platform/rtl/PdfText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cb::tabexport {

// Code points in the text.
std::size_t Utf8Length(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// Appends the UTF-16 of text to out; returns the code units added.
std::size_t AppendUtf16(std::string_view text, std::u16string& out);
// The first maxChars code points of text.
std::string Utf8Left(std::string_view text, std::size_t maxChars);
// The longest start of text, in whole code points, whose UTF-16 has at most
// maxUnits code units (the lengths of texts in file formats that count them).
std::string Utf16Left(std::string_view text, std::size_t maxUnits);
// The UTF-16 code units of text.
std::size_t Utf16Length(std::string_view text);
bool IsAscii(std::string_view text);
// Code points and WinAnsi bytes, from the runtime.
using cb::rtl::NextCodePoint;
using cb::rtl::WinAnsiCode;

}  // namespace cb::tabexport
