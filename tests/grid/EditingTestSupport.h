#pragma once
// The grid the editing tests drive: a 5 x 6 grid with one fixed row and
// column, editing and Tab moves on, shown and focused; the editor kind and
// the validator's answer are the test's to set, and the grid's editing
// events are recorded in order.
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/edit/GridEditPart.h"
#include "grid/util/WideStrings.h"
#include "platform/rtl/StringList.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cb::grid::test {

// What OnCellValidate answers.
enum class TCheck {
    Accept,
    Refuse,
    Correct
};
// How an edit of the current cell is opened without typing.
enum class TOpen {
    F2,
    DoubleClick,
    DirectEdit
};

class EditingFixture : public ::testing::Test {
public:
    // Cell size and window size of the grid.
    EditingFixture(int colWidth = 70, int rowHeight = 22, QSize size = {400, 200})
        : FColWidth(colWidth), FRowHeight(rowHeight), FSize(size) {}

    void SetUp() override {
        Grid.SetColCount(5);
        Grid.SetRowCount(6);
        Grid.SetFixedCols(1);
        Grid.SetFixedRows(1);
        for (int c = 0; c < 5; ++c) Grid.SetColWidths(c, FColWidth);
        for (int r = 0; r < 6; ++r) Grid.SetRowHeights(r, FRowHeight);
        Grid.SetOptions(Grid.Options() | goEditing | goTabs);
        Grid.resize(FSize);
        Grid.OnGetEditorType = [this](QObject*, int, int, TEditorType& kind) {
            kind = Kind;
            Grid.ComboItems() = {"Red", "Green", "Blue"};
            // The wide combos keep their own items.
            if (kind == edUniComboEdit || kind == edUniComboList) {
                cb::rtl::TStringList items;
                for (const char* item : {"Red", "Gr\xC3\xBCn", "Blue"}) items.Add(item);
                EditPartOf(Grid)->UniComboItems().Assign(items);
            }
        };
        Grid.OnCellValidate = [this](QObject*, int col, int row, std::string& value, bool& valid) {
            Events.push_back("validate " + std::to_string(col) + "," + std::to_string(row) + " " + value);
            if (Check == TCheck::Refuse) valid = false;
            if (Check == TCheck::Correct) value = "fixed";
        };
        Grid.OnCellsChanged = [this](QObject*, const TGridRect& r) {
            Events.push_back("changed " + std::to_string(r.Left) + "," + std::to_string(r.Top));
        };
        Grid.OnEditingDone = [this](QObject*) { Events.push_back("done"); };
        Grid.OnDropError = [this](QObject*, const std::string& m) { Events.push_back("error " + m); };
        Grid.show();
        QApplication::setActiveWindow(&Grid);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
        Grid.setFocus();
    }
    // What a handler freed while the test's calls ran goes while the grid
    // still stands, as the event loop would have deleted it.
    void TearDown() override { cbtest::RunDeferredDeletes(); }

    QWidget* Focus() const { return QApplication::focusWidget(); }
    // Opens the editor on the current cell.
    void Open(TOpen how) {
        switch (how) {
        case TOpen::F2:
            QTest::keyClick(&Grid, Qt::Key_F2);
            break;
        case TOpen::DoubleClick:
            QTest::mouseDClick(&Grid, Qt::LeftButton, {}, At(Grid.Col(), Grid.Row()));
            break;
        case TOpen::DirectEdit:
            Grid.MouseActions.DirectEdit = true;
            QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(Grid.Col(), Grid.Row()));
            QCoreApplication::processEvents();
            Grid.MouseActions.DirectEdit = false;
            break;
        }
    }
    // The centre of a cell, in the grid's client pixels.
    QPoint At(int col, int row) const {
        const TRect r = Grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TExtStringGrid Grid;
    TEditorType Kind = edNormal;
    TCheck Check = TCheck::Accept;
    std::vector<std::string> Events;

private:
    int FColWidth, FRowHeight;
    QSize FSize;
};

// A custom editor link whose control is a line edit it makes at its first
// edit, keeps from edit to edit and frees with itself; it records the
// grid's calls that set it up.
class TLineEditLink : public TEditLink {
public:
    std::vector<std::string> Calls;
    QLineEdit* Edit = nullptr;
    QWidget* EditorControl() override { return Edit; }
    void BuildEditor(QWidget* parent) override {
        Calls.push_back("build");
        if (!Edit)
            Edit = new QLineEdit(parent);
        else
            Edit->setParent(parent);
    }
    void ApplyCellLook(cb::gfx::TColor, const cb::gfx::TFont&) override { Calls.push_back("look"); }
    void ApplyEditorSettings() override { Calls.push_back("settings"); }
    std::string ReadEditorValue() override { return Edit->text().toStdString(); }
    void WriteEditorValue(const std::string& v) override {
        Calls.push_back("write " + v);
        Edit->setText(QString::fromStdString(v));
    }
    ~TLineEditLink() override { delete Edit; }
};

// Runs a helper program (xdotool, import) to its end, the event loop
// turning meanwhile; true when it ran and exited with 0.
inline bool RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return false;
    while (p.state() != QProcess::NotRunning) QTest::qWait(20);
    return p.exitCode() == 0;
}

// A shown grid, free to be deleted by a handler, with a combo editor of the
// kind open on cell (1, 1): a window of its own, or at the top left of the
// window given (which is shown instead).
inline TExtStringGrid* GridWithComboOpen(TEditorType kind, QWidget* window = nullptr) {
    auto* grid = new TExtStringGrid(window);
    grid->setGeometry(0, 0, 300, 120);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnGetEditorType = [kind](QObject*, int, int, TEditorType& k) { k = kind; };
    grid->ComboItems() = {"a", "b", "c"};
    cb::rtl::TStringList wide;
    for (const char* item : {"a", "b", "c"}) wide.Add(item);
    EditPartOf(*grid)->UniComboItems().Assign(wide);
    grid->SetCells(1, 1, "a");
    QWidget* shown = window ? window : grid;
    shown->show();
    QApplication::setActiveWindow(shown);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    grid->setFocus();
    grid->FocusCell(1, 1, true);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(grid->EditorShown());
    return grid;
}

}  // namespace cb::grid::test
