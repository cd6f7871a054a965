// The mark-up renderer: any text drawn into a cell-sized rectangle,
// measured, hit-tested at a point and reduced to its plain text, with
// wrapping on or off as the first byte says. Nothing may crash, hang or
// leak; the measured size is never negative.
// Built with Qt, then:
//   ./fuzz_markup corpus_markup /work/main/fuzz/seeds/markup -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzApplication.h"
#include "grid/markup/MarkupRenderer.h"
#include "grid/markup/MarkupText.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::grid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    THTMLRenderInput in;
    in.Rect = {2, 2, 150, 50};
    in.WordWrap = mode & 1;
    in.Selected = mode & 2;
    in.HoverLink = (mode >> 2) & 3;
    in.Controls = mode & 0x10;
    THTMLRenderResult out;
    RenderHTML(canvas, text, in, out);
    in.MeasureOnly = true;
    THTMLRenderResult measured;
    RenderHTML(canvas, text, in, measured);
    if (measured.Width < 0 || measured.Height < 0) std::abort();
    in.MeasureOnly = false;
    in.HitTestOnly = true;
    in.Point = {2 + (mode * 7) % 150, 2 + (mode * 3) % 50};
    THTMLRenderResult hit;
    RenderHTML(canvas, text, in, hit);
    (void)HTMLToPlainText(text);
    (void)DecodeEntities(text);
    return 0;
}
