/*
 * Keeps a QListWidget with one row per series of the chart it listens to. Each row stores its
 * series pointer under a private role, and a delegate paints the row's icon, check, legend symbol
 * and title at offsets taken from the visible sections. The chart's series events, arriving
 * through HandleEvent, refill, prune, retitle or repaint the rows. The mouse, key and drop
 * handlers act on the series themselves, and those changes come back to the list as chart events.
 * Hooks, dialogs and callbacks can free series or the list itself, so the methods that call out
 * check afterwards that the list (TWidgetAlive) and the series (TObjectRef, TObjectGuard) still
 * exist before touching them. OtherItems is rewritten from the row texts after each change to the
 * rows.
 */
#include "charteditors/controls/ChartListBox.h"

#include "chart/component/ChartLegend.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/panel/PlotButtons.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "charteditors/common/EditorHelpers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <string>

namespace cb::charteditors {

using cb::chart::TChartSeries;
using cb::chart::TCustomAxisPanel;

// A function-local static, so one hook is shared by every list box. It is created empty on first
// use, and AddSeries returns null while it stays empty.
TGalleryCreateSeriesHook& GalleryCreateSeriesHook() {
    static TGalleryCreateSeriesHook hook;
    return hook;
}

// Shared in the same way as the create hook. ChangeTypeOfSelected does nothing while this hook is
// empty.
TGalleryChangeSeriesTypeHook& GalleryChangeSeriesTypeHook() {
    static TGalleryChangeSeriesTypeHook hook;
    return hook;
}

namespace {

// Item data role that holds each row's series pointer, stored as a quintptr. SeriesAtRow reads the
// pointer back from this role.
constexpr int kSeriesRole = Qt::UserRole + 1;

// Series held across a question or a dialog: those that go meanwhile leave.
class TSeriesWatch {
public:
    // Keeps the selection in its order, duplicates included, and wraps each pointer in a
    // TObjectRef.
    explicit TSeriesWatch(const std::vector<TChartSeries*>& series) : FSeries(series.begin(), series.end()) {}
    // True for an empty selection, and also once every watched series has been freed.
    bool Empty() const { return Live().empty(); }
    // The series still there, in their order.
    std::vector<TChartSeries*> Live() const {
        std::vector<TChartSeries*> live;
        for (const auto& s : FSeries)
            if (s) live.push_back(s);
        return live;
    }
    // The refs of freed series read null, so a freed pointer is no longer found here and
    // DeleteSelected skips it.
    bool Holds(const TChartSeries* s) const {
        return s && std::find(FSeries.begin(), FSeries.end(), s) != FSeries.end();
    }

private:
    std::vector<cb::rtl::TObjectRef<TChartSeries>> FSeries;  // null once gone
};

// Pie series draw each slice in its own colour: no series colour to show.
bool UsesSeriesColor(const TChartSeries& s) {
    // Any class derived from TPieSeries also counts as pie, so its colour section stays empty.
    return dynamic_cast<const cb::chart::TPieSeries*>(&s) == nullptr;
}

// Icon, check, legend symbol and title of a row.
class TSeriesRowDelegate : public QStyledItemDelegate {
public:
    explicit TSeriesRowDelegate(TChartListBox* list) : QStyledItemDelegate(list), FList(list) {}

    // A row counts as selected when Qt marks it so. While the list lacks focus, the current row
    // also counts and is drawn in the inactive highlight colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        TChartSeries* series = FList->SeriesAtRow(index.row());
        const bool focused = FList->hasFocus();
        const bool current = index.row() == FList->currentRow();
        const bool selected = (option.state & QStyle::State_Selected) || (!focused && current);
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        QColor back = pal.color(QPalette::Active, QPalette::Base);
        if (selected)
            back = (!focused && current) ? pal.color(QPalette::Inactive, QPalette::Highlight)
                                         : pal.color(QPalette::Active, QPalette::Highlight);
        painter->fillRect(r, back);
        // Only the title shows the selection.
        const int titleLeft = FList->SectionLeft(lbsTitle);
        // With all sections shown the title starts at 68, so x 0 to 65 is repainted in the base
        // colour and only the title keeps the highlight.
        painter->fillRect(QRect(r.left(), r.top(), std::max(0, titleLeft - 2), r.height()), pal.base());
        // A row whose stored pointer reads null still gets its background, but nothing else.
        if (!series) return;
        cb::gfx::TCanvas canvas(painter);
        if (FList->ShowSeriesIcon()) {
            cb::gfx::TBitmap icon;
            // When no class bitmap loads, the icon section stays blank.
            if (cb::chart::LoadSeriesClassBitmap(cb::chart::SeriesClassName(*series), "TChartSeries", icon)) {
                const int x = r.left() + FList->SectionLeft(lbsIcon), y = r.top();
                icon.Draw(canvas, cb::chart::TRect{x, y, x + icon.Width(), y + icon.Height()});
            }
        }
        if (FList->ShowSeriesColor() && UsesSeriesColor(*series)) {
            // With all sections shown the colour section starts at 42, so left is 40. The symbol
            // then spans x 44 to 62 and sits 4 px inside the row's top and bottom.
            const int left = r.left() + FList->SectionLeft(lbsColor) - 2;
            const cb::chart::TRect symbol{left + 4, r.top() + 4, left + FList->SectionWidth(lbsColor) - 4,
                                          r.bottom() + 1 - 4};
            // The reference chart, when set, takes precedence over the list's own chart.
            cb::chart::DrawSeriesLegendSymbol(*series, canvas, symbol,
                                              FList->ReferenceChart() ? FList->ReferenceChart() : FList->Chart());
        }
        if (FList->ShowActiveCheck())
            cb::chart::DrawCheckGlyph(r.left() + FList->SectionLeft(lbsCheck) + 2,
                                      r.top() + (r.height() - cb::chart::kCheckGlyphSize) / 2, canvas, series->Active(),
                                      FList->CheckStyle() == TCheckBoxesStyle::cbsCheck);
        if (FList->ShowSeriesTitle()) {
            // The title uses the highlighted-text colour whenever the row counts as selected,
            // including the unfocused current row.
            painter->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                     : pal.color(QPalette::Active, QPalette::Text));
            painter->drawText(r.adjusted(titleLeft + 1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              index.data().toString());
        }
    }
    // Fixed size: 284 is the sum of the four section widths (26+16+26+216), and every row is 24
    // high.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {284, 24}; }

private:
    TChartListBox* FList;  // owner
};

}  // namespace

// The delegate is parented to the list. Viewport mouse tracking makes mouseMoveEvent run without a
// pressed button, which lets it set the hand cursor.
TChartListBox::TChartListBox(QWidget* parent) : QListWidget(parent), TFreeableWidget(this) {
    setItemDelegate(new TSeriesRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setMouseTracking(true);
    // When the chart goes, its rows go too: the editor closes without storing, the rows are
    // cleared and OtherItems is emptied.
    FChart.OnGone = [this] {
        CloseTitleEditor(false);
        clear();
        SyncOtherItems();
    };
    AskText = [this](const QString& title, const QString& prompt, QString& text) {
        return AskTextDialog(this, title, prompt, text);
    };
    // Every click ends in Refresh, which means OnRefresh runs.
    connect(this, &QAbstractItemView::clicked, this, [this] { Refresh(); });
}

bool TChartListBox::event(QEvent* e) {
    return TakeEvent(e, [&] { return QListWidget::event(e); });
}

bool TChartListBox::viewportEvent(QEvent* e) {
    const cb::desktop::TWidgetBusy busy(*this);
    return QListWidget::viewportEvent(e);
}

void TChartListBox::TakenAway() {
    // OnGone is dropped before detaching, so a chart that goes later no longer touches the rows or
    // the host's OtherItems.
    FChart.OnGone = nullptr;
    Detach();
}

TChartListBox::~TChartListBox() {
    FChart.OnGone = nullptr;
    Detach();
}

TCustomAxisPanel* TChartListBox::Chart() const {
    return FChart.As<TCustomAxisPanel>();
}

void TChartListBox::Detach() {
    // Stops listening before the chart is forgotten, so HandleEvent is not called on a list that
    // has been taken away.
    if (TCustomAxisPanel* chart = Chart()) chart->RemoveListener(this);
    FChart.Clear();
}

void TChartListBox::Refresh() {
    // OnRefresh runs only while the list is not Gone.
    if (!Gone()) cb::rtl::CallOut(OnRefresh);
}

void TChartListBox::SyncOtherItems() {
    // Without OtherItems this does nothing. Otherwise OtherItems is rewritten in row order from
    // the item texts.
    if (!OtherItems) return;
    OtherItems->clear();
    for (int i = 0; i < count(); ++i) OtherItems->append(item(i)->text());
}

TCustomAxisPanel* TChartListBox::ReferenceChart() const {
    return FReferenceChart.As<TCustomAxisPanel>();
}

void TChartListBox::SetReferenceChart(TCustomAxisPanel* chart) {
    // A null chart clears the reference. The viewport repaints because the legend symbols depend
    // on which chart is lent.
    FReferenceChart.Set(chart ? TEditedObject::Part(chart, chart) : TEditedObject());
    viewport()->update();
}

void TChartListBox::SetChart(TCustomAxisPanel* chart) {
    // The same chart is a no-op. Otherwise the editor closes unsaved, the old chart is left and
    // the rows are cleared before the new one lists its series. A null chart leaves the list
    // empty.
    if (chart == Chart()) return;
    CloseTitleEditor(false);
    Detach();
    clear();
    SyncOtherItems();
    if (!chart) return;
    FChart.Set(TEditedObject::Part(chart, chart));
    chart->Listeners().Add(this);
    FillSeries();
}

void TChartListBox::SetCheckStyle(TCheckBoxesStyle style) {
    if (style == FCheckStyle) return;
    FCheckStyle = style;
    // Walks the rows in order and deactivates every active series after the first. Example: rows A
    // active, B inactive, C active leave only A active. Series not listed are not touched.
    if (style == TCheckBoxesStyle::cbsRadio) {
        bool seen = false;
        for (int i = 0; i < count(); ++i)
            if (TChartSeries* s = SeriesAtRow(i); s && s->Active()) {
                if (seen) s->SetActive(false);
                seen = true;
            }
    }
    viewport()->update();
}

void TChartListBox::SetShowNames(bool on) {
    if (on == FShowNames) return;
    FShowNames = on;
    // The title source changes, so every row is rebuilt, keeping the selected series selected.
    FillSeries(SelectedSeries());
}

void TChartListBox::SetSectionVisible(TListBoxSection section, bool visible) {
    FSectionVisible[section] = visible;
    // Only the painting changes; sizeHint stays 284 wide whatever is hidden.
    viewport()->update();
}

int TChartListBox::SectionLeft(TListBoxSection section) const {
    // Sums the widths of the visible sections before this one; the section's own visibility is not
    // considered. Example: with the icon hidden, the title starts at 16+26 = 42.
    int left = 0;
    for (int i = 0; i < section; ++i)
        if (FSectionVisible[i]) left += kSectionWidths[i];
    return left;
}

int TChartListBox::SectionAt(int x) const {
    // Scans left to right. Hidden sections never match, and x below 0 or past the last visible
    // section gives -1.
    for (int i = lbsIcon; i <= lbsTitle; ++i) {
        const auto s = TListBoxSection(i);
        if (FSectionVisible[s] && x >= SectionLeft(s) && x < SectionLeft(s) + kSectionWidths[s]) return s;
    }
    return -1;
}

void TChartListBox::FillSeries(TChartSeries* select) {
    // Rows are always rebuilt from scratch, in the order ListSeriesInStrings gives.
    clear();
    TCustomAxisPanel* chart = Chart();
    if (chart) {
        std::vector<std::pair<std::string, TChartSeries*>> lines;
        cb::chart::ListSeriesInStrings(lines, chart->SeriesList(), !FShowNames);
        std::vector<TChartSeries*> listed;
        std::map<const TChartSeries*, std::string> titles;
        for (const auto& [title, series] : lines) {
            listed.push_back(series);
            // emplace keeps the first title if a series appears twice.
            titles.emplace(series, title);
        }
        for (TChartSeries* series : cb::rtl::LiveItems(listed)) {
            // The ref reads null if the filter's call frees the series.
            const cb::rtl::TObjectRef<TChartSeries> held(series);
            // A Filter that returns false leaves the series out.
            if (Filter && !cb::rtl::CallOut(Filter, series)) continue;
            // The filter may free the series (then it is not listed) or the list.
            if (Gone()) return;
            if (!held) continue;
            auto* item = new QListWidgetItem(QString::fromStdString(titles[series]), this);
            // As a number: a drag writes every role of its items into its
            // data, which takes no pointer.
            item->setData(kSeriesRole, QVariant::fromValue(reinterpret_cast<quintptr>(series)));
            // No ItemIsEditable or ItemIsDropEnabled flag: titles change only through the list's
            // own editor and dialog.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        const int row = select ? RowOf(select) : -1;
        // The given series becomes current, else the first row. An empty list gets no current row.
        if (count() > 0) setCurrentRow(row >= 0 ? row : 0);
    }
    // Runs even without a chart, so OtherItems is emptied together with the rows.
    SyncOtherItems();
    if (!Gone()) cb::rtl::CallOut(OnOtherItemsChange);
    if (!Gone()) Refresh();
}

TChartSeries* TChartListBox::SeriesAtRow(int row) const {
    const QListWidgetItem* it = item(row);
    // item() returns null for rows out of range, including -1, so this gives null then.
    return it ? reinterpret_cast<TChartSeries*>(it->data(kSeriesRole).value<quintptr>()) : nullptr;
}

int TChartListBox::RowOf(const TChartSeries* series) const {
    for (int i = 0; i < count(); ++i)
        if (SeriesAtRow(i) == series) return i;
    return -1;
}

TChartSeries* TChartListBox::SelectedSeries() const {
    // With no current row, currentRow() is -1 and this returns null.
    return SeriesAtRow(currentRow());
}

void TChartListBox::SelectSeries(TChartSeries* series) {
    const int row = RowOf(series);
    if (row >= 0) setCurrentRow(row);
}

void TChartListBox::SelectIndex(int i) {
    QListWidgetItem* row = item(i);
    if (!row) return;
    if (selectionMode() != QAbstractItemView::SingleSelection)
        row->setSelected(true);
    else
        setCurrentRow(i);
}

std::vector<TChartSeries*> TChartListBox::SelectedList() const {
    std::vector<TChartSeries*> list;
    // In the multi-selection modes the selected rows are collected in row order. When none are
    // selected, or in single mode, the result falls back to the current series alone.
    if (selectionMode() != QAbstractItemView::SingleSelection) {
        for (int i = 0; i < count(); ++i)
            if (item(i)->isSelected()) list.push_back(SeriesAtRow(i));
    }
    if (list.empty() && SelectedSeries()) list.push_back(SelectedSeries());
    return list;
}

bool TChartListBox::HasSelection() {
    if (selectionMode() == QAbstractItemView::SingleSelection) return currentRow() >= 0;
    if (!selectedItems().isEmpty()) return true;
    if (currentRow() < 0) return false;
    // currentItem() is non-null here because currentRow() is at least 0. Selecting it lets later
    // SelectedList calls see it.
    currentItem()->setSelected(true);
    return true;
}

// The two series are exchanged, not shifted: rows between them keep their places. Example: from 0
// to 3 exchanges rows 0 and 3.
void TChartListBox::MoveSeries(int from, int to) {
    TCustomAxisPanel* chart = Chart();
    TChartSeries* a = SeriesAtRow(from);
    TChartSeries* b = SeriesAtRow(to);
    if (!chart || !a || !b || from == to) return;
    // Each handler on the way may free the list.
    const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
    chart->SwapSeries(a, b);  // the chart's order event lists the rows again
    if (!alive) return;
    // Refills with a still current, so the series the user moved stays selected at its new row.
    FillSeries(a);
    if (!alive) return;
    if (!Gone()) cb::rtl::CallOut(OnChangeOrder, a, b);
    if (!alive) return;
    setFocus();
    Refresh();
}

void TChartListBox::MoveUp() {
    // Exchanges the current row with the row above it; row 0 does nothing.
    if (currentRow() > 0) MoveSeries(currentRow(), currentRow() - 1);
}

void TChartListBox::MoveDown() {
    // Exchanges the current row with the row below it; the last row does nothing.
    if (currentRow() >= 0 && currentRow() < count() - 1) MoveSeries(currentRow(), currentRow() + 1);
}

TChartSeries* TChartListBox::AddSeries() {
    TGalleryCreateSeriesHook& hook = GalleryCreateSeriesHook();
    if (!hook) return nullptr;
    const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
    // The hook gets the top window, the chart (possibly null) and the selected series.
    TChartSeries* added = hook(window(), Chart(), SelectedSeries());
    // The list may have gone while the gallery was up.
    if (!added || !alive) return added;
    // In the multi-selection modes the new series ends up the only selected row.
    if (selectionMode() != QAbstractItemView::SingleSelection) clearSelection();
    SelectSeries(added);
    Refresh();
    return added;
}

bool TChartListBox::DeleteSelected() {
    if (!HasSelection()) return false;
    // The series asked about may go while the question is up (and with
    // them the list): what is left of them afterwards is deleted.
    TSeriesWatch doomed(SelectedList());
    if (doomed.Empty()) return false;
    if (AskDelete) {
        const std::vector<TChartSeries*> asked = doomed.Live();
        // One series is named by its display title; several share a generic text.
        const std::string name = asked.size() > 1 ? cb::chart::PlotText(cb::chart::TPlotText::txtSelectedSeries)
                                                  : cb::chart::GetSeriesDisplayTitle(*asked.front());
        const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
        // Cancelling returns false and deletes nothing.
        if (!ConfirmDelete(name, this) || !alive) return false;
    }
    // Each leaves its chart, which tells the list; one freed meanwhile (a
    // series may free another) is skipped.
    const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
    for (TChartSeries* s : doomed.Live())
        if (doomed.Holds(s)) delete s;
    // A removal handler may have freed the list.
    if (!alive) return true;
    // The first remaining row becomes current.
    if (count() > 0) setCurrentRow(0);
    Refresh();
    return true;
}

TChartSeries* TChartListBox::CloneSelected() {
    TChartSeries* s = SelectedSeries();
    // Returns the duplicate, or null when no series is selected.
    return s ? cb::chart::DuplicateSeries(*s) : nullptr;
}

void TChartListBox::ChangeTypeOfSelected() {
    TGalleryChangeSeriesTypeHook& hook = GalleryChangeSeriesTypeHook();
    if (!hook || !Chart() || !HasSelection()) return;
    TSeriesWatch changed(SelectedList());
    if (changed.Empty()) return;
    // Passed to the hook by reference, so the hook may replace first with a new series.
    TChartSeries* first = changed.Live().front();
    const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
    // The gallery replaces the first series by a new one (or leaves it);
    // the others may go while it is up.
    const cb::chart::TSeriesClass* newClass = hook(window(), first);
    if (!alive) return;
    std::vector<TChartSeries*> result;
    // The first series is kept only if it is still listed.
    if (first && RowOf(first) >= 0) result.push_back(first);
    for (TChartSeries* s : changed.Live()) {
        if (s == first || !changed.Holds(s)) continue;
        // Without a class (a cancelled gallery), the other series keep their type but stay
        // selected.
        if (newClass) cb::chart::ChangeSeriesClass(s, *newClass);
        result.push_back(s);
    }
    // The selection is rebuilt: the first series becomes current and every series in result is
    // selected.
    clearSelection();
    if (!result.empty()) SelectSeries(result.front());
    for (TChartSeries* s : result)
        if (const int row = RowOf(s); row >= 0) item(row)->setSelected(true);
    Refresh();
}

bool TChartListBox::RenameWithDialog() {
    TChartSeries* s = SelectedSeries();
    if (!s) return false;
    const QString before = currentItem()->text();
    // The start text is the series name with ShowNames, else its display title.
    QString text = QString::fromStdString(FShowNames ? s->Name() : cb::chart::GetSeriesDisplayTitle(*s));
    TObjectGuard held;
    held.SetElement(s);
    const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
    const bool ok = cb::rtl::CallOut(
        AskText, QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtChangeSeriesTitle)),
        QString::fromStdString(cb::chart::PlotText(cb::chart::TPlotText::txtNewSeriesTitle)), text);
    // The series (or the list) may have gone while the text was asked.
    if (!ok || !alive || !held.As<TChartSeries>() || text.isEmpty()) return false;
    const std::string value = text.toStdString();
    if (FShowNames) {
        s->SetName(value);
        // The row text is set directly, because names are what the rows show in this mode.
        if (const int row = RowOf(s); row >= 0) item(row)->setText(text);
        SyncOtherItems();
    } else {
        // The name typed back means "no title of its own".
        s->SetTitle(value == s->Name() ? std::string() : value);
    }
    SelectSeries(s);
    // True only when the current row's text now differs from the text before the dialog.
    return currentItem() && currentItem()->text() != before;
}

void TChartListBox::RenameInPlace() {
    TChartSeries* s = SelectedSeries();
    if (!s || !ShowSeriesTitle()) return;
    // The editor is created once as a child of the viewport. Its event filter routes the editor's
    // keys to eventFilter.
    if (!FTitleEditor) {
        FTitleEditor = new QLineEdit(viewport());
        FTitleEditor->setObjectName("TitleEditor");
        FTitleEditor->installEventFilter(this);
    }
    const QRect r = visualItemRect(currentItem());
    const int left = SectionLeft(lbsTitle) - 2;
    // The series is kept as an untyped property, and CloseTitleEditor reads it back.
    FTitleEditor->setProperty("series", QVariant::fromValue(static_cast<void*>(s)));
    FTitleEditor->setText(QString::fromStdString(cb::chart::GetSeriesDisplayTitle(*s)));
    // With all sections shown this is x 66, 216 wide and one pixel taller than the row.
    FTitleEditor->setGeometry(left, r.top(), kSectionWidths[lbsTitle], r.height() + 1);
    FTitleEditor->show();
    FTitleEditor->setFocus();
    FTitleEditor->selectAll();
}

void TChartListBox::CloseTitleEditor(bool store) {
    // A missing or hidden editor makes this a no-op, so repeated closes do nothing.
    if (!FTitleEditor || FTitleEditor->isHidden()) return;
    auto* s = static_cast<TChartSeries*>(FTitleEditor->property("series").value<void*>());
    FTitleEditor->setProperty("series", QVariant());
    FTitleEditor->hide();
    // The stored pointer is used only after RowOf finds it among the rows.
    if (store && s && RowOf(s) >= 0) {
        const std::string value = FTitleEditor->text().toStdString();
        // An unchanged title is not set again, and typing the series name clears its own title.
        if (value != cb::chart::GetSeriesDisplayTitle(*s)) s->SetTitle(value == s->Name() ? std::string() : value);
    }
    // Focus returns to the list after both storing and discarding.
    setFocus();
}

bool TChartListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTitleEditor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter, Return, Up, Down and F2 store the text, Escape discards it, and every other key
        // reaches the editor.
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_F2:
            CloseTitleEditor(true);
            return true;
        case Qt::Key_Escape:
            CloseTitleEditor(false);
            return true;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

void TChartListBox::ToggleActive(TChartSeries* series) {
    // Radio style activates only this series and deactivates every other listed series. Check
    // style flips this series alone.
    if (FCheckStyle == TCheckBoxesStyle::cbsRadio) {
        for (int i = 0; i < count(); ++i)
            if (TChartSeries* s = SeriesAtRow(i)) s->SetActive(s == series);
    } else {
        series->SetActive(!series->Active());
    }
    viewport()->update();
    // The list may already be gone when this returns, so callers check alive.
    if (!Gone()) cb::rtl::CallOut(OnChangeActive, series);  // may free the list
}

void TChartListBox::mousePressEvent(QMouseEvent* e) {
    // A press anywhere first stores an open title edit.
    CloseTitleEditor(true);
    const QPoint p = e->position().toPoint();
    const int row = indexAt(p).row();
    const int section = SectionAt(p.x());
    // A press on the check only toggles and makes the row current; the base handler is skipped, so
    // no selection change or drag starts.
    if (TChartSeries* s = SeriesAtRow(row); s && section == lbsCheck) {
        setCurrentRow(row);
        const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
        ToggleActive(s);
        if (!alive) return;
        FComingFromDoubleClick = false;
        if (!Gone()) cb::rtl::CallOut(OnOtherItemsChange);
        return;
    }
    // Only a plain left press on a title may start a drag, and not the
    // press that follows a double click.
    const bool drag = EnableDragSeries && e->button() == Qt::LeftButton && section == lbsTitle &&
                      !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && !FComingFromDoubleClick;
    // Dragging is enabled only for this press, then restored to EnableDragSeries.
    setDragEnabled(drag);
    QListWidget::mousePressEvent(e);
    setDragEnabled(EnableDragSeries);
    FComingFromDoubleClick = false;
    if (!Gone()) cb::rtl::CallOut(OnOtherItemsChange);
}

void TChartListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    const int row = indexAt(p).row();
    TChartSeries* s = SeriesAtRow(row);
    // Set before the early returns, so the press that follows never starts a drag.
    FComingFromDoubleClick = true;
    // Acts only on a row that is already selected.
    if (!s || !item(row)->isSelected()) return;
    switch (SectionAt(p.x())) {
    case lbsIcon:
        if (EnableChangeType) ChangeTypeOfSelected();
        return;
    case lbsColor:
        if (EnableChangeColor && UsesSeriesColor(*s)) {
            cb::gfx::TColor c = s->SeriesColor();
            TObjectGuard held;
            held.SetElement(s);
            const cb::desktop::TWidgetAlive<TChartListBox> alive(this);
            // The colour is stored only when the dialog returns true and both the list and the
            // series still exist. Per-point colouring is turned off so the one colour shows.
            if (cb::chart::EditColorWithDialog(this, c) && alive && held.As<TChartSeries>()) {
                s->SetSeriesColor(c);
                s->SetColorEachPoint(false);
                if (!Gone()) cb::rtl::CallOut(OnChangeColor, s);
            }
        }
        return;
    case lbsTitle:
        if (!Gone()) cb::rtl::CallOut(OnDblClickSeries, currentRow());
        return;
    default:
        return;
    }
}

void TChartListBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    const int section = SectionAt(p.x());
    // A pointing hand shows over an icon or colour section that a double click would act on.
    const bool hand = indexAt(p).isValid() &&
                      ((section == lbsIcon && EnableChangeType) || (section == lbsColor && EnableChangeColor));
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListWidget::mouseMoveEvent(e);
}

void TChartListBox::keyReleaseEvent(QKeyEvent* e) {
    // Acts on key release; every other key goes to the base handler.
    switch (e->key()) {
    case Qt::Key_Insert:
        if (AllowAddSeries) AddSeries();
        return;
    case Qt::Key_Delete:
        if (AllowDeleteSeries) DeleteSelected();
        return;
    case Qt::Key_F2:
        if (SelectedSeries()) RenameInPlace();
        return;
    default:
        QListWidget::keyReleaseEvent(e);
    }
}

void TChartListBox::dropEvent(QDropEvent* e) {
    // A drop on another row moves the dragged series there.
    const int to = indexAt(e->position().toPoint()).row();
    const int from = currentRow();
    // IgnoreAction keeps the view from moving items itself; the chart swap and refill reorder the
    // rows instead.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    // A drop below the last row gives -1, and nothing moves.
    if (to >= 0 && from >= 0 && to != from) MoveSeries(from, to);
}

void TChartListBox::HandleEvent(cb::chart::TPlotEvent& event) {
    // Events that are not series events are ignored.
    auto* e = dynamic_cast<cb::chart::TPlotSeriesEvent*>(&event);
    if (!e) return;
    switch (e->Code) {
    case cb::chart::seAdd:
    case cb::chart::seSwap:
        // Adding and swapping refill the rows, keeping the current series selected.
        FillSeries(SelectedSeries());
        break;
    case cb::chart::seRemove:
        // An open edit of the removed series is dropped unsaved first, so the editor does not keep
        // that series.
        if (FTitleEditor && FTitleEditor->property("series").value<void*>() == e->Series) CloseTitleEditor(false);
        if (const int row = RowOf(e->Series); row >= 0) {
            // Only that row is removed; there is no refill, so the other rows and the selection
            // stay.
            delete takeItem(row);
            SyncOtherItems();
            if (!Gone()) cb::rtl::CallOut(OnRemovedSeries, e->Series);
        }
        break;
    case cb::chart::seChangeTitle:
        // Titles are updated only when titles are shown, because names do not change with the
        // title.
        if (const int row = RowOf(e->Series); row >= 0 && !FShowNames) {
            item(row)->setText(QString::fromStdString(cb::chart::GetSeriesDisplayTitle(*e->Series)));
            SyncOtherItems();
        }
        break;
    case cb::chart::seChangeColor:
    case cb::chart::seChangeActive:
        // Colour and active state only affect painting, so a repaint is enough.
        viewport()->update();
        break;
    case cb::chart::seDataChanged:
        break;
    }
}

}  // namespace cb::charteditors
