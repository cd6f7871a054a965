// The series editors, opened on a series of their type as a host opens
// them (by the class name the series answers), each control changed once
// the way a person changes it, and the series checked after each change.
#include "EditorTestSupport.h"
#include "UserActions.h"

#include "chart/series/SeriesPointer.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/series/BarSeriesEditor.h"
#include "charteditors/series/CustomSeriesEditor.h"
#include "charteditors/series/MoreSeriesEditors.h"
#include "charteditors/series/PieSeriesEditor.h"
#include "charteditors/series/SeriesEditorKit.h"
#include "charteditors/series/SeriesPointerEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace cb::chart;
using namespace cb::charteditors;

namespace {

using cbtest::Choose;
using cbtest::Click;
using cbtest::StepUp;
using cbtest::Type;

// Registers every standard series type and editor before each test, so CreateSeries and lookups by
// class name work. Editors are locals of the test bodies and are destroyed before this chart.
struct Fixture : ::testing::Test {
    std::unique_ptr<TChart> chart = std::make_unique<TChart>();
    void SetUp() override {
        RegisterStandardSeriesTypes();
        RegisterStandardEditors();
        chart->resize(400, 300);
    }
    template <class T>
    T* Add() {
        T* s = chart->CreateSeries<T>();
        for (double v : {5.0, 9.0, 7.0, 3.0}) s->AddValue(v);
        return s;
    }
    // The editor the series names, bound to it and shown.
    template <class E>
    std::unique_ptr<E> Open(TChartSeries* series) {
        // Looks the editor up by the class name the series answers, as a host does, which can
        // return null; callers assert on the result. Waiting for exposure makes later isVisible
        // and focus checks dependable.
        auto editor = cbtest::OpenEditor<E>(series->EditorClassName(), TEditedObject::Element(series));
        if (editor) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        }
        return editor;
    }
};

using SeriesEditors = Fixture;

TEST_F(SeriesEditors, EachSeriesFindsItsEditorByTheNameItAnswers) {
    struct Case {
        TChartSeries* series;
        const char* editor;
    };
    // Shape, Gantt, arrow and bubble series are created without values, because Add only knows
    // single-value series.
    const Case cases[] = {{Add<TLineSeries>(), "TCustomSeriesEditor"},
                          {Add<TPointSeries>(), "TSeriesPointerEditor"},
                          {Add<TBarSeries>(), "TBarSeriesEditor"},
                          {Add<TPieSeries>(), "TPieSeriesEditor"},
                          {Add<TAreaSeries>(), "TAreaSeriesEditor"},
                          {Add<TFastLineSeries>(), "TFastLineSeriesEditor"},
                          {chart->CreateSeries<TChartShape>(), "TChartShapeEditor"},
                          {chart->CreateSeries<TGanttSeries>(), "TGanttSeriesEditor"},
                          {chart->CreateSeries<TArrowSeries>(), "TArrowSeriesEditor"},
                          {chart->CreateSeries<TBubbleSeries>(), "TBubbleSeriesEditor"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.series->EditorClassName(), c.editor);
        // A null parent is passed, so the lookup alone must build the editor.
        EXPECT_NE(CreateEditorByName(c.series->EditorClassName(), nullptr), nullptr) << c.editor;
    }
    // The stacking and circled pages are registered for the hosts that add them.
    EXPECT_TRUE(IsEditorClassRegistered("TStackBarSeriesEditor"));
    EXPECT_TRUE(IsEditorClassRegistered("TCircledSeriesEditor"));
}

// Each control is changed once with a real mouse or keyboard action, and the series is read
// straight after, so every change is written immediately.
TEST_F(SeriesEditors, LineEditorWritesEachControlToTheSeries) {
    auto* s = Add<TLineSeries>();
    auto e = Open<TCustomSeriesEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-line");
    Click(e->CBColorEach);
    EXPECT_TRUE(s->ColorEachPoint());
    // Index 2 of the stacking list maps to cssStack.
    Choose(e->CBStack, 2);
    EXPECT_EQ(s->Stacked(), cssStack);
    Click(e->CBClick);
    // Compared against the box rather than a fixed value, so the test holds whatever the series'
    // starting value is.
    EXPECT_EQ(s->ClickableLine(), e->CBClick->isChecked());
    Click(e->CheckBox1);
    EXPECT_EQ(s->ColorEachLine(), e->CheckBox1->isChecked());
    // Inverted stairs is only offered once stairs is ticked.
    EXPECT_FALSE(e->CBInvStairs->isEnabled());
    Click(e->CBStairs);
    EXPECT_TRUE(s->Stairs());
    EXPECT_TRUE(e->CBInvStairs->isEnabled());
    Click(e->CBInvStairs);
    EXPECT_TRUE(s->InvertedStairs());
    Click(e->CBDark3D);
    EXPECT_EQ(s->Dark3D(), e->CBDark3D->isChecked());
    Type(e->EHeight, "42");
    EXPECT_EQ(s->LineHeight(), 42);
    // Arms the next colour dialog so the click below opens it, picks the colour and returns
    // without user input.
    cbtest::ChooseColorInNextDialog(0x00FF00);
    Click(e->BLineColor);
    EXPECT_EQ(s->SeriesColor(), TColor(0x00FF00));
}

// Values set before opening must show in the controls, and loading must not write anything back to
// the series.
TEST_F(SeriesEditors, LineEditorLoadsWithoutWritingBack) {
    auto* s = Add<TLineSeries>();
    s->SetStairs(true);
    s->SetLineHeight(17);
    s->SetStacked(cssOverlap);
    auto e = Open<TCustomSeriesEditor>(s);
    EXPECT_TRUE(e->CBStairs->isChecked());
    EXPECT_EQ(e->EHeight->value(), 17);
    EXPECT_EQ(e->CBStack->currentIndex(), int(cssOverlap));
    EXPECT_TRUE(e->CBInvStairs->isEnabled());
    // Would fail if filling the height box wrote a changed value back to the series.
    EXPECT_EQ(s->LineHeight(), 17);
}

TEST_F(SeriesEditors, PointerEditorVisibilityDefaultColourAnd3D) {
    auto* s = Add<TPointSeries>();
    // 3D is off before opening, so the 3D pointer box is disabled for every style.
    chart->SetView3D(false);
    auto e = Open<TSeriesPointerEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-pointer");
    TSeriesPointer& p = s->Pointer();
    // 2D: no 3D box for any style.
    EXPECT_FALSE(e->CB3dPoint->isEnabled());
    EXPECT_TRUE(e->CBColorEach->isVisible());

    Choose(e->CBStyle, int(psStar));
    EXPECT_EQ(p.Style(), psStar);
    StepUp(e->SEPointHorizSize);
    EXPECT_EQ(p.HorizSize(), e->SEPointHorizSize->value());
    StepUp(e->SEPointVertSize);
    EXPECT_EQ(p.VertSize(), e->SEPointVertSize->value());
    Click(e->CBInflate);
    EXPECT_EQ(p.InflateMargins(), e->CBInflate->isChecked());
    Click(e->CBColorEach);
    EXPECT_TRUE(s->ColorEachPoint());

    // Default ticked: pointer and border follow the series colour; unticked,
    // the border is black.
    if (e->CBDefBrushColor->isChecked()) Click(e->CBDefBrushColor);
    Click(e->CBDefBrushColor);
    EXPECT_EQ(p.GetBrushColor(), clDefault);
    EXPECT_EQ(p.Pen().Color(), clDefault);
    Click(e->CBDefBrushColor);
    EXPECT_EQ(p.Pen().Color(), clBlack);

    // Not visible: every pointer control but "Color Each" is disabled.
    Click(e->CBDrawPoint);
    EXPECT_FALSE(p.Visible());
    for (QWidget* w : std::initializer_list<QWidget*>{e->CB3dPoint, e->CBPoDark, e->CBInflate, e->SEPointHorizSize,
                                                      e->SEPointVertSize, e->CBStyle, e->CBDefBrushColor,
                                                      e->BPoinPenCol, e->BPointFillColor, e->BGradient})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Colour-each belongs to the series rather than to the pointer, so it stays usable.
    EXPECT_TRUE(e->CBColorEach->isEnabled());
}

// Each row of the style list shows its shape in the pointer's colour, the
// series' while the pointer keeps the default; shapes of lines show even
// without the pointer's pen; "Nothing" shows nothing.
TEST_F(SeriesEditors, PointerStyleListShowsEachShapeInThePointersColour) {
    auto* s = Add<TPointSeries>();
    // Per the checks below, the series colour 0x0000FF renders as QColor(255, 0, 0) and the
    // pointer's 0x00FF00 as QColor(0, 255, 0). Hiding the pen leaves filled shapes drawn only by
    // the brush.
    s->SetSeriesColor(0x0000FF);
    s->Pointer().SetBrushColor(0x00FF00);
    s->Pointer().Pen().SetVisible(false);
    auto e = Open<TSeriesPointerEditor>(s);
    ASSERT_TRUE(e);
    // Renders a style's list icon at the combo box's icon size.
    auto image = [&e](TSeriesPointerStyle style) {
        return e->CBStyle->itemIcon(int(style)).pixmap(e->CBStyle->iconSize()).toImage();
    };
    // True if any pixel of the icon matches the colour exactly; no tolerance applies.
    auto shows = [&image](TSeriesPointerStyle style, QColor colour) {
        const QImage i = image(style);
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                if (i.pixelColor(x, y) == colour) return true;
        return false;
    };
    // The style list must hold exactly 12 rows, each at the index equal to its style value.
    ASSERT_EQ(e->CBStyle->count(), 12);
    for (int row = 0; row < 12; ++row) {
        const auto style = TSeriesPointerStyle(row);
        // Every style but psNothing must paint at least one pixel in the pointer colour.
        EXPECT_EQ(shows(style, QColor(0, 255, 0)), style != psNothing) << row;
    }
    // (6, 8) lies inside the filled rectangle of the psRectangle icon.
    EXPECT_EQ(image(psRectangle).pixelColor(6, 8), QColor(0, 255, 0));
    // "Default": the series colour.
    if (e->CBDefBrushColor->isChecked()) Click(e->CBDefBrushColor);
    Click(e->CBDefBrushColor);
    ASSERT_EQ(s->Pointer().GetBrushColor(), clDefault);
    // With the default ticked, the icons switch to the series colour.
    EXPECT_EQ(image(psRectangle).pixelColor(6, 8), QColor(255, 0, 0));
    // The cross is drawn as lines, so it shows even though the pen is hidden, and only in the
    // series colour.
    EXPECT_TRUE(shows(psCross, QColor(255, 0, 0)));
    EXPECT_FALSE(shows(psCross, QColor(0, 255, 0)));
}

// In 3D the 3D box is enabled only for the rectangle and triangle styles, checked against the
// table below.
TEST_F(SeriesEditors, PointerEditorOffers3DOnlyForSomeStylesIn3D) {
    auto* s = Add<TPointSeries>();
    chart->SetView3D(true);
    auto e = Open<TSeriesPointerEditor>(s);
    const struct {
        TSeriesPointerStyle style;
        bool has3D;
    } cases[] = {{psRectangle, true},    {psCircle, false},  {psTriangle, true},
                 {psDownTriangle, true}, {psDiamond, false}, {psStar, false}};
    for (const auto& c : cases) {
        Choose(e->CBStyle, int(c.style));
        EXPECT_EQ(e->CB3dPoint->isEnabled(), c.has3D) << int(c.style);
    }
    Choose(e->CBStyle, int(psRectangle));
    // Ticked only if not already ticked, so the pointer ends up drawn in 3D either way.
    if (!e->CB3dPoint->isChecked()) Click(e->CB3dPoint);
    EXPECT_TRUE(s->Pointer().Draw3D());
    // The darkening box depends on 3D being ticked.
    EXPECT_TRUE(e->CBPoDark->isEnabled());
    Click(e->CBPoDark);
    EXPECT_EQ(s->Pointer().Dark3D(), e->CBPoDark->isChecked());
}

// Bound to the line series' pointer as a part rather than to the series, so the series-level
// colour-each box is hidden. Only show is called here, without waiting for exposure.
TEST_F(SeriesEditors, PointerEditorOnAPointerAlone) {
    auto* s = Add<TLineSeries>();
    auto e = std::make_unique<TSeriesPointerEditor>();
    e->BindObject(TEditedObject::Part(&s->Pointer(), s));
    e->show();
    EXPECT_FALSE(e->CBColorEach->isVisible());
    // A line series starts with its pointer hidden.
    EXPECT_FALSE(e->CBStyle->isEnabled());
    // Ticking visibility enables the rest of the pointer controls, so the style choice below takes
    // effect.
    Click(e->CBDrawPoint);
    EXPECT_TRUE(s->Pointer().Visible());
    Choose(e->CBStyle, int(psDiamond));
    EXPECT_EQ(s->Pointer().Style(), psDiamond);
    // Hides both the size spin boxes and their label.
    e->HideSizeControls();
    EXPECT_FALSE(e->SEPointHorizSize->isVisible());
    EXPECT_FALSE(e->Label2->isVisible());
}

TEST_F(SeriesEditors, BarEditorStylesSizesAndColour) {
    auto* s = Add<TBarSeries>();
    auto e = Open<TBarSeriesEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-bar");
    // Checks the two pages and which page holds which control, not just the page titles.
    ASSERT_EQ(e->PageControl1->count(), 2);
    EXPECT_EQ(e->PageControl1->tabText(0), "Format");
    EXPECT_EQ(e->PageControl1->tabText(1), "Size");
    EXPECT_TRUE(e->PageControl1->widget(0)->isAncestorOf(e->CBBarStyle));
    EXPECT_TRUE(e->PageControl1->widget(1)->isAncestorOf(e->SEBarwidth));
    // Bevel size only for the bevel style.
    Choose(e->CBBarStyle, int(bsBevel));
    EXPECT_EQ(s->BarStyle(), bsBevel);
    // The bevel size box is enabled only while the bevel style is chosen.
    EXPECT_TRUE(e->EBevel->isEnabled());
    Type(e->EBevel, "7");
    EXPECT_EQ(s->BevelSize(), 7);
    Choose(e->CBBarStyle, int(bsPyramid));
    EXPECT_EQ(s->BarStyle(), bsPyramid);
    EXPECT_FALSE(e->EBevel->isEnabled());

    struct SpinCase {
        QSpinBox* box;
        // Pointer to the series getter read back after each step.
        int (TCustomBarSeries::*get)() const;
    };
    for (const SpinCase& c : {SpinCase{e->SEBarwidth, &TCustomBarSeries::BarWidthPercent},
                              SpinCase{e->SEBarOffset, &TCustomBarSeries::OffsetPercent},
                              SpinCase{e->Edit1, &TCustomBarSeries::DepthPercent}}) {
        const int before = (s->*c.get)();
        StepUp(c.box);
        // One step adds singleStep, capped at the box's maximum, so a value already at the top
        // stays there.
        EXPECT_EQ((s->*c.get)(), std::min(before + c.box->singleStep(), c.box->maximum()))
            << c.box->objectName().toStdString();
    }
    struct CheckCase {
        QCheckBox* box;
        // Pointer to the series getter compared with the box after the click.
        bool (TCustomBarSeries::*get)() const;
    };
    for (const CheckCase& c : {CheckCase{e->CBDarkBar, &TCustomBarSeries::Dark3D},
                               CheckCase{e->CBBarSideMargins, &TCustomBarSeries::SideMargins},
                               CheckCase{e->CBMarksAutoPosition, &TCustomBarSeries::AutoMarkPosition}}) {
        Click(c.box);
        EXPECT_EQ((s->*c.get)(), c.box->isChecked()) << c.box->objectName().toStdString();
    }
    // A single colour applies only while colour-each is off; ticking it disables the button.
    EXPECT_TRUE(e->BBarColor->isEnabled());
    Click(e->CBColorEach);
    EXPECT_TRUE(s->ColorEachPoint());
    EXPECT_FALSE(e->BBarColor->isEnabled());
}

TEST_F(SeriesEditors, StackPageGroupOnlyWhenStackedAndOriginTolerantOfTyping) {
    auto* s = Add<TBarSeries>();
    // Built and bound directly because no series answers this page's name.
    auto e = std::make_unique<TStackBarSeriesEditor>();
    e->BindObject(TEditedObject::Element(s));
    e->show();
    cbtest::Screenshot(e.get(), "editor-bar-stack");
    const struct {
        TMultiBar mode;
        bool group;
    } cases[] = {{mbNone, false},      {mbSide, false},    {mbStacked, true},
                 {mbStacked100, true}, {mbSideAll, false}, {mbSelfStack, false}};
    for (const auto& c : cases) {
        // RGMultiBar is indexed by the TMultiBar value; the group box is enabled only for the two
        // stacked modes.
        Click(e->RGMultiBar[int(c.mode)]);
        EXPECT_EQ(s->MultiBar(), c.mode);
        EXPECT_EQ(e->EGroup->isEnabled(), c.group) << int(c.mode);
    }
    Click(e->RGMultiBar[int(mbStacked)]);
    // Stacked mode is set again first, so the group box is enabled; one step from 0 gives group 1.
    StepUp(e->EGroup);
    EXPECT_EQ(s->StackGroup(), 1);

    // The origin box follows "Use Origin" both ways.
    for (int k = 0; k < 2; ++k) {
        Click(e->CBYOrigin);
        EXPECT_EQ(s->UseYOrigin(), e->CBYOrigin->isChecked());
        EXPECT_EQ(e->EYOrigin->isEnabled(), e->CBYOrigin->isChecked());
    }
    // Ensures "Use Origin" is ticked, so the origin box accepts typing.
    if (!e->CBYOrigin->isChecked()) Click(e->CBYOrigin);
    ASSERT_TRUE(e->EYOrigin->isEnabled());
    Type(e->EYOrigin, "12.5");
    EXPECT_EQ(s->YOrigin(), 12.5);
    // Partial input on the way to a number keeps the last value.
    for (const char* partial : {"", "-", "-e", "abc"}) {
        EXPECT_NO_THROW(Type(e->EYOrigin, partial)) << partial;
        EXPECT_EQ(s->YOrigin(), 12.5) << partial;
    }
}

// The bar's origin and the pie's other-slice value show in the user's
// notation and read back what they show: under German settings "1,234" is
// one and a bit, and a "1.234" typed there is too, never 1234.
TEST_F(SeriesEditors, NumbersShowAndReadInTheUsersNotation) {
    // Restores the locale in force before the test when the test ends.
    const cbtest::TLocaleScope kept;
    auto* bar = Add<TBarSeries>();
    auto* pie = Add<TPieSeries>();
    for (const char* name : {"de_DE", "fr_FR", "en_US"}) {
        SCOPED_TRACE(name);
        cbtest::TLocaleScope::Use(name);
        // The separator comes from the library's format settings, so the expectations follow each
        // locale instead of hard-coding it.
        const QString dec(QChar(cb::rtl::FormatSettings().DecimalSeparator));

        bar->SetUseYOrigin(true);
        bar->SetYOrigin(1.234);
        auto stack = std::make_unique<TStackBarSeriesEditor>();
        stack->BindObject(TEditedObject::Element(bar));
        stack->show();
        // The origin 1.234 must show with the locale's own separator, for example "1" + dec +
        // "234".
        EXPECT_EQ(stack->EYOrigin->text(), "1" + dec + "234");
        pie->OtherSlice().SetStyle(poBelowValue);
        pie->OtherSlice().SetValue(1.234);
        // A new pie editor is opened for each locale, so its text is formatted under that locale.
        auto circled = Open<TPieSeriesEditor>(pie);
        ASSERT_TRUE(circled);
        EXPECT_EQ(circled->EOtherValue->text(), "1" + dec + "234");

        const struct {
            QString typed;
            double read;
        } typed[] = {{"2" + dec + "5", 2.5}, {"1.234", 1.234}, {"-0" + dec + "75", -0.75}, {"1e3", 1000}};
        for (const auto& c : typed) {
            Type(stack->EYOrigin, c.typed);
            EXPECT_EQ(bar->YOrigin(), c.read) << c.typed.toStdString();
            Type(circled->EOtherValue, c.typed);
            EXPECT_EQ(pie->OtherSlice().Value(), c.read) << c.typed.toStdString();
        }
    }
}

TEST_F(SeriesEditors, PieEditorOptionsOtherSliceAndColour) {
    // 3D is on before opening, so the dark-3D box is enabled.
    chart->SetView3D(true);
    auto* s = Add<TPieSeries>();
    auto e = Open<TPieSeriesEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-pie");
    ASSERT_EQ(e->PageControl1->count(), 3);
    EXPECT_EQ(e->PageControl1->tabText(0), "Options");
    EXPECT_EQ(e->PageControl1->tabText(1), "Group Slices");
    EXPECT_EQ(e->PageControl1->tabText(2), "Colors");
    EXPECT_TRUE(e->PageControl1->widget(1)->isAncestorOf(e->CBOther));
    EXPECT_TRUE(e->PageControl1->widget(2)->isAncestorOf(e->BColor));
    EXPECT_TRUE(e->CBDark3d->isEnabled());
    Click(e->CBDark3d);
    EXPECT_EQ(s->Dark3D(), e->CBDark3d->isChecked());
    Click(e->CBPatterns);
    EXPECT_TRUE(s->UsePatterns());
    Click(e->CBMarksAutoPosition);
    EXPECT_EQ(s->AutoMarkPosition(), e->CBMarksAutoPosition->isChecked());
    StepUp(e->SEExpBig);
    // One step of the explode spin box writes 5 to the series.
    EXPECT_EQ(s->ExplodeBiggest(), 5);
    Type(e->Edit1, "180");
    EXPECT_EQ(s->AngleSize(), 180);
    StepUp(e->Edit2);
    EXPECT_EQ(s->DarkPen(), e->Edit2->value());
    // Index 1 of the multi-pie list maps to mpDisabled.
    Choose(e->CBMultiple, 1);
    EXPECT_EQ(s->MultiPie(), mpDisabled);

    // The other-slice value box stays disabled until a style that uses a value is chosen; index 2
    // is poBelowValue.
    EXPECT_FALSE(e->EOtherValue->isEnabled());
    Choose(e->CBOther, 2);
    EXPECT_EQ(s->OtherSlice().Style(), poBelowValue);
    ASSERT_TRUE(e->EOtherValue->isEnabled());
    Type(e->EOtherValue, "4.5");
    EXPECT_EQ(s->OtherSlice().Value(), 4.5);
    // Partial input leaves the last valid value, 4.5, in place, as on the stacking page.
    for (const char* partial : {"", "-", "-e", "x"}) {
        EXPECT_NO_THROW(Type(e->EOtherValue, partial)) << partial;
        EXPECT_EQ(s->OtherSlice().Value(), 4.5) << partial;
    }
    Type(e->EOtherLabel, "Rest");
    EXPECT_EQ(s->OtherSlice().Text(), "Rest");

    Click(e->CBColorEach);
    EXPECT_EQ(s->ColorEachPoint(), e->CBColorEach->isChecked());
    EXPECT_EQ(e->BColor->isEnabled(), !s->ColorEachPoint());
}

TEST_F(SeriesEditors, CircledPageRadiiAutoAndTransparentBackground) {
    auto* s = Add<TPieSeries>();
    // An own background colour makes "Transparent" start unticked and enabled.
    s->SetCircleBackColor(0x00FFFF);
    auto e = std::make_unique<TCircledSeriesEditor>();
    e->BindObject(TEditedObject::Element(s));
    e->show();
    cbtest::Screenshot(e.get(), "editor-circled");
    // A background colour of its own: "Transparent" unticked and enabled;
    // ticking it clears the colour and disables the box.
    EXPECT_FALSE(e->CBTransp->isChecked());
    EXPECT_TRUE(e->CBTransp->isEnabled());
    Click(e->CBTransp);
    EXPECT_FALSE(s->HasCircleBackColor());
    EXPECT_FALSE(e->CBTransp->isEnabled());

    // A non-zero radius turns automatic X radius off; typing 0 turns it back on.
    Type(e->Edit2, "50");
    EXPECT_EQ(s->CustomXRadius(), 50);
    EXPECT_FALSE(e->CBAutoXR->isChecked());
    Type(e->Edit2, "0");
    EXPECT_EQ(s->CustomXRadius(), 0);
    EXPECT_TRUE(e->CBAutoXR->isChecked());
    Type(e->Edit3, "60");
    // Ticking automatic Y radius resets both the series radius and the box to 0, discarding the 60
    // typed above.
    Click(e->CBAutoYR);
    EXPECT_EQ(s->CustomYRadius(), 0);
    EXPECT_EQ(e->Edit3->value(), 0);

    Type(e->Edit1, "90");
    EXPECT_EQ(s->RotationAngle(), 90);
    // Compared with the starting state, so the test does not depend on the default.
    const bool circled = s->Circled();
    Click(e->CBCircled);
    EXPECT_EQ(s->Circled(), !circled);
    const bool was3D = chart->View3D();
    // This box toggles the chart's 3D view, not a series property.
    Click(e->CB3D);
    EXPECT_EQ(chart->View3D(), !was3D);
}

TEST_F(SeriesEditors, AreaEditorWritesEachControl) {
    auto* s = Add<TAreaSeries>();
    auto e = Open<TAreaSeriesEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-area");
    // RGMultiArea is indexed by the multi-area value.
    Click(e->RGMultiArea[int(maStacked)]);
    EXPECT_EQ(s->MultiArea(), maStacked);
    Click(e->CBColorEach);
    EXPECT_TRUE(s->ColorEachPoint());
    EXPECT_FALSE(e->BAreaColor->isEnabled());
    EXPECT_FALSE(e->CBInvStairs->isEnabled());
    Click(e->CBStairs);
    EXPECT_TRUE(s->Stairs());
    Click(e->CBInvStairs);
    EXPECT_TRUE(s->InvertedStairs());
    // Unticks "Use Origin" first if needed, so the origin box starts disabled.
    if (s->UseYOrigin()) Click(e->CBUseOrigin);
    EXPECT_FALSE(e->EOrigin->isEnabled());
    Click(e->CBUseOrigin);
    EXPECT_TRUE(s->UseYOrigin());
    Type(e->EOrigin, "-250");
    EXPECT_EQ(s->YOrigin(), -250);
    // The transparency box writes the percentage straight to the series.
    Type(e->ETransp, "30");
    EXPECT_EQ(s->GetTransparency(), 30);
}

// An origin past what the box holds shows at the box's end, and a step
// goes on from there: the series gets the value the box then shows, or
// keeps its own where the box cannot step.
TEST_F(SeriesEditors, AreaEditorShowsAnOriginPastItsBoxAtTheBoxsEnd) {
    for (const double origin : {1.8e308, -1.8e308}) {
        SCOPED_TRACE(origin);
        auto* s = Add<TAreaSeries>();
        s->SetUseYOrigin(true);
        s->SetYOrigin(origin);
        // The value the series keeps after the set is read back and used in place of the literal,
        // since the two can differ.
        const double held = s->YOrigin();
        auto e = Open<TAreaSeriesEditor>(s);
        ASSERT_TRUE(e);
        // The integer spin box cannot hold the origin, so it shows its maximum for a positive
        // origin and its minimum for a negative one.
        const int end = held > 0 ? e->EOrigin->maximum() : e->EOrigin->minimum();
        EXPECT_EQ(e->EOrigin->value(), end);
        // At the maximum, a step up cannot move, so the series keeps its own origin; at the
        // minimum, the step gives minimum + 1, which is written.
        StepUp(e->EOrigin);
        if (held > 0)
            EXPECT_EQ(s->YOrigin(), held);
        else
            EXPECT_EQ(s->YOrigin(), end + 1);
    }
}

TEST_F(SeriesEditors, FastLineEditorPenAndBoxes) {
    auto* s = Add<TFastLineSeries>();
    auto e = Open<TFastLineSeriesEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-fastline");
    // The embedded pen part hides its own OK button, because it is not a separate dialog here.
    EXPECT_FALSE(e->PenPart->BOk->isVisible());
    // Clicking stairs before inverted stairs enables the inverted box in time for its click.
    for (QCheckBox* box : {e->CBDrawAll, e->CBStairs, e->CBInvStairs, e->CBNulls}) Click(box);
    EXPECT_EQ(s->DrawAllPoints(), e->CBDrawAll->isChecked());
    EXPECT_TRUE(s->Stairs());
    EXPECT_TRUE(s->InvertedStairs());
    EXPECT_EQ(s->IgnoreNulls(), e->CBNulls->isChecked());
    // The pen part edits the line pen; its colour becomes the series colour.
    Type(e->PenPart->SEWidth, "3");
    EXPECT_EQ(s->LinePen().Width(), 3);
    // A colour chosen for the line pen also becomes the series colour.
    cbtest::ChooseColorInNextDialog(0x808000);
    Click(e->PenPart->BColor);
    EXPECT_EQ(s->LinePen().Color(), TColor(0x808000));
    EXPECT_EQ(s->SeriesColor(), TColor(0x808000));
}

TEST_F(SeriesEditors, GanttArrowAndBubbleEditors) {
    auto* gantt = chart->CreateSeries<TGanttSeries>();
    // One task gives the Gantt series a point to edit.
    gantt->AddTask(1, 5, 1);
    auto g = Open<TGanttSeriesEditor>(gantt);
    ASSERT_TRUE(g);
    cbtest::Screenshot(g.get(), "editor-gantt");
    Type(g->SEPointVertSize, "12");
    EXPECT_EQ(gantt->Pointer().VertSize(), 12);
    Type(g->Edit1, "40");
    EXPECT_EQ(gantt->GetTransparency(), 40);
    Click(g->CBColorEach);
    EXPECT_EQ(gantt->ColorEachPoint(), g->CBColorEach->isChecked());
    EXPECT_EQ(g->BColor->isEnabled(), !gantt->ColorEachPoint());
    // The published colour handler, for a host's button: one colour again.
    gantt->SetColorEachPoint(true);
    // Called directly as a host's button would call it, this turns colour-each off again.
    g->BColorClick();
    EXPECT_FALSE(gantt->ColorEachPoint());

    auto* arrow = chart->CreateSeries<TArrowSeries>();
    auto a = Open<TArrowSeriesEditor>(arrow);
    ASSERT_TRUE(a);
    cbtest::Screenshot(a.get(), "editor-arrow");
    Type(a->SEArrowWidth, "20");
    EXPECT_EQ(arrow->ArrowWidth(), 20);
    Type(a->SEArrowHeight, "9");
    EXPECT_EQ(arrow->ArrowHeight(), 9);
    // Ticking colour-each resets the arrow pointer's own brush colour to clDefault and disables
    // the arrow colour button.
    arrow->Pointer().SetBrushColor(0x0000FF);
    Click(a->CBColorEach);
    EXPECT_TRUE(arrow->ColorEachPoint());
    EXPECT_EQ(arrow->Pointer().GetBrushColor(), clDefault);
    EXPECT_FALSE(a->BArrowColor->isEnabled());

    auto* bubble = chart->CreateSeries<TBubbleSeries>();
    auto b = Open<TBubbleSeriesEditor>(bubble);
    ASSERT_TRUE(b);
    cbtest::Screenshot(b.get(), "editor-bubble");
    // The bubble editor hides the pointer visibility box.
    EXPECT_FALSE(b->CBDrawPoint->isVisible());
    StepUp(b->Edit1);
    // One step of the transparency box from its start gives 5.
    EXPECT_EQ(bubble->GetTransparency(), 5);
    Choose(b->CBStyle, int(psCircle));
    EXPECT_EQ(bubble->Pointer().Style(), psCircle);
}

TEST_F(SeriesEditors, ShapeEditorStylePositionAndText) {
    chart->SetView3D(false);
    auto* s = chart->CreateSeries<TChartShape>();
    // The rectangle style enables the round box, which the circle style then disables.
    s->SetShapeStyle(chasRectangle);
    s->SetX0(10);  // a new shape has its two points
    s->SetY0(20);
    s->SetX1(30);
    s->SetY1(40);
    auto e = Open<TChartShapeEditor>(s);
    ASSERT_TRUE(e);
    cbtest::Screenshot(e.get(), "editor-shape");
    EXPECT_EQ(e->SEX1->text(), "30");
    EXPECT_TRUE(e->CBRound->isEnabled());
    Click(e->CBRound);
    EXPECT_TRUE(s->RoundRectangle());
    Choose(e->CBStyle, int(chasCircle));
    EXPECT_EQ(s->ShapeStyle(), chasCircle);
    EXPECT_FALSE(e->CBRound->isEnabled());
    Click(e->CBTrans);
    EXPECT_TRUE(s->Transparent());
    // Focus first, so the key clicks reach the text memo.
    e->MemoText->setFocus();
    QTest::keyClicks(e->MemoText, "Hi");
    // The text is stored as a vector of lines; "Hi" is a single line.
    EXPECT_EQ(s->Text(), std::vector<std::string>{"Hi"});
    // Radio groups and the units list are chosen by index: 2 is right-justified, 0 is top and 0 is
    // pixels.
    Choose(e->RGAlign, 2);
    EXPECT_EQ(s->Alignment(), taRightJustify);
    Choose(e->RGVertAlign, 0);
    EXPECT_EQ(s->VertAlign(), vaTop);
    Choose(e->CBUnits, 0);
    EXPECT_EQ(s->XYStyle(), xysPixels);
    // Switches to the second tab, which holds the position edits, before typing into them.
    e->findChild<QTabWidget*>()->setCurrentIndex(1);
    Type(e->SEX0, "15");
    EXPECT_EQ(s->X0(), 15);
    Type(e->SEY1, "-");  // partial: nothing written
    EXPECT_EQ(s->Y1(), 40);
}

// The shape's text is typed in the shape's own font and colour.
TEST_F(SeriesEditors, ShapeTextIsShownInTheShapesFont) {
    auto* s = chart->CreateSeries<TChartShape>();
    // The font and colour are set before opening, so the memo picks them up while loading.
    s->Font().SetName("DejaVu Serif");
    s->Font().SetSize(15);
    s->Font().SetStyle(cb::gfx::fsBold | cb::gfx::fsItalic);
    s->Font().SetColor(0x0000C0);
    auto e = Open<TChartShapeEditor>(s);
    ASSERT_TRUE(e);
    const QFont f = e->MemoText->font();
    EXPECT_EQ(f.family(), "DejaVu Serif");
    EXPECT_EQ(f.pointSize(), 15);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    // By the same byte order as the pointer colours above, 0x0000C0 shows as QColor(0xC0, 0, 0).
    EXPECT_EQ(e->MemoText->palette().color(QPalette::Text), QColor(0xC0, 0, 0));
    e->MemoText->setPlainText("Quarter\nresults");
    cbtest::Screenshot(e.get(), "editor-shape-font");
}

TEST_F(SeriesEditors, ShapeWithThreePointsLeavesThePositionEditsEmpty) {
    auto* s = chart->CreateSeries<TChartShape>();
    // With more than two points, the two-point position edits cannot represent the shape and load
    // empty.
    s->AddPoint(50, 50);  // a third point beside the two it starts with
    auto e = Open<TChartShapeEditor>(s);
    for (QLineEdit* edit : {e->SEX0, e->SEY0, e->SEX1, e->SEY1}) EXPECT_TRUE(edit->text().isEmpty());
    e->findChild<QTabWidget*>()->setCurrentIndex(1);
    // Typing must neither throw nor change the first point's X, which stays 0.0.
    EXPECT_NO_THROW(Type(e->SEX0, "5"));
    EXPECT_EQ(s->XValues().Value(0), 0.0);
}

TEST(TypedNumbers, PartialOrBadInputIsNoNumber) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"", false, 0},       {"-", false, 0},   {"1e", false, 0},  {"1e3", true, 1000}, {" 2.5 ", true, 2.5},
                 {"-0.5", true, -0.5}, {"nan", false, 0}, {"inf", false, 0}, {"1e999", false, 0}, {"12abc", false, 0}};
    // Rejects empty text, a bare sign, an unfinished exponent, nan, inf, out-of-range 1e999 and
    // trailing letters; accepts an exponent and surrounding spaces.
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseDecimal(QString(c.text), v), c.ok) << c.text;
        // The value is only checked where parsing succeeds.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace

namespace {

// Each style button opens its dialog on the right object; what the dialog
// changes stays.
TEST_F(SeriesEditors, PenButtonsEditTheirSeriesOwnPens) {
    auto* area = Add<TAreaSeries>();
    auto* bar = Add<TBarSeries>();
    auto* pie = Add<TPieSeries>();
    auto* gantt = chart->CreateSeries<TGanttSeries>();
    gantt->AddTask(1, 5, 1);
    auto* arrow = chart->CreateSeries<TArrowSeries>();
    // One arrow point gives the arrow series something to draw.
    arrow->AddArrowPoint(1, 2, 3, 4);
    auto* shape = chart->CreateSeries<TChartShape>();
    auto areaEditor = Open<TAreaSeriesEditor>(area);
    auto barEditor = Open<TBarSeriesEditor>(bar);
    auto pieEditor = Open<TPieSeriesEditor>(pie);
    auto ganttEditor = Open<TGanttSeriesEditor>(gantt);
    auto arrowEditor = Open<TArrowSeriesEditor>(arrow);
    auto shapeEditor = Open<TChartShapeEditor>(shape);
    ASSERT_TRUE(areaEditor && barEditor && pieEditor && ganttEditor && arrowEditor && shapeEditor);
    // Each pen button is paired with the pen object of its own series.
    const struct {
        TButtonPen* button;
        cb::gfx::TPen* pen;
    } cases[] = {
        {areaEditor->BAreaLinesPen, &area->AreaLinesPen()},
        {areaEditor->BAreaLinePen, &area->LinePen()},
        {barEditor->BBarPen, &bar->BarPen()},
        {barEditor->BTickLines, &bar->TickLines()},
        {pieEditor->BPen, &pie->PiePen()},
        {ganttEditor->BConnLines, &gantt->ConnectingPen()},
        {arrowEditor->BPen, &arrow->Pointer().Pen()},
        {shapeEditor->BShapePen, &shape->Pen()},
    };
    // Pointer equality proves that each button edits the series' own pen object, not another pen.
    for (const auto& c : cases) EXPECT_EQ(c.button->Pen(), c.pen) << c.button->objectName().toStdString();
}

TEST_F(SeriesEditors, StyleButtonsOpenTheirDialogs) {
    auto* line = Add<TLineSeries>();
    auto* bar = Add<TBarSeries>();
    auto* pie = Add<TPieSeries>();
    auto* point = Add<TPointSeries>();
    auto lineEditor = Open<TCustomSeriesEditor>(line);
    auto barEditor = Open<TBarSeriesEditor>(bar);
    auto pieEditor = Open<TPieSeriesEditor>(pie);
    auto pointEditor = Open<TSeriesPointerEditor>(point);
    auto areaEditor = Open<TAreaSeriesEditor>(Add<TAreaSeries>());
    auto shapeEditor = Open<TChartShapeEditor>(chart->CreateSeries<TChartShape>());
    ASSERT_TRUE(lineEditor && barEditor && pieEditor && pointEditor && areaEditor && shapeEditor);
    // Each style button is paired with the class name of the modal dialog it must open.
    const struct {
        QPushButton* button;
        const char* dialogClass;
    } cases[] = {
        {lineEditor->BBrush, "cb::charteditors::TBrushDialog"},
        {lineEditor->Button1, "cb::charteditors::TPlotShadowEditor"},
        {barEditor->BBarBrush, "cb::charteditors::TBrushDialog"},
        {pieEditor->BShadow, "cb::charteditors::TPlotShadowEditor"},
        {pieEditor->Button1, "cb::charteditors::TPlotGradientEditor"},
        {pointEditor->BPointFillColor, "cb::charteditors::TBrushDialog"},
        {pointEditor->BGradient, "cb::charteditors::TPlotGradientEditor"},
        {areaEditor->BPattern, "cb::charteditors::TBrushDialog"},
        {areaEditor->Button1, "cb::charteditors::TBrushDialog"},
        {shapeEditor->BShapeBrush, "cb::charteditors::TBrushDialog"},
        {shapeEditor->Button1, "cb::charteditors::TPlotGradientEditor"},
    };
    for (const auto& c : cases) {
        QString opened;
        // Records the class of the next modal window and closes it with Escape, so the click
        // returns.
        cbtest::OnNextModal([&](QWidget* w) {
            opened = w->metaObject()->className();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // A disabled button would never open a dialog and would leave the recorded name empty, so
        // enablement is asserted first.
        ASSERT_TRUE(c.button->isEnabled()) << c.button->objectName().toStdString();
        Click(c.button);
        EXPECT_EQ(opened.toStdString(), c.dialogClass) << c.button->objectName().toStdString();
    }
    // The bar's gradient is the gradient bar style's: choosing it switches.
    bar->SetBarStyle(bsRectangle);
    cbtest::OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    Click(barEditor->BGradient);
    EXPECT_EQ(bar->BarStyle(), bsRectGradient);
    EXPECT_EQ(barEditor->CBBarStyle->currentIndex(), int(bsRectGradient));
    // Choosing pyramid disables the gradient button, since the gradient belongs only to the
    // gradient bar style.
    Choose(barEditor->CBBarStyle, int(bsPyramid));
    EXPECT_FALSE(barEditor->BGradient->isEnabled());
}

// A colour chosen through a colour button lands in its own series' colour;
// a cancelled dialog leaves it.
TEST_F(SeriesEditors, ColourButtonsWriteTheirSeriesColour) {
    auto* area = Add<TAreaSeries>();
    auto* shape = chart->CreateSeries<TChartShape>();
    auto* pie = Add<TPieSeries>();
    auto areaEditor = Open<TAreaSeriesEditor>(area);
    auto shapeEditor = Open<TChartShapeEditor>(shape);
    // The circled page is built and bound directly, so the assert below does not cover it.
    auto circled = std::make_unique<TCircledSeriesEditor>();
    circled->BindObject(TEditedObject::Element(pie));
    circled->show();
    ASSERT_TRUE(areaEditor && shapeEditor);
    const struct {
        TColorButton* button;
        // Reads the colour that the button is expected to write, from its own series.
        std::function<cb::gfx::TColor()> colour;
    } cases[] = {
        {areaEditor->BAreaColor, [&] { return area->SeriesColor(); }},
        {shapeEditor->BShapeColor, [&] { return shape->SeriesColor(); }},
        {circled->BBack, [&] { return pie->CircleBackColor(); }},
    };
    for (const auto& c : cases) {
        const std::string name = c.button->objectName().toStdString();
        ASSERT_TRUE(c.button->isEnabled()) << name;
        // Picks 0x123456 through the dialog; cancelling the next dialog must leave that colour in
        // place.
        cbtest::ChooseColorInNextDialog(0x123456);
        Click(c.button);
        EXPECT_EQ(c.colour(), 0x123456u) << name;
        cbtest::CancelNextColorDialog();
        Click(c.button);
        EXPECT_EQ(c.colour(), 0x123456u) << name;
    }
}

}  // namespace
