#pragma once
// What the generated tests of the chart editors open, found from what the
// program registers: the chart every case starts from (one series of each
// registered series type, one per registered function, a custom axis), the
// targets (every page of the chart editor, the editor of every registered
// series type, function type and tool class), the buttons of a page with
// the tabs clicked to reach them, and a hook that deals with each modal
// window from inside its own loop. They are defined in
// EditorLifetimeGeneratedTest.cpp, the first of those tests.
#include "ChartEditorTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/series/PlotFunction.h"
#include "charteditors/common/EditedObject.h"
#include "charteditors/dialog/ChartEditForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cbtest::editors {

using cb::chart::TChart;
using cb::chart::TChartAxis;
using cb::chart::TChartSeries;
using cb::chart::TCustomChartElement;
using cb::chart::TPlotFunction;
using cb::charteditors::TChartEditForm;
using cb::charteditors::TObjectGuard;

// --- the chart every case starts from ---

struct TWorld {
    std::unique_ptr<TChart> Chart;
    TChartAxis* Custom = nullptr;
    // The series of each registered series type and function type, by the
    // class name.
    std::map<std::string, TChartSeries*> ByType;
};

std::unique_ptr<TWorld> MakeWorld();

// What a case may free: the objects its target shows, held so that one
// already gone is not freed again.
struct TSubjects {
    TObjectGuard Series;  // the target's series, or the one its list shows first
    TObjectGuard Tool;
    TObjectGuard Source;  // a series the target's series or tool works on
    TChartAxis* Axis = nullptr;
    const TPlotFunction* Function = nullptr;  // the target series' function
};

void Hold(TObjectGuard& guard, TCustomChartElement* element);

// One kind of object a case frees.
struct TKind {
    std::string Name;
    // Frees the object (nothing when it has gone already).
    std::function<void(TWorld&, TSubjects&)> Free;
    // Freed while the target's dialogs are up too (not only around them).
    bool Primary = true;
    // A series or tool: freed inside a dialog only when the dialog edits a
    // part of an element (or tells nothing of what it edits).
    bool Element = false;
};

// --- widgets found again in a dialog built the same way ---

// A widget's place under the dialog, level by level: its class, its name
// and its rank among the siblings that share both.
using TPath = std::vector<std::string>;
TPath PathOf(const QWidget* root, const QWidget* w);
QWidget* Find(QWidget* root, const TPath& path);
QString Caption(const QAbstractButton* b);
// A button as a case names it: its caption, and its name when it has one.
std::string ButtonName(const QAbstractButton* b);
// A button a case may click: a push or tool button in view and enabled,
// not a tab bar's arrow, nothing that leaves the program.
bool IsCandidate(const QAbstractButton* b);
// Whether a tab widget under root holds w.
bool OnATabUnder(const QWidget* root, const QWidget* w);
// Tab widgets under root that no other tab widget under root holds.
std::vector<QTabWidget*> OwnTabWidgets(QWidget* root);
void ClickTabOf(QTabBar* bar, int index);

struct TStep {
    TPath Tabs;
    int Index;
};
// A button of a page and the tabs clicked to show it.
struct TButtonPlace {
    TPath Button;
    std::vector<TStep> Route;
    std::string Caption;
    // The dialog it opens edits a part of the chart itself (its guard
    // watches no series or tool).
    bool EditsChartPart = false;
};
// Every button of root a click may try, with the tabs clicked to show it
// (a button seen already is left out).
void CollectButtons(QWidget* form, QWidget* root, std::vector<TStep>& route, std::vector<TButtonPlace>& found,
                    std::set<TPath>& seen);

// --- modal windows ---

// Sees each modal window as it shows and deals with it from a zero timer,
// that is from inside the window's own loop: the first one after Arm() gets
// the armed handler; any other one is dismissed (a question answered No or
// Cancel, a dialog cancelled).
class TModalHook : public QObject {
public:
    TModalHook() { qApp->installEventFilter(this); }
    ~TModalHook() override { qApp->removeEventFilter(this); }
    void Arm(std::function<void(QWidget*)> handler) { FArmed = std::move(handler); }
    // Sees each modal window before it is dealt with.
    std::function<void(QWidget*)> OnShow;
    void Disarm() { FArmed = nullptr; }
    int Seen = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        ++Seen;
        if (OnShow) OnShow(w);
        QPointer<QWidget> window(w);
        std::function<void(QWidget*)> handler = std::exchange(FArmed, nullptr);
        QTimer::singleShot(0, this, [window, handler] {
            if (!window) return;
            if (handler)
                handler(window);
            else
                Dismiss(window);
            CloseWhileOpen(window, 200);
        });
        return false;
    }

public:
    static void Dismiss(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* b = box->escapeButton()) return b->click();
        }
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
    // A window the answer left open (a refused value keeps it up) is
    // cancelled once its nested loops have ended.
    static void CloseWhileOpen(QPointer<QWidget> w, int triesLeft) {
        QTimer::singleShot(10, [w, triesLeft] {
            if (!w || !w->isVisible()) return;
            if (QApplication::activeModalWidget() == w) {
                if (auto* d = qobject_cast<QDialog*>(w.data())) d->reject();
                return;
            }
            if (triesLeft > 0) CloseWhileOpen(w, triesLeft - 1);
        });
    }

private:
    std::function<void(QWidget*)> FArmed;
};

// --- targets ---

struct TTarget {
    std::string Name;
    // Run before the dialog is made (on) and after the case (off).
    std::function<void(bool on)> Setting;
    // Sets up the chart and the dialog before it shows and names what the
    // target shows.
    std::function<void(TWorld&, TChartEditForm&, TSubjects&)> Prepare;
    // Clicks to the page; answers it (the current page when it cannot go
    // there).
    std::function<QWidget*(TChartEditForm&)> Open;
    std::vector<const TKind*> Kinds;
    // The registered editor the target shows (none: a page of the dialog).
    std::string Editor;
    // Buttons are tried once per scope: the series tab's own buttons once
    // for all series editors.
    std::string Scope;
    // The chart freed inside the target's dialogs too (not for a series or
    // tool editor: see the opening comment of EditorLifetimeGeneratedTest.cpp).
    bool ChartInDialogs = true;
};

QWidget* OpenMain(TChartEditForm& form, QWidget* main);
QWidget* OpenSub(TChartEditForm& form, int index);
std::string Trimmed(QString s);
// The chart editor's own pages: every tab of its main and Chart pages (the
// Series tab is the series targets'), the Axis page on a custom axis, the
// series list with two series picked, and the tree mode.
std::vector<TTarget> PageTargets();
// One target per series editor class: the registered series types and
// function types, each with the editor its class names (types whose editor
// nobody registered share one target).
std::vector<TTarget> SeriesTargets();
// One target per tool editor class of the registered tools (tools whose
// editor nobody registered share one), the tool on the Tools page.
std::vector<TTarget> ToolTargets();

}  // namespace cbtest::editors
