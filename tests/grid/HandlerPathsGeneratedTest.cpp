// Every handler of the string grid, reached the way its user reaches it.
// Each gesture below (clicks, drags, keys, typing, the wheel, the hover
// timer, paints, sorts, the clipboard, focus) is driven once on a grid whose
// every handler records that it ran; then, for each handler the gesture
// reached, the gesture is driven again with that handler freeing, at its
// first call, the grid itself (delete) or the plain panel that owns it (as
// Qt's rule has it for a plain widget: deleteLater). The gesture runs to
// its end, the grid goes once the calls are over, and the window around it
// goes on working. The operations of the grid's custom editor link and the
// virtuals of its cell checker (what the grid calls on a caller's objects)
// count as handlers too, and each may also free its own object: the grid
// lets it go, and asked again edits without it. Under the sanitizers a read
// of what went shows as a use after free. CB_LIFETIME_CASES runs the cases
// whose name holds its text.
#include "GridTestSupport.h"
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridCheck.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace cb::grid;

namespace {

// Every handler the grid offers, handed to each with its name (a test below
// keeps the list whole).
template <class F>
void EveryHandler(TExtStringGrid& grid, F&& each) {
    each("OnGetDisplText", grid.OnGetDisplText);
    each("OnSelectCell", grid.OnSelectCell);
    each("OnTopLeftChanged", grid.OnTopLeftChanged);
    each("OnMouseDown", grid.OnMouseDown);
    each("OnMouseUp", grid.OnMouseUp);
    each("OnMouseMove", grid.OnMouseMove);
    each("OnClick", grid.OnClick);
    each("OnDblClick", grid.OnDblClick);
    each("OnKeyDown", grid.OnKeyDown);
    each("OnKeyUp", grid.OnKeyUp);
    each("OnEnter", grid.OnEnter);
    each("OnExit", grid.OnExit);
    each("OnStartDrag", grid.OnStartDrag);
    each("OnEndDrag", grid.OnEndDrag);
    each("OnFilterProgress", grid.OnFilterProgress);
    each("OnExpandNode", grid.OnExpandNode);
    each("OnContractNode", grid.OnContractNode);
    each("OnUpdateColumnSize", grid.OnUpdateColumnSize);
    each("OnEndRowSize", grid.OnEndRowSize);
    each("OnScrollHint", grid.OnScrollHint);
    each("OnCellValidate", grid.OnCellValidate);
    each("OnEditingDone", grid.OnEditingDone);
    each("OnRichEditSelectionChange", grid.OnRichEditSelectionChange);
    each("OnEllipsClick", grid.OnEllipsClick);
    each("OnGetEditorProp", grid.OnGetEditorProp);
    each("OnCanAddRow", grid.OnCanAddRow);
    each("OnAutoAddRow", grid.OnAutoAddRow);
    each("OnAutoInsertCol", grid.OnAutoInsertCol);
    each("OnSpinClick", grid.OnSpinClick);
    each("OnFloatSpinClick", grid.OnFloatSpinClick);
    each("OnDateSpinClick", grid.OnDateSpinClick);
    each("OnTimeSpinClick", grid.OnTimeSpinClick);
    each("OnComboChange", grid.OnComboChange);
    each("OnComboCloseUp", grid.OnComboCloseUp);
    each("OnClickCell", grid.OnClickCell);
    each("OnDblClickCell", grid.OnDblClickCell);
    each("OnRightClickCell", grid.OnRightClickCell);
    each("OnRowChanging", grid.OnRowChanging);
    each("OnColChanging", grid.OnColChanging);
    each("OnCellChanging", grid.OnCellChanging);
    each("OnAnchorClick", grid.OnAnchorClick);
    each("OnAnchorEnter", grid.OnAnchorEnter);
    each("OnAnchorExit", grid.OnAnchorExit);
    each("OnAnchorHint", grid.OnAnchorHint);
    each("OnControlClick", grid.OnControlClick);
    each("OnControlComboList", grid.OnControlComboList);
    each("OnControlEditDone", grid.OnControlEditDone);
    each("OnCheckBoxClick", grid.OnCheckBoxClick);
    each("OnCheckBoxMouseUp", grid.OnCheckBoxMouseUp);
    each("OnRadioClick", grid.OnRadioClick);
    each("OnRadioMouseUp", grid.OnRadioMouseUp);
    each("OnButtonClick", grid.OnButtonClick);
    each("OnColumnSize", grid.OnColumnSize);
    each("OnEndColumnSize", grid.OnEndColumnSize);
    each("OnRowSize", grid.OnRowSize);
    each("OnColumnMove", grid.OnColumnMove);
    each("OnRowMove", grid.OnRowMove);
    each("OnMouseWheel", grid.OnMouseWheel);
    each("OnCanInsertRow", grid.OnCanInsertRow);
    each("OnAutoInsertRow", grid.OnAutoInsertRow);
    each("OnCanDeleteRow", grid.OnCanDeleteRow);
    each("OnAutoDeleteRow", grid.OnAutoDeleteRow);
    each("OnDragOver", grid.OnDragOver);
    each("OnDragDrop", grid.OnDragDrop);
    each("OnOleDragOver", grid.OnOleDragOver);
    each("OnOleDrop", grid.OnOleDrop);
    each("OnOleDropCol", grid.OnOleDropCol);
    each("OnOleDropFile", grid.OnOleDropFile);
    each("OnOleDropped", grid.OnOleDropped);
    each("OnOleDrag", grid.OnOleDrag);
    each("OnOleDragStart", grid.OnOleDragStart);
    each("OnOleDragStop", grid.OnOleDragStop);
    each("OnDropError", grid.OnDropError);
    each("OnGetCellColor", grid.OnGetCellColor);
    each("OnGetCellPrintColor", grid.OnGetCellPrintColor);
    each("OnGetCellBorder", grid.OnGetCellBorder);
    each("OnGetCellPrintBorder", grid.OnGetCellPrintBorder);
    each("OnGetCellBorderProp", grid.OnGetCellBorderProp);
    each("OnGetAlignment", grid.OnGetAlignment);
    each("OnGetFormat", grid.OnGetFormat);
    each("OnCustomCompare", grid.OnCustomCompare);
    each("OnRawCompare", grid.OnRawCompare);
    each("OnCanSort", grid.OnCanSort);
    each("OnClickSort", grid.OnClickSort);
    each("OnClipboardCopy", grid.OnClipboardCopy);
    each("OnClipboardCut", grid.OnClipboardCut);
    each("OnClipboardPaste", grid.OnClipboardPaste);
    each("OnClipboardBeforePasteCell", grid.OnClipboardBeforePasteCell);
    each("OnFileProgress", grid.OnFileProgress);
    each("OnGetFloatFormat", grid.OnGetFloatFormat);
    each("OnDrawCell", grid.OnDrawCell);
    each("OnCustomCellDraw", grid.OnCustomCellDraw);
    each("OnGetCheckTrue", grid.OnGetCheckTrue);
    each("OnGetCheckFalse", grid.OnGetCheckFalse);
    each("OnIsFixedCell", grid.OnIsFixedCell);
    each("OnCanEditCell", grid.OnCanEditCell);
    each("OnIsPasswordCell", grid.OnIsPasswordCell);
    each("OnGridHint", grid.OnGridHint);
    each("OnGetEditorType", grid.OnGetEditorType);
    each("OnCellsChanged", grid.OnCellsChanged);
    each("OnResize", grid.OnResize);
}

// Sets handler to run act and leave every value it is handed as it was.
template <class R, class... A>
void Arm(std::function<R(A...)>& handler, std::function<void()> act) {
    handler = [act = std::move(act)](A...) -> R {
        act();
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

// Arms every handler of grid: each one calls act with its name.
void ArmEvery(TExtStringGrid& grid, const std::function<void(const char*)>& act) {
    EveryHandler(grid, [&act](const char* name, auto& handler) { Arm(handler, [act, name] { act(name); }); });
}

using TActOn = std::function<void(const char*)>;

// The grid's custom editor link, each operation reporting as a handler.
class TArmedLink : public TEditLink {
public:
    TActOn Act;
    QPointer<QLineEdit> Edit;
    ~TArmedLink() override { delete Edit.data(); }
    QWidget* EditorControl() override { return Edit; }
    void BuildEditor(QWidget* parent) override {
        if (!Edit)
            Edit = new QLineEdit(parent);
        else
            Edit->setParent(parent);
        Report("link BuildEditor");
    }
    void ReleaseEditor() override { Report("link ReleaseEditor"); }
    void PlaceEditor(const QRect& rect) override {
        TEditLink::PlaceEditor(rect);
        Report("link PlaceEditor");
    }
    void SetEditorVisible(bool visible) override {
        TEditLink::SetEditorVisible(visible);
        Report("link SetEditorVisible");
    }
    void ApplyEditorSettings() override { Report("link ApplyEditorSettings"); }
    void ApplyCellLook(cb::gfx::TColor, const cb::gfx::TFont&) override { Report("link ApplyCellLook"); }
    std::string ReadEditorValue() override {
        const std::string value = Edit ? Edit->text().toStdString() : std::string();
        Report("link ReadEditorValue");
        return value;
    }
    void WriteEditorValue(const std::string& v) override {
        if (Edit) Edit->setText(QString::fromStdString(v));
        Report("link WriteEditorValue");
    }

private:
    void Report(const char* name) {
        if (const TActOn act = Act) act(name);
    }
};

// The grid's cell checker, each virtual reporting as a handler.
class TArmedCheck : public TExtStringGridCheck {
public:
    TActOn Act;
    std::string Correct(int, int, const std::string& text) override { return Report("checker Correct", text); }
    std::string MarkError(int, int, const std::string& text) override { return Report("checker MarkError", text); }

private:
    std::string Report(const char* name, const std::string& text) {
        if (const TActOn act = Act) act(name);
        return text;
    }
};

bool OfAPart(const std::string& handler) {
    return handler.rfind("link ", 0) == 0 || handler.rfind("checker ", 0) == 0;
}

std::vector<std::string> HandlerNames() {
    TExtStringGrid grid;
    std::vector<std::string> names;
    EveryHandler(grid, [&names](const char* name, auto&) { names.push_back(name); });
    return names;
}

// A window holding a panel that owns the grid, and a line edit beside it.
// The grid has fixed cells, numbers to sort, a node, a check box, a radio
// group, a button, a link, an in-cell edit control and a long text for the
// hint, and every option a gesture below needs.
struct TWorld {
    QWidget Top;
    QWidget* Panel = new QWidget(&Top);
    QLineEdit* Other = new QLineEdit(&Top);
    TExtStringGrid* Grid = new TExtStringGrid(Panel);
    QPointer<TExtStringGrid> G{Grid};
    QPointer<QWidget> P{Panel};
    cb::rtl::TObjectRef<TArmedLink> Link{new TArmedLink};
    cb::rtl::TObjectRef<TArmedCheck> Check{new TArmedCheck};

    TWorld() {
        Top.resize(460, 360);
        Panel->setGeometry(10, 10, 420, 300);
        Grid->setGeometry(0, 0, 420, 300);
        Other->setGeometry(10, 320, 200, 24);
        Grid->SetColCount(7);
        Grid->SetRowCount(14);
        Grid->SetColWidths(0, 40);
        for (int r = 1; r < 14; ++r)
            for (int c = 1; c < 7; ++c) Grid->SetCells(c, r, std::to_string((r * 7 + c * 3) % 10));
        TCellGraphic* node = Grid->CreateCellGraphic(0, 1);
        node->CellType = ctNode;
        node->CellIndex = 3;
        Grid->CreateCellGraphic(2, 3)->CellType = ctCheckBox;
        TCellGraphic* button = Grid->CreateCellGraphic(3, 3);
        button->CellType = ctButton;
        button->CellHAlign = haFull;
        button->CellVAlign = vaFull;
        TCellGraphic* radio = Grid->CreateCellGraphic(2, 5);
        radio->CellType = ctRadio;
        radio->RadioItems = {"a", "b"};
        Grid->SetCells(4, 3, "<a href=\"cell://R1C1\">link link link</a>");
        Grid->SetCells(5, 2, "<B>1</B> <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"50\">");
        Grid->SetColWidths(5, 90);
        Grid->SetRowHeights(2, 30);
        Grid->ComboItems() = {"x", "y"};
        Grid->SetCells(1, 6, std::string(80, 'w'));
        Grid->SetOptions(Grid->Options() | goEditing | goTabs | goRangeSelect | goColSizing | goRowSizing |
                         goColMoving | goRowMoving);
        Grid->SortSettings.Show = true;
        Grid->Navigation.AllowClipboardShortCuts = true;
        Grid->Navigation.AllowSmartClipboard = true;
        Grid->Navigation.AllowInsertRow = true;
        Grid->Navigation.AllowDeleteRow = true;
        Grid->Navigation.AdvanceOnEnter = true;
        Grid->HintShowCells = true;
        Grid->HintShowLargeText = true;
        Grid->SetEditLink(Link);
        Check->AutoCorrect = true;
        Check->AutoMarkError = true;
        Grid->CellChecker = Check.Get();
        Grid->FocusCell(1, 1, true);
        Top.show();
        if (!QTest::qWaitForWindowExposed(&Top)) ADD_FAILURE() << "the window shows";
        Top.activateWindow();
        Grid->setFocus();
        if (!QTest::qWaitForWindowActive(&Top)) ADD_FAILURE() << "the window is active";
        // Every world starts with the pointer in the same place, away from
        // the grid, whatever the last one left.
        QTest::mouseMove(Window(), QPoint(455, 355));
        QCoreApplication::processEvents();
    }
    // The cells (3, 7) and (4, 7) edit with a spin editor and a combo list,
    // (2, 7) with the custom link; the rest with the plain editor. Kept
    // across ArmEvery.
    void EditorKinds() {
        auto armed = Grid->OnGetEditorType;
        Grid->OnGetEditorType = [armed](QObject* sender, int col, int row, TEditorType& editor) {
            armed(sender, col, row, editor);
            if (row == 7 && col == 2) editor = edCustom;
            if (row == 7 && col == 3) editor = edSpinEdit;
            if (row == 7 && col == 4) editor = edComboList;
        };
    }
    // The link's operations and the checker's virtuals call act with their
    // names.
    void ArmParts(const TActOn& act) {
        if (Link) Link->Act = act;
        if (Check) Check->Act = act;
    }
    ~TWorld() {
        delete G.data();
        delete P.data();
        delete Link.Get();
        delete Check.Get();
        cbtest::RunDeferredDeletes();
    }

    QWindow* Window() { return Top.windowHandle(); }
    // The middle of a cell, in the window's coordinates (taken before the
    // gesture: the grid may go during it).
    QPoint Cell(int col, int row) const {
        const TRect r = Grid->GetPlainCellRect(col, row);
        return Grid->mapTo(&Top, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    QPoint ColumnEdge(int col) const {
        const TRect r = Grid->GetPlainCellRect(col, 0);
        return Grid->mapTo(&Top, QPoint(r.Right - 1, (r.Top + r.Bottom) / 2));
    }
    QPoint NodeButton(int row) const {
        const TRect r = Grid->GetPlainCellRect(0, row);
        return Grid->mapTo(&Top, QPoint(r.Left + 8, (r.Top + r.Bottom) / 2));
    }
    void Keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
        for (const auto& [key, mods] : keys) QTest::keyClick(Window(), key, mods);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Window(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Window(), (from + to) / 2);
        QTest::mouseMove(Window(), to);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, to);
    }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(Window(), *c);
    }
    // Wheel notches over a cell, delivered to the grid as Qt delivers them.
    void Wheel(int col, int row, std::initializer_list<int> deltas) {
        const TRect r = Grid->GetPlainCellRect(col, row);
        const QPointF at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        const QPointF global(Grid->mapToGlobal(at.toPoint()));
        for (const int delta : deltas) {
            if (!G) return;
            QWheelEvent e(at, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
            QApplication::sendEvent(Grid, &e);
        }
    }
};

struct TGesture {
    const char* name;
    std::function<void(TWorld&)> drive;
};

using K = Qt::KeyboardModifiers;
const K kNone = Qt::NoModifier;
const K kCtrl = Qt::ControlModifier;

const std::vector<TGesture>& Gestures() {
    static const std::vector<TGesture> gestures = {
        {"paint", [](TWorld& w) { w.Grid->repaint(); }},
        {"paint into an image", [](TWorld& w) { (void)w.Grid->RenderToImage(); }},
        {"click", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(2, 4)); }},
        {"double click", [](TWorld& w) { QTest::mouseDClick(w.Window(), Qt::LeftButton, {}, w.Cell(2, 4)); }},
        {"right click", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::RightButton, {}, w.Cell(2, 4)); }},
        {"click a header", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(1, 0)); }},
        {"click a check box", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(2, 3)); }},
        {"click a radio button",
         [](TWorld& w) {
             const TRect r = w.Grid->GetPlainCellRect(2, 5);
             QTest::mouseClick(w.Window(), Qt::LeftButton, {},
                               w.Grid->mapTo(&w.Top, QPoint(r.Left + 7, (r.Top + r.Bottom) / 2)));
         }},
        {"click a button", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(3, 3)); }},
        {"click a link",
         [](TWorld& w) {
             const TRect r = w.Grid->GetPlainCellRect(4, 3);
             QTest::mouseClick(w.Window(), Qt::LeftButton, {},
                               w.Grid->mapTo(&w.Top, QPoint(r.Left + 8, (r.Top + r.Bottom) / 2)));
         }},
        {"click a node", [](TWorld& w) { QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.NodeButton(1)); }},
        {"edit an in-cell control",
         [](TWorld& w) {
             const QPoint at = w.Grid->mapTo(&w.Top, cb::grid::test::ControlPoint(*w.Grid, 5, 2));
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, at);
             w.Type("x");
             w.Keys({{Qt::Key_Return, kNone}});
         }},
        {"expand a node",
         [](TWorld& w) {
             const QPoint at = w.NodeButton(1);
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, at);
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, at, 600);
         }},
        {"spin a spin editor",
         [](TWorld& w) {
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(3, 7));
             w.Keys({{Qt::Key_F2, kNone}, {Qt::Key_Up, kNone}, {Qt::Key_Up, kNone}, {Qt::Key_Return, kNone}});
         }},
        {"edit with the custom link",
         [](TWorld& w) {
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(2, 7));
             w.Keys({{Qt::Key_F2, kNone}});
             w.Type("5");
             w.Keys({{Qt::Key_Return, kNone}});
         }},
        {"pick from a combo list",
         [](TWorld& w) {
             QTest::mouseClick(w.Window(), Qt::LeftButton, {}, w.Cell(4, 7));
             w.Keys({{Qt::Key_F2, kNone}, {Qt::Key_Down, kNone}, {Qt::Key_Return, kNone}});
         }},
        {"size a row",
         [](TWorld& w) {
             const TRect r = w.Grid->GetPlainCellRect(0, 3);
             const QPoint edge = w.Grid->mapTo(&w.Top, QPoint((r.Left + r.Right) / 2, r.Bottom - 1));
             w.Drag(edge, edge + QPoint(0, 15));
         }},
        {"move a row", [](TWorld& w) { w.Drag(w.Cell(0, 3), w.Cell(0, 6)); }},
        {"select a block by dragging", [](TWorld& w) { w.Drag(w.Cell(1, 2), w.Cell(3, 5)); }},
        {"size a column", [](TWorld& w) { w.Drag(w.ColumnEdge(1), w.ColumnEdge(1) + QPoint(25, 0)); }},
        {"move a column", [](TWorld& w) { w.Drag(w.Cell(2, 0), w.Cell(4, 0)); }},
        {"hover over cells and a link",
         [](TWorld& w) {
             const QPoint link = w.Cell(4, 3), wide = w.Cell(1, 6);
             QTest::mouseMove(w.Window(), wide);
             QTest::qWait(250);
             QTest::mouseMove(w.Window(), link);
             QTest::qWait(250);
             QTest::mouseMove(w.Window(), link + QPoint(0, 60));
         }},
        {"wheel",
         [](TWorld& w) {
             w.Wheel(2, 4, {-120, -120, 120});
         }},
        {"arrow keys",
         [](TWorld& w) {
             w.Keys({{Qt::Key_Down, kNone}, {Qt::Key_Right, kNone}, {Qt::Key_Up, kNone}, {Qt::Key_Left, kNone}});
         }},
        {"paging keys",
         [](TWorld& w) {
             w.Keys({{Qt::Key_PageDown, kNone},
                     {Qt::Key_PageUp, kNone},
                     {Qt::Key_End, kNone},
                     {Qt::Key_Home, kNone},
                     {Qt::Key_End, kCtrl},
                     {Qt::Key_Home, kCtrl}});
         }},
        {"tab",
         [](TWorld& w) {
             w.Keys({{Qt::Key_Tab, kNone}, {Qt::Key_Tab, Qt::ShiftModifier}});
         }},
        {"type into a cell and enter",
         [](TWorld& w) {
             w.Type("42");
             w.Keys({{Qt::Key_Return, kNone}});
         }},
        {"F2, type and leave by tab",
         [](TWorld& w) {
             w.Keys({{Qt::Key_F2, kNone}});
             w.Type("7");
             w.Keys({{Qt::Key_Tab, kNone}});
         }},
        {"F2 and escape",
         [](TWorld& w) {
             w.Keys({{Qt::Key_F2, kNone}, {Qt::Key_Escape, kNone}});
         }},
        {"insert and delete a row",
         [](TWorld& w) {
             w.Keys({{Qt::Key_Insert, kNone}, {Qt::Key_Delete, kNone}});
         }},
        {"clipboard keys",
         [](TWorld& w) {
             w.Keys({{Qt::Key_C, kCtrl}, {Qt::Key_Down, kNone}, {Qt::Key_V, kCtrl}, {Qt::Key_X, kCtrl}});
         }},
        {"select all and type a letter",
         [](TWorld& w) {
             w.Keys({{Qt::Key_A, kCtrl}, {Qt::Key_B, kNone}});
         }},
        {"focus leaves and comes back",
         [](TWorld& w) {
             w.Other->setFocus();
             QCoreApplication::processEvents();
             if (w.G) w.Grid->setFocus();
         }},
        {"sort from code",
         [](TWorld& w) {
             w.Grid->SortSettings.Column = 1;
             w.Grid->SortByColumn();
         }},
        {"resize", [](TWorld& w) { w.Grid->resize(300, 200); }},
    };
    return gestures;
}

enum TVictim {
    vGrid,
    vOwner,
    vItself  // the link or the checker whose call it is
};
const char* const kVictimNames[] = {" frees the grid", " frees the owner", " frees itself"};

bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

// Drives a gesture, then lets the loop run as the program's would.
void Drive(TWorld& w, const TGesture& gesture) {
    gesture.drive(w);
    QCoreApplication::processEvents();
}

// The handlers each gesture reaches, driven on a grid that keeps them all.
std::map<std::string, std::set<std::string>> Reached() {
    std::map<std::string, std::set<std::string>> reached;
    for (const TGesture& gesture : Gestures()) {
        TWorld w;
        std::set<std::string>& names = reached[gesture.name];
        ArmEvery(*w.Grid, [&names](const char* name) { names.insert(name); });
        w.ArmParts([&names](const char* name) { names.insert(name); });
        w.EditorKinds();
        Drive(w, gesture);
    }
    return reached;
}

}  // namespace

// The list above names every handler the grid's classes declare.
TEST(HandlerPathsGenerated, TheListHoldsEveryHandlerOfTheGrid) {
    std::set<std::string> declared;
    for (const char* header : {"grid/BaseGrid.h", "grid/ExtStringGrid.h"}) {
        QFile file(QStringLiteral(CB_SOURCE_DIR "/") + header);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << header;
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression handler(R"(std::function<[^;{}]*?>\s*(On\w+);)");
        for (auto it = handler.globalMatch(text); it.hasNext();) declared.insert(it.next().captured(1).toStdString());
    }
    const std::vector<std::string> names = HandlerNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), declared);
}

TEST(HandlerPathsGenerated, EveryHandlerAGestureReachesMayFreeTheGridOrItsOwner) {
    const auto reached = Reached();
    std::set<std::string> any;
    int cases = 0;
    for (const TGesture& gesture : Gestures()) {
        const std::set<std::string>& names = reached.at(gesture.name);
        EXPECT_FALSE(names.empty()) << gesture.name << " reaches a handler";
        any.insert(names.begin(), names.end());
        for (const std::string& handler : names)
            for (const TVictim victim : {vGrid, vOwner, vItself}) {
                if (victim == vItself && !OfAPart(handler)) continue;
                const bool owner = victim == vOwner;
                const std::string name = std::string(gesture.name) + ": " + handler + kVictimNames[victim];
                if (!Chosen(name)) continue;
                SCOPED_TRACE(name);
                ++cases;
                TWorld w;
                int freed = 0;
                const TActOn act = [&](const char* fired) {
                    if (fired != handler || freed++) return;
                    // The panel is a plain toolkit widget: Qt's rule frees it
                    // from inside events by deleteLater, and the grid goes
                    // with it.
                    if (victim == vOwner)
                        w.P->deleteLater();
                    else if (victim == vGrid)
                        delete w.G.data();
                    else if (handler.rfind("link ", 0) == 0)
                        delete w.Link.Get();
                    else
                        delete w.Check.Get();
                };
                ArmEvery(*w.Grid, act);
                w.ArmParts(act);
                w.EditorKinds();
                Drive(w, gesture);
                EXPECT_EQ(freed >= 1, true) << "the handler ran";
                cbtest::RunDeferredDeletes();
                if (victim == vItself) {
                    // Taken away: asked again, the grid has neither, and
                    // edits the custom cell with nothing and the others
                    // without a check.
                    ASSERT_FALSE(w.G.isNull());
                    EXPECT_FALSE(handler.rfind("link ", 0) == 0 ? bool(w.Link) : bool(w.Check));
                    EXPECT_EQ(w.Grid->EditLink(), w.Link.Get());
                    EXPECT_EQ(w.Grid->CellChecker.Get(), w.Check.Get());
                    w.ArmParts(nullptr);
                    w.Grid->FocusCell(2, 7, true);
                    w.Grid->setFocus();
                    w.Keys({{Qt::Key_F2, kNone}});
                    EXPECT_EQ(w.Grid->EditorShown(), bool(w.Link));
                    w.Keys({{Qt::Key_Escape, kNone}});
                    w.Grid->FocusCell(1, 1, true);
                    w.Type("9");
                    w.Keys({{Qt::Key_Return, kNone}});
                    EXPECT_EQ(w.Grid->GetCellText(1, 1), "9");
                    continue;
                }
                EXPECT_TRUE(w.G.isNull()) << "the grid went once the calls were over";
                EXPECT_EQ(w.P.isNull(), owner);
                // The window goes on: its other widget takes the keys (keys
                // the gesture sent on after the grid went may have reached
                // it already, as they would a person's).
                w.Other->setFocus();
                w.Other->clear();
                QTest::keyClicks(w.Other, "ok");
                EXPECT_EQ(w.Other->text(), QStringLiteral("ok"));
            }
    }
    std::set<std::string> never;
    for (const std::string& name : HandlerNames())
        if (!any.count(name)) never.insert(name);
    std::string list;
    for (const std::string& name : never) list += " " + name;
    std::printf("%d cases; handlers no gesture here reaches:%s\n", cases, list.c_str());
}
