// Painting of the graphics cells hold: their size and placement beside the
// text, and the drawing of every kind (images, check boxes, radio groups,
// rotated text, nodes, pictures, progress bars and pies, comments, buttons).
// Painting never raises: a value that cannot be read draws nothing.
#include "grid/ExtStringGridPrivate.h"

#include "grid/draw/DrawUtils.h"
#include "grid/draw/FilePicture.h"
#include "grid/draw/FrameControls.h"
#include "grid/draw/VisualStyles.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cb::grid {

using namespace cb::gfx;

namespace {

// The cell text as an integer, or false when it is none.
bool CellTextInt(const std::string& text, int& value) {
    // Empty text counts as a successful read of 0. A data image then shows the image at the offset
    // alone, and a progress bar draws empty.
    if (text.empty()) {
        value = 0;
        return true;
    }
    // Otherwise TryStrToInt decides. On failure the callers return without drawing, which is how
    // an unreadable value draws nothing.
    return cb::rtl::TryStrToInt(text, value);
}

TColor Inverted(TColor c) {
    // Flips all 24 bits of the RGB form to give the complementary colour, used as the progress
    // label ink over a fill. For example, 0x000000 gives 0xFFFFFF.
    return ColorToRGB(c) ^ 0xFFFFFF;
}

}  // namespace

// A cell without a graphic gets a value-initialised layout. Otherwise GraphicKindSize sizes the
// graphic, and the graphic's own alignments and a DrawText flag are copied out for the caller,
// which then places both text and graphic.
TExtStringGrid::TGraphicLayout TExtStringGrid::GetCellGraphicLayout(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return {};
    // Pictures are sized against the merged cell area (looked up by the column DisplColIndex
    // gives), so they can scale to the cell. Every other kind is sized with a zero area.
    const bool picture = g->CellType == ctPicture || g->CellType == ctFilePicture;
    const TSize area = picture ? GetMergedCellSize(DisplColIndex(col), row) : TSize{0, 0};
    const TSize size = FD->Graphics.GraphicKindSize(*g, area);
    // Text is drawn beside the graphic unless one of the kinds below turns it off.
    TGraphicLayout l{g, size.cx, size.cy, g->CellHAlign, g->CellVAlign, true};
    switch (g->CellType) {
    case ctDataImage:
        // Without images the cell shows its text.
        l.DrawText = !GridImages;
        break;
    // These kinds hide the plain cell text. The rotated and progress painters draw the text
    // themselves, and the radio painter draws its captions.
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRotated:
    case ctRadio:
    case ctProgress:
        l.DrawText = false;
        break;
    default:
        break;
    }
    return l;
}

namespace {

// Where a graphic of w x h goes in the cell rectangle by its own alignment;
// room is what the cell's text takes (0: no text).
TRect PlaceGraphic(const TRect& rect, int w, int h, TCellHAlign hAlign, TCellVAlign vAlign, TAlignment textAlign,
                   int room) {
    // Each placement keeps a 1-pixel inset from the cell edge, except the full and under-text
    // cases.
    const int width = rect.Width();
    const int height = rect.Height();
    TRect p;
    switch (hAlign) {
    case haLeft:
        p.Left = rect.Left + 1;
        break;
    case haRight:
        p.Left = rect.Right - 1 - w;
        break;
    case haCenter:
        // A graphic as wide as the cell or wider falls back to the left inset. For example, a
        // 100-wide cell with a 16-wide graphic gives Left + 42.
        p.Left = w < width ? rect.Left + (width - w) / 2 : rect.Left + 1;
        break;
    case haBeforeText:
        if (textAlign == taLeftJustify)
            p.Left = rect.Left + 1;
        else if (textAlign == taCenter && room > 0)
            // Centred text stands in the middle: the graphic just before it.
            p.Left = std::max(rect.Left + std::max(0, width - room) / 2 - w, rect.Left + 1);
        else
            p.Left = std::max(rect.Right - room - w, rect.Left + 1);
        break;
    case haAfterText:
        if (textAlign == taRightJustify)
            p.Left = rect.Right - 1 - w;
        else if (textAlign == taCenter && room > 0)
            p.Left = rect.Left + (width + room) / 2;
        else
            p.Left = rect.Left + room;
        break;
    case haFull:
        p.Left = rect.Left;
        break;
    }
    // A full-width graphic ignores w and spans the whole cell.
    p.Right = hAlign == haFull ? rect.Right : p.Left + w;
    switch (vAlign) {
    case vaTop:
    case vaAboveText:
        p.Top = rect.Top + 1;
        break;
    case vaBottom:
        p.Top = rect.Bottom - 1 - h;
        break;
    case vaCenter:
        p.Top = h < height ? rect.Top + (height - h) / 2 : rect.Top + 1;
        break;
    case vaUnderText:
        // Under-text placement sits flush on the bottom edge, with no inset.
        p.Top = rect.Bottom - h;
        break;
    case vaFull:
        p.Top = rect.Top;
        break;
    }
    // A full-height graphic likewise ignores h.
    p.Bottom = vAlign == vaFull ? rect.Bottom : p.Top + h;
    return p;
}

}  // namespace

// Draws one cell's graphic: placed by PlaceGraphic, then drawn by the
// painter of its kind.
class TExtStringGrid::TGraphicPainter {
public:
    // FRoom adds 2 pixels of gap to a measured text width. For example, 40 gives 42, and no text
    // gives 0, which the placement code reads as no text. The placement is computed once here and
    // shared by every kind's painter.
    TGraphicPainter(TExtStringGrid& grid, TCanvas& canvas, const TRect& rect, const TGraphicLayout& layout, int col,
                    int row, TGridDrawState state, TAlignment textAlign, TVAlignment textVAlign, int textWidth)
        : FGrid(grid), FCanvas(canvas), FRect(rect), FG(*layout.Graphic), FW(layout.Width), FH(layout.Height),
          FCol(col), FRow(row), FState(state), FTextAlign(textAlign), FTextVAlign(textVAlign),
          FRoom(textWidth > 0 ? textWidth + 2 : 0),
          FPlace(PlaceGraphic(rect, FW, FH, layout.HAlign, layout.VAlign, textAlign, FRoom)) {}

    // Dispatches on the graphic's kind. Unknown kinds draw nothing.
    void Paint();

private:
    // Selected and not focused, or on a marked row of a row-selecting grid.
    bool Selected() const;
    // Asks the grid whether the cell may be edited. Check boxes draw enabled, and radio groups
    // drawn not disabled, on that answer.
    bool Editable() const;
    void Bitmap();
    void DataImage();
    void Images();
    void CheckBox();
    void Rotated();
    void Node();
    void Picture();
    void Progress();
    void Comment();
    void Button();
    void ProgressPie();

    TExtStringGrid& FGrid;  // local
    TCanvas& FCanvas;       // local
    const TRect FRect;
    TCellGraphic& FG;  // local
    const int FW, FH;
    const int FCol, FRow;
    const TGridDrawState FState;
    const TAlignment FTextAlign;
    const TVAlignment FTextVAlign;
    const int FRoom;
    // Declared after FW, FH and FRoom so that its initializer sees them already set, because
    // members initialise in declaration order.
    TRect FPlace;
};

// hAlign and vAlign are the text's alignments. The graphic's own alignments travel in the layout.
// A new painter is built for each call, so no state carries over between cells.
void TExtStringGrid::DrawCellGraphic(TCanvas& canvas, TRect rect, const TGraphicLayout& layout, int col, int row,
                                     TGridDrawState state, TAlignment hAlign, TVAlignment vAlign, int textWidth) {
    TGraphicPainter(*this, canvas, rect, layout, col, row, state, hAlign, vAlign, textWidth).Paint();
}

void TExtStringGrid::TGraphicPainter::Paint() {
    // May be null. Each image kind checks for that before drawing.
    const THTMLImageList* images = FGrid.GridImages;
    switch (FG.CellType) {
    case ctBitmap:
        Bitmap();
        break;
    case ctIcon:
        // Icons draw at their natural size from the top-left corner of the placement.
        if (FG.Icon() && !FG.Icon()->Empty()) FCanvas.Draw(FPlace.Left, FPlace.Top, *FG.Icon());
        break;
    case ctImageList:
        // An index outside the list draws nothing instead of failing.
        if (images && FG.CellIndex >= 0 && FG.CellIndex < images->Count()) images->Draw(FCanvas, FPlace, FG.CellIndex);
        break;
    case ctDataImage:
        DataImage();
        break;
    case ctImages:
        Images();
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
        CheckBox();
        break;
    case ctRadio: {
        // Copies: the events asked below may take the graphic away.
        const std::vector<std::string> items = FG.RadioItems;
        const int index = FG.CellIndex;
        const bool horizontal = FG.CellBoolean;
        // A group is drawn disabled when CanEditCell refuses the cell.
        const bool disabled = !Editable();
        // The count is the item count, so every item has a caption. An index of -1 makes
        // DrawRadioGroup mark the item whose caption equals the cell text.
        FGrid.DrawRadioGroup(FCanvas, FRect, int(items.size()), index, items, disabled, horizontal,
                             FGrid.GetCellText(FCol, FRow), Selected());
        break;
    }
    case ctRotated:
        Rotated();
        break;
    case ctNode:
        Node();
        break;
    case ctPicture:
        Picture();
        break;
    case ctFilePicture:
        // Stretched to the placement, which was sized from the merged cell area.
        if (FG.FilePicture()) FG.FilePicture()->DrawStretched(FCanvas, FPlace);
        break;
    case ctProgress:
        Progress();
        break;
    case ctComment:
        Comment();
        break;
    case ctButton:
    case ctBitButton:
        Button();
        break;
    case ctProgressPie:
        ProgressPie();
        break;
    default:
        break;
    }
}

bool TExtStringGrid::TGraphicPainter::Selected() const {
    // The row-mark rule leaves out fixed columns, so headers of a marked row keep their normal
    // look.
    return ((FState & gdSelected) && !(FState & gdFocused)) ||
           ((FGrid.Options() & goRowSelect) && FCol >= FGrid.FixedCols() && FGrid.FD->Selection.RowMarked(FRow));
}

bool TExtStringGrid::TGraphicPainter::Editable() const {
    bool can = true;
    // CanEditCell starts from true and may set it to false.
    FGrid.CanEditCell(FCol, FRow, can);
    return can;
}

void TExtStringGrid::TGraphicPainter::Bitmap() {
    if (!FG.Bitmap() || FG.Bitmap()->Empty()) return;
    if (!FG.CellTransparent) {
        FCanvas.Draw(FPlace.Left, FPlace.Top, *FG.Bitmap());
        return;
    }
    const TColor selection = FGrid.SelectionColor();
    // A transparent bitmap needs the colour behind it. That is the selection colour on a selected
    // cell that has one set, otherwise the current brush colour.
    const TColor back = Selected() && selection != clNone ? selection : FCanvas.Brush().Color();
    const TColor keep = FCanvas.Brush().Color();
    DrawBitmapTransparent(FCanvas, *FG.Bitmap(), back, FPlace);
    // The brush colour is put back so that later painting of the cell sees it unchanged.
    FCanvas.Brush().SetColor(keep);
}

void TExtStringGrid::TGraphicPainter::DataImage() {
    const THTMLImageList* images = FGrid.GridImages;
    // Read before the text's event, which may take the graphic away.
    const int offset = FG.CellIndex;
    int value = 0;
    if (!images || !CellTextInt(FGrid.GetCellText(FCol, FRow), value)) return;
    // The text value plus the CellIndex offset picks the image. For example, text "3" with offset
    // 2 gives image 5, and empty text gives image 2. Adding in long long keeps two large ints from
    // overflowing.
    const long long index = (long long)value + offset;
    if (index >= 0 && index < images->Count()) images->Draw(FCanvas, FPlace, int(index));
}

void TExtStringGrid::TGraphicPainter::Images() {
    const THTMLImageList* images = FGrid.GridImages;
    if (!images) return;
    // Images of a list of any size, one after the other until the cell ends.
    const int w = std::clamp(images->Width(), 0, QWIDGETSIZE_MAX);
    const int h = std::clamp(images->Height(), 0, QWIDGETSIZE_MAX);
    int left = FPlace.Left;
    int top = FPlace.Top;
    for (int index : FG.ImageIndexes) {
        // Drawing stops once the next start lies past the cell's right or bottom edge. An image
        // that starts inside may still run over that edge.
        if (left >= FRect.Right || top >= FRect.Bottom) break;
        // An index outside the list leaves a gap, because the position still advances.
        if (index >= 0 && index < images->Count()) images->Draw(FCanvas, Bounds(left, top, w, h), index);
        // CellBoolean lays images in a row. For example, w 16 from left 10 gives 10, 26 and 42.
        // Otherwise they form a column.
        if (FG.CellBoolean)
            left += w;
        else
            top += h;
    }
}

void TExtStringGrid::TGraphicPainter::CheckBox() {
    // Placed by the text's alignment, beside the text for a check box with
    // text.
    const bool data = FG.CellType != ctCheckBox;
    TRect p = FPlace;
    const TRect& rect = FRect;
    if (FTextAlign == taLeftJustify) {
        p.Left = rect.Left + 1;
    } else if (FTextAlign == taRightJustify) {
        // A plain check box under right-justified text sits just left of that text. A data check
        // box sits against the right edge.
        p.Left = (data ? rect.Right : rect.Right - FRoom) - FW - 1;
    } else if (data || FRoom == 0) {
        p.Left = rect.Left + std::max(0, rect.Right - FW - rect.Left) / 2;
    } else {
        // For example, width 100, FRoom 42 and FW 13 give Left + 29 - 13 = Left + 16, ending where
        // the centred text begins.
        p.Left = rect.Left + std::max(0, rect.Right - FRoom - rect.Left) / 2 - FW;
    }
    // A wide graphic or long text can push the start left of the cell, so it is clamped back to
    // the inset.
    if (FTextAlign != taLeftJustify && p.Left < rect.Left) p.Left = rect.Left + 1;
    p.Right = p.Left + FW;
    bool checked = false;
    // The state defaults to unchecked when the event leaves it alone.
    FGrid.GetCheckBoxState(FCol, FRow, checked);
    FGrid.DrawCheckGlyph(FCanvas, p, checked, Editable(), FGrid.ControlLook.ControlStyle());
}

void TExtStringGrid::TGraphicPainter::Rotated() {
    // An angle of any number of turns is the same angle (read before the
    // events below, which may take the graphic away). The text takes the
    // alignments the cell's look gave.
    const int angle = FG.CellAngle % 360;
    const std::string text = FGrid.GetCellText(FCol, FRow);
    const TPoint origin = FGrid.CalcRotatedTextOrigin(FCanvas, FRect, angle, FTextVAlign, FTextAlign, text);
    // Orientation and text alignment are saved and restored at the end, so later text in the grid
    // is not drawn turned.
    const int keepOrientation = FCanvas.Font().Orientation();
    const unsigned keepAlign = FCanvas.TextAlign();
    // Tenths of a degree of the angle within one turn.
    FCanvas.Font().SetOrientation((angle + 360) % 360 * 10);
    // Top-left alignment makes the computed origin the corner where the unturned text would start.
    FCanvas.SetTextAlign(TA_LEFT | TA_TOP);
    TRect clip = FRect;
    InflateRect(clip, -2, -2);
    // A clear brush keeps TextRect from painting a background box over the cell.
    FCanvas.Brush().SetStyle(bsClear);
    FCanvas.TextRect(clip, origin.X, origin.Y, text);
    // The brush style is set to solid afterwards, not to whatever it was before.
    FCanvas.Brush().SetStyle(bsSolid);
    FCanvas.Font().SetOrientation(keepOrientation);
    FCanvas.SetTextAlign(keepAlign);
}

void TExtStringGrid::TGraphicPainter::Node() {
    TCanvas& canvas = FCanvas;
    TCellNode& node = FGrid.CellNode;
    TRect r = FRect;
    // The rectangle is widened left by the row's indent, so the node draws in the indent area.
    r.Left -= FGrid.GetRowIndent(FRow);
    const TColor keepBrush = canvas.Brush().Color();
    // A 3D node fills with the node colour and draws a bevel: white on the top and left, gray on
    // the right and bottom.
    if (node.NodeType() == cn3D) {
        canvas.Brush().SetColor(node.Color);
        canvas.FillRect(r);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(clWhite);
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.Pen().SetColor(clGray);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Bottom - 1);
    }
    const TBitmap* glyph = nullptr;
    // Leaf nodes use the grid's own glyphs. Glyph nodes use the user's glyphs only when both are
    // set. Every other case falls through to a drawn box. CellBoolean picks the glyph in both
    // cases.
    if (node.NodeType() == cnLeaf)
        glyph = &GridGlyph(FG.CellBoolean ? "GRIDLEAFCLOSE" : "GRIDLEAFOPEN");
    else if (node.NodeType() == cnGlyph && !node.ExpandGlyph().Empty() && !node.ContractGlyph().Empty())
        glyph = FG.CellBoolean ? &node.ContractGlyph() : &node.ExpandGlyph();
    if (glyph) {
        // A glyph is drawn transparent over the current brush colour, which on a 3D node is the
        // node colour just filled.
        DrawBitmapTransparent(canvas, *glyph, canvas.Brush().Color(), r);
    } else {
        const int left = r.Left + 4;
        // Centres the 8-pixel box vertically, never above the top in short rows. For example,
        // height 20 gives Top + 6.
        const int top = std::max(r.Top + (r.Height() - 8) / 2, r.Top);
        canvas.Brush().SetColor(node.Color);
        if (node.NodeType() == cnFlat) {
            canvas.Pen().SetWidth(1);
            canvas.Pen().SetColor(node.NodeColor);
            // A flat node is a 10x10 outline with a minus sign. CellBoolean adds the vertical
            // stroke that makes it a plus.
            canvas.Rectangle(left - 1, top - 1, left + 9, top + 9);
            canvas.MoveTo(left + 1, top + 3);
            canvas.LineTo(left + 6, top + 3);
            if (FG.CellBoolean) {
                canvas.MoveTo(left + 3, top + 1);
                canvas.LineTo(left + 3, top + 6);
            }
        } else {
            TRect box = Bounds(left, top, 8, 8);
            canvas.FillRect(box);
            // Other nodes draw an 8x8 box, raised when CellBoolean is set and sunken otherwise.
            canvas.DrawEdge(box, FG.CellBoolean ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
        }
    }
    canvas.Brush().SetColor(keepBrush);
}

void TExtStringGrid::TGraphicPainter::Picture() {
    if (!FG.Picture() || FG.Picture()->Empty()) return;
    // For pictures, CellAngle acts as a flag: any nonzero value stretches the picture to the
    // placement, and 0 draws it at natural size.
    if (FG.CellAngle != 0)
        FCanvas.StretchDraw(FPlace, *FG.Picture());
    else
        FCanvas.Draw(FPlace.Left, FPlace.Top, *FG.Picture());
}

void TExtStringGrid::TGraphicPainter::Progress() {
    TCanvas& canvas = FCanvas;
    // The colours, read before the text's event, which may take the graphic
    // away.
    const TColor bar = FG.CellColor;
    const TColor rest = FG.CellColorTo;
    // With CellBoolean set, CellIndex and CellAngle hold the two text colours. Otherwise the inks
    // are the inverses of the fills.
    const bool ownInks = FG.CellBoolean;
    const TColor inkOn = TColor(FG.CellIndex);
    const TColor inkOff = TColor(FG.CellAngle);
    const std::string text = FGrid.GetCellText(FCol, FRow);
    int value = 0;
    if (!CellTextInt(text, value)) return;
    TRect r = FRect;
    InflateRect(r, -2, -2);
    // Cells 4 pixels or less across, or that high, leave no bar and draw nothing.
    if (r.IsEmpty()) return;
    // Value is a percentage of the bar width, rounded. For example, width 96 and value 30 give 29
    // pixels filled. Value 150 clamps to 96, and a negative value clamps to 0.
    const long long filled = std::llround(double(value) * r.Width() / 100.0);
    const int split = r.Left + int(std::clamp<long long>(filled, 0, r.Width()));
    // The label is the raw text, so empty text reads as 0 and shows only "%".
    const std::string label = text + "%";
    const TColor textOn = ownInks ? inkOn : Inverted(bar);
    const TColor textOff = ownInks ? inkOff : Inverted(rest);
    const TColor keepBrush = canvas.Brush().Color();
    const TColor keepFont = canvas.Font().Color();
    // Each half is clipped to its own area but centres the label over the whole bar, so the label
    // keeps one position and changes ink where it crosses the split.
    auto part = [&](const TRect& area, TColor fill, TColor ink) {
        if (area.IsEmpty()) return;
        canvas.PushClipRect(area);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(fill);
        canvas.FillRect(area);
        canvas.Font().SetColor(ink);
        // A transparent background keeps the text from covering the other half's fill.
        canvas.SetBkMode(TRANSPARENT);
        TRect tr = r;
        canvas.DrawText(label, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Every push here is paired with a pop, so the canvas clip is left as it was found.
        canvas.PopClip();
    };
    part({r.Left, r.Top, split, r.Bottom}, bar, textOn);
    part({split, r.Top, r.Right, r.Bottom}, rest, textOff);
    canvas.Brush().SetColor(clBlack);
    // A black frame 1 pixel outside the bar, then a frame in the saved brush colour 2 pixels
    // outside, which fills that ring in the cell's background.
    canvas.FrameRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
    canvas.Brush().SetColor(keepBrush);
    canvas.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2});
    canvas.Font().SetColor(keepFont);
}

void TExtStringGrid::TGraphicPainter::Comment() {
    const TColor color = FGrid.CommentColor;
    // A comment colour of clNone turns the marker off.
    if (color == clNone) return;
    const TColor keepBrush = FCanvas.Brush().Color();
    const TColor keepPen = FCanvas.Pen().Color();
    FCanvas.Brush().SetColor(color);
    FCanvas.Pen().SetColor(color);
    const TRect& rect = FRect;
    const TPoint tri[3] = {
        {rect.Right - 7, rect.Top + 1}, {rect.Right - 2, rect.Top + 1}, {rect.Right - 2, rect.Top + 6}};
    FCanvas.Polygon(tri, 3);
    FCanvas.Brush().SetColor(keepBrush);
    FCanvas.Pen().SetColor(keepPen);
}

void TExtStringGrid::TGraphicPainter::Button() {
    TCanvas& canvas = FCanvas;
    if (FPlace.IsEmpty()) return;
    // The offset from the cell's top-left, for hit-testing.
    FG.CellValue =
        double((unsigned(std::max(FPlace.Top - FRect.Top, 0)) << 16) | unsigned(std::max(FPlace.Left - FRect.Left, 0)));
    // A button larger than its cell is drawn as far as the cell shows it:
    // the style draws a button through an image of its size.
    TRect p;
    // Only the part inside the cell is drawn. A button wholly outside the cell draws nothing.
    if (!IntersectRect(p, FPlace, FRect)) return;
    const TColor keepBrush = canvas.Brush().Color();
    TRect face = p;
    // The style's image of a button the size of a huge cell would take
    // gigabytes: such a button is drawn with frame edges.
    constexpr int kMaxStyledButton = 4096;
    const bool styled = p.Width() <= kMaxStyledButton && p.Height() <= kMaxStyledButton;
    // The themed push button needs XPLook, an active theme and a small enough area. It shows
    // pressed when CellBoolean is set, otherwise the frame-drawn button does.
    if (FGrid.XPLook && IsThemeActive() && styled) {
        auto theme = OpenThemeData("BUTTON");
        canvas.Brush().SetColor(clBtnFace);
        canvas.FillRect(p);
        DrawThemeBackground(theme.get(), canvas, TThemePart::PushButton,
                            FG.CellBoolean ? TThemePartState::Pressed : TThemePartState::Normal, p);
    } else {
        DrawFrameButton(canvas, p, FG.CellBoolean, FGrid.ControlLook.FlatButton());
    }
    // The text area shrinks by 3 pixels when pressed and by 2 otherwise.
    InflateRect(face, FG.CellBoolean ? -3 : -2, FG.CellBoolean ? -3 : -2);
    if (FG.CellType == ctBitButton && FG.Bitmap() && !FG.Bitmap()->Empty()) {
        DrawBitmapTransparent(canvas, *FG.Bitmap(), clBtnFace, face);
        // A bit button's bitmap sits at the face's left, and the caption starts 2 pixels past it.
        face.Left += FG.Bitmap()->Width() + 2;
    }
    const int keepMode = canvas.BkMode();
    canvas.SetBkMode(TRANSPARENT);
    if (!FG.CellText.empty())
        canvas.DrawText(FG.CellText, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    canvas.SetBkMode(keepMode);
    canvas.Brush().SetColor(keepBrush);
}

void TExtStringGrid::TGraphicPainter::ProgressPie() {
    const TColor keepBrush = FCanvas.Brush().Color();
    const TColor keepPen = FCanvas.Pen().Color();
    // The pie is always 20x20 from the placement's top-left. The colour and CellAngle are handed
    // to DrawPieProgress as they are.
    DrawPieProgress(FCanvas, Bounds(FPlace.Left, FPlace.Top, 20, 20), FG.CellColor, FG.CellAngle);
    FCanvas.Brush().SetColor(keepBrush);
    FCanvas.Pen().SetColor(keepPen);
}

void TExtStringGrid::DrawCheckGlyph(TCanvas& canvas, const TRect& rect, bool checked, bool enabled,
                                    TControlStyle style) {
    // s is the check box size used by the classic, flat and theme styles and by the Quintar tick.
    const int s = HeldGlyphSize(ControlLook.CheckSize());
    const TColor keepBrush = canvas.Brush().Color();
    const TColor keepPen = canvas.Pen().Color();
    switch (style) {
    case csClassic:
    case csFlat: {
        // Centres the s x s box in the rectangle. For example, width 20 and s 13 give Left + 3.
        const int left = rect.Left + (rect.Width() - s) / 2;
        const int top = rect.Top + (rect.Height() - s) / 2;
        DrawFrameCheck(canvas, Bounds(left, top, s, s), checked, style == csFlat, enabled);
        break;
    }
    case csWinXP:
    case csExt: {
        static const char* names[2][4] = {{"GRIDCHK01", "GRIDCHK02", "GRIDCHK03", "GRIDCHK04"},
                                          {"GRIDCHK05", "GRIDCHK06", "GRIDCHK07", "GRIDCHK08"}};
        // The row is 1 for csWinXP and 0 for csExt. The column is 0 for checked and enabled, 1 for
        // unchecked, and plus 2 when disabled.
        const char* name = names[style == csWinXP][(checked ? 0 : 1) + (enabled ? 0 : 2)];
        DrawBitmapTransparent(canvas, GridGlyph(name), canvas.Brush().Color(), rect);
        break;
    }
    case csQuintar: {
        canvas.Pen().SetWidth(1);
        // The Quintar box is face-coloured, or shadow-coloured when disabled, with a highlight on
        // the top and left and a shadow on the bottom and right.
        canvas.Brush().SetColor(enabled ? clBtnFace : clBtnShadow);
        canvas.Pen().SetColor(clBtnFace);
        canvas.Rectangle(rect);
        canvas.Pen().SetColor(clBtnHighlight);
        canvas.MoveTo(rect.Left, rect.Bottom);
        canvas.LineTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Right, rect.Top);
        canvas.Pen().SetColor(clBtnShadow);
        canvas.LineTo(rect.Right, rect.Bottom);
        canvas.LineTo(rect.Left, rect.Bottom);
        if (checked) {
            const int t0 = rect.Top;
            const int b0 = rect.Bottom;
            // The tick is two doubled strokes, in the look's colour when enabled and in a fixed
            // colour when disabled.
            canvas.Pen().SetColor(enabled ? ControlLook.Color() : TColor(0x808080));
            canvas.MoveTo(rect.Left + 2, t0 + s / 2);
            canvas.LineTo(rect.Left + 2, b0 - 2);
            canvas.MoveTo(rect.Left + 3, t0 - 1 + s / 2);
            canvas.LineTo(rect.Left + 3, b0 - 3);
            canvas.MoveTo(rect.Left + 2, b0 - 2);
            canvas.LineTo(rect.Right - 2, t0 + 2);
            canvas.MoveTo(rect.Left + 3, b0 - 2);
            canvas.LineTo(rect.Right - 1, t0 + 2);
        }
        break;
    }
    case csGlyph: {
        const TBitmap& glyph = checked ? ControlLook.CheckedGlyph() : ControlLook.UnCheckedGlyph();
        // An unset user glyph draws nothing.
        if (!glyph.Empty()) DrawBitmapTransparent(canvas, glyph, canvas.Brush().Color(), rect);
        break;
    }
    case csTheme:
        // Without XPLook and an active theme, the theme style draws nothing. The themed box is
        // placed at the rectangle's top-left, not centred.
        if (XPLook && IsThemeActive()) {
            auto theme = OpenThemeData("BUTTON");
            const TThemePartState st = checked ? (enabled ? TThemePartState::Checked : TThemePartState::CheckedDisabled)
                                               : (enabled ? TThemePartState::Normal : TThemePartState::Disabled);
            DrawThemeBackground(theme.get(), canvas, TThemePart::CheckBox, st, Bounds(rect.Left, rect.Top, s, s));
        }
        break;
    }
    canvas.Brush().SetColor(keepBrush);
    canvas.Pen().SetColor(keepPen);
}

void TExtStringGrid::DrawRadioGroup(TCanvas& canvas, const TRect& rect, int count, int selected,
                                    const std::vector<std::string>& captions, bool disabled, bool horizontal,
                                    const std::string& cellText, bool selectedCell) {
    const TControlStyle style = ControlLook.ControlStyle();
    const bool classic = style == csClassic || style == csFlat;
    // Classic and flat items use the configured radio size. Every other style uses a fixed 16.
    const int r = classic ? HeldGlyphSize(ControlLook.RadioSize()) : 16;
    const int keepMode = canvas.BkMode();
    const TColor keepBrush = canvas.Brush().Color();
    const TColor keepPen = canvas.Pen().Color();
    const TColor keepFont = canvas.Font().Color();
    canvas.SetBkMode(TRANSPARENT);
    // Captions of a selected cell use the selection text colour when one is set.
    if (selectedCell && SelectionTextColor() != clNone) canvas.Font().SetColor(SelectionTextColor());
    const int textH = canvas.TextHeight("gh");
    // Vertical rows step by the text height, at least 16 for non-classic glyphs.
    const int lineH = classic ? textH : std::max(16, textH);

    auto drawItem = [&](int left, int top, bool on) {
        switch (style) {
        case csClassic:
        case csFlat: {
            // Flat radio buttons are drawn 2 pixels larger than classic ones.
            const int size = style == csFlat ? r + 2 : r;
            DrawFrameRadio(canvas, Bounds(left, top, size, size), on, style == csFlat, !disabled);
            break;
        }
        case csQuintar: {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(clBtnFace);
            canvas.Pen().SetColor(clBtnFace);
            const TPoint diamond[4] = {
                {left + 2, top + 8}, {left + 8, top + 2}, {left + 14, top + 8}, {left + 8, top + 14}};
            canvas.Polygon(diamond, 4);
            const TColor lit = on ? clGray : clWhite;
            const TColor shade = on ? clWhite : clGray;
            canvas.Pen().SetColor(lit);
            canvas.MoveTo(left + 2, top + 8);
            canvas.LineTo(left + 8, top + 2);
            canvas.LineTo(left + 14, top + 8);
            canvas.Pen().SetColor(shade);
            canvas.LineTo(left + 8, top + 14);
            canvas.LineTo(left + 2, top + 8);
            if (on) {
                canvas.Brush().SetColor(ControlLook.Color());
                canvas.Pen().SetColor(ControlLook.Color());
                const TPoint inner[4] = {
                    {left + 6, top + 8}, {left + 8, top + 6}, {left + 10, top + 8}, {left + 8, top + 10}};
                canvas.Polygon(inner, 4);
            }
            break;
        }
        case csTheme:
            if (XPLook && IsThemeActive()) {
                auto theme = OpenThemeData("BUTTON");
                const TThemePartState st = on ? (disabled ? TThemePartState::CheckedDisabled : TThemePartState::Checked)
                                              : (disabled ? TThemePartState::Disabled : TThemePartState::Normal);
                DrawThemeBackground(theme.get(), canvas, TThemePart::RadioButton, st, Bounds(left, top, 16, 16));
            }
            break;
        case csWinXP:
        case csExt: {
            static const char* names[2][4] = {{"GRIDRAD01", "GRIDRAD02", "GRIDRAD03", "GRIDRAD04"},
                                              {"GRIDRAD05", "GRIDRAD06", "GRIDRAD07", "GRIDRAD08"}};
            const char* name = names[style == csWinXP][(on ? 0 : 1) + (disabled ? 2 : 0)];
            const TBitmap& b = GridGlyph(name);
            // The bitmap's top-left pixel gives the transparent colour.
            canvas.DrawTransparent(left, top, b, FromQColor(QColor(b.Image().pixel(0, 0))));
            break;
        }
        case csGlyph: {
            const TBitmap& b = on ? ControlLook.RadioOnGlyph() : ControlLook.RadioOffGlyph();
            if (!b.Empty()) canvas.DrawTransparent(left, top, b, FromQColor(QColor(b.Image().pixel(0, 0))));
            break;
        }
        }
    };

    int used = 0;
    for (int i = 0; i < count; ++i) {
        const bool hasCaption = i < int(captions.size());
        const std::string caption = hasCaption ? captions[size_t(i)] : std::string();
        // With selected at -1, an item is on when its caption equals the cell text. Otherwise only
        // the item at that index is on.
        const bool on = selected == -1 ? hasCaption && caption == cellText : i == selected;
        if (horizontal) {
            // Items step by the glyph size plus the widths of all earlier captions. For example, r
            // 13 and caption widths 30 and 40 put the items at Left+2, Left+45 and Left+98.
            const int left = rect.Left + 2 + i * r + used;
            const int top = rect.Top + (rect.Height() - r) / 2;
            drawItem(left, top, on);
            if (hasCaption) {
                canvas.Brush().SetStyle(bsClear);
                // The caption starts right after the glyph, 2 pixels higher than it.
                canvas.TextOut(left + r, top - 2, caption);
                used += canvas.TextWidth(caption);
            }
        } else {
            const int top = rect.Top + i * lineH;
            if (hasCaption) {
                drawItem(rect.Left + 2, top + 2, on);
                canvas.Brush().SetStyle(bsClear);
                // A captioned row puts the glyph at the left and the text after it.
                canvas.TextOut(rect.Left + (classic ? r + 6 : 20), top, caption);
            } else {
                // Without a caption, the glyph is centred across the cell.
                drawItem(rect.Left + (rect.Width() - r) / 2, top + 2, on);
            }
        }
    }
    canvas.SetBkMode(keepMode);
    // The brush style ends solid, not at its earlier setting.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(keepBrush);
    canvas.Pen().SetColor(keepPen);
    canvas.Font().SetColor(keepFont);
}

TPoint TExtStringGrid::CalcRotatedTextOrigin(TCanvas& canvas, TRect rect, int angle, TVAlignment vAlign,
                                             TAlignment hAlign, const std::string& text) {
    const TSize extent = canvas.TextExtent(text);
    const int cx = extent.cx;
    const int cy = extent.cy;
    // Normalises negative angles. For example, -90 gives 270.
    const int theta = ((angle % 360) + 360) % 360;
    const double rad = theta * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(rad));
    const double s = std::abs(std::sin(rad));
    // The turned box lies where plain text would: inside the cell's lines
    // (the rectangle handed in holds them) less the text margins, so the
    // clip two pixels in from the lines' rectangle never cuts it.
    const TPoint margin = HeldTextMargin(*this);
    rect.Left += 1 + margin.X;
    rect.Top += 1 + margin.Y;
    rect.Right -= 1 + margin.X;
    rect.Bottom -= 1 + margin.Y;
    // The turned box is |sin|*cy + |cos|*cx wide and |cos|*cy + |sin|*cx high. For example, 60x14
    // text at 90 degrees gives a box 14 wide and 60 high.
    const int u = int(std::lround(c * cy));
    const int v = int(std::lround(s * cx));
    const int w = int(std::lround(s * cy));
    const int z = int(std::lround(c * cx));
    const int boxW = w + z;
    const int boxH = u + v;
    int left = rect.Left;
    if (hAlign == taRightJustify)
        left = rect.Right - boxW;
    else if (hAlign == taCenter)
        left = rect.Left + (rect.Width() - boxW) / 2;
    int top = rect.Top;
    if (vAlign == vtaBottom)
        top = rect.Bottom - boxH;
    else if (vAlign == vtaCenter)
        top = rect.Top + (rect.Height() - boxH) / 2;
    TPoint o;
    // Each quadrant picks the box corner where the text's own top-left lands. At 0 degrees that is
    // (left, top). At 90 degrees it is (left, top + 60) for the example above, with the text
    // running up. At 180 degrees it is (left + 60, top + 14).
    if (theta <= 90)
        o = {left, top + v};
    else if (theta <= 180)
        o = {left + z, top + u + v};
    else if (theta <= 270)
        o = {left + w + z, top + u};
    else
        o = {left + w, top};
    return o;
}

}  // namespace cb::grid
