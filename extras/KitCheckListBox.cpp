/*
 * A list box whose items each carry a check state (unchecked, checked, grayed) and an enabled
 * flag, drawn as themed check boxes, radio buttons or drawn check marks in a strip on the
 * reading-start side. A click in that strip or Space toggles one item, and "+" and "-" set all
 * enabled items outside radio mode; each change goes through SetItemState, which in radio mode
 * unchecks the others and refuses to uncheck the checked item, then raises OnStateChange unless
 * loading. Handlers may free the box, so calls that raise them hold a TAlive guard and stop once
 * it reports the box gone. States are also kept in a versioned stream and in the INI store.
 */
#include "extras/KitCheckListBox.h"

#include "platform/gfx/StylePainter.h"
#include "platform/rtl/ScopeGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace cb::extras {

using namespace cb::gfx;

namespace {
// A list box held across a call to a handler, which may free it.
using TAlive = cb::desktop::TWidgetAlive<TKitCheckListBox>;
}  // namespace

TKitCheckListBox::TKitCheckListBox(QWidget* parent) : TKitCustomListBox(parent) {
    SetAutoScroll(true);
    // The form placement calls these when it saves or loads its store.
    FIniLink.OnSave = [this]() { iniSave(); };
    FIniLink.OnLoad = [this]() { iniLoad(); };
}

TKitCheckListBox::~TKitCheckListBox() = default;

void TKitCheckListBox::checkItem(int index) const {
    if (index < 0 || index >= int(FItems.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TKitCheckListBox::SetCheckKind(TCheckKind value) {
    if (value == FCheckKind) return;
    FCheckKind = value;
    const TAlive alive(this);  // OnStateChange may free the list box
    UpdateCheckStates();
    // Repaints only if the box survived the handlers raised by UpdateCheckStates.
    if (alive) viewport()->update();
}

TCheckBoxState TKitCheckListBox::GetState(int index) const {
    checkItem(index);
    const TCheckBoxState s = FItems[std::size_t(index)].state;
    // Radio mode reads grayed as unchecked; the stored state stays, so switching back to check
    // boxes shows it grayed again.
    if (FCheckKind == ckRadioButtons && s != cbChecked) return cbUnchecked;
    return s;
}

void TKitCheckListBox::SetItemState(int index, TCheckBoxState state) {
    checkItem(index);
    // An out-of-range state becomes unchecked.
    if (state < cbUnchecked || state > cbGrayed) state = cbUnchecked;
    // An unchanged state is normally a no-op; during UpdateCheckStates it goes on, so the other
    // checked items are still cleared.
    if (state == GetState(index) && !FInUpdate) return;
    // In radio mode the one checked item cannot be unchecked directly, only by checking another.
    if (FCheckKind == ckRadioButtons && state == cbUnchecked && index == CheckedIndex()) return;
    FItems[std::size_t(index)].state = state;
    // With items 1 and 3 checked (say after switching from check boxes), checking 3 clears 1.
    if (FCheckKind == ckRadioButtons && state == cbChecked)
        for (int i = int(FItems.size()) - 1; i >= 0; --i)
            if (i != index && GetState(i) == cbChecked) {
                FItems[std::size_t(i)].state = cbUnchecked;
                InvalidateItem(i);
            }
    InvalidateItem(index);
    if (!FLoading) StateChange(index);
}

bool TKitCheckListBox::GetChecked(int index) const {
    checkItem(index);
    // Reads the stored state, so grayed counts as not checked in every mode.
    return FItems[std::size_t(index)].state == cbChecked;
}

void TKitCheckListBox::SetChecked(int index, bool checked) {
    SetItemState(index, checked ? cbChecked : cbUnchecked);
}

bool TKitCheckListBox::GetItemEnabled(int index) const {
    checkItem(index);
    return FItems[std::size_t(index)].enabled;
}

void TKitCheckListBox::SetItemEnabled(int index, bool enabled) {
    checkItem(index);
    if (FItems[std::size_t(index)].enabled == enabled) return;
    FItems[std::size_t(index)].enabled = enabled;
    InvalidateItem(index);
}

int TKitCheckListBox::CheckedIndex() const {
    if (FCheckKind != ckRadioButtons) return -1;
    for (int i = 0; i < int(FItems.size()); ++i)
        if (GetState(i) == cbChecked) return i;
    return -1;
}

void TKitCheckListBox::SetCheckedIndex(int value) {
    if (FCheckKind != ckRadioButtons || FItems.empty()) return;
    // A negative value checks item 0; a value past the end throws from checkItem.
    SetItemState(std::max(value, 0), cbChecked);
}

void TKitCheckListBox::UpdateCheckStates() {
    if (FCheckKind != ckRadioButtons || FItems.empty()) return;
    FInUpdate = true;
    const TAlive alive(this);  // OnStateChange may free the list box
    // The flag is reset on any exit, an exception included, but not once the box has been freed.
    const auto restore = cb::rtl::OnScopeExit([this, &alive] {
        if (alive) FInUpdate = false;
    });
    // Leaves exactly one item checked in radio mode: the first checked one, or item 0 when none
    // is; items 1 and 3 checked keeps 1 and clears 3.
    SetItemState(std::max(CheckedIndex(), 0), cbChecked);
}

void TKitCheckListBox::Loaded() {
    FLoading = false;
    // Runs with FLoading off, so the radio correction raises OnStateChange.
    UpdateCheckStates();
}

// The events run through copies: a handler may free the list box.
void TKitCheckListBox::ClickCheck() {
    if (!OnClickCheck) return;
    const TCheckNotifyEvent handler = OnClickCheck;
    handler(*this);
}

void TKitCheckListBox::StateChange(int index) {
    if (!OnStateChange) return;
    const TChangeStateEvent handler = OnStateChange;
    handler(*this, index);
}

void TKitCheckListBox::ToggleState(int index) {
    // Out-of-range indexes, -1 from FocusIndex included, and disabled items are ignored.
    if (index < 0 || index >= int(FItems.size()) || !GetItemEnabled(index)) return;
    const TAlive alive(this);  // OnStateChange may free the list box
    // Unchecked goes to grayed when AllowGrayed, else to checked; grayed goes to checked; checked
    // goes to unchecked.
    switch (GetState(index)) {
    case cbUnchecked:
        SetItemState(index, AllowGrayed() ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetItemState(index, cbUnchecked);
        break;
    case cbGrayed:
        SetItemState(index, cbChecked);
        break;
    }
    // Raised even when the state was refused, as for the checked radio item.
    if (alive) ClickCheck();
}

int TKitCheckListBox::GetItemHeight() {
    // Standard style, or fixed owner-draw without a handler: the taller of the font's "Wg" and the
    // glyph, and in fixed owner-draw at least ItemHeight.
    if (Style() == lbStandard || (Style() == lbOwnerDrawFixed && !OnDrawItem)) {
        Canvas().Font().Assign(Font());
        int h = std::max(Canvas().TextHeight("Wg"), kGlyphHeight);
        if (Style() == lbOwnerDrawFixed) h = std::max(h, ItemHeight());
        return h;
    }
    return TKitCustomListBox::GetItemHeight();
}

int TKitCheckListBox::GetItemWidth(int index) {
    return TKitCustomListBox::GetItemWidth(index) + kCheckWidth;  // held below INT_MAX by the base
}

void TKitCheckListBox::drawGlyph(TCanvas& c, const TRect& area, int index) {
    const bool enabled = FItems[std::size_t(index)].enabled;
    const TCheckBoxState state = GetState(index);
    c.Brush().SetColor(Color());
    c.FillRect(area);
    const TSize size = ThemedCheckBoxSize();
    // The themed size is capped by the glyph size and centred in the check area.
    const int w = std::min(size.cx, kGlyphWidth), h = std::min(size.cy, kGlyphHeight);
    const TRect g = Bounds(area.Left + (area.Width() - w) / 2, area.Top + (area.Height() - h) / 2, w, h);
    const TThemeState look = enabled ? TThemeState::Normal : TThemeState::Disabled;
    switch (FCheckKind) {
    case ckCheckBoxes:
        DrawThemedCheckBox(c, g,
                           state == cbChecked  ? TCheckState::Checked
                           : state == cbGrayed ? TCheckState::Mixed
                                               : TCheckState::Unchecked,
                           look);
        break;
    case ckRadioButtons:
        DrawThemedRadioButton(c, g, state == cbChecked, look);
        break;
    case ckCheckMarks:
        if (state != cbUnchecked) {
            c.Pen().SetWidth(2);
            c.Pen().SetColor(!enabled || state == cbGrayed ? clGrayText : clWindowText);
            // The mark is two strokes: down from the left middle, then up to the top right.
            c.MoveTo(g.Left + 2, g.Top + h / 2);
            c.LineTo(g.Left + w / 2 - 1, g.Bottom - 3);
            c.LineTo(g.Right - 2, g.Top + 2);
            c.Pen().SetWidth(1);
        }
        break;
    }
}

void TKitCheckListBox::DrawItem(TCanvas& c, int index, TRect rect, TOwnerDrawState state) {
    if (index >= 0 && index < int(FItems.size())) {
        // The check area is on the left, or on the right in right-to-left
        // reading, where a click toggles the item.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const TRect area = rtl ? TRect{rect.Right - kCheckWidth, rect.Top, rect.Right, rect.Bottom}
                               : TRect{rect.Left, rect.Top, rect.Left + kCheckWidth, rect.Bottom};
        // drawGlyph fills with the control colour, so the caller's brush (the selection colour for
        // a selected item) is put back for the text.
        const TColor brush = c.Brush().Color();
        drawGlyph(c, area, index);
        c.Brush().SetColor(brush);
        if (rtl)
            rect.Right -= kCheckWidth;
        else
            rect.Left += kCheckWidth;
        // Selected disabled items use the inactive caption text colour, others grey.
        if (!FItems[std::size_t(index)].enabled)
            c.Font().SetColor(state & odSelected ? clInactiveCaptionText : clGrayText);
    }
    if (Style() == lbStandard && OnDrawItem) {
        // In the standard style an assigned OnDrawItem does not draw.
        auto saved = std::move(OnDrawItem);
        OnDrawItem = nullptr;
        TKitCustomListBox::DrawItem(c, index, rect, state);
        OnDrawItem = std::move(saved);
        return;
    }
    TKitCustomListBox::DrawItem(c, index, rect, state);
}

void TKitCheckListBox::mousePressEvent(QMouseEvent* e) {
    const TAlive alive(this);  // OnClick may free the list box
    TKitCustomListBox::mousePressEvent(e);
    if (!alive || e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    const int index = ItemAtPos({p.x(), p.y()}, true);
    if (index < 0) return;
    const TRect r = ItemRect(index);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right-to-left: x from r.Right - kCheckWidth to r.Right - 1; otherwise any x less than
    // kCheckWidth past r.Left.
    const bool inCheck = rtl ? p.x() > r.Right - kCheckWidth - 1 && p.x() < r.Right : p.x() - r.Left < kCheckWidth;
    if (inCheck) ToggleState(index);
}

void TKitCheckListBox::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Space) {
        ToggleState(FocusIndex());
        e->accept();
        return;
    }
    if (t == "+" || t == "-") {
        const TAlive alive(this);  // each event may free the list box
        // In radio mode "+" and "-" change no item but still raise OnClickCheck, then the key goes
        // to the base.
        if (FCheckKind != ckRadioButtons)
            for (int i = 0; alive && i < int(FItems.size()); ++i)
                if (FItems[std::size_t(i)].enabled) SetItemState(i, t == "+" ? cbChecked : cbUnchecked);
        if (alive) ClickCheck();
        if (!alive) return;
    }
    TKitCustomListBox::keyPressEvent(e);
}

// ---- stored form -----------------------------------------------------------

namespace {

void writeText(cb::rtl::TStream& s, const std::string& text) {
    // A 32-bit length, then the bytes.
    s.WriteU32(std::uint32_t(text.size()));
    s.WriteBuffer(text);
}

std::string readText(cb::rtl::TStream& s) {
    const std::uint32_t n = s.ReadU32();
    // A length beyond the remaining data throws before any read or allocation.
    if (n > s.Size() - s.Position()) throw cb::rtl::EReadError("Stream read error: item text longer than the data");
    return s.ReadString(n);
}

}  // namespace

void TKitCheckListBox::WriteStrings(cb::rtl::TStream& s) const {
    // Layout: version, count, then per item text, 32-bit state and an enabled byte.
    s.WriteI32(kStreamVersion);
    s.WriteI32(int(FItems.size()));
    for (const auto& item : FItems) {
        writeText(s, item.text);
        s.WriteI32(item.state);
        s.WriteU8(item.enabled ? 1 : 0);
    }
}

void TKitCheckListBox::ReadStrings(cb::rtl::TStream& s) {
    const int version = s.ReadI32();
    const int count = s.ReadI32();
    // Each item takes at least one byte, so a count larger than the remaining data is rejected.
    if (count < 0 || count > s.Size() - s.Position()) throw cb::rtl::EReadError("Stream read error: bad item count");
    struct Rec {
        std::string text;
        int state;
        bool enabled;
    };
    std::vector<Rec> recs;
    for (int i = 0; i < count; ++i) {
        Rec r;
        r.text = readText(s);
        if (version >= kStreamVersion) {
            r.state = s.ReadI32();
            r.enabled = s.ReadU8() != 0;
        } else {
            // Older layout: a checked byte and an enabled byte; from version 1 a 32-bit state
            // follows and replaces the byte.
            r.state = s.ReadU8() ? cbChecked : cbUnchecked;
            r.enabled = s.ReadU8() != 0;
            if (version >= 1) r.state = s.ReadI32();
        }
        recs.push_back(std::move(r));
    }
    // Read completely before anything changes.
    const bool loading = FLoading;
    // All records are parsed before this point, so a read error leaves the items untouched;
    // loading suppresses OnStateChange during the refill.
    FLoading = true;
    Items().BeginUpdate();
    Items().Clear();
    // A measure or width event may free the list box or change its items.
    const TAlive alive(this);
    for (const Rec& r : recs) {
        const int i = Items().Add(r.text);
        if (!alive) return;
        // A handler that removed items leaves some indexes past the end; those records are
        // skipped.
        if (std::size_t(i) >= FItems.size()) continue;
        FItems[std::size_t(i)].state =
            r.state >= cbUnchecked && r.state <= cbGrayed ? TCheckBoxState(r.state) : cbUnchecked;
        FItems[std::size_t(i)].enabled = r.enabled;
    }
    Items().EndUpdate();
    if (!alive) return;
    // Still loading, so the radio correction raises no event; the caller's loading flag comes back
    // afterwards.
    UpdateCheckStates();
    FLoading = loading;
}

// ---- INI store -------------------------------------------------------------

std::string TKitCheckListBox::iniSection() const {
    return FIniLink.RootSection() + DefaultSectionOf(this);
}

void TKitCheckListBox::iniSave() {
    TKitFormPlacement* store = FIniLink.Store();
    // An unnamed box, or no store or no open store, is neither saved nor loaded.
    if (objectName().isEmpty() || !store || !store->OpenStore()) return;
    TKitIniStore& ini = *store->OpenStore();
    const std::string section = iniSection();
    // Erased first, so entries of a longer earlier list do not linger.
    StoreEraseSection(ini, section);
    StoreWriteNumber(ini, section, "Count", int(FItems.size()));
    for (int i = 0; i < int(FItems.size()); ++i)
        StoreWriteNumber(ini, section, "Item" + std::to_string(i), GetState(i));
}

void TKitCheckListBox::iniLoad() {
    TKitFormPlacement* store = FIniLink.Store();
    if (objectName().isEmpty() || !store || !store->OpenStore()) return;
    const TKitIniStore& ini = *store->OpenStore();
    const std::string section = iniSection();
    const int count = StoreReadNumber(ini, section, "Count", 0);
    // OnStateChange may free the list box or change its items.
    const TAlive alive(this);
    // Reads no more than both counts; a missing entry reads as 0.
    for (int i = 0; i < count && i < int(FItems.size()); ++i) {
        const int state = StoreReadNumber(ini, section, "Item" + std::to_string(i), 0);
        SetItemState(i, state >= cbUnchecked && state <= cbGrayed ? TCheckBoxState(state) : cbUnchecked);
        if (!alive) return;
        // In radio mode the first saved checked item wins; later ones would move the single check.
        if (FCheckKind == ckRadioButtons && i < int(FItems.size()) && GetState(i) == cbChecked) break;
    }
}

}  // namespace cb::extras
