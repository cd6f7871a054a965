// A new grid as its callers find it: every property and settings object
// with the value it starts with, read through the grid's own members.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// Each reader returns long long, so that bools, enums and colours all fit in one table.
struct TDefault {
    const char* Name;
    std::function<long long(TExtStringGrid&)> Read;
    long long Want;
};

TEST(GridDefaults, PropertiesStartAsDocumented) {
    TExtStringGrid g;
    // The scroll width is expected to match the current style's scroll bar extent.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // TextMargin is encoded as X*1000+Y, so 2002 means X=2 and Y=2.
    const std::vector<TDefault> table = {
        {"DefaultRowHeight", [](TExtStringGrid& g) { return g.DefaultRowHeight(); }, 21},
        {"FixedRowHeight", [](TExtStringGrid& g) { return g.FixedRowHeight(); }, 21},
        {"ActiveCellShow", [](TExtStringGrid& g) { return g.ActiveCellShow(); }, false},
        {"ActiveCellFont bold", [](TExtStringGrid& g) { return g.ActiveCellFont().Style(); }, cb::gfx::fsBold},
        {"ActiveCellColor", [](TExtStringGrid& g) { return g.ActiveCellColor(); }, 0x808080},
        {"EnableHTML", [](TExtStringGrid& g) { return g.EnableHTML; }, true},
        {"EnableWheel", [](TExtStringGrid& g) { return g.EnableWheel; }, true},
        {"IntelliZoom", [](TExtStringGrid& g) { return g.IntelliZoom; }, true},
        {"IntelliPan", [](TExtStringGrid& g) { return g.IntelliPan; }, ipVertical},
        {"Look", [](TExtStringGrid& g) { return g.Look(); }, glSoft},
        {"HintColor", [](TExtStringGrid& g) { return g.HintColor; }, 0xFF000018},
        {"SelectionColor", [](TExtStringGrid& g) { return g.SelectionColor(); }, 0xFF00000D},
        {"SelectionTextColor", [](TExtStringGrid& g) { return g.SelectionTextColor(); }, 0xFF00000E},
        {"ShowSelection", [](TExtStringGrid& g) { return g.ShowSelection(); }, true},
        {"URLColor", [](TExtStringGrid& g) { return g.URLColor(); }, 0xFF0000},
        {"VAlignment", [](TExtStringGrid& g) { return g.VAlignment(); }, vtaTop},
        {"ScrollType", [](TExtStringGrid& g) { return g.ScrollType(); }, ssNormal},
        {"ScrollColor", [](TExtStringGrid& g) { return g.ScrollColor(); }, 0x1FFFFFFF},
        {"ScrollWidth", [](TExtStringGrid& g) { return g.ScrollWidth(); }, scrollBar},
        {"ScrollHints", [](TExtStringGrid& g) { return g.ScrollHints; }, shNone},
        {"TextMargin", [](TExtStringGrid& g) { return g.TextMargin.X * 1000 + g.TextMargin.Y; }, 2002},
        {"PasswordChar", [](TExtStringGrid& g) { return g.PasswordChar; }, '*'},
        {"MaxEditLength", [](TExtStringGrid& g) { return g.MaxEditLength(); }, 0},
        {"FixedFooters", [](TExtStringGrid& g) { return g.FixedFooters(); }, 0},
        {"FixedRightCols", [](TExtStringGrid& g) { return g.FixedRightCols(); }, 0},
        {"GridLineWidth", [](TExtStringGrid& g) { return g.GridLineWidth(); }, 1},
        {"GridLineColor", [](TExtStringGrid& g) { return g.GridLineColor(); }, 0xC0C0C0},
        {"DefaultDrawing", [](TExtStringGrid& g) { return g.DefaultDrawing(); }, false},
        {"DisplayTextRowLimit", [](TExtStringGrid& g) { return g.DisplayTextRowLimit(); }, 0},
        {"FooterRowFixed", [](TExtStringGrid& g) { return g.FooterRowFixed(); }, false},
        {"ColumnHeaders", [](TExtStringGrid& g) { return static_cast<long long>(g.ColumnHeaders().size()); }, 0},
        {"RowHeaders", [](TExtStringGrid& g) { return static_cast<long long>(g.RowHeaders().size()); }, 0},
        {"LookupItems", [](TExtStringGrid& g) { return static_cast<long long>(g.LookupItems.size()); }, 0},
        {"RowIndicator", [](TExtStringGrid& g) { return g.RowIndicator().Empty(); }, true},
        // The published properties that start False, 0 or empty.
        {"off",
         [](TExtStringGrid& g) {
             // Any flag or pointer that starts set makes the sum non-zero; pointers count through
             // bool, so null counts as 0.
             return g.AnchorHint + g.AutoNumAlign + g.AutoSize() + g.EnhTextSize + g.EditWithTags + g.EnhRowColMove +
                    g.SizeWithForm + g.Multilinecells() + g.EnableBlink + g.ExcelStyleDecimalSeparator + g.Flat() +
                    g.SelectionRectangle() + g.SelectionResizer() + g.SelectionRTFKeep + g.HintShowCells +
                    g.HintShowLargeText + g.HintShowSizing + g.HTMLHint + bool(g.GridImages) + g.URLShow() +
                    g.URLFull() + g.URLEdit + bool(g.PictureContainer) + bool(g.CellChecker) + g.ScrollSynch +
                    g.ScrollProportional() + g.OemConvert + g.FixedRowAlways() + g.FixedColAlways() + g.FixedAsButtons +
                    g.IntegralHeight() + g.WordWrap() + g.Lookup + g.LookupCaseSensitive + g.LookupHistory +
                    g.HideFocusRect + g.Hovering + g.FilterActive();
         },
         0},
        {"FixedFont", [](TExtStringGrid& g) { return g.FixedFont().Name() == "Tahoma"; }, true},
        {"Font", [](TExtStringGrid& g) { return g.Font().Name() == "Tahoma"; }, true},
        {"FloatFormat", [](TExtStringGrid& g) { return g.FloatFormat == "%.2f"; }, true},
    };
    // A failing row is reported by its name.
    for (const TDefault& d : table) EXPECT_EQ(d.Read(g), d.Want) << d.Name;
}

TEST(GridDefaults, SettingsObjectsStartAsDocumented) {
    TExtStringGrid g;
    const TMouseActions& m = g.MouseActions;
    // A sum of 0 means that every one of these mouse actions starts off.
    EXPECT_EQ(m.ColSelect + m.RowSelect + m.AllSelect + m.DirectEdit + m.DirectComboDrop + m.DisjunctRowSelect +
                  m.DisjunctColSelect + m.DisjunctCellSelect + m.AllColumnSize + m.AllRowSize + m.CaretPositioning +
                  m.SizeFixedCol + m.RangeSelectAndEdit + m.NoAutoRangeScroll,
              0);
    const TNavigation& n = g.Navigation;
    EXPECT_EQ(n.AdvanceDirection, adLeftRight);
    EXPECT_EQ(n.TabAdvanceDirection, adLeftRight);
    EXPECT_EQ(n.InsertPosition, pInsertBefore);
    EXPECT_EQ(n.HomeEndKey, heFirstLastColumn);
    EXPECT_FALSE(g.SizeWhileTyping.Height || g.SizeWhileTyping.Width);

    EXPECT_EQ(g.CellNode.Color, 0xC0C0C0u);
    EXPECT_EQ(g.CellNode.NodeColor, 0u);
    EXPECT_EQ(g.CellNode.NodeType(), cnFlat);
    EXPECT_FALSE(g.CellNode.ShowTree());
    EXPECT_TRUE(g.CellNode.ExpandGlyph().Empty());

    const THTMLSettings& h = g.HTMLSettings;
    EXPECT_TRUE(h.SaveColor && h.SaveFonts);
    EXPECT_EQ(h.BorderSize, 1);
    EXPECT_EQ(h.CellSpacing, 0);
    EXPECT_EQ(h.CellPadding, 0);
    EXPECT_EQ(h.Width, 100);
    EXPECT_FALSE(h.XHTML);
    EXPECT_TRUE(h.FooterFile.empty() && h.HeaderFile.empty() && h.TableStyle.empty() && h.PrefixTag.empty() &&
                h.SuffixTag.empty());

    const TPrintSettings& p = g.PrintSettings;
    EXPECT_EQ(p.PageNumSep, "/");
    EXPECT_EQ(p.DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(p.Time, ppNone);
    EXPECT_EQ(p.Date, ppNone);
    EXPECT_EQ(p.PageNr, ppNone);
    EXPECT_EQ(p.Title, ppNone);
    EXPECT_EQ(p.Borders, pbNoborder);
    EXPECT_EQ(p.BorderStyle, cb::gfx::psSolid);
    EXPECT_EQ(p.Orientation, poPortrait);
    EXPECT_EQ(p.FitToPage, fpNever);
    // The sizes and spacings must all start at 0.
    EXPECT_EQ(p.TitleSpacing + p.PageNumberOffset + p.MaxPagesOffset + p.FooterSize + p.HeaderSize + p.LeftSize +
                  p.RightSize + p.ColumnSpacing + p.RowSpacing + p.FixedWidth + p.FixedHeight,
              0);
    // The print flags must all start off.
    EXPECT_EQ(p.Centered + p.RepeatFixedRows + p.RepeatFixedCols + p.UseFixedHeight + p.UseFixedWidth + p.NoAutoSize +
                  p.NoAutoSizeRow + p.PrintGraphics,
              0);
    EXPECT_TRUE(p.TitleLines.empty() && p.TitleText.empty() && p.JobName.empty());

    const TColumnSize& c = g.ColumnSize;
    EXPECT_FALSE(c.Save || c.Stretch() || c.SynchWithGrid);
    EXPECT_EQ(c.Location, clRegistry);
    EXPECT_EQ(c.StretchColumn, -1);
    EXPECT_TRUE(c.Key.empty() && c.Section.empty());
}

// A glyph given to the node settings is copied: the one given may go.
TEST(GridDefaults, NodeGlyphsAreCopies) {
    TExtStringGrid g;
    int repaints = 0;
    // OnChange counts how many repaints are requested.
    g.CellNode.OnChange = [&] { ++repaints; };
    {
        // The glyph lives only in this block and is gone before the checks.
        cb::gfx::TBitmap glyph;
        glyph.SetSize(9, 9);
        g.CellNode.SetExpandGlyph(glyph);
        g.CellNode.SetContractGlyph(glyph);
    }
    EXPECT_EQ(g.CellNode.ExpandGlyph().Width(), 9);
    EXPECT_EQ(g.CellNode.ContractGlyph().Height(), 9);
    // Setting the type it already has, cnFlat, must not ask for a repaint.
    g.CellNode.SetNodeType(cnFlat);
    EXPECT_EQ(repaints, 0);
    // A real change of type asks for exactly one repaint.
    g.CellNode.SetNodeType(cn3D);
    EXPECT_EQ(repaints, 1);
    // At run time the disjunct selections combine.
    g.MouseActions.DisjunctRowSelect = true;
    g.MouseActions.DisjunctColSelect = true;
    EXPECT_TRUE(g.MouseActions.DisjunctRowSelect && g.MouseActions.DisjunctColSelect);
}

}  // namespace
