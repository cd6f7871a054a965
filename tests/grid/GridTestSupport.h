#pragma once
// Pixel probes and a canvas shared by the grid painting tests.
#include "grid/ExtStringGrid.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <QPainter>

namespace cb::grid::test {

inline cb::gfx::TColor Px(const QImage& img, int x, int y) {
    QRgb p = img.pixel(x, y);
    return cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p));
}

inline bool IsDark(cb::gfx::TColor c) {
    return cb::gfx::GetRValue(c) + cb::gfx::GetGValue(c) + cb::gfx::GetBValue(c) < 3 * 128;
}

// A canvas on a white image of width x height, writing Arial 10 in black.
struct TImageCanvas {
    QImage Image;
    QPainter Painter;
    cb::gfx::TCanvas C;
    TImageCanvas(int width, int height) : Image(width, height, QImage::Format_ARGB32_Premultiplied) {
        Image.fill(Qt::white);
        Painter.begin(&Image);
        C.Attach(&Painter);
        C.Font().SetName("Arial");
        C.Font().SetSize(10);
        C.Font().SetColor(cb::gfx::clBlack);
    }
};

}  // namespace cb::grid::test
