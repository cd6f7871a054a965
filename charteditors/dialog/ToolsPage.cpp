/*
 * Builds the modal tools gallery and the Tools page of the chart editor, and both paint their
 * entries through one delegate that draws a class picture beside the text. The gallery makes a
 * throwaway sample of each registered tool class to sort it onto its Series, Axis or Other tab and
 * keeps the class pointer on the entry. The page lists the chart's non-internal tools with each
 * tool pointer on its entry, and selecting one runs ListClick, which swaps the embedded tool
 * editor. The row-change handler ignores rows the code sets itself under a TFilling scope. Watches
 * on the listed tools and on the edited tool drop entries and the editor when a tool is freed
 * elsewhere, and every outside handler is followed by checks that the page and tool still exist.
 */
#include "charteditors/dialog/ToolsPage.h"

#include "chart/component/CustomChart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"
#include "charteditors/common/EditorHelpers.h"
#include "charteditors/common/EditorRegistry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ObjectRef.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace cb::charteditors {

using namespace cb::chart;

namespace {
// Holds a void*: a tool pointer on the page's entries, a TToolClass pointer (stored as const
// void*) on the gallery's entries.
constexpr int kObjectRole = Qt::UserRole;

// A two-name string list read by TToolEntryDelegate to find the entry's picture.
constexpr int kIconRole = Qt::UserRole + 2;

// Only meaningful for entries of the page's list; a null item gives null.
TPlotCustomTool* ToolOf(const QListWidgetItem* item) {
    return item ? static_cast<TPlotCustomTool*>(item->data(kObjectRole).value<void*>()) : nullptr;
}

// The picture of a tool class: its own, else its parent class'.
std::string ParentClassName(const TPlotCustomTool& tool) {
    // The series check runs first, so a tool passing both casts is treated as a series tool here.
    if (dynamic_cast<const TPlotCustomToolSeries*>(&tool)) return "TPlotCustomToolSeries";
    if (dynamic_cast<const TPlotCustomToolAxis*>(&tool)) return "TPlotCustomToolAxis";
    return "TPlotCustomTool";
}

// Stores the registered class name and the parent-class name; the delegate hands both to
// LoadSeriesClassBitmap.
void SetIconNames(QListWidgetItem* item, const TPlotCustomTool& tool) {
    item->setData(kIconRole, QStringList{QString::fromStdString(ToolClassName(tool)),
                                         QString::fromStdString(ParentClassName(tool))});
}

// An entry of the tools lists: its class' picture, then its text.
class TToolEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background follows the selection state; the picture, when both names are present and a
    // bitmap loads, goes 2 px in and 1 px down, and the text always starts 22 px in, so an entry
    // without a picture keeps an empty gap.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
        const QStringList names = index.data(kIconRole).toStringList();
        cb::gfx::TBitmap icon;
        if (names.size() == 2 && LoadSeriesClassBitmap(names[0].toStdString(), names[1].toStdString(), icon)) {
            cb::gfx::TCanvas canvas(painter);
            const int x = r.left() + 2, y = r.top() + 1;
            icon.Draw(canvas, TRect{x, y, x + icon.Width(), y + icon.Height()});
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(QRect(r.left() + 22, r.top() + 2, r.width() - 22, r.height() - 2),
                          Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
    // A 22 px picture column, the text width and 4 px of slack, at a fixed height of 18; text 60
    // px wide gives 86 x 18.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {22 + option.fontMetrics.horizontalAdvance(index.data().toString()) + 4, 18};
    }
};
}  // namespace

// typeid of a polymorphic reference gives the most derived type, so only a class registered under
// its exact type matches; a subclass of a registered class yields an empty name.
std::string ToolClassName(const TPlotCustomTool& tool) {
    for (int i = 0; i < ToolTypes().Count(); ++i)
        if (ToolTypes().GetItem(i)->Type == std::type_index(typeid(tool))) return ToolTypes().GetItem(i)->Name;
    return {};
}

std::string ToolDescription(const TPlotCustomTool& tool) {
    // The class name fallback can itself be empty for an unregistered class.
    std::string d = tool.DescriptionText();
    return d.empty() ? ToolClassName(tool) : d;
}

// --- gallery ---

TPlotToolsGallery::TPlotToolsGallery(QWidget* owner) : QDialog(owner) {
    setObjectName("PlotToolsGallery");
    setWindowTitle("Chart Tools Gallery");
    auto* l = new QVBoxLayout(this);
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName("TabControl1");
    // Tab order 0 Series, 1 Axis, 2 Other is the index FillList filters on.
    TabControl1->addTab(QString::fromStdString(PlotText(TPlotText::txtSeries)));
    TabControl1->addTab("Axis");
    TabControl1->addTab(QString::fromStdString(PlotText(TPlotText::txtOther)));
    l->addWidget(TabControl1);
    LBTool = new QListWidget(this);
    LBTool->setObjectName("LBTool");
    // Rows appear in text order, not registration order; SelectedClass reads the stored pointer,
    // so the order does not matter.
    LBTool->setSortingEnabled(true);
    LBTool->setItemDelegate(new TToolEntryDelegate(LBTool));
    l->addWidget(LBTool, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    BOk = new QPushButton("&Add", this);
    BOk->setObjectName("BOk");
    BOk->setDefault(true);
    BCan = new QPushButton("Cancel", this);
    BCan->setObjectName("BCan");
    buttons->addWidget(BOk);
    buttons->addWidget(BCan);
    l->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCan, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBTool, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Each tab switch rebuilds the list for the new tab.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { FillList(); });
    resize(300, 320);
    FillList();
    ApplyTranslationHook(this);
}

// Each class yields one sample tool, freed at the end of its iteration, used only for its kind,
// description and picture names.
void TPlotToolsGallery::FillList() {
    LBTool->clear();
    const int tab = TabControl1->currentIndex();
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        const TToolClass* c = ToolTypes().GetItem(i);
        const std::unique_ptr<TPlotCustomTool> sample = c->Create();
        const bool series = dynamic_cast<TPlotCustomToolSeries*>(sample.get()) != nullptr;
        const bool axis = dynamic_cast<TPlotCustomToolAxis*>(sample.get()) != nullptr;
        // Tab 0 keeps series tools, tab 1 axis tools, tab 2 tools that are neither; any other
        // index keeps every class.
        if ((tab == 0 && !series) || (tab == 1 && !axis) || (tab == 2 && (series || axis))) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(ToolDescription(*sample)), LBTool);
        item->setData(kObjectRole, QVariant::fromValue(static_cast<const void*>(c)));
        SetIconNames(item, *sample);
    }
    // Preselects the first row so Add works without a click; an empty tab leaves no current row
    // and SelectedClass gives null.
    if (LBTool->count() > 0) LBTool->setCurrentRow(0);
}

const TToolClass* TPlotToolsGallery::SelectedClass() const {
    const QListWidgetItem* item = LBTool->currentItem();
    return item ? static_cast<const TToolClass*>(item->data(kObjectRole).value<const void*>()) : nullptr;
}

// --- tools page ---

TFormPlotTools::TFormPlotTools(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotTools");
    auto* l = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    BAdd = new QPushButton("&Add...", this);
    BAdd->setObjectName("BAdd");
    BDelete = new QPushButton("&Delete", this);
    BDelete->setObjectName("BDelete");
    CBActive = new QCheckBox("A&ctive", this);
    CBActive->setObjectName("CBActive");
    BMoveUp = new QToolButton(this);
    BMoveUp->setObjectName("BMoveUp");
    BMoveUp->setArrowType(Qt::UpArrow);
    BMoveDown = new QToolButton(this);
    BMoveDown->setObjectName("BMoveDown");
    BMoveDown->setArrowType(Qt::DownArrow);
    for (QWidget* w : {static_cast<QWidget*>(BAdd), static_cast<QWidget*>(BDelete), static_cast<QWidget*>(BMoveUp),
                       static_cast<QWidget*>(BMoveDown), static_cast<QWidget*>(CBActive)})
        top->addWidget(w);
    top->addStretch(1);
    l->addLayout(top);
    auto* row = new QHBoxLayout();
    LBTools = new QListWidget(this);
    LBTools->setObjectName("LBTools");
    // Fixed width with no horizontal scrolling: long descriptions are cut at the edge.
    LBTools->setFixedWidth(120);
    LBTools->setItemDelegate(new TToolEntryDelegate(LBTools));
    LBTools->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelToolEditor = new QWidget(this);
    PanelToolEditor->setObjectName("PanelToolEditor");
    auto* pl = new QVBoxLayout(PanelToolEditor);
    pl->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LBTools);
    row->addWidget(PanelToolEditor, 1);
    l->addLayout(row, 1);

    // The default chooser runs the gallery modally and returns null on Cancel or when no entry was
    // current.
    ChooseToolClass = [this]() -> const TToolClass* {
        TModalDialog<TPlotToolsGallery> gallery(EditorDialogOwner(this));
        if (!gallery.Exec(this)) return nullptr;
        return gallery->SelectedClass();
    };
    // Rows set by the page itself under TFilling do not open an editor.
    connect(LBTools, &QListWidget::currentRowChanged, this, [this] {
        if (!Filling()) ListClick();
    });
    connect(BAdd, &QPushButton::clicked, this, [this] {
        if (!Chart()) return;
        const TToolClass* c = ChooseToolClass ? cb::rtl::CallOut(ChooseToolClass) : nullptr;
        // The gallery's loop (or a caller's answer) may have freed the page.
        if (c && !Gone()) AddTool(*c);
    });
    connect(BDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    // Writes straight to the selected tool, except while ListClick loads the box under TFilling.
    connect(CBActive, &QCheckBox::toggled, this, [this](bool on) {
        if (TPlotCustomTool* t = SelectedTool(); t && !Filling()) t->SetActive(on);
    });
    connect(BMoveUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(BMoveDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    // A watched tool's freeing reports only its address; the edited tool's freeing drops the
    // editor.
    FListed.OnGone = [this](const void* tool) { ToolGone(tool); };
    FEditorTool.OnGone = [this] { FreeEditor(); };
}

// The callbacks are cleared first so a watch firing during teardown cannot reach back into the
// half-destroyed page.
TFormPlotTools::~TFormPlotTools() {
    FListed.OnGone = nullptr;
    FEditorTool.OnGone = nullptr;
    FreeEditor();
}

TCustomChart* TFormPlotTools::Chart() const {
    return Edited().As<TCustomChart>();
}

TPlotCustomTool* TFormPlotTools::SelectedTool() const {
    return ToolOf(LBTools->currentItem());
}

// ListClick is called directly because setCurrentRow(0) emits no change when row 0 was already
// current.
void TFormPlotTools::FormShow() {
    if (!Chart()) return;
    FillList();
    if (LBTools->count() > 0) {
        LBTools->setCurrentRow(0);
        ListClick();
    }
    ApplyTranslationHook(this);
}

// Does not free the editor; only the listed tools are watched afterwards, since FListed is cleared
// and refilled with them.
void TFormPlotTools::FillList() {
    TFilling filling(*this);
    LBTools->clear();
    FListed.Clear();
    TCustomChart* c = Chart();
    if (c)
        for (TPlotCustomTool* t : c->Tools().Items()) {
            if (t->Internal()) continue;
            auto* item = new QListWidgetItem(QString::fromStdString(ToolDescription(*t)), LBTools);
            item->setData(kObjectRole, QVariant::fromValue(static_cast<void*>(t)));
            SetIconNames(item, *t);
            FListed.Watch(t);
        }
    CBActive->setEnabled(LBTools->count() > 0);
    BDelete->setEnabled(LBTools->count() > 0);
    UpdateMoveButtons();
}

// Only the address is compared, since the tool is already being freed; the scan runs backwards so
// removing an entry does not shift rows still to be checked.
void TFormPlotTools::ToolGone(const void* tool) {
    if (tool == static_cast<const void*>(FEditorTool.Get())) FreeEditor();
    {
        TFilling filling(*this);
        for (int i = LBTools->count() - 1; i >= 0; --i)
            if (ToolOf(LBTools->item(i)) == tool) {
                // Nothing stays selected: the next entry is the user's choice.
                const bool current = i == LBTools->currentRow();
                delete LBTools->takeItem(i);
                if (current) LBTools->setCurrentRow(-1);
            }
    }
    CBActive->setEnabled(LBTools->count() > 0);
    BDelete->setEnabled(LBTools->count() > 0);
    UpdateMoveButtons();
    // Called after the list and buttons are updated, so the handler sees the list without the
    // tool.
    cb::rtl::CallOut(OnToolGone, tool);
}

// The chart's count includes internal tools, which the list leaves out, so with any internal tool
// present this refills and resets to row 0 each time.
void TFormPlotTools::RefreshList() {
    TCustomChart* c = Chart();
    if (c && c->Tools().Count() != LBTools->count()) {
        FillList();
        if (LBTools->count() > 0) LBTools->setCurrentRow(0);
    }
    if (LBTools->currentItem()) ListClick();
}

// Linear scan by pointer; the row change is under TFilling, so no ListClick runs.
bool TFormPlotTools::PutCurrentOn(TPlotCustomTool* tool) {
    for (int i = 0; i < LBTools->count(); ++i)
        if (ToolOf(LBTools->item(i)) == tool) {
            TFilling filling(*this);
            LBTools->setCurrentRow(i);
            return true;
        }
    return false;
}

void TFormPlotTools::SelectTool(TPlotCustomTool* tool) {
    if (PutCurrentOn(tool)) ListClick();
}

// Also ends the watch on the edited tool, so a later freeing of that tool no longer touches the
// page.
void TFormPlotTools::FreeEditor() {
    delete FEditor;
    FEditor = nullptr;
    FEditorTool = nullptr;
}

void TFormPlotTools::ListClick() {
    TPlotCustomTool* t = SelectedTool();
    if (!t) {
        UpdateMoveButtons();
        return;
    }
    // An editor with work it must not lose stays, and its tool stays selected.
    if (TPlotCustomTool* kept = FEditor ? FEditor->Edited().As<TPlotCustomTool>() : nullptr;
        kept && !FEditor->CloseQuery()) {
        PutCurrentOn(kept);
        UpdateMoveButtons();
        return;
    }
    {
        TFilling filling(*this);
        CBActive->setChecked(t->Active());
    }
    // The old editor goes before the new one is made, so only one sits in the panel.
    FreeEditor();
    // A tool whose editor class name is not registered leaves the panel empty.
    if (std::unique_ptr<TEditorForm> editor = CreateEditorByName(t->EditorClassName(), PanelToolEditor)) {
        EmbedFormWithObject(editor.get(), PanelToolEditor, TEditedObject::Element(t));
        PanelToolEditor->layout()->addWidget(editor.get());
        // The page now owns the editor through FEditor; FreeEditor deletes it.
        FEditor = editor.release();
        FEditorTool = t;
    }
    UpdateMoveButtons();
}

// Returns null without a chart; otherwise the tool named uniquely among the chart's tools,
// starting from "ChartTool".
TPlotCustomTool* TFormPlotTools::AddTool(const TToolClass& toolClass) {
    TCustomChart* c = Chart();
    if (!c) return nullptr;
    std::unique_ptr<TPlotCustomTool> made = toolClass.Create();
    TPlotCustomTool* tool = made.release();
    c->Tools().AddTool(tool);  // the chart's tools own it from now on
    tool->SetName(MakeUniqueComponentName(
        [c, tool](const std::string& name) {
            for (TPlotCustomTool* t : c->Tools().Items())
                if (t != tool && t->Name() == name) return true;
            return false;
        },
        "ChartTool"));
    // The handler may free the tool, or the page.
    const cb::rtl::TObjectRef<TPlotCustomTool> added(tool);
    cb::rtl::CallOut(OnToolAdded, tool);
    if (Gone()) return added.Get();
    FillList();
    // The last row is made current on the expectation that the new tool is listed last; this row
    // change is not under TFilling, so ListClick opens its editor.
    LBTools->setCurrentRow(LBTools->count() - 1);
    LBTools->setFocus();
    return added.Get();
}

void TFormPlotTools::DeleteSelected() {
    TPlotCustomTool* t = SelectedTool();
    if (!t) return;
    // The tool (or the page) may go while the question is up.
    TObjectGuard held;
    held.SetElement(t);
    const cb::desktop::TWidgetAlive<TFormPlotTools> alive(this);
    if (!ConfirmDelete(ToolDescription(*t), this) || !alive || !held.As<TPlotCustomTool>()) return;
    // Taken before the handler, which may change the list.
    const int index = LBTools->currentRow();
    cb::rtl::CallOut(OnToolDeleted, t);
    // The handler may have freed the tool, or the page.
    if (!alive) return;
    // The editor works on the tool: it goes first.
    FreeEditor();
    // Deleted only when the guard still sees it, since the handler may already have freed it.
    if (held.As<TPlotCustomTool>()) delete t;
    FillList();
    {
        TFilling filling(*this);
        // Deleting row 3 of 5 makes row 2 current; deleting row 0 or 1 makes the last remaining
        // row current.
        if (index >= 2)
            LBTools->setCurrentRow(index - 1);
        else if (LBTools->count() > 0)
            LBTools->setCurrentRow(LBTools->count() - 1);
    }
    BDelete->setEnabled(LBTools->currentItem() != nullptr);
    if (BDelete->isEnabled()) ListClick();
}

// by is -1 (up) or 1 (down); out-of-range moves do nothing.
void TFormPlotTools::MoveSelected(int by) {
    TCustomChart* c = Chart();
    const int from = LBTools->currentRow(), to = from + by;
    if (!c || from < 0 || to < 0 || to >= LBTools->count()) return;
    TPlotCustomTool* a = ToolOf(LBTools->item(from));
    TPlotCustomTool* b = ToolOf(LBTools->item(to));
    const std::vector<TPlotCustomTool*> items = c->Tools().Items();
    auto indexOf = [&items](TPlotCustomTool* t) {
        return int(std::find(items.begin(), items.end(), t) - items.begin());
    };
    // The later of the two and every tool after it leave and join again, in
    // the new order.
    const int i = std::min(indexOf(a), indexOf(b)), j = std::max(indexOf(a), indexOf(b));
    std::vector<TPlotCustomTool*> order(items.begin() + i, items.end());
    std::swap(order[0], order[std::size_t(j - i)]);
    for (TPlotCustomTool* t : order) c->Tools().Remove(t);
    for (TPlotCustomTool* t : order) c->Tools().Add(t);
    {
        TFilling filling(*this);
        // The entry moves with its tool under TFilling, so the open editor stays on the same tool.
        QListWidgetItem* moved = LBTools->takeItem(from);
        LBTools->insertItem(to, moved);
        LBTools->setCurrentRow(to);
    }
    c->Invalidate();
    UpdateMoveButtons();
}

// Up needs a row above, Down a row below; with no current row both are disabled.
void TFormPlotTools::UpdateMoveButtons() {
    const int i = LBTools->currentRow();
    BMoveUp->setEnabled(i > 0);
    BMoveDown->setEnabled(i >= 0 && i < LBTools->count() - 1);
}

}  // namespace cb::charteditors
