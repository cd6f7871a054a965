/*
 * Runs the chart print preview dialog: a printer list whose last entry stands for a PDF file,
 * orientation buttons, four margin boxes in percent, a detail slider and a preview panel. Each
 * control writes into the panel's print settings or the printer, then repaints the preview. The
 * printer is held through a shared pointer so dialogs running during call outs keep it alive.
 * FChangingMargins and FChangingProp are set around programmatic changes so the handlers these
 * fire return early. Showing the dialog runs TakePanel, which creates the navigator, fills the
 * printer list and loads the panel's settings.
 */
#include "chartexport/preview/ChartPreview.h"

#include "chartexport/navigator/PlotNavigator.h"
#include "chartexport/preview/ChartPreviewer.h"

#include "chart/core/PlotHelpers.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/style/PlotGradient.h"
#include "chartexport/core/PlotExportFormat.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>

namespace cb::chartexport {

using cb::gfx::TRect;

namespace {

// Maps 0 to 3 onto Left, Top, Right and Bottom, so (side + 2) % 4 is the opposite side: 0 pairs
// with 2, and 1 with 3. Any other value gives Bottom.
int& Side(TRect& r, int side) {
    switch (side) {
    case 0:
        return r.Left;
    case 1:
        return r.Top;
    case 2:
        return r.Right;
    default:
        return r.Bottom;
    }
}

}  // namespace

std::unique_ptr<QPrinter> NewChartPrinter() {
    auto printer = std::make_unique<QPrinter>();
    // Charts are wider than tall.
    printer->setPageOrientation(QPageLayout::Landscape);
    return printer;
}

// FPrinter starts as the dialog's own printer; SetPrinter may replace it later.
TChartPreview::TChartPreview(QWidget* parent)
    : QDialog(parent), TFreeableWidget(this), FOwnPrinter(NewChartPrinter()), FPrinter(FOwnPrinter) {
    // A title and a close button: window managers then offer no maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle("DezAvoze Print Preview");
    resize(530, 378);
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* printerLabel = new QLabel("P&rinter:", this);
    CBPrinters = new QComboBox(this);
    printerLabel->setBuddy(CBPrinters);
    BSetupPrinter = new QPushButton("&Setup...", this);
    BPrint = new QPushButton("&Print", this);
    BClose = new QPushButton("Close", this);
    BClose->setDefault(true);
    top->addWidget(printerLabel);
    top->addWidget(CBPrinters, 1);
    top->addWidget(BSetupPrinter);
    top->addWidget(BPrint);
    top->addWidget(BClose);
    root->addLayout(top);

    auto* body = new QHBoxLayout;
    auto* left = FLeftPanel = new QVBoxLayout;
    Orientation = new QGroupBox("Orien&tation:", this);
    auto* orientation = new QVBoxLayout(Orientation);
    RBPortrait = new QRadioButton("P&ortrait", Orientation);
    RBLandscape = new QRadioButton("&Landscape", Orientation);
    orientation->addWidget(RBPortrait);
    orientation->addWidget(RBLandscape);
    left->addWidget(Orientation);

    GBMargins = new QGroupBox("Margins (%)", this);
    auto* margins = new QGridLayout(GBMargins);
    // Every margin box ranges from 0 to 100 percent in steps of 5 and starts at 0.
    auto spin = [this](const char* name) {
        auto* s = new QSpinBox(GBMargins);
        s->setObjectName(name);
        s->setRange(0, 100);
        s->setSingleStep(5);
        // A typed margin is taken whole (on Tab, Enter or leaving the box):
        // its first digit alone is no margin the user asked for.
        s->setKeyboardTracking(false);
        s->setValue(0);
        return s;
    };
    UDTopMa = spin("UDTopMa");
    UDLeftMa = spin("UDLeftMa");
    UDBotMa = spin("UDBotMa");
    UDRightMa = spin("UDRightMa");
    margins->addWidget(UDTopMa, 0, 1);
    margins->addWidget(UDLeftMa, 1, 0);
    margins->addWidget(UDRightMa, 1, 2);
    margins->addWidget(UDBotMa, 2, 1);
    left->addWidget(GBMargins);

    ChangeDetailGroup = new QGroupBox("Detail:", this);
    auto* detail = new QHBoxLayout(ChangeDetailGroup);
    Resolution = new QSlider(Qt::Horizontal, ChangeDetailGroup);
    // The panel's print resolution is the slider position minus 100, so the right end gives 0 and
    // the left end gives -100.
    Resolution->setRange(0, 100);
    Resolution->setSingleStep(2);
    Resolution->setTickInterval(10);
    Resolution->setTickPosition(QSlider::TicksBelow);
    detail->addWidget(new QLabel("More", ChangeDetailGroup));
    detail->addWidget(Resolution, 1);
    detail->addWidget(new QLabel("Normal", ChangeDetailGroup));
    left->addWidget(ChangeDetailGroup);

    BReset = new QPushButton("Reset &Margins", this);
    BReset->setEnabled(false);
    ShowMargins = new QCheckBox("&View Margins", this);
    ShowMargins->setChecked(true);
    CBProp = new QCheckBox("Proport&ional", this);
    CBProp->setChecked(true);
    CheckBox1 = new QCheckBox("Sm&ooth", this);
    for (QWidget* w : {static_cast<QWidget*>(BReset), static_cast<QWidget*>(ShowMargins), static_cast<QWidget*>(CBProp),
                       static_cast<QWidget*>(CheckBox1)})
        left->addWidget(w);
    left->addStretch(1);
    body->addLayout(left);

    PlotPreviewPanel1 = new TPlotPreviewPanel(this);
    PlotPreviewPanel1->setObjectName("PlotPreviewPanel1");
    PlotPreviewPanel1->SetPrinter(FPrinter);
    PlotPreviewPanel1->setMinimumSize(200, 150);
    QPalette p = PlotPreviewPanel1->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    PlotPreviewPanel1->setPalette(p);
    // Grey from the top-left corner, light towards the far one.
    cb::chart::TPlotGradient& back = PlotPreviewPanel1->Gradient();
    back.SetDirection(cb::chart::gdFromTopLeft);
    back.SetEndColor(cb::gfx::clGray);
    back.SetStartColor(cb::gfx::clSilver);
    back.SetVisible(true);
    body->addWidget(PlotPreviewPanel1, 1);
    root->addLayout(body, 1);

    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(BPrint, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(BSetupPrinter, &QPushButton::clicked, this, [this] {
        // The printer stays while the dialog is up, even when this form goes
        // (and takes the dialog along).
        const std::shared_ptr<QPrinter> printer = FPrinter;
        cb::os::TModalDialog<QPageSetupDialog> dialog(printer.get(), this);
        // kGone means this form was freed while the dialog ran, so none of its members may be
        // touched.
        if (dialog.Run(this) == dialog.kGone) return;
        // The list is filled again because the set-up may have changed the printer's name, output
        // or orientation.
        FillPrinters();
        PlotPreviewPanel1->update();
    });
    connect(CBPrinters, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Ignored while FillPrinters or SetSpins hold the flag; index -1 comes from clearing the
        // list.
        if (index < 0 || FChangingMargins) return;
        // The last entry means a PDF file, and the printer's name is left as it is. Any other
        // entry is a device named by its text. Both cases then re-apply orientation and margins.
        if (PdfFileChosen()) {
            FPrinter->setOutputFormat(QPrinter::PdfFormat);
        } else {
            FPrinter->setOutputFormat(QPrinter::NativeFormat);
            FPrinter->setPrinterName(CBPrinters->itemText(index));
        }
        OrientationClicked();
    });
    connect(RBPortrait, &QRadioButton::clicked, this, [this] { OrientationClicked(); });
    connect(RBLandscape, &QRadioButton::clicked, this, [this] { OrientationClicked(); });
    connect(UDLeftMa, &QSpinBox::valueChanged, this, [this] { MarginChanged(UDLeftMa, 0); });
    connect(UDTopMa, &QSpinBox::valueChanged, this, [this] { MarginChanged(UDTopMa, 1); });
    connect(UDRightMa, &QSpinBox::valueChanged, this, [this] { MarginChanged(UDRightMa, 2); });
    connect(UDBotMa, &QSpinBox::valueChanged, this, [this] { MarginChanged(UDBotMa, 3); });
    // Goes back to the margins saved when the panel was taken or last made proportional, then
    // disables itself since nothing differs any more.
    connect(BReset, &QPushButton::clicked, this, [this] {
        if (auto* panel = PlotPreviewPanel1->Panel()) panel->SetPrintMargins(FOldMargins);
        SetSpins(FOldMargins);
        PlotPreviewPanel1->update();
        BReset->setEnabled(false);
    });
    connect(ShowMargins, &QCheckBox::toggled, this, [this](bool on) { PlotPreviewPanel1->Margins().SetVisible(on); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { PlotPreviewPanel1->SetAsBitmap(on); });
    // Code that unchecks the box sets FChangingProp first, so only the user's toggles reach the
    // panel.
    connect(CBProp, &QCheckBox::toggled, this, [this](bool on) {
        if (FChangingProp) return;
        if (auto* panel = PlotPreviewPanel1->Panel()) panel->SetPrintProportional(on);
        RefreshMargins();
    });
    connect(Resolution, &QSlider::valueChanged, this, [this](int position) {
        if (auto* panel = PlotPreviewPanel1->Panel()) panel->SetPrintResolution(position - 100);
        PlotPreviewPanel1->update();
    });
    // The preview panel reports new margins, and the spins follow under their guard. When asked,
    // proportional printing is switched off without re-entering the toggle handler.
    PlotPreviewPanel1->OnChangeMargins = [this](TPlotPreviewPanel*, bool disableProportional, const TRect& m) {
        SetSpins(m);
        if (disableProportional) {
            if (auto* panel = PlotPreviewPanel1->Panel()) panel->SetPrintProportional(false);
            FChangingProp = true;
            CBProp->setChecked(false);
            FChangingProp = false;
        }
    };
}

TChartPreview::~TChartPreview() = default;

bool TChartPreview::event(QEvent* event) {
    return TakeEvent(event, [&] { return QDialog::event(event); });
}

void TChartPreview::SetPrinter(std::shared_ptr<QPrinter> printer) {
    // A null printer falls back to the dialog's own; the preview and any navigator get the same
    // one.
    FPrinter = printer ? std::move(printer) : FOwnPrinter;
    PlotPreviewPanel1->SetPrinter(FPrinter);
    if (FNavigator) FNavigator->SetPrinter(FPrinter);
}

void TChartPreview::FillPrinters() {
    // Clearing and refilling the list fires index changes, and the flag keeps them from touching
    // the printer. The guard clears the flag on every exit.
    FChangingMargins = true;
    const auto restore = cb::rtl::OnScopeExit([this] { FChangingMargins = false; });
    CBPrinters->clear();
    const auto printers = QPrinterInfo::availablePrinters();
    for (const auto& info : printers) CBPrinters->addItem(info.printerName());
    // A PDF file is always a printer, as on other desktops.
    CBPrinters->addItem(kPdfFileEntry);
    const bool any = !printers.isEmpty();
    // With no printers the PDF file is the only choice, so the printer is switched to PDF output.
    if (!any || FPrinter->outputFormat() == QPrinter::PdfFormat) FPrinter->setOutputFormat(QPrinter::PdfFormat);
    BPrint->setEnabled(PlotPreviewPanel1->Panel() != nullptr);
    // Filled again after the set-up: what the options leave out stays off.
    BSetupPrinter->setEnabled(any && (Options & cpoSetupPrinter));
    Orientation->setEnabled(Options & cpoChangePaperOrientation);
    // PDF output selects the last entry. Otherwise the printer's name is looked up, and a name not
    // in the list selects entry 0.
    const int index = FPrinter->outputFormat() == QPrinter::PdfFormat ? CBPrinters->count() - 1
                                                                      : CBPrinters->findText(FPrinter->printerName());
    CBPrinters->setCurrentIndex(index < 0 ? 0 : index);
    const bool landscape = FPrinter->pageLayout().orientation() == QPageLayout::Landscape;
    RBLandscape->setChecked(landscape);
    RBPortrait->setChecked(!landscape);
}

bool TChartPreview::PdfFileChosen() const {
    // The PDF entry is always last; with no printers it is also entry 0.
    return CBPrinters->currentIndex() == CBPrinters->count() - 1;
}

void TChartPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TakePanel();
}

void TChartPreview::CreateNavigator() {
    // Created at most once, and only when a navigator class is set.
    if (!FNavigatorClass || FNavigator) return;
    FNavigator = cb::rtl::CallOut(FNavigatorClass, this);
    if (!FNavigator || Gone()) return;
    FNavigator->setParent(this);
    FNavigator->SetAligned(true);
    // Its pages print on the printer chosen and set up here.
    FNavigator->SetPrinter(FPrinter);
    FLeftPanel->addWidget(FNavigator);
    // The creator's handler is kept and called first. The preview repaints after it unless the
    // form was freed meanwhile.
    auto clicked = FNavigator->OnButtonClicked;
    FNavigator->OnButtonClicked = [this, clicked](TPlotNavigateBtn index) {
        // The creator's handler may free this form (it waits, gone).
        cb::rtl::CallOut(clicked, index);
        if (!Gone()) PlotPreviewPanel1->update();
    };
    FNavigator->show();
    // Lays the dialog out again now that the navigator sits in the left column.
    layout()->activate();
}

void TChartPreview::PrintClicked() {
    // A file the user chose is asked for again next time; one the creator set stays.
    bool askedFile = false;
    // A file is asked for only when the PDF entry is chosen and the printer has no file name yet.
    if (PdfFileChosen() && FPrinter->outputFileName().isEmpty()) {
        const std::string file =
            OnAskPdfFile ? cb::rtl::CallOut(OnAskPdfFile)
                         : cb::os::AskSaveFileName(this, {"Print to PDF File", "PDF Document (*.pdf)", {"pdf"}});
        // The question (its handler, or the file dialog's loop) may free
        // this form: then nothing is printed.
        if (file.empty() || Gone()) return;
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(QString::fromStdString(file));
        askedFile = true;
    }
    // Tracks whether the form still exists after printing, which may run dialogs and call outs.
    const cb::desktop::TWidgetAlive<TChartPreview> alive(this);
    std::string error;
    {
        // The printer is shared: it stays while the navigator's print dialog
        // is up, even when this form goes meanwhile.
        const std::shared_ptr<QPrinter> printer = FPrinter;
        const QString outputFile = printer->outputFileName();
        // Restores the printer's file name on every exit: empty when it was asked for here,
        // otherwise the name it had before.
        const auto forget = cb::rtl::OnScopeExit(
            [printer, askedFile, outputFile] { printer->setOutputFileName(askedFile ? QString() : outputFile); });
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = cb::rtl::OnScopeExit([] { QGuiApplication::restoreOverrideCursor(); });
        // Either way a file is printed beside the chosen one and renamed
        // over it once whole (cb::gfx::PrintThroughTemporaryFile).
        // The navigator's pages are a descendant's, and a call out.
        const cb::rtl::TCallDepth call;
        try {
            // The navigator prints when it holds more than one page; otherwise the preview panel
            // prints the single chart. An exception's message is kept and shown once the cursor
            // and file name are restored.
            if (FNavigator && FNavigator->PageCount() > 1)
                FNavigator->Print();
            else
                PlotPreviewPanel1->Print();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // The error names a file as the user wrote it.
    if (!error.empty() && alive)
        cb::os::PlainMessageBox(this, QMessageBox::Critical, windowTitle(), QString::fromStdString(error));
}

// The user's orientation stays: the dialog shows the printer's as it is.
void TChartPreview::TakePanel() {
    CreateNavigator();
    QGuiApplication::restoreOverrideCursor();
    // Charts are wider than tall: each showing starts in landscape (a PDF
    // file is always a printer here).
    FPrinter->setPageOrientation(QPageLayout::Landscape);
    FillPrinters();
    // Without a panel, the controls that edit its settings are disabled and printing is off.
    auto* panel = PlotPreviewPanel1->Panel();
    const bool hasPanel = panel != nullptr;
    CBProp->setEnabled(hasPanel);
    Resolution->setEnabled(hasPanel);
    GBMargins->setEnabled(hasPanel);
    if (!hasPanel) BPrint->setEnabled(false);
    if (hasPanel) {
        FChangingProp = true;
        CBProp->setChecked(panel->PrintProportional());
        FChangingProp = false;
        // The inverse of the slider mapping, clamped into range: a resolution of -30 puts the
        // slider at 70, and anything above 0 puts it at 100. Setting the slider fires its handler,
        // which writes the clamped value back to the panel.
        Resolution->setValue(std::clamp(panel->PrintResolution() + 100, 0, 100));
        // These margins are what Reset goes back to; RefreshMargins replaces them when printing is
        // proportional.
        FOldMargins = panel->PrintMargins();
        RefreshMargins();
    }
    if (FNavigator) FNavigator->SetPanel(panel);
    FChangingProp = true;
    // The box's toggled handler has no guard, so this sets the preview's own bitmap setting back
    // on it unchanged.
    CheckBox1->setChecked(PlotPreviewPanel1->AsBitmap());
    FChangingProp = false;
    // The options are applied last, so they override whatever FillPrinters and the panel checks
    // enabled.
    if (!(Options & cpoChangePrinter)) CBPrinters->setEnabled(false);
    if (!(Options & cpoSetupPrinter)) BSetupPrinter->setEnabled(false);
    if (!(Options & cpoChangeDetail)) ChangeDetailGroup->setEnabled(false);
    if (!(Options & cpoChangePaperOrientation)) Orientation->setEnabled(false);
    if (!(Options & cpoChangeMargins)) {
        GBMargins->setEnabled(false);
        BReset->setEnabled(false);
    }
    cb::chart::ApplyTranslationHook(this);
}

void TChartPreview::SetSpins(const TRect& m) {
    // Setting the spins fires MarginChanged; with the flag set, those calls return before touching
    // the panel.
    FChangingMargins = true;
    const auto restore = cb::rtl::OnScopeExit([this] { FChangingMargins = false; });
    UDLeftMa->setValue(m.Left);
    UDRightMa->setValue(m.Right);
    UDTopMa->setValue(m.Top);
    UDBotMa->setValue(m.Bottom);
}

void TChartPreview::RefreshMargins() {
    auto* panel = PlotPreviewPanel1->Panel();
    if (!panel) return;
    // Proportional margins depend on the printer's page, so they are computed again and become the
    // new Reset baseline. Otherwise the panel's margins are shown as they are.
    if (panel->PrintProportional() && PlotPreviewPanel1->HasPrinter()) {
        FOldMargins = panel->ProportionalPrintMargins(FPrinter.get());
        panel->SetPrintMargins(FOldMargins);
    }
    SetSpins(panel->PrintMargins());
    PlotPreviewPanel1->update();
}

void TChartPreview::MarginChanged(QSpinBox* box, int side) {
    auto* panel = PlotPreviewPanel1->Panel();
    if (!panel || FChangingMargins) return;
    TRect m = panel->PrintMargins();
    // A side and its opposite together must stay below 100 percent. With the right at 30, typing
    // 75 on the left gives 105, so the box goes back to the left's current value and nothing
    // changes.
    const int opposite = Side(m, (side + 2) % 4);
    if (opposite + box->value() >= 100) {
        FChangingMargins = true;
        box->setValue(Side(m, side));
        FChangingMargins = false;
        return;
    }
    Side(m, side) = box->value();
    panel->SetPrintMargins(m);
    PlotPreviewPanel1->update();
    const TRect& old = FOldMargins;
    // Reset is enabled only while some side differs from FOldMargins.
    BReset->setEnabled(m.Left != old.Left || m.Top != old.Top || m.Right != old.Right || m.Bottom != old.Bottom);
    // A hand-set margin ends proportional printing. The box is unchecked under FChangingProp so
    // its handler neither switches proportional printing back on nor refreshes the margins.
    panel->SetPrintProportional(false);
    FChangingProp = true;
    CBProp->setChecked(false);
    FChangingProp = false;
}

void TChartPreview::OrientationClicked() {
    // The orientation goes to the printer first, because the proportional margins computed next
    // depend on the page's shape.
    FPrinter->setPageOrientation(RBLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    RefreshMargins();
    PlotPreviewPanel1->update();
}

}  // namespace cb::chartexport
