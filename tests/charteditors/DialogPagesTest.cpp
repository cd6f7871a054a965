// The chart editor's pages one by one on a small chart: the rules each page
// keeps between its controls and the chart.
#include "EditorTestSupport.h"
#include "UserActions.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/GeneralPage.h"
#include "charteditors/dialog/LegendPage.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/dialog/PanelPage.h"
#include "charteditors/dialog/PlotAbout.h"
#include "charteditors/dialog/TitlePage.h"
#include "charteditors/dialog/WallPage.h"
#include "charteditors/format/FormatEditor.h"
#include "charteditors/style/GradientEditor.h"
#include "charteditors/style/StyleHelpers.h"
#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/common/TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;

namespace {

// Ctrl+A selects the whole text so the typed characters replace it. Keys arrive one at a time, so
// the page sees each partial text; the margins test relies on this when "6" is taken before "60".
void Type(QAbstractSpinBox* s, const QString& text) {
    s->setFocus();
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s, text);
}
// Line edits are selected with selectAll() instead of Ctrl+A, and the typed text replaces the
// whole selection.
void Type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Each test builds a fresh chart. Pages returned by Show are locals of the test body, so they are
// destroyed before this fixture's chart.
struct Pages : ::testing::Test {
    std::unique_ptr<TChart> chart = std::make_unique<TChart>();
    void SetUp() override {
        // Registers the standard editors before any page is built in this test.
        RegisterStandardEditors();
        chart->resize(400, 300);
    }
    // Creates a page of type T, binds it to a part of the chart (the chart passed as its owning
    // QObject) and shows it, so checks on visibility and focus behave as on screen. The caller
    // owns the returned page.
    template <class T, class O>
    std::unique_ptr<T> Show(O* object) {
        auto page = std::make_unique<T>();
        page->BindObject(TEditedObject::Part(object, static_cast<QObject*>(chart.get())));
        page->show();
        return page;
    }
};

// The axis list holds six fixed axes followed by one entry per custom axis, named "Custom n" from
// 0.
TEST_F(Pages, AxisListCustomAxesLogBaseAndPositions) {
    chart->CustomAxes().Add();
    chart->CustomAxes().Add();
    auto page = Show<TFormPlotAxis>(&chart->LeftAxis());
    ASSERT_EQ(page->LBAxes->count(), 8);
    EXPECT_EQ(page->LBAxes->item(6)->text(), "Custom 0");
    EXPECT_EQ(page->LBAxes->item(7)->text(), "Custom 1");
    for (int i = 0; i < 8; ++i) {
        page->LBAxes->setCurrentRow(i);
        // Only custom axes can be deleted: rows 0 to 5 keep Delete off, and rows 6 and 7 turn it
        // on. Each row also makes the page edit the axis of that entry.
        EXPECT_EQ(page->BDelete->isEnabled(), i > 5) << i;
        EXPECT_EQ(page->Axis(), page->AxisOfEntry(i));
    }
    // The loop left row 7 current, so Delete removes the second custom axis. The list shrinks to 7
    // rows and the selection moves to row 6, the custom axis that remains.
    page->BDelete->click();
    EXPECT_EQ(chart->CustomAxes().Count(), 1);
    EXPECT_EQ(page->LBAxes->count(), 7);
    EXPECT_EQ(page->LBAxes->currentRow(), 6);

    page->LBAxes->setCurrentRow(0);
    TChartAxis& left = chart->LeftAxis();
    // Row 0 is the left axis, the one the base checks below read from.
    page->CBLogarithmic->click();
    ASSERT_TRUE(left.Logarithmic());
    const double base = left.LogarithmicBase();
    // A base of 1 or 0, non-numeric text and an empty box are all refused, and the previous base
    // stays.
    for (const char* text : {"1", "0", "abc", ""}) {
        Type(page->ELogBase, text);
        EXPECT_EQ(left.LogarithmicBase(), base) << text;
    }
    Type(page->ELogBase, "2");
    EXPECT_EQ(left.LogarithmicBase(), 2);
    // LogE sets the base to e and then turns itself off, since the base it would set is already in
    // use.
    page->LogE->click();
    EXPECT_DOUBLE_EQ(left.LogarithmicBase(), std::exp(1.0));
    EXPECT_FALSE(page->LogE->isEnabled());

    // Start stays below end and end above start.
    left.SetStartPosition(79);
    // Start 79 and end 80 leave no room between them. Start Up would reach 80 (= end) and end Down
    // would reach 79 (= start), so both are refused and the boxes fall back. End Up to 81 is
    // accepted.
    left.SetEndPosition(80);
    // The positions were set on the axis directly, so PageChange reloads the controls from the
    // axis before the keys are pressed.
    page->PageChange();
    page->UDStart->setFocus();
    QTest::keyClick(page->UDStart, Qt::Key_Up);
    EXPECT_EQ(left.StartPosition(), 79);
    EXPECT_EQ(page->UDStart->value(), 79);
    page->UDEnd->setFocus();
    QTest::keyClick(page->UDEnd, Qt::Key_Down);
    EXPECT_EQ(left.EndPosition(), 80);
    EXPECT_EQ(page->UDEnd->value(), 80);
    QTest::keyClick(page->UDEnd, Qt::Key_Up);
    EXPECT_EQ(left.EndPosition(), 81);

    // An empty values format shows the default one.
    left.SetAxisValuesFormat("");
    // The format was emptied on the axis behind the page, so the page is reloaded to show the
    // default in its place.
    page->PageChange();
    EXPECT_EQ(page->CBFormat->currentText().toStdString(), NumberTextToLocal("#,##0.###"));
}

// The values format goes to the format dialog and comes back in the
// program's own separators: with German settings "#.##0,###" on the page is
// "#,##0.###" in the dialog (thousands, three decimals) and in the axis.
TEST_F(Pages, ValuesFormatDialogReadsTheFormatInTheUsersSeparators) {
    // LoadRegionalSettings changes the global format settings, so they are copied here and put
    // back when the test ends, even if an assertion returns early.
    const cb::rtl::TFormatSettings kept = cb::rtl::FormatSettings();
    auto restore = cb::rtl::OnScopeExit([&] { cb::rtl::FormatSettings() = kept; });
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English)}) {
        SCOPED_TRACE(locale.name().toStdString());
        cb::os::LoadRegionalSettings(locale);
        chart->LeftAxis().SetAxisValuesFormat("#,##0.###");
        auto page = Show<TFormPlotAxis>(&chart->LeftAxis());
        // The third tab (index 2) holds the labels' values format combo and the Format button.
        QTest::mouseClick(page->PageControl->tabBar(), Qt::LeftButton, {},
                          page->PageControl->tabBar()->tabRect(2).center());
        ASSERT_EQ(page->CBFormat->currentText().toStdString(), NumberTextToLocal("#,##0.###"));
        bool seen = false;
        // Runs inside the next modal dialog. It checks how the editor reads "#,##0.###": thousands
        // on, 3 decimals, not fixed. It then sets 2 fixed decimals and clicks OK, which should
        // give "#,##0.00".
        cbtest::OnNextModal([&seen](QWidget* w) {
            auto* e = dynamic_cast<TFormatEditor*>(w);
            ASSERT_NE(e, nullptr);
            seen = true;
            EXPECT_TRUE(e->RBInteger->isChecked());
            EXPECT_TRUE(e->CBThousands->isChecked());
            EXPECT_EQ(e->UpDown1->value(), 3);
            EXPECT_FALSE(e->CBFixedDecimals->isChecked());
            EXPECT_EQ(e->UpDown2->value(), 1);
            e->UpDown1->setValue(2);
            e->CBFixedDecimals->setChecked(true);
            QTest::mouseClick(e->Button1, Qt::LeftButton);
        });
        // Returns only after the modal format editor has been closed by the handler above.
        page->Button1->click();  // on the labels' "Format" page
        EXPECT_TRUE(seen);
        // The axis stores the dot-and-comma form in every locale, while the combo shows the same
        // format converted to the user's separators.
        EXPECT_EQ(chart->LeftAxis().AxisValuesFormat(), "#,##0.00");
        EXPECT_EQ(page->CBFormat->currentText().toStdString(), NumberTextToLocal("#,##0.00"));
    }
}

// The values format presets show in the user's notation, as the axis' own
// format does, and the one picked is stored as the axis reads it.
TEST_F(Pages, ValuesFormatPresetsShowInTheUsersNotation) {
    const cb::rtl::TFormatSettings kept = cb::rtl::FormatSettings();
    auto restore = cb::rtl::OnScopeExit([&] { cb::rtl::FormatSettings() = kept; });
    // One row per locale: the texts the combo should show for two presets, the label it gives
    // 1234.56, and what editing the shown text should store.
    const struct {
        const char* locale;
        QString grouped, oneDecimal;  // "#,##0.###" and "0.0" as shown
        std::string label;            // 1234.56 in "#,##0.###"
        QString typed;                // "#,##0.00" as the user types it
        std::string firstDeleted;     // "#,##0.###" shown, its first '#' deleted
    } cases[] = {
        {"de_DE", "#.##0,###", "0,0", "1.234,56", "#.##0,00", ",##0.###"},
        {"fr_FR", "# ##0,###", "0,0", "1 234,56", "# ##0,00", " ##0.###"},
        {"en_US", "#,##0.###", "0.0", "1,234.56", "#,##0.00", ",##0.###"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        cb::os::LoadRegionalSettings(QLocale(QString::fromLatin1(c.locale)));
        TChartAxis& left = chart->LeftAxis();
        left.SetAxisValuesFormat("");
        auto page = Show<TFormPlotAxis>(&left);
        QTest::mouseClick(page->PageControl->tabBar(), Qt::LeftButton, {},
                          page->PageControl->tabBar()->tabRect(2).center());
        // The default format equals preset 0, so no extra entry is added for it.
        EXPECT_EQ(page->CBFormat->count(), 9);  // the default is the first preset
        EXPECT_EQ(page->CBFormat->itemText(0), c.grouped);
        EXPECT_EQ(page->CBFormat->itemText(2), c.oneDecimal);
        EXPECT_EQ(page->CBFormat->currentText(), c.grouped);
        // Picking "0,0" in a German combo stores "0.0" on the axis.
        cbtest::Choose(page->CBFormat, 2);
        EXPECT_EQ(left.AxisValuesFormat(), "0.0");
        cbtest::Choose(page->CBFormat, 0);
        EXPECT_EQ(left.AxisValuesFormat(), "#,##0.###");
        // The stored format stays in program notation, but the label it produces uses the user's
        // separators.
        EXPECT_EQ(left.FormatLabelValue(1234.56), c.label);
        page->CBFormat->setFocus();
        // Home then Delete removes the first shown character. With German settings "#.##0,###"
        // becomes ".##0,###", which is stored as ",##0.###".
        QTest::keyClick(page->CBFormat, Qt::Key_Home);
        QTest::keyClick(page->CBFormat, Qt::Key_Delete);
        EXPECT_EQ(left.AxisValuesFormat(), c.firstDeleted);
        page->CBFormat->lineEdit()->selectAll();
        // The whole shown text is replaced with the user's notation, and the axis receives the
        // program's notation.
        QTest::keyClicks(page->CBFormat, c.typed);
        EXPECT_EQ(left.AxisValuesFormat(), "#,##0.00");
    }
}

// The formats a date-time axis offers are written as the axis reads them:
// each chosen in the combo labels 45000.25 (15 March 2023, 6 a.m.) as shown.
TEST_F(Pages, DateTimeAxisOffersFormatsTheAxisReads) {
    // Every format the combo may offer, mapped to the label it must give for 45000.25.
    const std::map<std::string, std::string> expected = {
        {"hh:nn", "06:00"},
        {"hh:nn:ss", "06:00:00"},
        {"hh:nn:ss.zzz", "06:00:00.000"},
        {"dd/mm/yyyy", "15/03/2023"},
        {"dddd, d mmmm yyyy", "Wednesday, 15 March 2023"},
        {"yyyy-mm-dd", "2023-03-15"},
        {"mm-dd-yyyy", "03-15-2023"},
        {"dd-mm-yyyy", "15-03-2023"},
        {"ddd", "Wed"},
        {"dddd", "Wednesday"},
        {"mmm", "Mar"},
        {"mmmm", "March"},
    };
    const struct {
        double span;
        int offered;
    } cases[] = {{0.5, 3}, {3, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        TChart own;
        own.resize(400, 300);
        TChartSeries* s = own.CreateSeries<TLineSeries>();
        s->XValues().SetDateTime(true);
        s->AddPoint(45000, 1);
        s->AddPoint(45000 + c.span, 2);
        // Rendering the chart makes the axis take its range from the points, which the axis page
        // reads when it decides which formats to offer.
        own.grab();  // the axis takes its range
        auto page = std::make_unique<TFormPlotAxis>();
        page->BindObject(TEditedObject::Part(&own.BottomAxis(), static_cast<QObject*>(&own)));
        page->show();
        ASSERT_TRUE(own.BottomAxis().ShowsDateTime());
        QTest::mouseClick(page->PageControl->tabBar(), Qt::LeftButton, {},
                          page->PageControl->tabBar()->tabRect(2).center());
        // The label's caption shows that the page is in date-time mode before any format is
        // checked.
        ASSERT_EQ(page->LabelAxisFormat->text(), "DateTime For&mat:");
        int offered = 0;
        // The one shown first is chosen last, after another.
        const int count = page->CBFormat->count(), shown = page->CBFormat->currentIndex();
        for (int n = 1; n <= count; ++n) {
            const int i = (shown + n) % count;
            const std::string format = page->CBFormat->itemText(i).toStdString();
            SCOPED_TRACE(format);
            const auto it = expected.find(format);
            // Any offered format missing from the map fails here, before it is chosen.
            ASSERT_NE(it, expected.end()) << "a format the axis does not read as meant";
            ++offered;
            cbtest::Choose(page->CBFormat, i);
            EXPECT_EQ(own.BottomAxis().DateTimeFormat(), format);
            EXPECT_EQ(own.BottomAxis().FormatLabelValue(45000.25), it->second);
        }
        // Counts are lower bounds, so the combo may offer more formats as long as each one is in
        // the map.
        EXPECT_GE(offered, c.offered);
    }
}

TEST_F(Pages, LimitDialogReadsNumbersDatesAndTimes) {
    // For date-time values, EMaximum carries the date and EMinimum the time. For plain numbers,
    // EMaximum carries the number.
    const struct {
        bool dateTime;
        double value;
        const char* date;  // null: the date edit is hidden
        const char* time;
        double expected;
    } cases[] = {
        {true, 0.25, nullptr, "06:00:00", 0.25},
        {true, 0.25, nullptr, "18:00", 0.75},
        {true, 45000.5, "2023-03-15", "12:00:00", 45000.5},
        {false, 7, "12.5", nullptr, 12.5},
    };
    for (const auto& c : cases) {
        TAxisMaxMin d;
        d.IsDateTime = c.dateTime;
        d.Value = c.value;
        d.show();
        // The date box is hidden for the value 0.25 and shown for 45000.5 and for plain numbers.
        EXPECT_EQ(d.EMaximum->isHidden(), c.date == nullptr) << c.time;
        // Typing "18:00" over 0.25's time gives 18/24 = 0.75. A date and a time of 12:00:00 give
        // 45000.5.
        if (c.date) Type(d.EMaximum, c.date);
        if (c.time) Type(d.EMinimum, c.time);
        // BitBtn1 must accept the dialog and write the parsed text back into Value.
        d.BitBtn1->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(d.Value, c.expected);
    }
}

// Values the axis refuses, typed into the Axis page's dialogs as a person
// types them: the axis' own text is shown, the axis keeps what it had, the
// page reads it again, and the program goes on.
TEST_F(Pages, ValuesTheAxisRefusesAreReportedAndChangeNothing) {
    // Fixed limits 10 to 100 with increment 5, so each typed value below breaks one rule: a
    // maximum below the minimum, a minimum above the maximum, a negative increment.
    TChartAxis& axis = chart->LeftAxis();
    axis.SetAutomatic(false);
    axis.SetMaximum(100);
    axis.SetMinimum(10);
    axis.SetIncrement(5);
    auto page = Show<TFormPlotAxis>(&axis);
    std::vector<std::string> shown;
    // The engine's error texts are collected here instead of being shown. The sink is cleared at
    // the end of the test so later tests are not affected.
    SetEngineErrorSink([&](const std::string& text) { shown.push_back(text); });
    const struct {
        // A pointer to member selects which of the page's buttons opens the dialog for a case.
        QPushButton* TFormPlotAxis::*button;
        const char* typed;
        TPlotText refusal;
    } cases[] = {
        {&TFormPlotAxis::BAxisMax, "5", TPlotText::msgAxisMaximum},
        {&TFormPlotAxis::BAxisMin, "500", TPlotText::msgAxisMinimum},
        {&TFormPlotAxis::BIncre, "-5", TPlotText::msgAxisIncrement},
    };
    for (const auto& c : cases) {
        shown.clear();
        // Types into the first visible line edit, so in a date-time layout the hidden box is
        // skipped. Then it clicks OK.
        cbtest::OnNextModal([&](QWidget* w) {
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (e->isVisible()) {
                    Type(e, c.typed);
                    break;
                }
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == "OK") b->click();
        });
        (page.get()->*c.button)->click();
        // Each refusal reports exactly one message, the axis' own text for that limit.
        ASSERT_EQ(shown.size(), 1u) << c.typed;
        EXPECT_EQ(shown[0], PlotText(c.refusal));
        EXPECT_EQ(axis.Minimum(), 10);
        EXPECT_EQ(axis.Maximum(), 100);
        EXPECT_EQ(axis.Increment(), 5);
        // The labels show the limits read back from the axis, not the refused text.
        EXPECT_EQ(page->LAxisMax->text(), "100");
        EXPECT_EQ(page->LAxisMin->text(), "10");
    }
    SetEngineErrorSink({});
}

// The limit dialog and the log base show numbers and times in the user's
// notation and read back what they show: with German settings (where a dot
// groups thousands) a maximum of 1.234 shows "1,234" and an untouched OK
// keeps it; with Finnish ones a time shows as 06.00.00 and reads back.
TEST_F(Pages, LimitAndLogBaseReadBackWhatTheyShowInTheUsersNotation) {
    // Restores the locale when the test ends, even if an assertion returns early.
    const cbtest::TLocaleScope kept;
    // A refusal's message box is closed and counted (none is expected).
    auto refusals = std::make_shared<int>(0);
    auto closeARefusal = [refusals] {
        // A zero-delay timer fires only once the event loop runs, which happens while a modal
        // message box opened by OK is waiting. It then clicks that box's first button so the test
        // does not hang.
        QTimer::singleShot(0, [refusals] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++*refusals;
                box->buttons().front()->click();
            }
        });
    };
    for (const char* name : {"de_DE", "fi_FI", "en_US"}) {
        SCOPED_TRACE(name);
        cbtest::TLocaleScope::Use(name);
        // Separators come from the settings just loaded, so every expected text is built in that
        // locale's notation.
        const QString dec(QChar(cb::rtl::FormatSettings().DecimalSeparator));
        const QString sep(QChar(cb::rtl::FormatSettings().TimeSeparator));

        TChartAxis& axis = chart->LeftAxis();
        axis.SetAutomatic(false);
        axis.SetMaximum(1.234);
        axis.SetMinimum(1);
        axis.SetLogarithmic(true);
        axis.SetLogarithmicBase(1.5);
        auto page = Show<TFormPlotAxis>(&axis);
        // The log base box shows 1.5 with the locale's decimal separator and reads typed text in
        // the same notation.
        EXPECT_EQ(page->ELogBase->text(), "1" + dec + "5");
        Type(page->ELogBase, "2" + dec + "5");
        EXPECT_EQ(axis.LogarithmicBase(), 2.5);

        const struct {
            QString typed;  // null: left as shown
            double expected;
        } numbers[] = {{QString(), 1.234}, {"2" + dec + "5", 2.5}};
        for (const auto& c : numbers) {
            QString shown;
            cbtest::OnNextModal([&](QWidget* w) {
                auto* d = dynamic_cast<TAxisMaxMin*>(w);
                ASSERT_NE(d, nullptr);
                shown = d->EMaximum->text();
                if (!c.typed.isNull()) Type(d->EMaximum, c.typed);
                // Armed before OK, so a refusal box opened by OK is closed and counted.
                closeARefusal();
                d->BitBtn1->click();
                // If OK was refused, the dialog is still open. Cancel closes it so the next case
                // can run.
                if (d->isVisible()) d->BitBtn2->click();
            });
            page->BAxisMax->click();
            EXPECT_EQ(axis.Maximum(), c.expected) << c.typed.toStdString();
            if (c.typed.isNull()) {
                EXPECT_EQ(shown, "1" + dec + "234");
            }
        }

        const struct {
            double value;
            QString time;  // as shown
            QString typed;
            double expected;
        } times[] = {
            {0.25, "06" + sep + "00" + sep + "00", QString(), 0.25},
            {0.25, "06" + sep + "00" + sep + "00", "18" + sep + "00", 0.75},
            {45000.5, "12" + sep + "00" + sep + "00", QString(), 45000.5},
        };
        // Each dialog shows the time part of Value in the locale's time separator. Typing "18" sep
        // "00" over 0.25 must read back as 0.75.
        for (const auto& c : times) {
            TAxisMaxMin d;
            d.IsDateTime = true;
            d.Value = c.value;
            d.show();
            EXPECT_EQ(d.EMinimum->text(), c.time);
            if (!c.typed.isNull()) Type(d.EMinimum, c.typed);
            closeARefusal();
            d.BitBtn1->click();
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.time.toStdString();
            EXPECT_DOUBLE_EQ(d.Value, c.expected);
        }
        // Runs any timers still pending. They find no modal box and count nothing before the
        // check.
        QCoreApplication::processEvents();
        EXPECT_EQ(*refusals, 0) << "a text the dialog showed was refused";
        *refusals = 0;
    }
}

TEST_F(Pages, LegendCustomPositionMarginAndCheckBoxes) {
    TChartLegend& legend = chart->Legend();
    // Resize is on first, so the check below shows that custom position turns it off.
    legend.SetResizeChart(true);
    auto page = Show<TFormPlotLegend>(&legend);
    page->CBCustPos->click();
    EXPECT_TRUE(legend.CustomPosition());
    EXPECT_FALSE(legend.ResizeChart());
    // With a custom position the resize box, the margin and the top position are all disabled.
    for (QWidget* w : {static_cast<QWidget*>(page->CBResizeChart), static_cast<QWidget*>(page->UDMargin),
                       static_cast<QWidget*>(page->UDTopPos)})
        EXPECT_FALSE(w->isEnabled());
    // The second click turns custom position off again, so the margin box is editable in the loop
    // below.
    page->CBCustPos->click();

    const struct {
        int side;
        bool horizontal;
    } margins[] = {{0, true}, {2, false}};
    for (const auto& m : margins) {
        page->RGPosition->button(m.side)->click();
        Type(page->UDMargin, "17");
        EXPECT_EQ(m.horizontal ? legend.HorizMargin() : legend.VertMargin(), 17) << m.side;
    }

    // Index 0 turns check boxes off. Index 1 turns them on with the cbsCheck style.
    page->CBCheckBoxes->setCurrentIndex(0);
    EXPECT_FALSE(legend.CheckBoxes());
    page->CBCheckBoxes->setCurrentIndex(1);
    EXPECT_TRUE(legend.CheckBoxes());
    EXPECT_EQ(legend.CheckBoxesStyle(), cbsCheck);

    // Each line of the memo becomes one line of the legend title's text.
    page->MemoText->setPlainText("one\ntwo");
    EXPECT_EQ(legend.Title().Text(), (std::vector<std::string>{"one", "two"}));
}

// The legend's box and its title's are edited on the shape pages that follow
// the page's own ones; the titles page likewise.
TEST_F(Pages, LegendAndTitlePagesEndWithTheShapePages) {
    // Lists the tab captions of a tab widget in order.
    auto captions = [](const QTabWidget* pages) {
        QStringList list;
        for (int i = 0; i < pages->count(); ++i) list << pages->tabText(i);
        return list;
    };
    // The "&Transparent" box of a "Format" shape page.
    auto transparentOf = [](QWidget* formatPage) -> QCheckBox* {
        for (QCheckBox* b : formatPage->findChildren<QCheckBox*>())
            if (b->text() == "&Transparent") return b;
        return nullptr;
    };
    TChartLegend& legend = chart->Legend();
    legend.SetTransparent(false);
    legend.Title().SetTransparent(false);
    auto page = Show<TFormPlotLegend>(&legend);
    // The legend's own tabs come first, so its Format shape page is at index 4. PageControl2 is
    // the title tab's own tab widget, with its Format at index 1.
    EXPECT_EQ(captions(page->PageControl1),
              QStringList({"Style", "Position", "Symbols", "Title", "Format", "Text", "Gradient", "Shadow"}));
    EXPECT_EQ(captions(page->PageControl2), QStringList({"Options", "Format", "Text", "Gradient", "Shadow"}));
    EXPECT_EQ(page->PageControl1->currentIndex(), 0);
    QCheckBox* box = transparentOf(page->PageControl1->widget(4));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(legend.Transparent());
    // The legend and its title are separate shapes, so the legend's Transparent box leaves the
    // title opaque.
    EXPECT_FALSE(legend.Title().Transparent());
    box = transparentOf(page->PageControl2->widget(1));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(legend.Title().Transparent());

    TChartTitle& foot = chart->Foot();
    foot.SetTransparent(false);
    chart->Title().SetTransparent(false);
    auto titles = Show<TFormPlotTitle>(&foot);
    EXPECT_EQ(captions(titles->PageControlTitle),
              QStringList({"Style", "Position", "Format", "Text", "Gradient", "Shadow"}));
    // The titles page's Format tab is at index 2. It edits only the bound foot, so the chart's
    // main title stays opaque.
    box = transparentOf(titles->PageControlTitle->widget(2));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(foot.Transparent());
    EXPECT_FALSE(chart->Title().Transparent());
}

TEST_F(Pages, GeneralMarginsStayApartInPercent) {
    // In percent, left and right margins together must stay below 100. With left at 40, a right
    // margin of 60 reaches 100 and is refused, while 59 is accepted.
    chart->SetMarginUnits(muPercent);
    chart->SetMargin(0, 40);
    auto page = Show<TFormPlotGeneral>(static_cast<TCustomChart*>(chart.get()));
    ASSERT_TRUE(page->isVisible());
    ASSERT_EQ(chart->MarginLeft(), 40);
    Type(page->UDRightMa, "60");  // "6" is taken, "60" refused
    EXPECT_EQ(chart->MarginRight(), 6);
    EXPECT_EQ(page->UDRightMa->value(), 6);
    Type(page->UDRightMa, "59");
    EXPECT_EQ(page->UDRightMa->value(), 59);
    EXPECT_EQ(chart->MarginRight(), 59);
    // Index 1 switches to units that allow negative margins down to -2000.
    page->CBMarUnits->setCurrentIndex(1);
    EXPECT_EQ(page->UDTopMa->minimum(), -2000);
    Type(page->UDTopMa, "-2000");
    EXPECT_EQ(chart->MarginTop(), -2000);
    // Back in percent, the maximum is 100 again.
    page->CBMarUnits->setCurrentIndex(0);
    EXPECT_EQ(page->UDTopMa->maximum(), 100);
    // With zoom off, the zoom direction combo is disabled.
    page->CBAllowZoom->click();
    EXPECT_FALSE(chart->Zoom().Allow);
    EXPECT_FALSE(page->CBDir->isEnabled());
}

TEST_F(Pages, WallSizesAndPanelDefaultColour) {
    auto walls = Show<TFormPlotWall>(static_cast<TChartWall*>(&chart->LeftWall()));
    // At size 0 the dark 3D option has nothing to shade and is disabled.
    Type(walls->UDWallSize, "0");
    EXPECT_FALSE(walls->CBDark3D->isEnabled());
    // The all-walls size is written to all four walls, which re-enables dark 3D.
    Type(walls->UDAllSize, "12");
    for (TChartWall* w : {static_cast<TChartWall*>(&chart->LeftWall()), static_cast<TChartWall*>(&chart->RightWall()),
                          static_cast<TChartWall*>(&chart->BackWall()), &chart->BottomWall()})
        EXPECT_EQ(w->Size(), 12);
    EXPECT_TRUE(walls->CBDark3D->isEnabled());
    // Sub-wall tab 2 makes the page edit the bottom wall, which has no auto-hide option.
    walls->TabSubWalls->setCurrentIndex(2);
    EXPECT_EQ(walls->Wall(), &chart->BottomWall());
    EXPECT_TRUE(walls->CBAutoHide->isHidden());

    // The panel colour equals the default, so Default shows checked and disabled, as there is
    // nothing to return to.
    chart->SetColor(clBtnFace);
    auto panel = Show<TFormPlotPanel>(static_cast<TCustomChart*>(chart.get()));
    EXPECT_TRUE(panel->CBColorDef->isChecked());
    EXPECT_FALSE(panel->CBColorDef->isEnabled());
    // Without a back image the image controls are off.
    EXPECT_EQ(panel->BBrowseImage->text(), "B&rowse...");
    EXPECT_FALSE(panel->CBImageInside->isEnabled());
    EXPECT_FALSE(panel->UDLeft->isEnabled());
}

// Emptying the points-per-page box turns paging off; a number typed into
// the emptied box pages again, also the number it held before; Enter on
// the empty box keeps paging off and shows its 0.
TEST_F(Pages, EmptiedPointsPerPageTurnsPagingOffUntilANumberIsTyped) {
    // Five points at one point per page give 5 pages.
    TChartSeries* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 5; ++i) s->AddPoint(i, i);
    auto page = Show<TFormPlotPage>(static_cast<TCustomChart*>(chart.get()));
    QSpinBox* box = page->UDPointsPerPage;
    Type(box, "1");
    EXPECT_EQ(chart->MaxPointsPerPage(), 1);
    EXPECT_EQ(page->LabelPages->text(), "Page 1 of 5");
    // Backspace empties the box, which stores 0 and turns paging off, so all points fit on one
    // page.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(chart->MaxPointsPerPage(), 0);
    EXPECT_EQ(page->LabelPages->text(), "Page 1 of 1");
    QTest::keyClicks(box, "1");
    EXPECT_EQ(chart->MaxPointsPerPage(), 1) << "the number held before, typed again";
    EXPECT_EQ(page->LabelPages->text(), "Page 1 of 5");
    QTest::keyClick(box, Qt::Key_Backspace);
    // Enter on the emptied box keeps 0 and writes "0" back into the box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(chart->MaxPointsPerPage(), 0);
    EXPECT_EQ(box->text(), "0");
}

// The page navigator on a chart of three pages: the buttons that lead
// nowhere are off, also when the program turns the page or the data
// changes; the label follows the navigator's clicks.
TEST_F(Pages, PageNavigatorEnablesOnlyWhereAPageIs) {
    using namespace cb::chartexport;
    // Six points at two per page give three pages.
    TChartSeries* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 6; ++i) s->AddPoint(i, i);
    chart->SetMaxPointsPerPage(2);
    auto page = Show<TFormPlotPage>(static_cast<TCustomChart*>(chart.get()));
    TChartPageNavigator* nav = page->ChartPageNavigator1;
    // Encodes First, Prior, Next, Last as '1' for enabled and '0' for disabled.
    auto enabled = [nav] {
        std::string on;
        for (TPlotNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast}) on += nav->Button(b)->isEnabled() ? '1' : '0';
        return on;
    };
    // On page 1 only Next and Last lead somewhere.
    EXPECT_EQ(enabled(), "0011");
    cbtest::Click(nav->Button(nbNext));
    EXPECT_EQ(chart->Page(), 2);
    EXPECT_EQ(enabled(), "1111");
    EXPECT_EQ(page->LabelPages->text(), "Page 2 of 3");
    // A page set by the program, not the navigator, still updates the buttons. On the last page
    // only First and Prior stay on.
    chart->SetPage(3);
    EXPECT_EQ(enabled(), "1100");
    // A seventh point makes a fourth page. The buttons refresh once updates are released, and page
    // 3 now has pages on both sides.
    s->HoldUpdates();
    s->AddPoint(6, 6);
    s->ReleaseUpdates();
    EXPECT_EQ(enabled(), "1111");
    cbtest::Click(nav->Button(nbLast));
    EXPECT_EQ(chart->Page(), 4);
    cbtest::Click(nav->Button(nbFirst));
    EXPECT_EQ(chart->Page(), 1);
    EXPECT_EQ(page->LabelPages->text(), "Page 1 of 4");
}

// The panel's "Default" follows the colour picked with the colour button,
// and the image controls follow a chosen and a cleared back image.
TEST_F(Pages, PanelDefaultColourAndBackImageControls) {
    chart->SetColor(clBtnFace);
    auto panel = Show<TFormPlotPanel>(static_cast<TCustomChart*>(chart.get()));
    // Picks a colour in the colour dialog that differs from the default and accepts it.
    cbtest::OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    QTest::mouseClick(panel->BPanelColor, Qt::LeftButton);
    EXPECT_EQ(chart->Color(), RGBColor(10, 20, 30));
    // A colour other than the default unchecks Default and enables it, so the user can return to
    // the default.
    EXPECT_FALSE(panel->CBColorDef->isChecked());
    EXPECT_TRUE(panel->CBColorDef->isEnabled());
    // Clicks at (6, 6), on the check box's indicator. Checking Default restores clBtnFace and
    // disables the box again.
    QTest::mouseClick(panel->CBColorDef, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(chart->Color(), clBtnFace);
    EXPECT_TRUE(panel->CBColorDef->isChecked());
    EXPECT_FALSE(panel->CBColorDef->isEnabled());

    // Writes a small red image to a temporary file for the back image.
    cbtest::TempDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string file = dir.file("back.png");
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    // The chooser hook returns the file without opening a dialog. It is reset on scope exit so
    // other tests get the normal chooser.
    SetPictureFileChooser([file](QWidget*) { return file; });
    auto chooser = cb::rtl::OnScopeExit([] { SetPictureFileChooser({}); });
    panel->BBrowseImage->click();
    // With an image loaded, the browse button becomes Clear and the image options are enabled.
    EXPECT_EQ(panel->BBrowseImage->text(), "Clea&r");
    for (QWidget* w : {static_cast<QWidget*>(panel->RGBitmap->button(0)), static_cast<QWidget*>(panel->CBImageInside),
                       static_cast<QWidget*>(panel->CBTransp)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The position boxes stay off until the custom mode (button 3) is chosen.
    EXPECT_FALSE(panel->UDLeft->isEnabled());
    panel->RGBitmap->button(3)->click();
    EXPECT_EQ(chart->BackImageMode(), pbmCustom);
    Type(panel->UDLeft, "30");
    EXPECT_EQ(chart->BackImage().Left(), 30);
    // Clicking Clear removes the image and turns the image controls off again.
    panel->BBrowseImage->click();
    EXPECT_FALSE(chart->HasBackImage());
    EXPECT_EQ(panel->BBrowseImage->text(), "B&rowse...");
    EXPECT_FALSE(panel->CBTransp->isEnabled());
    EXPECT_FALSE(panel->UDLeft->isEnabled());
}

TEST(PlotAbout, GradientColoursDriftAndTurnBackAtBlack) {
    // The label for the web address stays hidden until an address is set.
    TPlotAboutForm about;
    EXPECT_EQ(about.windowTitle(), "About DezAvoze Pro v7");
    EXPECT_EQ(about.LabelVersion->text(), "DezAvoze Pro v7");
    EXPECT_FALSE(about.LabelWWW->isVisibleTo(&about)) << "no address set";
    // The gradient colours are animated by a timer that fires every 100 ms.
    EXPECT_EQ(about.Timer1->interval(), 100);
    // Each Step moves every channel of the start colour by minus StepSize and of the end colour by
    // plus StepSize, 4 per step at first. One step gives start 0xDC and end 0x84 per channel.
    about.Step();
    EXPECT_EQ(about.StartColor(), cb::gfx::TColor(0xDCDCDC));
    EXPECT_EQ(about.EndColor(), cb::gfx::TColor(0x848484));
    // 0xE0 / 4 steps bring the start colour to black; the ends stay in range.
    for (int i = 1; i < 0xE0 / 4; ++i) about.Step();
    // After 0xE0 / 4 = 56 steps the start is 0. The end would pass 0xFF, so it is held at 0xFF,
    // and StepSize turns to -4.
    EXPECT_EQ(about.StartColor(), cb::gfx::TColor(0));
    EXPECT_EQ(about.EndColor(), cb::gfx::TColor(0xFFFFFF));
    EXPECT_EQ(about.StepSize(), -4);
    // With StepSize -4 the next Step moves the start up to 0x04 and the end down to 0xFB.
    about.Step();
    EXPECT_EQ(about.StartColor(), cb::gfx::TColor(0x040404));
    EXPECT_EQ(about.EndColor(), cb::gfx::TColor(0xFBFBFB));

    // The background is the engine's top-bottom gradient of the two colours.
    TPlotAboutForm fresh;
    // Stops the timer so the grab below shows the first colours, not ones the animation has moved.
    fresh.Timer1->stop();
    fresh.resize(300, 200);
    const QImage image = fresh.grab().toImage();
    cbtest::Screenshot(&fresh, "plot_about");
    // One pixel in from each edge, the top is near 0x80 and the bottom near 0xE0. The tolerance of
    // 4 allows for the single gradient step from the edge.
    EXPECT_NEAR(qRed(image.pixel(150, 1)), 0x80, 4);
    EXPECT_NEAR(qRed(image.pixel(150, 198)), 0xE0, 4);
    // Setting a web address makes its label visible.
    fresh.SetWebAddress("https://example.org/");
    EXPECT_TRUE(fresh.LabelWWW->isVisibleTo(&fresh));
}

// A wall given a visible gradient in the gradient dialog stops being
// transparent (and its check box says so); a gradient left hidden keeps it
// transparent.
TEST_F(Pages, AVisibleWallGradientEndsTransparency) {
    // The hidden-gradient case runs first. Each case resets the gradient and transparency on the
    // same wall, so the cases do not depend on each other.
    for (bool makeVisible : {false, true}) {
        SCOPED_TRACE(makeVisible);
        TChartWall& wall = chart->LeftWall();
        wall.Gradient().SetVisible(false);
        wall.SetTransparent(true);
        auto page = Show<TFormPlotWall>(static_cast<TChartWall*>(&wall));
        ASSERT_TRUE(page->CBTransp->isChecked());
        cbtest::OnNextModal([makeVisible](QWidget* w) {
            auto* editor = dynamic_cast<TPlotGradientEditor*>(w);
            ASSERT_NE(editor, nullptr);
            // Clicks at (6, 6), on the Visible check box's indicator, to turn the gradient on
            // before OK.
            if (makeVisible) QTest::mouseClick(editor->CBVisible, Qt::LeftButton, {}, QPoint(6, 6));
            editor->BOk->click();
        });
        // Returns once the handler has closed the gradient editor. The page must then re-read the
        // wall's transparency into CBTransp.
        QTest::mouseClick(page->BGradient, Qt::LeftButton);
        EXPECT_EQ(wall.Gradient().Visible(), makeVisible);
        EXPECT_EQ(wall.Transparent(), !makeVisible);
        EXPECT_EQ(page->CBTransp->isChecked(), !makeVisible);
    }
}

}  // namespace
