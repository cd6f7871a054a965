#pragma once
// Rich-text cells: the subset of RTF the grid's rich editor writes (plain
// text, bold, italic, underline, colour, font and size, paragraphs, line
// breaks, tabs, "\'xx" and "\uN") read into a QTextDocument and written
// from one. Drawing, measuring and the rich editor share this reader.
//
// The reader takes untrusted text: groups nest at most kMaxRichTextDepth
// deep (deeper ones are skipped), unknown control words and destinations
// ("\*", pictures, style sheets) are skipped, and it never throws.
#include "platform/gfx/GdiObjects.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QColor;
class QPainter;
class QTextDocument;

namespace cb::grid {

inline constexpr int kMaxRichTextDepth = 128;

// What the reader makes of a rich text: its characters, spans of them in
// one format (none crossing a paragraph), and where paragraphs start.
struct TRichTextFormat {
    bool Bold = false, Italic = false, Underline = false, HasColor = false;
    std::uint32_t Color = 0;  // 0xRRGGBB, when HasColor
    int Family = -1;          // index into Families; -1: the default font
    int HalfPoints = 0;       // 0: the default size
    bool operator==(const TRichTextFormat&) const = default;
};
struct TRichTextSpan {
    std::uint32_t Start = 0, Length = 0;
    std::uint32_t Format = 0;  // index into Formats
};
struct TRichTextContent {
    std::u16string Chars;
    std::vector<TRichTextSpan> Spans;
    std::vector<std::uint32_t> Paragraphs;  // where each paragraph after the first starts
    std::vector<TRichTextFormat> Formats;
    std::vector<QString> Families;
};

// Whether a cell text is rich text (starts with "{\").
bool IsRichText(std::string_view text);
// Reads a rich text, in time proportional to its length.
TRichTextContent ParseRichText(std::string_view rtf);
// Replaces the document's content with the rich text.
void ReadRichText(std::string_view rtf, QTextDocument& doc);
// The document as rich text (ASCII; other characters as "\uN?").
std::string WriteRichText(const QTextDocument& doc);
// The rich text's plain characters (paragraphs joined with "\n").
std::string RichTextToPlain(std::string_view rtf);

// The Qt font of a grid font (the default font of a rich text).
QFont RichTextFont(const cb::gfx::TFont& font);
// Draws rich text into r (clipped to it); recolor, when given, paints every
// character in that colour (a selected cell).
void DrawRichText(QPainter& painter, const QRect& r, std::string_view rtf, const QFont& font,
                  const QColor* recolor = nullptr);
// Drawing lays out only what can show in r; drawing and measuring take at
// most the first 65,536 characters and 4,096 paragraphs.
// The size the rich text needs, laid out at width (-1: no wrapping).
QSize MeasureRichText(std::string_view rtf, const QFont& font, int width);

}  // namespace cb::grid
