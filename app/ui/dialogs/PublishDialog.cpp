#include "app/ui/dialogs/PublishDialog.h"

#include "app/core/base/Helpers.h"
#include "app/core/publish/PublishMail.h"
#include "app/core/publish/PublishReport.h"
#include "app/core/publish/PublishingSets.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/widgets/CharacterLimit.h"
#include "chart/component/Chart.h"
#include "chart/panel/CustomPlotPanel.h"
#include "grid/ExtStringGrid.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/desktop/Shell.h"
#include "platform/gfx/Color.h"
#include "platform/os/Files.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace cb::app {

namespace {

const char* const kNoDisplay =
    "There is no active display to export. Please return to the main screen and build a display then return here to "
    "export.";
const char* const kExportFailed = "Error during export. Please ensure the filename you select is writable.";
const char* const kExportFailedBecause = "Error during export: ";
// The pivot grid indents a member's caption by two blanks per level.
constexpr size_t kMemberIndentBlanks = 2;
// What one portrait page of a workbook prints across at the spreadsheets'
// default margins (0.75 inch on Letter or A4 paper): 6.5 inches at 96 dpi.
constexpr int kSheetPrintWidth = 624;
// The rows of a workbook's sheet.
constexpr int kSheetRows = 65536;

void SetPanelColor(QWidget* w, TColor color) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, gfx::ToQColor(color));
    w->setPalette(p);
}

void SetTextColor(QWidget* w, TColor color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, gfx::ToQColor(color));
    w->setPalette(p);
}

// The grid's selection display off until the scope ends.
auto HideSelection(cb::grid::TExtStringGrid* grid) {
    const bool shown = grid->ShowSelection();
    grid->SetShowSelection(false);
    return cb::rtl::OnScopeExit([grid, shown] { grid->SetShowSelection(shown); });
}

// The table writers skip fixed rows as captions; the pivot grid's header
// rows belong in the report, so every row is data while they write.
auto AllRowsAsData(cb::grid::TExtStringGrid* grid) {
    const int fixed = grid->FixedRows();
    grid->SetFixedRows(0);
    return cb::rtl::OnScopeExit([grid, fixed] { grid->SetFixedRows(fixed); });
}

// The pivot grid's first data cell: its column is the number of row
// caption columns, its row the number of header rows; (0, 0) without data.
std::pair<int, int> DataCorner(const TDisplayManager& manager, const cb::grid::TExtStringGrid& grid) {
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (manager.GetCellKey(col, row) == kDataCellKey) return {col, row};
    return {0, 0};
}

// The caption a cell continues where its member spans it: the text of the
// nearest cell before it, to its left (dx 1) or above it (dy 1), that shows
// the same member.
std::string ContinuedCaption(const TDisplayManager& manager, const cb::grid::TExtStringGrid& grid, int col, int row,
                             int dx, int dy) {
    const std::string key = manager.GetCellKey(col, row);
    if (key.size() < 2 || key.front() != '[') return {};
    for (int c = col - dx, r = row - dy; c >= 0 && r >= 0 && manager.GetCellKey(c, r) == key; c -= dx, r -= dy) {
        const std::string& text = grid.Cells(c, r);
        if (!cb::rtl::Trim(text).empty()) return dy ? text : cb::rtl::Trim(text);
    }
    return {};
}

// The grid's current cell and scroll position come back when the scope
// ends (the table writers walk its rows).
auto KeepPlace(cb::grid::TExtStringGrid* grid) {
    const int row = grid->Row(), top = grid->TopRow(), left = grid->LeftCol();
    return cb::rtl::OnScopeExit([grid, row, top, left] {
        if (row < grid->RowCount()) grid->SetRow(row);
        grid->SetTopRow(std::min(top, std::max(grid->RowCount() - 1, 0)));
        grid->SetLeftCol(std::min(left, std::max(grid->ColCount() - 1, 0)));
    });
}

}  // namespace

TfrmExport::TfrmExport(TDisplayManager* displayManager, TAppContext context, QWidget* owner)
    : TContentForm(nullptr), FDisplayManager(displayManager), FContext(context) {
    setObjectName("frmExport");
    setWindowFlags(kDialogFlags);
    if (owner) setParent(owner, kDialogFlags);
    setWindowTitle("Publish Report");
    setModal(true);
    // A single border: the window manager offers no maximise button.
    setFixedSize(454, 429);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panTop = new QWidget(this);
    panTop->setObjectName("panTop");
    panTop->setMinimumHeight(57);
    auto* top = new QVBoxLayout(panTop);
    top->setContentsMargins(12, 6, 12, 6);
    lblWizardHeader = new QLabel("Publish Report", panTop);
    lblWizardHeader->setObjectName("lblWizardHeader");
    QFont headerFont = lblWizardHeader->font();
    headerFont.setBold(true);
    lblWizardHeader->setFont(headerFont);
    lblInstructions = new QLabel(
        "Select the file format and the filename you wish to save your published report as. Then click Publish to "
        "publish your file.",
        panTop);
    lblInstructions->setObjectName("lblInstructions");
    lblInstructions->setWordWrap(true);
    top->addWidget(lblWizardHeader);
    top->addWidget(lblInstructions);
    layout->addWidget(panTop);

    panContainer = new QWidget(this);
    panContainer->setObjectName("panContainer");
    auto* body = new QVBoxLayout(panContainer);
    body->setContentsMargins(16, 12, 16, 12);
    body->addWidget(new QLabel("Select the format you wish to publish to", panContainer));
    auto* formats = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    auto radio = [&](QRadioButton*& button, const char* name, const char* caption) {
        button = new QRadioButton(caption, panContainer);
        button->setObjectName(name);
        group->addButton(button);
        formats->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on) FormatChanged();
        });
    };
    radio(rbHTML, "rbHTML", "HTML");
    radio(rbPDF, "rbPDF", "PDF");
    radio(rbRTF, "rbRTF", "RTF");
    radio(rbExcel, "rbExcel", "Excel");
    formats->addStretch();
    body->addLayout(formats);
    body->addSpacing(8);

    chkReportTitle = new QCheckBox("Display Header In Report", panContainer);
    chkReportTitle->setObjectName("chkReportTitle");
    chkReportTitle->setChecked(true);
    body->addWidget(chkReportTitle);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel("Report Title", panContainer));
    editReportTitle = new QLineEdit(panContainer);
    editReportTitle->setObjectName("editReportTitle");
    LimitCharacters(editReportTitle, 200);
    titleRow->addWidget(editReportTitle, 1);
    body->addLayout(titleRow);
    connect(chkReportTitle, &QCheckBox::toggled, editReportTitle, &QWidget::setEnabled);

    chkIncludeGraphInExport = new QCheckBox("Include Graph in Report", panContainer);
    chkIncludeGraphInExport->setObjectName("chkIncludeGraphInExport");
    chkIncludeGraphInExport->setChecked(true);
    body->addWidget(chkIncludeGraphInExport);
    body->addSpacing(8);

    body->addWidget(new QLabel("Filename to publish to", panContainer));
    auto* fileRow = new QHBoxLayout;
    editFilename = new QLineEdit(panContainer);
    editFilename->setObjectName("editFilename");
    btnSelectFile = new QPushButton("Browse ...", panContainer);
    btnSelectFile->setObjectName("btnSelectFile");
    fileRow->addWidget(editFilename, 1);
    fileRow->addWidget(btnSelectFile);
    body->addLayout(fileRow);
    connect(btnSelectFile, &QPushButton::clicked, this, [this] { SelectFile(); });

    chkEmailWhenComplete = new QCheckBox("&Email When Complete", panContainer);
    chkEmailWhenComplete->setObjectName("chkEmailWhenComplete");
    chkEmailWhenComplete->setToolTip("Email when complete");
    body->addWidget(chkEmailWhenComplete);
    body->addStretch();
    layout->addWidget(panContainer, 1);

    panBottom = new QWidget(this);
    panBottom->setObjectName("panBottom");
    auto* bottom = new QHBoxLayout(panBottom);
    bottom->setContentsMargins(12, 8, 12, 8);
    bottom->addStretch();
    btnNext = new QPushButton("&Publish", panBottom);
    btnNext->setObjectName("btnNext");
    btnNext->setDefault(true);
    btnCancel = new QPushButton("&Cancel", panBottom);
    btnCancel->setObjectName("btnCancel");
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    layout->addWidget(panBottom);
    connect(btnNext, &QPushButton::clicked, this, [this] { Publish(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    rbHTML->setChecked(true);
    UpdateChartBox();
}

bool TfrmExport::IncludeChart() const {
    return chkIncludeGraphInExport->isChecked() && ChartAvailable();
}

bool TfrmExport::ChartAvailable() const {
    return FChartPanel && FDisplayManager && FDisplayManager->GetChartEnabled();
}

void TfrmExport::UpdateChartBox() {
    // Offered and ticked exactly when there is a chart to draw.
    chkIncludeGraphInExport->setEnabled(ChartAvailable());
    chkIncludeGraphInExport->setChecked(ChartAvailable());
}

TfrmExport::~TfrmExport() = default;

void TfrmExport::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    if (!theme) return;
    SetTextColor(lblWizardHeader, theme->TextColor);
    SetTextColor(lblInstructions, theme->TextColor);
    for (QWidget* w : {panTop, panContainer, panBottom}) SetPanelColor(w, theme->BackgroundColor);
}

void TfrmExport::SetChartPanel(cb::chart::TCustomPlotPanel* panel) {
    FChartPanel = panel;
    UpdateChartBox();
    FormatChanged();
}

void TfrmExport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && btnCancel->isEnabled()) {
        reject();
        return;
    }
    TContentForm::keyPressEvent(event);
}

void TfrmExport::FormatChanged() {
    const bool pictures = rbHTML->isChecked() || rbExcel->isChecked();
    if (!pictures && chkIncludeGraphInExport->isChecked()) chkIncludeGraphInExport->setChecked(false);
    chkIncludeGraphInExport->setEnabled(pictures && ChartAvailable());
}

std::vector<std::string> TfrmExport::Extensions() const {
    if (rbExcel->isChecked()) return {"xls"};
    if (rbPDF->isChecked()) return {"pdf"};
    if (rbRTF->isChecked()) return {"rtf"};
    return {"html", "htm"};
}

void TfrmExport::SelectFile() {
    std::string filter = "HTML (*.html *.htm)";
    if (rbExcel->isChecked()) filter = "Excel Workbook (*.xls)";
    if (rbPDF->isChecked()) filter = "PDF Document (*.pdf)";
    if (rbRTF->isChecked()) filter = "RRF Document (*.rtf)";
    const std::string chosen =
        OnSelectFile ? OnSelectFile(filter, Extensions().front())
                     : cb::os::AskSaveFileName(this, {"Publish Report", filter, Extensions(), true, ".", true, true});
    if (chosen.empty()) return;
    // A set a killed program left in the folder is finished once it is read.
    FinishStoppedPublishingIn(chosen);
    editFilename->setText(QString::fromStdString(chosen));
}

std::string TfrmExport::ChosenFile() {
    std::string error;
    const std::string file = cb::os::CompleteSaveFileName(editFilename->text().toStdString(), Extensions(), error);
    if (!error.empty()) {
        FContext.ShowError(error);
        return {};
    }
    const std::string folder = cb::rtl::ExtractFilePath(file);
    if (!folder.empty() && !cb::os::DirectoryExists(folder)) {
        FContext.ShowError("The folder " + folder + " does not exist. Please choose the file again.");
        return {};
    }
    editFilename->setText(QString::fromStdString(file));
    return file;
}

std::string TfrmExport::ChartTitle() const {
    return FDisplayManager ? ReportChartTitle(FDisplayManager->GetCubeCaption(), FDisplayManager->GetChartMeasure())
                           : std::string();
}

cb::grid::TExtStringGrid* TfrmExport::Grid() const {
    return FDisplayManager ? FDisplayManager->GetGrid() : nullptr;
}

std::vector<std::string> TfrmExport::HeaderLines() const {
    if (!chkReportTitle->isChecked()) return {};
    return {editReportTitle->text().toStdString(), ""};
}

bool TfrmExport::RenderChartPicture(const std::string& reportFile, std::string& picture, std::string& bytes) {
    picture = cb::rtl::IncludeTrailingPathDelimiter(
                  cb::rtl::ExtractFilePath(std::filesystem::absolute(reportFile).string())) +
              kReportChartFile;
    const std::string report = cb::rtl::ExtractFileName(reportFile);
    // The picture this report wrote before is replaced; another report's,
    // or any other file, only when the user agrees.
    if (std::filesystem::exists(picture)) {
        const std::string owner = ReportChartPictureOwner(picture);
        std::string question;
        if (!IsReportChartPicture(picture))
            question = "The file " + picture + " already exists. Do you want to replace it with the chart?";
        else if (owner != report)
            question = "The file " + picture + " holds the chart of " +
                       (owner.empty() ? std::string("another report") : "the report " + owner) +
                       " in this folder. Do you want to replace it with this report's chart? That report will "
                       "then show this chart.";
        // The dialog, or the chart, may go while the question is up: then
        // nothing is written.
        const QPointer<TfrmExport> alive(this);
        if (!question.empty() && (!FContext.ConfirmYesNo(question) || !alive || !FChartPanel)) return false;
    }
    TReportChartDressing dressing(*FChartPanel, ChartTitle());
    bytes = ChartJPEGBytes(*FChartPanel, 0, report, &FNote);
    return true;
}

std::unique_ptr<std::vector<std::string>> TfrmExport::BuildHTMLReport() {
    cb::grid::TExtStringGrid* grid = Grid();
    if (!grid) {
        FContext.ShowError(kNoDisplay);
        return nullptr;
    }
    auto restore = HideSelection(grid);
    THTMLReportOptions options;
    options.ShowTitle = chkReportTitle->isChecked();
    options.Title = editReportTitle->text().toStdString();
    options.IncludeChart = IncludeChart();
    if (FDisplayManager) options.RowCaptionColumns = DataCorner(*FDisplayManager, *grid).first;
    return std::make_unique<std::vector<std::string>>(cb::app::BuildHTMLReport(*grid, options));
}

bool TfrmExport::PublishHTML(const std::string& fileName) {
    auto lines = BuildHTMLReport();
    if (!lines) return false;
    if (!IncludeChart()) {
        SaveReportLines(*lines, fileName);
        return true;
    }
    std::string picture, bytes;
    if (!RenderChartPicture(fileName, picture, bytes)) return false;
    const std::string report = ReportText(*lines);
    // The picture and the report as one change, the report last: a kill or
    // a full disk leaves the old pair or the new one, never the old report
    // beside the new chart. The report's name may be a link to the file
    // that is written; where that file stands in the picture's folder the
    // two are one set there, elsewhere a pair with a journal beside the
    // picture (its folder noted while it goes in, so that the program's next
    // start finishes what a kill left).
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path reportTarget =
        fs::weakly_canonical(fs::absolute(cb::rtl::ResolveWriteTarget(fileName)), ignored).lexically_normal();
    const fs::path pictureTarget = fs::weakly_canonical(fs::absolute(picture), ignored).lexically_normal();
    const TPublishingSetNote note(pictureTarget.parent_path().string());
    if (reportTarget.parent_path() == pictureTarget.parent_path())
        cb::rtl::WriteFilesAtomic({{pictureTarget.string(), bytes}, {reportTarget.string(), report}});
    else
        WriteReportPairAcrossFolders(picture, bytes, fileName, report);
    FAttachments.push_back(picture);
    return true;
}

bool TfrmExport::RunExport(cb::tabexport::TTabExportText& writer, const std::string& fileName,
                           const std::function<void(cb::grid::TExtStringGrid&)>& configure) {
    try {
        cb::grid::TExtStringGrid* grid = Grid();
        if (!grid) throw cb::tabexport::ETabExportError(kNoDisplay);
        auto restore = HideSelection(grid);
        auto place = KeepPlace(grid);
        auto allRows = AllRowsAsData(grid);
        writer.FileName = fileName;
        writer.ExportSource = cb::tabexport::esStringGrid;
        writer.StringGrid = grid;
        writer.AllowCaptions = false;
        for (const std::string& line : HeaderLines()) writer.Header.Add(line);
        configure(*grid);
        writer.Execute();
        return true;
    } catch (const std::exception& e) {
        FFailure = e.what();
        FContext.WriteLog("Publishing " + fileName + " failed: " + FFailure);
        return false;
    }
}

void TfrmExport::AddSheetsAcross(cb::tabexport::TTabExportXLS& xls, const cb::grid::TExtStringGrid& grid, int corner) {
    using cb::tabexport::TTabExportXLS;
    if (grid.ColCount() <= TTabExportXLS::kMaxColumns) return;
    // Each sheet begins with the row captions, then as many columns as it holds.
    const int lead = corner < TTabExportXLS::kMaxColumns ? corner : 0;
    const int across = TTabExportXLS::kMaxColumns - lead;
    for (int first = lead; first < grid.ColCount(); first += across) {
        cb::tabexport::TxlsSheet& sheet = xls.Sheets().Add();
        sheet.Title = xls.Options.SheetTitle();
        sheet.Options = xls.Options;
        sheet.ExportSource = cb::tabexport::esStringGrid;
        sheet.StringGrid = xls.StringGrid;
        sheet.Header = xls.Header;
        sheet.AllowCaptions = false;
        sheet.AutoCalcColWidth = xls.AutoCalcColWidth;
        for (int col = 0; col < lead; ++col) sheet.ExportedFields.Add(std::to_string(col));
        for (int col = first; col < std::min(first + across, grid.ColCount()); ++col)
            sheet.ExportedFields.Add(std::to_string(col));
        // The chart stays below the data of the first sheet.
        if (first == lead) sheet.Images = xls.Images;
    }
}

bool TfrmExport::ExportXLS(const std::string& fileName) {
    cb::tabexport::TTabExportXLS xls;
    return RunExport(xls, fileName, [&](cb::grid::TExtStringGrid& grid) {
        xls.OnlyVisibleFields = true;
        xls.AutoCalcColWidth = true;
        xls.Options.SetSheetTitle(
            cb::tabexport::TTabExportXLS::CleanSheetName(FDisplayManager ? FDisplayManager->GetCubeCaption() : ""));
        xls.Options.PageFooter = "Page &P of &N";
        xls.Options.HeaderFormat.Font.Size = 12;
        xls.Options.HeaderFormat.Font.SetStyle(cb::tabexport::xfsBold, true);
        xls.Options.CaptionsFormat.Font.SetStyle(cb::tabexport::xfsBold, true);
        xls.Options.DataFormat.Fill.Pattern = cb::tabexport::ptSolid;
        xls.Options.DataFormat.Alignment.Horizontal = cb::tabexport::halRight;
        // The columns fit a printed page: the row captions take at most half
        // of it, and a long caption wraps.
        const int corner = FDisplayManager ? DataCorner(*FDisplayManager, grid).first : 0;
        xls.Options.PrintWidth = kSheetPrintWidth;
        xls.Options.RepeatedColumns = corner;
        // Data cells (right-justified) are numbers with the picture they are
        // shown with; a member's indentation is the cell's indent.
        // local: xls lives within this call, and the grid beyond it
        xls.OnGetCellValue = [this, &grid, &xls, corner,
                              bandCaption = BandCaptions(grid)](cb::tabexport::TxlsSheet& sheet, int, int col,
                                                                int recNo, cb::tabexport::TxlsCellValue& cell) {
            const int row = grid.FixedRows() + recNo;
            if (grid.GetCellAlignment(col, row) == cb::grid::taRightJustify) {
                cell.Type = cb::tabexport::ectFloat;
                // The value in full, in its measure's format.
                cell.Number = CellNumber(col, row, &cell.Format);
                return;
            }
            // A sheet that goes on from the one before is headed as a band
            // of a wide PDF is: the column dimensions' names, and the
            // caption of the column member it begins inside.
            if (xls.Sheets().Count() > 0 && sheet.ExportedFields.Count() > corner) {
                const int bandStart = cb::rtl::StrToIntDef(sheet.ExportedFields[corner], corner);
                if (bandStart > corner && col >= bandStart) bandCaption(xls, row, col, bandStart, cell.Text);
            }
            const size_t blanks = cell.Text.find_first_not_of(' ');
            if (blanks == std::string::npos || blanks == 0) return;
            cell.Indent = int(blanks / kMemberIndentBlanks);
            cell.Text.erase(0, blanks);
        };
        // The chart goes below the data, when the sheet has a row left there.
        if (IncludeChart() && xls.Header.Count() + grid.RowCount() + 1 >= kSheetRows) {
            FNote = "The chart was left out: the sheet has no rows left below the data.";
        } else if (IncludeChart()) {
            // The picture travels in memory: nothing is written beside the workbook.
            xls.Pictures().Clear();
            cb::tabexport::TxlsPicture& picture = xls.Pictures().Add();
            picture.SetFileName(kReportChartFile);
            TReportChartDressing dressing(*FChartPanel, ChartTitle());
            // As wide as a page prints at most: the chart is laid out for it.
            picture.SetData(ChartJPEGBytes(*FChartPanel, kSheetPrintWidth, {}, &FNote));
            xls.Images.Clear();
            cb::tabexport::TxlsImage& image = xls.Images.Add();
            image.PictureName = picture.Name();
            image.Row = xls.Header.Count() + grid.RowCount() + 1;
        }
        // A view wider than a sheet goes on in further sheets.
        AddSheetsAcross(xls, grid, corner);
    });
}

bool TfrmExport::ExportPDF(const std::string& fileName) {
    cb::tabexport::TTabExportPDF pdf;
    return RunExport(pdf, fileName, [&](cb::grid::TExtStringGrid& grid) {
        pdf.OnlyVisibleFields = true;
        auto& page = pdf.Options.PageOptions;
        page.SetFormat(cb::tabexport::pfUser);
        page.Units = cb::tabexport::unInch;
        page.SetWidth(8.5);
        page.SetHeight(11);
        page.SetOrientation(cb::tabexport::poLandscape);
        page.SetMarginLeft(0.78);
        page.SetMarginRight(0.78);
        page.SetMarginTop(1.17);
        page.SetMarginBottom(0.57);
        pdf.Options.HeaderFont.FontSize = 12;
        pdf.Options.ColSpacing = 5;
        pdf.Options.GridLineWidth = 2;
        // Every page shows the row captions and the header rows.
        if (FDisplayManager) {
            const auto [columns, rows] = DataCorner(*FDisplayManager, grid);
            pdf.Options.RepeatedColumns = columns;
            pdf.Options.RepeatedRecords = rows;
            pdf.OnGetBandCaption = BandCaptions(grid);
            pdf.OnGetRowCaption = RowCaptions(grid);
        }
        // local: pdf lives within this call, and the grid beyond it
        pdf.OnGetCellParams = [&grid](cb::tabexport::TTabExportPDF&, int recNo, int colNo, const std::string&,
                                      cb::tabexport::TTabExportColAlign& align, cb::gfx::TFont&,
                                      cb::gfx::TColor& background) {
            if (colNo < 0 || colNo >= grid.ColCount() || recNo < 0 || recNo >= grid.RowCount()) return;
            if (grid.GetCellAlignment(colNo, recNo) == cb::grid::taRightJustify) {
                align = cb::tabexport::ecaRight;
            } else {
                align = cb::tabexport::ecaLeft;
                background = 0xCCCCCC;
            }
        };
    });
}

bool TfrmExport::ExportRTF(const std::string& fileName) {
    cb::tabexport::TTabExportRTF rtf;
    return RunExport(rtf, fileName, [&](cb::grid::TExtStringGrid& grid) {
        for (cb::tabexport::TrtfStyle* style :
             {&rtf.Options.CaptionStyle, &rtf.Options.DataStyle, &rtf.Options.HeaderStyle, &rtf.Options.FooterStyle}) {
            style->Font.SetName("Arial");
            style->Font.SetHeight(-13);  // 10 points at 96 dots per inch
            style->Font.SetColor(0);
        }
        rtf.Options.CaptionStyle.Font.SetStyle(cb::gfx::fsBold);
        rtf.Options.CaptionStyle.Alignment = cb::tabexport::talCenter;
        rtf.Options.DataStyle.Alignment = cb::tabexport::talRight;
        // No column is lost: every band of a wide table and every page shows
        // the row captions and the header rows.
        if (FDisplayManager) {
            const auto [columns, rows] = DataCorner(*FDisplayManager, grid);
            rtf.Options.RepeatedColumns = columns;
            rtf.Options.RepeatedRecords = rows;
            rtf.OnGetBandCaption = BandCaptions(grid);
            rtf.OnGetRowCaption = RowCaptions(grid);
        }
        // local: rtf lives within this call, and the grid beyond it
        rtf.OnGetDataStyle = [&grid](cb::tabexport::TTabExportRTF&, int row, int col, cb::tabexport::TrtfStyle& style) {
            if (col < 0 || col >= grid.ColCount() || row < 0 || row >= grid.RowCount()) return;
            const TColor background = grid.GetCellBrushColor(col, row);
            const TColor font = grid.GetCellFontColor(col, row);
            style.AllowBackground = background != cb::gfx::clNone;
            if (style.AllowBackground) style.BackgroundColor = background;
            if (font != cb::gfx::clNone) style.Font.SetColor(font);
            style.Alignment = grid.GetCellAlignment(col, row) == cb::grid::taRightJustify ? cb::tabexport::talRight
                                                                                          : cb::tabexport::talLeft;
        };
    });
}

std::function<void(cb::tabexport::TTabExportFormatText&, int, int, int, std::string&)>
TfrmExport::BandCaptions(const cb::grid::TExtStringGrid& grid) const {
    // The writers see every grid row as a record.
    const int corner = FDisplayManager ? DataCorner(*FDisplayManager, grid).first : 0;
    return [this, &grid, corner](cb::tabexport::TTabExportFormatText&, int recNo, int colNo, int bandStart,
                                 std::string& text) {
        if (!FDisplayManager || !text.empty()) return;
        // The names of the column dimensions head each band as they head the first.
        const int name = corner + colNo - bandStart;
        const std::string key = FDisplayManager->GetCellKey(name, recNo);
        if (name < colNo && IsDimensionNameKey(key)) {
            text = cb::rtl::Trim(grid.Cells(name, recNo));
            return;
        }
        if (colNo == bandStart) text = ContinuedCaption(*FDisplayManager, grid, colNo, recNo, 1, 0);
    };
}

std::function<void(cb::tabexport::TTabExportFormatText&, int, int, std::string&)>
TfrmExport::RowCaptions(const cb::grid::TExtStringGrid& grid) const {
    return [this, &grid](cb::tabexport::TTabExportFormatText&, int recNo, int colNo, std::string& text) {
        if (FDisplayManager && text.empty()) text = ContinuedCaption(*FDisplayManager, grid, colNo, recNo, 0, 1);
    };
}

std::optional<double> TfrmExport::CellNumber(int col, int row, std::string* format) const {
    if (!FDisplayManager || FDisplayManager->GetCellKey(col, row) != kDataCellKey) return std::nullopt;
    try {
        const auto cellset = FDisplayManager->GetCellset();
        if (!cellset || cellset->State() != cb::olap::Cellset::adStateOpen) return std::nullopt;
        const auto& layout = FDisplayManager->GetGridLayout();
        const auto cell = cellset->Item(layout.GridColumnToPosition(col), layout.GridRowToPosition(row));
        if (format) *format = WorkbookNumberFormat(cell->FormatString());
        if (cell->Value().IsNumber()) return cell->Value().ToDouble();
    } catch (const std::exception&) {
        // The cell's text stands.
    }
    return std::nullopt;
}

bool TfrmExport::HasOpener(const std::string& fileName) const {
    return OnOpenFile ? (OnHasOpener ? OnHasOpener(fileName) : true) : cb::os::HasOpenerFor(fileName);
}

void TfrmExport::OpenReport(const std::string& fileName) {
    const bool opened = OnOpenFile ? OnOpenFile(fileName) : ShellOpen(fileName);
    if (!opened) FContext.WriteLog("The report " + fileName + " could not be opened.");
}

std::string TfrmExport::PublishedText(const std::string& fileName) const {
    std::string text = "Data successfully exported";
    if (!FNote.empty()) text += "\r\r" + FNote;
    if (HasOpener(fileName)) return text;
    std::string type = cb::rtl::ExtractFileExt(fileName);
    type = type.empty() ? "this type of" : cb::rtl::UpperCase(type.substr(1));
    return text + "\r\rThe report was saved as " + fileName + ", but no program is registered to open " + type +
           " files. Open it from your file manager with the program of your choice.";
}

void TfrmExport::Publish() {
    FAttachments.clear();
    FNote.clear();
    FFailure.clear();
    if (IsBlankString(editFilename->text().toStdString())) {
        FContext.ShowError("Please Select a Filename to publish to.");
        return;
    }
    const std::string fileName = ChosenFile();
    if (fileName.empty()) return;
    // A message, a question or the mail program's wait may free the dialog
    // (with its owner): the publication ends there.
    const QPointer<TfrmExport> alive(this);
    setEnabled(false);
    FContext.SetBusy(true);
    auto enable = cb::rtl::OnScopeExit([this, alive, context = FContext] {
        context.SetBusy(false);
        if (alive) setEnabled(true);
    });
    FAttachments.push_back(fileName);

    bool ok = false;
    try {
        if (rbHTML->isChecked()) {
            // No report (no grid, or the user kept an old picture): the dialog stays.
            if (!PublishHTML(fileName) || !alive) return;
            ok = true;
        } else if (rbExcel->isChecked()) {
            ok = ExportXLS(fileName);
        } else if (rbPDF->isChecked()) {
            ok = ExportPDF(fileName);
        } else {
            ok = ExportRTF(fileName);
        }
    } catch (const std::exception& e) {
        FFailure = e.what();
        FContext.WriteLog("Publishing " + fileName + " failed: " + FFailure);
        ok = false;
    }

    if (ok) {
        // One message: the success, and where the report is when nothing opens it.
        FContext.ShowInformation(PublishedText(fileName));
        if (!alive) return;
        if (HasOpener(fileName)) OpenReport(fileName);
        if (!alive) return;
        if (chkEmailWhenComplete->isChecked()) {
            const std::vector<std::string> attachments = FAttachments;
            SendEmail("Emailing " + fileName, "", "", &attachments, FContext);
        }
    } else {
        // The reason, as the writer gave it.
        FContext.ShowInformation(FFailure.empty() ? std::string(kExportFailed) : kExportFailedBecause + FFailure);
    }
    if (alive) accept();
}

namespace {

// The chart shown in the window: the first chart panel among its widgets.
cb::chart::TCustomPlotPanel* FindChartPanel(QWidget* window) {
    if (!window) return nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<cb::chart::TCustomPlotPanel*>(w)) return panel;
    return nullptr;
}

}  // namespace

void ShowPublishDialog(const TFeatureContext& context) {
    cb::os::TModalDialog<TfrmExport> dialog(context.DisplayManager, context.App, context.Owner);
    dialog->ApplyTheme(context.Theme);
    cb::chart::TCustomPlotPanel* chart = context.DisplayManager ? context.DisplayManager->GetChart() : nullptr;
    dialog->SetChartPanel(chart ? chart : FindChartPanel(context.Owner));
    dialog.Run();
}

}  // namespace cb::app
