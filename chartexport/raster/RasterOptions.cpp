/*
 * Builds the option forms of the JPEG, PNG, GIF and BMP export formats and ties each widget to a
 * field of its format. Each constructor lays out its widgets with the helpers at the top and fills
 * them from the format through Refresh. Only then does it connect the widgets' signals, so loading
 * values writes nothing back. After that, each change the user makes goes straight into the
 * format. Refresh can be called again later, and it blocks the signals while it reloads.
 */
#include "chartexport/raster/RasterOptions.h"

#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cb::chartexport {

namespace {

// Two choices side by side in a titled group.
QGroupBox* RadioPair(QWidget* parent, const QString& title, QRadioButton*& first, const QString& firstText,
                     QRadioButton*& second, const QString& secondText) {
    // Both buttons have the group box as parent, so Qt makes them exclusive.
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    first = new QRadioButton(firstText, box);
    second = new QRadioButton(secondText, box);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return box;
}

QComboBox* Combo(QWidget* parent, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    for (const char* item : items) combo->addItem(QString::fromUtf8(item));
    return combo;
}

QSpinBox* Spin(QWidget* parent, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    return spin;
}

// A form row whose label's hot key moves to the field. Labels stand above their fields: the forms are narrow.
void AddRow(QFormLayout* form, const QString& text, QWidget* field) {
    // Set on every call; setting it again on the same form changes nothing.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

}  // namespace

TPlotJPEGOptions::TPlotJPEGOptions(TJPEGExportFormat& format) : FFormat(format) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(RadioPair(this, tr("&Performance:"), RBQuality, tr("Q&uality"), RBSpeed, tr("&Speed")));
    CBGray = new QCheckBox(tr("&Gray scale"), this);
    column->addWidget(CBGray);
    auto* form = new QFormLayout;
    EQuality = Spin(this, 1, 100);
    AddRow(form, tr("% &Quality:"), EQuality);
    column->addLayout(form);
    column->addStretch();
    Refresh();
    // Only RBSpeed is connected: checking RBQuality unchecks RBSpeed, whose toggled(false) sets
    // jpBestQuality.
    connect(RBSpeed, &QRadioButton::toggled, this,
            [this](bool on) { FFormat.Performance = on ? jpBestSpeed : jpBestQuality; });
    connect(CBGray, &QCheckBox::toggled, this, [this](bool on) { FFormat.GrayScale = on; });
    connect(EQuality, &QSpinBox::valueChanged, this, [this](int v) { FFormat.Quality = v; });
}

void TPlotJPEGOptions::Refresh() {
    // The blockers keep the handlers from writing values back into the format while they are being
    // set; they lift at the end of the scope.
    const QSignalBlocker a(RBQuality), b(RBSpeed), c(CBGray), d(EQuality);
    (FFormat.Performance == jpBestSpeed ? RBSpeed : RBQuality)->setChecked(true);
    CBGray->setChecked(FFormat.GrayScale);
    EQuality->setValue(FFormat.Quality);
}

TPlotPNGOptions::TPlotPNGOptions(TPNGExportFormat& format) : FFormat(format) {
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The range 0 to 9 is the one EncodePNG clamps to.
    ELevel = Spin(this, 0, 9);
    AddRow(form, tr("&Compression level:"), ELevel);
    column->addLayout(form);
    column->addStretch();
    Refresh();
    connect(ELevel, &QSpinBox::valueChanged, this, [this](int v) { FFormat.CompressionLevel = v; });
}

void TPlotPNGOptions::Refresh() {
    const QSignalBlocker a(ELevel);
    ELevel->setValue(FFormat.CompressionLevel);
}

TPlotGIFOptions::TPlotGIFOptions(TGIFExportFormat& format) : FFormat(format) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(RadioPair(this, tr("&Compression:"), RBLZW, QStringLiteral("LZW"), RBRLE, QStringLiteral("RLE")));
    auto* form = new QFormLayout;
    // Item positions are the GIF image's dither and reduction kinds.
    CBDither = Combo(this, {"Nearest", "Floyd Steinberg", "Stucki", "Sierra", "JaJuNI", "Steve Arche", "Burkes"});
    CBReduction = Combo(this, {"None", "Windows 20", "Windows 256", "Windows Gray", "Monochrome", "Gray Scale",
                               "Netscape", "Quantize", "Quantize 256"});
    AddRow(form, tr("&Dither:"), CBDither);
    AddRow(form, tr("&Reduction:"), CBReduction);
    column->addLayout(form);
    column->addStretch();
    Refresh();
    connect(RBRLE, &QRadioButton::toggled, this,
            [this](bool on) { FFormat.Compression = on ? cb::gif::cmRLE : cb::gif::cmLZW; });
    // currentIndexChanged sends -1 when the box has no current item; that is taken as index 0.
    connect(CBDither, &QComboBox::currentIndexChanged, this,
            [this](int i) { FFormat.Dither = static_cast<cb::gif::TGIFDitherKind>(std::max(i, 0)); });
    connect(CBReduction, &QComboBox::currentIndexChanged, this,
            [this](int i) { FFormat.Reduction = static_cast<cb::gif::TGIFReductionKind>(std::max(i, 0)); });
}

void TPlotGIFOptions::Refresh() {
    const QSignalBlocker a(RBLZW), b(RBRLE), c(CBDither), d(CBReduction);
    (FFormat.Compression == cb::gif::cmRLE ? RBRLE : RBLZW)->setChecked(true);
    // The stored enum values serve directly as item positions.
    CBDither->setCurrentIndex(FFormat.Dither);
    CBReduction->setCurrentIndex(FFormat.Reduction);
}

TBMPOptions::TBMPOptions(TBMPExportFormat& format) : FFormat(format) {
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Item positions are TBMPColors.
    CBColors = Combo(this, {"Default", "2 (1 bit)", "16 (4 bit)", "256 (8 bit)", "32768 (15 bit)", "65536 (16 bit)",
                            "16M (24 bit)", "16M (32 bit)"});
    AddRow(form, tr("&Colors:"), CBColors);
    column->addLayout(form);
    CBMono = new QCheckBox(tr("&Monochrome"), this);
    column->addWidget(CBMono);
    column->addStretch();
    Refresh();
    connect(CBColors, &QComboBox::currentIndexChanged, this,
            [this](int i) { FFormat.Colors = static_cast<TBMPColors>(std::max(i, 0)); });
    // Monochrome disables the colour choice but leaves its value in the format.
    connect(CBMono, &QCheckBox::toggled, this, [this](bool on) {
        FFormat.Monochrome = on;
        CBColors->setEnabled(!on);
    });
}

void TBMPOptions::Refresh() {
    const QSignalBlocker a(CBColors), b(CBMono);
    CBColors->setCurrentIndex(FFormat.Colors);
    CBMono->setChecked(FFormat.Monochrome);
    // This sets the enabled state directly, because the blocked toggled handler does not run here.
    CBColors->setEnabled(!FFormat.Monochrome);
}

void TBMPOptions::showEvent(QShowEvent* event) {
    TExportOptionsForm::showEvent(event);
    // A Refresh that freed the form may have freed its format too.
    if (Gone()) return;
    // Only shows made by the program reset the choice. The signals are not blocked here, so the
    // reset also sets FFormat.Colors back to the default. Spontaneous shows, such as a window
    // restored by the system, keep the user's choice.
    if (!event->spontaneous()) CBColors->setCurrentIndex(bcDefault);
}

}  // namespace cb::chartexport
