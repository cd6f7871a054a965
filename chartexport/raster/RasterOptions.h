#pragma once
// The options forms of the raster formats: JPEG, PNG, GIF and BMP.
#include "chartexport/core/ExportOptionsForm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace cb::chartexport {

class TJPEGExportFormat;
class TPNGExportFormat;
class TGIFExportFormat;
class TBMPExportFormat;

class TPlotJPEGOptions : public TExportOptionsForm {
public:
    explicit TPlotJPEGOptions(TJPEGExportFormat& format);
    void Refresh() override;

    QRadioButton* RBQuality;  // part
    QRadioButton* RBSpeed;    // part
    QCheckBox* CBGray;        // part
    QSpinBox* EQuality;       // part

private:
    TJPEGExportFormat& FFormat;  // owner: the format, which frees its options form
};

class TPlotPNGOptions : public TExportOptionsForm {
public:
    explicit TPlotPNGOptions(TPNGExportFormat& format);
    void Refresh() override;

    QSpinBox* ELevel;  // part

private:
    TPNGExportFormat& FFormat;  // owner: the format, which frees its options form
};

class TPlotGIFOptions : public TExportOptionsForm {
public:
    explicit TPlotGIFOptions(TGIFExportFormat& format);
    void Refresh() override;

    QRadioButton* RBLZW;     // part
    QRadioButton* RBRLE;     // part
    QComboBox* CBDither;     // part
    QComboBox* CBReduction;  // part

private:
    TGIFExportFormat& FFormat;  // owner: the format, which frees its options form
};

// Starts from "Default" each time it is shown; Monochrome disables the
// colour choice.
class TBMPOptions : public TExportOptionsForm {
public:
    explicit TBMPOptions(TBMPExportFormat& format);
    void Refresh() override;

    QComboBox* CBColors;  // part
    QCheckBox* CBMono;    // part

protected:
    void showEvent(QShowEvent* event) override;

private:
    TBMPExportFormat& FFormat;  // owner: the format, which frees its options form
};

}  // namespace cb::chartexport
