// Tree mode of the chart editor: a tree of pages, series, axes, titles and
// tools replaces the tabs; selecting a node shows its page (or the part of a
// page) on the right.
#include "chart/axis/ChartAxes.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/tools/PlotCustomTool.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "charteditors/dialog/TitlePage.h"
#include "charteditors/dialog/ToolsPage.h"

#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace cb::charteditors {

using namespace cb::chart;

namespace {

// The node kind goes in UserRole and the object pointer in UserRole + 1; a null parent makes a
// top-level node.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, int kind, void* object) {
    auto* n = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    n->setData(0, Qt::UserRole, kind);
    n->setData(0, Qt::UserRole + 1, QVariant::fromValue(object));
    return n;
}

void* ObjectOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole + 1).value<void*>() : nullptr;
}

// Drops the mnemonic ampersands so the node text reads like the tab caption.
QString TabText(QTabWidget* tabs, QWidget* page) {
    return tabs->tabText(tabs->indexOf(page)).remove('&');
}

}  // namespace

// Tree mode is defined by the tree being shown; there is no separate flag.
bool TChartEditForm::TreeMode() const {
    return !Tree->isHidden();
}

void TChartEditForm::BuildTree() {
    TCustomChart* c = Chart();
    if (!c) return;
    Tree->show();
    // Only on the first build: the form widens by the tree width plus the splitter handle, so a
    // 500 px form becomes 626 px plus the handle; later builds keep the size.
    if (!FWidthBeforeTree) {
        // The tree comes in 126 pixels wide beside the pages as they were.
        constexpr int kTreeWidth = 126;
        FWidthBeforeTree = width();
        FTreeWidth = kTreeWidth;
        resize(kTreeWidth + FWidthBeforeTree + TreeSplitter->handleWidth(), height());
        TreeSplitter->setSizes({kTreeWidth, FWidthBeforeTree});
    }
    // The tree takes over page switching, so the main tab strip is hidden.
    MainPage->tabBar()->hide();
    // Keeps clearing and adding nodes from running TreeNodeChanged mid-build.
    FInTree = true;
    Tree->clear();
    FSeriesNode = Node(nullptr, Tree, TabText(SubPage, TabSeriesList), nkSubPage, TabSeriesList);
    RebuildSeriesNodes();
    auto* chartNode = Node(nullptr, Tree, TabText(MainPage, TabChart), nkChart, SubPage);
    // Index 0 is not listed under the chart node; hidden tabs are skipped.
    for (int i = 1; i < SubPage->count(); ++i) {
        if (!SubPage->isTabVisible(i)) continue;
        QWidget* page = SubPage->widget(i);
        QTreeWidgetItem* n = Node(chartNode, Tree, TabText(SubPage, page), nkSubPage, page);
        if (page == TabAxis) {
            // Paired by index with the six axes in the next array.
            const TPlotText names[6] = {TPlotText::txtLeftAxis,       TPlotText::txtRightAxis,
                                        TPlotText::txtTopAxis,        TPlotText::txtBottomAxis,
                                        TPlotText::txtDepthRightAxis, TPlotText::txtDepthTopAxis};
            TChartAxis* axes[6] = {&c->LeftAxis(),   &c->RightAxis(), &c->TopAxis(),
                                   &c->BottomAxis(), &c->DepthAxis(), &c->DepthTopAxis()};
            for (int a = 0; a < 6; ++a) Node(n, Tree, QString::fromStdString(PlotText(names[a])), nkAxis, axes[a]);
            // Custom axes are named by their index from 0, so the first one is "Custom0" with the
            // translated word.
            for (int a = 0; a < c->CustomAxes().Count(); ++a)
                Node(n, Tree, QString::fromStdString(PlotText(TPlotText::txtCustom)) + QString::number(a), nkAxis,
                     c->CustomAxes().AxisAt(a));
        } else if (page == TabTitle) {
            Node(n, Tree, QString::fromStdString(PlotText(TPlotText::txtTitle)), nkTitle,
                 static_cast<TChartTitle*>(&c->Title()));
            Node(n, Tree, "SubTitle", nkTitle, static_cast<TChartTitle*>(&c->SubTitle()));
            Node(n, Tree, QString::fromStdString(PlotText(TPlotText::txtFooter)), nkTitle,
                 static_cast<TChartTitle*>(&c->Foot()));
            Node(n, Tree, "SubFoot", nkTitle, static_cast<TChartTitle*>(&c->SubFoot()));
        }
    }
    FToolsNode = nullptr;
    // Only visible main pages get a top-level node, in this fixed order.
    for (QWidget* page : {TabData, TabTools, TabExport, TabPrint}) {
        if (!TabVisible(MainPage, page)) continue;
        QTreeWidgetItem* n = Node(nullptr, Tree, TabText(MainPage, page), nkMainPage, page);
        if (page == TabTools) {
            FToolsNode = n;
            for (TPlotCustomTool* t : c->Tools().Items())
                if (!t->Internal()) Node(n, Tree, QString::fromStdString(ToolDescription(*t)), nkTool, t);
        }
    }
    // The series node opens only for up to 10 series.
    FSeriesNode->setExpanded(c->NumberOfSeries() < 11);
    chartNode->setExpanded(true);
    FInTree = false;
    Tree->setCurrentItem(FSeriesNode);
    // Called directly, so the series page shows whether or not setCurrentItem triggers anything.
    TreeNodeChanged(FSeriesNode);
    Tree->setFocus();
}

void TChartEditForm::RebuildSeriesNodes() {
    if (!FSeriesNode) return;
    // The flag is restored rather than cleared because BuildTree calls this while the flag is
    // already set.
    const bool was = FInTree;
    FInTree = true;
    // A series node that was the current one stays current for its series.
    QTreeWidgetItem* current = Tree->currentItem();
    // Remembers the current series by pointer, so its rebuilt node becomes current again.
    void* shown = current && current->parent() == FSeriesNode ? ObjectOf(current) : nullptr;
    qDeleteAll(FSeriesNode->takeChildren());
    for (int i = 0; i < LBSeries->count(); ++i) {
        QTreeWidgetItem* n = Node(FSeriesNode, Tree, LBSeries->item(i)->text(), nkSeries, LBSeries->SeriesAtRow(i));
        if (shown && ObjectOf(n) == shown) Tree->setCurrentItem(n);
    }
    FInTree = was;
}

// True only when the nodes hold the same series in the same order as LBSeries.
bool TChartEditForm::SeriesNodesFollowList() const {
    if (!FSeriesNode || FSeriesNode->childCount() != LBSeries->count()) return false;
    for (int i = 0; i < LBSeries->count(); ++i)
        if (ObjectOf(FSeriesNode->child(i)) != LBSeries->SeriesAtRow(i)) return false;
    return true;
}

// With duplicate texts the first match in recursive order wins; null when none matches.
QTreeWidgetItem* TChartEditForm::FindNode(const QString& text) const {
    const QList<QTreeWidgetItem*> found = Tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Moves the tree to a page shown by other means; only page nodes can match, since other nodes hold
// axes, series, titles or tools.
void TChartEditForm::TreeFollows(QWidget* page) {
    if (!TreeMode() || FInTree || !page) return;
    QTreeWidgetItemIterator it(Tree);
    for (; *it; ++it)
        if (ObjectOf(*it) == page) {
            if (Tree->currentItem() != *it) {
                FInTree = true;
                Tree->setCurrentItem(*it);
                FInTree = false;
            }
            return;
        }
}

void TChartEditForm::TreeNodeChanged(QTreeWidgetItem* node) {
    // Nodes without an object are ignored.
    if (FInTree || !node || !ObjectOf(node)) return;
    FInTree = true;
    // Clears FInTree on every way out of the switch.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FInTree};
    void* object = ObjectOf(node);
    const int kind = node->data(0, Qt::UserRole).toInt();
    // The chart page shows its own tabs only for the Chart node.
    SubPage->tabBar()->setVisible(kind == nkChart);
    // The series list tab is offered inside the chart page for every node but Chart, unless that
    // page is hidden.
    if (!HiddenPages.count(cetSeriesList)) SubPage->setTabVisible(SubPage->indexOf(TabSeriesList), kind != nkChart);
    auto showSub = [this](QWidget* page) {
        MainPage->setCurrentWidget(TabChart);
        SubPage->setCurrentWidget(page);
        SubPageChanged(false);
    };
    switch (kind) {
    case nkMainPage:
        MainPage->setCurrentWidget(static_cast<QWidget*>(object));
        MainPageChanged(false);
        break;
    case nkSubPage:
        showSub(static_cast<QWidget*>(object));
        if (object == TabSeriesList && LBSeries->isVisible()) LBSeries->setFocus();
        break;
    case nkChart:
        MainPage->setCurrentWidget(TabChart);
        // Leaving the series list tab for General keeps the Chart node from showing the series
        // list.
        if (SubPage->currentWidget() == TabSeriesList) SubPage->setCurrentWidget(TabGeneral);
        SubPageChanged(false);
        break;
    case nkSeries:
        LBSeries->SelectSeries(static_cast<TChartSeries*>(object));
        MainPage->setCurrentWidget(TabSeries);
        MainPageChanged(false);
        break;
    case nkTool:
        MainPage->setCurrentWidget(TabTools);
        ShowToolsPage();
        FTools->SelectTool(static_cast<TPlotCustomTool*>(object));
        break;
    case nkAxis: {
        showSub(TabAxis);
        // A custom axis deleted since the tree was built is no longer one of
        // the chart's: its node is a name only.
        auto* axis = static_cast<TChartAxis*>(object);
        TCustomChart* c = Chart();
        // The node is checked against the chart's current axes before the axis page is pointed at
        // it.
        if (!c || c->Axes().IndexOf(axis) < 0) break;
        if (auto* page = dynamic_cast<TFormPlotAxis*>(PageEditor(cetAxis))) page->SetAxis(axis);
        break;
    }
    case nkTitle:
        showSub(TabTitle);
        if (auto* page = dynamic_cast<TFormPlotTitle*>(PageEditor(cetTitles)))
            page->SelectTitle(static_cast<TChartTitle*>(object));
        break;
    default:
        break;
    }
}

}  // namespace cb::charteditors
