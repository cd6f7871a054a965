/*
 * Builds the panel editor as four tabs (Background, Borders, Gradient, Shadow) and writes every
 * control change straight into the chart that the edited object holds. FormShow reads the chart
 * back into the controls, links the colour and border-pen buttons to it, and embeds the gradient
 * and shadow editors into their empty tabs. ImageControls and DefaultColorCheck keep the enabled
 * and checked states in step with the chart after each change. Filling() and FChanging stop the
 * handlers from writing while the page itself is setting control values.
 */
#include "charteditors/dialog/PanelPage.h"

#include "chart/component/CustomChart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PropertyRanges.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/dialog/PageKit.h"
#include "charteditors/style/StyleHelpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cb::charteditors {

using namespace cb::chart;

TFormPlotPanel::TFormPlotPanel(QWidget* owner) : TEditorForm(owner) {
    setObjectName("FormPlotPanel");
    setWindowTitle("Panel Editor");
    auto* l = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    l->addWidget(PageControl1);
    {
        QWidget* tab = NewTab(PageControl1, "Background");
        TEditorGrid g(tab);
        BPanelColor = g.ColorButton("BPanelColor", "&Color...");
        CBColorDef = g.Check("CBColorDef", "&Default");
        auto* box = new QGroupBox("St&yle", tab);
        auto* bl = new QHBoxLayout(box);
        RGBitmap = new QButtonGroup(box);
        // The loop index becomes the button id, which the handler casts to TPlotBackImageMode and
        // FormShow looks up from int(BackImageMode()), so this order must follow that enum's
        // values.
        const char* const modes[4] = {"Stretch", "Tile", "Center", "C&ustom"};
        for (int i = 0; i < 4; ++i) {
            auto* r = new QRadioButton(modes[i], box);
            r->setObjectName(QString("RGBitmap%1").arg(i));
            RGBitmap->addButton(r, i);
            bl->addWidget(r);
        }
        g.Place(box, nullptr);
        BBrowseImage = new QPushButton("B&rowse...", tab);
        BBrowseImage->setObjectName("BBrowseImage");
        g.Place(BBrowseImage, nullptr);
        CBImageInside = g.Check("CBImageInside", "I&nside");
        CBTransp = g.Check("CBTransp", "&Transparent");
        UDLeft = g.Spin("UDLeft", "&Left:", 0, 100);
        UDTop = g.Spin("UDTop", "T&op:", 0, 100);
    }
    {
        TEditorGrid g(NewTab(PageControl1, "Borders"));
        UDPanelBor = g.Spin("UDPanelBor", "&Separation:", kPanelBevelRange.Low, kPanelBevelRange.High);
        UDPanelWi = g.Spin("UDPanelWi", "Widt&h:", kPanelBevelRange.Low, kPanelBevelRange.High);
        UDRound = g.Spin("UDRound", "&Round border:", kBorderRoundRange.Low, kBorderRoundRange.High);
        CBInner = g.Combo("CBInner", "Bevel &inner:", {"None", "Lowered", "Raised"});
        CBOuter = g.Combo("CBOuter", "Bevel &outer:", {"None", "Lowered", "Raised"});
        BBorder = g.PenButton("BBorder", "&Border...");
    }
    GradientTab = NewTab(PageControl1, "Gradient");
    ShadowTab = NewTab(PageControl1, "Shadow");

    // Fetches Chart() on every call, so each handler acts on whatever object is bound when it
    // fires, not on a pointer caught at construction.
    auto chart = [this] { return Chart(); };
    // The colour itself is written through the setter linked in FormShow; this only repaints and
    // refreshes the Default box.
    BPanelColor->OnClick = [this] {
        Chart()->Invalidate();
        DefaultColorCheck();
    };
    // Resets the colour to clBtnFace. DefaultColorCheck then leaves the box checked and disabled,
    // so only picking another colour can clear it.
    connect(CBColorDef, &QCheckBox::clicked, this, [this, chart] {
        if (FChanging || Filling()) return;
        chart()->SetColor(clBtnFace);
        DefaultColorCheck();
        BPanelColor->update();
    });
    connect(RGBitmap, &QButtonGroup::idClicked, this, [this, chart](int i) {
        if (Filling()) return;
        chart()->SetBackImageMode(TPlotBackImageMode(i));
        ImageControls();
    });
    connect(BBrowseImage, &QPushButton::clicked, this, [this] { BrowseClicked(); });
    OnCheck(CBImageInside, this, [chart](bool on) { chart()->SetBackImageInside(on); });
    OnCheck(CBTransp, this, [this, chart](bool on) {
        // The box is enabled only while the chart has a back image (see ImageControls), so no
        // transparency is set without one.
        if (CBTransp->isEnabled()) chart()->SetBackImageTransp(on);
    });
    OnSpin(UDLeft, this, [chart](int v) { chart()->BackImage().SetLeft(v); });
    OnSpin(UDTop, this, [chart](int v) { chart()->BackImage().SetTop(v); });
    // Writes only while the page is shown and only when the value really differs from the chart's.
    OnSpin(UDPanelBor, this, [this, chart](int v) {
        if (isVisible() && chart()->BorderWidth() != v) chart()->SetBorderWidth(v);
    });
    OnSpin(UDPanelWi, this, [this, chart](int v) {
        if (isVisible() && chart()->BevelWidth() != v) chart()->SetBevelWidth(v);
    });
    OnSpin(UDRound, this, [this, chart](int v) {
        if (isVisible()) chart()->SetBorderRound(v);
    });
    // The combo has three entries, and index i maps to TPanelBevel(i); FormShow clamps larger
    // bevel values onto the last entry.
    OnIndex(CBInner, this, [chart](int i) {
        if (chart()->BevelInner() != TPanelBevel(i)) chart()->SetBevelInner(TPanelBevel(i));
    });
    OnIndex(CBOuter, this, [chart](int i) {
        if (chart()->BevelOuter() != TPanelBevel(i)) chart()->SetBevelOuter(TPanelBevel(i));
    });
}

TCustomChart* TFormPlotPanel::Chart() const {
    return Edited().As<TCustomChart>();
}

// The Default box is checked exactly when the colour equals clBtnFace, and it is disabled while
// checked.
void TFormPlotPanel::DefaultColorCheck() {
    FChanging = true;
    CBColorDef->setChecked(Chart()->Color() == clBtnFace);
    CBColorDef->setEnabled(!CBColorDef->isChecked());
    FChanging = false;
}

void TFormPlotPanel::ImageControls() {
    // Guards the handlers while checking and enabling controls below, so CBTransp's setChecked
    // writes nothing back.
    TFilling filling(*this);
    TCustomChart* c = Chart();
    const bool has = c->HasBackImage();
    for (QAbstractButton* b : RGBitmap->buttons()) b->setEnabled(has);
    CBImageInside->setEnabled(has);
    // The same button loads an image when there is none and clears it when there is one, so its
    // caption follows HasBackImage.
    BBrowseImage->setText(has ? "Clea&r" : "B&rowse...");
    CBTransp->setEnabled(has);
    CBTransp->setChecked(has && c->BackImageTransp());
    // Left and Top apply only to the custom placement mode, and only when an image exists.
    const bool custom = has && c->BackImageMode() == pbmCustom;
    UDLeft->setEnabled(custom);
    UDTop->setEnabled(custom);
}

void TFormPlotPanel::BrowseClicked() {
    TCustomChart* c = Chart();
    if (!c) return;
    const cb::desktop::TWidgetAlive<TFormPlotPanel> alive(this);
    ToggleBackImage(this, c->BackImage(), Edited().Get());
    // The file dialog's loop may have taken the chart or the page away.
    if (!alive || !Chart()) return;
    // Uses the pointer taken before the dialog, which is only reached once Chart() is found again
    // after it.
    c->Invalidate();
    ImageControls();
}

void TFormPlotPanel::FormShow() {
    TCustomChart* c = Chart();
    if (!c) return;
    QObject* owner = static_cast<QObject*>(c);
    // Any bevel value above 2 is shown as the third combo entry.
    CBInner->setCurrentIndex(std::min(int(c->BevelInner()), 2));
    CBOuter->setCurrentIndex(std::min(int(c->BevelOuter()), 2));
    // The border pen is bound as a part owned by the chart, the same way the gradient and shadow
    // parts are bound below.
    BBorder->LinkPen(TEditedObject::Part(static_cast<TChartPen*>(&c->Border()), owner));
    UDRound->setValue(c->BorderRound());
    UDPanelWi->setValue(c->BevelWidth());
    UDPanelBor->setValue(c->BorderWidth());
    if (QAbstractButton* b = RGBitmap->button(int(c->BackImageMode()))) b->setChecked(true);
    CBImageInside->setChecked(c->BackImageInside());
    // Without a back image, the Left and Top boxes keep whatever values they had.
    if (const TBackImage* image = c->BackImageIfAny()) {
        UDLeft->setValue(image->Left());
        UDTop->setValue(image->Top());
    }
    ImageControls();
    DefaultColorCheck();
    BPanelColor->LinkColor(
        Edited().Get(), [c] { return c->Color(); }, [c](TColor color) { c->SetColor(color); });
    const TEditedObject gradient = TEditedObject::Part(&c->Gradient(), owner);
    const TEditedObject shadow = TEditedObject::Part(&c->Shadow(), owner);
    // A null pointer means the editor is not yet built; each one is embedded into its tab only on
    // the first show.
    if (!FGradient) FGradient = EmbedEditorByName("TPlotGradientEditor", GradientTab, gradient);
    if (!FShadow) FShadow = EmbedEditorByName("TPlotShadowEditor", ShadowTab, shadow);
}

}  // namespace cb::charteditors
