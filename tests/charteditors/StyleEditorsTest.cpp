// The brush, gradient, shadow, font and shape editors on the sample chart's
// own objects: change with QTest, check the object, then Cancel (or not).
#include "charteditors/style/StyleEditors.h"
#include "EditorTestSupport.h"
#include "chart/component/ChartTitle.h"
#include "chart/component/ChartWalls.h"
#include "chart/panel/PlotShape.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/FontEditor.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShadowEditor.h"
#include "charteditors/style/ShapeEditor.h"
#include "charteditors/style/StyleHelpers.h"
#include "platform/gfx/Bitmap.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <array>

using namespace cb::charteditors;
using namespace cb::chart;

namespace {

// Clicks the list entry with this text.
void ClickEntry(QListWidget* list, const QString& text) {
    // The entry text must match exactly one item, so the click has a single target. A failed
    // ASSERT here returns only from this helper: the calling test goes on, marked failed.
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // An item scrolled out of view has a visual rect outside the viewport, where the click would
    // land on nothing.
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

// Clicks a check box on its box (a click right of its text misses it).
void ClickCheck(QCheckBox* box) {
    // Six pixels in from the left edge, at mid height, falls on the check indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
// void. The dialog has no parent and is bound before it is shown, so its controls open on the
// object's values.
template <class T>
TModalDialog<T> ShowDialog(const TEditedObject& object) {
    auto d = CreateEditorDialog<T>(nullptr);
    d->BindObject(object);
    d->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    return d;
}

// Answers the next picture file question.
class TPictureAnswer {
public:
    // The chooser returns this file whatever parent widget it is given, and the sink keeps the
    // last error message. The sink captures this, so the object must stay where it is while it is
    // alive. Tests scope it in a block so both hooks are gone before the next click.
    explicit TPictureAnswer(std::string file) {
        SetPictureFileChooser([file](QWidget*) { return file; });
        SetPictureErrorSink([this](const std::string& m) { Error = m; });
    }
    // Passing empty functions takes both hooks out again, so later tests and clicks are not
    // answered by this file.
    ~TPictureAnswer() {
        SetPictureFileChooser({});
        SetPictureErrorSink({});
    }
    // Stays empty when the dialog reports no error.
    std::string Error;
};

TEST(StyleEditors, RegisteredUnderTheirClassNames) {
    // Registration must come first, or CreateEditorByName finds nothing under these names.
    RegisterStyleEditors();
    const std::vector<std::pair<std::string, std::function<bool(TEditorForm*)>>> cases = {
        {"TPenDialog", [](TEditorForm* f) { return dynamic_cast<TPenDialog*>(f) != nullptr; }},
        {"TBrushDialog", [](TEditorForm* f) { return dynamic_cast<TBrushDialog*>(f) != nullptr; }},
        {"TPlotGradientEditor", [](TEditorForm* f) { return dynamic_cast<TPlotGradientEditor*>(f) != nullptr; }},
        {"TPlotShadowEditor", [](TEditorForm* f) { return dynamic_cast<TPlotShadowEditor*>(f) != nullptr; }},
        {"TPlotFontEditor", [](TEditorForm* f) { return dynamic_cast<TPlotFontEditor*>(f) != nullptr; }},
        {"TFormPlotShape", [](TEditorForm* f) { return dynamic_cast<TFormPlotShape*>(f) != nullptr; }},
    };
    // Each name must give a form of exactly the class named. An ASSERT_NE failure stops at the
    // first name that creates nothing.
    for (const auto& [name, isRight] : cases) {
        auto form = CreateEditorByName(name, nullptr);
        ASSERT_NE(form, nullptr) << name;
        EXPECT_TRUE(isRight(form.get())) << name;
    }
}

TEST(BrushDialog, HatchPatternAndTextureThenCancelRestores) {
    auto chart = cbtest::MakeSampleChart();
    TChartBrush& brush = chart->BackWall().Brush();
    // A cross hatch as the starting style, so Cancel has a non-default value to restore.
    brush.SetStyle(cb::gfx::bsCross);
    const auto d = ShowDialog<TBrushDialog>(TEditedObject::Part(&brush, chart.get()));
    EXPECT_EQ(d->windowTitle(), "Pattern Color Editor");
    // The list's first rows are the brush styles in enum order, so the current row equals the
    // style's numeric value. Without a picture the first button offers Browse.
    EXPECT_EQ(d->LStyle->count(), kBrushListEntries);
    EXPECT_EQ(d->LStyle->currentRow(), int(cb::gfx::bsCross));
    EXPECT_EQ(d->Button1->text(), "B&rowse...");

    // Clicking a hatch entry writes the style at once and drops any picture.
    ClickEntry(d->LStyle, "Back Diagonal");
    EXPECT_EQ(brush.Style(), cb::gfx::bsBDiagonal);
    EXPECT_FALSE(brush.HasImage() && !brush.Image().Empty());

    // A pattern entry puts a 16 x 16 picture on the brush, and the button turns into Clear.
    ClickEntry(d->LStyle, "Fill 20%");
    ASSERT_TRUE(brush.HasImage());
    EXPECT_EQ(brush.Image().Width(), 16);
    EXPECT_EQ(brush.Image().Height(), 16);
    EXPECT_EQ(d->Button1->text(), "Clea&r");

    // Texture entries are pictures wider than the 16-pixel patterns.
    ClickEntry(d->LStyle, "Metal");
    EXPECT_GT(brush.Image().Width(), 16);
    cbtest::Screenshot(d.get(), "brush_dialog");

    // A clear brush draws no colour, so the colour button is disabled. Metal is chosen again so
    // that Escape has to undo a picture, not a style.
    ClickEntry(d->LStyle, "None");
    EXPECT_EQ(brush.Style(), cb::gfx::bsClear);
    EXPECT_FALSE(d->BColor->isEnabled()) << "no colour for a clear brush";
    ClickEntry(d->LStyle, "Metal");

    // Escape cancels the dialog: the cross style comes back and the picture is gone.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(brush.Style(), cb::gfx::bsCross);
    EXPECT_FALSE(brush.HasImage() && !brush.Image().Empty());
}

// Over a picture the list has no entry chosen: opening the dialog, or the
// focus reaching the list (the Tab key), chooses none, so the picture
// stays; an arrow key then chooses an entry as a click does.
TEST(BrushDialog, OpeningOrFocusingTheListKeepsThePicture) {
    auto chart = cbtest::MakeSampleChart();
    TChartBrush& brush = chart->BackWall().Brush();
    brush.SetStyle(cb::gfx::bsCross);
    // Pattern 0 as the starting picture, so there is one that a stray selection could replace.
    brush.SetImage(MakeBrushBitmap(0).get());
    const auto d = ShowDialog<TBrushDialog>(TEditedObject::Part(&brush, chart.get()));
    EXPECT_TRUE(brush.HasImage() && !brush.Image().Empty()) << "opening the dialog";
    EXPECT_EQ(d->LStyle->selectedItems().size(), 0);
    // Focus starts on the second button. Tab is pressed up to ten times until the list has focus,
    // and the ASSERT stops the test if the tab order never reaches it.
    d->Button2->setFocus();
    for (int i = 0; i < 10 && !d->LStyle->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(d->LStyle->hasFocus());
    EXPECT_TRUE(brush.HasImage() && !brush.Image().Empty()) << "the focus alone chose an entry";
    EXPECT_EQ(brush.Style(), cb::gfx::bsCross);
    EXPECT_EQ(d->Button1->text(), "Clea&r");
    // Rows below kBrushStyleEntries are styles: choosing one sets the style to that row and drops
    // the picture. Rows past them are pictures, which this test does not check.
    QTest::keyClick(d->LStyle, Qt::Key_Down);
    ASSERT_GE(d->LStyle->currentRow(), 0);
    if (d->LStyle->currentRow() < kBrushStyleEntries) {
        EXPECT_EQ(int(brush.Style()), d->LStyle->currentRow());
        EXPECT_FALSE(brush.HasImage() && !brush.Image().Empty());
    }
}

// Which ways the dark pixels of a picture join: right, down, down-right,
// up-right. A hatch's sample and its fill join the same ways wherever the
// lines start.
std::array<bool, 4> Joins(const QImage& image, const QRect& r) {
    // A pixel counts as dark when its grey level is below 128, halfway down the 0 to 255 range.
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    std::array<bool, 4> joins{};
    // The bounds keep every neighbour inside r. QRect's bottom() is top + height - 1, so for
    // QRect(0, 0, 14, 14) y runs 1 to 12 (y - 1 is at least 0, y + 1 at most 13) and x runs 0 to
    // 12 (x + 1 at most 13).
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x) {
            if (!dark(x, y)) continue;
            // One joined pair anywhere is enough to set a direction.
            joins[0] = joins[0] || dark(x + 1, y);
            joins[1] = joins[1] || dark(x, y + 1);
            joins[2] = joins[2] || dark(x + 1, y + 1);
            joins[3] = joins[3] || dark(x + 1, y - 1);
        }
    return joins;
}

TEST(BrushDialog, EachHatchSampleLeansAsTheChartFillsIt) {
    // An unbound dialog is enough here, since only the list's painting is used.
    TBrushDialog d;
    // The part of the painted entry that is compared with the chart's own fill.
    const QRect sample(2, 2, 14, 14);
    // The style value also serves as the list row, which relies on the styles filling the first
    // rows in enum order.
    for (int style = cb::gfx::bsHorizontal; style <= cb::gfx::bsDiagCross; ++style) {
        SCOPED_TRACE(d.LStyle->item(style)->text().toStdString());
        QImage entry(120, 18, QImage::Format_RGB32);
        entry.fill(Qt::white);
        {
            QPainter painter(&entry);
            QStyleOptionViewItem option;
            option.rect = entry.rect();
            option.palette = d.LStyle->palette();
            d.LStyle->itemDelegate()->paint(&painter, option, d.LStyle->model()->index(style, 0));
        }
        // White first, then the hatch in black over it, so the hatch lines are the only dark
        // pixels.
        cb::gfx::TBitmap fill(14, 14);
        fill.Canvas().Brush().SetColor(cb::gfx::clWhite);
        fill.Canvas().FillRect({0, 0, 14, 14});
        fill.Canvas().Brush().SetColor(cb::gfx::clBlack);
        fill.Canvas().Brush().SetStyle(cb::gfx::TBrushStyle(style));
        fill.Canvas().FillRect({0, 0, 14, 14});
        fill.Canvas().ReleasePainter();
        // Only the directions in which dark pixels join are compared, so the result does not
        // depend on where each drawing starts its lines.
        EXPECT_EQ(Joins(entry, sample), Joins(fill.Image(), QRect(0, 0, 14, 14)));
    }
}

TEST(BrushDialog, ClearingThePictureShowsTheBrushStyleAgain) {
    auto chart = cbtest::MakeSampleChart();
    TChartBrush& brush = chart->BackWall().Brush();
    brush.SetStyle(cb::gfx::bsCross);
    const auto d = ShowDialog<TBrushDialog>(TEditedObject::Part(&brush, chart.get()));
    // Metal gives the brush a picture, which turns the first button into Clear.
    ClickEntry(d->LStyle, "Metal");
    ASSERT_EQ(d->Button1->text(), "Clea&r");
    // Clearing the picture brings back the cross style's row and the Browse caption.
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_TRUE(!brush.HasImage() || brush.Image().Empty());
    EXPECT_EQ(d->LStyle->currentRow(), int(cb::gfx::bsCross));
    EXPECT_EQ(d->Button1->text(), "B&rowse...");
}

TEST(BrushDialog, PatternsAreDistinctSixteenSquareBitmaps) {
    // Each pattern becomes a vector of 256 flags, one per pixel, marking pure black. set::insert
    // returns false for a vector already seen, which flags a repeat.
    std::set<std::vector<int>> seen;
    for (int i = 0; i < kBrushPatternEntries; ++i) {
        auto b = MakeBrushBitmap(i);
        ASSERT_NE(b, nullptr);
        // Only the width is checked for 16 here.
        EXPECT_EQ(b->Width(), 16);
        // White is the transparent colour, so only a pattern's black pixels show over the
        // background.
        EXPECT_TRUE(b->Transparent());
        EXPECT_EQ(b->TransparentColor(), cb::gfx::clWhite);
        std::vector<int> bits;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) bits.push_back(b->Image().pixel(x, y) == qRgb(0, 0, 0));
        EXPECT_TRUE(seen.insert(bits).second) << "pattern " << i << " repeats another";
    }
    // Valid indices run from 0 to kBrushPatternEntries + kBrushTextureEntries - 1. Values outside
    // that range give no bitmap.
    EXPECT_EQ(MakeBrushBitmap(-1), nullptr);
    EXPECT_EQ(MakeBrushBitmap(kBrushPatternEntries + kBrushTextureEntries), nullptr);
}

TEST(BrushDialog, PictureFileLoadsAsBitmapOfItsSizeAndBadFilesAreNamed) {
    QTemporaryDir dir;
    const std::string jpeg = (dir.path() + "/photo.jpg").toStdString();
    // An odd size, 37 x 23, shows that the picture is taken at its own size and not scaled to the
    // 16-pixel patterns.
    QImage photo(37, 23, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPG"));
    // A PNG signature followed by junk, so the file looks like a PNG but cannot be decoded.
    const std::string bad = (dir.path() + "/bad.png").toStdString();
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n not really");
    f.close();

    auto chart = cbtest::MakeSampleChart();
    TChartBrush& brush = chart->BackWall().Brush();
    const auto d = ShowDialog<TBrushDialog>(TEditedObject::Part(&brush, chart.get()));
    {
        // Without a picture on the brush, the first button browses, and the chooser answers with
        // the JPEG.
        TPictureAnswer answer(jpeg);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(answer.Error, "");
    }
    ASSERT_TRUE(brush.HasImage());
    EXPECT_EQ(brush.Image().Width(), 37);
    EXPECT_EQ(brush.Image().Height(), 23);
    EXPECT_EQ(d->Button1->text(), "Clea&r");
    // The dialog also shows the loaded picture in its preview label.
    EXPECT_FALSE(d->Image1->pixmap().isNull());

    QTest::mouseClick(d->Button1, Qt::LeftButton);  // clears
    EXPECT_TRUE(!brush.HasImage() || brush.Image().Empty());
    // A file that cannot be decoded and one that was never written both give an error naming the
    // file, and neither leaves a picture on the brush.
    for (const std::string& file : {bad, (dir.path() + "/missing.png").toStdString()}) {
        TPictureAnswer answer(file);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_NE(answer.Error.find(file), std::string::npos) << answer.Error;
        EXPECT_TRUE(!brush.HasImage() || brush.Image().Empty()) << file;
    }
}

// Shows the gradient editor on the sample chart's visible gradient, with known start and end
// colours, so a Cancel can be checked against them.
class GradientEditor : public ::testing::Test {
protected:
    void SetUp() override {
        chart = cbtest::MakeSampleChart();
        gradient = &chart->Gradient();
        gradient->SetVisible(true);
        gradient->SetStartColor(0x112233);
        gradient->SetEndColor(0x445566);
        holder = std::make_unique<TModalDialog<TPlotGradientEditor>>(
            ShowDialog<TPlotGradientEditor>(TEditedObject::Part(gradient, chart.get())));
        d = holder->get();
    }
    // Members are destroyed in reverse order, so holder (the dialog) goes before chart, and the
    // dialog never outlives the gradient it edits.
    std::unique_ptr<TChart> chart;
    TPlotGradient* gradient = nullptr;
    std::unique_ptr<TModalDialog<TPlotGradientEditor>> holder;
    // A plain pointer into holder, valid while the fixture lives.
    TPlotGradientEditor* d = nullptr;
};

TEST_F(GradientEditor, PresetsSetColoursDirectionBalanceAndMiddle) {
    EXPECT_EQ(d->windowTitle(), "Gradient Editor");
    // The gallery's 17 presets are listed sorted by name, so Ace is first.
    ASSERT_EQ(d->Gallery->count(), 17);
    EXPECT_EQ(d->Gallery->item(0)->text(), "Ace") << "the gallery is sorted";
    ClickEntry(d->Gallery, "Hot");
    // CBMid is checked when the gradient has no middle colour: checked after Hot (middle clNone),
    // unchecked after Ace (middle 0xFF8080).
    EXPECT_EQ(gradient->MidColor(), clNone);
    EXPECT_EQ(gradient->StartColor(), 0x0000FFu);
    EXPECT_EQ(gradient->EndColor(), 0x00FFFFu);
    EXPECT_TRUE(d->CBMid->isChecked());
    ClickEntry(d->Gallery, "Ace");
    EXPECT_EQ(gradient->MidColor(), 0xFF8080u);
    EXPECT_EQ(gradient->Direction(), gdBottomTop);
    EXPECT_EQ(gradient->Balance(), 74);
    EXPECT_FALSE(d->CBMid->isChecked());
    EXPECT_EQ(d->CBDirection->currentIndex(), int(gdBottomTop));
    // The balance label shows the value followed by " %".
    EXPECT_EQ(d->LabelBalance->text(), "74 %");
    cbtest::Screenshot(d, "gradient_editor");

    // Escape restores every field the presets changed: both colours, the direction, the balance of
    // 50 and the absence of a middle colour.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(gradient->StartColor(), 0x112233u);
    EXPECT_EQ(gradient->EndColor(), 0x445566u);
    EXPECT_EQ(gradient->Direction(), gdTopBottom);
    EXPECT_EQ(gradient->Balance(), 50);
    EXPECT_FALSE(gradient->HasMidColor());
}

// The preset still chosen in the gallery applies again when clicked after
// the colours were changed by other means.
TEST_F(GradientEditor, ClickingTheChosenPresetAgainAppliesItAgain) {
    // Hot becomes the current item; a swap then changes the colours while the gallery still shows
    // Hot.
    ClickEntry(d->Gallery, "Hot");
    ASSERT_EQ(gradient->StartColor(), 0x0000FFu);
    d->PageControl->setCurrentIndex(1);
    QTest::mouseClick(d->BSwap, Qt::LeftButton);
    ASSERT_EQ(gradient->StartColor(), 0x00FFFFu);
    d->PageControl->setCurrentIndex(0);
    ASSERT_EQ(d->Gallery->currentItem()->text(), "Hot");
    // Clicking the item that is already current does not change the current item, so the editor
    // must react to the click itself for the preset to apply again.
    ClickEntry(d->Gallery, "Hot");
    EXPECT_EQ(gradient->StartColor(), 0x0000FFu);
    EXPECT_EQ(gradient->EndColor(), 0x00FFFFu);
}

TEST_F(GradientEditor, DirectionDecidesWhichControlsAreEnabled) {
    struct Case {
        TGradientDirection direction;
        bool middle, radial;
    };
    for (const Case& c : {Case{gdRadial, false, true}, Case{gdFromCenter, false, false}, Case{gdLeftRight, true, false},
                          Case{gdDiagonalUp, true, false}}) {
        // Each direction is set through the combo box. The editor both writes it to the gradient
        // and enables the controls: middle-colour controls for linear directions, the radial
        // sliders only for radial.
        d->CBDirection->setCurrentIndex(int(c.direction));
        EXPECT_EQ(gradient->Direction(), c.direction);
        EXPECT_EQ(d->CBMid->isEnabled(), c.middle) << c.direction;
        EXPECT_EQ(d->BMid->isEnabled(), c.middle) << c.direction;
        EXPECT_EQ(d->TrackBar1->isEnabled(), c.radial) << c.direction;
        EXPECT_EQ(d->TrackBar2->isEnabled(), c.radial) << c.direction;
    }
    // A direction other than the first four leaves no preset chosen.
    ClickEntry(d->Gallery, "Golf");
    // Golf, chosen just before, is no longer selected once the direction becomes radial.
    d->CBDirection->setCurrentIndex(int(gdRadial));
    EXPECT_EQ(d->Gallery->currentRow(), -1);
    // PageUp on the focused slider moves RadialX away from 0, and the label next to it shows the
    // new value.
    d->TrackBar1->setFocus();
    QTest::keyClick(d->TrackBar1, Qt::Key_PageUp);
    EXPECT_NE(gradient->RadialX(), 0);
    EXPECT_EQ(d->LRadialX->text().toInt(), gradient->RadialX());
}

TEST_F(GradientEditor, MiddleColourSwapAndInvisibleGradient) {
    ASSERT_FALSE(gradient->HasMidColor());
    d->PageControl->setCurrentIndex(1);
    // The gradient has no middle colour, so CBMid starts checked, and the first click gives it
    // one.
    ASSERT_TRUE(d->CBMid->isChecked());
    ClickCheck(d->CBMid);
    EXPECT_EQ(gradient->MidColor(), clWhite) << "a gradient that never had a middle gets white";
    // Checking it again removes the middle colour (clNone).
    ClickCheck(d->CBMid);
    EXPECT_EQ(gradient->MidColor(), clNone);
    QTest::mouseClick(d->BSwap, Qt::LeftButton);
    EXPECT_EQ(gradient->StartColor(), 0x445566u);
    EXPECT_EQ(gradient->EndColor(), 0x112233u);
    // An invisible gradient disables its colour buttons and the gallery.
    ClickCheck(d->CBVisible);
    EXPECT_FALSE(gradient->Visible());
    EXPECT_FALSE(d->BStart->isEnabled());
    EXPECT_FALSE(d->Gallery->isEnabled());
    // Escape undoes the visibility change and the swap.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(gradient->Visible());
    EXPECT_EQ(gradient->StartColor(), 0x112233u);
}

// The gallery applies a preset only when one is chosen: coming back to its
// page, or reaching the list with the keyboard, leaves the colours alone;
// an arrow key then chooses the next preset.
TEST_F(GradientEditor, ReachingTheGalleryAppliesNoPreset) {
    QTabBar* tabs = d->PageControl->tabBar();
    // The tab is clicked on the tab bar itself, as a user would, rather than set through
    // setCurrentIndex.
    const auto clickTab = [&](int i) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center()); };
    clickTab(1);
    QTest::mouseClick(d->BSwap, Qt::LeftButton);
    ASSERT_EQ(gradient->StartColor(), 0x445566u);
    clickTab(0);
    EXPECT_EQ(gradient->StartColor(), 0x445566u) << "coming back to the gallery's page";
    EXPECT_EQ(gradient->EndColor(), 0x112233u);
    EXPECT_FALSE(gradient->HasMidColor());
    d->CBDirection->setFocus();
    for (int i = 0; i < 10 && !d->Gallery->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(d->Gallery->hasFocus());
    EXPECT_EQ(gradient->StartColor(), 0x445566u) << "tabbing into the gallery";
    EXPECT_EQ(gradient->Direction(), gdTopBottom);
    // The gallery is sorted, so a row is not a preset index: the item's UserRole data holds the
    // index into GradientPresets().
    QTest::keyClick(d->Gallery, Qt::Key_Down);
    ASSERT_NE(d->Gallery->currentItem(), nullptr);
    const TGradientPreset& chosen = GradientPresets()[d->Gallery->currentItem()->data(Qt::UserRole).toInt()];
    EXPECT_EQ(gradient->StartColor(), chosen.Start) << chosen.Name;
    EXPECT_EQ(gradient->Balance(), chosen.Balance) << chosen.Name;
}

TEST(GradientEditorDialog, OnlyStartHidesEndAndSwapAndOkKeepsChanges) {
    auto chart = cbtest::MakeSampleChart();
    TPlotGradient& g = chart->Gradient();
    // OnNextModal answers the dialog that EditGradientWithOptions shows modally. With both flags
    // true, the end colour, swap and visibility controls are hidden.
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGradientEditor*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->BEnd->isHidden());
        EXPECT_TRUE(d->BSwap->isHidden());
        EXPECT_TRUE(d->CBVisible->isHidden());
        EXPECT_TRUE(d->BStart->isEnabled()) << "only-start edits an invisible gradient too";
        d->PageControl->setCurrentIndex(2);
        d->SBBalance->setValue(30);
        QTest::mouseClick(d->BOk, Qt::LeftButton);
    });
    // OK returns true and keeps the balance set on the third page.
    EXPECT_TRUE(EditGradientWithOptions(nullptr, TEditedObject::Part(&g, chart.get()), true, true));
    EXPECT_EQ(g.Balance(), 30);
}

TEST(ShadowEditor, EditsLiveAndClosingKeepsTheChanges) {
    auto chart = cbtest::MakeSampleChart();
    TPlotShadow& shadow = chart->Title().Shadow();
    shadow.SetHorizSize(3);
    // The handler runs inside the modal loop, so the shadow's values change live, before
    // EditShadow returns.
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotShadowEditor*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Shadow editor");
        EXPECT_TRUE(d->BOK->isVisible());
        EXPECT_EQ(d->Edit1->value(), 3);
        d->Edit1->setFocus();
        // Up on the focused spin box takes the horizontal size from 3 to 4, written to the shadow
        // at once.
        QTest::keyClick(d->Edit1, Qt::Key_Up);
        EXPECT_EQ(shadow.HorizSize(), 4);
        d->EShadowTransp->setValue(40);
        // The sample title's shadow starts smooth, so this click turns smoothing off.
        ClickCheck(d->CBSmooth);
        cbtest::Screenshot(d, "shadow_editor");
        // Escape closes the shadow editor without undoing anything: all three changes remain after
        // EditShadow returns.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EditShadow(nullptr, TEditedObject::Part(&shadow, chart.get()));
    EXPECT_EQ(shadow.HorizSize(), 4);
    EXPECT_EQ(shadow.Transparency(), 40);
    EXPECT_FALSE(shadow.Smooth());
}

class ShapeEditor : public ::testing::Test {
protected:
    void SetUp() override {
        chart = cbtest::MakeSampleChart();
        title = &chart->Title();
        // The title is edited as a TPlotCustomShape part, the type the shape editor binds to.
        object = TEditedObject::Part<TPlotCustomShape>(title, chart.get());
    }
    std::unique_ptr<TChart> chart;
    TChartTitle* title = nullptr;
    TEditedObject object;
};

TEST_F(ShapeEditor, FormatPageWritesTheShapeAndEscRestoresAWindow) {
    QWidget owner;
    // The third argument is null, so the editor is a window of its own: it is shown itself and
    // takes the Escape key.
    TFormPlotShape* d = CreateShapeEditor(&owner, object, nullptr);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    // The starting rounding is noted, so the check can be made as a toggle whatever the sample
    // chart holds.
    const bool round = title->ShapeStyle() == fosRoundRectangle;
    EXPECT_EQ(d->PC1->currentIndex(), 0);
    EXPECT_FALSE(d->EBevWidth->isEnabled());
    ClickCheck(d->CBRound);
    EXPECT_EQ(title->ShapeStyle() == fosRoundRectangle, !round);
    // Bevel row 2 is bcRaised, and any bevel enables the bevel width.
    d->CBBevel->setCurrentIndex(2);
    EXPECT_EQ(title->Bevel(), bcRaised);
    EXPECT_TRUE(d->EBevWidth->isEnabled());
    d->EShadowTransp->setValue(25);
    EXPECT_EQ(title->Transparency(), 25);
    cbtest::Screenshot(d, "shape_editor_format");
    d->PC1->setCurrentIndex(1);
    cbtest::Screenshot(d, "shape_editor_text");
    d->PC1->setCurrentIndex(2);
    cbtest::Screenshot(d, "shape_editor_gradient");

    // Escape restores the rounding, the bevel (none) and the transparency (0).
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(title->ShapeStyle() == fosRoundRectangle, round);
    EXPECT_EQ(title->Bevel(), bcNone);
    EXPECT_EQ(title->Transparency(), 0);
}

TEST_F(ShapeEditor, EmbeddedEditorsEditTheShapesFontGradientAndShadow) {
    QWidget host;
    host.resize(420, 320);
    // A host as the third argument embeds the editor as a child of the host, which is shown
    // instead.
    TFormPlotShape* d = CreateShapeEditor(&host, object, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(d->parentWidget(), &host);

    d->PC1->setCurrentIndex(1);
    TPlotFontEditor* font = d->FontEditor();
    font->Edit2->setValue(3);
    EXPECT_EQ(title->Font().InterCharSize(), 3);
    // The colour 0x0000FF is written to the font unchanged, and the swatch shows it as QColor(255,
    // 0, 0). So the chart's colours keep red in the lowest byte.
    cbtest::ChooseColorInNextDialog(0x0000FF);
    QTest::mouseClick(font->SHText, Qt::LeftButton);
    EXPECT_EQ(title->Font().Color(), 0x0000FFu);
    EXPECT_EQ(font->SHText->palette().color(QPalette::Window), QColor(255, 0, 0));
    ClickCheck(font->CBOutGrad);
    EXPECT_TRUE(title->Font().Gradient().Outline());

    d->PC1->setCurrentIndex(2);
    // Panel1 holds OK and Cancel, hidden when the editor sits inside a page.
    EXPECT_TRUE(d->GradientEditor()->Panel1->isHidden()) << "no OK and Cancel inside a page";
    d->GradientEditor()->CBDirection->setCurrentIndex(int(gdLeftRight));
    EXPECT_EQ(title->Gradient().Direction(), gdLeftRight);

    d->PC1->setCurrentIndex(3);
    EXPECT_TRUE(d->ShadowEditor()->BOK->isHidden());
    d->ShadowEditor()->EVertSize->setValue(6);
    EXPECT_EQ(title->Shadow().VertSize(), 6);

    // Bound to another shape, every page follows it.
    d->Bind(TEditedObject::Part<TPlotCustomShape>(&chart->SubTitle(), chart.get()));
    d->ShadowEditor()->EVertSize->setValue(9);
    EXPECT_EQ(chart->SubTitle().Shadow().VertSize(), 9);
    EXPECT_EQ(title->Shadow().VertSize(), 6);
}

TEST_F(ShapeEditor, MergedPagesFollowTheHostsOwnAndStillEdit) {
    QTabWidget host;
    host.addTab(new QWidget, "Style");
    host.addTab(new QWidget, "Position");
    host.setCurrentIndex(1);
    // Format, Text, Gradient and Shadow are appended after the host's own tabs, and the host goes
    // back to its first tab.
    TFormPlotShape* d = MergeShapeEditorPages(&host, object);
    QStringList captions;
    for (int i = 0; i < host.count(); ++i) captions << host.tabText(i);
    EXPECT_EQ(captions, QStringList({"Style", "Position", "Format", "Text", "Gradient", "Shadow"}));
    EXPECT_EQ(host.currentIndex(), 0);
    host.resize(420, 320);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Tab 2 is Format, the first merged page; tab 5 is Shadow.
    host.setCurrentIndex(2);
    ClickCheck(d->CBTransparent);
    EXPECT_EQ(title->Transparent(), d->CBTransparent->isChecked());
    host.setCurrentIndex(5);
    d->ShadowEditor()->Edit1->setValue(7);
    EXPECT_EQ(title->Shadow().HorizSize(), 7);
}

// The font may go (with its chart) while its colour is being chosen: the
// choice is then written nowhere.
TEST(FontEditor, AFontThatGoesWhileItsColourIsChosenIsNotWritten) {
    auto chart = cbtest::MakeSampleChart();
    TPlotFontEditor editor;
    editor.Bind(TEditedObject::Part(&chart->Title().Font(), chart.get()));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    cbtest::OnNextModal([&chart](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // The chart and its font are destroyed while the colour dialog is still open, so when it
        // returns the editor must check that the font still exists before writing.
        chart.reset();
        dialog->setCurrentColor(QColor(0, 255, 0));
        dialog->accept();
    });
    QTest::mouseClick(editor.SHText, Qt::LeftButton);
    EXPECT_EQ(editor.Font(), nullptr);
}

TEST(EditFont, WritesTheChosenFontOnOkOnly) {
    TPlotFont font;
    font.SetName("Liberation Sans");
    font.SetSize(9);
    // The handler answers the font dialog that EditFont opens modally. Accepting writes name, size
    // and bold and returns true.
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(d, nullptr);
        QFont f("DejaVu Serif");
        f.setPointSize(14);
        f.setBold(true);
        d->setCurrentFont(f);
        d->accept();
    });
    EXPECT_TRUE(EditFont(nullptr, font));
    EXPECT_EQ(font.Size(), 14);
    EXPECT_TRUE(font.Bold());
    EXPECT_EQ(font.Name(), "DejaVu Serif");
    // Rejecting returns false and leaves the font as the accepted dialog left it, at 14 points.
    cbtest::OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(EditFont(nullptr, font));
    EXPECT_EQ(font.Size(), 14);
}

}  // namespace
