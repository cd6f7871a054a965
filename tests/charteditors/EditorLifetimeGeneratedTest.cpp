// Editors that outlive what they show, with the cases generated from what
// the program registers: every page of the chart editor, the editor of every
// registered series type, function type and tool class (one target per
// editor class), and every modal dialog or question those pages open (found
// by clicking each button the page shows, on every tab).
//
// Each case builds the same chart (one series of each registered type, one
// per registered function, a custom axis), opens the chart editor on one
// target and frees one object the target shows (its series, tool, function
// or custom axis, the series a list shows first, the chart itself) at one
// moment:
//  - before the page opens;
//  - while the page shows;
//  - while a dialog or question the page opened is up: from a timer that
//    fires inside the dialog's own loop; then the dialog is answered (its
//    tabs clicked, its spin boxes stepped, then OK, Yes or a colour). The
//    kinds are those the dialog can reach: the chart's parts go with the
//    chart (and a custom axis); a series or tool editor's dialogs edit
//    parts of their element, which goes first when the chart goes.
// Then the page is used as a person would: repainted, every row of every
// list clicked (around the page, every tab first), Apply, and the dialog
// closed. Under the sanitizers a reference kept to the freed object shows
// as a use after free. Each test prints how many targets, dialogs, object
// kinds, moments and cases it ran; CB_LIFETIME_LIST=1 lists the buttons
// tried and whether each opened a dialog.
#include "ChartEditorTestSupport.h"
#include "EditorTargets.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/common/EditedObject.h"
#include "charteditors/common/EditorForm.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/dialog/ToolsPage.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/series/SeriesTab.h"

#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;

// Shared with the other generated tests of the editors (EditorTargets.h).
namespace cbtest::editors {

// --- the chart every case starts from ---

std::unique_ptr<TWorld> MakeWorld() {
    auto w = std::make_unique<TWorld>();
    w->Chart = cbtest::MakeSampleChart();
    TChart& chart = *w->Chart;
    for (int i = 0; i < chart.NumberOfSeries(); ++i) w->ByType[chart.SeriesAt(i)->Title()] = chart.SeriesAt(i);
    TChartSeries* source = chart.SeriesAt(0);
    const TPlotSeriesTypes& types = SeriesTypes();
    // A function registered on its own draws in the first series type.
    const TSeriesClass* plain = nullptr;
    for (int i = 0; i < types.Count() && !plain; ++i)
        if (!types.GetItem(i)->FunctionClass) plain = types.GetItem(i)->SeriesClass;
    for (int i = 0; i < types.Count(); ++i) {
        const TPlotSeriesType* t = types.GetItem(i);
        const TSeriesClass* cls = t->SeriesClass ? t->SeriesClass : plain;
        if (!t->FunctionClass || !cls || w->ByType.count(t->FunctionClass->Name)) continue;
        TChartSeries* s = CreateSeriesWithFunction(chart, *cls, t->FunctionClass);
        s->SetTitle(t->FunctionClass->Name);
        try {
            if (!s->Function()->NeedsNoSource()) s->ConnectDataSource(source, true);
        } catch (const std::exception&) {
            // A function that takes no series of this kind keeps none.
        }
        w->ByType[t->FunctionClass->Name] = s;
    }
    w->Custom = chart.CustomAxes().Add();
    source->SetCustomVertAxis(w->Custom);
    return w;
}

void Hold(TObjectGuard& guard, TCustomChartElement* element) {
    guard.Set(TEditedObject::Element(element));
}

const TKind& KindSeries() {
    static const TKind k{"Series", [](TWorld&, TSubjects& s) { delete s.Series.As<TChartSeries>(); }, true, true};
    return k;
}
const TKind& KindTool() {
    static const TKind k{"Tool", [](TWorld&, TSubjects& s) { delete s.Tool.As<TPlotCustomTool>(); }, true, true};
    return k;
}
const TKind& KindSource() {
    static const TKind k{"Source", [](TWorld&, TSubjects& s) { delete s.Source.As<TChartSeries>(); }, false, true};
    return k;
}
const TKind& KindCustomAxis() {
    static const TKind k{"CustomAxis", [](TWorld& w, TSubjects& s) {
                             if (!w.Chart) return;
                             TChartCustomAxes& axes = w.Chart->CustomAxes();
                             for (int i = 0; i < axes.Count(); ++i)
                                 if (axes.AxisAt(i) == s.Axis) return axes.Delete(i);
                         }};
    return k;
}
const TKind& KindFunction() {
    static const TKind k{"Function",
                         [](TWorld&, TSubjects& s) {
                             auto* series = s.Series.As<TChartSeries>();
                             if (series && series->Function() == s.Function) series->DetachFunction();
                         },
                         true, true};
    return k;
}
const TKind& KindChart() {
    static const TKind k{"Chart", [](TWorld& w, TSubjects&) { w.Chart.reset(); }};
    return k;
}

// --- widgets found again in a dialog built the same way ---

std::string Segment(const QWidget* w) {
    const std::string cls = typeid(*w).name();
    int rank = 0;
    if (const QWidget* parent = w->parentWidget())
        for (const QObject* o : parent->children()) {
            if (o == w) break;
            if (o->isWidgetType() && typeid(*o).name() == cls && o->objectName() == w->objectName()) ++rank;
        }
    return cls + "/" + w->objectName().toStdString() + "#" + std::to_string(rank);
}

TPath PathOf(const QWidget* root, const QWidget* w) {
    TPath path;
    for (const QWidget* at = w; at && at != root; at = at->parentWidget()) path.insert(path.begin(), Segment(at));
    return path;
}

QWidget* Find(QWidget* root, const TPath& path) {
    QWidget* at = root;
    for (const std::string& segment : path) {
        QWidget* next = nullptr;
        for (QObject* o : at->children())
            if (o->isWidgetType() && Segment(static_cast<QWidget*>(o)) == segment) {
                next = static_cast<QWidget*>(o);
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

QString Caption(const QAbstractButton* b) {
    return b->text().remove('&').trimmed();
}

// A button as a case names it: its caption, and its name when it has one.
std::string ButtonName(const QAbstractButton* b) {
    const std::string caption = Caption(b).toStdString();
    return b->objectName().isEmpty() ? caption : caption + " (" + b->objectName().toStdString() + ")";
}

// A click that opens something a test must not start: printing, the mail
// program, the help window.
bool LeavesTheProgram(const QAbstractButton* b) {
    const QString c = Caption(b);
    return c == "Print" || c.startsWith("Send") || c.startsWith("Help");
}

bool IsCandidate(const QAbstractButton* b) {
    if (!qobject_cast<const QPushButton*>(b) && !qobject_cast<const QToolButton*>(b)) return false;
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QTabBar*>(p)) return false;  // a tab bar's scroll arrows
    return b->isVisible() && b->isEnabled() && !LeavesTheProgram(b);
}

// Whether a tab widget under root holds w.
bool OnATabUnder(const QWidget* root, const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QTabWidget*>(p)) return true;
    return false;
}

// Tab widgets under root that no other tab widget under root holds.
std::vector<QTabWidget*> OwnTabWidgets(QWidget* root) {
    std::vector<QTabWidget*> own;
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>())
        if (!OnATabUnder(root, tabs)) own.push_back(tabs);
    return own;
}

void ClickTabOf(QTabBar* bar, int index) {
    if (index < 0 || index >= bar->count() || !bar->isVisible() || !bar->isEnabled()) return;
    const QRect r = bar->tabRect(index);
    if (bar->rect().contains(r.center())) QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
    if (bar->currentIndex() != index) bar->setCurrentIndex(index);  // scrolled out of sight
    QCoreApplication::processEvents();
}

void CollectButtons(QWidget* form, QWidget* root, std::vector<TStep>& route, std::vector<TButtonPlace>& found,
                    std::set<TPath>& seen) {
    QCoreApplication::processEvents();
    // A button on a tab is collected with the route to its tab.
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (IsCandidate(b) && !OnATabUnder(root, b) && seen.insert(PathOf(form, b)).second)
            found.push_back({PathOf(form, b), route, ButtonName(b)});
    for (QTabWidget* tabs : OwnTabWidgets(root)) {
        if (!tabs->isVisible()) continue;
        const TPath at = PathOf(form, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
            QPointer<QTabWidget> alive(tabs);
            ClickTabOf(tabs->tabBar(), i);
            if (!alive) return;
            route.push_back({at, i});
            CollectButtons(form, tabs->widget(i), route, found, seen);
            route.pop_back();
        }
    }
}

// --- modal windows ---

// Answers a dialog as a person who goes on: a question with Yes or OK, a
// colour, a text, a font; a dialog of the editors with its tabs clicked and
// its spin boxes stepped, then OK. File and print dialogs are cancelled:
// a test writes and prints nothing.
void Answer(QWidget* w) {
    QPointer<QWidget> alive(w);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        if (!yes) yes = box->button(QMessageBox::Ok);
        if (yes) return yes->click();
        return box->accept();
    }
    if (auto* colors = qobject_cast<QColorDialog*>(w)) {
        colors->setCurrentColor(QColor(0x12, 0x9a, 0x56));
        return colors->accept();
    }
    if (auto* text = qobject_cast<QInputDialog*>(w)) {
        text->setTextValue("Renamed");
        return text->accept();
    }
    if (auto* fonts = qobject_cast<QFontDialog*>(w)) return fonts->accept();
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) return;
    if (qobject_cast<QFileDialog*>(w) || qobject_cast<QPrintDialog*>(w) || qobject_cast<QPageSetupDialog*>(w))
        return dialog->reject();
    for (QTabBar* bar : w->findChildren<QTabBar*>())
        for (int i = 0; alive && i < bar->count(); ++i) ClickTabOf(bar, i);
    if (!alive || !w->isVisible()) return;
    for (QSpinBox* spin : w->findChildren<QSpinBox*>()) {
        if (!alive || !w->isVisible()) return;
        if (!spin->isVisible() || !spin->isEnabled()) continue;
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
    }
    if (!alive || !w->isVisible()) return;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && Caption(b) == "OK") return b->click();
    dialog->accept();
}

// --- using a page as a person would ---

void ClickRows(QListWidget* list) {
    for (int row = 0; row < list->count() && row < 12; ++row) {
        if (!list->isVisible() || !list->isEnabled()) return;
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QCoreApplication::processEvents();
    }
}

void ClickNodes(QTreeWidget* tree) {
    for (int n = 0; n < 40; ++n) {
        if (!tree->isVisible() || !tree->isEnabled()) return;
        // Found again each time: a click may build the nodes anew.
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; *it && i < n; ++i) ++it;
        if (!*it) return;
        tree->scrollToItem(*it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        QCoreApplication::processEvents();
    }
}

// Repaints the dialog, clicks every row of every list on the page and
// Apply; everyTab first clicks every tab of the page (and repaints again at
// the end). The page may go meanwhile.
void UsePage(QWidget* form, QPointer<QWidget> page, bool everyTab) {
    QCoreApplication::processEvents();
    form->repaint();
    if (!page) return;
    for (QTabWidget* tabs : everyTab ? page->findChildren<QTabWidget*>() : QList<QTabWidget*>()) {
        QPointer<QTabWidget> alive(tabs);
        for (int i = 0; alive && page && i < tabs->count(); ++i)
            if (tabs->isVisible() && tabs->isTabVisible(i)) ClickTabOf(tabs->tabBar(), i);
        if (!page) return;
    }
    for (QTabBar* bar : everyTab ? page->findChildren<QTabBar*>() : QList<QTabBar*>()) {
        if (qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
        QPointer<QTabBar> alive(bar);
        for (int i = 0; alive && page && i < bar->count(); ++i) ClickTabOf(bar, i);
        if (!page) return;
    }
    std::vector<QPointer<QListWidget>> lists;
    for (QListWidget* l : page->findChildren<QListWidget*>()) lists.emplace_back(l);
    for (const QPointer<QListWidget>& l : lists)
        if (l && page) ClickRows(l);
    std::vector<QPointer<QTreeWidget>> trees;
    for (QTreeWidget* t : page->findChildren<QTreeWidget*>()) trees.emplace_back(t);
    for (const QPointer<QTreeWidget>& t : trees)
        if (t && page) ClickNodes(t);
    if (!page) return;
    std::vector<QPointer<QAbstractButton>> applies;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (Caption(b) == "Apply") applies.emplace_back(b);
    for (const QPointer<QAbstractButton>& b : applies)
        if (b && b->isVisible() && b->isEnabled()) b->click();
    QCoreApplication::processEvents();
    if (everyTab) form->repaint();
}

// --- targets ---

QWidget* OpenMain(TChartEditForm& form, QWidget* main) {
    ClickTabOf(form.MainPage->tabBar(), form.MainPage->indexOf(main));
    return form.MainPage->currentWidget();
}

QWidget* OpenSub(TChartEditForm& form, int index) {
    OpenMain(form, form.TabChart);
    ClickTabOf(form.SubPage->tabBar(), index);
    return form.SubPage->currentWidget();
}

// A list that lets several rows be picked gets its first two picked.
void PickTwo(QWidget* page) {
    for (QListWidget* list : page->findChildren<QListWidget*>())
        if (list->isVisible() && list->selectionMode() == QAbstractItemView::ExtendedSelection && list->count() > 1) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->item(1)).center());
        }
}

std::string Trimmed(QString s) {
    return s.remove('&').remove(' ').toStdString();
}

// The chart editor's own pages: every tab of its main and Chart pages (the
// Series tab is the series targets'), the Axis page on a custom axis, the
// series list with two series picked, and the tree mode.
std::vector<TTarget> PageTargets() {
    std::vector<TTarget> targets;
    TChartEditForm probe;
    const auto first = [](TWorld& w, TChartEditForm&, TSubjects& s) { Hold(s.Series, w.Chart->SeriesAt(0)); };
    for (int i = 0; i < probe.SubPage->count(); ++i) {
        const std::string name = "Chart." + Trimmed(probe.SubPage->tabText(i));
        if (probe.SubPage->widget(i) == probe.TabAxis)
            targets.push_back({name + ".Custom",
                               {},
                               [](TWorld& w, TChartEditForm& f, TSubjects& s) {
                                   f.Axis = w.Custom;
                                   s.Axis = w.Custom;
                               },
                               [i](TChartEditForm& f) { return OpenSub(f, i); },
                               {&KindChart(), &KindCustomAxis()},
                               {},
                               name});
        targets.push_back({name,
                           {},
                           first,
                           [i](TChartEditForm& f) { return OpenSub(f, i); },
                           {&KindChart(), &KindSeries()},
                           {},
                           name});
        if (probe.SubPage->widget(i) == probe.TabSeriesList)
            targets.push_back({name + ".TwoPicked",
                               {},
                               first,
                               [i](TChartEditForm& f) {
                                   QWidget* page = OpenSub(f, i);
                                   PickTwo(page);
                                   return page;
                               },
                               {&KindChart(), &KindSeries()},
                               {},
                               name + ".TwoPicked"});
    }
    for (int i = 0; i < probe.MainPage->count(); ++i) {
        QWidget* main = probe.MainPage->widget(i);
        if (main == probe.TabChart || main == probe.TabSeries) continue;
        const std::string name = Trimmed(probe.MainPage->tabText(i));
        targets.push_back({name,
                           {},
                           first,
                           [i](TChartEditForm& f) {
                               ClickTabOf(f.MainPage->tabBar(), i);
                               return f.MainPage->currentWidget();
                           },
                           {&KindChart(), &KindSeries()},
                           {},
                           name});
    }
    targets.push_back({"TreeMode",
                       [](bool on) { WriteEditorSettingBool("TreeMode", on); },
                       [](TWorld& w, TChartEditForm&, TSubjects& s) {
                           Hold(s.Series, w.Chart->SeriesAt(0));
                           s.Axis = w.Custom;
                           const TToolClass& c = *ToolTypes().GetItem(0);
                           Hold(s.Tool, w.Chart->Tools().AddTool(c.Create().release()));
                       },
                       [](TChartEditForm& f) -> QWidget* { return &f; },
                       {&KindChart(), &KindSeries(), &KindTool(), &KindCustomAxis()},
                       {},
                       // It shows the series list first: its buttons are the list's.
                       "Chart.Series"});
    return targets;
}

// One target per series editor class: the registered series types and
// function types, each with the editor its class names (types whose editor
// nobody registered share one target).
std::vector<TTarget> SeriesTargets() {
    std::vector<TTarget> targets;
    std::set<std::string> editors;
    std::unique_ptr<TWorld> probe = MakeWorld();
    for (const auto& [type, series] : probe->ByType) {
        const bool function = series->Function() != nullptr;
        std::string editor = function ? series->Function()->EditorClassName() : series->EditorClassName();
        if (!IsEditorClassRegistered(editor)) editor = "none";
        if (!editors.insert((function ? "f:" : "s:") + editor).second) continue;
        std::vector<const TKind*> kinds{&KindSeries(), &KindChart()};
        if (function) {
            kinds.push_back(&KindFunction());
            if (series->DataSource()) kinds.push_back(&KindSource());
        }
        targets.push_back({"Series." + type + "." + editor,
                           {},
                           [type = type](TWorld& w, TChartEditForm& f, TSubjects& s) {
                               TChartSeries* series = w.ByType.at(type);
                               f.EditSeries = series;
                               Hold(s.Series, series);
                               s.Function = series->Function();
                               Hold(s.Source, series->DataSource());
                           },
                           [](TChartEditForm& f) -> QWidget* {
                               if (f.SeriesPage()) return f.SeriesPage();
                               return f.MainPage->currentWidget();
                           },
                           kinds,
                           editor == "none" ? std::string() : editor,
                           "Series",
                           false});
    }
    return targets;
}

// One target per tool editor class of the registered tools (tools whose
// editor nobody registered share one), the tool on the Tools page.
std::vector<TTarget> ToolTargets() {
    std::vector<TTarget> targets;
    std::set<std::string> editors;
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        const TToolClass* c = ToolTypes().GetItem(i);
        std::string editor = c->Create()->EditorClassName();
        if (!IsEditorClassRegistered(editor)) editor = "none";
        if (!editors.insert(editor).second) continue;
        std::unique_ptr<TPlotCustomTool> sample = c->Create();
        std::vector<const TKind*> kinds{&KindTool(), &KindChart()};
        if (dynamic_cast<TPlotCustomToolSeries*>(sample.get())) kinds.push_back(&KindSource());
        if (dynamic_cast<TPlotCustomToolAxis*>(sample.get())) kinds.push_back(&KindCustomAxis());
        targets.push_back({"Tools." + c->Name + "." + editor,
                           {},
                           [c](TWorld& w, TChartEditForm& f, TSubjects& s) {
                               TPlotCustomTool* tool = w.Chart->Tools().AddTool(c->Create().release());
                               if (auto* st = dynamic_cast<TPlotCustomToolSeries*>(tool)) {
                                   st->SetSeries(w.Chart->SeriesAt(0));
                                   Hold(s.Source, w.Chart->SeriesAt(0));
                               }
                               if (auto* at = dynamic_cast<TPlotCustomToolAxis*>(tool)) {
                                   at->SetAxis(w.Custom);
                                   s.Axis = w.Custom;
                               }
                               f.Tool = tool;
                               Hold(s.Tool, tool);
                           },
                           [](TChartEditForm& f) -> QWidget* {
                               if (f.ToolsPage()) return f.ToolsPage();
                               return f.MainPage->currentWidget();
                           },
                           kinds,
                           editor == "none" ? std::string() : editor,
                           "Tools",
                           false});
    }
    return targets;
}

// --- running the cases ---

enum class TMoment {
    Before,
    Shows,
    Dialog
};

struct TCounts {
    int Targets = 0, Cases = 0, Dialogs = 0;
    std::set<std::string> Kinds;
    std::map<std::string, int> Moments;
};

// The editors that showed during a run, by class.
std::set<std::type_index>& ShownEditors() {
    static std::set<std::type_index> shown;
    return shown;
}

class TShownEditors : public QObject {
public:
    TShownEditors() { qApp->installEventFilter(this); }
    ~TShownEditors() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* form = dynamic_cast<TEditorForm*>(o)) ShownEditors().insert(typeid(*form));
        return false;
    }
};

// CB_LIFETIME_CASES runs only the cases whose name holds it; a case whose
// name holds one of the comma-separated texts of CB_LIFETIME_SKIP is left
// out (to go past a known fault while looking for the next).
bool Chosen(const std::string& name) {
    const QString only = qEnvironmentVariable("CB_LIFETIME_CASES");
    if (!only.isEmpty() && !QString::fromStdString(name).contains(only)) return false;
    for (const QString& skip : qEnvironmentVariable("CB_LIFETIME_SKIP").split(',', Qt::SkipEmptyParts))
        if (QString::fromStdString(name).contains(skip)) return false;
    return true;
}

class EditorLifetimeGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cbtest::dialog::RegisterProgramTypesOnce(); }
    void SetUp() override { cbtest::dialog::ForgetEditorPlacement(); }

    // Opens the dialog on the target, frees the kind at the moment (for a
    // dialog moment: while the dialog that button opens is up), then uses
    // the page and closes. Answers whether the button opened a modal window.
    bool Run(const TTarget& target, const TKind& kind, TMoment moment, const TButtonPlace* button = nullptr) {
        const std::string name = target.Name + "/" + kind.Name + "/" +
                                 (moment == TMoment::Before  ? std::string("before")
                                  : moment == TMoment::Shows ? std::string("shows")
                                                             : "dialog:" + button->Caption);
        if (!Chosen(name)) return false;
        SCOPED_TRACE(name);
        std::fprintf(stderr, "case %s\n", name.c_str());
        std::unique_ptr<TWorld> world = MakeWorld();
        TSubjects subjects;
        TModalHook modals;
        TShownEditors shown;
        if (target.Setting) target.Setting(true);
        auto form = std::make_unique<TChartEditForm>();
        form->RememberPosition = form->RememberSize = false;
        form->SetChart(world->Chart.get());
        target.Prepare(*world, *form, subjects);
        if (moment == TMoment::Before) kind.Free(*world, subjects);
        form->show();
        QCoreApplication::processEvents();
        QPointer<QWidget> page = target.Open(*form);
        if (moment == TMoment::Shows) kind.Free(*world, subjects);
        bool opened = false;
        if (moment == TMoment::Dialog) {
            for (const TStep& step : button->Route)
                if (auto* tabs = qobject_cast<QTabWidget*>(Find(form.get(), step.Tabs)))
                    ClickTabOf(tabs->tabBar(), step.Index);
            auto* b = qobject_cast<QAbstractButton*>(Find(form.get(), button->Button));
            EXPECT_NE(b, nullptr) << "button " << button->Caption << " not found again";
            if (b && b->isVisible() && b->isEnabled()) {
                TWorld* w = world.get();
                modals.Arm([w, &subjects, &kind](QWidget* dialog) {
                    QPointer<QWidget> alive(dialog);
                    kind.Free(*w, subjects);
                    QCoreApplication::processEvents();
                    if (alive && alive->isVisible()) Answer(alive);
                });
                const int before = modals.Seen;
                b->click();
                opened = modals.Seen > before;
                modals.Disarm();
                // No modal came up: the click alone was the moment.
                if (!opened) kind.Free(*world, subjects);
            }
        }
        if (!page) page = form->MainPage->currentWidget();
        // After a dialog the page it opened from is used; around the page,
        // all of it.
        UsePage(form.get(), page, moment != TMoment::Dialog);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        form.reset();
        world.reset();
        if (target.Setting) target.Setting(false);
        return opened;
    }

    // Every button of the target's page that opens a modal window, found by
    // clicking each (the windows are dismissed); buttons seen on an earlier
    // target (the same path) are not tried again.
    std::vector<TButtonPlace> DialogButtons(const TTarget& target, std::set<std::pair<std::string, TPath>>& tried) {
        std::unique_ptr<TWorld> world = MakeWorld();
        TSubjects subjects;
        TModalHook modals;
        TShownEditors shown;
        ShownEditors().clear();
        if (target.Setting) target.Setting(true);
        auto form = std::make_unique<TChartEditForm>();
        form->RememberPosition = form->RememberSize = false;
        form->SetChart(world->Chart.get());
        target.Prepare(*world, *form, subjects);
        form->show();
        QCoreApplication::processEvents();
        QWidget* page = target.Open(*form);
        std::vector<TButtonPlace> found;
        std::set<TPath> seen;
        std::vector<TStep> route;
        if (page) CollectButtons(form.get(), page, route, found, seen);
        if (!target.Editor.empty()) {
            // The target reaches, on one of its tabs, the editor its object names.
            std::unique_ptr<TEditorForm> sample = CreateEditorByName(target.Editor, nullptr);
            EXPECT_TRUE(sample && ShownEditors().count(typeid(*sample))) << target.Name << ": " << target.Editor;
        }
        std::vector<TButtonPlace> dialogs;
        for (const TButtonPlace& place : found) {
            if (!tried.insert({target.Scope, place.Button}).second) continue;
            for (const TStep& step : place.Route)
                if (auto* tabs = qobject_cast<QTabWidget*>(Find(form.get(), step.Tabs)))
                    ClickTabOf(tabs->tabBar(), step.Index);
            auto* b = qobject_cast<QAbstractButton*>(Find(form.get(), place.Button));
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            const int before = modals.Seen;
            bool chartPart = false;
            modals.OnShow = [&](QWidget* w) {
                auto* editor = dynamic_cast<TEditorForm*>(w);
                if (modals.Seen == before + 1 && editor && !editor->Edited().Empty())
                    chartPart = !editor->Edited().Get().AsElement() && !editor->Edited().Get().OwnerElement();
            };
            b->click();
            QCoreApplication::processEvents();
            modals.OnShow = nullptr;
            if (qEnvironmentVariableIsSet("CB_LIFETIME_LIST"))
                std::fprintf(stderr, "%s: %s %s\n", target.Name.c_str(), place.Caption.c_str(),
                             modals.Seen == before ? "-" : "opens a dialog");
            if (modals.Seen == before) continue;
            dialogs.push_back(place);
            dialogs.back().EditsChartPart = chartPart;
        }
        QTest::keyClick(form.get(), Qt::Key_Escape);
        form.reset();
        world.reset();
        if (target.Setting) target.Setting(false);
        return dialogs;
    }

    // Every kind at the two moments around the page, then every primary
    // kind inside each dialog the page opens.
    void RunTargets(const std::vector<TTarget>& targets, bool dialogs) {
        QElapsedTimer clock;
        clock.start();
        TCounts counts;
        std::set<std::pair<std::string, TPath>> tried;
        for (const TTarget& target : targets) {
            ++counts.Targets;
            if (!dialogs) {
                for (const TKind* kind : target.Kinds)
                    for (TMoment m : {TMoment::Before, TMoment::Shows}) {
                        Run(target, *kind, m);
                        ++counts.Cases;
                        counts.Kinds.insert(kind->Name);
                        ++counts.Moments[m == TMoment::Before ? "before" : "shows"];
                    }
                continue;
            }
            for (const TButtonPlace& place : DialogButtons(target, tried)) {
                ++counts.Dialogs;
                for (const TKind* kind : target.Kinds) {
                    if (!kind->Primary || (kind->Element && place.EditsChartPart)) continue;
                    if (kind == &KindChart() && !target.ChartInDialogs) continue;
                    Run(target, *kind, TMoment::Dialog, &place);
                    ++counts.Cases;
                    counts.Kinds.insert(kind->Name);
                    ++counts.Moments["dialog"];
                }
            }
        }
        std::string kinds;
        for (const std::string& k : counts.Kinds) kinds += (kinds.empty() ? "" : ", ") + k;
        std::string moments;
        for (const auto& [m, n] : counts.Moments)
            moments += (moments.empty() ? "" : ", ") + m + " " + std::to_string(n);
        std::printf("%d targets, %d dialogs, kinds: %s; moments: %s; %d cases in %.1f s\n", counts.Targets,
                    counts.Dialogs, kinds.c_str(), moments.c_str(), counts.Cases, clock.elapsed() / 1000.0);
        EXPECT_GT(counts.Cases, 0);
    }
};

// One suite each, so that they run side by side.
class ChartPagesLifetime : public EditorLifetimeGenerated {};
class ChartPagesDialogsLifetime : public EditorLifetimeGenerated {};
class SeriesEditorsLifetime : public EditorLifetimeGenerated {};
class SeriesEditorsDialogsLifetime : public EditorLifetimeGenerated {};
class ToolEditorsLifetime : public EditorLifetimeGenerated {};

TEST_F(ChartPagesLifetime, FreedBeforeAndWhileThePageShows) {
    RunTargets(PageTargets(), false);
}

TEST_F(ChartPagesDialogsLifetime, FreedWhileEachDialogIsUp) {
    RunTargets(PageTargets(), true);
}

TEST_F(SeriesEditorsLifetime, FreedBeforeAndWhileThePageShows) {
    RunTargets(SeriesTargets(), false);
}

TEST_F(SeriesEditorsDialogsLifetime, FreedWhileEachDialogIsUp) {
    RunTargets(SeriesTargets(), true);
}

TEST_F(ToolEditorsLifetime, FreedAroundThePageAndWhileEachDialogIsUp) {
    RunTargets(ToolTargets(), false);
    RunTargets(ToolTargets(), true);
}

}  // namespace cbtest::editors
