// Rich text: the reader over any bytes, what it reads checked for shape
// (spans in order inside the characters, none crossing a paragraph, formats
// and font names that exist), its plain text, and the text drawn into a
// cell and laid out for measuring, as the grid does.
// Built with Qt, then:
//   ./fuzz_richtext corpus_richtext /work/main/fuzz/seeds/richtext -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzApplication.h"
#include "grid/markup/RichText.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::grid;

namespace {

void CheckShape(const TRichTextContent& c) {
    std::uint32_t at = 0;
    for (const TRichTextSpan& s : c.Spans) {
        if (s.Length == 0 || s.Start < at || s.Start + s.Length > c.Chars.size()) std::abort();
        if (s.Format >= c.Formats.size()) std::abort();
        for (std::uint32_t p : c.Paragraphs)
            if (p > s.Start && p < s.Start + s.Length) std::abort();  // a span crosses a paragraph
        at = s.Start + s.Length;
    }
    std::uint32_t last = 0;
    for (std::uint32_t p : c.Paragraphs) {
        if (p < last || p > c.Chars.size()) std::abort();
        last = p;
    }
    for (const TRichTextFormat& f : c.Formats)
        if (f.Family >= int(c.Families.size()) || f.HalfPoints < 0 || f.HalfPoints > 3276) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read as it stands, and as a cell's rich text (which begins "{\").
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& rtf : {text, "{\\" + text}) {
        const TRichTextContent c = ParseRichText(rtf);
        CheckShape(c);
        if (c.Chars.size() > rtf.size()) std::abort();  // a character takes at least a byte
        (void)RichTextToPlain(rtf);
    }
    const std::string cell = "{\\" + text;
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor selected(Qt::white);
    DrawRichText(painter, QRect(2, 2, 110, 30), cell, QFont("DejaVu Sans", 8), size % 2 ? &selected : nullptr);
    painter.end();
    const QSize measured = MeasureRichText(cell, QFont("DejaVu Sans", 8), size % 3 ? 100 : -1);
    if (measured.width() < 0 || measured.height() < 0) std::abort();
    return 0;
}
