#include "charteditors/common/EditorButtons.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "chart/style/ChartPen.h"
#include "charteditors/common/PenDialog.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/Event.h"

#include <QMouseEvent>
#include <QPointer>

namespace cb::charteditors {

using cb::gfx::TColor;

namespace {

// Whether the button, or the editor or page it lies on, was freed while its
// dialog was up: a freed page waits for its deletion hidden, its buttons
// still in it, and nothing more is written or called for it.
bool WentMeanwhile(const QPointer<QWidget>& button) {
    if (!button) return true;
    for (const QWidget* w = button.data(); w; w = w->parentWidget())
        if (cb::desktop::IsGone(w)) return true;
    return false;
}

}  // namespace

TColorButton::TColorButton(QWidget* parent) : TButtonColor(parent) {
    connect(this, &QPushButton::clicked, this, [this] { Edit(); });
    FLinked.OnGone = [this] {
        LinkProperty(nullptr, {});
        update();
    };
}

void TColorButton::LinkColor(const TEditedObject& object, std::function<TColor()> get,
                             std::function<void(TColor)> set) {
    FLinked.Set(object);
    if (object.Empty()) return Unlink();
    LinkProperty(const_cast<void*>(object.Address()), cb::chart::TPlotPropertyLink{std::move(get), std::move(set)});
    update();
}

void TColorButton::Unlink() {
    FLinked.Clear();
    LinkProperty(nullptr, {});
    update();
}

void TColorButton::mouseReleaseEvent(QMouseEvent* e) {
    // The click signal does the editing, for the keyboard as for the mouse.
    QPushButton::mouseReleaseEvent(e);
}

void TColorButton::Edit() {
    if (!Instance() || !Link().Set) return;
    const QPointer<QWidget> alive(this);
    TColor c = GetColor();
    // The colour's query, the dialog's loop and the link's setter may free
    // the object (the button unlinks), the button itself or the page it
    // lies on.
    if (WentMeanwhile(alive)) return;
    if (!cb::chart::EditColorWithDialog(this, c) || WentMeanwhile(alive) || !Instance()) return;
    cb::rtl::CallOut(Link().Set, c);
    if (WentMeanwhile(alive)) return;
    update();
    cb::rtl::CallOut(OnClick);
}

TButtonPen::TButtonPen(QWidget* parent) : TPlotButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] { Edit(); });
    FPen.OnGone = [this] {
        LinkProperty(nullptr, {});
        update();
    };
}

cb::gfx::TPen* PenOf(const TEditedObject& pen) {
    if (auto* p = pen.As<cb::chart::TChartPen>()) return p;
    return pen.As<cb::gfx::TPen>();
}

void TButtonPen::LinkPen(const TEditedObject& pen) {
    FPen.Set(pen);
    // The base paints only while it has an instance.
    LinkProperty(PenOf(pen), {});
    update();
}

cb::gfx::TPen* TButtonPen::Pen() const {
    return PenOf(FPen.Get());
}

void TButtonPen::Edit() {
    if (!Pen()) {
        cb::rtl::CallOut(OnClick);
        return;
    }
    const QPointer<QWidget> alive(this);
    if (!EditChartPen(this, FPen.Get(), HideColor) || WentMeanwhile(alive)) return;
    update();
    cb::rtl::CallOut(OnClick);
}

void TButtonPen::DrawSymbol(cb::chart::TPlotCanvas3D& canvas) {
    cb::gfx::TPen* pen = Pen();
    if (!pen || !isEnabled()) return;
    const int keepWidth = pen->Width();
    // A wide pen is drawn 6 wide without telling its owner.
    cb::chart::WithoutChangeEvent(*pen, [&] {
        if (keepWidth > 6) pen->SetWidth(6);
        canvas.SelectPenWithColor(*pen, pen->Color());
        pen->SetWidth(keepWidth);
    });
    canvas.Brush().SetStyle(cb::gfx::bsClear);
    const int y = height() / 2;
    canvas.MoveToPoint(width() - 17, y);
    canvas.LineToPoint(width() - 6, y);
}

}  // namespace cb::charteditors
