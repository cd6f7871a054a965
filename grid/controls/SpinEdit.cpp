/*
 * Builds a spin editor from three widgets: a line edit holding an integer, float, date or time,
 * and a child pair of arrow buttons that can repeat while held. A press on an arrow calls the
 * pair's ArrowPressed, which moves the focus, then clicks. The click reaches OnUpClick or
 * OnDownClick, which the edit wires to StepUp or StepDown; Step reads the text as the current
 * type, changes it and writes it back through the setters. Typed keys pass through AcceptsChar
 * before QLineEdit sees them, and losing the focus writes an out-of-range text back within the
 * range. Every handler call is made with a liveness or Gone() check, because a handler may free
 * the widget that called it.
 */
#include "grid/controls/SpinEdit.h"

#include "grid/controls/AutoSelect.h"
#include "grid/controls/ControlPaint.h"
#include "grid/controls/EditLock.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace cb::grid {

using cb::rtl::FormatSettings;

namespace {

// Repeat timings in milliseconds, as QTimer intervals: the wait before the first repeat, then the
// gap between repeats.
constexpr int kFirstRepeatDelay = 400;
constexpr int kRepeatInterval = 100;

// The float written with decimals digits after the separator.
std::string FixedText(double value, int decimals) {
    // The decimals are held to 0..15 before they reach the format; for example 3.14159 with 2
    // gives "3.14", and then "3,14" when the separator is a comma.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 15), value);
    std::string s = buf;
    auto dot = s.find('.');
    if (dot != std::string::npos) s[dot] = FormatSettings().DecimalSeparator;
    return s;
}

bool ReadFloat(std::string text, double& value) {
    char sep = FormatSettings().DecimalSeparator;
    if (sep != '.') std::replace(text.begin(), text.end(), sep, '.');
    return cb::rtl::TryStrToFloat(text, value);
}

// A whole number typed with any number of digits, saturated to 64 bits:
// a number past the ends of int is still a number, held to the range later.
bool ReadWhole(const std::string& text, std::int64_t& value) {
    // Accepts optional blanks, one sign, at least one digit and optional blanks, for example " -12
    // ". "-", "", "1 2" and "12a" are all refused.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first = i;
    std::int64_t v = 0;
    // Each digit step is capped, so "99999999999999" reads as 2^40 and the int range brings it
    // back to MinValue or MaxValue.
    constexpr std::int64_t kLimit = std::int64_t(1) << 40;  // far past any int
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), kLimit);
    while (i < text.size() && text[i] == ' ') ++i;
    // The check i == first refuses a sign with no digits, and i != size refuses anything left
    // after the trailing blanks.
    if (i == first || i != text.size()) return false;
    value = negative ? -v : v;
    return true;
}

// The float range in force, as the bounded-step rule reads it: an end that
// is no number means no range, and an infinite end is the largest double,
// so that a value held to the range is always a number the text can show.
struct TFloatRange {
    double Low;
    double High;
};
TFloatRange HeldFloatRange(double low, double high) {
    // With a NaN end both ends become 0, an equal pair, which the header treats as no range;
    // infinities are brought in to plus or minus DBL_MAX.
    if (std::isnan(low) || std::isnan(high)) return {0, 0};
    return {std::clamp(low, -DBL_MAX, DBL_MAX), std::clamp(high, -DBL_MAX, DBL_MAX)};
}

// The first and last dates a date text can hold.
TDateTime FirstDate() {
    // Function-local statics, so each end date is encoded once, on its first call.
    static const TDateTime first = EncodeDate(1, 1, 1);
    return first;
}
TDateTime LastDate() {
    static const TDateTime last = EncodeDate(9999, 12, 31);
    return last;
}

// 0-based position of the nth (1 or 2) separator, -1 when missing.
int SeparatorIndex(const std::string& text, char sep, int nth) {
    // Counts matches until the nth. For "12/05/2024" with '/', nth 1 gives 2 and nth 2 gives 5.
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == sep && ++seen == nth) return int(i);
    return -1;
}

// The order of day, month and year in the short date format: for each
// field of the text (0, 1, 2) its element, 'd', 'm' or 'y'.
std::string DateFieldOrder() {
    std::string order;
    // Only the first appearance of each letter counts, case aside, so "dd/MM/yyyy" gives "dmy" and
    // "yyyy-MM-dd" gives "ymd".
    for (char c : FormatSettings().ShortDateFormat) {
        char l = char(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    // Any format lacking one of the three letters falls back to "dmy", so the result always has
    // three entries and StepDate can index it with 0..2.
    return order.size() == 3 ? order : std::string("dmy");
}

}  // namespace

// --- TExtTimerSpeedButton ------------------------------------------------------

TExtTimerSpeedButton::TExtTimerSpeedButton(QWidget* parent) : TControlButton(parent), TFreeableWidget(this) {}

TExtTimerSpeedButton::~TExtTimerSpeedButton() = default;

bool TExtTimerSpeedButton::event(QEvent* event) {
    return TakeEvent(event, [&] { return TControlButton::event(event); });
}

void TExtTimerSpeedButton::Click() {
    // Freed and waiting for the calls to be over, it clicks no more.
    if (OnClick && !Gone()) cb::rtl::CallOut(OnClick, this);
}

void TExtTimerSpeedButton::StopRepeat() {
    if (FTimer) FTimer->stop();
}

void TExtTimerSpeedButton::RepeatTick() {
    // The first tick comes after kFirstRepeatDelay; resetting the interval here makes each later
    // tick come after kRepeatInterval.
    if (FTimer) FTimer->setInterval(kRepeatInterval);
    if (!FDown || Gone()) {
        StopRepeat();
        return;
    }
    // Click may free the button, so the timer is touched afterwards only when the guard still sees
    // the button alive.
    const cb::desktop::TWidgetAlive<TExtTimerSpeedButton> alive(this);
    try {
        Click();
    } catch (const std::exception& e) {
        if (alive) StopRepeat();
        qWarning("spin button: %s", e.what());
    }
}

void TExtTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // The handlers may free the button (with its spin button): the press
    // ends there.
    const cb::desktop::TWidgetAlive<TExtTimerSpeedButton> alive(this);
    FDown = true;
    if (OnPress) cb::rtl::CallOut(OnPress, this);
    if (!alive) return;
    // The timer is made lazily on the first repeating press and owned by FTimer; the button as
    // connection context ends the connection when the button goes.
    if (RepeatAllowed) {
        if (!FTimer) {
            FTimer = std::make_unique<QTimer>();
            QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { RepeatTick(); });
        }
        // The timer starts before the first Click, so an exception from that click can stop it
        // again.
        FTimer->setInterval(kFirstRepeatDelay);
        FTimer->start();
    }
    try {
        Click();
    } catch (const std::exception& e) {
        if (alive) StopRepeat();
        qWarning("spin button: %s", e.what());
    }
    if (!alive) return;
    if (parentWidget()) parentWidget()->update();
    update();
}

void TExtTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The release clears FDown and stops the timer; a later tick would also stop it on seeing
    // FDown false.
    FDown = false;
    StopRepeat();
    if (parentWidget()) parentWidget()->update();
    update();
}

void TExtTimerSpeedButton::LetGo() {
    StopRepeat();
    // The timer stops even when the button is not down; only a held button needs the repaint.
    if (!FDown) return;
    FDown = false;
    update();
}

void TExtTimerSpeedButton::hideEvent(QHideEvent* event) {
    TControlButton::hideEvent(event);
    LetGo();
}

void TExtTimerSpeedButton::changeEvent(QEvent* event) {
    TControlButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) LetGo();
}

void TExtTimerSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cb::gfx::TCanvas canvas(&painter);
    TRect r{0, 0, width(), height()};
    TThemePart part = Arrow == adUp     ? TThemePart::SpinUp
                      : Arrow == adDown ? TThemePart::SpinDown
                      : Arrow == adLeft ? TThemePart::ScrollLeft
                                        : TThemePart::ScrollRight;
    TButtonLook look = XPLook ? TButtonLook::XP : Flat ? TButtonLook::Flat : TButtonLook::Push;
    TRect inner = DrawButtonFace(canvas, r, look, part, FDown, FMouseInside, isEnabled());
    // The XP look draws the whole face in DrawButtonFace; the other looks draw their glyph on the
    // returned inner rectangle.
    if (look != TButtonLook::XP) {
        // A pressed button shifts its glyph one pixel right and down. A custom glyph is used only
        // for the up and down arrows.
        if (FDown) inner = TRect{inner.Left + 1, inner.Top + 1, inner.Right + 1, inner.Bottom + 1};
        if (!Glyph.Empty() && (Arrow == adUp || Arrow == adDown))
            DrawCentredGlyph(canvas, Glyph, inner, false);
        else
            DrawArrowGlyph(canvas, inner, int(Arrow), isEnabled());
    }
    // The focus mark is inset three pixels from each edge and drawn only while the pair marks this
    // button focused.
    if (FocusShown) canvas.DrawFocusRect(TRect{3, 3, width() - 3, height() - 3});
}

// --- TExtGridSpinButton --------------------------------------------------------

TExtGridSpinButton::TExtGridSpinButton(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    // The pair takes focus from Tab only. The edit sets it to NoFocus so that the edit keeps the
    // focus.
    setFocusPolicy(Qt::TabFocus);
    FUp = new TExtTimerSpeedButton(this);
    FDown = new TExtTimerSpeedButton(this);
    FUp->Arrow = adUp;
    FDown->Arrow = adDown;
    for (auto* b : {FUp, FDown}) {
        b->RepeatAllowed = true;
        // part: the edit's own arrow buttons
        b->OnPress = [this](QObject* sender) { ArrowPressed(static_cast<TExtTimerSpeedButton*>(sender)); };
    }
    // Freed and waiting for the calls to be over, it clicks no more.
    FUp->OnClick = [this](QObject*) {
        if (OnUpClick && !Gone()) cb::rtl::CallOut(OnUpClick, this);
    };
    FDown->OnClick = [this](QObject*) {
        if (OnDownClick && !Gone()) cb::rtl::CallOut(OnDownClick, this);
    };
    // The up arrow is the focused one until a press or an arrow key moves the mark.
    FFocused = FUp;
    resize(15, 25);
}

TExtGridSpinButton::~TExtGridSpinButton() = default;

bool TExtGridSpinButton::event(QEvent* event) {
    return TakeEvent(event, [&] { return QWidget::event(event); });
}

void TExtGridSpinButton::SetDirection(TSpinDirection value) {
    if (value == FDirection) return;
    FDirection = value;
    // In horizontal mode the up button shows a right arrow and the down button a left arrow, so
    // OnUpClick still means step up.
    FUp->Arrow = value == spHorizontal ? adRight : adUp;
    FDown->Arrow = value == spHorizontal ? adLeft : adDown;
    resize(value == spHorizontal ? 20 : 15, height());
    PlaceButtons();
    update();
}

void TExtGridSpinButton::SetXPLook(bool value) {
    FXPLook = value;
    FUp->XPLook = FDown->XPLook = value;
    FUp->update();
    FDown->update();
}

void TExtGridSpinButton::SetFlat(bool value) {
    FUp->Flat = FDown->Flat = value;
    FUp->update();
    FDown->update();
}

void TExtGridSpinButton::SetUpGlyph(const cb::gfx::TBitmap& glyph) {
    FUp->Glyph.Assign(glyph);
    FUp->update();
}

void TExtGridSpinButton::SetDownGlyph(const cb::gfx::TBitmap& glyph) {
    FDown->Glyph.Assign(glyph);
    FDown->update();
}

void TExtGridSpinButton::PlaceButtons() {
    int w = width(), h = height();
    if (FDirection == spVertical) {
        // Example with h = 25: the up button covers rows 0..11, and the down button starts at row
        // 11 with height 14, so the two share one row.
        int upH = h / 2;
        FUp->setGeometry(0, 0, w, upH);
        FDown->setGeometry(0, upH - 1, w, h - upH + 1);
    } else {
        FDown->setGeometry(0, 0, w / 2, h);
        // Example with w = 20: down covers x 0..9 and up starts at 11, so a one-pixel gap lies
        // between them.
        FUp->setGeometry(w / 2 + 1, 0, w / 2, h);
    }
}

void TExtGridSpinButton::resizeEvent(QResizeEvent*) {
    int minWidth = FDirection == spVertical ? 15 : 20;
    // A narrower width is raised to 15 (vertical) or 20 (horizontal). The resize brings a further
    // resizeEvent, which places the buttons, so this call returns.
    if (width() < minWidth) {
        resize(minWidth, height());
        return;
    }
    PlaceButtons();
}

void TExtGridSpinButton::SetFocusedButton(TExtTimerSpeedButton* button) {
    if (FFocused == button) return;
    // The mark moves with its shown state: a focus mark stays visible only if it was visible on
    // the old button.
    bool shown = FFocused->FocusShown;
    FFocused->FocusShown = false;
    FFocused->update();
    FFocused = button;
    FFocused->FocusShown = shown;
    FFocused->update();
}

static bool CanTakeFocus(const QWidget* w) {
    return w && w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisible();
}

void TExtGridSpinButton::ArrowPressed(TExtTimerSpeedButton* button) {
    if (CanTakeFocus(this)) SetFocusedButton(button);
    // The focus goes to the focus control when it can take it, otherwise to the pair itself when
    // it has none. A focus control that cannot take the focus leaves the focus where it is.
    if (FFocusControl && CanTakeFocus(FFocusControl) && !FFocusControl->hasFocus())
        FFocusControl->setFocus(Qt::MouseFocusReason);
    else if (!FFocusControl && CanTakeFocus(this) && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TExtGridSpinButton::keyPressEvent(QKeyEvent* event) {
    try {
        switch (event->key()) {
        case Qt::Key_Space:
            // Space clicks whichever arrow carries the focus mark; Up and Down first move the mark
            // to their arrow.
            FFocused->Click();
            return;
        case Qt::Key_Up:
            SetFocusedButton(FUp);
            FUp->Click();
            return;
        case Qt::Key_Down:
            SetFocusedButton(FDown);
            FDown->Click();
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    } catch (const std::exception& e) {
        qWarning("spin button: %s", e.what());
    }
}

void TExtGridSpinButton::focusInEvent(QFocusEvent*) {
    FFocused->FocusShown = true;
    FFocused->update();
}

void TExtGridSpinButton::focusOutEvent(QFocusEvent*) {
    FFocused->FocusShown = false;
    FFocused->update();
}

// --- TExtGridSpinEdit ----------------------------------------------------------

TExtGridSpinEdit::TExtGridSpinEdit(QWidget* parent) : QLineEdit(parent), TFreeableWidget(this) {
    // The pair is a child of the edit and sits inside its right edge; LayoutButton places it on
    // each resize and font change.
    FButton = new TExtGridSpinButton(this);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->resize(15, 17);
    // Pressing an arrow focuses the edit, so typing goes on in the edit after a click.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](QObject*) { StepUp(); };
    FButton->OnDownClick = [this](QObject*) { StepDown(); };
    // Read-only as a QLineEdit still takes paste() and insert().
    new TEditLock(*this, [this] { return FReadOnly || !FEditorEnabled; });
    // The text is set before the textChanged connection is made, so this first "0" reaches no
    // OnChange.
    setText("0");
    // Freed and waiting for the calls to be over, it reports nothing more.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange && !Gone()) cb::rtl::CallOut(OnChange, this);
    });
    LayoutButton();
}

TExtGridSpinEdit::~TExtGridSpinEdit() = default;

bool TExtGridSpinEdit::event(QEvent* event) {
    return TakeEvent(event, [&] { return QLineEdit::event(event); });
}

bool TExtGridSpinEdit::TypedValue(std::int64_t& value) const {
    return ReadWhole(text().toStdString(), value);
}

bool TExtGridSpinEdit::TypedFloatValue(double& value) const {
    return ReadFloat(text().toStdString(), value);
}

int TExtGridSpinEdit::Value() const {
    std::int64_t v = 0;
    // The typed value is held to the range at 64 bits before narrowing: with range 0..100, "250"
    // reads 100, and text that is no number reads MinValue.
    return TypedValue(v) ? cb::rtl::HoldInRange(v, MinValue, MaxValue) : MinValue;
}

void TExtGridSpinEdit::SetValue(int value) {
    setText(QString::number(cb::rtl::HoldInRange(std::int64_t{value}, MinValue, MaxValue)));
    // With the editor disabled the written text is left fully selected.
    if (!FEditorEnabled) selectAll();
}

double TExtGridSpinEdit::FloatValue() const {
    double v = 0;
    const TFloatRange r = HeldFloatRange(MinFloatValue, MaxFloatValue);
    return TypedFloatValue(v) ? cb::rtl::HoldInRange(v, r.Low, r.High) : r.Low;
}

void TExtGridSpinEdit::SetFloatValue(double value) {
    const TFloatRange r = HeldFloatRange(MinFloatValue, MaxFloatValue);
    value = cb::rtl::HoldInRange(value, r.Low, r.High);
    std::string s;
    // A positive precision writes that many fixed decimals; otherwise FloatToStr's text is used,
    // with its '.' turned into the locale separator.
    if (FPrecision > 0) {
        s = FixedText(value, FPrecision);
    } else {
        s = cb::rtl::FloatToStr(value);
        char sep = FormatSettings().DecimalSeparator;
        if (sep != '.') std::replace(s.begin(), s.end(), '.', sep);
    }
    setText(QString::fromStdString(s));
}

TDateTime TExtGridSpinEdit::DateValue() const {
    std::string t = text().toStdString();
    // An empty text or the constructor's "0" reads as the current date and time.
    if (t.empty() || t == "0") return cb::rtl::Now();
    TDateTime d;
    if (ParseShortDate(t, d)) return d;
    // The low end, when it is a date a text can hold.
    return std::isfinite(MinDateValue) ? std::clamp(MinDateValue, FirstDate(), LastDate()) : FirstDate();
}

void TExtGridSpinEdit::SetDateValue(TDateTime value) {
    // FLastDate keeps the value as passed, before it is held to the range and the years.
    FLastDate = value;
    // Held to the range, and to the years a date has (1 to 9999).
    value = cb::rtl::HoldInRange(cb::rtl::HoldInRange(value, MinDateValue, MaxDateValue), FirstDate(), LastDate());
    // The caret is kept so that the next step works on the same field of the date (see
    // FieldUnderCaret).
    int caret = cursorPosition();
    setText(QString::fromStdString(FormatShortDate(value)));
    setCursorPosition(caret);
}

TDateTime TExtGridSpinEdit::TimeValue() const {
    TDateTime t;
    return ParseTimeText(text().toStdString(), t) ? t : 0;
}

// Only the fractional part is shown: 1.75 writes as 18:00, and a non-finite value writes as
// midnight. FLastTime keeps the value as passed, and the caret is kept as in SetDateValue.
void TExtGridSpinEdit::SetTimeValue(TDateTime value) {
    FLastTime = value;
    // A time of day.
    value = std::isfinite(value) ? value - std::floor(value) : 0;
    int caret = cursorPosition();
    setText(QString::fromStdString(cb::rtl::TimeToStr(value)));
    setCursorPosition(caret);
}

void TExtGridSpinEdit::SetSpinType(TExtGridSpinType value) {
    FSpinType = value;
    switch (value) {
    case sptNormal:
        // Each case reads the text as the new type and writes it back, so text that is no value of
        // that type turns into its fallback, for example MinValue.
        SetValue(Value());
        break;
    case sptFloat:
        SetFloatValue(FloatValue());
        break;
    case sptDate:
        SetDateValue(DateValue());
        break;
    case sptTime:
        SetTimeValue(TimeValue());
        break;
    }
}

void TExtGridSpinEdit::SetPrecision(int value) {
    FPrecision = value;
    if (FSpinType == sptFloat) SetFloatValue(FloatValue());
}

void TExtGridSpinEdit::ApplyEditable() {
    // The buttons write through setText, which a read-only QLineEdit allows.
    QLineEdit::setReadOnly(FReadOnly || !FEditorEnabled);
}

void TExtGridSpinEdit::SetEditorEnabled(bool value) {
    FEditorEnabled = value;
    ApplyEditable();
}

void TExtGridSpinEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    ApplyEditable();
}

void TExtGridSpinEdit::SetDirection(TSpinDirection value) {
    FButton->SetDirection(value);
    LayoutButton();
}

void TExtGridSpinEdit::SetSpinFlat(bool value) {
    FSpinFlat = value;
    FButton->SetFlat(value);
}

void TExtGridSpinEdit::SetSpinTransparent(bool value) {
    FSpinTransparent = value;
    FButton->UpButton().setAttribute(Qt::WA_NoSystemBackground, value);
    FButton->DownButton().setAttribute(Qt::WA_NoSystemBackground, value);
    LayoutButton();
}

void TExtGridSpinEdit::StepUp() {
    Step(+1);
}

void TExtGridSpinEdit::StepDown() {
    Step(-1);
}

void TExtGridSpinEdit::Step(int sign) {
    // Only ReadOnly blocks a step, with a beep; with the editor disabled the arrows and keys still
    // step.
    if (FReadOnly) {
        QApplication::beep();
        return;
    }
    switch (FSpinType) {
    case sptNormal:
        // Both the integer and the float branch step from the value as read, so a text out of
        // range steps from the nearer end.
        SetValue(cb::rtl::StepClamped(Value(), Increment, sign, MinValue, MaxValue));
        break;
    case sptFloat: {
        const TFloatRange r = HeldFloatRange(MinFloatValue, MaxFloatValue);
        SetFloatValue(cb::rtl::StepClamped(FloatValue(), IncrementFloat, sign, r.Low, r.High));
        break;
    }
    case sptDate:
        StepDate(sign);
        break;
    case sptTime:
        StepTime(sign);
        break;
    }
}

bool TExtGridSpinEdit::StepByPageKey(int key) {
    // Returns false only for the date and time types and for other keys. The four page keys count
    // as handled even when no step is taken.
    if (FSpinType != sptNormal && FSpinType != sptFloat) return false;
    bool isFloat = FSpinType == sptFloat;
    const TFloatRange r = HeldFloatRange(MinFloatValue, MaxFloatValue);
    // A page step is taken only when it lands within the range.
    const auto fits = [&](int sign) {
        return isFloat ? cb::rtl::StepWithin(FloatValue(), IncrementFloat, sign, r.Low, r.High).has_value()
                       : cb::rtl::StepWithin(Value(), Increment, sign, MinValue, MaxValue).has_value();
    };
    switch (key) {
    case Qt::Key_PageUp:
        // Page Up steps only when StepWithin finds a result inside the range; at the top it does
        // nothing but still returns true.
        if (fits(+1)) StepUp();
        return true;
    case Qt::Key_PageDown:
        if (fits(-1)) StepDown();
        return true;
    case Qt::Key_Home:
        // Home sets the maximum and End the minimum. The float ends come from HeldFloatRange, so
        // they are always finite.
        isFloat ? SetFloatValue(r.High) : SetValue(MaxValue);
        return true;
    case Qt::Key_End:
        isFloat ? SetFloatValue(r.Low) : SetValue(MinValue);
        return true;
    default:
        return false;
    }
}

int TExtGridSpinEdit::FieldUnderCaret(char separator) const {
    std::string t = text().toStdString();
    int caret = cursorPosition();
    // 1-based positions of the separators, 0 when missing.
    int first = SeparatorIndex(t, separator, 1) + 1;
    int second = SeparatorIndex(t, separator, 2) + 1;
    // Example "12/05/2024": first is 3 and second is 6, so carets 0..2 give field 0, carets 3..5
    // field 1, and 6 or more field 2. With no separator both are 0 and every caret gives 2.
    if (caret < first) return 0;
    if (caret < second) return 1;
    return 2;
}

void TExtGridSpinEdit::StepDate(int sign) {
    TDateTime value = DateValue();
    // The field under the caret selects d, m or y through the format's order; the time of day is
    // kept in time and added back after re-encoding.
    char element = DateFieldOrder()[FieldUnderCaret(FormatSettings().DateSeparator)];
    double time = value - std::floor(value);
    int y, m, d;
    DecodeDate(value, y, m, d);
    if (element == 'd') {
        // A day step adds one whole day to the serial value, so 31 January plus one becomes 1
        // February and the time part is unchanged.
        SetDateValue(value + sign);
        return;
    }
    if (element == 'm') {
        m += sign;
        if (m < 1) {
            m = 12;
            --y;
        } else if (m > 12) {
            m = 1;
            ++y;
        }
    } else {
        y += sign;
    }
    // A step that would leave years 1..9999 changes nothing; for example, the year field of a date
    // in 9999 does not step up.
    if (y < 1 || y > 9999) return;
    // The day is cut to the length of the new month (29 February to 28).
    d = std::min(d, cb::rtl::DaysInMonth(y, m));
    // Example: 31 March 2023 stepped down a month gives 28 February 2023, with its time of day
    // restored.
    SetDateValue(EncodeDate(y, m, d) + time);
}

void TExtGridSpinEdit::StepTime(int sign) {
    // Indexed by field 0, 1 or 2: one hour, one minute or one second as a fraction of a day.
    static constexpr double kUnits[3] = {1.0 / 24, 1.0 / 1440, 1.0 / 86400};
    double unit = kUnits[FieldUnderCaret(FormatSettings().TimeSeparator)];
    TDateTime t = TimeValue();
    if (sign > 0) {
        t += unit;
    } else {
        // A step down adds a whole day first, so the value never drops below 0: 00:00 minus an
        // hour becomes 23:00. When the sum lands exactly on 1, SetTimeValue's fractional part
        // turns it into 0.
        t = t + 1 - unit;
        if (t > 1) t -= 1;
    }
    SetTimeValue(t);
}

bool TExtGridSpinEdit::AcceptsChar(char& key) {
    const auto& fs = FormatSettings();
    // Accepted at first: digits, both signs, the four locale separators, and control characters
    // other than carriage return. Anything else, including the '\x7f' that keyPressEvent gives
    // non-ASCII text, is refused.
    bool ok = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == fs.DecimalSeparator ||
              key == fs.ThousandSeparator || key == fs.TimeSeparator || key == fs.DateSeparator ||
              (static_cast<unsigned char>(key) < ' ' && key != '\r');
    // A date or time separator stays out of the other kinds, unless it is
    // also a separator the kind takes itself: '-' (the sign), the number
    // separators in numbers ('.' separates dates and groups digits in many
    // locales) and one separator of both a date and a time.
    const bool number = FSpinType == sptNormal || FSpinType == sptFloat;
    const bool ownSeparator = key == '-' || (number && (key == fs.DecimalSeparator || key == fs.ThousandSeparator)) ||
                              (FSpinType == sptDate && key == fs.DateSeparator) ||
                              (FSpinType == sptTime && key == fs.TimeSeparator);
    // With '.' as both the date and the decimal separator, '.' still reaches a float, because the
    // number separators count as its own.
    if (key == fs.TimeSeparator && FSpinType != sptTime && !ownSeparator) ok = false;
    if (key == fs.DateSeparator && FSpinType != sptDate && !ownSeparator) ok = false;
    std::string t = text().toStdString();
    if (FSpinType == sptFloat && key != '\b' && key != '\r' && key != '\x1b') {
        // In a float the thousand separator is turned into the decimal one; keyPressEvent then
        // inserts the changed character.
        if (key == fs.ThousandSeparator) key = fs.DecimalSeparator;
        std::size_t sep = t.find(fs.DecimalSeparator);
        if (key == fs.DecimalSeparator && sep != std::string::npos) ok = false;
        // Example "3.14" with precision 2: sep is 1 and the size 4 reaches 1 + 1 + 2, so more
        // characters after the separator are refused unless text is selected.
        if (FPrecision >= 1 && sep != std::string::npos && cursorPosition() > int(sep) && !hasSelectedText() &&
            t.size() >= sep + 1 + std::size_t(FPrecision))
            ok = false;
    }
    // A time text holds at most two time separators, as in hours, minutes and seconds.
    if (FSpinType == sptTime && key == fs.TimeSeparator && std::count(t.begin(), t.end(), fs.TimeSeparator) >= 2)
        ok = false;
    // With the editor disabled, printable characters and backspace are refused; other control
    // characters still pass.
    if (!FEditorEnabled && ok && (static_cast<unsigned char>(key) >= ' ' || key == '\b')) ok = false;
    return ok;
}

void TExtGridSpinEdit::keyPressEvent(QKeyEvent* event) {
    try {
        switch (event->key()) {
        case Qt::Key_Up:
            StepUp();
            return;
        case Qt::Key_Down:
            StepDown();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ReturnIsTab) {
                // The Tab press is posted, so it is handled later from the event queue, with the
                // focus moving as for a real Tab.
                QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
                return;
            }
            break;
        case Qt::Key_Delete:
            // Delete is swallowed while the editor is disabled, as AcceptsChar does for backspace.
            if (!FEditorEnabled) return;
            break;
        default:
            break;
        }
        // Keys with Control, Alt or Meta are not filtered, so shortcuts such as copy and paste
        // reach QLineEdit.
        bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        QString typed = event->text();
        char key = 0;
        // Backspace is filtered as '\b'. Other keys are filtered only when they give one printable
        // character; a non-ASCII one becomes '\x7f'.
        if (event->key() == Qt::Key_Backspace)
            key = '\b';
        else if (!command && typed.size() == 1 && typed[0].unicode() >= ' ' && typed[0].unicode() != 0x7f)
            key = typed[0].unicode() < 0x80 ? char(typed[0].unicode()) : '\x7f';
        if (key) {
            char original = key;
            if (!AcceptsChar(key)) {
                QApplication::beep();
                return;
            }
            // When AcceptsChar changed the character, the changed one is inserted instead of the
            // key's own text.
            if (key != original) {
                insert(QString(QChar(key)));
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    } catch (const std::exception& e) {
        qWarning("spin edit: %s", e.what());
    }
}

int TExtGridSpinEdit::MinHeight() const {
    int own = fontMetrics().height();
    int system = QFontMetrics(QApplication::font()).height();
    // Example with a 16-pixel font for both: 16 + 4 + 2, plus 4 for a frame, gives 26.
    return own + std::min(own, system) / 4 + 2 + (hasFrame() ? 4 : 0);
}

void TExtGridSpinEdit::LayoutButton() {
    int bw = FButton->width();
    // With a frame, the pair is inset 3 pixels from the right and 2 from the top so it stays
    // inside the border.
    if (hasFrame())
        FButton->setGeometry(width() - bw - 3, 2, bw, std::max(0, height() - 5));
    else
        FButton->setGeometry(width() - bw - 1, 0, bw, std::max(0, height() - 1));
    // The right margin keeps text from running under the pair: its width plus two pixels.
    setTextMargins(hasFrame() ? 0 : 1, 0, bw + 2, 0);
}

void TExtGridSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // A lower height is raised to MinHeight. The resize brings a further resizeEvent, which lays
    // out the button, so this call returns.
    if (height() < MinHeight()) {
        resize(width(), MinHeight());
        return;
    }
    LayoutButton();
}

void TExtGridSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) LayoutButton();
}

void TExtGridSpinEdit::focusInEvent(QFocusEvent* event) {
    // With the editor off a click selects everything too.
    FocusInWithAutoSelect(*this, *event, AutoSelect, !FEditorEnabled, [&] { QLineEdit::focusInEvent(event); });
}

void TExtGridSpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The base handler may lead to handlers that free the edit, so nothing more is done once it is
    // gone.
    if (Gone()) return;
    try {
        switch (FSpinType) {
        case sptNormal: {
            std::int64_t v = 0;
            // Text is rewritten only when it holds a number outside the range: with 0..100, "250"
            // becomes "100". Text that is no number is left as typed.
            if (TypedValue(v) && v != Value()) SetValue(Value());
            break;
        }
        case sptFloat: {
            double v = 0;
            if (TypedFloatValue(v) && v != FloatValue()) SetFloatValue(FloatValue());
            break;
        }
        case sptDate: {
            TDateTime v = DateValue();
            // Dates are checked only when the bounds differ, in either order. An out-of-range date
            // goes back through SetDateValue, which holds it to the range.
            if (MinDateValue != MaxDateValue &&
                (v < std::min(MinDateValue, MaxDateValue) || v > std::max(MinDateValue, MaxDateValue)))
                SetDateValue(v);
            break;
        }
        case sptTime:
            break;
        }
    } catch (const std::exception& e) {
        qWarning("spin edit: %s", e.what());
    }
}

}  // namespace cb::grid
