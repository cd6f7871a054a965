// Every numeric field the chart editors open, at the ends of its range and
// of int, with the cases generated from what the program registers: the
// targets of EditorTargets.h (every page of the chart editor, the editor of
// every registered series type, function type and tool class), every tab of
// each, and every dialog a button of those pages opens. Each spin box is
// typed the numbers past the ends of int of the shared table
// (tests/platform/NumericBoundsCases.h) and its own ends, then stepped out
// of and into its range from either end by the arrow and page keys; each
// slider and scroll bar is stepped by its actions from either end. The
// value stays within the field's range (a step lands where the toolkit's
// held step lands, or the editor refuses it and puts the old value back)
// and the text says the value; under the sanitizers an overflow on the way
// into what the field edits fails the run. Each text field is typed the
// ends of double, no number and the infinities, and the chart is drawn
// after the ends of double. Then every field of the page is set to the
// low and to the high end of its range and the chart is drawn with what
// the editor took. A target that did not reach the editor it names is
// printed. The chart scroll bar on its own runs the table of
// ranges, steps and starting values, attached to a chart.
#include "ChartEditorTestSupport.h"
#include "EditorTargets.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/CustomChart.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/common/EditorRegistry.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "tests/platform/NumericBoundsCases.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cbtest::editors;
namespace bounds = cbtest::bounds;

namespace {

// The editor classes that showed, by type.
class TShownClasses : public QObject {
public:
    TShownClasses() { qApp->installEventFilter(this); }
    ~TShownClasses() override { qApp->removeEventFilter(this); }
    std::set<std::type_index> Shown;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* form = dynamic_cast<TEditorForm*>(o)) Shown.insert(typeid(*form));
        return false;
    }
};

struct TFieldCounts {
    int Targets = 0, Dialogs = 0, Fields = 0, TextFields = 0, Cases = 0;
    // Draws what the fields edit (the case's chart), naming the case.
    std::function<void(const std::string& where)> Draw;
};

// What a text field (a number or a format typed as text) is given: no
// number, the infinities, the smallest double, past int and the two ends
// of double, after which the chart is drawn.
const struct {
    const char* Text;
    bool Draw;
} kTypedTexts[] = {{"nan", false},         {"inf", false},  {"-inf", false}, {"4.9e-324", false},
                   {"99999999999", false}, {"1e308", true}, {"-1e308", true}};

void Enter(QAbstractSpinBox* spin, const QString& text) {
    cbtest::dialog::Type(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

// The text a spin box shows for v (its signals held: nothing it edits
// hears of it).
template <class Spin, class T>
QString TextOf(Spin* spin, T v) {
    const QSignalBlocker quiet(spin);
    const T keep = spin->value();
    spin->setValue(v);
    const QString text = spin->cleanText();
    spin->setValue(keep);
    return text;
}

// A spin box typed past the ends of int and its own ends, and stepped from
// either end by each step key.
template <class Spin, class T>
void DriveSpin(Spin* spin, const std::string& where, TFieldCounts& counts) {
    QPointer<Spin> alive(spin);
    const T lo = spin->minimum(), hi = spin->maximum();
    const auto holds = [&](const std::string& what) {
        if (!alive) return false;
        const T v = spin->value();
        EXPECT_TRUE(v >= lo && v <= hi) << where << ", " << what << ": " << v << " outside " << lo << ".." << hi;
        EXPECT_EQ(spin->cleanText(), TextOf(spin, v)) << where << ", " << what;
        ++counts.Cases;
        return alive && spin->isVisible() && spin->isEnabled();
    };
    std::vector<std::string> typed(std::begin(bounds::kTypedPastInt), std::end(bounds::kTypedPastInt));
    typed.push_back(TextOf(spin, lo).toStdString());
    typed.push_back(TextOf(spin, hi).toStdString());
    for (const std::string& t : typed) {
        Enter(spin, QString::fromStdString(t));
        if (!holds("typed " + t)) return;
    }
    for (T start : {lo, hi})
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
            spin->setValue(start);
            const T before = spin->value();
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key(key));
            if (!holds("from " + std::to_string(start) + " key " + std::to_string(key))) return;
            if (spin->wrapping()) continue;
            // The toolkit's page is ten steps, held to the range like a step.
            const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
            const int sign = key == Qt::Key_Up || key == Qt::Key_PageUp ? 1 : -1;
            const T step = page ? T(spin->singleStep() * 10) : T(spin->singleStep());
            const T want =
                bounds::Expected(before, step, sign, lo, hi, bounds::TStep::Clamped, bounds::TEqualEnds::OneValue);
            const T got = spin->value();
            EXPECT_TRUE(got == want || got == before) << where << ", from " << start << " key " << key << ": " << got;
        }
}

void DriveSlider(QAbstractSlider* slider, const std::string& where, TFieldCounts& counts) {
    QPointer<QAbstractSlider> alive(slider);
    const int lo = slider->minimum(), hi = slider->maximum();
    for (int start : {lo, hi})
        for (QAbstractSlider::SliderAction action :
             {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
              QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderToMinimum,
              QAbstractSlider::SliderToMaximum}) {
            slider->setValue(start);
            slider->triggerAction(action);
            if (!alive) return;
            ++counts.Cases;
            EXPECT_TRUE(slider->value() >= lo && slider->value() <= hi)
                << where << ", from " << start << " action " << int(action) << ": " << slider->value();
        }
}

// A text field (a number or a format typed as text) given each text of
// the table, each confirmed with Return; what it edits is drawn after the
// two ends of double.
void DriveText(QLineEdit* edit, const std::string& where, TFieldCounts& counts) {
    QPointer<QLineEdit> alive(edit);
    for (const auto& typed : kTypedTexts) {
        if (!alive || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed.Text);
        if (!alive) return;
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        ++counts.Cases;
        if (typed.Draw && counts.Draw) counts.Draw(where + ", typed " + typed.Text);
    }
}

// Every numeric field under root in view and enabled, once per place.
void DriveFields(QWidget* form, QWidget* root, const std::string& where, std::set<TPath>& done, TFieldCounts& counts) {
    std::vector<QPointer<QWidget>> fields;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            fields.emplace_back(w);
    for (const QPointer<QWidget>& w : fields) {
        if (!w || !w->isVisible() || !w->isEnabled() || !done.insert(PathOf(form, w)).second) continue;
        const std::string name =
            where + " " + (w->objectName().isEmpty() ? typeid(*w).name() : w->objectName().toStdString());
        ++counts.Fields;
        if (auto* spin = qobject_cast<QSpinBox*>(w.data()))
            DriveSpin<QSpinBox, int>(spin, name, counts);
        else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w.data()))
            DriveSpin<QDoubleSpinBox, double>(dspin, name, counts);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w.data()))
            DriveSlider(slider, name, counts);
        else if (auto* edit = qobject_cast<QLineEdit*>(w.data())) {
            --counts.Fields;
            ++counts.TextFields;
            DriveText(edit, name, counts);
        } else
            --counts.Fields;  // a date or time field: none in these editors
        QCoreApplication::processEvents();
    }
}

// The fields of root and of every tab under it, each tab clicked in turn.
void DriveEveryTab(QWidget* form, QWidget* root, const std::string& where, std::set<TPath>& done,
                   TFieldCounts& counts) {
    QPointer<QWidget> alive(root);
    DriveFields(form, root, where, done, counts);
    for (QTabWidget* tabs : OwnTabWidgets(root)) {
        QPointer<QTabWidget> tabsAlive(tabs);
        for (int i = 0; alive && tabsAlive && i < tabs->count(); ++i) {
            if (!tabs->isVisible() || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
            ClickTabOf(tabs->tabBar(), i);
            if (tabsAlive && tabs->widget(i))
                DriveEveryTab(form, tabs->widget(i), where + "/" + Trimmed(tabs->tabText(i)), done, counts);
        }
    }
}

// Every numeric field under root and its tabs set to one end of its range,
// as the editor takes it (it may refuse), tab by tab.
void SetEveryField(QWidget* root, bool high) {
    QPointer<QWidget> alive(root);
    std::vector<QPointer<QWidget>> fields;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w)) fields.emplace_back(w);
    for (const QPointer<QWidget>& w : fields) {
        if (!w || !w->isVisible() || !w->isEnabled()) continue;
        if (auto* spin = qobject_cast<QSpinBox*>(w.data()))
            spin->setValue(high ? spin->maximum() : spin->minimum());
        else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w.data()))
            dspin->setValue(high ? dspin->maximum() : dspin->minimum());
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w.data()))
            slider->setValue(high ? slider->maximum() : slider->minimum());
    }
    for (QTabWidget* tabs : OwnTabWidgets(root)) {
        QPointer<QTabWidget> tabsAlive(tabs);
        for (int i = 0; alive && tabsAlive && i < tabs->count(); ++i) {
            if (!tabs->isVisible() || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
            ClickTabOf(tabs->tabBar(), i);
            if (tabsAlive && tabs->widget(i)) SetEveryField(tabs->widget(i), high);
        }
    }
}

// A dialog's fields driven from inside its own loop, then OK.
void DriveDialog(QWidget* dialog, const std::string& where, TFieldCounts& counts) {
    QPointer<QWidget> alive(dialog);
    std::set<TPath> done;
    DriveEveryTab(dialog, dialog, where, done, counts);
    if (!alive || !dialog->isVisible()) return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && Caption(b) == "OK") return b->click();
    if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
}

class NumericFieldsGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cbtest::dialog::RegisterProgramTypesOnce(); }
    void SetUp() override { cbtest::dialog::ForgetEditorPlacement(); }

    // The dialog opened on each target: the fields of every tab of its page,
    // then of every dialog a button of the page opens (buttons of one scope
    // tried once).
    // Answers the number of text fields driven.
    int RunTargets(const std::vector<TTarget>& targets) {
        TFieldCounts counts;
        std::set<std::pair<std::string, TPath>> tried;
        for (const TTarget& target : targets) {
            ++counts.Targets;
            Shown.Shown.clear();
            SCOPED_TRACE(target.Name);
            std::unique_ptr<TWorld> world = MakeWorld();
            counts.Draw = [chart = world->Chart.get()](const std::string& where) {
                chart->resize(320, 240);
                chart->grab();
                for (TChartAxis* axis :
                     {&chart->LeftAxis(), &chart->RightAxis(), &chart->TopAxis(), &chart->BottomAxis()})
                    EXPECT_TRUE(std::isfinite(axis->Minimum()) && std::isfinite(axis->Maximum())) << where;
            };
            TSubjects subjects;
            TModalHook modals;
            if (target.Setting) target.Setting(true);
            auto form = std::make_unique<TChartEditForm>();
            form->RememberPosition = form->RememberSize = false;
            form->SetChart(world->Chart.get());
            target.Prepare(*world, *form, subjects);
            form->show();
            QCoreApplication::processEvents();
            QPointer<QWidget> page = target.Open(*form);
            std::set<TPath> done;
            if (page) DriveEveryTab(form.get(), page, target.Name, done, counts);
            // What the fields took, at both ends, drawn.
            for (bool high : {false, true}) {
                if (!page) break;
                SetEveryField(page, high);
                world->Chart->Invalidate();
                (void)world->Chart->grab();
            }
            std::vector<TButtonPlace> buttons;
            std::set<TPath> seen;
            std::vector<TStep> route;
            if (page) CollectButtons(form.get(), page, route, buttons, seen);
            if (!target.Editor.empty()) {
                // Whether the target reached the editor its object names.
                std::unique_ptr<TEditorForm> sample = CreateEditorByName(target.Editor, nullptr);
                if (!sample || !Shown.Shown.count(typeid(*sample)))
                    std::printf("%s: %s not reached\n", target.Name.c_str(), target.Editor.c_str());
            }
            for (const TButtonPlace& place : buttons) {
                if (!tried.insert({target.Scope, place.Button}).second) continue;
                for (const TStep& step : place.Route)
                    if (auto* tabs = qobject_cast<QTabWidget*>(Find(form.get(), step.Tabs)))
                        ClickTabOf(tabs->tabBar(), step.Index);
                auto* b = qobject_cast<QAbstractButton*>(Find(form.get(), place.Button));
                if (!b || !b->isVisible() || !b->isEnabled()) continue;
                const std::string where = target.Name + " [" + place.Caption + "]";
                modals.Arm([&counts, where](QWidget* dialog) { DriveDialog(dialog, where, counts); });
                const int before = modals.Seen;
                b->click();
                QCoreApplication::processEvents();
                modals.Disarm();
                if (modals.Seen > before) ++counts.Dialogs;
            }
            QTest::keyClick(form.get(), Qt::Key_Escape);
            form.reset();
            counts.Draw = nullptr;
            world.reset();
            if (target.Setting) target.Setting(false);
        }
        std::printf("%d targets, %d dialogs, %d numeric fields, %d text fields, %d cases\n", counts.Targets,
                    counts.Dialogs, counts.Fields, counts.TextFields, counts.Cases);
        EXPECT_GT(counts.Fields, 0);
        return counts.TextFields;
    }

    TShownClasses Shown;
};

TEST_F(NumericFieldsGenerated, EveryFieldOfEveryRegisteredEditorAtItsEnds) {
    int textFields = RunTargets(PageTargets());
    textFields += RunTargets(SeriesTargets());
    textFields += RunTargets(ToolTargets());
    EXPECT_GT(textFields, 0);
}

// A chart of 100 points on the bottom and left axes, the bottom axis set by
// hand to a part of them.
std::unique_ptr<TChart> ScrolledChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(400, 300);
    auto* s = chart->CreateSeries<TLineSeries>();
    for (int i = 0; i < 100; ++i) s->AddPoint(i, i % 7);
    chart->BottomAxis().SetManualRange(10, 40);
    return chart;
}

// The chart scroll bar over the table of ranges, large changes, page sizes
// and starting positions: its page steps land where the held step lands
// (equal ends: one place), and the axis it scrolls stays finite.
TEST(ChartScrollBarBounds, PageStepsAndTheAxisAtTheEndsOfInt) {
    int cases = 0;
    for (bool attached : {false, true})
        for (const auto& [lo, hi] : bounds::kIntRanges)
            for (int large : bounds::kIntSteps)
                for (int pageSize : {0, 1, INT_MAX, INT_MIN}) {
                    auto chart = ScrolledChart();
                    TChartScrollBar bar;
                    bar.SetMinMax(lo, hi);
                    bar.SetLargeChange(large);
                    bar.SetPageSize(pageSize);
                    if (attached) bar.SetChart(chart.get());
                    for (int start : bounds::Starts(bar.minimum(), bar.maximum()))
                        for (int sign : {1, -1}) {
                            ++cases;
                            bar.SetPosition(start);
                            const int from = bar.Position();
                            bar.triggerAction(sign > 0 ? QAbstractSlider::SliderPageStepAdd
                                                       : QAbstractSlider::SliderPageStepSub);
                            const std::string where = std::to_string(lo) + ".." + std::to_string(hi) + ", large " +
                                                      std::to_string(large) + ", page " + std::to_string(pageSize) +
                                                      ", from " + std::to_string(from) + (attached ? ", attached" : "");
                            EXPECT_EQ(bar.Position(),
                                      bounds::Expected(from, bar.LargeChange(), sign, bar.minimum(), bar.maximum(),
                                                       bounds::TStep::Clamped, bounds::TEqualEnds::OneValue))
                                << where;
                            EXPECT_TRUE(std::isfinite(chart->BottomAxis().Minimum()) &&
                                        std::isfinite(chart->BottomAxis().Maximum()))
                                << where;
                        }
                    bar.SetInverted(true);
                    bar.RecalcPosition();
                    EXPECT_TRUE(bar.Position() >= bar.minimum() && bar.Position() <= bar.maximum());
                }
    std::printf("%d cases\n", cases);
}

}  // namespace
