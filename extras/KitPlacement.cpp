/*
 * Saves a top-level widget's position, size and window state to an INI file or a settings key, and
 * restores them. A hook on the form's events runs Restore before each show the application itself
 * makes, and Save after each accepted close. TKitIniStore wraps the open store; for an INI file it
 * logs every write in order, so UpdateFile can replay the log onto the file as it is on disk.
 * StorePass opens a store only when none is open, so nested calls from handlers share it, and only
 * the outermost writing pass writes the file. Save and Restore handle the placement record first,
 * then each linked TKitIniLink and then the user handler, and check after each call out whether
 * the placement still exists.
 */
#include "extras/KitPlacement.h"

#include <QPointer>

#include "extras/KitWindowHook.h"
#include "platform/os/Files.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Property.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace cb::extras {

using cb::rtl::TCustomIniFile;

namespace {

// Rounded logical DPI of the primary screen, or 96 without one. It is stored as "PixelsPerInch"
// and compared on load, so a position saved at another DPI is ignored.
int screenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? int(std::lround(s->logicalDotsPerInch())) : 96;
}

// Strips any namespace qualifier, so "app::MainForm" gives "MainForm".
std::string className(const QObject* o) {
    std::string name = o->metaObject()->className();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Empty for null, so a missing parent adds nothing to a section name.
std::string name(const QObject* o) {
    return o ? o->objectName().toStdString() : std::string();
}

// Values written as "ShowCmd". LoadFormPlacement reads 1, 2 and 3 with these meanings.
enum {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3
};

}  // namespace

// ---- store access ----------------------------------------------------------

std::string StoreReadText(const TKitIniStore& store, const std::string& section, const std::string& ident,
                          const std::string& def) {
    // The settings store is tried first and the INI file second; a store with neither returns the
    // default.
    if (auto* reg = store.Registry()) return reg->ReadString(section, ident, def);
    if (auto* ini = store.IniFile()) return ini->ReadText(section, ident, def);
    return def;
}

void StoreWriteText(TKitIniStore& store, const std::string& section, const std::string& ident,
                    const std::string& value) {
    if (auto* reg = store.Registry()) {
        reg->WriteString(section, ident, value);
    } else if (auto* ini = store.IniFile()) {
        ini->WriteText(section, ident, value);
        // Only INI writes are logged, for UpdateFile to replay; the settings store has already
        // written the value.
        store.FChanges.push_back({TKitIniStore::Change::Text, section, ident, value});
    }
}

int StoreReadNumber(const TKitIniStore& store, const std::string& section, const std::string& ident, int def) {
    if (auto* reg = store.Registry()) return reg->ReadInteger(section, ident, def);
    if (auto* ini = store.IniFile()) return ini->ReadInteger(section, ident, def);
    return def;
}

void StoreWriteNumber(TKitIniStore& store, const std::string& section, const std::string& ident, int value) {
    if (auto* reg = store.Registry()) {
        reg->WriteInteger(section, ident, value);
    } else if (auto* ini = store.IniFile()) {
        ini->WriteInteger(section, ident, value);
        store.FChanges.push_back({TKitIniStore::Change::Number, section, ident, {}, value});
    }
}

void StoreEraseSection(TKitIniStore& store, const std::string& section) {
    if (auto* reg = store.Registry()) {
        reg->EraseSection(section);
    } else if (auto* ini = store.IniFile()) {
        ini->EraseSection(section);
        store.FChanges.push_back({TKitIniStore::Change::Erase, section, {}, {}});
    }
}

// Loads a fresh copy from disk, replays the logged writes on it in order, and saves it. Entries
// that another writer added meanwhile survive, and only the idents written here are overwritten.
// With no INI file, for example a settings-store pass, nothing happens.
void TKitIniStore::UpdateFile() {
    if (!FIni) return;
    cb::rtl::TMemIniFile now(FIni->FileName());
    for (const Change& c : FChanges) {
        if (c.kind == Change::Text)
            now.WriteText(c.section, c.ident, c.text);
        else if (c.kind == Change::Number)
            now.WriteInteger(c.section, c.ident, c.number);
        else
            now.EraseSection(c.section);
    }
    now.UpdateFile();
    FChanges.clear();
    FIni->SetText(now.GetText());  // later reads of this pass see the file as written
}

// A 1920x1080 primary screen gives "(1920x1080)"; with no screen the result is "(0x0)".
std::string ScreenSizeTag() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(0, 0);
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

// A value saved at the current screen size beats the plain one. The plain one is only the fallback
// when the tagged one is missing or empty.
std::string ReadTaggedText(const TKitIniStore& store, const std::string& section, const std::string& ident) {
    std::string v = StoreReadText(store, section, ident + ScreenSizeTag(), "");
    if (v.empty()) v = StoreReadText(store, section, ident, "");
    return v;
}

void WriteTaggedText(TKitIniStore& store, const std::string& section, const std::string& ident,
                     const std::string& value) {
    // Both are written, so a later run at another screen size still finds the plain value as its
    // fallback.
    StoreWriteText(store, section, ident + ScreenSizeTag(), value);
    StoreWriteText(store, section, ident, value);
}

// Trace with n=2, text " 10, 20" and delimiters " ,": the space is skipped, "10" at index 1 is
// word 1, ", " is skipped, and "20" at index 5 is word 2, so the result is 6. An n of 0 or less
// never matches and gives 0.
int NthWordPosition(int n, const std::string& text, const std::string& delimiters) {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && delimiters.find(text[i]) != std::string::npos) ++i;
        if (i >= text.size()) break;
        if (++count == n) return int(i) + 1;
        while (i < text.size() && delimiters.find(text[i]) == std::string::npos) ++i;
    }
    return 0;
}

// The scan runs from the word's first character to the next delimiter. NthWord(2, " 10, 20", " ,")
// is "20".
std::string NthWord(int n, const std::string& text, const std::string& delimiters) {
    const int pos = NthWordPosition(n, text, delimiters);
    if (pos == 0) return {};
    std::size_t end = std::size_t(pos - 1);
    while (end < text.size() && delimiters.find(text[end]) == std::string::npos) ++end;
    return text.substr(std::size_t(pos - 1), end - std::size_t(pos - 1));
}

// Examples: a window of class MainForm gives "MainForm"; a control "edit1" inside it gives
// "MainFormedit1"; a non-widget child "timer" of that window gives "MainForm.timer".
std::string DefaultSectionOf(const QObject* component) {
    if (!component) return {};
    if (const auto* w = qobject_cast<const QWidget*>(component)) {
        if (w->isWindow()) return className(w);
        if (const QWidget* form = w->window(); form && form != w) return className(form) + name(w);
        return name(w->parentWidget()) + name(w);
    }
    if (const auto* owner = qobject_cast<const QWidget*>(component->parent()); owner && owner->isWindow())
        return className(owner) + "." + name(component);
    return name(component);
}

std::string DefaultIniFileName() {
    return cb::rtl::ChangeFileExt(cb::rtl::ExtractFileName(cb::os::GetApplicationFileName()), ".INI");
}

std::string DefaultRegistryKey() {
    return "Software\\" + cb::rtl::ChangeFileExt(cb::rtl::ExtractFileName(cb::os::GetApplicationFileName()), "");
}

// ---- placement record ------------------------------------------------------

QRect FitToScreens(long long left, long long top, long long width, long long height) {
    // Widths and heights below 1 become 1, and larger ones are capped at QWIDGETSIZE_MAX. Working
    // in long long keeps sums such as left + width from overflowing int.
    width = std::clamp<long long>(width, 1, QWIDGETSIZE_MAX);
    height = std::clamp<long long>(height, 1, QWIDGETSIZE_MAX);
    // The screen the rectangle overlaps most, else the one nearest to it.
    QRect best;
    long long bestOverlap = -1, bestDistance = 0;
    // The screen with the largest overlap area wins. Ties go to the smaller gap dx + dy, which is
    // 0 when the rectangles touch. Example: a 100x100 rectangle at (1900,0), with screens at (0,0)
    // and (1920,0) each 1920x1080, overlaps the first by 20*100 = 2000 and the second by 80*100 =
    // 8000, so the second wins.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        // Screens with an empty free area are never chosen, so best stays null only when no screen
        // is usable.
        if (a.isEmpty()) continue;
        const long long w =
            std::min<long long>(left + width, a.left() + a.width()) - std::max<long long>(left, a.left());
        const long long h = std::min<long long>(top + height, a.top() + a.height()) - std::max<long long>(top, a.top());
        const long long overlap = w > 0 && h > 0 ? w * h : 0;
        const long long dx = std::max<long long>({a.left() - (left + width), left - (a.left() + a.width()), 0});
        const long long dy = std::max<long long>({a.top() - (top + height), top - (a.top() + a.height()), 0});
        const long long distance = dx + dy;
        if (best.isNull() || overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            best = a;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (best.isNull()) {  // no screen: only what a window can be
        return QRect(int(std::clamp<long long>(left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)),
                     int(std::clamp<long long>(top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)), int(width), int(height));
    }
    // The size is shrunk to the screen before the corner is clamped, so the upper bound
    // (best.left() + best.width() - width) is never below best.left(). A width of 3000 on a
    // 1920-wide screen becomes 1920, with left at the screen's left edge.
    width = std::min<long long>(width, best.width());
    height = std::min<long long>(height, best.height());
    left = std::clamp<long long>(left, best.left(), best.left() + best.width() - width);
    top = std::clamp<long long>(top, best.top(), best.top() + best.height() - height);
    return QRect(int(left), int(top), int(width), int(height));
}

void StoreFormPlacement(QWidget* form, TKitIniStore& store, const std::string& section) {
    if (!form) return;
    // Minimized takes precedence over maximized; full screen alone is stored as SW_SHOWNORMAL.
    const Qt::WindowStates state = form->windowState();
    int show = SW_SHOWNORMAL;
    if (state & Qt::WindowMinimized)
        show = SW_SHOWMINIMIZED;
    else if (state & Qt::WindowMaximized)
        show = SW_SHOWMAXIMIZED;
    // When the window is minimized, maximized or full screen, normalGeometry's corner is shifted
    // by the same offset that separates geometry() from pos(). That keeps the stored corner
    // comparable with the pos() stored in the normal case.
    QRect normal(form->pos(), form->size());
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect g = form->normalGeometry();
        if (g.isValid()) normal = QRect(g.topLeft() - (form->geometry().topLeft() - form->pos()), g.size());
    }
    // "Flags" is always 0 and "MinMaxPos" is fixed. LoadFormPlacement uses MinMaxPos only to tell
    // whether a record exists.
    StoreWriteNumber(store, section, "Flags", 0);
    StoreWriteNumber(store, section, "ShowCmd", show);
    StoreWriteNumber(store, section, "PixelsPerInch", screenDpi());
    WriteTaggedText(store, section, "MinMaxPos", "-1,-1,-1,-1");
    // The format is left,top,right,bottom, with right = left + width. Example: a window at 100,50
    // of size 800x600 gives "100,50,900,650".
    WriteTaggedText(store, section, "NormPos",
                    std::to_string(normal.left()) + "," + std::to_string(normal.top()) + "," +
                        std::to_string(normal.left() + normal.width()) + "," +
                        std::to_string(normal.top() + normal.height()));
}

void LoadFormPlacement(QWidget* form, const TKitIniStore& store, const std::string& section, bool loadState,
                       bool loadPosition) {
    if (!form || (!loadState && !loadPosition)) return;
    if (loadPosition) {
        const std::string delims = " ,";
        const std::string minMax = ReadTaggedText(store, section, "MinMaxPos");
        const std::string norm = ReadTaggedText(store, section, "NormPos");
        // When "PixelsPerInch" is missing, the current DPI stands in for it, so such records are
        // accepted. A different DPI skips the whole position.
        if ((!minMax.empty() || !norm.empty()) &&
            StoreReadNumber(store, section, "PixelsPerInch", screenDpi()) == screenDpi()) {
            // The defaults are the form's current edges, so a missing or non-numeric field keeps
            // that edge. "100,50,900,650" gives a width of 800 and a height of 600.
            const int defaults[4] = {form->x(), form->y(), form->x() + form->width(), form->y() + form->height()};
            int r[4];
            for (int i = 0; i < 4; ++i) r[i] = cb::rtl::StrToIntDef(NthWord(i + 1, norm, delims), defaults[i]);
            // Stored numbers are untrusted: sizes are worked out wide, and
            // the window is kept on the screens the desktop has.
            long long width = (long long)r[2] - r[0], height = (long long)r[3] - r[1];
            // A form whose minimum and maximum sizes are equal keeps its current size and is only
            // moved.
            if (form->minimumSize() == form->maximumSize()) {  // not sizeable: keep the size
                width = form->width();
                height = form->height();
            }
            // A right edge not past the left edge skips placement. A zero or negative height is
            // raised to 1.
            if (width > 0) {
                const QRect placed = FitToScreens(r[0], r[1], width, std::max(height, 1LL));
                form->move(placed.topLeft());
                form->resize(placed.size());
            }
        }
    }
    if (loadState) {
        // Only the minimized and maximized bits are cleared; other bits such as full screen are
        // kept unless the default case applies.
        Qt::WindowStates state = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        // 1, 5 and 9 give a normal window; 2, 6 and 7 minimize it; 3 maximizes it. Any other
        // value, including the 0 used when nothing is stored, leaves the form's state as it was.
        switch (StoreReadNumber(store, section, "ShowCmd", 0)) {
        case 1:
        case 5:
        case 9:
            break;
        case 2:
        case 6:
        case 7:
            state |= Qt::WindowMinimized;
            break;
        case 3:
            state |= Qt::WindowMaximized;
            break;
        default:
            state = form->windowState();
            break;
        }
        form->setWindowState(state);
    }
}

// ---- links -----------------------------------------------------------------

TKitIniLink::~TKitIniLink() {
    // The handlers are cleared before the link leaves its store, so none of them runs during
    // teardown.
    OnSave = nullptr;
    OnLoad = nullptr;
    SetStore(nullptr);
}

TKitFormPlacement* TKitIniLink::Store() const {
    return FStore.Get();
}

void TKitIniLink::SetStore(TKitFormPlacement* store) {
    // Setting the same store does nothing, so a link is never listed twice. The erase also drops
    // entries whose link has already gone.
    if (store == FStore) return;
    if (FStore) std::erase_if(FStore->FLinks, [this](const auto& link) { return !link || link == this; });
    FStore = store;
    if (FStore) FStore->FLinks.emplace_back(this);
}

std::string TKitIniLink::RootSection() const {
    // IniSection "Main" gives "Main\". The result is empty with no store or with no section set.
    if (!FStore || FStore->IniSection().empty()) return {};
    return FStore->IniSection() + "\\";
}

// ---- placement component ---------------------------------------------------

TKitFormPlacement::TKitFormPlacement(QWidget* form) : QObject(form), FForm(form) {
    // The form is also the QObject parent, so the placement is deleted with the form.
    if (!form) throw cb::rtl::Exception("A form placement needs a form");
    FFormSection = DefaultSectionOf(form);
    // A non-window form gets no options, so no state, position or active control is read or
    // written.
    if (!form->isWindow()) FOptions = 0;
    FHook = std::make_unique<TKitWindowHook>();
    FHook->SetControl(form);
    // formEvent always returns false, so both hooks only observe and never consume the form's
    // events.
    FHook->SetBeforeMessage([this](TKitWindowHook&, QEvent* e, bool& handled) { handled = formEvent(e, false); });
    FHook->SetAfterMessage([this](TKitWindowHook&, QEvent* e, bool& handled) { handled = formEvent(e, true); });
}

TKitFormPlacement::~TKitFormPlacement() {
    // The hook goes first, so no form event arrives mid-teardown. A withdrawn placement saved when
    // it was withdrawn.
    FHook.reset();
    if (!FWithdrawn) saveAsItGoes();
    FStore.reset();
}

void TKitFormPlacement::saveAsItGoes() {
    // Nothing happens once the form is gone, when inactive, or after a Save since the last
    // Restore. A close followed by the form's going therefore saves once.
    if (!FForm || !FActive || FSaved) return;
    // While set, section() uses the cached name and WritePlacement stores "Visible" as 1.
    FDestroying = true;
    try {
        Save();
    } catch (...) {
        // a failed save must not stop the form from going
        cb::rtl::LogCurrentException("Saving the window's placement");
    }
    FDestroying = false;
}

void TKitFormPlacement::Withdraw() {
    // What its destructor would do for the form, now: the form's events
    // reach it no more, its place is saved, and it leaves the form (which
    // may be going itself), so the form's going no longer reaches it.
    FHook.reset();
    FWithdrawn = true;
    saveAsItGoes();
    setParent(nullptr);
}

bool TKitFormPlacement::formEvent(QEvent* e, bool after) {
    // The section name is refreshed before every show, so an objectName set before showing is
    // used.
    if (!after && e->type() == QEvent::Show) FFormSection = DefaultSectionOf(FForm);
    // A failure leaves the form to show or close as it would, and is
    // reported: nothing leaves the event.
    if (!after && e->type() == QEvent::Show && FActive && !e->spontaneous()) {
        try {
            Restore();
        } catch (...) {
            cb::rtl::LogCurrentException("Restoring the window's placement");
        }
    } else if (after && e->type() == QEvent::Close && e->isAccepted() && FActive) {
        try {
            Save();
        } catch (...) {
            cb::rtl::LogCurrentException("Saving the window's placement");
        }
    }
    return false;
}

std::string TKitFormPlacement::section() const {
    // An explicit IniSection always wins over the form-derived name.
    if (!FIniSection.empty()) return FIniSection;
    // A form being torn down is only a QWidget by now: its name as last seen whole.
    if (!FDestroying && FForm) FFormSection = DefaultSectionOf(FForm);
    return FFormSection;
}

std::unique_ptr<TKitIniStore> TKitFormPlacement::openStore(bool) const {
    if (FUseRegistry)
        return std::make_unique<TKitIniStore>(std::make_unique<cb::os::TRegistryIniFile>(
            FIniFileName.empty() ? DefaultRegistryKey() : FIniFileName, FRegistryRoot));
    std::string file = FIniFileName.empty() ? DefaultIniFileName() : FIniFileName;
    // A bare file name is placed in the executable's folder; a name with a folder is used as
    // given.
    if (cb::rtl::ExtractFilePath(file).empty())
        file = cb::rtl::IncludeTrailingPathDelimiter(cb::os::GetApplicationPath()) + file;
    return std::make_unique<TKitIniStore>(std::make_unique<cb::rtl::TMemIniFile>(file));
}

namespace {
// Keeps the store open for one pass and writes an INI file when done.
struct StorePass {
    // This refers to the placement's FStore, so handlers see the open store through OpenStore()
    // during the pass.
    std::unique_ptr<TKitIniStore>& slot;  // local
    // This is true only when no store was open beforehand. A nested pass, such as WriteText called
    // from a Save handler, reuses the outer store and neither writes nor closes it.
    bool owner;
    bool writing;
    StorePass(std::unique_ptr<TKitIniStore>& s, std::unique_ptr<TKitIniStore> opened, bool w)
        : slot(s), owner(!s), writing(w) {
        // When a store was already open, the caller passes null and nothing is replaced.
        if (owner) slot = std::move(opened);
    }
    void commit() {
        // Only the outermost writing pass writes the file; reading passes never do.
        if (owner && writing && slot) slot->UpdateFile();
    }
    // The placement went with its store: nothing of it is touched again.
    void forget() { owner = false; }
    ~StorePass() {
        // The store this pass opened is closed, so OpenStore() is null again afterward.
        if (owner) slot.reset();
    }
};
}  // namespace

void TKitFormPlacement::Save() {
    // An active placement refuses to save until a Restore has run. A form closed before it was
    // ever shown therefore leaves the stored record alone.
    if (FActive && !FRestored) return;
    StorePass pass(FStore, FStore ? nullptr : openStore(true), true);
    // "FormVersion" is written first; Restore reads nothing unless the stored value is at least
    // FVersion.
    StoreWriteNumber(*FStore, section(), "FormVersion", FVersion);
    // A link's handler may free the placement: it is taken away at once.
    const cb::rtl::TObjectRef<TKitFormPlacement> alive(this);
    WritePlacement();
    // The store belonged to the freed placement, so the pass must neither write nor reset it.
    if (!alive) {
        pass.forget();
        return;
    }
    if (OnSavePlacement) {
        // The handler may free the placement (or its form): what was
        // written is kept first.
        pass.commit();
        cb::rtl::CallOut(OnSavePlacement, *this);
        if (!alive) {
            pass.forget();
            return;
        }
    }
    // This is set last, so saveAsItGoes does not save again after a completed Save.
    FSaved = true;
    pass.commit();
}

void TKitFormPlacement::WritePlacement() {
    if (!FForm) return;
    if (FOptions & (fpState | fpPosition)) {
        StoreFormPlacement(FForm, *FStore, section());
        // 1 only when saved as the placement goes, 0 for a close or an explicit Save.
        StoreWriteNumber(*FStore, section(), "Visible", FDestroying ? 1 : 0);
    }
    if (FOptions & fpActiveControl) {
        // Only a named focus widget is stored, because Restore finds it again by objectName.
        if (QWidget* focus = FForm->focusWidget(); focus && !focus->objectName().isEmpty())
            StoreWriteText(*FStore, section(), "ActiveControl", name(focus));
    }
    // On a copy: a handler may end a link (which then reads null) or add
    // one, or free the placement, which ends the walk. Each is a call out.
    const cb::rtl::TObjectRef<TKitFormPlacement> alive(this);
    const cb::rtl::TCallDepth call;
    for (const cb::rtl::TObjectRef<TKitIniLink>& link : std::vector(FLinks)) {
        // This is checked before each link, since the previous link's handler may have freed the
        // placement.
        if (!alive) return;
        if (link) link->NotifySave();
    }
}

void TKitFormPlacement::Restore() {
    // Cleared so the next close, or the placement's going, saves again.
    FSaved = false;
    {
        StorePass pass(FStore, FStore ? nullptr : openStore(false), false);
        // A missing version reads as 0. With FVersion 2 and a stored 1, nothing is read: no
        // placement, no links, no handler. FRestored is still set below.
        if (StoreReadNumber(*FStore, section(), "FormVersion", 0) >= FVersion) {
            // A link's handler, or the placement's own, may free the
            // placement (or its form).
            const cb::rtl::TObjectRef<TKitFormPlacement> alive(this);
            ReadPlacement();
            if (!alive) {
                pass.forget();
                return;
            }
            // This is set before the handler runs, so the handler may call Save.
            FRestored = true;
            if (OnRestorePlacement) {
                cb::rtl::CallOut(OnRestorePlacement, *this);
                if (!alive) {
                    pass.forget();
                    return;
                }
            }
            // Focus is restored after the handler, and only to an enabled child that accepts
            // focus.
            if ((FOptions & fpActiveControl) && FForm) {
                const std::string active = StoreReadText(*FStore, section(), "ActiveControl", "");
                if (!active.empty())
                    if (auto* w = FForm->findChild<QWidget*>(QString::fromStdString(active));
                        w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
                        w->setFocus();
            }
        }
        // This is set even when the version check skipped reading, so a later Save is allowed.
        FRestored = true;
    }
}

void TKitFormPlacement::ReadPlacement() {
    // The state and position flags are passed separately, so either can be restored alone.
    if (FOptions & (fpState | fpPosition))
        LoadFormPlacement(FForm, *FStore, section(), FOptions & fpState, FOptions & fpPosition);
    // A link's handler may free the placement; each is a call out.
    const cb::rtl::TObjectRef<TKitFormPlacement> alive(this);
    const cb::rtl::TCallDepth call;
    for (const cb::rtl::TObjectRef<TKitIniLink>& link : std::vector(FLinks)) {
        if (!alive) return;
        if (link) link->NotifyLoad();
    }
}

// The section is the caller's; ReadNumber and WriteNumber use section() instead.
std::string TKitFormPlacement::ReadText(const std::string& sect, const std::string& ident, const std::string& def) {
    StorePass pass(FStore, FStore ? nullptr : openStore(false), false);
    return StoreReadText(*FStore, sect, ident, def);
}

void TKitFormPlacement::WriteText(const std::string& sect, const std::string& ident, const std::string& value) {
    // When this call opened the store, commit writes the file at once. Inside Save or Restore, the
    // outer pass writes it.
    StorePass pass(FStore, FStore ? nullptr : openStore(true), true);
    StoreWriteText(*FStore, sect, ident, value);
    pass.commit();
}

int TKitFormPlacement::ReadNumber(const std::string& ident, int def) {
    StorePass pass(FStore, FStore ? nullptr : openStore(false), false);
    return StoreReadNumber(*FStore, section(), ident, def);
}

void TKitFormPlacement::WriteNumber(const std::string& ident, int value) {
    StorePass pass(FStore, FStore ? nullptr : openStore(true), true);
    StoreWriteNumber(*FStore, section(), ident, value);
    pass.commit();
}

void TKitFormPlacement::SetPreventResize(bool value) {
    // Only windows are handled, and an unchanged value does nothing.
    if (value == FPreventResize || !FForm || !FForm->isWindow()) return;
    FPreventResize = value;
    applyLimits();
}

void TKitFormPlacement::SetMinMaxInfo(const TKitWinMinMaxInfo& value) {
    cb::rtl::SetProperty(FMinMaxInfo, value, [this] { applyLimits(); });
}

void TKitFormPlacement::applyLimits() {
    if (!FForm) return;
    // The form's own limits are captured on the first call. Every later call starts from them, so
    // clearing a limit (0) or unlocking the size returns to them.
    if (!FLimitsSaved) {
        FOldMin = FForm->minimumSize();
        FOldMax = FForm->maximumSize();
        FLimitsSaved = true;
    }
    QSize minSize = FOldMin, maxSize = FOldMax;
    if (FPreventResize) {
        // A locked window's minimum and maximum both become its current size.
        minSize = maxSize = FForm->size();
    } else {
        // Zero fields leave the form's original limit in place.
        if (FMinMaxInfo.MinTrackWidth) minSize.setWidth(FMinMaxInfo.MinTrackWidth);
        if (FMinMaxInfo.MinTrackHeight) minSize.setHeight(FMinMaxInfo.MinTrackHeight);
        if (FMinMaxInfo.MaxTrackWidth) maxSize.setWidth(FMinMaxInfo.MaxTrackWidth);
        if (FMinMaxInfo.MaxTrackHeight) maxSize.setHeight(FMinMaxInfo.MaxTrackHeight);
    }
    FForm->setMinimumSize(minSize);
    FForm->setMaximumSize(maxSize);
    // FFlagsChanged records whether the locked flags are in force, so flags change only when the
    // lock changes. Locking saves the current flags; unlocking puts back the saved FOldFlags.
    if (FForm->isWindow() && FPreventResize != FFlagsChanged) {
        // No maximize button while the size is fixed.
        const bool visible = FForm->isVisible();
        Qt::WindowFlags want;
        if (FPreventResize) {
            FOldFlags = FForm->windowFlags();
            want = (FOldFlags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) &
                   ~Qt::WindowMaximizeButtonHint;
        } else {
            want = FOldFlags;
        }
        FFlagsChanged = FPreventResize;
        // Qt hides a visible widget when its window flags change, hence the show below.
        FForm->setWindowFlags(want);
        if (visible) {
            const bool active = FActive;
            // With FActive false, formEvent skips Restore on this show, which would otherwise move
            // the window back to its stored place.
            FActive = false;  // no restore while the window comes back
            FForm->show();
            FActive = active;
        }
    }
}

}  // namespace cb::extras
