#pragma once
// Characters of UTF-8 text and their case without regard to script: letters
// of every script fold ("ZÜRICH" and "Zürich" are one text). Case folding is
// Unicode's simple one (the common and simple mappings of CaseFolding.txt):
// a final sigma is a sigma, the micro sign a mu; a fold that would take more
// letters ("ß" to "ss", the ligature "ﬁ" to "fi") does not apply, and the
// Turkish dotted "İ" stays itself. Bytes that are not valid UTF-8 stand for
// themselves, one character each.
#include <cstddef>
#include <string>
#include <string_view>

namespace cb::rtl {

// Decodes the UTF-8 sequence at text[i]: its length, or 0 when the bytes
// there are no valid sequence (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp);
void AppendUtf8(char32_t cp, std::string& out);
// Bytes of the character at text[i]: its sequence, or 1 for a byte that
// starts none.
std::size_t Utf8CharLength(std::string_view text, std::size_t i);
std::size_t Utf8CharCount(std::string_view text);
// The offset of the first byte that does not belong to a valid UTF-8
// sequence; npos for valid text.
std::size_t InvalidUtf8At(std::string_view text);

char32_t FoldCodePoint(char32_t cp);
// The text case-folded: the form two texts that differ only in case share.
std::string FoldCase(std::string_view text);

}  // namespace cb::rtl
