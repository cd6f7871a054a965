/*
 * Edits one wall of a chart at a time. The tab bar picks left, right, bottom or back and rebinds
 * the page to that wall, with the chart as owner. LoadWall then copies the wall's settings into
 * the controls. Handlers read the wall through Wall() when they run, so after a tab change they
 * write to the newly bound wall. Size and transparency edits reach the wall only while the page is
 * visible. The pattern and gradient buttons open modal editors on the wall's brush and gradient,
 * then repaint the chart.
 */
#include "charteditors/dialog/WallPage.h"

#include "chart/component/CustomChart.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/style/BrushDialog.h"
#include "charteditors/style/GradientEditor.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TFormPlotWall::TFormPlotWall(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotWall");
    auto* l = new QVBoxLayout(this);
    TabSubWalls = new QTabBar(this);
    TabSubWalls->setObjectName("TabSubWalls");
    for (const char* t : {"Left", "Right", "Bottom", "Back"}) TabSubWalls->addTab(t);
    l->addWidget(TabSubWalls);
    auto* body = new QWidget(this);
    l->addWidget(body, 1);
    TEditorGrid g(body);
    BWallColor = g.ColorButton("BWallColor", "&Color...");
    BWallPen = g.PenButton("BWallPen", "B&order...");
    BWallBrush = new QPushButton("&Pattern...", body);
    BWallBrush->setObjectName("BWallBrush");
    g.Place(BWallBrush, nullptr);
    BGradient = new QPushButton("&Gradient...", body);
    BGradient->setObjectName("BGradient");
    g.Place(BGradient, nullptr);
    UDWallSize = g.Spin("UDWallSize", "Siz&e:", kWallSizeRange.Low, kWallSizeRange.High);
    CBTransp = g.Check("CBTransp", "&Transparent");
    CBDark3D = g.Check("CBDark3D", "&Dark 3D");
    CBVisible = g.Check("CBVisible", "V&isible");
    UDTransp = g.Spin("UDTransp", "T&ransparency:", kTransparencyRange.Low, kTransparencyRange.High);
    CBAutoHide = g.Check("CBAutoHide", "&Auto Hide");
    CBView3dWalls = g.Check("CBView3dWalls", "&Visible Walls");
    UDAllSize = g.Spin("UDAllSize", "Size (all walls):", kWallSizeRange.Low, kWallSizeRange.High);

    // A getter rather than a pointer: each handler asks for the bound wall when it fires, so a tab
    // change needs no reconnection.
    auto wall = [this] { return Wall(); };
    connect(TabSubWalls, &QTabBar::currentChanged, this, [this](int i) {
        if (Filling() || !Chart()) return;
        TCustomChart* c = Chart();
        // Same order as the tabs and TabOfWall; an index outside 0..3, such as -1, is clamped onto
        // the nearest end wall.
        TChartWall* const walls[4] = {&c->LeftWall(), &c->RightWall(), &c->BottomWall(), &c->BackWall()};
        BindObject(TEditedObject::Part(walls[std::clamp(i, 0, 3)], static_cast<QObject*>(c)));
    });
    BWallColor->OnClick = [this] { Chart()->Invalidate(); };
    OnSpin(UDWallSize, this, [this, wall](int v) {
        if (!isVisible()) return;
        wall()->SetSize(v);
        // Kept in step with LoadWall: a wall of size 0 leaves Dark 3D disabled.
        CBDark3D->setEnabled(v > 0);
    });
    OnCheck(CBTransp, this, [wall](bool on) { wall()->SetTransparent(on); });
    OnCheck(CBDark3D, this, [wall](bool on) { wall()->SetDark3D(on); });
    OnCheck(CBVisible, this, [wall](bool on) { wall()->SetVisible(on); });
    OnSpin(UDTransp, this, [this, wall](int v) {
        if (isVisible()) wall()->SetTransparency(v);
    });
    OnCheck(CBAutoHide, this, [wall](bool on) { wall()->SetAutoHide(on); });
    OnCheck(CBView3dWalls, this, [this](bool on) { Chart()->SetView3DWalls(on); });
    // Acts on the chart's whole wall set, not only on the wall of the current tab.
    OnSpin(UDAllSize, this, [this](int v) {
        if (!isVisible()) return;
        Chart()->Walls().SetAllSizes(v);
        LoadControls();
    });
    connect(BWallBrush, &QPushButton::clicked, this, [this, wall] {
        if (!wall()) return;
        // The page freed while the dialog is up waits for its end: only the
        // chart's repaint follows, which a chart gone meanwhile skips.
        EditChartBrush(this, TEditedObject::Part(&wall()->Brush(), Edited().Get().OwnerObject()));
        if (Chart()) Chart()->Invalidate();
    });
    connect(BGradient, &QPushButton::clicked, this, [this, wall] {
        if (!wall()) return;
        // The gradient dialog is modal and the page can be destroyed while it runs; alive is then
        // false and the handler stops before touching any member.
        const cb::desktop::TWidgetAlive<TFormPlotWall> alive(this);
        EditGradient(this, TEditedObject::Part(&wall()->Gradient(), Edited().Get().OwnerObject()));
        if (!alive) return;
        if (Chart()) Chart()->Invalidate();
        // A visible gradient turns transparency off, both in the wall and in its check box.
        if (wall() && wall()->Gradient().Visible()) {
            wall()->SetTransparent(false);
            SetCheck(CBTransp, false);
        }
    });
}

TChartWall* TFormPlotWall::Wall() const {
    return Edited().As<TChartWall>();
}

TCustomChart* TFormPlotWall::Chart() const {
    // Null when the edited object's owner is not a TCustomChart; the tab handler checks this
    // before rebinding.
    return dynamic_cast<TCustomChart*>(Edited().Get().OwnerObject());
}

int TFormPlotWall::TabOfWall(const TChartWall* wall) const {
    TCustomChart* c = Chart();
    // With no chart, or for a wall that is none of the first three, the back-wall tab 3 is
    // returned.
    if (!c) return 3;
    if (wall == &c->LeftWall()) return 0;
    if (wall == static_cast<TChartWall*>(&c->RightWall())) return 1;
    if (wall == &c->BottomWall()) return 2;
    return 3;
}

void TFormPlotWall::FormShow() {
    if (!Wall()) return;
    // Selecting the tab fires currentChanged, which rebinds the page to this same wall unless the
    // form is filling.
    TabSubWalls->setCurrentIndex(TabOfWall(Wall()));
    LoadWall();
}

// Expects both Wall() and Chart() to be non-null; neither is checked here.
void TFormPlotWall::LoadWall() {
    TChartWall* w = Wall();
    TCustomChart* c = Chart();
    CBView3dWalls->setChecked(c->View3DWalls());
    UDWallSize->setValue(w->Size());
    CBTransp->setChecked(w->Transparent());
    CBDark3D->setChecked(w->Dark3D());
    CBDark3D->setEnabled(w->Size() > 0);
    CBVisible->setChecked(w->Visible());
    CBAutoHide->setChecked(w->AutoHide());
    UDTransp->setValue(w->Transparency());
    // The all-walls box starts from the current wall's size.
    UDAllSize->setValue(w->Size());
    BWallPen->LinkPen(TEditedObject::Part(&w->Pen(), static_cast<QObject*>(c)));
    // The bottom wall offers no auto-hide choice on this page.
    CBAutoHide->setVisible(w != &c->BottomWall());
    // The colour button reads and writes through lambdas holding w, so it keeps acting on this
    // wall until the next LoadWall.
    BWallColor->LinkColor(
        Edited().Get(), [w] { return w->Color(); }, [w](TColor color) { w->SetColor(color); });
    BWallColor->update();
}

}  // namespace cb::charteditors
