/*
 * Paints the grid's floating footer in one of three styles, and one Paint entry serves both
 * on-screen painting and rendering to an image. Each style first fills the area the columns take
 * with the footer colour and the rest with the grid colour. The two preview styles then add a
 * bevelled frame. The content comes from the grid: its last row drawn as fixed cells, one cell of
 * the current row, or an HTML template filled from the current row. Every style measures columns
 * as FooterWidth does, fixed columns first and then those from LeftCol, so the footer lines up
 * with the scrolled cells above it.
 */
#include "grid/FooterPanel.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/util/TextUtils.h"

#include "platform/rtl/ScopeGuard.h"

#include <QImage>
#include <QPainter>

namespace cb::grid {

using namespace cb::gfx;

TFooterPanel::TFooterPanel(TExtStringGrid* grid) : QWidget(grid), FGrid(grid) {
    // The widget promises to paint every pixel itself, so Qt clears no background first;
    // PaintFills covers the whole panel to keep that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panel starts with no size and hidden, and stays invisible until the grid gives it a size
    // and shows it.
    resize(0, 0);
    hide();
}

std::string TFooterPanel::ExpandTemplate(const std::string& text) const {
    std::string out;
    std::string rest = text;
    size_t p;
    // Each pass copies the text before "<#", adds the cell text when the number parses, and drops
    // everything up to and including the '>'. For example, "A<#2>B" with current row 5 gives "A" +
    // GetCellText(2, 5) + "B".
    while ((p = rest.find("<#")) != std::string::npos) {
        size_t close = rest.find('>', p);
        // An unclosed "<#" stops the scan, and the rest is appended unchanged.
        if (close == std::string::npos) break;
        out += rest.substr(0, p);
        int n = 0;
        if (ReadCleanInt(std::string_view(rest).substr(p + 2, close - p - 2), n))
            out += FGrid->GetCellText(n, FGrid->Row());
        rest.erase(0, close + 1);
    }
    return out + rest;
}

int TFooterPanel::FooterWidth() const {
    int w = 0;
    // The fixed count is capped at ColCount, so a grid with fewer columns than FixedCols adds no
    // column twice. Example: 5 columns of width 20, 1 fixed, LeftCol 3 gives 20 + 20 + 20 = 60.
    const int fc = std::min(FGrid->FixedCols(), FGrid->ColCount());
    for (int c = 0; c < fc; ++c) w += FGrid->ColWidths(c);
    for (int c = std::max(FGrid->LeftCol(), fc); c < FGrid->ColCount(); ++c) w += FGrid->ColWidths(c);
    return w;
}

void TFooterPanel::paintEvent(QPaintEvent*) {
    // While the grid holds repaints, nothing is drawn.
    if (!FGrid->RepaintAllowed()) return;
    QPainter painter(this);
    TCanvas canvas(&painter);
    Paint(canvas);
}

QImage TFooterPanel::RenderToImage() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // The white fill is the background left showing where a style paints nothing.
    image.fill(Qt::white);
    if (image.isNull()) return image;
    QPainter painter(&image);
    TCanvas canvas(&painter);
    Paint(canvas);
    return image;
}

void TFooterPanel::Paint(TCanvas& canvas) {
    // A style outside these three paints nothing.
    switch (FGrid->FloatingFooter.FooterStyle()) {
    case fsFixedLastRow:
        PaintFixedLastRow(canvas);
        break;
    case fsColumnPreview:
        PaintColumnPreview(canvas);
        break;
    case fsCustomPreview:
        PaintCustomPreview(canvas);
        break;
    }
}

void TFooterPanel::PaintFills(TCanvas& canvas, int w) {
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(FGrid->FloatingFooter.Color());
    // The part [0, w) takes the footer colour and everything to the right of the last column takes
    // the grid's colour.
    canvas.FillRect({0, 0, w, height()});
    canvas.Brush().SetColor(FGrid->Color());
    canvas.FillRect({w, 0, width(), height()});
}

void TFooterPanel::PaintFrame(TCanvas& canvas, int w) {
    const int h = height();
    canvas.Pen().SetWidth(1);
    // Gray on the bottom and right, white on the left and top, which gives a raised bevel.
    canvas.Pen().SetColor(clGray);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(w - 1, -1);
    canvas.Pen().SetColor(clWhite);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(w - 1, 0);
}

void TFooterPanel::PaintFixedLastRow(TCanvas& canvas) {
    const int w = FooterWidth();
    PaintFills(canvas, w);
    const int h = height();
    const int fc = std::min(FGrid->FixedCols(), FGrid->ColCount());
    const int row = FGrid->RowCount() - 1;
    const TGridOptions o = FGrid->Options();
    // The white highlight lines are drawn only for the soft look on a non-flat grid.
    const bool soft = FGrid->Look() == glSoft && !FGrid->Flat();

    // The same column order as FooterWidth: fixed columns first, then scrolled columns from
    // LeftCol.
    std::vector<int> cols;
    for (int c = 0; c < fc; ++c) cols.push_back(c);
    for (int c = std::max(FGrid->LeftCol(), fc); c < FGrid->ColCount(); ++c) cols.push_back(c);

    int x = 0;
    for (int c : cols) {
        const int right = x + FGrid->ColWidths(c);
        if (soft) {
            canvas.Pen().SetColor(clWhite);
            if (o & goFixedVertLine) {
                canvas.MoveTo(x, h);
                canvas.LineTo(x, 0);
            }
            if (o & goFixedHorzLine) {
                canvas.MoveTo(x, 0);
                canvas.LineTo(right, 0);
            }
        }
        if (o & goFixedVertLine) {
            canvas.Pen().SetColor(clGray);
            canvas.MoveTo(right - 1, 0);
            canvas.LineTo(right - 1, h);
        }
        x = right;
        // Columns that start beyond the panel's right edge are not visited.
        if (x >= width()) break;
    }

    // With no rows (RowCount 0 gives row -1), only the grid lines are drawn.
    if (row < 0) return;
    x = 0;
    for (int c : cols) {
        const int cw = FGrid->ColWidths(c);
        TRect r{x, 0, x + cw - 1, h};
        if (c >= fc) {
            // Non-fixed cells start one pixel further right, so the white vertical line just drawn
            // stays visible. Their own brush colour is looked up by real column index, because c
            // is a display index.
            r.Left += 1;
            TColor own = FGrid->GetCellBrushColor(FGrid->RealColIndex(c), row);
            if (own != clNone) {
                canvas.Brush().SetColor(own);
                canvas.Pen().SetColor(own);
                canvas.FillRect(r);
            }
        }
        // gdFixed makes the last row's cells draw with the fixed-cell look.
        FGrid->DrawCellContent(canvas, c, row, r, gdFixed);
        x += cw;
        if (x >= width()) break;
    }
}

void TFooterPanel::PaintColumnPreview(TCanvas& canvas) {
    const int w = FooterWidth();
    PaintFills(canvas, w);
    PaintFrame(canvas, w);
    const int col = FGrid->FloatingFooter.Column();
    // Column() is checked as a real column index and converted with DisplColIndex for drawing; a
    // current row outside the grid leaves only the fill and frame.
    if (col < 0 || col >= FGrid->ColCount() || FGrid->Row() < 0 || FGrid->Row() >= FGrid->RowCount()) return;
    // The preview draws the cell without the selection's text colour.
    const TColor keep = FGrid->FD->FSelectionTextColor;
    FGrid->FD->FSelectionTextColor = 0;
    // The scope guard puts the colour back even if DrawCellContent throws.
    auto restore = cb::rtl::OnScopeExit([&] { FGrid->FD->FSelectionTextColor = keep; });
    // A draw state of 0 passes no fixed, selected or focused flag; the cell spans the whole footer
    // width.
    FGrid->DrawCellContent(canvas, FGrid->DisplColIndex(col), FGrid->Row(), {0, 0, w, height()}, 0);
}

void TFooterPanel::PaintCustomPreview(TCanvas& canvas) {
    const int w = FooterWidth();
    PaintFills(canvas, w);
    PaintFrame(canvas, w);
    // The template is expanded from the current row on each paint, so the repaint SelectCell asks
    // for on a cell change brings the footer up to date.
    std::string text = ExpandTemplate(FGrid->FloatingFooter.CustomTemplate());
    canvas.Font().Assign(FGrid->Font());
    canvas.Brush().SetColor(FGrid->FloatingFooter.Color());
    canvas.SetBkMode(TRANSPARENT);
    // The grid's pictures and link colour; wrapped unless the grid measures
    // its texts itself, whatever its cells do; no hover and no blinking text.
    THTMLRenderInput in = FGrid->HTMLPictureInput();
    // The text area is shifted 2 pixels down, and its bottom goes past the panel by the same
    // amount.
    in.Rect = {0, 2, w, height() + 2};
    in.LinkColor = FGrid->URLColor();
    in.WordWrap = !FGrid->EnhTextSize;
    in.BlinkPhase = false;
    in.ShadowOffset = 1;
    in.ShadowColor = clGray;
    THTMLRenderResult out;
    RenderHTML(canvas, text, in, out);
}

}  // namespace cb::grid
