// Series groups of the chart editor: a check list of the chart's series
// groups beside the series list. Checking a group shows or hides its series,
// clicking one lists only its series, and series dragged from the list onto
// a group join it; "-" frees the chosen group.
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeriesList.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "platform/desktop/FreeableWidget.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// The groups list: takes series dragged from a series list box.
class TGroupsList : public QListWidget {
public:
    // Takes drops but hides Qt's insertion marker, since a drop lands on an entry rather than
    // between entries.
    TGroupsList(TChartEditForm* form, QWidget* parent) : QListWidget(parent), FForm(form) {
        setAcceptDrops(true);
        setDropIndicatorShown(false);
    }

    // Narrow beside the series list, which takes the room that is left.
    QSize sizeHint() const override { return {100, QListWidget::sizeHint().height()}; }

protected:
    // The dragged series is the one selected in the source list box; it is null when the drag came
    // from any other widget.
    TChartSeries* Dragged(QDropEvent* e) const {
        auto* source = dynamic_cast<TChartListBox*>(e->source());
        return source ? source->SelectedSeries() : nullptr;
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (dynamic_cast<TChartListBox*>(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        // indexAt gives row -1 below the last entry, and CanDropSeriesOnGroup refuses a negative
        // entry.
        const int entry = indexAt(e->position().toPoint()).row();
        if (FForm->CanDropSeriesOnGroup(Dragged(e), entry))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        const int entry = indexAt(e->position().toPoint()).row();
        // A drop on empty space changes nothing but is still accepted.
        if (TChartSeries* s = Dragged(e); s && entry >= 0) FForm->DropSeriesOnGroup(s, entry);
        e->setDropAction(Qt::CopyAction);  // the series list keeps its row
        e->accept();
    }

private:
    TChartEditForm* FForm;  // owner
};

}  // namespace

// The panel starts hidden. Both list signals are ignored while FFillingGroups is set, so
// rebuilding the list never counts as a click or a check change.
void TChartEditForm::BuildGroups() {
    PanelGroups = new QWidget(TabSeriesList);
    PanelGroups->setObjectName("PanelGroups");
    auto* l = new QVBoxLayout(PanelGroups);
    l->setContentsMargins(0, 0, 0, 0);
    Groups = new TGroupsList(this, PanelGroups);
    Groups->setObjectName("Groups");
    l->addWidget(Groups);
    PanelGroups->hide();
    connect(Groups, &QListWidget::currentRowChanged, this, [this] {
        if (!FFillingGroups) GroupsClicked();
    });
    connect(Groups, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!FFillingGroups) GroupCheckChanged(item);
    });
    connect(BAddGroup, &QPushButton::clicked, this, [this] {
        QString name;
        if (AskText(QString::fromStdString(PlotText(TPlotText::txtAddNewGroup)),
                    QString::fromStdString(PlotText(TPlotText::txtGroupName)), name))
            AddGroup(name.toStdString());
    });
    connect(BRenameGroup, &QPushButton::clicked, this, [this] {
        TSeriesGroup* group = EntryGroup(Groups->currentRow());
        if (!group) return ForgetGoneEntry();
        // Watches the group while the question is modal; it reads as empty if the group is freed
        // meanwhile.
        const cb::rtl::TObjectRef<TSeriesGroup> asked(group);
        QString name = Groups->currentItem()->text();
        const cb::desktop::TWidgetAlive<TChartEditForm> alive(this);
        if (!AskText(QString::fromStdString(PlotText(TPlotText::txtChangeGroupName)),
                     QString::fromStdString(PlotText(TPlotText::txtGroupName)), name) ||
            !alive)
            return;
        // The group may have gone, or the list changed, while the question was up.
        if (!asked || EntryGroup(Groups->currentRow()) != asked.Get()) return FillGroups();
        RenameGroup(name.toStdString());
    });
    connect(BDeleteGroup, &QPushButton::clicked, this, [this] { DeleteGroup(); });
}

// Rebuilds the list as an optional "(all)" entry followed by the chart's groups in list order.
// Subtracting GroupOffset() from a row gives the index into FGroupEntries. A current row of -1 is
// remembered as 0, and the same row is chosen again, clamped to the new end. Example: row 3 of 4,
// after one group goes, becomes row 2.
void TChartEditForm::FillGroups() {
    if (!(Options & ceGroups) || !Chart()) return;
    TChartSeriesList& list = Chart()->SeriesList();
    const int remembered = std::max(0, Groups->currentRow());
    FFillingGroups = true;
    Groups->clear();
    FGroupEntries.clear();
    // This fill does the work of any queued refill, which sees the cleared flag and does nothing.
    FGroupsRefillPosted = false;
    auto add = [this](const QString& text, Qt::CheckState state) {
        auto* item = new QListWidgetItem(text, Groups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(state);
    };
    if (Options & ceGroupAll)
        add(QString::fromStdString(PlotText(TPlotText::txtAll)),
            list.EverySeriesActive() ? Qt::Checked : Qt::Unchecked);
    for (int g = 0; g < list.GroupCount(); ++g) {
        TSeriesGroup* group = list.GroupAt(g);
        const TSeriesGroupActive a = group->Active();
        add(QString::fromStdString(group->Name), a == gaYes  ? Qt::Checked
                                                 : a == gaNo ? Qt::Unchecked
                                                             : Qt::PartiallyChecked);
        // Each entry holds a reference that calls GroupWent when its group is freed, so the list
        // is refilled instead of pointing at it.
        auto entry = std::make_unique<cb::rtl::TObjectRef<TSeriesGroup>>(group);
        entry->OnGone = [this] { GroupWent(); };  // part: the reference is the form's, freed with it
        FGroupEntries.push_back(std::move(entry));
    }
    if (Groups->count() > 0) Groups->setCurrentRow(std::min(remembered, Groups->count() - 1));
    FFillingGroups = false;
    GroupsClicked();
}

// Gives null for the "(all)" row, for a row out of range, and for a group that was freed or is no
// longer in the chart's list, even if its object still lives.
TSeriesGroup* TChartEditForm::EntryGroup(int entry) const {
    const int g = entry - GroupOffset();
    if (!Chart() || g < 0 || std::size_t(g) >= FGroupEntries.size()) return nullptr;
    TSeriesGroup* group = FGroupEntries[std::size_t(g)]->Get();
    const TChartSeriesList& list = Chart()->SeriesList();
    for (int i = 0; group && i < list.GroupCount(); ++i)
        if (list.GroupAt(i) == group) return group;
    return nullptr;
}

// Coalesces refills: several groups going at once post a single queued FillGroups. It runs later,
// outside the caller's stack, and does nothing if the form is gone or a fill already ran.
void TChartEditForm::GroupWent() {
    if (FGroupsRefillPosted) return;
    FGroupsRefillPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FGroupsRefillPosted || cb::desktop::IsGone(this)) return;
            FGroupsRefillPosted = false;
            FillGroups();
        },
        Qt::QueuedConnection);
}

void TChartEditForm::GroupsClicked() {
    const int entry = Groups->currentRow();
    TSeriesGroup* group = EntryGroup(entry);
    if (group) {
        // The filter holds its own shared reference, so once the group is freed it shows no series
        // rather than reading a freed group.
        LBSeries->Filter = [held = std::make_shared<cb::rtl::TObjectRef<TSeriesGroup>>(group)](const TChartSeries* s) {
            const TSeriesGroup* shown = held->Get();
            return shown && shown->Series.IndexOf(s) >= 0;
        };
    } else {
        LBSeries->Filter = nullptr;
        // The current row is a group entry whose group went, so a refill is posted.
        if (entry >= GroupOffset() && entry < Groups->count()) GroupWent();
    }
    LBSeries->FillSeries(LBSeries->SelectedSeries());
    BDeleteGroup->setEnabled(group != nullptr);
    BRenameGroup->setEnabled(group != nullptr);
    RefreshButtons();
}

void TChartEditForm::GroupCheckChanged(QListWidgetItem* item) {
    if (!Chart()) return;
    TChartSeriesList& list = Chart()->SeriesList();
    const int entry = Groups->row(item);
    // The "(all)" row switches every series, which changes each group's state, so the whole list
    // is refilled.
    if (entry < GroupOffset()) {
        list.SetEverySeriesActive(item->checkState() == Qt::Checked);
        FillGroups();
    } else if (TSeriesGroup* group = EntryGroup(entry)) {
        const Qt::CheckState s = item->checkState();
        // A partly checked box sets gaSome, matching how FillGroups shows a mixed group.
        group->SetActive(s == Qt::Checked ? gaYes : s == Qt::Unchecked ? gaNo : gaSome);
        if (GroupOffset() > 0) {
            // Updates "(all)" with the flag set, so this setCheckState does not re-enter through
            // itemChanged.
            FFillingGroups = true;
            Groups->item(0)->setCheckState(list.EverySeriesActive() ? Qt::Checked : Qt::Unchecked);
            FFillingGroups = false;
        }
    } else {
        // The entry's group went: nothing to switch; the list follows.
        GroupWent();
    }
    LBSeries->viewport()->update();
    RefreshButtons();
}

void TChartEditForm::AddGroup(const std::string& name) {
    if (!Chart()) return;
    Chart()->SeriesList().NewSeriesGroup(name);
    FillGroups();
    // The new group is appended last, so the last row is made current.
    Groups->setCurrentRow(Groups->count() - 1);
}

// An entry whose group went (or "(all)"): the list is filled again with
// "(all)" current, not a neighbour the person did not pick.
void TChartEditForm::ForgetGoneEntry() {
    if (Groups->count() > 0) Groups->setCurrentRow(0);
    FillGroups();
}

void TChartEditForm::RenameGroup(const std::string& name) {
    TSeriesGroup* group = EntryGroup(Groups->currentRow());
    if (!group) return ForgetGoneEntry();
    group->Name = name;
    FillGroups();
}

void TChartEditForm::DeleteGroup() {
    TSeriesGroup* group = EntryGroup(Groups->currentRow());
    if (!group) return ForgetGoneEntry();
    const cb::rtl::TObjectRef<TSeriesGroup> asked(group);
    const cb::desktop::TWidgetAlive<TChartEditForm> alive(this);
    // ConfirmDelete is modal, so the form, the chart or the group may go before it returns.
    if (!ConfirmDelete(group->Name, Groups) || !alive) return;
    // The chart, or the group, may have gone while the question was up.
    if (!Chart()) return FillGroups();
    TChartSeriesList& list = Chart()->SeriesList();
    // Looks the group up again by identity, since its index may have shifted meanwhile; a freed
    // group deletes nothing.
    for (int g = 0; asked && g < list.GroupCount(); ++g)
        if (list.GroupAt(g) == asked.Get()) {
            list.DeleteSeriesGroup(g);
            break;
        }
    FillGroups();
}

bool TChartEditForm::CanDropSeriesOnGroup(TChartSeries* series, int entry) const {
    if (!Chart() || !series || entry < 0 || entry >= Groups->count()) return false;
    // The "(all)" entry always takes a drop; the drop then only takes the series out of the group
    // shown.
    if (entry < GroupOffset()) return true;
    const TSeriesGroup* group = EntryGroup(entry);
    return group && group->Series.IndexOf(series) < 0;
}

// Example: while group A is shown, a series dropped on B is added to B and removed from A. Dropped
// on "(all)", it only leaves A. While "(all)" is shown, it only joins B.
void TChartEditForm::DropSeriesOnGroup(TChartSeries* series, int entry) {
    if (!Chart() || !series || entry < 0 || entry >= Groups->count()) return;
    // The groups the entries show, which may have gone since the list was filled.
    TSeriesGroup* target = EntryGroup(entry);
    const int shownEntry = Groups->currentRow();
    TSeriesGroup* shown = EntryGroup(shownEntry);
    // If either the target row or the shown row names a group that went, nothing moves and the
    // list is rebuilt.
    if ((entry >= GroupOffset() && !target) || (shownEntry >= GroupOffset() && !shown)) return FillGroups();
    if (target) {
        if (target->Series.IndexOf(series) >= 0) return;  // already there: nothing at all
        target->Series.Add(series);
    }
    // A drag moves the series out of the group shown before.
    if (shown && shown != target) shown->Series.Remove(series);
    FillGroups();
    // The target entry becomes current, so the series list then shows the group the series joined.
    Groups->setCurrentRow(entry);
}

}  // namespace cb::charteditors
