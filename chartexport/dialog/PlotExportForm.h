#pragma once
// The chart export dialog: the chart as a picture in any listed format
// (with the format's options and a size), as a native chart file or as
// series data; each copied to the clipboard, saved to a file or sent as
// an e-mail attachment through the mail program.
#include "chart/panel/CustomPlotPanel.h"
#include "chart/panel/PlotEvents.h"
#include "chartexport/core/PlotExportFormat.h"
#include "platform/desktop/FreeableWidget.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace cb::chart {
class TCustomPlotPanel;
class TCustomAxisPanel;
}  // namespace cb::chart
namespace cb::chart {
class TPlotExportData;
}

namespace cb::chartexport {

// A kit widget (platform/desktop/FreeableWidget.h): OnError, a descendant's
// virtual or the loop of a dialog it opens may free it; it then does
// nothing more.
class TPlotExportFormBase : public QDialog, public cb::desktop::TFreeableWidget, public cb::chart::TPlotEventListener {
public:
    explicit TPlotExportFormBase(QWidget* parent = nullptr);
    ~TPlotExportFormBase() override;
    static void operator delete(TPlotExportFormBase* form, std::destroying_delete_t) { Free(form); }

    // The panel to export (not owned: null once it goes); read when the
    // dialog is shown. From then on the dialog hears of it: a panel that
    // goes leaves the dialog (its buttons off), a series that goes leaves
    // the Data page's list.
    QPointer<cb::chart::TCustomPlotPanel> Panel;
    void HandleEvent(cb::chart::TPlotEvent& event) override;
    // Errors go here; empty: a message box.
    std::function<void(const std::string&)> OnError;
    // The program that takes a message with its attachment.
    std::string MailProgram = "xdg-email";

    // Fills list (may be null) with the listed formats, each made for panel
    // with its filter index, and appends their filters to filter (joined
    // with "|"). The counter starts at 1 when filter is not empty.
    static void FillFormats(cb::chart::TCustomPlotPanel* panel, std::string& filter,
                            std::vector<std::unique_ptr<TPlotExportFormat>>* list);

    // The format chosen in the list, or none.
    TPlotExportFormat* ChosenFormat() const;
    const std::vector<std::unique_ptr<TPlotExportFormat>>& Formats() const { return FFormats; }
    // The delimiter the Data page's choice stands for.
    std::string Delimiter() const;
    // 1-based entry of the data save filter that matches the Data page.
    int DataFilterPosition() const;
    // "txt", "csv", "xml", "htm" or "xls" for that entry.
    std::string DataExtension() const;

    // The actions of the three buttons, on the page shown.
    void Copy();
    void Save();
    void Send();
    // Writes the page's export into fileName (a picture by the name's
    // extension); what Save does once a name is chosen.
    void SaveAs(const std::string& fileName, int filterIndex = 0);

    QTabWidget* PageControl1;   // part
    QWidget* TabPicture;        // part
    QWidget* TabNative;         // part
    QWidget* TabData;           // part
    QListWidget* LBFormat;      // part
    QTabWidget* PageOptions;    // part
    QWidget* TabOptions;        // part
    QWidget* TabSize;           // part
    QSpinBox* EWidth;           // part
    QSpinBox* EHeight;          // part
    QCheckBox* CBAspect;        // part
    QCheckBox* CBNativeData;    // part
    QCheckBox* CBFileSize;      // part
    QLabel* LabelSize;          // part
    QComboBox* CBNativeFormat;  // part
    QComboBox* CBSeries;        // part
    QButtonGroup* RGText;       // part
    QComboBox* CBDelim;         // part
    QLineEdit* ECustom;         // part
    QCheckBox* CBLabels;        // part
    QCheckBox* CBIndex;         // part
    QCheckBox* CBHeader;        // part
    QCheckBox* CBColors;        // part
    QLineEdit* EQuotes;         // part
    QPushButton* BCopy;         // part
    QPushButton* BSave;         // part
    QPushButton* BSend;         // part
    QPushButton* BClose;        // part

protected:
    bool event(QEvent* event) override;
    // Taken away while calls run: it hears of its panel no more.
    void TakenAway() override { Listen(nullptr); }
    void showEvent(QShowEvent* event) override;

    // The series data exporter of the Data page; none here.
    virtual std::unique_ptr<cb::chart::TPlotExportData> CreateDataExporter();
    virtual void SaveNative(const std::string& fileName, bool includeData);
    virtual bool HasSeries();
    // The native file's bytes as SaveNative would write them.
    virtual std::string NativeStream();
    // Here: no Data page and no Native page, as there is nothing to write.
    virtual void PrepareDataPage();

private:
    void BuildPicturePage();
    void BuildNativePage();
    void BuildDataPage();
    void FormatChosen();
    void EnableButtons();
    void SizeEdited(bool widthEdited);
    void ShowFileSize();
    std::string AskFileName(const std::string& filter, int& filterIndex, const std::string& defaultExtension);
    void SavePicture(const std::string& fileName, TPlotExportFormat* fallback);
    // Runs action, reporting what it raises.
    void Guarded(const std::function<void()>& action);

    void Listen(cb::chart::TCustomPlotPanel* panel);

    std::vector<std::unique_ptr<TPlotExportFormat>> FFormats;
    QPointer<cb::chart::TCustomPlotPanel> FListened;  // the panel heard of
    std::string FPictureFilter;
    double FAspect = 0;
    bool FChangingSize = false;
    QPointer<QWidget> FShownOptions;  // the chosen format's options form
};

// The export dialog for charts with axes: native chart files and series
// data as well.
class TPlotExportForm : public TPlotExportFormBase {
public:
    using TPlotExportFormBase::TPlotExportFormBase;

protected:
    std::unique_ptr<cb::chart::TPlotExportData> CreateDataExporter() override;
    void SaveNative(const std::string& fileName, bool includeData) override;
    bool HasSeries() override;
    std::string NativeStream() override;
    void PrepareDataPage() override;

private:
    cb::chart::TCustomAxisPanel* Chart() const;
};

}  // namespace cb::chartexport
