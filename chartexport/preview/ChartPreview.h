#pragma once
// The print preview dialog: printer choice and set-up, orientation, margins
// in percent, detail and proportional margins beside the preview panel.
#include "chartexport/preview/PlotPreviewPanel.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Geometry.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace cb::chartexport {

class TCustomPlotNavigator;

// A printer for charts, in landscape.
std::unique_ptr<QPrinter> NewChartPrinter();

// Makes a page navigator for the dialog (a navigator "class").
using TPlotNavigatorClass = std::function<TCustomPlotNavigator*(QWidget* parent)>;

// A kit widget (platform/desktop/FreeableWidget.h): a handler (the PDF
// file's question, the navigator's click) or the loop of a dialog it opens
// may free it; it then does nothing more.
class TChartPreview : public QDialog, public cb::desktop::TFreeableWidget {
public:
    explicit TChartPreview(QWidget* parent = nullptr);
    ~TChartPreview() override;
    static void operator delete(TChartPreview* form, std::destroying_delete_t) { Free(form); }

    // Takes the panel's settings into the controls (done on show); what
    // Options leaves out stays disabled.
    void TakePanel();
    unsigned Options = 0xFFFFFFFF;
    // The printer shown and printed on, shared with its creator (the form
    // keeps it while it is up); none uses the form's own.
    void SetPrinter(std::shared_ptr<QPrinter> printer);
    QPrinter& Printer() { return *FPrinter; }
    // Set before showing: the dialog then carries a page navigator of that
    // class below its settings; it repaints the preview when clicked and
    // prints every page when the chart has more than one.
    void SetPageNavigatorClass(TPlotNavigatorClass cls) { FNavigatorClass = std::move(cls); }
    TCustomPlotNavigator* PageNavigator() const { return FNavigator; }
    // "&Print": through the navigator when it reports more than one page,
    // else the preview's panels; a failure is shown, not raised. With the
    // entry "Print to PDF File" chosen it first asks for the file (unless
    // the printer already writes one).
    void PrintClicked();
    // Asks for the PDF file to print to; empty: a save dialog.
    std::function<std::string()> OnAskPdfFile;
    // The printer list's last entry, always offered.
    static constexpr const char* kPdfFileEntry = "Print to PDF File";

    QComboBox* CBPrinters;                                  // part
    QPushButton *BSetupPrinter, *BPrint, *BClose, *BReset;  // part
    QGroupBox* Orientation;                                 // part
    QRadioButton *RBPortrait, *RBLandscape;                 // part
    QGroupBox* GBMargins;                                   // part
    QSpinBox *UDTopMa, *UDLeftMa, *UDBotMa, *UDRightMa;     // part
    QGroupBox* ChangeDetailGroup;                           // part
    QSlider* Resolution;                                    // part
    QCheckBox *ShowMargins, *CBProp, *CheckBox1;            // part
    TPlotPreviewPanel* PlotPreviewPanel1;                   // part

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RefreshMargins();
    void MarginChanged(QSpinBox* box, int side);
    void SetSpins(const cb::gfx::TRect& m);
    void OrientationClicked();
    void FillPrinters();
    void CreateNavigator();
    bool PdfFileChosen() const;

    std::shared_ptr<QPrinter> FOwnPrinter;
    std::shared_ptr<QPrinter> FPrinter;  // the own one or the creator's
    QVBoxLayout* FLeftPanel = nullptr;   // part
    TPlotNavigatorClass FNavigatorClass;
    TCustomPlotNavigator* FNavigator = nullptr;  // part: a child of the form
    cb::gfx::TRect FOldMargins;
    bool FChangingMargins = false;
    bool FChangingProp = false;
};

}  // namespace cb::chartexport
