/*
 * Implements a list box drawn by hand on a Qt scroll area, plus a strings object whose edits go
 * straight into the box's item vector. TKitListBoxStrings forwards each edit to its owning
 * TKitCustomListBox (FBox). The box holds items with text, data, height, selection, state and
 * enabled flags, along with the caret FItemIndex, the range anchor FAnchor, the first shown item
 * FTopIndex and the pixel extent FExtent. Inserts and deletes measure heights and widths, then
 * resync the scroll bars and repaint; BeginUpdate/EndUpdate defer that work. Items either stack in
 * one column scrolled by item, or wrap into columns scrolled sideways; ItemRect supplies geometry
 * for painting, hit tests and invalidation. Measure, width, draw, click and drag handlers may free
 * the box, so the paths that call them hold a TAlive guard and stop once it reports the box gone.
 */
#include "extras/KitListBox.h"

#include "platform/rtl/Property.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace cb::extras {

using namespace cb::gfx;

namespace {
// Builds the message that checkIndex throws with EStringListError.
std::string outOfBounds(int index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

// A list box held across a call to a handler, which may free it.
using TAlive = cb::desktop::TWidgetAlive<TKitCustomListBox>;

// Positions are summed wide and held to what a widget coordinate can be.
int toCoordinate(long long value) {
    // Sums of item heights or column offsets are built in long long, and the clamp keeps the int
    // cast from wrapping; for example 100000 items of 300 pixels sum to 30000000, which becomes
    // QWIDGETSIZE_MAX.
    return int(std::clamp<long long>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}
}  // namespace

// ---- strings ---------------------------------------------------------------

int TKitListBoxStrings::Count() const {
    // Reads the box's item vector directly, so the count changes as soon as insertItem or
    // deleteItem runs.
    return int(FBox.FItems.size());
}

const std::string& TKitListBoxStrings::Strings(int index) const {
    // checkIndex throws for anything outside 0..Count()-1, so the returned reference is always to
    // an existing item.
    FBox.checkIndex(index);
    return FBox.FItems[std::size_t(index)].text;
}

void TKitListBoxStrings::SetStrings(int index, const std::string& s) {
    FBox.checkIndex(index);
    FBox.FItems[std::size_t(index)].text = s;
    const TAlive alive(&FBox);  // the width event may free the list box
    // New text can change the widest item, so the whole extent is recomputed; inside BeginUpdate
    // this returns at once and EndUpdate does it instead.
    FBox.RecomputeExtent();
    // Only the changed row is repainted.
    if (alive) FBox.InvalidateItem(index);
}

void* TKitListBoxStrings::Objects(int index) const {
    FBox.checkIndex(index);
    return FBox.FItems[std::size_t(index)].data;
}

void TKitListBoxStrings::SetObjects(int index, void* object) {
    FBox.checkIndex(index);
    // Only the data pointer changes; nothing is remeasured or repainted.
    FBox.FItems[std::size_t(index)].data = object;
}

int TKitListBoxStrings::AddObject(const std::string& s, void* object) {
    // sortedAdd is true, so a sorted box picks the position itself; the returned index is where
    // the item actually landed.
    return FBox.insertItem(Count(), s, object, true);
}

void TKitListBoxStrings::InsertObject(int index, const std::string& s, void* object) {
    // sortedAdd is false: the given index is kept even in a sorted box.
    FBox.insertItem(index, s, object, false);
}

void TKitListBoxStrings::Delete(int index) {
    // Checked here because deleteItem reads the item for its width before it checks the index
    // itself.
    FBox.checkIndex(index);
    FBox.deleteItem(index);
}

void TKitListBoxStrings::Clear() {
    // Resets the caret, anchor, top and extent directly, without running any width events.
    FBox.FItems.clear();
    FBox.FItemIndex = -1;
    FBox.FAnchor = -1;
    FBox.FTopIndex = 0;
    FBox.FExtent = 0;
    // The scroll position goes to zero before updateScrollBars shrinks the range.
    FBox.horizontalScrollBar()->setValue(0);
    FBox.ItemsChanged();
    FBox.updateScrollBars();
    FBox.viewport()->update();
}

void TKitListBoxStrings::Exchange(int a, int b) {
    FBox.checkIndex(a);
    FBox.checkIndex(b);
    // Whole items are swapped, including selection and height, while FItemIndex keeps its
    // position, so the caret now marks the other item.
    std::swap(FBox.FItems[std::size_t(a)], FBox.FItems[std::size_t(b)]);
    FBox.viewport()->update();
}

void TKitListBoxStrings::Move(int from, int to) {
    FBox.checkIndex(from);
    FBox.checkIndex(to);
    // A copy is taken because the erase that follows moves the elements. `to` was checked against
    // the old count, so moving A to 3 in A B C D gives B C D A. FItemIndex is not adjusted.
    auto item = FBox.FItems[std::size_t(from)];
    FBox.FItems.erase(FBox.FItems.begin() + from);
    FBox.FItems.insert(FBox.FItems.begin() + to, item);
    FBox.viewport()->update();
}

int TKitListBoxStrings::IndexOf(const std::string& s) const {
    // Returns the first item that cb::rtl::SameText matches, or -1 when none does.
    for (int i = 0; i < Count(); ++i)
        if (cb::rtl::SameText(FBox.FItems[std::size_t(i)].text, s)) return i;
    return -1;
}

void TKitListBoxStrings::BeginUpdate() {
    // Calls nest; only the EndUpdate that brings the count back to zero does the deferred work.
    ++FBox.FUpdateCount;
}

void TKitListBoxStrings::EndUpdate() {
    // An EndUpdate with no matching BeginUpdate finds the count at zero and does nothing, so the
    // count never goes negative.
    if (FBox.FUpdateCount > 0 && --FBox.FUpdateCount == 0) {
        const TAlive alive(&FBox);  // the width event may free the list box
        FBox.RecomputeExtent();
        if (!alive) return;
        FBox.updateScrollBars();
        FBox.viewport()->update();
    }
}

void TKitListBoxStrings::Assign(const cb::rtl::TStringList& source) {
    const TAlive alive(&FBox);  // a measure may free the list box, and these strings with it
    // While updating, each AddObject skips width measuring and scroll bar updates, so the extent
    // is worked out once at EndUpdate.
    BeginUpdate();
    Clear();
    // alive is tested before each add because the measure event inside insertItem may free the
    // box.
    for (int i = 0; alive && i < source.Count(); ++i) AddObject(source[i], source.Objects(i));
    if (alive) EndUpdate();
}

void TKitListBoxStrings::Assign(const TKitListBoxStrings& source) {
    // Assigning to itself would clear the source before anything was copied.
    if (&source == this) return;
    // Between two check list boxes each item also takes its source's state
    // and enabled flag (they travel with the string when sorted).
    const bool states = FBox.KeepsItemStates() && source.FBox.KeepsItemStates();
    // The source items are copied first because handlers run by the adds may change the source
    // box.
    const auto items = source.FBox.FItems;
    const TAlive alive(&FBox);  // a measure may free either list box
    BeginUpdate();
    Clear();
    for (const auto& item : items) {
        const int at = AddObject(item.text, item.data);
        if (!alive) return;
        // The bound is checked again because a measure handler may have removed items after
        // AddObject returned.
        if (states && std::size_t(at) < FBox.FItems.size()) {
            FBox.FItems[std::size_t(at)].state = item.state;
            FBox.FItems[std::size_t(at)].enabled = item.enabled;
        }
    }
    EndUpdate();
}

// Only text and data are copied; heights, selection flags and states are not.
cb::rtl::TStringList TKitListBoxStrings::ToStringList() const {
    cb::rtl::TStringList list;
    for (const auto& item : FBox.FItems) list.AddObject(item.text, item.data);
    return list;
}

// ---- list box --------------------------------------------------------------

TKitCustomListBox::TKitCustomListBox(QWidget* parent)
    : QAbstractScrollArea(parent), TFreeableWidget(this), FFont(std::make_unique<TFont>()),
      FCanvas(std::make_unique<TCanvas>()) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    resize(121, 97);
    // When the font changes, the canvas font is refreshed and then the extent, the item heights
    // and the integral height are redone, in that order.
    FFont->OnChange = [this](TGraphicsObject&) {
        // The font, and this closure with it, go with the list box.
        TKitCustomListBox* box = this;
        const TAlive alive(box);
        box->FCanvas->Font().Assign(*box->FFont);
        box->RecomputeExtent();
        if (alive) box->RemeasureItems();
        if (alive) box->applyIntegralHeight();
    };
    // The canvas starts with a copy of FFont; later changes arrive through OnChange.
    FCanvas->Font().Assign(*FFont);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(1);
}

TKitCustomListBox::~TKitCustomListBox() = default;

bool TKitCustomListBox::event(QEvent* e) {
    // Events that Counts rejects skip the TWidgetBusy guard; the others run under it.
    if (!Counts(e)) return QAbstractScrollArea::event(e);
    const cb::desktop::TWidgetBusy busy(*this);
    return QAbstractScrollArea::event(e);
}

bool TKitCustomListBox::viewportEvent(QEvent* e) {
    // Viewport events, including paint and mouse input, run under the TWidgetBusy guard.
    const cb::desktop::TWidgetBusy busy(*this);
    return QAbstractScrollArea::viewportEvent(e);
}

void TKitCustomListBox::checkIndex(int index) const {
    if (index < 0 || index >= int(FItems.size())) throw EStringListError(outOfBounds(index));
}

int TKitCustomListBox::insertItem(int index, const std::string& s, void* object, bool sortedAdd) {
    // index may equal the count, which appends.
    if (index < 0 || index > int(FItems.size())) throw EOutOfResources("Unable to insert a line");
    // A sorted add goes before the first item that compares greater. With apple and cherry, banana
    // goes to 1. Text equal to an existing item goes after it.
    if (sortedAdd && FSorted) {
        index = int(FItems.size());
        for (int i = 0; i < int(FItems.size()); ++i)
            if (cb::rtl::CompareText(s, FItems[std::size_t(i)].text) < 0) {
                index = i;
                break;
            }
    }
    Item item;
    item.text = s;
    item.data = object;
    // The item is inserted before it is measured, so a measure handler finds it at its index.
    FItems.insert(FItems.begin() + index, item);
    // The measure and width events may free the list box or change its items.
    const TAlive alive(this);
    const int height = MeasureItem(index);
    if (!alive) return index;
    // The index is checked again because the measure handler may have removed items.
    if (std::size_t(index) < FItems.size()) FItems[std::size_t(index)].height = height;
    // Keeps the caret on the same item: with the caret at 3, an insert at 2 or 3 moves it to 4.
    if (FItemIndex >= index) ++FItemIndex;
    // A new item can only widen the extent, so it grows here without a full pass. The extent is
    // skipped while updating, since EndUpdate recomputes it, and in column mode, which has no
    // pixel extent.
    if (!IsUpdating() && FAutoScroll && FColumns == 0 && std::size_t(index) < FItems.size()) {
        const int width = GetItemWidth(index);
        if (!alive) return index;
        FExtent = std::max(FExtent, width);
    }
    ItemsChanged();
    if (!IsUpdating()) {
        updateScrollBars();
        viewport()->update();
    }
    return index;
}

void TKitCustomListBox::deleteItem(int index) {
    // The width event may free the list box or change its items.
    const TAlive alive(this);
    // The width is taken before the erase because GetItemWidth reads the item; -1 means it was not
    // measured.
    const int width = FAutoScroll && FColumns == 0 ? GetItemWidth(index) : -1;
    if (!alive || index >= int(FItems.size())) return;
    // An item at least as wide as the extent may have been the widest. With an extent of 120,
    // deleting a 120-wide item forces a full recompute; deleting an 80-wide one keeps 120.
    const bool widest = width >= 0 && width >= FExtent;
    FItems.erase(FItems.begin() + index);
    // A deleted caret becomes -1; a caret after the deleted item moves up by one to stay on the
    // same item.
    if (FItemIndex == index)
        FItemIndex = -1;
    else if (FItemIndex > index)
        --FItemIndex;
    if (widest) {
        horizontalScrollBar()->setValue(0);
        RecomputeExtent();
        if (!alive) return;
    }
    ItemsChanged();
    updateScrollBars();
    viewport()->update();
}

void TKitCustomListBox::RecomputeExtent() {
    // While updating, FExtent is left as it is; EndUpdate calls this again.
    if (IsUpdating()) return;
    int extent = 0;
    // A width event may free the list box or change its items: the walk
    // stops when the box goes and reads the count afresh.
    const TAlive alive(this);
    // Without AutoScroll, or with columns, the extent stays 0 and the horizontal range collapses.
    if (FAutoScroll && FColumns == 0)
        for (int i = 0; i < int(FItems.size()); ++i) {
            const int width = GetItemWidth(i);
            if (!alive) return;
            extent = std::max(extent, width);
        }
    FExtent = extent;
    updateScrollBars();
}

int TKitCustomListBox::GetItemWidth(int index) {
    // The handler is asked only for owner-draw styles that have both a width and a draw handler;
    // its answer is clamped to 0..kMaxItemWidth.
    if (FStyle != lbStandard && OnGetItemWidth && OnDrawItem) {
        int width = 0;
        const TGetItemWidthEvent handler = OnGetItemWidth;  // it may free the list box
        handler(*this, index, width);
        return std::clamp(width, 0, kMaxItemWidth);
    }
    FCanvas->Font().Assign(*FFont);
    // The extra "x" adds one character of margin to the measured width.
    const std::string text = FItems[std::size_t(index)].text + "x";
    // With no tab width, tabs are measured as plain text.
    if (FTabWidth <= 0) return std::min(FCanvas->TextWidth(text), kMaxItemWidth);
    const long long stop = tabStop(*FCanvas);
    long long x = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        x += FCanvas->TextWidth(
            std::string_view(text).substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        // A tab moves x up to the next multiple of the stop, so with a stop of 32, x 40 becomes 64
        // and x 64 becomes 96. The cap keeps the sum from overflowing.
        x = std::min((x / stop + 1) * stop, 1LL << 40);
        start = tab + 1;
    }
    return int(x & 0xFFFF);
}

// One tab stop every TabWidth dialog units (a quarter of a "0").
int TKitCustomListBox::tabStop(TCanvas& canvas) const {
    // For example, a "0" 8 pixels wide with TabWidth 16 gives 8*16*0.25 = 32 pixels; the lower
    // clamp of 1 keeps callers from dividing by zero.
    const double stop = std::nearbyint(canvas.TextWidth("0") * double(FTabWidth) * 0.25);
    return int(std::clamp(stop, 1.0, double(QWIDGETSIZE_MAX)));
}

int TKitCustomListBox::GetItemHeight() {
    // Standard style takes the height of "Wg" in the current font; the owner-draw styles use
    // FItemHeight. Both are at least 1, so callers can divide by the result.
    if (FStyle == lbStandard) {
        FCanvas->Font().Assign(*FFont);
        return std::max(1, FCanvas->TextHeight("Wg"));
    }
    return std::max(1, FItemHeight);
}

void TKitCustomListBox::SetBorderStyle(TBorderStyle value) {
    // The frame is switched through cb::rtl::SetProperty: bsSingle gets a styled panel, and
    // anything else gets no frame.
    cb::rtl::SetProperty(FBorderStyle, value,
                         [this, value] { setFrameShape(value == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame); });
}

void TKitCustomListBox::SetColumns(int value) {
    // Negative values mean a single column, the same as 0.
    value = std::max(value, 0);
    if (value == FColumns) return;
    FColumns = value;
    // The first item of the top column stays in view.
    if (FColumns > 0) FTopIndex -= FTopIndex % rowsPerColumn();
    // The sideways scroll now counts columns instead of pixels, so it restarts at zero.
    horizontalScrollBar()->setValue(0);
    const TAlive alive(this);  // the width event may free the list box
    RecomputeExtent();
    if (!alive) return;
    updateScrollBars();
    ensureVisible(FItemIndex);
    viewport()->update();
}

void TKitCustomListBox::SetItemHeight(int value) {
    // Zero and negative heights are ignored; larger ones are capped at kMaxItemHeight.
    if (value <= 0) return;
    value = std::min(value, kMaxItemHeight);
    if (value == FItemHeight) return;
    FItemHeight = value;
    const TAlive alive(this);  // the measure may free the list box
    // Stored heights are redone; outside lbOwnerDrawVariable, MeasureItem returns the new
    // FItemHeight.
    RemeasureItems();
    if (alive) applyIntegralHeight();
}

void TKitCustomListBox::SetStyle(TListBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    const TAlive alive(this);  // the width and measure events may free the list box
    RecomputeExtent();
    if (alive) RemeasureItems();
    if (alive) applyIntegralHeight();
}

void TKitCustomListBox::SetIntegralHeight(bool value) {
    cb::rtl::SetProperty(FIntegralHeight, value, [this] { applyIntegralHeight(); });
}

void TKitCustomListBox::SetCtl3D(bool value) {
    if (value == FCtl3D) return;
    FCtl3D = value;
    setFrameShadow(value ? QFrame::Sunken : QFrame::Plain);
    update();
}

int TKitCustomListBox::MeasureItem(int index) {
    int height = FItemHeight;
    // Only lbOwnerDrawVariable asks the handler; otherwise FItemHeight is used. The clamp turns a
    // zero or negative answer into 1.
    if (FStyle == lbOwnerDrawVariable && OnMeasureItem) {
        const TMeasureItemEvent handler = OnMeasureItem;  // it may free the list box
        handler(*this, index, height);
    }
    return std::clamp(height, 1, kMaxItemHeight);
}

void TKitCustomListBox::RemeasureItems() {
    // A measure may free the list box or change its items: the walk stops
    // when the box goes and reads the count afresh.
    const TAlive alive(this);
    // The size is read on each pass because a handler may change the items.
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const int height = MeasureItem(int(i));
        if (!alive) return;
        // Bounds are checked again because the handler may have removed items.
        if (i < FItems.size()) FItems[i].height = height;
    }
    updateScrollBars();
    ensureVisible(FItemIndex);
    viewport()->update();
}

// The system list box makes its window a whole number of items high.
void TKitCustomListBox::applyIntegralHeight() {
    // Variable heights have no single row height to round to. FAdjustingHeight stops the resize
    // below from coming back in through resizeEvent, which calls this again.
    if (!FIntegralHeight || FStyle == lbOwnerDrawVariable || FAdjustingHeight) return;
    const int h = GetItemHeight();
    const int frame = height() - viewport()->height();
    // For example, with a 4-pixel frame, a 90-pixel viewport and 16-pixel items, 90/16 = 5 rows
    // gives 4 + 80 = 84. At least one row is kept.
    const int wanted = frame + std::max(1, viewport()->height() / h) * h;
    if (wanted == height()) return;
    FAdjustingHeight = true;
    resize(width(), wanted);
    FAdjustingHeight = false;
}

void TKitCustomListBox::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FMultiSelect = value;
    // Switching mode drops every per-item mark; the caret stays.
    for (auto& item : FItems) item.selected = false;
    viewport()->update();
}

void TKitCustomListBox::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    if (value) {
        // Re-adding the items sorts them; states travel with them.
        const void* current = FItemIndex >= 0 ? &FItems[std::size_t(FItemIndex)] : nullptr;
        std::vector<int> order(FItems.size());
        for (int i = 0; i < int(order.size()); ++i) order[std::size_t(i)] = i;
        // A stable sort keeps items with equal text in their current order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return cb::rtl::CompareText(FItems[std::size_t(a)].text, FItems[std::size_t(b)].text) < 0;
        });
        std::vector<Item> sorted;
        int newIndex = -1;
        for (int i : order) {
            // The caret's new position is where its old address turns up.
            if (current == &FItems[std::size_t(i)]) newIndex = int(sorted.size());
            sorted.push_back(FItems[std::size_t(i)]);
        }
        FItems = std::move(sorted);
        FItemIndex = newIndex;
        viewport()->update();
    }
}

void TKitCustomListBox::SetTabWidth(int value) {
    // Clamped to 0..0xFFFF before it is compared, so out-of-range values that clamp to the current
    // width change nothing.
    value = std::clamp(value, 0, 0xFFFF);
    if (value == FTabWidth) return;
    FTabWidth = value;
    const TAlive alive(this);  // the width event may free the list box
    RecomputeExtent();
    if (alive) viewport()->update();
}

void TKitCustomListBox::SetAutoScroll(bool value) {
    if (value == FAutoScroll) return;
    FAutoScroll = value;
    // The range may shrink to zero, so the scroll position is reset first.
    horizontalScrollBar()->setValue(0);
    RecomputeExtent();
}

void TKitCustomListBox::SetGraySelection(bool value) {
    cb::rtl::SetProperty(FGraySelection, value, [this] {
        // Gray selection is only drawn without focus, so only then does it need a repaint.
        if (!hasFocus()) viewport()->update();
    });
}

void TKitCustomListBox::SetColor(TColor value) {
    cb::rtl::SetProperty(FColor, value, [this] { viewport()->update(); });
}

void TKitCustomListBox::SetItemIndex(int value) {
    // Anything outside -1..count-1 means no caret; 5 on three items becomes -1.
    if (value < -1 || value >= int(FItems.size())) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    // Single select mirrors the caret into the selection flags; multi-select leaves the marks
    // alone.
    if (!FMultiSelect)
        for (int i = 0; i < int(FItems.size()); ++i) FItems[std::size_t(i)].selected = i == value;
    // The anchor follows the caret, so a later Shift range starts here.
    FAnchor = value;
    ensureVisible(value);
    viewport()->update();
}

int TKitCustomListBox::SelCount() const {
    // -1 signals single-select mode, as distinct from a real count.
    if (!FMultiSelect) return -1;
    return int(std::count_if(FItems.begin(), FItems.end(), [](const Item& i) { return i.selected; }));
}

bool TKitCustomListBox::Selected(int index) const {
    checkIndex(index);
    // In single select, selection comes from the caret, not from the flags.
    return FMultiSelect ? FItems[std::size_t(index)].selected : index == FItemIndex;
}

void TKitCustomListBox::SetSelected(int index, bool value) {
    checkIndex(index);
    if (FMultiSelect)
        FItems[std::size_t(index)].selected = value;
    else
        SetItemIndex(value ? index : (FItemIndex == index ? -1 : FItemIndex));
    InvalidateItem(index);
}

int TKitCustomListBox::rowsPerColumn() const {
    // const_cast because GetItemHeight assigns the canvas font.
    const int h = const_cast<TKitCustomListBox*>(this)->GetItemHeight();
    return std::max(1, viewport()->height() / h);
}

int TKitCustomListBox::columnWidth() const {
    // For example, a 200-pixel box with 3 columns gives (200+3-3)/3 = 66 pixels; the result is at
    // least 1.
    return int(std::max(1LL, (width() + (long long)FColumns - 3) / std::max(FColumns, 1)));
}

// Items wholly in view from the top index (at least one).
int TKitCustomListBox::visibleRows() const {
    // In columns: rows per column times the number of whole columns that fit.
    if (FColumns > 0) return rowsPerColumn() * std::max(1, viewport()->width() / columnWidth());
    if (FStyle != lbOwnerDrawVariable) return rowsPerColumn();
    int rows = 0;
    // Counts items from the top while they fit: heights 20, 30, 40 in a 60-pixel view give 2.
    for (int i = FTopIndex, y = 0; i < int(FItems.size()); ++i, ++rows) {
        y += FItems[std::size_t(i)].height;
        if (y > viewport()->height()) break;
    }
    return std::max(1, rows);
}

// The top index that shows the last page of items.
int TKitCustomListBox::maxTopIndex() const {
    const int count = int(FItems.size());
    // With fixed heights, 50 items and 10 rows give a top of 40.
    if (FStyle != lbOwnerDrawVariable) return std::max(0, count - rowsPerColumn());
    int top = count, y = 0;
    // Walks back from the end while heights still fit. With final heights 30, 20, 25 in 50 pixels,
    // the 25 and the 20 fit, so the top is count-2. The min keeps at least the last item.
    while (top > 0 && y + FItems[std::size_t(top - 1)].height <= viewport()->height())
        y += FItems[std::size_t(--top)].height;
    return std::min(top, std::max(0, count - 1));
}

void TKitCustomListBox::SetTopIndex(int value) {
    // Clamped to an existing item and, in columns, snapped back to the start of its column.
    value = std::clamp(value, 0, std::max(0, int(FItems.size()) - 1));
    if (FColumns > 0) value -= value % rowsPerColumn();
    if (value == FTopIndex) return;
    FTopIndex = value;
    // The matching scroll bar follows; Qt then calls scrollContentsBy, which reads FTopIndex back
    // from the bar.
    if (FColumns > 0)
        horizontalScrollBar()->setValue(value / rowsPerColumn());
    else
        verticalScrollBar()->setValue(value);
    viewport()->update();
}

void TKitCustomListBox::ensureVisible(int index) {
    if (index < 0 || index >= int(FItems.size())) return;
    // Scrolls by whole columns. With 10 rows, 3 columns shown, top 0 and index 47, column 4 is
    // past 0..2, so the top becomes (4-3+1)*10 = 20.
    if (FColumns > 0) {
        const int rows = rowsPerColumn();
        const int columns = std::max(1, viewport()->width() / columnWidth());
        const int column = index / rows, first = FTopIndex / rows;
        if (column < first)
            SetTopIndex(column * rows);
        else if (column >= first + columns)
            SetTopIndex((column - columns + 1) * rows);
        return;
    }
    if (index < FTopIndex) {
        SetTopIndex(index);
    } else if (FStyle == lbOwnerDrawVariable) {
        // Sums the heights from the top through the index, then drops items off the top until the
        // sum fits; the index itself stays even if it is taller than the view.
        int top = FTopIndex;
        long long y = 0;
        for (int i = top; i <= index; ++i) y += FItems[std::size_t(i)].height;
        while (top < index && y > viewport()->height()) y -= FItems[std::size_t(top++)].height;
        SetTopIndex(top);
    } else if (index >= FTopIndex + visibleRows()) {
        // With fixed heights, this makes the index the last whole row in view.
        SetTopIndex(index - visibleRows() + 1);
    }
}

void TKitCustomListBox::updateScrollBars() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    if (FColumns > 0) {
        // Whole columns scroll sideways; nothing scrolls up and down.
        const int rows = rowsPerColumn();
        // Columns round up: 25 items with 10 rows need 3.
        const int columns = (int(FItems.size()) + rows - 1) / rows;
        const int shown = std::max(1, viewport()->width() / columnWidth());
        // With columns, the vertical range is empty, so there is nothing to scroll up and down.
        v->setRange(0, 0);
        h->setRange(0, std::max(0, columns - shown));
        h->setSingleStep(1);
        h->setPageStep(shown);
        h->setValue(FTopIndex / rows);
        return;
    }
    // In rows, the vertical bar counts items and the horizontal bar counts pixels of FExtent
    // beyond the view.
    v->setRange(0, maxTopIndex());
    v->setPageStep(visibleRows());
    v->setValue(FTopIndex);
    h->setRange(0, std::max(0, FExtent - viewport()->width()));
    h->setSingleStep(8);
    h->setPageStep(std::max(1, viewport()->width()));
}

void TKitCustomListBox::scrollContentsBy(int, int) {
    // The deltas are ignored; FTopIndex is rebuilt from the bar values, which is how dragging a
    // bar scrolls. The row-mode pixel offset is read in ItemRect.
    FTopIndex = FColumns > 0 ? horizontalScrollBar()->value() * rowsPerColumn() : verticalScrollBar()->value();
    viewport()->update();
}

TRect TKitCustomListBox::ItemRect(int index) const {
    const int count = int(FItems.size());
    // index == count is allowed: the slot below the last item. For an empty list, index 0 falls
    // through to the normal case.
    if (index < 0 || index > count) return {};
    if (index == count && count > 0) {
        // Below the last item.
        TRect r = ItemRect(count - 1);
        const int h = r.Height();
        r.Top += h;
        r.Bottom += h;
        return r;
    }
    // Variable heights come from the stored item; other styles share one height.
    const int h = index < count && FStyle == lbOwnerDrawVariable
                      ? FItems[std::size_t(index)].height
                      : const_cast<TKitCustomListBox*>(this)->GetItemHeight();
    if (FColumns > 0) {
        const int rows = rowsPerColumn(), w = columnWidth();
        // The position is relative to the first shown column. With 10 rows, width 66, top 20 and
        // index 47, left is (4-2)*66 = 132 and top is 7 rows down.
        const int left = toCoordinate((long long)(index / rows - FTopIndex / rows) * w);
        const int top = toCoordinate((long long)(index % rows) * h);
        return {left, top, toCoordinate((long long)left + w), toCoordinate((long long)top + h)};
    }
    long long top = 0;
    if (FStyle == lbOwnerDrawVariable) {
        // Heights between the top and the index are summed, giving a negative top for items above
        // the top index.
        for (int i = FTopIndex; i < index; ++i) top += FItems[std::size_t(i)].height;
        for (int i = index; i < FTopIndex; ++i) top -= FItems[std::size_t(i)].height;
    } else {
        top = (long long)(index - FTopIndex) * h;
    }
    // Items are as wide as the widest; in right-to-left reading their right
    // ends line up with the view's before it is scrolled.
    const int dx = horizontalScrollBar()->value(), width = std::max(viewport()->width(), FExtent);
    // For example, with a 200-pixel viewport, an extent of 300 and no scroll, left to right spans
    // 0..300 and right to left spans -100..200.
    if (layoutDirection() == Qt::RightToLeft)
        return {viewport()->width() + dx - width, toCoordinate(top), viewport()->width() + dx, toCoordinate(top + h)};
    return {-dx, toCoordinate(top), width - dx, toCoordinate(top + h)};
}

int TKitCustomListBox::ItemAtPos(const TPoint& p, bool existing) const {
    // A point outside the viewport gives -1 whatever existing says.
    if (p.X < 0 || p.Y < 0 || p.X >= viewport()->width() || p.Y >= viewport()->height()) return -1;
    for (int i = FTopIndex; i < int(FItems.size()); ++i) {
        const TRect r = ItemRect(i);
        // The scan stops at the first item past the point in rows, or past the view in columns.
        if (FColumns > 0 ? r.Left >= viewport()->width() : r.Top > p.Y) break;
        if (p.Y >= r.Top && p.Y < r.Bottom && (FColumns == 0 || (p.X >= r.Left && p.X < r.Right))) return i;
    }
    // With existing false, a point in the view that hits no item gives the count, the slot below
    // the last item.
    return existing ? -1 : int(FItems.size());
}

void TKitCustomListBox::InvalidateItem(int index) {
    const TRect r = ItemRect(index);
    // In columns only the cell is repainted; a row spans the full viewport width because its text
    // may be scrolled sideways.
    if (FColumns > 0)
        viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    else
        viewport()->update(QRect(0, r.Top, viewport()->width(), r.Height()));
}

void TKitCustomListBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A resize can change the rows per column and the integral height, so both are redone.
    applyIntegralHeight();
    updateScrollBars();
    if (FColumns > 0) viewport()->update();
}

void TKitCustomListBox::paintEvent(QPaintEvent*) {
    // The draw event may free the list box: the drawing stops there, and the
    // box stays until the paint is over.
    const cb::desktop::TWidgetBusy busy(*this);
    const TAlive alive(this);
    QPainter painter(viewport());
    TCanvas& c = *FCanvas;
    c.Attach(&painter);
    c.Brush().SetColor(FColor);
    c.Brush().SetStyle(bsSolid);
    // The whole background is filled first, and each item is then drawn over it.
    c.FillRect({0, 0, viewport()->width(), viewport()->height()});
    for (int i = FTopIndex; i < int(FItems.size()); ++i) {
        const TRect r = ItemRect(i);
        // Drawing stops at the first item that falls outside the view.
        if (FColumns > 0 ? r.Left >= viewport()->width() : r.Top >= viewport()->height()) break;
        TOwnerDrawState state = 0;
        const bool selected = FMultiSelect ? FItems[std::size_t(i)].selected : i == FItemIndex;
        if (selected) state |= odSelected;
        if (i == FocusIndex() && hasFocus()) state |= odFocused;
        c.Font().Assign(*FFont);
        c.Brush().SetColor(FColor);
        if (selected) {
            if (FGraySelection && !hasFocus()) {
                c.Brush().SetColor(clBtnFace);
                // If the gray background matches the font color in its RGB part, the text switches
                // to clBtnText so it stays readable.
                if ((ColorToRGB(c.Font().Color()) & 0xFFFFFF) == (ColorToRGB(clBtnFace) & 0xFFFFFF))
                    c.Font().SetColor(clBtnText);
            } else {
                c.Brush().SetColor(clHighlight);
                c.Font().SetColor(clHighlightText);
            }
        }
        // DrawItem may run a handler that frees the box, so the loop stops right after it.
        DrawItem(c, i, r, state);
        if (!alive) break;
        // In rows, the focus rectangle spans the viewport width, not the scrolled item rectangle.
        if (state & odFocused) c.DrawFocusRect(FColumns > 0 ? r : TRect{0, r.Top, viewport()->width(), r.Bottom});
    }
    // The canvas lets go of the painter before the painter is destroyed.
    c.Attach(nullptr);
}

void TKitCustomListBox::DrawItem(TCanvas& c, int index, TRect rect, TOwnerDrawState state) {
    // A draw handler replaces all default drawing, including the background fill.
    if (OnDrawItem) {
        const TDrawItemEvent handler = OnDrawItem;  // it may free the list box
        handler(*this, index, rect, state);
        return;
    }
    c.FillRect(rect);
    if (index < 0 || index >= int(FItems.size())) return;
    const std::string& text = FItems[std::size_t(index)].text;
    // Centers the text but never above the top: a 0..20 rect with 14-pixel text starts at 3.
    const int y = std::max(rect.Top, (rect.Top + rect.Bottom - c.TextHeight("Wy")) / 2);
    c.SetBkMode(TRANSPARENT);
    // Text starts 2 pixels in from the left, or ends 2 pixels in from the
    // right in right-to-left reading.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (FTabWidth > 0) {
        const long long stop = tabStop(c);
        // The pieces are collected first because right-to-left drawing needs the total width
        // before any output.
        std::vector<std::pair<long long, std::string_view>> parts;  // offset from the start, text
        long long x = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = text.find('\t', start);
            const std::string_view part =
                std::string_view(text).substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            parts.emplace_back(x, part);
            x += c.TextWidth(part);
            if (tab == std::string::npos) break;
            x = std::min((x / stop + 1) * stop, 1LL << 40);
            start = tab + 1;
        }
        // For example, with a right edge of 200 and a total width of 150, the origin is 48.
        const long long origin = rtl ? (long long)rect.Right - 2 - x : rect.Left + 2;
        for (const auto& [offset, part] : parts)
            if (origin + offset < rect.Right) c.TextOut(toCoordinate(origin + offset), y, part);
    } else if (rtl) {
        c.TextOut(toCoordinate((long long)rect.Right - 2 - c.TextWidth(text)), y, text);
    } else {
        c.TextOut(rect.Left + 2, y, text);
    }
}

void TKitCustomListBox::selectByUser(int index, Qt::KeyboardModifiers mods, bool toggle) {
    if (index < 0 || index >= int(FItems.size())) return;
    // The caret and flags are recorded so that OnClick fires only on a real change.
    const int old = FItemIndex;
    std::vector<bool> before;
    for (const auto& item : FItems) before.push_back(item.selected);
    if (!FMultiSelect) {
        SetItemIndex(index);
    } else if (!FExtendedSelect || (mods & Qt::ControlModifier) || toggle) {
        FItems[std::size_t(index)].selected = !FItems[std::size_t(index)].selected;
        FItemIndex = index;
        FAnchor = index;
    } else if (mods & Qt::ShiftModifier) {
        // With no anchor, the range starts at the caret, or at the first item if there is none.
        if (FAnchor < 0) FAnchor = std::max(FItemIndex, 0);  // the caret, or the first item
        const int lo = std::min(FAnchor, index), hi = std::max(FAnchor, index);
        // The range replaces the whole selection: an anchor of 2 and index 5 leaves exactly 2..5
        // marked. The anchor stays, so later Shift clicks pivot on it.
        for (int i = 0; i < int(FItems.size()); ++i) FItems[std::size_t(i)].selected = i >= lo && i <= hi;
        FItemIndex = index;
    } else {
        // A plain click in extended mode selects only this item.
        for (int i = 0; i < int(FItems.size()); ++i) FItems[std::size_t(i)].selected = i == index;
        FItemIndex = index;
        FAnchor = index;
    }
    ensureVisible(index);
    viewport()->update();
    // Clicking the caret again in single select changes nothing, so no OnClick fires.
    bool changed = old != FItemIndex;
    for (std::size_t i = 0; i < FItems.size() && !changed; ++i) changed = before[i] != FItems[i].selected;
    if (changed && OnClick) {
        const TNotifyEvent handler = OnClick;  // it may free the list box
        handler(*this);
    }
}

void TKitCustomListBox::pressAt(const QPoint& p, Qt::KeyboardModifiers mods) {
    // existing is true, so a press below the last item gives -1, which selectByUser ignores.
    const int index = ItemAtPos({p.x(), p.y()}, true);
    FPressPos = p;
    FPressItem = index;
    FPressMods = mods;
    FDeferredPress = FDragPending = false;
    FTracking = true;
    if (FDragMode == dmAutomatic && index >= 0) {
        const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
        // A press on an item already selected in multi-select is held back, so that dragging keeps
        // the selection.
        if (FMultiSelect && Selected(index) && (!shift || ctrl)) {
            // Dragging a selection must not change it: the press applies
            // only when the button comes up without a drag.
            FDeferredPress = FDragPending = true;
            FTracking = false;
            return;
        }
        // Shift or Ctrl clicks in multi-select edit the selection and arm no drag.
        FDragPending = !(FMultiSelect && (shift || ctrl));
    }
    selectByUser(index, mods, false);
}

void TKitCustomListBox::mousePressEvent(QMouseEvent* e) {
    const TAlive alive(this);  // OnClick may free the list box
    // Only the left button selects.
    if (e->button() == Qt::LeftButton) pressAt(e->position().toPoint(), e->modifiers());
    if (alive) QAbstractScrollArea::mousePressEvent(e);
}

void TKitCustomListBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // If the button is no longer held, tracking and any pending drag end here.
    if (!(e->buttons() & Qt::LeftButton)) {
        FTracking = FDragPending = false;
    } else if (FDragPending) {
        // The drag starts once the pointer travels Qt's start drag distance from the press.
        if ((p - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            FDragPending = FDeferredPress = FTracking = false;
            const TAlive alive(this);  // the drop or OnEndDrag may free the list box
            // QDrag::exec runs its own event loop until the drop ends, so anything may happen to
            // the box meanwhile.
            const bool accepted = ExecuteDrag(CreateDragData()) != Qt::IgnoreAction;
            if (!alive) return;
            // A refused or cancelled drop goes through DragCanceled before OnEndDrag.
            if (!accepted) DragCanceled();
            if (OnEndDrag) {
                const TEndDragEvent handler = OnEndDrag;
                handler(*this, accepted);
            }
            if (!alive) return;
        }
    } else if (FTracking && (!FMultiSelect || FExtendedSelect)) {
        // The selection follows the pointer while the button is held.
        const int y = std::clamp(p.y(), 0, viewport()->height() - 1);
        const int x = std::clamp(p.x(), 0, viewport()->width() - 1);
        const int index = ItemAtPos({x, y}, true);
        const TAlive alive(this);  // OnClick may free the list box
        if (index >= 0 && index != FItemIndex)
            selectByUser(index, FMultiSelect ? Qt::ShiftModifier : Qt::NoModifier, false);
        if (!alive) return;
    }
    QAbstractScrollArea::mouseMoveEvent(e);
}

void TKitCustomListBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // No drag started, so the press held back earlier now applies, with the modifiers from the
        // press.
        if (FDeferredPress && FPressItem >= 0 && FPressItem < int(FItems.size())) {
            FDeferredPress = false;
            const TAlive alive(this);  // OnClick may free the list box
            selectByUser(FPressItem, FPressMods, false);
            if (!alive) return;
        }
        FTracking = FDragPending = FDeferredPress = false;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void TKitCustomListBox::DragCanceled() {
    FTracking = FDragPending = FDeferredPress = false;
}

const char* TKitCustomListBox::ListBoxMimeType() {
    return "application/x-cubebrowser-list-items";
}

QMimeData* TKitCustomListBox::CreateDragData() const {
    QJsonArray indexes;
    QStringList texts;
    for (int i = 0; i < int(FItems.size()); ++i)
        if (FMultiSelect ? FItems[std::size_t(i)].selected : i == FItemIndex) {
            indexes.append(i);
            texts.append(QString::fromStdString(FItems[std::size_t(i)].text));
        }
    QJsonObject o;
    // The sender is named by objectName, so a drop target can tell which box the items came from.
    o.insert("source", objectName());
    o.insert("indexes", indexes);
    auto* mime = new QMimeData;
    mime->setData(ListBoxMimeType(), QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Also carries the texts as plain text, one per line.
    mime->setText(texts.join('\n'));
    return mime;
}

Qt::DropAction TKitCustomListBox::ExecuteDrag(QMimeData* data) {
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Offers move or copy, with move as the default action.
    return drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void TKitCustomListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    const TAlive alive(this);  // the press's OnClick may free the list box
    // Qt sends a double click in place of the second press, so the press logic runs first.
    mousePressEvent(e);
    if (alive && e->button() == Qt::LeftButton && OnDblClick) {
        const TNotifyEvent handler = OnDblClick;
        handler(*this);
    }
}

void TKitCustomListBox::keyPressEvent(QKeyEvent* e) {
    const int count = int(FItems.size());
    int target = -1;
    // cur treats a missing caret as item 0.
    const int cur = std::max(FItemIndex, 0);
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In rows, left and right scroll sideways through the base class.
        if (FColumns == 0) {
            QAbstractScrollArea::keyPressEvent(e);
            return;
        }
        // In columns, left and right jump a column: with 10 rows, 23 plus Right gives 33, clamped
        // to the last item.
        target = FItemIndex < 0 ? FocusIndex()
                                : std::clamp(cur + (e->key() == Qt::Key_Left ? -1 : 1) * rowsPerColumn(), 0, count - 1);
        break;
    case Qt::Key_Up:
        // With no caret, an arrow key goes to FocusIndex.
        target = FItemIndex < 0 ? FocusIndex() : std::max(cur - 1, 0);
        break;
    case Qt::Key_Down:
        target = FItemIndex < 0 ? FocusIndex() : std::min(cur + 1, count - 1);
        break;
    case Qt::Key_PageUp:
        // A page moves one less than the visible rows so one item stays in view: with 10 rows, 30
        // goes to 21.
        target = std::max(cur - visibleRows() + 1, 0);
        break;
    case Qt::Key_PageDown:
        target = std::min(cur + visibleRows() - 1, count - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // Ctrl is removed so arrow keys never toggle, while Shift still extends from the anchor; an
    // empty list is skipped because the target would be -1.
    if (count > 0) selectByUser(target, e->modifiers() & ~Qt::ControlModifier, false);
    e->accept();
}

void TKitCustomListBox::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Repaints so that the focus rectangle and gray selection match the new focus.
    viewport()->update();
}

void TKitCustomListBox::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

}  // namespace cb::extras
