#pragma once
// Pixel probes and a canvas shared by the grid painting tests.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/input/GridMouse.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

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

// A point over the in-cell control of a mark-up cell (the middle of the
// control, where the drawing and the hit test agree) and the control's
// rectangle; (-1, -1) when the cell shows none.
inline QPoint ControlPoint(TExtStringGrid& grid, int col, int row, TRect* rect = nullptr) {
    const TRect r = grid.CellRect(col, row);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            THTMLRenderResult hit;
            if (TGridAccess::Mouse(grid).HitTestHTMLCell(col, row, x, y, hit) && !hit.ControlID.empty()) {
                if (rect) *rect = hit.ControlRect;
                return QPoint((hit.ControlRect.Left + hit.ControlRect.Right) / 2,
                              (hit.ControlRect.Top + hit.ControlRect.Bottom) / 2);
            }
        }
    return QPoint(-1, -1);
}

}  // namespace cb::grid::test
