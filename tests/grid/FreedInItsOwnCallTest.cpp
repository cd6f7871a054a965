// Objects a caller gives the grid, freed inside the grid's own call to them:
// a custom editor link freeing itself in one of its operations, a cell
// checker's virtuals freeing the grid when the edit is ended from a timer
// or a plain button, and an integer list freed by its change handler. Each
// gesture ends without reading what went, what went answers as gone when
// asked again, and the grid left still edits and paints.
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridCheck.h"
#include "grid/util/IntList.h"

#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

enum TLinkOp {
    opBuild,
    opPlace,
    opVisible,
    opSettings,
    opLook,
    opWrite,
    opRelease
};

const char* const kOpNames[] = {"BuildEditor",   "PlaceEditor",      "SetEditorVisible", "ApplyEditorSettings",
                                "ApplyCellLook", "WriteEditorValue", "ReleaseEditor"};

// A link whose line edit it makes and frees with itself; at the first call
// of one operation it frees itself.
class TSelfFreeingLink : public TEditLink {
public:
    TSelfFreeingLink(TLinkOp op, int* freed) : FOp(op), FFreed(freed) {}
    ~TSelfFreeingLink() override {
        ++*FFreed;
        delete Edit.data();
    }
    QPointer<QLineEdit> Edit;
    QWidget* EditorControl() override { return Edit; }
    void BuildEditor(QWidget* parent) override {
        if (!Edit)
            Edit = new QLineEdit(parent);
        else
            Edit->setParent(parent);
        Maybe(opBuild);
    }
    void PlaceEditor(const QRect& rect) override {
        TEditLink::PlaceEditor(rect);
        Maybe(opPlace);
    }
    void SetEditorVisible(bool visible) override {
        TEditLink::SetEditorVisible(visible);
        Maybe(opVisible);
    }
    void ApplyEditorSettings() override { Maybe(opSettings); }
    void ApplyCellLook(cb::gfx::TColor, const cb::gfx::TFont&) override { Maybe(opLook); }
    std::string ReadEditorValue() override { return Edit ? Edit->text().toStdString() : std::string(); }
    void WriteEditorValue(const std::string& v) override {
        if (Edit) Edit->setText(QString::fromStdString(v));
        Maybe(opWrite);
    }
    void ReleaseEditor() override { Maybe(opRelease); }

private:
    void Maybe(TLinkOp op) {
        if (op != FOp || FDone) return;
        FDone = true;
        delete this;
    }
    TLinkOp FOp;
    int* FFreed;  // tag: the test's counter
    bool FDone = false;
};

// A grid of 4 x 4 cells on the screen, editing on, current cell (1, 1).
TExtStringGrid* ShownGrid() {
    auto* grid = new TExtStringGrid;
    grid->resize(300, 200);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "kept");
    grid->FocusCell(1, 1, true);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid)) ADD_FAILURE() << "the grid shows";
    grid->activateWindow();
    grid->setFocus();
    return grid;
}

void Key(QPointer<TExtStringGrid>& g, int key) {
    QWidget* to = QApplication::focusWidget();
    if (!g) return;
    if (!to || !(to == g.data() || g->isAncestorOf(to))) to = g.data();
    QTest::keyClick(to, Qt::Key(key));
}

}  // namespace

// Every operation of the link, in the cell and in a popup, freeing the link
// at its first call: the edit starts with F2 and ends with Enter or Escape
// (in the cell) or the popup closing, the cell keeps its text, the grid lets
// the link go and edits on without one.
TEST(FreedInItsOwnCall, ACustomLinkFreeingItselfInAnOperation) {
    for (const TEditStyle style : {esInplace, esPopup})
        for (int op = opBuild; op <= opRelease; ++op)
            for (const int leave : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
                if (style == esPopup && leave == Qt::Key_Escape) continue;
                SCOPED_TRACE(std::string(kOpNames[op]) + (style == esPopup          ? ", popup closed"
                                                          : leave == Qt::Key_Return ? ", in the cell, Enter"
                                                                                    : ", in the cell, Escape"));
                int freed = 0;
                QPointer<TExtStringGrid> g(ShownGrid());
                g->OnGetEditorType = [](QObject*, int, int, TEditorType& k) { k = edCustom; };
                auto* link = new TSelfFreeingLink(TLinkOp(op), &freed);
                link->EditStyle = style;
                link->PopupWidth = 80;
                link->PopupHeight = 24;
                const cb::rtl::TObjectRef<TEditLink> held(link);
                g->SetEditLink(link);
                Key(g, Qt::Key_F2);
                if (held && style == esPopup) {
                    ASSERT_NE(held->PopupWindow(), nullptr);
                    held->PopupWindow()->close();
                    QCoreApplication::processEvents();
                } else if (held) {
                    Key(g, leave);
                }
                ASSERT_TRUE(g);
                // Taken away at once: the grid and the link's references let
                // it go; it is deleted once the calls are over.
                EXPECT_FALSE(held);
                EXPECT_EQ(g->EditLink(), nullptr);
                cbtest::RunDeferredDeletes();
                EXPECT_EQ(freed, 1);
                EXPECT_FALSE(g->EditorShown());
                EXPECT_EQ(g->GetCellText(1, 1), "kept");
                // Asked again, the cell has no link to edit with.
                Key(g, Qt::Key_F2);
                EXPECT_FALSE(g->EditorShown());
                EXPECT_FALSE(g->grab().isNull());
                delete g.data();
            }
}

namespace {

enum TCheckCall {
    ccCorrect,
    ccMarkError
};

// A checker whose virtual frees the grid it checks for.
struct TFreeingCheck : TExtStringGridCheck {
    TCheckCall Call = ccCorrect;
    QPointer<TExtStringGrid> Grid;
    int Calls = 0;
    std::string Correct(int, int, const std::string& text) override { return Free(ccCorrect, text); }
    std::string MarkError(int, int, const std::string& text) override { return Free(ccMarkError, text); }
    std::string Free(TCheckCall call, const std::string& text) {
        if (call != Call) return text;
        ++Calls;
        delete Grid.data();
        return text + "!";
    }
};

}  // namespace

// The edit ends outside any event of the grid's: a timer's function or a
// plain button's slot moves the current cell. The checker's virtual that
// frees the grid is a call out as a handler is: the move ends there and the
// grid goes once the calls are over.
TEST(FreedInItsOwnCall, ACellCheckerFreeingTheGridFromATimerOrAPlainButton) {
    for (const TCheckCall call : {ccCorrect, ccMarkError})
        for (const bool timer : {true, false}) {
            SCOPED_TRACE(std::string(call == ccCorrect ? "Correct" : "MarkError") + (timer ? ", timer" : ", button"));
            TFreeingCheck checker;
            checker.Call = call;
            checker.AutoCorrect = true;
            checker.AutoMarkError = true;
            QPointer<TExtStringGrid> g(ShownGrid());
            checker.Grid = g.data();
            g->CellChecker = &checker;
            Key(g, Qt::Key_F2);
            ASSERT_TRUE(g->EditorShown());
            QTest::keyClicks(QApplication::focusWidget(), "x");
            const auto move = [&g] {
                if (g) g->FocusCell(2, 2, true);
            };
            QPushButton button("Move");
            QObject::connect(&button, &QPushButton::clicked, move);
            if (timer) {
                QTimer::singleShot(0, move);
                QTest::qWait(20);
            } else {
                button.show();
                QTest::mouseClick(&button, Qt::LeftButton);
            }
            EXPECT_EQ(checker.Calls, 1);
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(g));
        }
}

// Inside the program's loop, every event counts as a call, whatever its
// receiver: a plain timer's function or a plain button's slot that frees
// the grid takes it away at once (it hides and reads as gone, the link it
// holds lets it go), and the grid is deleted once the turn of the loop is
// over.
TEST(FreedInItsOwnCall, InTheLoopAPlainTimerOrButtonFreesTheGridAtTheTurnsEnd) {
    for (const bool timer : {true, false}) {
        SCOPED_TRACE(timer ? "timer" : "button");
        QPointer<TExtStringGrid> g(ShownGrid());
        bool takenAway = false, stillThere = false;
        QPushButton button("Free");
        QEventLoop loop;
        const auto free = [&] {
            delete g.data();
            takenAway = g && cb::desktop::IsGone(g.data()) && g->isHidden();
            stillThere = !g.isNull();
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        };
        QObject::connect(&button, &QPushButton::clicked, free);
        if (timer) {
            QTimer::singleShot(0, free);
        } else {
            button.show();
            QTimer::singleShot(0, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
        }
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(takenAway);
        EXPECT_TRUE(stillThere) << "deleted in the middle of the turn";
        QTRY_VERIFY(g.isNull());
    }
}

// The list's change handler frees it while the list reads a comma text:
// the rest of the text is not read.
TEST(FreedInItsOwnCall, AnIntListFreedByItsChangeHandler) {
    auto* list = new TIntList;
    const cb::rtl::TObjectRef<TIntList> held(list);
    int changes = 0;
    list->OnChange = [&changes](TIntList& l, int, int) {
        if (++changes == 2) delete &l;
    };
    list->FromCommaText("1,2,3,4");
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(held);
}
