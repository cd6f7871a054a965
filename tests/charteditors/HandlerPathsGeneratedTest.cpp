// Every handler of the chart editors' controls, reached the way their user
// reaches it. Each class below stands on an editor form (a kit widget) that
// holds a plain panel, which owns two of the class's controls on one chart:
// the first one's handlers are armed, the second is its sibling (the chart
// tells both of each change, in turn). Each gesture of the class (clicks,
// double clicks, keys, typing, the wheel, a paint, the dialogs a click opens
// answered as a person answers them, a host's call, the chart changed
// elsewhere) is driven once with every handler recording that it ran; then,
// for each handler the gesture reached, the gesture is driven again with
// that handler freeing, at its first call, in turn: the control whose
// handler it is (the sender), the plain panel that owns it (by deleteLater,
// as Qt's rule has it for a plain widget), the sibling, the series it was
// handed, and the editor form the controls stand on. The gesture runs to its
// end, what was freed goes once the calls are over, and another window goes
// on working. Under the sanitizers a read of what went shows as a use after
// free. CB_LIFETIME_CASES runs the cases whose name holds its text.
#include "EditorTestSupport.h"
#include "UserActions.h"
#include "tests/common/DeferredDeletes.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/core/PlotTexts.h"
#include "chart/functions/AverageFunction.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorForm.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/controls/ChartGrid.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/ExtraLegendEditor.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/format/SelectListForm.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "charteditors/series/FunctionEditor.h"
#include "charteditors/series/PlotFuncEditor.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;

namespace {

// One call of a handler: its name (class and member) and the series or
// tool it was handed (none when it hands none, or only one that is going
// already).
struct TFired {
    // The key the cases match against the handler under test; it joins class and member with "::",
    // as in the station's Handlers list.
    std::string Name;
    // The first series among the handler's arguments, or null when there is none or the recorder
    // was made not to hand; the tool and the axis below work the same way. A non-null one makes
    // Reach mark the handler as handing something. The "frees what it was handed" case then
    // deletes the first non-null of the three, in this order.
    TChartSeries* Handed = nullptr;
    TPlotCustomTool* HandedTool = nullptr;
    TChartAxis* HandedAxis = nullptr;
};
using TRecord = std::function<void(const TFired&)>;
using TAct = std::function<void(TChartSeries* handed, TPlotCustomTool* tool, TChartAxis* axis)>;

// Gives the argument as an E* only when its type is a pointer that converts to const E*. A
// TLineSeries* therefore yields its series, while an int, a QString or a reference yields null.
// The const_cast lets handlers that take const pointers match as well.
template <class E, class T>
E* ElementIn(const T& arg) {
    if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const E*>)
        return const_cast<E*>(static_cast<const E*>(arg));
    else
        return nullptr;
}

// The value a handler leaves when it has nothing to say: "yes" to a
// question, else the type's own default.
template <class R>
R Default() {
    // Used only when no earlier handler was chained. A bool handler then answers true, so the
    // control goes on as if told yes; any other result type gets its value-initialised default,
    // such as 0 or a null pointer.
    if constexpr (std::is_same_v<R, bool>)
        return true;
    else
        return R{};
}

// Sets handler to run act (handed the first series among its arguments)
// and leave every value it is handed as it was. With chain the handler set
// before (the control's own wiring) runs first.
template <class R, class... A>
void Arm(std::function<R(A...)>& handler, TAct act, bool chain = false) {
    // The earlier handler is copied before handler is overwritten, since calling handler from the
    // new lambda would only recurse into the lambda. Without chain, or when nothing was set,
    // before stays empty and is skipped.
    std::function<R(A...)> before = chain ? handler : nullptr;
    // The lambda owns act and the copy of before, so it keeps working after the arming scope has
    // gone and holds no reference back to handler.
    handler = [act = std::move(act), before](A... args) -> R {
        // Each fold below walks the arguments left to right and keeps the first match. For
        // (TChartSeries* a, int n, TChartSeries* b), handed becomes a, while tool and axis stay
        // null.
        TChartSeries* handed = nullptr;
        TPlotCustomTool* tool = nullptr;
        TChartAxis* axis = nullptr;
        ((handed = handed ? handed : ElementIn<TChartSeries>(args)), ...);
        ((tool = tool ? tool : ElementIn<TPlotCustomTool>(args)), ...);
        ((axis = axis ? axis : ElementIn<TChartAxis>(args)), ...);
        // The control's own wiring runs before act, so it has done its work before act may free
        // the sender, the sibling or the series.
        if constexpr (std::is_void_v<R>) {
            if (before) before(args...);
            act(handed, tool, axis);
        } else {
            // The answer is fixed before act runs and is returned even when act freed the control.
            // The handler's caller therefore gets the same value in the plain run and in every
            // freeing run.
            R answer = before ? before(args...) : Default<R>();
            act(handed, tool, axis);
            return answer;
        }
    };
}

// A name the record gets, and whether what the handler is handed may be
// freed.
TAct Recorder(const TRecord& record, const char* name, bool hands = true) {
    // Captures record by value and name as a pointer to a string literal. With hands false all
    // three pointers are dropped, so the handler reads as handing nothing: Reach marks it false
    // and no "frees what it was handed" case is made for it.
    return [record, name, hands](TChartSeries* handed, TPlotCustomTool* tool, TChartAxis* axis) {
        record({name, hands ? handed : nullptr, hands ? tool : nullptr, hands ? axis : nullptr});
    };
}

// --- the world every case starts from ---

// An editor form (a kit widget) holding a plain panel that owns two controls
// of one class, a chart of a series of each registered type in a window of
// its own, and a line edit in a third window.
struct TWorld {
    // A sample chart from the test support, shown as a window of its own, apart from the form.
    std::unique_ptr<TChart> Chart = cbtest::MakeSampleChart();
    // Parentless, so the form is its own window. It is held in a QPointer because a case may free
    // it and later steps test for that.
    QPointer<TEditorForm> Form = new TEditorForm;
    // The plain panel; as a child of the form it goes whenever the form is freed.
    QPointer<QWidget> Owner = new QWidget(Form);
    // Each station's Build sets these to its two controls. The QPointers turn null when a handler
    // frees them, which the gestures test before their later steps.
    QPointer<QWidget> Sender, Sibling;
    // Held by value, so it is destroyed with the world after the destructor body. It owns Other,
    // the window each case types into at its end.
    QWidget Outside;
    QLineEdit* Other = new QLineEdit(&Outside);

    // The form, the chart and the outside window are placed so that none overlaps another: the
    // form spans y 40 to 560, and both other windows start at y 600.
    TWorld() {
        Chart->setGeometry(40, 600, 500, 300);
        Chart->show();
        Form->setGeometry(40, 40, 740, 520);
        Owner->setGeometry(0, 0, 740, 520);
        Outside.setGeometry(600, 600, 220, 40);
        Other->setGeometry(4, 4, 200, 24);
    }
    // The outside window shows first and the form is activated last, so the form holds the focus
    // when a gesture sends its keys. A form that never gets exposed records a failure, and the
    // case still runs.
    void Show() {
        Outside.show();
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form.data())) ADD_FAILURE() << "the form shows";
        Form->activateWindow();
        QCoreApplication::processEvents();
    }
    // The form goes first, then the deferred deletions it posted run while the chart still exists.
    // The chart goes last, and a second pass frees what its own teardown posted. Deleting
    // Form.data() does nothing when a case already freed the form.
    ~TWorld() {
        delete Form.data();
        cbtest::RunDeferredDeletes();
        Chart.reset();
        cbtest::RunDeferredDeletes();
    }
    template <class T>
    T* A() const {
        // Null once the sender was freed or when it is not a T. Gestures therefore read it at
        // their start and test w.Sender before a later step.
        return dynamic_cast<T*>(Sender.data());
    }
};

// Answers each modal window from inside its own loop, as a person who goes
// on: a colour picked, a question answered Yes, a text or a dialog taken
// with OK; the sub-style pop-up of a gallery by a double click on its
// second chart.
class TAnswerModals : public QObject {
public:
    // Filters the events of every object in the application while it exists. The destructor takes
    // the filter off, so modal windows after the gesture's scope are left alone.
    TAnswerModals() { qApp->installEventFilter(this); }
    ~TAnswerModals() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only the showing of a widget is looked at; every other event passes untouched.
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        // Only a modal top-level window is answered; a non-modal pop-up, or a child widget being
        // shown, passes.
        if (!w->isWindow() || !w->isModal()) return false;
        // The answer waits for a zero timer, so it runs inside the modal window's own event loop
        // once that loop has started. The QPointer skips a window that closed before the timer
        // fired, and with this as context the timer does not fire once the filter has gone.
        const QPointer<QWidget> window(w);
        QTimer::singleShot(0, this, [window] {
            if (window) Answer(window);
        });
        // Returning false lets the show event reach the window as usual.
        return false;
    }

private:
    // Tries the kinds of window in turn: message box, colour dialog, input dialog, a window
    // holding a gallery, then any other dialog. A modal widget that is none of these is left as it
    // is.
    static void Answer(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // Yes is preferred, then OK; a box with neither is accepted directly.
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (!yes) yes = box->button(QMessageBox::Ok);
            if (yes) return yes->click();
            return box->accept();
        }
        if (auto* colors = qobject_cast<QColorDialog*>(w)) {
            // A fixed colour is set as current, so accepting the dialog hands the control that
            // colour.
            colors->setCurrentColor(QColor(0x12, 0x9a, 0x56));
            return colors->accept();
        }
        // The input dialog is taken with the text it already holds.
        if (auto* text = qobject_cast<QInputDialog*>(w)) return text->accept();
        // The gallery carries no meta-object of its own: a toolkit cast would
        // take any widget.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (auto* sub = dynamic_cast<TChartGalleryPanel*>(child); sub && sub->Charts().size() > 1) {
                TGalleryChart* chart = sub->Charts()[1].get();
                return cbtest::DoubleClick(chart, chart->rect().center());
            }
        // Any other dialog is taken by its visible, enabled button that reads OK once the mnemonic
        // ampersand is removed, so "&OK" matches too. Without such a button the dialog is accepted
        // directly.
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog) return;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove('&') == "OK") return b->click();
        dialog->accept();
    }
};

// Name becomes part of each case's name, which CB_LIFETIME_CASES is matched against. Drive may
// lose the sender at any call that runs a handler, so the drives below test w.Sender or a QPointer
// of their own before a step that follows such a call.
struct TGesture {
    const char* Name;
    std::function<void(TWorld&)> Drive;
};

// One class of control: how two of them are made on the panel, how the
// first one's handlers are armed, and the gestures that reach them.
struct TStation {
    // Begins every case's name, ahead of the gesture's name.
    const char* Class;
    // The handlers armed, by name (a test below keeps the list whole).
    std::vector<std::string> Handlers;
    // Makes the two controls and must set Sender and Sibling. It runs once for each world: once in
    // Reach, then once per case.
    std::function<void(TWorld&)> Build;
    // Arms the sender's handlers alone, each under the name listed in Handlers, through the one
    // record function it is handed.
    std::function<void(TWorld&, const TRecord&)> ArmEvery;
    // Each is driven once by Reach, then again for each handler it reached and each victim that
    // applies.
    std::vector<TGesture> Gestures;
};

// --- the series list box ---

QPoint RowPoint(TChartListBox* list, int row, int x) {
    // The x is the caller's column offset; the y is the middle of the row's rectangle, in viewport
    // coordinates, as a click on the viewport needs.
    return {x, list->visualItemRect(list->item(row)).center().y()};
}

// Two series list boxes on the one sample chart. The gestures click at fixed offsets into a row,
// taken from the list box's own layout constants.
TStation ListBoxStation() {
    TStation s;
    s.Class = "TChartListBox";
    s.Handlers = {
        "TChartListBox::OnChangeActive",     "TChartListBox::OnChangeColor",    "TChartListBox::OnRemovedSeries",
        "TChartListBox::OnChangeOrder",      "TChartListBox::OnDblClickSeries", "TChartListBox::OnRefresh",
        "TChartListBox::OnOtherItemsChange", "TChartListBox::AskText",          "TChartListBox::Filter"};
    s.Build = [](TWorld& w) {
        auto* a = new TChartListBox(w.Owner);
        auto* b = new TChartListBox(w.Owner);
        a->setGeometry(10, 10, 340, 440);
        b->setGeometry(370, 10, 340, 440);
        // Both lists take the same chart, so a series added, freed or renamed reaches the sibling
        // as well as the sender.
        for (TChartListBox* l : {a, b}) l->SetChart(w.Chart.get());
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        auto* l = w.A<TChartListBox>();
        // Every handler records under its listed name; OnRemovedSeries alone is made to hand
        // nothing.
        Arm(l->OnChangeActive, Recorder(r, "TChartListBox::OnChangeActive"));
        Arm(l->OnChangeColor, Recorder(r, "TChartListBox::OnChangeColor"));
        // It hands the series that is going: that one is not freed again.
        Arm(l->OnRemovedSeries, Recorder(r, "TChartListBox::OnRemovedSeries", false));
        Arm(l->OnChangeOrder, Recorder(r, "TChartListBox::OnChangeOrder"));
        Arm(l->OnDblClickSeries, Recorder(r, "TChartListBox::OnDblClickSeries"));
        Arm(l->OnRefresh, Recorder(r, "TChartListBox::OnRefresh"));
        Arm(l->OnOtherItemsChange, Recorder(r, "TChartListBox::OnOtherItemsChange"));
        Arm(l->AskText, Recorder(r, "TChartListBox::AskText"));
        Arm(l->Filter, Recorder(r, "TChartListBox::Filter"));
    };
    // Clicks the viewport at the given row and offset; that row must exist on the sample chart.
    auto click = [](TWorld& w, int row, int x) {
        auto* l = w.A<TChartListBox>();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, RowPoint(l, row, x));
    };
    s.Gestures = {
        {"click a title", [click](TWorld& w) { click(w, 1, TChartListBox::kTitleLeft + 20); }},
        {"click a check", [click](TWorld& w) { click(w, 2, TChartListBox::kCheckLeft + 6); }},
        {"double click a title",
         [click](TWorld& w) {
             // The point is taken before the first click, while the list surely stands. The double
             // click follows only if that click left the sender.
             auto* l = w.A<TChartListBox>();
             const QPoint at = RowPoint(l, 1, TChartListBox::kTitleLeft + 20);
             click(w, 1, TChartListBox::kTitleLeft + 20);
             if (w.Sender) cbtest::DoubleClick(l->viewport(), at);
         }},
        {"double click a colour and pick one",
         [click](TWorld& w) {
             auto* l = w.A<TChartListBox>();
             // The double click lands on the colour column of row 0, after a click on the same
             // row's title has made it current. The colour dialog it opens is answered with the
             // fixed colour.
             const QPoint at = RowPoint(l, 0, TChartListBox::kColorLeft + 8);
             click(w, 0, TChartListBox::kTitleLeft + 20);
             if (w.Sender) cbtest::DoubleClick(l->viewport(), at);
         }},
        {"F2, type a title and Enter",
         [click](TWorld& w) {
             auto* l = w.A<TChartListBox>();
             // Row 1 is made current before F2, so the title editor opens on its series.
             click(w, 1, TChartListBox::kTitleLeft + 20);
             if (!w.Sender) return;
             QTest::keyClick(l, Qt::Key_F2);
             // F2 may have freed the list or opened no editor. The editor is then held in a
             // QPointer, because typing or Return may free it along with the list.
             if (!w.Sender || !l->TitleEditor()) return;
             QPointer<QLineEdit> editor = l->TitleEditor();
             QTest::keyClicks(editor, "New");
             if (editor) QTest::keyClick(editor, Qt::Key_Return);
         }},
        {"Delete and answer Yes",
         [click](TWorld& w) {
             auto* l = w.A<TChartListBox>();
             // Row 2 is picked before Delete, and the modal filter answers Yes to the question
             // Delete raises.
             click(w, 2, TChartListBox::kTitleLeft + 20);
             if (w.Sender) QTest::keyClick(l, Qt::Key_Delete);
         }},
        {"move down (the host's button)",
         [](TWorld& w) {
             // Called directly, as a host's button would call it, with row 0 current so there is a
             // row below to move to.
             auto* l = w.A<TChartListBox>();
             l->setCurrentRow(0);
             l->MoveDown();
         }},
        {"rename with the dialog (the host's button)",
         [](TWorld& w) {
             // Called directly with row 1 current; its input dialog is taken with OK as it stands.
             auto* l = w.A<TChartListBox>();
             l->setCurrentRow(1);
             l->RenameWithDialog();
         }},
        {"a series added to the chart", [](TWorld& w) { w.Chart->CreateSeries<TLineSeries>(); }},
        {"a series of the chart freed", [](TWorld& w) { delete w.Chart->SeriesAt(3); }},
    };
    return s;
}

// --- the data grid ---

// A column of plain values a person may type over.
int ValueColumn(TChartGrid* g) {
    // Column 0 is skipped. The first column that has a list and a series fed by neither a data
    // source nor a function is taken, so typed values reach plain data. When no column qualifies,
    // column 1 is used.
    for (int c = 1; c < g->ColCount(); ++c) {
        TChartSeries* s = g->ColumnSeries(c);
        if (g->ColumnList(c) && s && !s->DataSource() && !s->Function()) return c;
    }
    return 1;
}

QPoint CellPoint(TChartGrid* g, int col, int row) {
    // The centre of the cell at (row, col) of the grid's model, in viewport coordinates.
    return g->visualRect(g->model()->index(row, col)).center();
}

// Two grids on the one chart, with the colours column shown, which the colour gesture
// double-clicks. The sibling is the narrower one to the right.
TStation GridStation() {
    TStation s;
    s.Class = "TChartGrid";
    s.Handlers = {"TChartGrid::OnChangeColor", "TChartGrid::OnEditingCell", "TChartGrid::OnSetEditText",
                  "TChartGrid::OnMouseDown",   "TChartGrid::UpdateHook",    "TChartGrid::SelectCellHook"};
    s.Build = [](TWorld& w) {
        auto* a = new TChartGrid(w.Owner);
        auto* b = new TChartGrid(w.Owner);
        a->setGeometry(10, 10, 500, 440);
        b->setGeometry(520, 10, 210, 440);
        for (TChartGrid* g : {a, b}) {
            g->SetShowColors(true);
            g->SetChart(w.Chart.get());
        }
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        auto* g = w.A<TChartGrid>();
        Arm(g->OnChangeColor, Recorder(r, "TChartGrid::OnChangeColor"));
        Arm(g->OnEditingCell, Recorder(r, "TChartGrid::OnEditingCell"));
        Arm(g->OnSetEditText, Recorder(r, "TChartGrid::OnSetEditText"));
        Arm(g->OnMouseDown, Recorder(r, "TChartGrid::OnMouseDown"));
        Arm(g->UpdateHook, Recorder(r, "TChartGrid::UpdateHook"));
        Arm(g->SelectCellHook, Recorder(r, "TChartGrid::SelectCellHook"));
    };
    auto clickCell = [](TWorld& w, int col, int row) {
        auto* g = w.A<TChartGrid>();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellPoint(g, col, row));
    };
    // Keys to the grid, or to the cell editor that has the focus.
    auto keys = [](TWorld& w, std::initializer_list<Qt::Key> list) {
        // The sender is tested before each key, so the keys stop once it is freed. Each key goes
        // to the widget that has the focus, so an open cell editor gets the typing; with no focus
        // widget, the grid takes it.
        for (Qt::Key k : list) {
            if (!w.Sender) return;
            QWidget* to = QApplication::focusWidget();
            QTest::keyClick(to ? to : w.Sender.data(), k);
        }
    };
    s.Gestures = {
        {"click a cell",
         [clickCell](TWorld& w) { clickCell(w, ValueColumn(w.A<TChartGrid>()), w.A<TChartGrid>()->HeaderRows() + 2); }},
        {"click a header", [clickCell](TWorld& w) { clickCell(w, ValueColumn(w.A<TChartGrid>()), 0); }},
        {"arrow keys",
         [clickCell, keys](TWorld& w) {
             // Starts on the first row below the headers, so the four arrows walk away from that
             // cell and back to it.
             clickCell(w, ValueColumn(w.A<TChartGrid>()), w.A<TChartGrid>()->HeaderRows());
             keys(w, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left});
         }},
        {"F2, type a value and Enter",
         [clickCell, keys](TWorld& w) {
             clickCell(w, ValueColumn(w.A<TChartGrid>()), w.A<TChartGrid>()->HeaderRows() + 1);
             // F2 opens the cell's editor, the digit keys type 42, and Return ends the edit.
             keys(w, {Qt::Key_F2, Qt::Key_4, Qt::Key_2, Qt::Key_Return});
         }},
        {"F2 and Escape",
         [clickCell, keys](TWorld& w) {
             clickCell(w, ValueColumn(w.A<TChartGrid>()), w.A<TChartGrid>()->HeaderRows() + 1);
             // The same cell, but Escape leaves the edit without taking a value.
             keys(w, {Qt::Key_F2, Qt::Key_Escape});
         }},
        {"double click a colour and pick one",
         [](TWorld& w) {
             auto* g = w.A<TChartGrid>();
             // Aims at the colours column of the first data row. The colour dialog the double
             // click opens is answered with the fixed colour.
             cbtest::DoubleClick(g->viewport(), CellPoint(g, g->ColorsColumn(), g->HeaderRows() + 1));
         }},
        {"Insert, then Delete and Escape",
         [clickCell, keys](TWorld& w) {
             clickCell(w, ValueColumn(w.A<TChartGrid>()), w.A<TChartGrid>()->HeaderRows() + 1);
             // Insert, Delete and Escape go to the focus widget in turn, and the modal filter
             // answers any dialog one of them opens.
             keys(w, {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Escape});
         }},
        {"Down past the last row",
         [keys](TWorld& w) {
             auto* g = w.A<TChartGrid>();
             // The focus and the current cell are set directly on the last row, so Down has no row
             // below to move to.
             g->setFocus();
             g->setCurrentIndex(g->model()->index(g->RowCount() - 1, ValueColumn(g)));
             keys(w, {Qt::Key_Down});
         }},
        {"a series of the chart freed", [](TWorld& w) { delete w.Chart->SeriesAt(1); }},
    };
    return s;
}

// --- the series gallery ---

TStation GalleryStation() {
    // Two gallery panels, each showing the "Standard" page. The gestures pick the sender's charts
    // by index, 0 to 3.
    TStation s;
    s.Class = "TChartGalleryPanel";
    s.Handlers = {"TChartGalleryPanel::OnSelectedChart", "TChartGalleryPanel::OnChangeChart",
                  "TChartGalleryPanel::OnSubSelected", "TGalleryChart::OnSelect", "TGalleryChart::OnChoose"};
    s.Build = [](TWorld& w) {
        auto* a = new TChartGalleryPanel(w.Owner);
        auto* b = new TChartGalleryPanel(w.Owner);
        a->setGeometry(10, 10, 440, 330);
        b->setGeometry(460, 10, 270, 330);
        for (TChartGalleryPanel* p : {a, b}) {
            p->SetStoresSmooth(false);
            // Each panel shows its page before arming, so its charts exist when ArmEvery arms
            // them.
            p->ShowPage("Standard");
        }
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        auto* p = w.A<TChartGalleryPanel>();
        Arm(p->OnSelectedChart, Recorder(r, "TChartGalleryPanel::OnSelectedChart"));
        Arm(p->OnChangeChart, Recorder(r, "TChartGalleryPanel::OnChangeChart"));
        Arm(p->OnSubSelected, Recorder(r, "TChartGalleryPanel::OnSubSelected"));
        // The charts' handlers are the panel's own wiring: its own run first.
        for (const auto& c : p->Charts()) {
            // Only the charts present now are armed; a chart the panel makes afterwards carries
            // just its own wiring.
            Arm(c->OnSelect, Recorder(r, "TGalleryChart::OnSelect"), true);
            Arm(c->OnChoose, Recorder(r, "TGalleryChart::OnChoose"), true);
        }
    };
    // Reads the sender's charts afresh at each call, by index into its list.
    auto chart = [](TWorld& w, int i) { return w.A<TChartGalleryPanel>()->Charts()[std::size_t(i)].get(); };
    s.Gestures = {
        {"click a chart",
         [chart](TWorld& w) { QTest::mouseClick(chart(w, 2), Qt::LeftButton, {}, chart(w, 2)->rect().center()); }},
        {"double click a chart",
         [chart](TWorld& w) { cbtest::DoubleClick(chart(w, 3), chart(w, 3)->rect().center()); }},
        {"arrow keys",
         [chart](TWorld& w) {
             // Held in a QPointer, so the remaining keys stop once the chart has gone, whether
             // freed with its panel or by the panel itself.
             QPointer<TGalleryChart> c = chart(w, 0);
             c->setFocus();
             for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
                 if (c) QTest::keyClick(c, k);
         }},
        {"Enter", [chart](TWorld& w) { QTest::keyClick(chart(w, 1), Qt::Key_Return); }},
        {"Alt+Down and a sub-style chosen",
         [chart](TWorld& w) {
             // Chart 1 is clicked first so that it is selected. Alt+Down then opens its sub-style
             // pop-up, which the modal filter answers by double-clicking the pop-up's second
             // chart.
             TGalleryChart* c = chart(w, 1);
             QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
             if (w.Sender) QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
         }},
        {"show the page again (the host)", [](TWorld& w) { w.A<TChartGalleryPanel>()->ShowPage("Standard"); }},
    };
    return s;
}

// --- the two-list selector ---

TStation SelectListStation() {
    TStation s;
    s.Class = "TSelectListForm";
    s.Handlers = {"TSelectListForm::OnChange"};
    s.Build = [](TWorld& w) {
        auto* a = new TSelectListForm(w.Owner);
        auto* b = new TSelectListForm(w.Owner);
        a->setGeometry(10, 10, 480, 300);
        b->setGeometry(10, 320, 480, 190);
        // Each selector starts with three rows on its left list.
        for (TSelectListForm* f : {a, b})
            for (const char* text : {"one", "two", "three"}) {
                auto* item = new QListWidgetItem(text, f->FromList);
                // Each row carries its own text as user data as well as display text.
                item->setData(Qt::UserRole, QString(text));
            }
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TSelectListForm>()->OnChange, Recorder(r, "TSelectListForm::OnChange"));
    };
    // Pending events are processed first, so what the previous step posted reaches the button
    // before it is clicked at its centre.
    auto click = [](QAbstractButton* b) {
        QCoreApplication::processEvents();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    };
    s.Gestures = {
        {"pick a row and move it right",
         [click](TWorld& w) {
             // Row 1 of the left list is clicked, then the one-row move button sends it across.
             auto* f = w.A<TSelectListForm>();
             QTest::mouseClick(f->FromList->viewport(), Qt::LeftButton, {},
                               f->FromList->visualItemRect(f->FromList->item(1)).center());
             if (w.Sender) click(f->BRightOne);
         }},
        {"move all right, then all left",
         [click](TWorld& w) {
             // Moves all three rows right, then all of them back.
             auto* f = w.A<TSelectListForm>();
             click(f->BRightAll);
             if (w.Sender) click(f->BLeftAll);
         }},
        {"double click a row",
         [](TWorld& w) {
             // A click selects row 0, and the double click on the same point follows only if the
             // sender survived.
             auto* f = w.A<TSelectListForm>();
             const QPoint at = f->FromList->visualItemRect(f->FromList->item(0)).center();
             QTest::mouseClick(f->FromList->viewport(), Qt::LeftButton, {}, at);
             if (w.Sender) cbtest::DoubleClick(f->FromList->viewport(), at);
         }},
        {"move a row up",
         [click](TWorld& w) {
             // All rows go right first, so the right list has a row at index 2 to click and move
             // up.
             auto* f = w.A<TSelectListForm>();
             click(f->BRightAll);
             if (!w.Sender) return;
             QTest::mouseClick(f->ToList->viewport(), Qt::LeftButton, {},
                               f->ToList->visualItemRect(f->ToList->item(2)).center());
             if (w.Sender) click(f->BMoveUP);
         }},
    };
    return s;
}

// --- the colour and pen buttons ---

// The chart's colour button the editors' buttons are made on: its colour
// asked for as it paints and as it is clicked.
TStation ChartColorButtonStation() {
    TStation s;
    s.Class = "TButtonColor";
    s.Handlers = {"TButtonColor::OnGetColor"};
    s.Build = [](TWorld& w) {
        auto* a = new TButtonColor(w.Owner);
        auto* b = new TButtonColor(w.Owner);
        a->setGeometry(10, 10, 120, 28);
        b->setGeometry(140, 10, 120, 28);
        // Both buttons read and set the colour of the chart's first series, through the getter and
        // setter handed to LinkProperty.
        TChartSeries* series = w.Chart->SeriesAt(0);
        for (TButtonColor* c : {a, b})
            c->LinkProperty(series, {[series] { return series->SeriesColor(); },
                                     [series](cb::gfx::TColor color) { series->SetSeriesColor(color); }});
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TButtonColor>()->OnGetColor, Recorder(r, "TButtonColor::OnGetColor"));
    };
    s.Gestures = {
        {"paint", [](TWorld& w) { w.Sender->repaint(); }},
        {"click and pick a colour",
         [](TWorld& w) { QTest::mouseClick(w.Sender, Qt::LeftButton, {}, w.Sender->rect().center()); }},
    };
    return s;
}

TStation ColorButtonStation() {
    TStation s;
    s.Class = "TColorButton";
    s.Handlers = {"TColorButton::OnClick"};
    s.Build = [](TWorld& w) {
        auto* a = new TColorButton(w.Owner);
        auto* b = new TColorButton(w.Owner);
        a->setGeometry(10, 10, 120, 28);
        b->setGeometry(140, 10, 120, 28);
        // Each button links the same first series, with a getter and a setter for its colour.
        for (TColorButton* c : {a, b}) {
            TChartSeries* series = w.Chart->SeriesAt(0);
            c->LinkColor(
                TEditedObject::Element(series), [series] { return series->SeriesColor(); },
                [series](cb::gfx::TColor color) { series->SetSeriesColor(color); });
        }
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TColorButton>()->OnClick, Recorder(r, "TColorButton::OnClick"));
    };
    s.Gestures = {
        {"click and pick a colour",
         [](TWorld& w) { QTest::mouseClick(w.Sender, Qt::LeftButton, {}, w.Sender->rect().center()); }},
        {"Space and pick a colour",
         [](TWorld& w) {
             // The button takes the focus first, so the Space key is delivered to it.
             w.Sender->setFocus();
             QTest::keyClick(w.Sender, Qt::Key_Space);
         }},
    };
    return s;
}

TStation PenButtonStation() {
    TStation s;
    s.Class = "TButtonPen";
    s.Handlers = {"TButtonPen::OnClick"};
    s.Build = [](TWorld& w) {
        auto* a = new TButtonPen(w.Owner);
        auto* b = new TButtonPen(w.Owner);
        a->setGeometry(10, 10, 120, 28);
        b->setGeometry(140, 10, 120, 28);
        TChartSeries* series = w.Chart->SeriesAt(0);
        // Both buttons edit the pen of the first series, handed as a part of that series.
        for (TButtonPen* p : {a, b}) p->LinkPen(TEditedObject::Part(&series->Pen(), series));
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TButtonPen>()->OnClick, Recorder(r, "TButtonPen::OnClick"));
    };
    s.Gestures = {
        {"click and take the pen dialog",
         [](TWorld& w) { QTest::mouseClick(w.Sender, Qt::LeftButton, {}, w.Sender->rect().center()); }},
    };
    return s;
}

// --- the chart scroll bar: a caller hears it move through its signal ---

TStation ScrollBarStation() {
    TStation s;
    s.Class = "TChartScrollBar";
    s.Handlers = {"TChartScrollBar::valueChanged"};
    s.Build = [](TWorld& w) {
        w.Chart->BottomAxis().SetManualRange(0, 2);
        auto* a = new TChartScrollBar(w.Owner);
        auto* b = new TChartScrollBar(w.Owner);
        a->setGeometry(10, 10, 500, 18);
        b->setGeometry(10, 40, 500, 18);
        for (TChartScrollBar* bar : {a, b}) {
            bar->setOrientation(Qt::Horizontal);
            bar->SetAxis(TScrollBarAxis::sbDefault);
            bar->SetChart(w.Chart.get());
        }
        w.Sender = a;
        w.Sibling = b;
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        // This handler is a connection to the bar's own signal, with the sender as context so the
        // connection goes with it. The recorder is handed no element, so this handler gets no
        // "frees what it was handed" case.
        QObject::connect(w.A<TChartScrollBar>(), &QScrollBar::valueChanged, w.Sender.data(),
                         [act = Recorder(r, "TChartScrollBar::valueChanged")] { act(nullptr, nullptr, nullptr); });
    };
    s.Gestures = {
        {"click beside the thumb",
         [](TWorld& w) {
             // The click lands 40 pixels in from the right end, at mid height, beside the thumb
             // rather than on it.
             QTest::mouseClick(w.Sender, Qt::LeftButton, {}, QPoint(w.Sender->width() - 40, w.Sender->height() / 2));
         }},
        {"Page Down and Right",
         [](TWorld& w) {
             // The bar takes the focus so the keys reach it; Right is sent only if Page Down left
             // the sender.
             w.Sender->setFocus();
             QTest::keyClick(w.Sender, Qt::Key_PageDown);
             if (w.Sender) QTest::keyClick(w.Sender, Qt::Key_Right);
         }},
        {"wheel",
         [](TWorld& w) {
             // A wheel event built by hand: one notch towards the user (-120, in eighths of a
             // degree) at a point inside the bar. It is sent straight to the bar rather than to
             // whatever lies under the cursor.
             const QPointF at(100, 8);
             QWheelEvent e(at, w.Sender->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
             QApplication::sendEvent(w.Sender, &e);
         }},
        {"the chart zoomed, then the zoom undone",
         [](TWorld& w) {
             // The chart changes twice from outside the bars, with no input event on the stack.
             w.Chart->ZoomAxesToValues(0, 1, 2, 3, 0, 100, 0, 100);
             w.Chart->UndoZoom();
         }},
    };
    return s;
}

// Two pages of one class on one object: the first on the plain panel, the
// second (its sibling) beside the panel on the form: a plain panel that goes
// with two embedded dialogs in it would hand the focus from the first to the
// second while both go.
template <class TPage>
void EmbedTwoPages(TWorld& w, const TEditedObject& object, int height = 260) {
    // The first page is a child of the plain panel and the second a child of the form, so freeing
    // the panel leaves the sibling page standing. Both pages edit the same object.
    auto* a = new TPage(w.Owner);
    auto* b = new TPage(w.Form);
    EmbedFormWithObject(a, w.Owner, object);
    EmbedFormWithObject(b, w.Form, object);
    a->setGeometry(0, 0, 740, height);
    b->setGeometry(0, 260, 740, height);
    w.Sender = a;
    w.Sibling = b;
}

// --- the Tools page ---

TStation ToolsPageStation() {
    TStation s;
    s.Class = "TFormPlotTools";
    s.Handlers = {"TFormPlotTools::ChooseToolClass", "TFormPlotTools::OnToolAdded", "TFormPlotTools::OnToolDeleted",
                  "TFormPlotTools::OnToolGone"};
    s.Build = [](TWorld& w) {
        RegisterStandardToolTypes();
        // Up to three registered tool classes are added, fewer if fewer are registered. With five
        // registered, classes 0, 1 and 2 are added.
        for (int i = 0; i < 3 && i < ToolTypes().Count(); ++i)
            w.Chart->Tools().AddTool(ToolTypes().GetItem(i)->Create().release());
        TCustomChart* chart = w.Chart.get();
        // Both pages edit the chart itself, as a part of itself.
        EmbedTwoPages<TFormPlotTools>(w, TEditedObject::Part(chart, chart));
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        auto* p = w.A<TFormPlotTools>();
        // The gallery's answer: the first registered class.
        p->ChooseToolClass = [act = Recorder(r, "TFormPlotTools::ChooseToolClass")]() -> const TToolClass* {
            act(nullptr, nullptr, nullptr);
            return ToolTypes().GetItem(0);
        };
        Arm(p->OnToolAdded, Recorder(r, "TFormPlotTools::OnToolAdded"));
        Arm(p->OnToolDeleted, Recorder(r, "TFormPlotTools::OnToolDeleted"));
        // It hands the address of a tool that is going.
        Arm(p->OnToolGone, Recorder(r, "TFormPlotTools::OnToolGone", false));
    };
    auto click = [](QAbstractButton* b) {
        QCoreApplication::processEvents();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    };
    s.Gestures = {
        {"click Add and choose a class", [click](TWorld& w) { click(w.A<TFormPlotTools>()->BAdd); }},
        {"pick a tool, click Delete and answer Yes",
         [click](TWorld& w) {
             // Row 1 of the tool list is picked, then Delete, and the question is answered Yes.
             auto* p = w.A<TFormPlotTools>();
             QTest::mouseClick(p->LBTools->viewport(), Qt::LeftButton, {},
                               p->LBTools->visualItemRect(p->LBTools->item(1)).center());
             if (w.Sender) click(p->BDelete);
         }},
        {"a tool of the chart freed", [](TWorld& w) { delete w.Chart->Tools().Items().front(); }},
    };
    return s;
}

// --- the Axis page, on a custom axis ---

TStation AxisPageStation() {
    TStation s;
    s.Class = "TFormPlotAxis";
    s.Handlers = {"TFormPlotAxis::OnHorizontalChanged"};
    s.Build = [](TWorld& w) {
        // A new custom axis becomes the vertical axis of the first series, and both pages edit
        // that axis as a part of the chart.
        TChartAxis* custom = w.Chart->CustomAxes().Add();
        w.Chart->SeriesAt(0)->SetCustomVertAxis(custom);
        TCustomChart* chart = w.Chart.get();
        EmbedTwoPages<TFormPlotAxis>(w, TEditedObject::Part(custom, chart));
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TFormPlotAxis>()->OnHorizontalChanged, Recorder(r, "TFormPlotAxis::OnHorizontalChanged"));
    };
    s.Gestures = {
        {"click Horizontal on its tab",
         [](TWorld& w) {
             // The tab holding the box is made current and events are processed, so the box is on
             // screen when clicked. The click at x 6 lands near its left edge, on the box rather
             // than far along its text.
             auto* page = w.A<TFormPlotAxis>();
             QCheckBox* box = page->CBHorizAxis;
             for (int i = 0; i < page->PageControl->count(); ++i)
                 if (page->PageControl->widget(i)->isAncestorOf(box)) page->PageControl->setCurrentIndex(i);
             QCoreApplication::processEvents();
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
         }},
    };
    return s;
}

// --- a function's editor ---

struct TCopyFunction : TPlotFunction {
    // Clones as its own type, so a copy of the function stays a TCopyFunction.
    std::unique_ptr<TPlotFunction> Clone() const override { return CloneFunction<TCopyFunction>(*this); }
};

TStation FunctionEditorStation() {
    TStation s;
    s.Class = "TPlotFunctionEditor";
    s.Handlers = {"TBaseFunctionEditor::OnPending"};
    s.Build = [](TWorld& w) {
        // A new line series takes the function and then the first series as its source. A throw
        // records a failure, and the pages are built anyway.
        TChartSeries* series = w.Chart->CreateSeries<TLineSeries>();
        series->AttachFunction(std::make_unique<TCopyFunction>());
        try {
            series->ConnectDataSource(w.Chart->SeriesAt(0), true);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the function takes the first series: " << e.what();
        }
        // The function is read back from the series after AttachFunction took it.
        TPlotFunction* function = series->Function();
        EmbedTwoPages<TPlotFunctionEditor>(w, TEditedObject::Part(function, series), 200);
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TPlotFunctionEditor>()->OnPending, Recorder(r, "TBaseFunctionEditor::OnPending"));
    };
    s.Gestures = {
        {"Down on the alignment list",
         [](TWorld& w) {
             // The alignment list takes the focus, and Down moves it to its next entry.
             QComboBox* box = w.A<TPlotFunctionEditor>()->CBAlign;
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Down);
         }},
        {"Down on the style list, then type a number of points",
         [](TWorld& w) {
             // The number field is held in a QPointer, since the style change may free the sender
             // and the field with it. "3" is typed only when both remain.
             auto* e = w.A<TPlotFunctionEditor>();
             QPointer<QLineEdit> number = e->ENum;
             e->CBStyle->setFocus();
             QTest::keyClick(e->CBStyle, Qt::Key_Down);
             if (!w.Sender || !number) return;
             number->setFocus();
             QTest::keyClicks(number, "3");
         }},
    };
    return s;
}

// --- a series' function source, applied when it cannot be ---

TStation FunctionSourceStation() {
    TStation s;
    s.Class = "TPlotFuncEditor";
    s.Handlers = {"TPlotFuncEditor::OnApplyError"};
    s.Build = [](TWorld& w) {
        RegisterStandardFunctionTypes();
        // The output averages the first series, and "fed" is computed from
        // the output: the output cannot take "fed" for a source.
        auto* output = w.Chart->CreateSeries<TLineSeries>();
        output->SetTitle("output");
        auto* fed = w.Chart->CreateSeries<TLineSeries>();
        fed->SetTitle("fed");
        try {
            output->AttachFunction(std::make_unique<TAveragePlotFunction>());
            output->ConnectDataSource(w.Chart->SeriesAt(0), true);
            fed->AttachFunction(std::make_unique<TAveragePlotFunction>());
            fed->ConnectDataSource(output, true);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the functions take their sources: " << e.what();
        }
        // Both pages edit the output series.
        EmbedTwoPages<TPlotFuncEditor>(w, TEditedObject::Element(output));
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TPlotFuncEditor>()->OnApplyError, Recorder(r, "TPlotFuncEditor::OnApplyError"));
    };
    s.Gestures = {
        {"choose High, move \"fed\" to the sources, click Apply",
         [](TWorld& w) {
             auto* e = w.A<TPlotFuncEditor>();
             // High is found by its display text in the sources list; if it is absent, the case
             // records a failure and stops.
             const int high = e->CBSources->findText(QString::fromStdString(PlotText(TPlotText::txtFunctionHigh)));
             if (high < 0) return ADD_FAILURE() << "High is listed";
             cbtest::Choose(e->CBSources, high);
             if (!w.Sender) return;
             // The source tab is shown so that the selector's lists are on screen.
             e->PageControl1->setCurrentWidget(e->TabSource);
             QListWidget* from = e->Selector()->FromList;
             // "fed" must be listed exactly once. Only it is selected, so the move button sends
             // just that row across.
             const auto found = from->findItems("fed", Qt::MatchExactly);
             if (found.size() != 1) return ADD_FAILURE() << "\"fed\" is offered";
             from->clearSelection();
             found.front()->setSelected(true);
             QCoreApplication::processEvents();
             QPushButton* right = e->Selector()->BRightOne;
             QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
             if (!w.Sender) return;
             // Apply follows only if the sender survived the move.
             QTest::mouseClick(e->BApply, Qt::LeftButton, {}, e->BApply->rect().center());
         }},
    };
    return s;
}

// --- an extra legend's editor, opening the legend's own page ---

TStation ExtraLegendStation() {
    TStation s;
    s.Class = "TExtraLegendEditor";
    s.Handlers = {"TExtraLegendEditor::OnLegendDialog"};
    s.Build = [](TWorld& w) {
        // The legend tool is added to the chart and shows the first series; both editors edit that
        // tool.
        auto* tool = new TExtraLegendTool;
        w.Chart->Tools().AddTool(tool);
        tool->SetSeries(w.Chart->SeriesAt(0));
        EmbedTwoPages<TExtraLegendEditor>(w, TEditedObject::Element(tool));
    };
    s.ArmEvery = [](TWorld& w, const TRecord& r) {
        Arm(w.A<TExtraLegendEditor>()->OnLegendDialog, Recorder(r, "TExtraLegendEditor::OnLegendDialog"));
    };
    s.Gestures = {
        {"click Edit Legend and take the page with OK",
         [](TWorld& w) {
             // The button the gesture's name calls Edit Legend; the page it opens is taken by its
             // OK button.
             QPushButton* edit = w.A<TExtraLegendEditor>()->Button1;
             QCoreApplication::processEvents();
             QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
         }},
    };
    return s;
}

// Handlers of the editors' pages that no gesture here drives yet.
std::vector<std::string> PageHandlerNames() {
    // Empty, so the list test compares the stations' names alone against the headers.
    return {};
}

const std::vector<TStation>& Stations() {
    // Built once, on the first call, and kept for the run; the order here is the order the cases
    // run in.
    static const std::vector<TStation> stations = {
        ListBoxStation(),         GridStation(),           GalleryStation(),        SelectListStation(),
        ColorButtonStation(),     PenButtonStation(),      ScrollBarStation(),      ToolsPageStation(),
        AxisPageStation(),        FunctionEditorStation(), FunctionSourceStation(), ExtraLegendStation(),
        ChartColorButtonStation()};
    return stations;
}

bool Chosen(const std::string& name) {
    // An unset or empty variable chooses every case; otherwise a case runs when its name contains
    // the text, case-sensitively. For example, "TChartGrid, F2" runs the grid's two F2 gestures
    // with all their cases.
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    return only.isEmpty() || QString::fromStdString(name).contains(only);
}

// What a gesture reaches: each handler, and whether some call of it was
// handed a series or a tool it may free.
using TReached = std::map<std::string, bool>;

TReached Reach(const TStation& station, const TGesture& gesture) {
    // Each handler the gesture reaches, with true if some call handed it an element.
    TReached reached;
    bool driving = true;
    // A fresh world, built and shown as the cases build theirs, so the plain run sees what each
    // case sees up to its first free.
    TWorld w;
    station.Build(w);
    w.Show();
    // The record captures reached and driving by reference. Both are declared before w and outlive
    // it, so calls during the world's teardown still find them and are dropped, since driving is
    // false by then.
    station.ArmEvery(w, [&reached, &driving](const TFired& f) {
        // operator[] adds the handler on its first call, false unless something was handed. |=
        // then keeps true once any call hands something, so calls handing null and then a series
        // give true.
        if (driving) reached[f.Name] |= f.Handed || f.HandedTool || f.HandedAxis;
    });
    {
        // The modal filter lives only while the gesture runs and its events settle, and is removed
        // before the world goes.
        TAnswerModals modals;
        gesture.Drive(w);
        QCoreApplication::processEvents();
    }
    driving = false;
    return reached;
}

// The five things a handler frees, in the order the cases try them.
enum TVictim {
    vSender,
    vOwner,
    vSibling,
    vHanded,
    vForm
};
// Indexed by TVictim, so its order follows the enum's.
const char* const kVictimNames[] = {" frees the sender", " frees the owner", " frees a sibling",
                                    " frees what it was handed", " frees the editor form"};

}  // namespace

class EditorHandlerPathsGenerated : public ::testing::Test {
protected:
    // Registers the standard editors once, before any case of the suite runs.
    static void SetUpTestSuite() { RegisterStandardEditors(); }
};

// The lists above name every handler the editors' controls and pages
// declare, and the chart's buttons they are made on (the guards' own
// OnGone, which tells a holder that its object went, is no handler of a
// caller).
TEST_F(EditorHandlerPathsGenerated, TheListsHoldEveryHandlerOfTheEditors) {
    // Matches a std::function declaration of one or more members whose names start with On,
    // separated by commas and ending in a semicolon. "std::function<void(TChartSeries*)>
    // OnChangeColor, OnRefresh;" captures both names. The lazy template part crosses no ";", "{"
    // or "}", but nested angle brackets inside it still match.
    static const QRegularExpression declaration(R"(std::function<[^;{}]*?>\s+((?:On\w+)(?:\s*,\s*On\w+)*)\s*;)");
    // A multiset, so a name declared in two headers must be listed twice; OnClick, for example, is
    // listed for two button classes.
    std::multiset<std::string> declared;
    // The chart's button header comes first, then every header under the editors' folder,
    // subfolders included.
    QStringList paths = {QStringLiteral(CB_SOURCE_DIR "/chart/panel/PlotButtons.h")};
    QDirIterator it(QStringLiteral(CB_SOURCE_DIR "/charteditors"), {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths) {
        if (path.endsWith("/common/EditedObject.h")) continue;
        QFile file(path);
        // A header that cannot be read ends the test, since the comparison would miss its names.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = declaration.globalMatch(text); m.hasNext();)
            for (const QString& name : m.next().captured(1).split(',')) declared.insert(name.trimmed().toStdString());
    }
    std::multiset<std::string> listed;
    for (const TStation& station : Stations())
        for (const std::string& name : station.Handlers) {
            // Only the member after "::" is compared, and only names starting with On. So
            // "TChartScrollBar::valueChanged", "TChartListBox::Filter" and
            // "TFormPlotTools::ChooseToolClass" are left out.
            const std::string member = name.substr(name.find("::") + 2);
            if (member.rfind("On", 0) == 0) listed.insert(member);
        }
    for (const std::string& name : PageHandlerNames())
        if (std::string member = name.substr(name.find("::") + 2); member.rfind("On", 0) == 0) listed.insert(member);
    // Equal multisets: every declared On name is listed as often as it is declared, and every
    // listed one is declared.
    EXPECT_EQ(listed, declared);
}

TEST_F(EditorHandlerPathsGenerated, EveryHandlerAGestureReachesMayFreeWhatItWorksOn) {
    QElapsedTimer clock;
    clock.start();
    int cases = 0, gestures = 0;
    // any collects the handlers some chosen gesture reached; all collects every listed handler.
    std::set<std::string> any, all;
    for (const TStation& station : Stations()) {
        all.insert(station.Handlers.begin(), station.Handlers.end());
        for (const TGesture& gesture : station.Gestures) {
            // Gestures are counted whether chosen or not, so the summary gives the full count.
            ++gestures;
            const std::string where = std::string(station.Class) + ", " + gesture.Name;
            if (!Chosen(where)) continue;
            // The plain run decides which handlers, and which victims, this gesture gets cases
            // for.
            const TReached reached = Reach(station, gesture);
            // A gesture that reaches nothing has no cases, so that counts as a failure of its own.
            EXPECT_FALSE(reached.empty()) << where << " reaches a handler";
            for (const auto& [handler, hands] : reached) {
                any.insert(handler);
                for (const TVictim victim : {vSender, vOwner, vSibling, vHanded, vForm}) {
                    // Freeing what was handed is tried only for handlers that some call handed an
                    // element.
                    if (victim == vHanded && !hands) continue;
                    const std::string name = where + ": " + handler + kVictimNames[victim];
                    if (!Chosen(name)) continue;
                    SCOPED_TRACE(name);
                    // The case's name goes to stderr before it runs, so a sanitizer report that
                    // ends the process comes right after the name of its case.
                    std::fprintf(stderr, "case %s\n", name.c_str());
                    ++cases;
                    int freed = 0;
                    bool driving = true;
                    // After the frees, Get() on the one set below is expected to come back empty;
                    // those left unset stay empty.
                    cb::rtl::TObjectRef<TChartSeries> goneSeries;
                    cb::rtl::TObjectRef<TPlotCustomTool> goneTool;
                    cb::rtl::TObjectRef<TChartAxis> goneAxis;
                    // A fresh world per case, so no case inherits what an earlier one freed.
                    TWorld w;
                    station.Build(w);
                    w.Show();
                    station.ArmEvery(w, [&](const TFired& f) {
                        // Only the handler under test frees, at its first call while driving;
                        // later calls and other handlers just run.
                        if (!driving || f.Name != handler || freed) return;
                        // For the handed victim, calls handing nothing are passed over, so the
                        // free happens at the first call that hands an element.
                        if (victim == vHanded && !f.Handed && !f.HandedTool && !f.HandedAxis) return;
                        ++freed;
                        switch (victim) {
                        case vSender:
                            // The control is deleted outright from inside its own handler.
                            delete w.Sender.data();
                            break;
                        case vOwner:
                            // The panel is a plain toolkit widget: Qt's rule
                            // frees it from inside events by deleteLater, and
                            // the controls go with it.
                            w.Owner->deleteLater();
                            break;
                        case vSibling:
                            // The sibling is deleted outright while the sender's handler is still
                            // on the stack.
                            delete w.Sibling.data();
                            break;
                        case vHanded:
                            if (f.Handed) {
                                // The ref is set before the delete so it can later show the series
                                // went; the tool's ref works the same way.
                                goneSeries = f.Handed;
                                delete f.Handed;
                            } else if (f.HandedTool) {
                                goneTool = f.HandedTool;
                                delete f.HandedTool;
                            } else {
                                // A custom axis goes through its chart.
                                goneAxis = f.HandedAxis;
                                // The axis is looked up by index among the chart's custom axes and
                                // deleted through them.
                                TChartCustomAxes& axes = w.Chart->CustomAxes();
                                for (int i = 0; i < axes.Count(); ++i)
                                    if (axes.AxisAt(i) == f.HandedAxis) {
                                        axes.Delete(i);
                                        break;
                                    }
                            }
                            break;
                        case vForm:
                            // The form, and everything on it, is deleted outright from inside the
                            // handler.
                            delete w.Form.data();
                            break;
                        }
                    });
                    {
                        TAnswerModals modals;
                        gesture.Drive(w);
                        // Events the gesture posted are processed while the modal filter is still
                        // installed.
                        QCoreApplication::processEvents();
                    }
                    driving = false;
                    // Exactly one free shows the handler was reached again in this run and freed
                    // its victim once.
                    EXPECT_EQ(freed, 1) << "the handler ran";
                    // A kit widget freed inside its call reads as gone at
                    // once, hidden, until the calls are over.
                    if (victim == vSender && w.Sender)
                        EXPECT_TRUE(cb::desktop::IsGone(w.Sender) && w.Sender->isHidden()) << "taken away at once";
                    // The deletions posted during the gesture run now, so the checks below see
                    // what finally went.
                    cbtest::RunDeferredDeletes();
                    switch (victim) {
                    case vSender:
                        EXPECT_TRUE(w.Sender.isNull()) << "the control went once the calls were over";
                        break;
                    case vOwner:
                        EXPECT_TRUE(w.Owner.isNull()) << "the panel went";
                        EXPECT_TRUE(w.Sender.isNull()) << "the control went with its panel";
                        break;
                    case vSibling:
                        EXPECT_TRUE(w.Sibling.isNull()) << "the sibling went";
                        break;
                    case vHanded:
                        // Refs never set are empty, so the checks for the kinds not freed pass by
                        // themselves.
                        EXPECT_FALSE(goneSeries.Get()) << "the series went";
                        EXPECT_FALSE(goneTool.Get()) << "the tool went";
                        EXPECT_FALSE(goneAxis.Get()) << "the axis went";
                        break;
                    case vForm:
                        EXPECT_TRUE(w.Form.isNull()) << "the form went once the calls were over";
                        EXPECT_TRUE(w.Sender.isNull()) << "the control went with the form";
                        break;
                    }
                    // What is left paints, the chart still shows its
                    // series, and another window takes the keys.
                    if (w.Form) w.Form->repaint();
                    w.Chart->repaint();
                    QCoreApplication::processEvents();
                    // Typing into the outside window and reading the text back shows that key
                    // input still works after the frees.
                    w.Other->setFocus();
                    w.Other->clear();
                    QTest::keyClicks(w.Other, "ok");
                    EXPECT_EQ(w.Other->text(), QStringLiteral("ok"));
                }
            }
        }
    }
    // Lists the listed handlers no chosen gesture reached, each after a space. With a filter set,
    // it also holds those of the gestures skipped.
    std::string never;
    for (const std::string& name : all)
        if (!any.count(name)) never += " " + name;
    // The summary goes to stdout: 13 classes, the handlers listed, all gestures, the cases run,
    // and the elapsed milliseconds shown as seconds.
    std::printf("%d classes, %zu handlers, %d gestures, %d cases in %.1f s; handlers no gesture here reaches:%s\n",
                int(Stations().size()), all.size(), gestures, cases, clock.elapsed() / 1000.0, never.c_str());
}
