// The series list box lists, reorders, hides, renames, clones, adds and
// deletes the chart's series and follows changes made elsewhere.
#include "charteditors/controls/ChartListBox.h"
#include "EditorTestSupport.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/SeriesHelpers.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::charteditors;
using cb::chart::TChartSeries;

namespace {

// Each test gets a fresh sample chart and a list box bound to it. The list is sized and shown so
// that item rectangles are laid out and clicks on the viewport land on real rows.
struct ListBoxFixture : ::testing::Test {
    void SetUp() override {
        chart = cbtest::MakeSampleChart();
        list.resize(300, 400);
        list.SetChart(chart.get());
        list.show();
    }
    // Collects the shown text of every row, top to bottom, for comparison with the host's copy of
    // the rows.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
        return rows;
    }
    // Gives a point in the vertical middle of a row at a chosen x in viewport coordinates. The x
    // picks which section of the row (check, colour, title) a click or move hits.
    QPoint At(int row, int x) const { return {x, list.visualItemRect(list.item(row)).center().y()}; }

    // The chart is declared before the list, so members are destroyed in reverse order and the
    // list goes first at teardown. Tests that reset the chart exercise the other order.
    std::unique_ptr<cb::chart::TChart> chart;
    TChartListBox list;
};

// There is one row per series, in chart order, and the first row is current once the chart is set.
TEST_F(ListBoxFixture, ListsTheSeriesInChartOrder) {
    ASSERT_EQ(list.count(), chart->NumberOfSeries());
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.SeriesAtRow(i), chart->SeriesAt(i));
    EXPECT_EQ(list.currentRow(), 0);
    cbtest::Screenshot(&list, "series_list_box");
}

// What Qt prints while it lives (warnings of its own).
struct TQtMessages {
    // Static because a QtMessageHandler is a plain function pointer with no user data. It points
    // at the live instance's Messages, and is null when none is alive, so Note then drops the
    // text. Only one instance should be alive at a time.
    static inline std::vector<std::string>* Seen = nullptr;
    std::vector<std::string> Messages;
    QtMessageHandler Previous;
    // qInstallMessageHandler returns the handler it replaces. That handler is kept so the
    // destructor can put it back.
    TQtMessages() : Previous(qInstallMessageHandler(&Note)) { Seen = &Messages; }
    ~TQtMessages() {
        // The old handler is restored before Seen is cleared, so no message is routed to this
        // object after it ends.
        qInstallMessageHandler(Previous);
        Seen = nullptr;
    }
    // Type and context are ignored; the text of every message is recorded while an instance lives.
    static void Note(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (Seen) Seen->push_back(text.toStdString());
    }
};

// A drag from the list carries its rows without a word from Qt: every role
// of a row goes into the drag's data, the series too.
TEST_F(ListBoxFixture, ADragFromTheListTakesItsRowsQuietly) {
    // The drag test relies on dragging being on by default.
    ASSERT_TRUE(list.EnableDragSeries);
    // Constructed before the drag starts so every warning Qt prints during it is caught. It can be
    // const because Note fills Messages through the static pointer.
    const TQtMessages messages;
    const QPoint from = At(0, 60), to = At(2, 60);
    // The drag runs until the button is let go.
    QTimer::singleShot(0, &list, [&] { QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to); });
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    // Moving twice the start-drag distance makes sure Qt treats the gesture as a drag and not as a
    // click.
    QTest::mouseMove(list.viewport(), from + QPoint(0, 2 * QApplication::startDragDistance()));
    QTest::mouseMove(list.viewport(), to);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    // The model is asked directly for the mime data of row 0. The caller owns the returned object,
    // so it goes into a unique_ptr.
    std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(0, 0)}));
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->formats().isEmpty());
    // "QVariant::save" is the warning Qt prints when it cannot stream a role's value. None may
    // appear, including for the role that holds the series.
    for (const std::string& m : messages.Messages) EXPECT_EQ(m.find("QVariant::save"), std::string::npos) << m;
    // After the drag, every row still maps to a series.
    for (int i = 0; i < list.count(); ++i) EXPECT_NE(list.SeriesAtRow(i), nullptr);
}

TEST_F(ListBoxFixture, TheCheckHidesAndShowsASeries) {
    TChartSeries* s = chart->SeriesAt(1);
    // kCheckLeft + 6 lands inside the check box of row 1. The first click clears Active and the
    // second sets it again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(1, TChartListBox::kCheckLeft + 6));
    EXPECT_FALSE(s->Active());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(1, TChartListBox::kCheckLeft + 6));
    EXPECT_TRUE(s->Active());
}

// Switching to radio style leaves only series 0 active. A click on another row's check moves the
// single active flag there.
TEST_F(ListBoxFixture, RadioStyleKeepsOnlyTheFirstActive) {
    list.SetCheckStyle(TCheckBoxesStyle::cbsRadio);
    EXPECT_TRUE(chart->SeriesAt(0)->Active());
    for (int i = 1; i < chart->NumberOfSeries(); ++i) EXPECT_FALSE(chart->SeriesAt(i)->Active()) << i;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(2, TChartListBox::kCheckLeft + 6));
    EXPECT_FALSE(chart->SeriesAt(0)->Active());
    EXPECT_TRUE(chart->SeriesAt(2)->Active());
}

TEST_F(ListBoxFixture, MovesReorderTheChartsSeries) {
    TChartSeries* first = chart->SeriesAt(0);
    TChartSeries* second = chart->SeriesAt(1);
    std::pair<TChartSeries*, TChartSeries*> told{};
    // Only the first pointer of the pair is checked below: it must be the series that moved.
    list.OnChangeOrder = [&](TChartSeries* a, TChartSeries* b) { told = {a, b}; };
    // MoveDown swaps the current series with the next one, in both the chart and the rows, and the
    // selection follows the moved series.
    list.setCurrentRow(0);
    list.MoveDown();
    EXPECT_EQ(chart->SeriesAt(0), second);
    EXPECT_EQ(chart->SeriesAt(1), first);
    EXPECT_EQ(list.SeriesAtRow(1), first);
    EXPECT_EQ(list.SelectedSeries(), first);
    EXPECT_EQ(told.first, first);
    list.MoveUp();
    EXPECT_EQ(chart->SeriesAt(0), first);
}

TEST_F(ListBoxFixture, DeleteAsksAndFreesTheSelectedSeries) {
    const int n = chart->NumberOfSeries();
    {
        // The block scope ends the "no" answer before the "yes" answer is set up further down.
        cbtest::TConfirmAnswer no(false);
        list.setCurrentRow(0);
        list.setFocus();
        // With a single current row, the question names that series by its title. The "no" answer
        // keeps every series.
        QTest::keyClick(&list, Qt::Key_Delete);
        EXPECT_EQ(no.Asked, "Delete " + chart->SeriesAt(0)->Title() + " ?");
        EXPECT_EQ(chart->NumberOfSeries(), n);
    }
    cbtest::TConfirmAnswer yes(true);
    // The selection is cleared first so that exactly rows 0 and 1 are selected. With more than one
    // series selected, the question is the generic one and both are freed.
    list.clearSelection();
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    EXPECT_TRUE(list.DeleteSelected());
    EXPECT_EQ(yes.Asked, "Delete (Selected Series) ?");
    EXPECT_EQ(chart->NumberOfSeries(), n - 2);
    EXPECT_EQ(list.count(), n - 2);
}

TEST_F(ListBoxFixture, FollowsChangesMadeElsewhereKeepingTheHostsCopy) {
    QStringList copy;
    int copyTold = 0;
    // OtherItems is a host QStringList kept in step with the rows, and OnOtherItemsChange reports
    // each update.
    list.OtherItems = &copy;
    list.OnOtherItemsChange = [&] { ++copyTold; };
    // FillSeries is called again because SetUp filled the rows before the copy was attached. This
    // gives exactly one notice.
    list.FillSeries();
    const auto copyMatches = [&] {
        std::vector<std::string> rows;
        for (const QString& line : copy) rows.push_back(line.toStdString());
        return rows == Rows();
    };
    EXPECT_TRUE(copyMatches());
    EXPECT_EQ(copyTold, 1);
    TChartSeries* gone = chart->SeriesAt(2);
    TChartSeries* told = nullptr;
    list.OnRemovedSeries = [&](TChartSeries* s) { told = s; };
    // The series is freed directly, not through the list. The list must drop the row and report
    // the pointer, which is only compared by address afterwards and never read.
    delete gone;
    EXPECT_EQ(told, gone);
    EXPECT_EQ(list.count(), chart->NumberOfSeries());
    EXPECT_TRUE(copyMatches());
    // A title changed on the series itself rewrites the row and the copy.
    chart->SeriesAt(0)->SetTitle("Renamed");
    EXPECT_EQ(list.item(0)->text(), "Renamed");
    EXPECT_TRUE(copyMatches());
    list.setCurrentRow(0);
    list.MoveDown();
    EXPECT_TRUE(copyMatches());
    // After MoveDown from row 0, the renamed series sits at index 1 of the copy.
    // QStringList::value returns an empty string for a missing index instead of failing.
    EXPECT_EQ(copy.value(1), "Renamed");
    // Freeing the chart empties the rows, clears the list's chart pointer and empties the host's
    // copy.
    chart.reset();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.Chart(), nullptr);
    EXPECT_TRUE(copy.isEmpty());
}

TEST_F(ListBoxFixture, F2RenamesInPlaceOverTheTitle) {
    TChartSeries* s = chart->SeriesAt(1);
    s->SetName("SalesSeries");
    list.setCurrentRow(1);
    list.setFocus();
    // F2 opens a line edit over the title section of the current row.
    QTest::keyClick(&list, Qt::Key_F2);
    QLineEdit* editor = list.TitleEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    const QRect row = list.visualItemRect(list.item(1));
    // The editor starts 2 pixels left of the title section and is 216 wide. It is one pixel taller
    // than the row.
    EXPECT_EQ(editor->geometry(), QRect(TChartListBox::kTitleLeft - 2, row.top(), 216, row.height() + 1));
    EXPECT_EQ(editor->text().toStdString(), s->Title());
    // Ctrl+A selects the old title, so the typed text replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Sales 2004");
    cbtest::Screenshot(&list, "series_list_box_renaming");
    // Return commits the text to the series title, hides the editor and gives focus back to the
    // list.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(s->Title(), "Sales 2004");
    EXPECT_EQ(list.item(1)->text(), "Sales 2004");
    EXPECT_EQ(list.focusWidget(), &list);

    // Esc leaves the title; typing the name back drops the title of its own.
    QTest::keyClick(&list, Qt::Key_F2);
    // Esc below throws away the typed "x", so the title stays as it was.
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(s->Title(), "Sales 2004");
    QTest::keyClick(&list, Qt::Key_F2);
    // Typing back the component name and leaving with Down clears the title, so the row falls back
    // to showing the name.
    editor->setText(QString::fromStdString(s->Name()));
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(s->Title(), "");
    EXPECT_EQ(list.item(1)->text().toStdString(), s->Name());

    // A press on the list commits an open editor.
    QTest::keyClick(&list, Qt::Key_F2);
    // The press lands on row 0, yet the text is committed to series 1, whose title was being
    // edited.
    editor->setText("Pressed");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(0, TChartListBox::kTitleLeft + 20));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(s->Title(), "Pressed");
}

// The editor is open on row 2's series when that series is freed. The editor must hide, and a
// later click must not commit "Too late" to any series left.
TEST_F(ListBoxFixture, ASeriesFreedWhileItsTitleIsEditedIsLeftAlone) {
    list.setCurrentRow(2);
    list.RenameInPlace();
    ASSERT_TRUE(list.TitleEditor()->isVisible());
    list.TitleEditor()->setText("Too late");
    delete chart->SeriesAt(2);
    EXPECT_FALSE(list.TitleEditor()->isVisible());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(0, TChartListBox::kTitleLeft + 20));
    for (int i = 0; i < chart->NumberOfSeries(); ++i) EXPECT_NE(chart->SeriesAt(i)->Title(), "Too late");
}

TEST_F(ListBoxFixture, RenameWithDialogSetsTheTitleOrTheName) {
    TChartSeries* s = chart->SeriesAt(0);
    list.setCurrentRow(0);
    QString asked;
    QString answer = "Revenue";
    bool confirm = true;
    // AskText takes the place of the input dialog. It records the caption, prompt and starting
    // text, writes the answer back into text and returns confirm. RenameWithDialog returns true
    // only when something changed.
    list.AskText = [&](const QString& title, const QString& prompt, QString& text) {
        asked = title + "|" + prompt + "|" + text;
        text = answer;
        return confirm;
    };
    const std::string before = s->Title();
    EXPECT_TRUE(list.RenameWithDialog());
    EXPECT_EQ(asked.toStdString(), "Change Series Title|New Series Title:|" + before);
    EXPECT_EQ(s->Title(), "Revenue");
    EXPECT_EQ(list.currentRow(), 0);
    // Cancel, an empty text or the same text change nothing.
    confirm = false;
    EXPECT_FALSE(list.RenameWithDialog());
    confirm = true;
    answer = "";
    EXPECT_FALSE(list.RenameWithDialog());
    answer = "Revenue";
    EXPECT_FALSE(list.RenameWithDialog());
    EXPECT_EQ(s->Title(), "Revenue");
    // With names shown the dialog edits the component name.
    list.SetShowNames(true);
    // With names shown, the dialog changes the component name and leaves the title alone. The row
    // then shows the new name.
    answer = "RevenueSeries";
    EXPECT_TRUE(list.RenameWithDialog());
    EXPECT_EQ(s->Name(), "RevenueSeries");
    EXPECT_EQ(s->Title(), "Revenue");
    EXPECT_EQ(list.item(0)->text(), "RevenueSeries");
    // A title changed elsewhere leaves a name row as it is.
    s->SetTitle("Other");
    EXPECT_EQ(list.item(0)->text(), "RevenueSeries");
}

TEST_F(ListBoxFixture, ShowNamesListsComponentNamesKeepingTheSelection) {
    // Names S0, S1 and so on are set so that names differ from titles. Toggling ShowNames rewrites
    // every row and keeps row 2 current.
    for (int i = 0; i < chart->NumberOfSeries(); ++i) chart->SeriesAt(i)->SetName("S" + std::to_string(i));
    list.setCurrentRow(2);
    list.SetShowNames(true);
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.item(i)->text().toStdString(), chart->SeriesAt(i)->Name());
    EXPECT_EQ(list.currentRow(), 2);
    list.SetShowNames(false);
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.item(i)->text().toStdString(), chart->SeriesAt(i)->Title());
    EXPECT_EQ(list.currentRow(), 2);
}

TEST_F(ListBoxFixture, CloneKeepsDataTitleAndColour) {
    const int n = chart->NumberOfSeries();
    TChartSeries* s = chart->SeriesAt(0);
    // A distinct colour is set so the test can see that the clone copies it.
    s->SetSeriesColor(0x123456);
    list.setCurrentRow(0);
    // The clone is added as a new series and row. It gets a name of its own but the same title,
    // colour and point values.
    TChartSeries* copy = list.CloneSelected();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(chart->NumberOfSeries(), n + 1);
    EXPECT_EQ(list.count(), n + 1);
    EXPECT_NE(copy->Name(), s->Name());
    EXPECT_EQ(copy->Title(), s->Title());
    EXPECT_EQ(copy->SeriesColor(), cb::gfx::TColor(0x123456));
    ASSERT_EQ(copy->PointCount(), s->PointCount());
    for (int i = 0; i < s->PointCount(); ++i) EXPECT_EQ(copy->MandatoryList().Value(i), s->MandatoryList().Value(i));
    // A series without a title of its own: the copy shows its own name.
    s->SetTitle("");
    TChartSeries* second = list.CloneSelected();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Title(), "");
    // The newest row is the second clone. With an empty title, its text is its own name.
    EXPECT_EQ(list.item(list.count() - 1)->text().toStdString(), second->Name());
    // With no rows left there is no selected series, so CloneSelected returns nullptr.
    list.clear();
    EXPECT_EQ(list.CloneSelected(), nullptr);
}

// SectionLeft gives the x where each section starts. By default these are the class constants.
TEST_F(ListBoxFixture, HiddenSectionsMoveTheOthersLeft) {
    EXPECT_EQ(list.SectionLeft(lbsCheck), TChartListBox::kCheckLeft);
    EXPECT_EQ(list.SectionLeft(lbsColor), TChartListBox::kColorLeft);
    EXPECT_EQ(list.SectionLeft(lbsTitle), TChartListBox::kTitleLeft);
    // Hiding the icon moves the check to 0 and the title to 42.
    list.SetShowSeriesIcon(false);
    EXPECT_EQ(list.SectionLeft(lbsCheck), 0);
    EXPECT_EQ(list.SectionLeft(lbsTitle), 42);
    TChartSeries* s = chart->SeriesAt(1);
    // With the check now at 0, a click at x 6 lands on it and clears series 1's Active flag.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(1, 6));
    EXPECT_FALSE(s->Active());
    list.SetShowActiveCheck(false);
    list.SetShowSeriesColor(false);
    // With the check and colour hidden too, the title starts at 0 and x 6 belongs to it. The click
    // below leaves Active false.
    EXPECT_EQ(list.SectionLeft(lbsTitle), 0);
    EXPECT_EQ(list.SectionAt(6), int(lbsTitle));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(1, 6));
    EXPECT_FALSE(s->Active()) << "no check to click";
    // Without a title section there is nothing to rename in place.
    list.SetShowSeriesTitle(false);
    list.setCurrentRow(1);
    list.RenameInPlace();
    // The editor may never have been created, so either null or hidden passes.
    EXPECT_TRUE(list.TitleEditor() == nullptr || !list.TitleEditor()->isVisible());
}

TEST_F(ListBoxFixture, RowsShowTheSeriesIcons) {
    // Every row has its class picture in the icon section, not the colour
    // of an empty list.
    const QImage image = list.viewport()->grab().toImage();
    const QRgb base = list.palette().base().color().rgb();
    for (int row = 0; row < list.count(); ++row) {
        const QRect r = list.visualItemRect(list.item(row));
        if (r.bottom() >= image.height()) break;
        int painted = 0;
        for (int y = r.top(); y < r.top() + 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (image.pixel(x, y) != base) ++painted;
        EXPECT_GT(painted, 10) << list.item(row)->text().toStdString();
    }
}

// Adding and changing type go through the gallery's hooks; without them
// nothing happens.
struct THooks {
    // Saves both global gallery hooks and puts them back on destruction. A test can then replace
    // them without changing what other tests see.
    THooks() : create(cb::charteditors::GalleryCreateSeriesHook()), change(GalleryChangeSeriesTypeHook()) {}
    ~THooks() {
        GalleryCreateSeriesHook() = create;
        GalleryChangeSeriesTypeHook() = change;
    }
    TGalleryCreateSeriesHook create;
    TGalleryChangeSeriesTypeHook change;
};

TEST_F(ListBoxFixture, AddAndChangeTypeGoThroughTheGalleryHooks) {
    THooks kept;
    // With both hooks null, Insert and ChangeTypeOfSelected leave the series count as it was.
    GalleryCreateSeriesHook() = nullptr;
    GalleryChangeSeriesTypeHook() = nullptr;
    const int n = chart->NumberOfSeries();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Insert);
    EXPECT_EQ(chart->NumberOfSeries(), n);
    list.ChangeTypeOfSelected();
    EXPECT_EQ(chart->NumberOfSeries(), n);

    TChartSeries* passed = nullptr;
    // The create hook receives the chart and the current series, and answers with a duplicate of
    // the first series.
    GalleryCreateSeriesHook() = [&](QWidget*, cb::chart::TCustomAxisPanel* c, TChartSeries* current) {
        passed = current;
        return cb::chart::DuplicateSeries(*c->SeriesAt(0));
    };
    list.setCurrentRow(2);
    TChartSeries* third = list.SelectedSeries();
    int refreshed = 0;
    list.OnRefresh = [&] { ++refreshed; };
    QTest::keyClick(&list, Qt::Key_Insert);
    EXPECT_EQ(passed, third);
    ASSERT_EQ(chart->NumberOfSeries(), n + 1);
    // The new series is appended at index n and becomes the only selection. OnRefresh is raised at
    // least once.
    EXPECT_EQ(list.SelectedSeries(), chart->SeriesAt(n));
    EXPECT_EQ(list.selectedItems().size(), 1);
    EXPECT_GT(refreshed, 0);
    // With AllowAddSeries off, Insert adds nothing even though a hook is set.
    list.AllowAddSeries = false;
    QTest::keyClick(&list, Qt::Key_Insert);
    EXPECT_EQ(chart->NumberOfSeries(), n + 1);

    // The first selected series goes to the gallery; the others follow its
    // choice.
    const cb::chart::TSeriesClass* bar = cb::chart::FindSeriesClassByName("TBarSeries");
    ASSERT_NE(bar, nullptr);
    std::vector<TChartSeries*> asked;
    // The series comes by reference to pointer because changing its class may replace the object.
    // The hook is asked once, for the first selected series only.
    GalleryChangeSeriesTypeHook() = [&](QWidget*, TChartSeries*& s) {
        asked.push_back(s);
        cb::chart::ChangeSeriesClass(s, *bar);
        return bar;
    };
    list.clearSelection();
    list.setCurrentRow(0);
    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    // The second series' title is saved to check that its conversion keeps it.
    const std::string title1 = chart->SeriesAt(1)->Title();
    // The list converts the other selected series to the class the hook returned. The count stays
    // n + 1, both rows stay selected, and row 0 maps to the series now in the chart.
    list.ChangeTypeOfSelected();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(chart->NumberOfSeries(), n + 1);
    EXPECT_EQ(cb::chart::SeriesClassName(*chart->SeriesAt(0)), "TBarSeries");
    EXPECT_EQ(cb::chart::SeriesClassName(*chart->SeriesAt(1)), "TBarSeries");
    EXPECT_EQ(chart->SeriesAt(1)->Title(), title1);
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_EQ(list.SeriesAtRow(0), chart->SeriesAt(0));
}

TEST_F(ListBoxFixture, DoubleClicksBySection) {
    THooks kept;
    int changeAsked = 0;
    // Returning nullptr means no class was chosen, so only the call count changes.
    GalleryChangeSeriesTypeHook() = [&](QWidget*, TChartSeries*&) -> const cb::chart::TSeriesClass* {
        ++changeAsked;
        return nullptr;
    };
    int titleIndex = -1;
    list.OnDblClickSeries = [&](int index) { titleIndex = index; };
    list.setCurrentRow(1);
    // A double click on the title section passes the row index to OnDblClickSeries.
    cbtest::DoubleClick(list.viewport(), At(1, TChartListBox::kTitleLeft + 20));
    EXPECT_EQ(titleIndex, 1);
    // A double click on the icon (x 8) asks the change-type hook, unless EnableChangeType is off.
    cbtest::DoubleClick(list.viewport(), At(1, 8));
    EXPECT_EQ(changeAsked, 1);
    list.EnableChangeType = false;
    cbtest::DoubleClick(list.viewport(), At(1, 8));
    EXPECT_EQ(changeAsked, 1);

    TChartSeries* s = list.SeriesAtRow(1);
    s->SetColorEachPoint(true);
    // The double click on the colour section must apply this colour to the series and turn off
    // ColorEachPoint.
    cbtest::ChooseColorInNextDialog(0x00FF00);
    cbtest::DoubleClick(list.viewport(), At(1, TChartListBox::kColorLeft + 6));
    EXPECT_EQ(s->SeriesColor(), cb::gfx::TColor(0x00FF00));
    EXPECT_FALSE(s->ColorEachPoint());
}

TEST_F(ListBoxFixture, TheHandShowsOverIconAndColourWhileTheyMayChange) {
    // The hand shows over the icon and the colour section. It gives way to the arrow over the
    // title, and over the colour once colour changes are off.
    QTest::mouseMove(list.viewport(), At(0, 8));
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(list.viewport(), At(0, TChartListBox::kTitleLeft + 20));
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);
    list.EnableChangeColor = false;
    QTest::mouseMove(list.viewport(), At(0, TChartListBox::kColorLeft + 6));
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// SelectIndex adds a row to the selection with multiple selection, else
// makes it the current row; rows outside the list change nothing.
TEST_F(ListBoxFixture, SelectIndexMarksARowByTheSelectionMode) {
    const int n = list.count();
    // At least three rows are needed, since rows 1 and 2 are used.
    ASSERT_GE(n, 3);
    for (const bool multi : {true, false}) {
        SCOPED_TRACE(multi ? "multiple" : "single");
        list.setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        list.clearSelection();
        // setCurrentRow also selects row 0, so the selection is cleared again. That leaves row 0
        // current with nothing selected.
        list.setCurrentRow(0);
        list.clearSelection();
        // Indexes outside 0..n-1, including the extremes of int, must neither move the current row
        // nor select anything.
        for (const int i : {INT_MIN, -1, n, n + 1, INT_MAX}) list.SelectIndex(i);
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_TRUE(list.selectedItems().isEmpty());
        // With multiple selection, rows 2 and 1 are added and row 0 stays current. With single
        // selection, each call replaces the last, so only row 1 ends selected and current.
        list.SelectIndex(2);
        list.SelectIndex(1);
        EXPECT_EQ(list.selectedItems().size(), multi ? 2 : 1);
        EXPECT_EQ(list.currentRow(), multi ? 0 : 1);
        EXPECT_TRUE(list.item(1)->isSelected());
    }
}

// Each handler of the list may free the list (a host that closes its form
// from it): the gesture, key or call that raised it ends there.
TEST(ChartListBoxLifetime, AHandlerThatFreesTheListEndsWhatRaisedIt) {
    using TAct = std::function<void()>;
    enum TDo {
        kCheckClick,
        kTitleDoubleClick,
        kMoveDown,
        kInsertKey,
        kDeleteKey,
        kSeriesGoes
    };
    // Each case names a handler, gives the gesture that raises it, and gives a setter that
    // installs the act callback as that handler.
    const struct {
        const char* name;
        TDo what;
        std::function<void(TChartListBox&, TAct)> set;
    } cases[] = {
        {"OnChangeActive", kCheckClick,
         [](TChartListBox& l, TAct act) { l.OnChangeActive = [act](TChartSeries*) { act(); }; }},
        {"OnOtherItemsChange on a press", kCheckClick,
         [](TChartListBox& l, TAct act) { l.OnOtherItemsChange = [act] { act(); }; }},
        {"OnDblClickSeries", kTitleDoubleClick,
         [](TChartListBox& l, TAct act) { l.OnDblClickSeries = [act](int) { act(); }; }},
        {"OnChangeOrder", kMoveDown,
         [](TChartListBox& l, TAct act) { l.OnChangeOrder = [act](TChartSeries*, TChartSeries*) { act(); }; }},
        {"OnRefresh on a move", kMoveDown, [](TChartListBox& l, TAct act) { l.OnRefresh = [act] { act(); }; }},
        {"the gallery's new series", kInsertKey,
         [](TChartListBox&, TAct act) {
             GalleryCreateSeriesHook() = [act](QWidget*, cb::chart::TCustomAxisPanel* c, TChartSeries*) {
                 act();
                 return cb::chart::DuplicateSeries(*c->SeriesAt(0));
             };
         }},
        {"OnRefresh on a delete", kDeleteKey,
         [](TChartListBox& l, TAct act) {
             // AskDelete is off so the Delete key frees the series without asking.
             l.AskDelete = false;
             l.OnRefresh = [act] { act(); };
         }},
        {"OnRemovedSeries", kSeriesGoes,
         [](TChartListBox& l, TAct act) { l.OnRemovedSeries = [act](TChartSeries*) { act(); }; }},
    };
    // Restores the gallery create hook that one case replaces.
    THooks kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh chart and a heap list, because the list is freed during the
        // case. QPointer tells whether it still exists.
        auto chart = cbtest::MakeSampleChart();
        auto* box = new TChartListBox;
        QPointer<TChartListBox> alive(box);
        box->resize(300, 400);
        box->SetChart(chart.get());
        box->show();
        box->setCurrentRow(0);
        int calls = 0;
        // Only the first call frees the list. Later calls are just counted, so a handler raised
        // again after the list went would show up as calls above 1.
        c.set(*box, [&calls, box] {
            if (++calls == 1) delete box;
        });
        // Mouse events are built by hand and stop once the list is gone, so none is sent to a
        // freed viewport. A release carries no held buttons.
        const auto send = [&](QEvent::Type type, QPoint at) {
            if (!alive) return;
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(at), QPointF(alive->viewport()->mapToGlobal(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
            QApplication::sendEvent(alive->viewport(), &e);
        };
        // Only the key release is sent, so Insert and Delete must act on it.
        const auto key = [&](int k) {
            if (!alive) return;
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
            QApplication::sendEvent(alive.data(), &release);
        };
        // Row 1's y is taken before any gesture, while the list surely exists.
        const int y = box->visualItemRect(box->item(1)).center().y();
        switch (c.what) {
        case kCheckClick:
            send(QEvent::MouseButtonPress, {TChartListBox::kCheckLeft + 6, y});
            send(QEvent::MouseButtonRelease, {TChartListBox::kCheckLeft + 6, y});
            break;
        case kTitleDoubleClick:
            // A full double click: press, release, double click and release, each skipped once the
            // list is gone.
            send(QEvent::MouseButtonPress, {TChartListBox::kTitleLeft + 20, y});
            send(QEvent::MouseButtonRelease, {TChartListBox::kTitleLeft + 20, y});
            send(QEvent::MouseButtonDblClick, {TChartListBox::kTitleLeft + 20, y});
            send(QEvent::MouseButtonRelease, {TChartListBox::kTitleLeft + 20, y});
            break;
        case kMoveDown:
            box->MoveDown();
            break;
        case kInsertKey:
            key(Qt::Key_Insert);
            break;
        case kDeleteKey:
            key(Qt::Key_Delete);
            break;
        case kSeriesGoes:
            // Freeing series 2 through the chart raises OnRemovedSeries.
            delete chart->SeriesAt(2);
            break;
        }
        // The handler ran exactly once, so whatever raised it stopped after the list was freed.
        EXPECT_EQ(calls, 1);
        // Taken away at once, deleted once the calls are over.
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(alive));
        // Deleting a null pointer does nothing, so this only frees a list that survived.
        delete alive.data();
        // The chart carries on without the list.
        EXPECT_GT(chart->NumberOfSeries(), 0);
        chart->SeriesAt(0)->SetTitle("after");
    }
}

}  // namespace
