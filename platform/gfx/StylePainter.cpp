#include "platform/gfx/StylePainter.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdint>

namespace cb::gfx {

namespace {

QStyle* style() {
    return qApp ? QApplication::style() : nullptr;
}

void applyState(QStyleOption& opt, const TRect& r, TThemeState state) {
    opt.rect = QRect(r.Left, r.Top, int(std::int64_t(r.Right) - r.Left), int(std::int64_t(r.Bottom) - r.Top));
    opt.state = QStyle::State_None;
    if (state != TThemeState::Disabled) opt.state |= QStyle::State_Enabled;
    if (state == TThemeState::Hot) opt.state |= QStyle::State_MouseOver;
    if (state == TThemeState::Pressed) opt.state |= QStyle::State_Sunken;
    if (qApp) opt.palette = QApplication::palette();
    opt.palette.setCurrentColorGroup(state == TThemeState::Disabled ? QPalette::Disabled : QPalette::Active);
}

// A part this large is drawn only as far as it can show: styles render a
// part as an image of its whole rectangle, which for a part at the ends of
// the coordinates would be an image of gigabytes. The cut edges lie
// kCutMargin pixels beyond what can show, so no frame drawn there shows.
constexpr std::int64_t kLargestPart = 4096;
constexpr int kCutMargin = 16;

// The style and painter to draw r with, and the rectangle to draw; the
// style and painter null when there is nothing to draw.
struct Target {
    QStyle* s = nullptr;    // local: the application's style, for one drawing
    QPainter* p = nullptr;  // local
    TRect r;
};

Target target(TCanvas& canvas, const TRect& asked) {
    QStyle* s = style();
    QPainter* p = canvas.Painter();
    if (!s || !p || asked.IsEmpty()) return {};
    TRect r = asked;
    if (std::int64_t(r.Right) - r.Left > kLargestPart || std::int64_t(r.Bottom) - r.Top > kLargestPart) {
        TRect reach = canvas.ClipRect();
        InflateRect(reach, kCutMargin, kCutMargin);
        if (!IntersectRect(r, asked, reach)) return {};
    }
    return {s, p, r};
}

// A button face, raised unless pressed.
QStyleOptionButton buttonOption(const TRect& r, TThemeState state) {
    QStyleOptionButton button;
    applyState(button, r, state);
    if (state != TThemeState::Pressed) button.state |= QStyle::State_Raised;
    return button;
}

// A button panel with an arrow inset in it, nudged down-right when pressed.
void drawArrowButton(const Target& t, TThemeState state, QStyle::PrimitiveElement panel,
                     QStyle::PrimitiveElement arrowElement) {
    const TRect& r = t.r;
    const QStyleOptionButton button = buttonOption(r, state);
    t.s->drawPrimitive(panel, &button, t.p);
    QStyleOption arrow;
    applyState(arrow, r, state);
    const int inset = std::max(2, std::min(r.Width(), r.Height()) / 4);
    arrow.rect.adjust(inset, inset, -inset, -inset);
    if (state == TThemeState::Pressed) arrow.rect.translate(1, 1);
    t.s->drawPrimitive(arrowElement, &arrow, t.p);
}

// A check box or radio button indicator showing mark (on, off or mixed).
void drawIndicator(TCanvas& canvas, const TRect& r, TThemeState state, QStyle::PrimitiveElement indicator,
                   QStyle::StateFlag mark) {
    const Target t = target(canvas, r);
    if (!t.s) return;
    QStyleOptionButton opt;
    applyState(opt, t.r, state);
    opt.state |= mark;
    t.s->drawPrimitive(indicator, &opt, t.p);
}

}  // namespace

bool IsThemeActive() {
    return true;
}

TSize ThemedCheckBoxSize() {
    QStyle* s = style();
    if (!s) return {13, 13};
    return {s->pixelMetric(QStyle::PM_IndicatorWidth), s->pixelMetric(QStyle::PM_IndicatorHeight)};
}

void DrawThemedCheckBox(TCanvas& canvas, const TRect& r, TCheckState check, TThemeState state) {
    drawIndicator(canvas, r, state, QStyle::PE_IndicatorCheckBox,
                  check == TCheckState::Checked ? QStyle::State_On
                  : check == TCheckState::Mixed ? QStyle::State_NoChange
                                                : QStyle::State_Off);
}

void DrawThemedRadioButton(TCanvas& canvas, const TRect& r, bool checked, TThemeState state) {
    drawIndicator(canvas, r, state, QStyle::PE_IndicatorRadioButton, checked ? QStyle::State_On : QStyle::State_Off);
}

void DrawThemedPushButton(TCanvas& canvas, const TRect& r, TThemeState state, const std::string& caption) {
    const Target t = target(canvas, r);
    if (!t.s) return;
    QStyleOptionButton opt = buttonOption(t.r, state);
    opt.text = QString::fromStdString(caption);
    t.s->drawControl(QStyle::CE_PushButton, &opt, t.p);
}

void DrawThemedComboButton(TCanvas& canvas, const TRect& r, TThemeState state) {
    const Target t = target(canvas, r);
    if (!t.s) return;
    drawArrowButton(t, state, QStyle::PE_PanelButtonCommand, QStyle::PE_IndicatorArrowDown);
}

void DrawThemedScrollArrow(TCanvas& canvas, const TRect& r, TScrollDirection direction, TThemeState state) {
    const Target t = target(canvas, r);
    if (!t.s) return;
    QStyle::PrimitiveElement pe = QStyle::PE_IndicatorArrowUp;
    switch (direction) {
    case TScrollDirection::Up:
        pe = QStyle::PE_IndicatorArrowUp;
        break;
    case TScrollDirection::Down:
        pe = QStyle::PE_IndicatorArrowDown;
        break;
    case TScrollDirection::Left:
        pe = QStyle::PE_IndicatorArrowLeft;
        break;
    case TScrollDirection::Right:
        pe = QStyle::PE_IndicatorArrowRight;
        break;
    }
    drawArrowButton(t, state, QStyle::PE_PanelButtonBevel, pe);
}

}  // namespace cb::gfx
