/*
 * Edits a gradient live, either as a dialog or embedded in a host page. GradientOf resolves the
 * edited object to one of three gradient types. Every control writes straight into that gradient,
 * calls Changed to mark the form modified, and refreshes the preview panel with a copy. FormShow
 * stores a restore closure, links the colour buttons and loads the controls. LoadFromGradient runs
 * under TFilling, so its own setValue calls are not taken for edits. UpdateEnabled disables
 * whatever has no effect for the current visibility and direction, and RestoreBackup rolls back
 * only after a change.
 */
#include "charteditors/style/GradientEditor.h"

#include "chart/core/PropertyRanges.h"
#include "chart/style/PlotGradient.h"
#include "charteditors/common/EditorButtons.h"
#include "charteditors/common/EditorRegistry.h"

#include "platform/rtl/FormatFloat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace cb::charteditors {

using cb::chart::TCustomPlotGradient;
using cb::chart::TGradientDirection;
using namespace cb::chart;

const std::array<TGradientPreset, 17>& GradientPresets() {
    // Built once on first use. Each entry holds a name, the start, middle and end colours, a
    // direction and a balance; a middle of clNone means no middle colour.
    static const std::array<TGradientPreset, 17> kPresets = {{
        {"Caribe Sun", 0xDDDFD2, 0xF50A97, 0x0B80F4, gdTopBottom, 50},
        {"Business", 0xC0C0C0, 0xFFFFFF, 0x808080, gdTopBottom, 50},
        {"Hot", 0x0000FF, clNone, 0x00FFFF, gdTopBottom, 50},
        {"Ace", 0x000000, 0xFF8080, 0x000000, gdBottomTop, 74},
        {"Farm", 0x006AD5, 0xFFFFFF, 0x0062C4, gdBottomTop, 4},
        {"Sea", 0xFFFF80, 0xFF8080, 0x800000, gdBottomTop, 55},
        {"Night", 0xFFFFFF, 0x800040, 0x000000, gdTopBottom, 40},
        {"Space", 0xA50320, 0x800040, 0xFFFFFF, gdFromTopLeft, 50},
        {"Golf", 0x159902, 0xC0C0C0, 0xD9F986, gdTopBottom, 50},
        {"Funky", 0xBD3881, 0x87607A, 0x52EB85, gdTopBottom, 50},
        {"Sunset", 0xB85A06, 0xA7D8AF, 0x001042, gdTopBottom, 50},
        {"Rainbow", 0xA11EE8, 0x0F8355, 0xDD011A, gdTopBottom, 50},
        {"Pastel", 0x247489, 0x9491F6, 0xFD8B9D, gdTopBottom, 50},
        {"Tropical", 0x9A414B, 0x732FF3, 0x20D761, gdTopBottom, 50},
        {"Sea 2", 0x4C031C, 0xBACBE1, 0x291EF9, gdTopBottom, 50},
        {"Desert", 0x265FB7, 0xCE7185, 0x604457, gdTopBottom, 50},
        {"Clear day", 0xFFF3EA, 0xE0E6E9, 0xCEDBFF, gdTopBottom, 50},
    }};
    return kPresets;
}

// Only colours, direction and balance are set; visibility and the radial offsets keep their
// current values.
void ApplyGradientPreset(TCustomPlotGradient& g, const TGradientPreset& p) {
    g.SetStartColor(p.Start);
    g.SetMidColor(p.Mid);
    g.SetEndColor(p.End);
    g.SetDirection(p.Direction);
    g.SetBalance(p.Balance);
}

// Tries the three gradient types in turn and returns the first match, or nullptr, which every
// caller checks.
TCustomPlotGradient* GradientOf(const TEditedObject& object) {
    if (auto* g = object.As<TCustomPlotGradient>()) return g;
    if (auto* g = object.As<TPlotGradient>()) return g;
    if (auto* g = object.As<TPlotFontGradient>()) return g;
    return nullptr;
}

namespace {

// The directions whose fill has no middle colour of its own.
bool CentredDirection(TGradientDirection d) {
    // UpdateEnabled uses this to disable the middle colour controls for these directions.
    return d == gdFromCenter || d == gdFromTopLeft || d == gdFromBottomLeft || d == gdRadial;
}

QString BalanceText(int balance) {
    return QString::fromStdString(cb::rtl::FormatFloat("##0.## %", balance));
}

}  // namespace

TPreviewGradient::TPreviewGradient(QWidget* parent) : TCustomPlotPanelExtended(parent) {
    SetColor(cb::gfx::clBtnFace);
    SetBevelOuter(cb::chart::bvNone);
}

void TPreviewGradient::DrawContents(const TRect& bounds) {
    DrawPanelBackground(bounds);
}

TPlotGradientEditor::TPlotGradientEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Gradient Editor");
    CBVisible = new QCheckBox("&Visible", this);
    auto* lDirection = new QLabel("&Direction:", this);
    CBDirection = new QComboBox(this);
    // The item order must follow TGradientDirection, because the index is cast to it in both
    // directions.
    CBDirection->addItems({"Top Bottom", "Bottom Top", "Left Right", "Right Left", "From Center", "From Top Left",
                           "From Bottom Left", "Radial", "Diagonal Up", "Diagonal Down"});
    lDirection->setBuddy(CBDirection);

    PageControl = new QTabWidget(this);
    auto* tabDefault = new QWidget;
    Gallery = new QListWidget(tabDefault);
    Gallery->setGeometry(8, 8, 128, 112);
    for (int i = 0; i < int(GradientPresets().size()); ++i) {
        auto* item = new QListWidgetItem(GradientPresets()[i].Name);
        // The preset's index is stored with each item because sortItems then orders the rows by
        // name, so a row number no longer equals the preset index.
        item->setData(Qt::UserRole, i);
        Gallery->addItem(item);
    }
    Gallery->sortItems();
    Preview = new TPreviewGradient(tabDefault);
    Preview->setGeometry(144, 16, 73, 81);
    tabDefault->setMinimumSize(230, 128);
    PageControl->addTab(tabDefault, "Default");

    auto* tabColors = new QWidget;
    BStart = new TColorButton(tabColors);
    BStart->setText("&Start...");
    BMid = new TColorButton(tabColors);
    BMid->setText("&Middle...");
    BEnd = new TColorButton(tabColors);
    BEnd->setText("&End...");
    CBMid = new QCheckBox("&No Middle", tabColors);
    BSwap = new QPushButton("S&wap", tabColors);
    auto* colors = new QGridLayout(tabColors);
    colors->addWidget(BStart, 0, 0);
    colors->addWidget(BMid, 1, 0);
    colors->addWidget(CBMid, 1, 1);
    colors->addWidget(BEnd, 2, 0);
    colors->addWidget(BSwap, 2, 1);
    colors->setRowStretch(3, 1);
    PageControl->addTab(tabColors, "Colors");

    auto* tabOptions = new QWidget;
    auto* lBalance = new QLabel("&Balance:", tabOptions);
    SBBalance = new QScrollBar(Qt::Horizontal, tabOptions);
    SBBalance->setRange(kGradientBalanceRange.Low, kGradientBalanceRange.High);
    lBalance->setBuddy(SBBalance);
    LabelBalance = new QLabel(tabOptions);
    auto* radial = new QGroupBox("Radial offset:", tabOptions);
    auto* radialGrid = new QGridLayout(radial);
    // Builds one row of the radial group and stores the created label, slider and value label in
    // the member pointers passed by reference.
    auto offset = [&](int row, const char* caption, QLabel*& label, QSlider*& bar, QLabel*& value) {
        label = new QLabel(caption, radial);
        bar = new QSlider(Qt::Horizontal, radial);
        bar->setRange(kGradientRadialRange.Low, kGradientRadialRange.High);
        label->setBuddy(bar);
        value = new QLabel("0", radial);
        radialGrid->addWidget(label, row, 0);
        radialGrid->addWidget(bar, row, 1);
        radialGrid->addWidget(value, row, 2);
    };
    offset(0, "&Horiz:", LRadialHoriz, TrackBar1, LRadialX);
    offset(1, "&Vert:", LRadialVert, TrackBar2, LRadialY);
    auto* options = new QGridLayout(tabOptions);
    options->addWidget(lBalance, 0, 0);
    options->addWidget(SBBalance, 0, 1);
    options->addWidget(LabelBalance, 0, 2);
    options->addWidget(radial, 1, 0, 1, 3);
    options->setRowStretch(2, 1);
    PageControl->addTab(tabOptions, "Options");

    Panel1 = new QWidget(this);
    BOk = new QPushButton("OK", Panel1);
    BOk->setDefault(true);
    BCancel = new QPushButton("Cancel", Panel1);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);

    auto* topPanel = new QHBoxLayout;
    topPanel->addWidget(CBVisible);
    topPanel->addStretch();
    topPanel->addWidget(lDirection);
    topPanel->addWidget(CBDirection);
    auto* top = new QVBoxLayout(this);
    top->addLayout(topPanel);
    top->addWidget(PageControl, 1);
    top->addWidget(Panel1);

    connect(CBVisible, &QCheckBox::clicked, this, [this](bool on) {
        if (Filling() || !Gradient()) return;
        Gradient()->SetVisible(on);
        Changed();
        UpdateEnabled();
    });
    connect(CBDirection, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Filling() || !Gradient() || i < 0) return;
        Gradient()->SetDirection(TGradientDirection(i));
        Changed();
        UpdateEnabled();
        // For directions after gdRightLeft, the gallery loses its current entry; TFilling keeps
        // that change from counting as an edit.
        if (i > int(gdRightLeft)) {
            TFilling filling(*this);
            Gallery->setCurrentRow(-1);
        }
        UpdatePreview();
    });
    // A preset applies when chosen by key or mouse, and again when its
    // entry, still the current one, is clicked after other edits.
    const auto applyPreset = [this](QListWidgetItem* item) {
        if (Filling() || !Gradient() || !item) return;
        // The preset is found through the stored index. LoadFromGradient then reloads every
        // control under TFilling, so those updates do not write back.
        ApplyGradientPreset(*Gradient(), GradientPresets()[item->data(Qt::UserRole).toInt()]);
        Changed();
        LoadFromGradient();
    };
    // The list makes its first entry current, unselected, when it gets the
    // focus (the page shown again, the Tab key): that chooses nothing.
    connect(Gallery, &QListWidget::currentItemChanged, this, [applyPreset](QListWidgetItem* item) {
        if (item && item->isSelected()) applyPreset(item);
    });
    connect(Gallery, &QListWidget::itemClicked, this, applyPreset);
    BStart->OnClick = [this] {
        Changed();
        UpdatePreview();
    };
    // The end button shares the start button's handler: mark the change and redraw the preview.
    BEnd->OnClick = BStart->OnClick;
    BMid->OnClick = [this] {
        Changed();
        TFilling filling(*this);
        // Choosing a colour may turn clNone on or off, so "No Middle" is resynced; TFilling stops
        // its toggled handler from writing again.
        CBMid->setChecked(Gradient() && Gradient()->MidColor() == clNone);
        UpdatePreview();
    };
    connect(CBMid, &QCheckBox::toggled, this, [this](bool noMiddle) {
        TCustomPlotGradient* g = Gradient();
        if (Filling() || !g) return;
        if (noMiddle) {
            g->SetMidColor(clNone);
        } else {
            // Unchecking re-enables the middle colour; if it is still clNone it becomes white, so
            // a middle colour actually shows.
            g->EnableMidColor();
            if (g->MidColor() == clNone) g->SetMidColor(clWhite);
        }
        Changed();
        BMid->update();
        UpdatePreview();
    });
    connect(BSwap, &QPushButton::clicked, this, [this] {
        TCustomPlotGradient* g = Gradient();
        if (!g) return;
        const TColor start = g->StartColor();
        g->SetStartColor(g->EndColor());
        g->SetEndColor(start);
        Changed();
        BStart->update();
        BEnd->update();
        UpdatePreview();
    });
    connect(SBBalance, &QScrollBar::valueChanged, this, [this](int v) {
        if (!Filling() && Gradient()) {
            Gradient()->SetBalance(v);
            Changed();
            UpdatePreview();
        }
        // The balance label follows the bar even while controls are being loaded.
        LabelBalance->setText(BalanceText(v));
    });
    // One handler serves both sliders through a member-function pointer, SetRadialX or SetRadialY.
    // The value label updates even while loading.
    for (auto [bar, label, set] : {std::tuple{TrackBar1, LRadialX, &TCustomPlotGradient::SetRadialX},
                                   std::tuple{TrackBar2, LRadialY, &TCustomPlotGradient::SetRadialY}}) {
        // Captured by name: clang (the fuzz build) takes no structured binding in a capture list.
        connect(bar, &QSlider::valueChanged, this, [this, label = label, set = set](int v) {
            label->setNum(v);
            if (Filling() || !Gradient()) return;
            (Gradient()->*set)(v);
            Changed();
            UpdatePreview();
        });
    }
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TPlotGradientEditor> TPlotGradientEditor::CreateEmbedded(QWidget* owner,
                                                                         const TEditedObject& gradient) {
    // Bound before it is shown and stripped of its OK/Cancel panel, so the host's buttons drive
    // it. The caller owns the returned form.
    auto form = std::make_unique<TPlotGradientEditor>(owner);
    form->Edited().Set(gradient);
    form->Panel1->hide();
    form->adjustSize();
    return form;
}

TCustomPlotGradient* TPlotGradientEditor::Gradient() const {
    return GradientOf(Edited().Get());
}

void TPlotGradientEditor::SetOnlyStart(bool on) {
    // With only a start colour, the end and swap buttons are hidden. UpdateEnabled then keeps the
    // controls enabled whatever the gradient's visibility.
    FOnlyStart = on;
    BEnd->setVisible(!on);
    BSwap->setVisible(!on);
    UpdateEnabled();
}

void TPlotGradientEditor::Bind(const TEditedObject& gradient) {
    Edited().Set(gradient);
    TEditorForm::LoadControls();
}

void TPlotGradientEditor::FormShow() {
    TCustomPlotGradient* g = Gradient();
    if (!g) return;
    // Embedded in a host's page, the host's own buttons close it.
    Panel1->setVisible(isWindow());
    // The snapshot copies the base gradient state into a separate TPlotGradient. The closure
    // shares ownership of it, so it lives as long as the backup. Restoring assigns it back and
    // fires OnChange so listeners see the change.
    auto copy = std::make_shared<TPlotGradient>();
    copy->TCustomPlotGradient::Assign(*g);
    KeepBackup([copy, g] {
        g->Assign(*copy);
        if (g->OnChange) g->OnChange();
    });
    BStart->LinkColor(
        Edited().Get(), [g] { return g->StartColor(); }, [g](TColor c) { g->SetStartColor(c); });
    BMid->LinkColor(
        Edited().Get(), [g] { return g->MidColor(); }, [g](TColor c) { g->SetMidColor(c); });
    BEnd->LinkColor(
        Edited().Get(), [g] { return g->EndColor(); }, [g](TColor c) { g->SetEndColor(c); });
    LoadFromGradient();
    // Cleared after loading, so only user edits count as changes; RestoreBackup depends on this.
    SetModified(false);
}

void TPlotGradientEditor::LoadFromGradient() {
    TCustomPlotGradient* g = Gradient();
    if (!g) return;
    TFilling filling(*this);
    SBBalance->setValue(g->Balance());
    LabelBalance->setText(BalanceText(g->Balance()));
    CBVisible->setChecked(g->Visible());
    CBDirection->setCurrentIndex(int(g->Direction()));
    CBMid->setChecked(g->MidColor() == clNone);
    TrackBar1->setValue(g->RadialX());
    LRadialX->setNum(g->RadialX());
    TrackBar2->setValue(g->RadialY());
    LRadialY->setNum(g->RadialY());
    BStart->update();
    BMid->update();
    BEnd->update();
    UpdateEnabled();
    UpdatePreview();
}

void TPlotGradientEditor::UpdateEnabled() {
    TCustomPlotGradient* g = Gradient();
    if (!g) return;
    const bool on = FOnlyStart || g->Visible();
    for (QWidget* w : std::initializer_list<QWidget*>{CBDirection, BStart, BEnd, BSwap, Gallery}) w->setEnabled(on);
    // For example, a visible gradient with gdTopBottom enables the middle controls, while gdRadial
    // disables them.
    const bool middle = FOnlyStart || (g->Visible() && !CentredDirection(g->Direction()));
    CBMid->setEnabled(middle);
    BMid->setEnabled(middle);
    // The radial offsets are enabled only for gdRadial, whatever the visibility or the only-start
    // mode.
    const bool radial = g->Direction() == gdRadial;
    for (QWidget* w :
         std::initializer_list<QWidget*>{LRadialHoriz, LRadialVert, TrackBar1, TrackBar2, LRadialX, LRadialY})
        w->setEnabled(radial);
}

void TPlotGradientEditor::UpdatePreview() {
    if (TCustomPlotGradient* g = Gradient()) {
        Preview->Gradient().Assign(*g);
        Preview->Invalidate();
    }
}

void TPlotGradientEditor::Changed() {
    SetModified();
}

void TPlotGradientEditor::RestoreBackup() {
    // Without an edit, nothing is reassigned, so Cancel fires no OnChange.
    if (Modified()) TEditorForm::RestoreBackup();
}

bool EditGradient(QWidget* owner, const TEditedObject& gradient) {
    return EditGradientWithOptions(owner, gradient, false, false);
}

// The options are applied after binding and before Exec, so the dialog opens with them;
// hideVisible only hides the checkbox, leaving the gradient's visibility as it is.
bool EditGradientWithOptions(QWidget* owner, const TEditedObject& gradient, bool onlyStart, bool hideVisible) {
    auto dialog = CreateEditorDialog<TPlotGradientEditor>(owner);
    dialog->BindObject(gradient);
    dialog->SetOnlyStart(onlyStart);
    if (hideVisible) dialog->CBVisible->hide();
    return dialog.Exec(owner);
}

}  // namespace cb::charteditors
