#pragma once
// The publishing dialog ("Publish Report"): writes the current view as an
// HTML report (with the chart picture beside it), an Excel workbook (with
// the chart below the data), a PDF or an RTF document, opens the result and
// on request hands it to the mail program.
#include "app/core/settings/AppContext.h"
#include "app/ui/widgets/ContentForm.h"
#include "platform/rtl/ObjectRef.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace cb::chart {
class TCustomPlotPanel;
}
namespace cb::grid {
class TExtStringGrid;
}
namespace cb::tabexport {
class TTabExportFormatText;
class TTabExportText;
class TTabExportXLS;
}  // namespace cb::tabexport

namespace cb::app {

class TDisplayManager;

class TfrmExport : public TContentForm {
    Q_OBJECT
public:
    // The display manager gives the grid, the chart and the cube's caption
    // (not owned); messages go to the context.
    TfrmExport(TDisplayManager* displayManager, TAppContext context, QWidget* owner = nullptr);
    ~TfrmExport() override;

    void ApplyTheme(const TTheme* theme) override;

    // The report's lines; none (the user was told) without a grid or when
    // the chart picture could not be written.
    std::unique_ptr<std::vector<std::string>> BuildHTMLReport();
    bool ExportXLS(const std::string& fileName);
    bool ExportPDF(const std::string& fileName);
    bool ExportRTF(const std::string& fileName);
    // "&Publish".
    void Publish();

    // The chart drawn into the reports; none leaves the chart out.
    void SetChartPanel(cb::chart::TCustomPlotPanel* panel);
    // The files of the last publication: the report, then the chart picture.
    const std::vector<std::string>& Attachments() const { return FAttachments; }
    // Opens the written file; empty: the desktop's handler.
    std::function<bool(const std::string& fileName)> OnOpenFile;
    // Whether a program opens the file, asked with OnOpenFile (empty: yes).
    std::function<bool(const std::string& fileName)> OnHasOpener;
    // Asks for the file to publish to; empty: a save dialog.
    std::function<std::string(const std::string& filter, const std::string& suffix)> OnSelectFile;

    QRadioButton* rbHTML = nullptr;                // part
    QRadioButton* rbPDF = nullptr;                 // part
    QRadioButton* rbRTF = nullptr;                 // part
    QRadioButton* rbExcel = nullptr;               // part
    QCheckBox* chkReportTitle = nullptr;           // part
    QLineEdit* editReportTitle = nullptr;          // part
    QCheckBox* chkIncludeGraphInExport = nullptr;  // part
    QLineEdit* editFilename = nullptr;             // part
    QPushButton* btnSelectFile = nullptr;          // part
    QCheckBox* chkEmailWhenComplete = nullptr;     // part
    QPushButton* btnNext = nullptr;                // part
    QPushButton* btnCancel = nullptr;              // part

protected:
    // Escape cancels, as the Cancel button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormatChanged();
    bool ChartAvailable() const;
    bool IncludeChart() const;
    void UpdateChartBox();
    void SelectFile();
    // Extensions of the chosen format, the one given to a bare name first.
    std::vector<std::string> Extensions() const;
    // The typed or chosen name, completed and checked as a save dialog
    // does; empty (the user was told) when it cannot be used.
    std::string ChosenFile();
    cb::grid::TExtStringGrid* Grid() const;
    // "<cube caption> - <chart measure>".
    std::string ChartTitle() const;
    std::vector<std::string> HeaderLines() const;
    // Writes the chart picture beside the report, asking before it replaces
    // one; false when the user said no.
    // The chart's picture for a report: its file beside the report and its
    // bytes; false when the user keeps the file that stands there.
    bool RenderChartPicture(const std::string& reportFile, std::string& picture, std::string& bytes);
    bool PublishHTML(const std::string& fileName);
    bool HasOpener(const std::string& fileName) const;
    // Opens the written report.
    void OpenReport(const std::string& fileName);
    // The message after a report was written.
    std::string PublishedText(const std::string& fileName) const;
    // A data cell's value in full from the display cellset; none for
    // another cell or a value that is no number. Format, when given, gets
    // the workbook's number format of the cell's measure.
    std::optional<double> CellNumber(int col, int row, std::string* format = nullptr) const;
    // The spanning column captions and the column dimensions' names a band
    // of a wide table begins inside.
    std::function<void(cb::tabexport::TTabExportFormatText&, int, int, int, std::string&)>
    BandCaptions(const cb::grid::TExtStringGrid& grid) const;
    // The row captions a page (or a record) continues.
    std::function<void(cb::tabexport::TTabExportFormatText&, int, int, std::string&)>
    RowCaptions(const cb::grid::TExtStringGrid& grid) const;
    // One table writer over the pivot grid: the selection hidden and every
    // row data while it writes, the header lines, then configure; a failure
    // is logged and gives false.
    bool RunExport(cb::tabexport::TTabExportText& writer, const std::string& fileName,
                   const std::function<void(cb::grid::TExtStringGrid&)>& configure);
    // A grid wider than a sheet as sheets side by side, each beginning with
    // the corner row caption columns; none for a grid a sheet holds.
    void AddSheetsAcross(cb::tabexport::TTabExportXLS& xls, const cb::grid::TExtStringGrid& grid, int corner);

    cb::rtl::TObjectRef<TDisplayManager> FDisplayManager;
    TAppContext FContext;
    QPointer<cb::chart::TCustomPlotPanel> FChartPanel;
    std::vector<std::string> FAttachments;
    // Said after the success of the last publication (what was left out).
    std::string FNote;
    // Why the last publication failed, as the writer said.
    std::string FFailure;
    QWidget* panTop = nullptr;          // part
    QWidget* panContainer = nullptr;    // part
    QWidget* panBottom = nullptr;       // part
    QLabel* lblWizardHeader = nullptr;  // part
    QLabel* lblInstructions = nullptr;  // part
};

}  // namespace cb::app
