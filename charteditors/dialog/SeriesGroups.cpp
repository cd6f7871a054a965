// Series groups of the chart editor: a check list of the chart's series
// groups beside the series list. Checking a group shows or hides its series,
// clicking one lists only its series, and series dragged from the list onto
// a group join it; "-" frees the chosen group.
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeriesList.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/ChartEditForm.h"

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
    TGroupsList(TChartEditForm* form, QWidget* parent) : QListWidget(parent), FForm(form) {
        setAcceptDrops(true);
        setDropIndicatorShown(false);
    }

    // Narrow beside the series list, which takes the room that is left.
    QSize sizeHint() const override { return {100, QListWidget::sizeHint().height()}; }

protected:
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
        const int entry = indexAt(e->position().toPoint()).row();
        if (FForm->CanDropSeriesOnGroup(Dragged(e), entry))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        const int entry = indexAt(e->position().toPoint()).row();
        if (TChartSeries* s = Dragged(e); s && entry >= 0) FForm->DropSeriesOnGroup(s, entry);
        e->setDropAction(Qt::CopyAction);  // the series list keeps its row
        e->accept();
    }

private:
    TChartEditForm* FForm;  // owner
};

}  // namespace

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
        if (!Groups->currentItem()) return;
        QString name = Groups->currentItem()->text();
        if (AskText(QString::fromStdString(PlotText(TPlotText::txtChangeGroupName)),
                    QString::fromStdString(PlotText(TPlotText::txtGroupName)), name))
            RenameGroup(name.toStdString());
    });
    connect(BDeleteGroup, &QPushButton::clicked, this, [this] { DeleteGroup(); });
}

void TChartEditForm::FillGroups() {
    if (!(Options & ceGroups) || !Chart()) return;
    TChartSeriesList& list = Chart()->SeriesList();
    const int remembered = std::max(0, Groups->currentRow());
    FFillingGroups = true;
    Groups->clear();
    auto add = [this](const QString& text, Qt::CheckState state) {
        auto* item = new QListWidgetItem(text, Groups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(state);
    };
    if (Options & ceGroupAll)
        add(QString::fromStdString(PlotText(TPlotText::txtAll)),
            list.EverySeriesActive() ? Qt::Checked : Qt::Unchecked);
    for (int g = 0; g < list.GroupCount(); ++g) {
        const TSeriesGroupActive a = list.GroupAt(g)->Active();
        add(QString::fromStdString(list.GroupAt(g)->Name), a == gaYes  ? Qt::Checked
                                                           : a == gaNo ? Qt::Unchecked
                                                                       : Qt::PartiallyChecked);
    }
    if (Groups->count() > 0) Groups->setCurrentRow(std::min(remembered, Groups->count() - 1));
    FFillingGroups = false;
    GroupsClicked();
}

void TChartEditForm::GroupsClicked() {
    const int entry = Groups->currentRow();
    const bool isGroup =
        Chart() && entry >= GroupOffset() && entry - GroupOffset() < Chart()->SeriesList().GroupCount();
    if (isGroup) {
        const int index = entry - GroupOffset();
        const TSeriesGroup* group = Chart()->SeriesList().GroupAt(index);
        // guarded: group is followed only while the chart still holds it at its place
        LBSeries->Filter = [this, group, index](const TChartSeries* s) {
            TCustomAxisPanel* chart = Chart();
            const bool there =
                chart && index < chart->SeriesList().GroupCount() && chart->SeriesList().GroupAt(index) == group;
            return there && group->Series.IndexOf(s) >= 0;
        };
    } else {
        LBSeries->Filter = nullptr;
    }
    LBSeries->FillSeries(LBSeries->SelectedSeries());
    BDeleteGroup->setEnabled(isGroup);
    BRenameGroup->setEnabled(isGroup);
    RefreshButtons();
}

void TChartEditForm::GroupCheckChanged(QListWidgetItem* item) {
    if (!Chart()) return;
    TChartSeriesList& list = Chart()->SeriesList();
    const int entry = Groups->row(item);
    if (entry < GroupOffset()) {
        list.SetEverySeriesActive(item->checkState() == Qt::Checked);
        FillGroups();
    } else if (entry - GroupOffset() < list.GroupCount()) {
        const Qt::CheckState s = item->checkState();
        list.GroupAt(entry - GroupOffset())->SetActive(s == Qt::Checked ? gaYes : s == Qt::Unchecked ? gaNo : gaSome);
        if (GroupOffset() > 0) {
            FFillingGroups = true;
            Groups->item(0)->setCheckState(list.EverySeriesActive() ? Qt::Checked : Qt::Unchecked);
            FFillingGroups = false;
        }
    }
    LBSeries->viewport()->update();
    RefreshButtons();
}

void TChartEditForm::AddGroup(const std::string& name) {
    if (!Chart()) return;
    Chart()->SeriesList().NewSeriesGroup(name);
    FillGroups();
    Groups->setCurrentRow(Groups->count() - 1);
}

void TChartEditForm::RenameGroup(const std::string& name) {
    const int g = Groups->currentRow() - GroupOffset();
    if (!Chart() || g < 0 || g >= Chart()->SeriesList().GroupCount()) return;
    Chart()->SeriesList().GroupAt(g)->Name = name;
    FillGroups();
}

void TChartEditForm::DeleteGroup() {
    const int g = Groups->currentRow() - GroupOffset();
    if (!Chart() || g < 0 || g >= Chart()->SeriesList().GroupCount()) return;
    const cb::desktop::TWidgetAlive<TChartEditForm> alive(this);
    if (!ConfirmDelete(Groups->currentItem()->text().toStdString(), Groups) || !alive) return;
    // The chart, or the group, may have gone while the question was up.
    if (!Chart() || g >= Chart()->SeriesList().GroupCount()) return FillGroups();
    Chart()->SeriesList().DeleteSeriesGroup(g);
    FillGroups();
}

bool TChartEditForm::CanDropSeriesOnGroup(TChartSeries* series, int entry) const {
    if (!Chart() || !series || entry < 0 || entry >= Groups->count()) return false;
    if (entry < GroupOffset()) return true;
    const int g = entry - GroupOffset();
    return g < Chart()->SeriesList().GroupCount() && Chart()->SeriesList().GroupAt(g)->Series.IndexOf(series) < 0;
}

void TChartEditForm::DropSeriesOnGroup(TChartSeries* series, int entry) {
    if (!Chart() || !series || entry < 0 || entry >= Groups->count()) return;
    TChartSeriesList& list = Chart()->SeriesList();
    const int target = entry - GroupOffset();
    // The chart's groups may have changed since the list was filled.
    if (target >= list.GroupCount()) return FillGroups();
    if (target >= 0) {
        TSeriesGroup* group = list.GroupAt(target);
        if (group->Series.IndexOf(series) >= 0) return;  // already there: nothing at all
        group->Series.Add(series);
    }
    // A drag moves the series out of the group shown before.
    const int shown = Groups->currentRow() - GroupOffset();
    if (shown >= 0 && shown < list.GroupCount() && shown != target) list.GroupAt(shown)->Series.Remove(series);
    FillGroups();
    Groups->setCurrentRow(entry);
}

}  // namespace cb::charteditors
