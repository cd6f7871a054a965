// The scroll bar, the pen and brush dialogs, the gradient, shadow, font and
// shape editors and the function options editors as a person uses them:
// their lists and ranges, each button reaching its own part of the object,
// a shape editor bound to one shape after another, and numbers under a
// locale that writes a decimal comma.
#include "EditorTestSupport.h"
#include "UserActions.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ChartTitle.h"
#include "chart/component/ChartWalls.h"
#include "chart/functions/CustomFunction.h"
#include "chart/panel/PlotShape.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/line/LineSeries.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/PenDialog.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "charteditors/format/AxisIncrementDialog.h"
#include "charteditors/series/FunctionEditor.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/FontEditor.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/ShadowEditor.h"
#include "charteditors/style/ShapeEditor.h"
#include "charteditors/style/StyleEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

using namespace cb::charteditors;
using namespace cb::chart;

namespace {

// A function with the period options.
class TSumFn : public TPlotFunction {
public:
    // Only Clone is overridden, so TSumFn behaves as TPlotFunction except that it copies as its
    // own type.
    std::unique_ptr<TPlotFunction> Clone() const override { return CloneFunction<TSumFn>(*this); }
};

// There is one point at x = 3 and a manual range of 1 to 4. Linking the bar leaves position and
// page size at 0 and does not move the axis minimum from 1. A chart without series disables the
// bar.
TEST(ChartScrollBarUse, AFlatDataRangeOrNoSeriesLeavesTheBarAlone) {
    auto chart = std::make_unique<TChart>();
    auto* s = chart->CreateSeries<TLineSeries>();
    s->AddPoint(3, 3);
    chart->BottomAxis().SetManualRange(1, 4);
    TChartScrollBar bar;
    bar.SetChart(chart.get());
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.PageSize(), 0);
    EXPECT_EQ(chart->BottomAxis().Minimum(), 1);
    TChart empty;
    TChartScrollBar bar2;
    bar2.SetChart(&empty);
    EXPECT_FALSE(bar2.isEnabled());
}

// There are 100 points at x = 0 to 99 with the window set to 20 to 40. A right drag leftward
// scrolls the chart and the bar follows it. The bar spans 0 to 30000 over the data range 0 to 99,
// so its middle, Position + PageSize / 2, should equal the axis middle times 30000 / 99. A window
// centred on 30 gives about 9091, within 2.
TEST(ChartScrollBarUse, ARightDragOnTheChartMovesTheBar) {
    auto chart = std::make_unique<TChart>();
    chart->resize(400, 300);
    auto* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 100; ++i) s->AddPoint(i, i % 7);
    chart->BottomAxis().SetManualRange(20, 40);
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    TChartScrollBar bar;
    bar.SetAxis(TScrollBarAxis::sbDefault);
    bar.SetChart(chart.get());
    const int before = bar.Position();
    QTest::mousePress(chart.get(), Qt::RightButton, {}, QPoint(200, 150));
    for (int x = 195; x >= 100; x -= 5) {
        // Each move event is built by hand so that it carries the right button as held. The loop
        // sends 20 moves, from 195 down to 100 in steps of 5.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 150), chart->mapToGlobal(QPointF(x, 150)), Qt::NoButton,
                         Qt::RightButton, {});
        QApplication::sendEvent(chart.get(), &move);
    }
    QTest::mouseRelease(chart.get(), Qt::RightButton, {}, QPoint(100, 150));
    EXPECT_NE(bar.Position(), before);
    const double mid = (chart->BottomAxis().Minimum() + chart->BottomAxis().Maximum()) / 2;
    EXPECT_NEAR(bar.Position() + bar.PageSize() / 2, mid / 99 * 30000, 2);
}

// The first round only checks the lists: six styles ending in Small Dots, three end styles, width
// 1 to 100, and a colour button hidden when the third argument is true. Cancelling without a
// change raises no OnChange.
TEST(PenDialogUse, ListsRangesEndStyleAndSmallDotsBackToDash) {
    TChartPen pen;
    int changes = 0;
    pen.OnChange = [&](cb::gfx::TGraphicsObject&) { ++changes; };
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        QStringList items;
        for (int i = 0; i < d->CBStyle->count(); ++i) items << d->CBStyle->itemText(i);
        EXPECT_EQ(items, QStringList({"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Small Dots"}));
        QStringList ends;
        for (int i = 0; i < d->CBEndStyle->count(); ++i) ends << d->CBEndStyle->itemText(i);
        EXPECT_EQ(ends, QStringList({"Round", "Square", "Flat"}));
        EXPECT_EQ(d->SEWidth->minimum(), 1);
        EXPECT_EQ(d->SEWidth->maximum(), 100);
        EXPECT_FALSE(d->BColor->isVisibleTo(d));
        d->reject();
    });
    EXPECT_FALSE(EditChartPen(nullptr, TEditedObject::Unowned(&pen), true));
    EXPECT_EQ(changes, 0) << "cancel without change raises nothing";
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        cbtest::Choose(d->CBEndStyle, 2);
        EXPECT_EQ(pen.EndStyle(), cb::gfx::esFlat);
        // Index 5 is Small Dots, which sets SmallDots and disables the width. Choosing Dash, index
        // 1, clears SmallDots and enables the width again.
        cbtest::Choose(d->CBStyle, 5);
        EXPECT_TRUE(pen.SmallDots());
        EXPECT_FALSE(d->SEWidth->isEnabled());
        cbtest::Choose(d->CBStyle, 1);
        EXPECT_FALSE(pen.SmallDots());
        EXPECT_EQ(pen.Style(), cb::gfx::psDash);
        EXPECT_TRUE(d->SEWidth->isEnabled());
        // Typing 250 must leave the width within the spin box's maximum of 100.
        cbtest::Type(d->SEWidth, "250");
        EXPECT_LE(pen.Width(), 100);
        QTest::mouseClick(d->BOk, Qt::LeftButton);
    });
    EXPECT_TRUE(EditChartPen(nullptr, TEditedObject::Unowned(&pen)));
    EXPECT_EQ(pen.Style(), cb::gfx::psDash);
}

// The list has 27 entries, and a solid brush selects row 0 with Button1 as Browse and Tag 0. Row
// 1, None, disables the colour button. Row 20 gives the brush an image and turns Button1 into
// Clear. Clicking Clear drops the image, selects the row of the brush's style again and restores
// Browse. Button2 ends the dialog, after which EditChartBrush returns true.
TEST(BrushDialogUse, EntriesInOrderAndTheImageButtonFollowsThePicture) {
    auto chart = cbtest::MakeSampleChart();
    TChartBrush& brush = chart->BackWall().Brush();
    brush.SetStyle(cb::gfx::bsSolid);
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TBrushDialog*>(w);
        EXPECT_EQ(d->windowTitle(), "Pattern Color Editor");
        QStringList items;
        for (int i = 0; i < d->LStyle->count(); ++i) items << d->LStyle->item(i)->text();
        EXPECT_EQ(items, QStringList({"Solid",
                                      "None",
                                      "Horizontal",
                                      "Vertical",
                                      "Diagonal",
                                      "Back Diagonal",
                                      "Cross",
                                      "Diagonal Cross",
                                      "Fill 80%",
                                      "Fill 60%",
                                      "Fill 40%",
                                      "Fill 20%",
                                      "Fill 10%",
                                      "Zig zag",
                                      "Vertical small",
                                      "Horiz. small",
                                      "Diag. small",
                                      "Back Diag. small",
                                      "Cross small",
                                      "Diag. Cross small",
                                      "Metal",
                                      "Wood",
                                      "Stone",
                                      "Clouds",
                                      "Grass",
                                      "Fire",
                                      "Snow"}));
        EXPECT_EQ(d->Button1->text(), "B&rowse...");
        EXPECT_EQ(d->Button1->property("Tag").toInt(), 0);
        EXPECT_EQ(d->LStyle->currentRow(), 0);
        // setCurrentRow does not emit itemClicked, so the test emits the click by hand to apply
        // the row.
        d->LStyle->setCurrentRow(1);
        emit d->LStyle->itemClicked(d->LStyle->item(1));
        EXPECT_FALSE(d->BColor->isEnabled());
        d->LStyle->setCurrentRow(20);
        emit d->LStyle->itemClicked(d->LStyle->item(20));
        EXPECT_TRUE(brush.HasImage());
        EXPECT_EQ(d->Button1->text(), "Clea&r");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(!brush.HasImage() || brush.Image().Empty());
        EXPECT_EQ(d->LStyle->currentRow(), int(brush.Style()));
        EXPECT_EQ(d->Button1->text(), "B&rowse...");
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    EXPECT_TRUE(EditChartBrush(nullptr, TEditedObject::Part(&brush, chart.get())));
}

// Under de_DE, a visible radial gradient enables the offset track bar, which ranges from -300 to
// 300, and disables the middle colour box. One Right key moves RadialX to 1, and a balance of 33
// is labelled "33 %". Cancel brings back RadialX 0 and balance 50.
TEST(GradientEditorUse, RadialOffsetBalanceUnderAGermanLocaleAndCancel) {
    cbtest::TLocaleScope scope;
    cbtest::TLocaleScope::Use("de_DE");
    auto chart = cbtest::MakeSampleChart();
    TPlotGradient& g = chart->Gradient();
    g.SetVisible(true);
    g.SetDirection(gdRadial);
    int changes = 0;
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGradientEditor*>(w);
        EXPECT_EQ(d->Preview->geometry(), QRect(144, 16, 73, 81));
        EXPECT_EQ(d->TrackBar1->minimum(), -300);
        EXPECT_EQ(d->TrackBar1->maximum(), 300);
        EXPECT_TRUE(d->TrackBar1->isEnabled());
        EXPECT_FALSE(d->CBMid->isEnabled());
        // The test switches to page 2 before focusing the track bar, so the arrow key reaches it.
        d->PageControl->setCurrentIndex(2);
        d->TrackBar1->setFocus();
        QTest::keyClick(d->TrackBar1, Qt::Key_Right);
        EXPECT_EQ(g.RadialX(), 1);
        EXPECT_EQ(d->LRadialX->text(), "1");
        d->SBBalance->setValue(33);
        EXPECT_EQ(g.Balance(), 33);
        EXPECT_EQ(d->LabelBalance->text(), "33 %");
        // The handler is installed after the edits and the counter is reset, so only changes
        // caused by Cancel are counted.
        g.OnChange = [&] { ++changes; };
        changes = 0;
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(EditGradientWithOptions(nullptr, TEditedObject::Part(&g, chart.get()), false, true));
    EXPECT_EQ(g.RadialX(), 0);
    EXPECT_EQ(g.Balance(), 50);
    EXPECT_GE(changes, 1);
}

// With the gradient hidden and the options passed as true, false, the start button and the middle
// box are enabled and the end button is hidden. Cancelling without any edit raises no OnChange.
TEST(GradientEditorUse, OnlyStartOnAHiddenGradientAndCancelWithoutChanges) {
    auto chart = cbtest::MakeSampleChart();
    TPlotGradient& g = chart->Gradient();
    g.SetVisible(false);
    g.SetDirection(gdRadial);
    int changes = 0;
    g.OnChange = [&] { ++changes; };
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGradientEditor*>(w);
        EXPECT_TRUE(d->BStart->isEnabled());
        EXPECT_TRUE(d->CBMid->isEnabled());
        EXPECT_TRUE(d->BEnd->isHidden());
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(EditGradientWithOptions(nullptr, TEditedObject::Part(&g, chart.get()), true, false));
    EXPECT_EQ(changes, 0);
}

// Typing -7 into Edit1 writes HorizSize at once, and the test expects the value to stay -7 after
// the shadow editor is rejected.
TEST(ShadowAndFontEditorUse, RangesAndEveryButtonEditsItsOwnPart) {
    auto chart = cbtest::MakeSampleChart();
    TPlotShadow& sh = chart->Title().Shadow();
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotShadowEditor*>(w);
        EXPECT_EQ(d->windowTitle(), "Shadow editor");
        EXPECT_EQ(d->Edit1->minimum(), -1000);
        EXPECT_EQ(d->Edit1->maximum(), 1000);
        EXPECT_EQ(d->EVertSize->minimum(), -1000);
        EXPECT_EQ(d->EShadowTransp->maximum(), 100);
        cbtest::Type(d->Edit1, "-7");
        EXPECT_EQ(sh.HorizSize(), -7);
        cbtest::Click(d->CBSmooth);
        EXPECT_EQ(sh.Smooth(), d->CBSmooth->isChecked());
        d->reject();
    });
    EditShadow(nullptr, TEditedObject::Part(&sh, chart.get()));
    EXPECT_EQ(sh.HorizSize(), -7);

    TPlotFont& font = chart->Title().Font();
    QWidget sheet;
    // The font editor is embedded in a plain widget and bound afterwards. Each control then writes
    // straight to the title's font.
    TPlotFontEditor* fe = EmbedFontEditor(&sheet);
    fe->Bind(TEditedObject::Part(&font, chart.get()));
    sheet.resize(400, 300);
    sheet.show();
    EXPECT_EQ(fe->Edit2->minimum(), -100);
    EXPECT_EQ(fe->Edit2->maximum(), 100);
    cbtest::StepUp(fe->Edit2);
    EXPECT_EQ(font.InterCharSize(), 1);
    cbtest::Click(fe->CBOutGrad);
    EXPECT_TRUE(font.Gradient().Outline());
    cbtest::ChooseColorInNextDialog(0x0000FF);
    QTest::mouseClick(fe->SHText, Qt::LeftButton);
    EXPECT_EQ(font.Color(), 0x0000FFu);
    bool sawShadow = false;
    // The shadow and gradient buttons each open a modal editor. The callbacks check that the
    // editor is bound to the font's own shadow or gradient, then close it.
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotShadowEditor*>(w);
        sawShadow = d && d->Shadow() == &font.Shadow();
        if (w) w->close();
    });
    cbtest::Click(fe->BShadow);
    EXPECT_TRUE(sawShadow);
    bool sawGradient = false;
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPlotGradientEditor*>(w);
        sawGradient = d && d->Gradient() == &font.Gradient();
        if (w) w->close();
    });
    cbtest::Click(fe->BGradient);
    EXPECT_TRUE(sawGradient);
}

// With a host widget, CreateShapeEditor places the editor inside it. Raised, index 2, enables the
// bevel width and None disables it. The editor has four pages.
TEST(ShapeEditorUse, BevelRoundTransparentPatternInAContainer) {
    auto chart = cbtest::MakeSampleChart();
    TPlotCustomShape& shape = chart->Title();
    QWidget host;
    host.resize(420, 360);
    TFormPlotShape* e = CreateShapeEditor(nullptr, TEditedObject::Part<TPlotCustomShape>(&shape, chart.get()), &host);
    host.show();
    EXPECT_EQ(e->parentWidget(), &host);
    EXPECT_TRUE(e->isVisible());
    QStringList bevels;
    for (int i = 0; i < e->CBBevel->count(); ++i) bevels << e->CBBevel->itemText(i);
    EXPECT_EQ(bevels, QStringList({"None", "Lowered", "Raised"}));
    EXPECT_EQ(e->EBevWidth->minimum(), 1);
    EXPECT_EQ(e->EBevWidth->maximum(), 100);
    EXPECT_EQ(e->EShadowTransp->maximum(), 100);
    cbtest::Choose(e->CBBevel, 2);
    EXPECT_EQ(int(shape.Bevel()), 2);
    EXPECT_TRUE(e->EBevWidth->isEnabled());
    cbtest::Choose(e->CBBevel, 0);
    EXPECT_FALSE(e->EBevWidth->isEnabled());
    QStringList pages;
    for (int i = 0; i < e->PC1->count(); ++i) pages << e->PC1->tabText(i);
    EXPECT_EQ(pages, QStringList({"Format", "Text", "Gradient", "Shadow"}));
    cbtest::Click(e->CBRound);
    EXPECT_EQ(shape.ShapeStyle() == fosRoundRectangle, e->CBRound->isChecked());
    cbtest::Click(e->CBTransparent);
    EXPECT_EQ(shape.Transparent(), e->CBTransparent->isChecked());
    // The test expects calling the colour handler to untick Transparent on both the check box and
    // the shape.
    e->BColorClick();
    EXPECT_FALSE(e->CBTransparent->isChecked());
    EXPECT_FALSE(shape.Transparent());
    // An unchecked, free-standing check box is passed to CBVisibleChecked, and the shape's Visible
    // follows its state.
    QCheckBox vis;
    vis.setChecked(false);
    e->CBVisibleChecked(&vis);
    EXPECT_FALSE(shape.Visible());
    bool sawBrush = false;
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TBrushDialog*>(w);
        sawBrush = d && d->Brush() == &shape.Brush();
        if (w) w->close();
    });
    // Button6 opens the brush dialog; the callback checks that it is bound to the shape's own
    // brush.
    cbtest::Click(e->Button6);
    EXPECT_TRUE(sawBrush);
    cbtest::Screenshot(&host, "shape_editor_in_a_container");
}

// The two shapes get distinct values in every group the editor shows. Binding a, then b, then a
// again must leave every value as set, so loading the controls while rebinding writes nothing to
// either shape. The controls then show a's values, and one step takes a's bevel width from 5 to 6
// while b keeps 9.
TEST(ShapeEditorUse, BindingAnotherShapeWritesToNeither) {
    auto chart = cbtest::MakeSampleChart();
    TPlotCustomShape& a = chart->Title();
    TPlotCustomShape& b = chart->Foot();
    a.Shadow().SetHorizSize(3);
    a.Shadow().SetVertSize(4);
    a.Shadow().SetTransparency(10);
    b.Shadow().SetHorizSize(7);
    b.Shadow().SetVertSize(8);
    b.Shadow().SetTransparency(60);
    a.SetBevel(TBevelCut(2));
    a.SetBevelWidth(5);
    a.SetTransparency(20);
    b.SetBevel(TBevelCut(0));
    b.SetBevelWidth(9);
    b.SetTransparency(70);
    a.Font().SetInterCharSize(3);
    b.Font().SetInterCharSize(-4);
    a.Gradient().SetBalance(30);
    b.Gradient().SetBalance(80);
    a.Gradient().SetRadialX(10);
    b.Gradient().SetRadialX(-20);
    QWidget host;
    host.resize(420, 360);
    TFormPlotShape* e = CreateShapeEditor(nullptr, TEditedObject::Part<TPlotCustomShape>(&a, chart.get()), &host);
    host.show();
    // Events are processed after each bind so that whatever a bind queues has run before the next
    // bind.
    QCoreApplication::processEvents();
    e->Bind(TEditedObject::Part<TPlotCustomShape>(&b, chart.get()));
    QCoreApplication::processEvents();
    e->Bind(TEditedObject::Part<TPlotCustomShape>(&a, chart.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.Shadow().HorizSize(), 3);
    EXPECT_EQ(a.Shadow().VertSize(), 4);
    EXPECT_EQ(a.Shadow().Transparency(), 10);
    EXPECT_EQ(b.Shadow().HorizSize(), 7);
    EXPECT_EQ(b.Shadow().VertSize(), 8);
    EXPECT_EQ(b.Shadow().Transparency(), 60);
    EXPECT_EQ(int(a.Bevel()), 2);
    EXPECT_EQ(a.BevelWidth(), 5);
    EXPECT_EQ(a.Transparency(), 20);
    EXPECT_EQ(int(b.Bevel()), 0);
    EXPECT_EQ(b.BevelWidth(), 9);
    EXPECT_EQ(b.Transparency(), 70);
    EXPECT_EQ(a.Font().InterCharSize(), 3);
    EXPECT_EQ(b.Font().InterCharSize(), -4);
    EXPECT_EQ(a.Gradient().Balance(), 30);
    EXPECT_EQ(b.Gradient().Balance(), 80);
    EXPECT_EQ(a.Gradient().RadialX(), 10);
    EXPECT_EQ(b.Gradient().RadialX(), -20);
    EXPECT_EQ(e->EBevWidth->value(), 5);
    EXPECT_EQ(e->ShadowEditor()->EShadowTransp->value(), 10);
    EXPECT_EQ(e->FontEditor()->Edit2->value(), 3);
    cbtest::StepUp(e->EBevWidth);
    EXPECT_EQ(a.BevelWidth(), 6) << "the controls edit the shape bound last";
    EXPECT_EQ(b.BevelWidth(), 9);
}

// Under de_DE the period 2.6 is shown as "2,6", and the typed "3,5" is read back as 3.5 by
// ApplyOptions, which reports any failure through error.
TEST(FunctionEditorsUse, PeriodUnderAGermanLocale) {
    cbtest::TLocaleScope scope;
    cbtest::TLocaleScope::Use("de_DE");
    RegisterStandardEditors();
    TChart chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    for (double v : {1.0, 2.0, 3.0}) source->AddValue(v);
    auto* out = chart.CreateSeries<TLineSeries>();
    out->AttachFunction(std::make_unique<TSumFn>());
    TPlotFunction* f = out->Function();
    f->SetPeriodStyle(TFunctionPeriodStyle::psRange);
    f->SetPeriod(2.6);
    // OpenEditor looks the editor up by the name the function reports, which
    // RegisterStandardEditors has just registered.
    auto e = cbtest::OpenEditor<TPlotFunctionEditor>(f->EditorClassName(), TEditedObject::Part(f, out));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ENum->text(), "2,6");
    cbtest::Type(e->ENum, "3,5");
    std::string error;
    EXPECT_TRUE(e->ApplyOptions(error)) << error;
    EXPECT_EQ(f->Period(), 3.5);
}

// The start 0.5 and step 1.25 are shown with decimal commas. Only the step is retyped, and
// applying leaves the start at 0.5.
TEST(FunctionEditorsUse, CustomStartAndStepUnderAGermanLocale) {
    cbtest::TLocaleScope scope;
    cbtest::TLocaleScope::Use("de_DE");
    RegisterStandardEditors();
    TChart chart;
    auto* out = chart.CreateSeries<TLineSeries>();
    out->AttachFunction(std::make_unique<TCustomPlotFunction>());
    auto* f = dynamic_cast<TCustomPlotFunction*>(out->Function());
    f->SetStartX(0.5);
    f->SetPeriod(1.25);
    auto e = cbtest::OpenEditor<TCustomFunctionEditor>(f->EditorClassName(), TEditedObject::Part(out->Function(), out));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EStart->text(), "0,5");
    EXPECT_EQ(e->EStep->text(), "1,25");
    cbtest::Type(e->EStep, "2,5");
    std::string error;
    EXPECT_TRUE(e->ApplyOptions(error)) << error;
    EXPECT_EQ(f->Period(), 2.5);
    EXPECT_EQ(f->StartX(), 0.5);
}

// The source's x values are date-times. Change opens the increment dialog with IsDateTime and
// IsExact set and 1.5 as the increment. Pressing OK there keeps "1,5", and applying keeps a period
// of 1.5.
TEST(FunctionEditorsUse, RangeOfADateTimeSourceUnderAGermanLocale) {
    cbtest::TLocaleScope scope;
    cbtest::TLocaleScope::Use("de_DE");
    RegisterStandardEditors();
    TChart chart;
    auto* source = chart.CreateSeries<TLineSeries>();
    source->XValues().SetDateTime(true);
    for (double v : {45000.0, 45001.0, 45002.0}) source->AddPoint(v, 1);
    auto* out = chart.CreateSeries<TLineSeries>();
    out->AttachFunction(std::make_unique<TSumFn>());
    // The output series takes its data from the date-time source, and the test expects the
    // increment dialog to treat the period as a date-time range because of it.
    out->SetDataSource(source);
    TPlotFunction* f = out->Function();
    f->SetPeriodStyle(TFunctionPeriodStyle::psRange);
    f->SetPeriod(1.5);
    auto e = cbtest::OpenEditor<TPlotFunctionEditor>(f->EditorClassName(), TEditedObject::Part(f, out));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ENum->text(), "1,5");
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TAxisIncrement*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->IsDateTime);
        EXPECT_TRUE(d->IsExact);
        EXPECT_EQ(d->Increment, 1.5);
        cbtest::Screenshot(d, "period_range_date_time");
        d->BOk->click();
    });
    cbtest::Click(e->BChange);
    EXPECT_EQ(e->ENum->text(), "1,5");
    std::string error;
    EXPECT_TRUE(e->ApplyOptions(error)) << error;
    EXPECT_EQ(f->Period(), 1.5);
}

}  // namespace
