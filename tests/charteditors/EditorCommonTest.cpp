// The editors' common ground: the registry, the guarded reference, embedding,
// the backup and Cancel, the colour and pen buttons, the pen dialog.
#include "EditorTestSupport.h"
#include "chart/axis/ChartAxis.h"
#include "chart/style/ChartPen.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorForm.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/common/PenDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

using namespace cb::charteditors;
using cb::chart::TChartPen;

namespace {

// An editor of a pen's width with one spin box.
class TWidthEditor : public TEditorForm {
public:
    // Width is created with the form as its parent, so Qt deletes it with the form. Its range of 1
    // to 100 bounds any width a key press can write into the pen.
    explicit TWidthEditor(QWidget* owner = nullptr) : TEditorForm(owner), Width(new QSpinBox(this)) {
        resize(200, 90);
        Width->setRange(1, 100);
        // Every value change is counted, including those made while the form fills its controls.
        // The new width reaches the pen only outside filling, and only when the edited object
        // reads as a TChartPen; otherwise As gives null and nothing is written.
        connect(Width, &QSpinBox::valueChanged, this, [this](int v) {
            ++Changes;
            if (Filling()) return;
            if (auto* pen = Edited().As<TChartPen>()) pen->SetWidth(v);
        });
    }
    QSpinBox* Width;
    // Shows and Changes are counters that the tests read to see how often FormShow ran and how
    // often the spin box changed.
    int Shows = 0;
    int Changes = 0;

protected:
    // FormShow runs when the form is shown. It backs up the pen before any edit can reach it, so
    // Cancel has the old values to put back, and then it loads the spin box. The pen is used
    // without a null check, so a TChartPen must be bound before the form is shown.
    void FormShow() override {
        ++Shows;
        auto* pen = Edited().As<TChartPen>();
        KeepBackup(*pen);
        Width->setValue(pen->Width());
    }
};

// Registering TWidthEditor under the name the series reports lets FindSeriesEditorClass find it
// and CreateEditorByName build one. An empty name and names registered nowhere in this test give
// no class and a null form.
TEST(EditorRegistry, FindsRegisteredNamesOnly) {
    RegisterEditorClass<TWidthEditor>("TCustomSeriesEditor");
    auto chart = cbtest::MakeSampleChart();
    cb::chart::TChartSeries* line = chart->SeriesAt(0);
    ASSERT_EQ(line->EditorClassName(), "TCustomSeriesEditor");
    EXPECT_TRUE(FindSeriesEditorClass(*line));
    auto form = CreateEditorByName("TCustomSeriesEditor", nullptr);
    EXPECT_NE(dynamic_cast<TWidthEditor*>(form.get()), nullptr);
    for (const char* none : {"", "TPyramidSeriesEditor", "TNoSuchEditor"}) {
        EXPECT_FALSE(FindEditorClass(none)) << none;
        EXPECT_EQ(CreateEditorByName(none, nullptr), nullptr) << none;
    }
    // Unregistering makes the same series find no editor, and it also leaves the registry without
    // this test's entry for tests that run later.
    UnregisterEditorClass("TCustomSeriesEditor");
    EXPECT_FALSE(FindSeriesEditorClass(*line));
}

// Series 1 is deleted while three guards watch. The guard on the series and the guard on its pen,
// whose owner is that series, both clear and fire OnGone. The axis guard, owned by the chart,
// stays, so gone is 2. Destroying the chart then clears the axis guard as well, and gone becomes
// 3.
TEST(ObjectGuard, ClearsWhenTheObjectOrItsOwnerGoes) {
    auto chart = cbtest::MakeSampleChart();
    cb::chart::TChartSeries* series = chart->SeriesAt(1);
    TObjectGuard element, part, axis;
    int gone = 0;
    element.OnGone = part.OnGone = axis.OnGone = [&] { ++gone; };
    element.Set(TEditedObject::Element(series));
    part.Set(TEditedObject::Part(&series->Pen(), series));
    axis.Set(TEditedObject::Part(&chart->LeftAxis(), chart.get()));
    EXPECT_EQ(element.As<cb::chart::TChartSeries>(), series);
    EXPECT_EQ(part.As<TChartPen>(), &series->Pen());
    EXPECT_EQ(part.As<cb::gfx::TPen>(), nullptr) << "a part is read as the type it was bound as";

    delete series;
    EXPECT_TRUE(element.Empty());
    EXPECT_TRUE(part.Empty());
    EXPECT_FALSE(axis.Empty());
    EXPECT_EQ(gone, 2);

    chart.reset();
    EXPECT_TRUE(axis.Empty());
    EXPECT_EQ(gone, 3);
}

// OnGone may rebind the guard from inside the notification. After the first series goes, the guard
// holds the second.
TEST(ObjectGuard, MayTakeAnotherObjectWhileHearingOfTheFirstGoing) {
    auto chart = cbtest::MakeSampleChart();
    cb::chart::TChartSeries* first = chart->SeriesAt(0);
    cb::chart::TChartSeries* second = chart->SeriesAt(1);
    TObjectGuard guard;
    guard.OnGone = [&] { guard.Set(TEditedObject::Element(second)); };
    guard.Set(TEditedObject::Element(first));
    delete first;
    EXPECT_EQ(guard.As<cb::chart::TChartSeries>(), second);
    // The handler is cleared first; otherwise deleting the second series would make it bind the
    // guard again to the series being deleted.
    guard.OnGone = nullptr;
    delete second;
    EXPECT_TRUE(guard.Empty());
}

TEST(EmbedFormWithObject, PlacesTheFormAndKeepsTheContainersVisibility) {
    auto chart = cbtest::MakeSampleChart();
    TChartPen& pen = chart->SeriesAt(0)->Pen();
    struct Case {
        int formHeight;
        bool containerHidden;
        int top;
    };
    // top = min(4, |container - form| / 2) with a 100-pixel container.
    for (const Case c : {Case{90, true, 4}, Case{94, false, 3}, Case{100, true, 0}, Case{160, false, 4}}) {
        // Each case gets a fresh host and container, so every form is embedded into an empty
        // 100-pixel container.
        QWidget host;
        host.resize(300, 200);
        auto* container = new QWidget(&host);
        container->resize(300, 100);
        // The host is shown before the container's hidden flag is set, so the check below shows
        // that embedding neither shows nor hides the container.
        host.show();
        container->setHidden(c.containerHidden);
        auto* form = new TWidthEditor;
        form->resize(200, c.formHeight);
        EmbedFormWithObject(form, container, TEditedObject::Part(&pen, chart->SeriesAt(0)));
        EXPECT_EQ(container->isHidden(), c.containerHidden) << c.formHeight;
        EXPECT_EQ(form->parentWidget(), container);
        EXPECT_FALSE(form->isWindow());
        EXPECT_EQ(form->pos(), QPoint(4, c.top)) << c.formHeight;
        EXPECT_EQ(form->Shows, 1) << "loaded once on showing";
        EXPECT_EQ(form->Width->value(), pen.Width());
    }
}

// The test runs twice, once with OK and once with Escape. The width starts at 3, and one Up key
// writes 4 to the pen at once. OK keeps 4, while Escape puts back the 3 that was backed up when
// the form was shown.
TEST(EditorForm, FillingWritesNothingBackAndCancelRestoresTheBackup) {
    auto chart = cbtest::MakeSampleChart();
    TChartPen& pen = chart->SeriesAt(0)->Pen();
    pen.SetWidth(3);
    int notified = 0;
    pen.OnChange = [&](cb::gfx::TGraphicsObject&) { ++notified; };
    for (const bool ok : {true, false}) {
        auto form = CreateEditorDialog<TWidthEditor>(nullptr);
        form->BindObject(TEditedObject::Part(&pen, chart->SeriesAt(0)));
        form->show();
        EXPECT_EQ(notified, 0) << "loading the controls writes nothing";
        // The spin box needs focus so that the Up key reaches it; Up steps the value by one.
        form->Width->setFocus();
        QTest::keyClick(form->Width, Qt::Key_Up);
        EXPECT_EQ(pen.Width(), 4) << "edits go to the object at once";
        if (ok)
            form->accept();
        else
            QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_EQ(pen.Width(), ok ? 4 : 3);
        // The width and the counter are reset so the second round starts like the first.
        pen.SetWidth(3);
        notified = 0;
    }
    // The handler captures a local counter by reference, so it is cleared before that counter goes
    // out of scope.
    pen.OnChange = nullptr;
}

// The modal form's series is deleted while exec runs, and the form then ends as rejected with an
// empty reference. The embedded form has no dialog to close, so it is disabled instead.
TEST(EditorForm, AModalEditorWhoseObjectGoesClosesAndAnEmbeddedOneIsDisabled) {
    auto chart = cbtest::MakeSampleChart();
    cb::chart::TChartSeries* a = chart->SeriesAt(0);
    cb::chart::TChartSeries* b = chart->SeriesAt(1);
    auto modal = CreateEditorDialog<TWidthEditor>(nullptr);
    modal->BindObject(TEditedObject::Part(&a->Pen(), a));
    // The callback given to OnNextModal deletes the series; the test expects it to run while exec
    // is waiting.
    cbtest::OnNextModal([&](QWidget*) { delete a; });
    EXPECT_EQ(modal->exec(), QDialog::Rejected);
    EXPECT_TRUE(modal->Edited().Empty());

    QWidget host;
    auto* embedded = new TWidthEditor;
    EmbedFormWithObject(embedded, &host, TEditedObject::Part(&b->Pen(), b));
    delete b;
    EXPECT_FALSE(embedded->isEnabled());
    EXPECT_TRUE(embedded->Edited().Empty());
}

// Cancelling the colour dialog, or choosing the colour the pen already has, leaves OnClick unrun.
// Only a different colour, here chosen with the Space key, runs it once and reaches the pen.
TEST(ColorButton, RunsItsClickHandlerOnlyAfterAChange) {
    auto chart = cbtest::MakeSampleChart();
    TChartPen& pen = chart->SeriesAt(0)->Pen();
    pen.SetColor(0x0000FF);
    TColorButton button;
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    // LinkColor takes the bound part plus a getter and a setter, and the test reads the new colour
    // back through the same pen those lambdas use.
    button.LinkColor(
        TEditedObject::Part(&pen, chart->SeriesAt(0)), [&] { return pen.Color(); },
        [&](cb::gfx::TColor c) { pen.SetColor(c); });
    button.show();

    cbtest::CancelNextColorDialog();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    cbtest::ChooseColorInNextDialog(0x0000FF);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0) << "the same colour is no change";
    cbtest::ChooseColorInNextDialog(0x00FF00);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pen.Color(), 0x00FF00u);
}

// The pen is 10 wide, yet its sample is drawn 6 high. Painting must leave the width at 10 and
// raise no OnChange. This is checked both without a handler and with one, so any notification
// during painting would be counted.
TEST(PenButton, DrawsAWidePenSixWideAndLeavesItAsItWas) {
    auto chart = cbtest::MakeSampleChart();
    TChartPen& pen = chart->SeriesAt(0)->Pen();
    pen.SetWidth(10);
    pen.SetColor(0x0000FF);
    for (const bool withEvent : {false, true}) {
        int notified = 0;
        pen.OnChange = withEvent ? [&](cb::gfx::TGraphicsObject&) { ++notified; }
                                 : std::function<void(cb::gfx::TGraphicsObject&)>();
        TButtonPen button;
        button.resize(75, 25);
        button.LinkPen(TEditedObject::Part(&pen, chart->SeriesAt(0)));
        const QImage shot = button.grab().toImage();
        EXPECT_EQ(pen.Width(), 10);
        EXPECT_EQ(notified, 0);
        // The sample runs from 17 to 6 pixels left of the right edge, 6 high.
        int red = 0;
        for (int y = 0; y < shot.height(); ++y) {
            // Column x = 75 - 12 = 63 lies inside the sample, which runs from 58 to 69. Counting
            // strongly red pixels down that column measures the sample's height, and the range 5
            // to 7 allows one pixel either side of 6.
            const QColor c = shot.pixelColor(75 - 12, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
        EXPECT_GE(red, 5);
        EXPECT_LE(red, 7);
        // The handler is cleared before notified goes out of scope at the end of the loop body.
        pen.OnChange = nullptr;
    }
}

// Deleting the series makes the button drop its pen, so Pen() is null and a click opens no dialog.
TEST(PenButton, ForgetsAPenThatGoes) {
    auto chart = cbtest::MakeSampleChart();
    cb::chart::TChartSeries* s = chart->SeriesAt(0);
    TButtonPen button;
    button.LinkPen(TEditedObject::Part(&s->Pen(), s));
    delete s;
    EXPECT_EQ(button.Pen(), nullptr);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "without a pen only the click handler runs";
}

// In the first round the width goes up by one and Visible is unticked, both written live; Cancel
// restores both and runs no OnClick. In the second round style index 2 is chosen and OK is
// pressed, which runs OnClick and leaves psDot.
TEST(PenDialog, EditsAChartPenLiveAndCancelRestoresIt) {
    auto chart = cbtest::MakeSampleChart();
    TChartPen& pen = chart->BottomAxis().AxisPen();
    const int width = pen.Width();
    TButtonPen button;
    button.LinkPen(TEditedObject::Part(&pen, chart.get()));
    button.show();
    bool ok = true;
    button.OnClick = [&] { ok = true; };
    // ok is set to false only after the handler is in place, so it turns true only if the button
    // runs OnClick after the dialog closes.
    ok = false;
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Border Editor");
        EXPECT_TRUE(d->CBVisible->isVisibleTo(d));
        // A chart pen lists six styles, one more than the five a plain pen gets in the next test.
        EXPECT_EQ(d->CBStyle->count(), 6);
        EXPECT_TRUE(d->CBEndStyle->isVisibleTo(d));
        d->SEWidth->setFocus();
        QTest::keyClick(d->SEWidth, Qt::Key_Up);
        EXPECT_EQ(pen.Width(), width + 1);
        // The click is aimed 8 pixels in from the left, half way down, so it lands on the box
        // rather than its text.
        QTest::mouseClick(d->CBVisible, Qt::LeftButton, {}, QPoint(8, d->CBVisible->height() / 2));
        EXPECT_FALSE(pen.Visible());
        cbtest::Screenshot(d, "pen_dialog");
        QTest::mouseClick(d->BCancel, Qt::LeftButton);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(ok) << "Cancel runs no click handler";
    EXPECT_EQ(pen.Width(), width);
    EXPECT_TRUE(pen.Visible());

    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        // setCurrentIndex does not emit activated, and activated is the signal that applies a
        // choice, so the test emits it by hand.
        d->CBStyle->setCurrentIndex(2);
        emit d->CBStyle->activated(2);
        QTest::mouseClick(d->BOk, Qt::LeftButton);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pen.Style(), cb::gfx::psDot);
}

// A plain TPen hides Visible and the end style and lists five styles, with psDash at index 1;
// rejecting makes EditChartPen return false. A chart pen with small dots selects the Small Dots
// entry and disables the width, and accepting returns true.
TEST(PenDialog, PlainPenAndSmallDots) {
    cb::gfx::TPen plain;
    plain.SetStyle(cb::gfx::psDash);
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        EXPECT_FALSE(d->CBVisible->isVisibleTo(d));
        EXPECT_FALSE(d->CBEndStyle->isVisibleTo(d));
        EXPECT_EQ(d->CBStyle->count(), 5);
        EXPECT_EQ(d->CBStyle->currentIndex(), 1);
        d->reject();
    });
    EXPECT_FALSE(EditChartPen(nullptr, TEditedObject::Unowned(&plain)));

    TChartPen dots;
    dots.SetSmallDots(true);
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        EXPECT_EQ(d->CBStyle->currentText(), "Small Dots");
        EXPECT_FALSE(d->SEWidth->isEnabled());
        d->accept();
    });
    EXPECT_TRUE(EditChartPen(nullptr, TEditedObject::Unowned(&dots)));
}

// Neither psClear nor psInsideFrame has an entry in the list. For a chart pen and for a plain pen
// alike, the combo selects nothing (index -1), and rejecting leaves the style as it was.
TEST(PenDialog, AStyleTheListDoesNotOfferSelectsNoEntry) {
    for (const cb::gfx::TPenStyle style : {cb::gfx::psClear, cb::gfx::psInsideFrame}) {
        TChartPen chartPen;
        chartPen.SetStyle(style);
        cb::gfx::TPen plain;
        plain.SetStyle(style);
        for (const TEditedObject& pen : {TEditedObject::Unowned(&chartPen), TEditedObject::Unowned(&plain)}) {
            cbtest::OnNextModal([&](QWidget* w) {
                auto* d = dynamic_cast<TPenDialog*>(w);
                EXPECT_EQ(d->CBStyle->currentIndex(), -1) << int(style);
                d->reject();
            });
            EXPECT_FALSE(EditChartPen(nullptr, pen));
        }
        EXPECT_EQ(chartPen.Style(), style);
        EXPECT_EQ(plain.Style(), style);
    }
}

// The new colour is written to the pen at once. The counter is reset after that write, so the
// single notification counted afterwards is the one from Cancel writing the old colour back.
TEST(PenDialog, CancelAfterAColourChangeRestoresItWithOneNotification) {
    TChartPen pen;
    pen.SetColor(0x0000FF);
    int notified = 0;
    pen.OnChange = [&](cb::gfx::TGraphicsObject&) { ++notified; };
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        cbtest::ChooseColorInNextDialog(0x00FF00);
        QTest::mouseClick(d->BColor, Qt::LeftButton);
        EXPECT_EQ(pen.Color(), 0x00FF00u);
        notified = 0;
        d->reject();
    });
    EXPECT_FALSE(EditChartPen(nullptr, TEditedObject::Unowned(&pen)));
    EXPECT_EQ(pen.Color(), 0x0000FFu);
    EXPECT_EQ(notified, 1);
}

// The closed style list shows the chosen entry as the open list does: a
// sample line in the pen's colour, then the text; a new colour repaints it.
TEST(PenDialog, TheClosedStyleListShowsTheChosenLine) {
    TChartPen pen;
    pen.SetColor(0x0000FF);  // red
    // redRun scans the left half of the closed combo's image row by row and returns the longest
    // horizontal run of exactly the given colour; the test takes 25 or more pixels as the sample
    // line.
    const auto redRun = [](QComboBox* box, QRgb colour) {
        const QImage img = box->grab().toImage();
        int longest = 0;
        for (int y = 0; y < img.height(); ++y) {
            int run = 0;
            for (int x = 0; x < img.width() / 2; ++x) {
                run = img.pixel(x, y) == colour ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    cbtest::OnNextModal([&](QWidget* w) {
        auto* d = dynamic_cast<TPenDialog*>(w);
        ASSERT_NE(d, nullptr);
        // Pending events are processed so the combo has painted before it is grabbed, and again
        // after the colour change so the repaint shows.
        QCoreApplication::processEvents();
        EXPECT_GE(redRun(d->CBStyle, qRgb(255, 0, 0)), 25) << "a solid line of the pen's colour";
        cbtest::Screenshot(d, "pen_dialog_style");
        cbtest::ChooseColorInNextDialog(0x00FF00);
        QTest::mouseClick(d->BColor, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_GE(redRun(d->CBStyle, qRgb(0, 255, 0)), 25) << "the new colour";
        d->accept();
    });
    EXPECT_TRUE(EditChartPen(nullptr, TEditedObject::Unowned(&pen)));
}

// TConfirmAnswer answers yes and records the question asked. AddValueFormatPresets appends nine
// format strings, of which the first and the eighth are checked.
TEST(EditorHelpers, DeleteQuestionAndPresets) {
    cbtest::TConfirmAnswer yes(true);
    EXPECT_TRUE(ConfirmDelete("Series1"));
    EXPECT_EQ(yes.Asked, "Delete Series1 ?");
    QStringList presets;
    AddValueFormatPresets(presets);
    ASSERT_EQ(presets.size(), 9);
    EXPECT_EQ(presets.front(), "#,##0.###");
    EXPECT_EQ(presets[7], "#.0 \"x10\" E+0");
}

}  // namespace
