#pragma once
// Base of every file format a chart can be saved in, the process-wide list
// of format classes and the routines that save a chart through a format.
#include "platform/rtl/Exception.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace cb::rtl {
class TStream;
}
namespace cb::chart {
class TCustomPlotPanel;
}

namespace cb::chartexport {

class EExportError : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};

// The largest side of a picture or page a format draws, in pixels.
constexpr int kMaxPictureSide = 32767;

// What a format, or the export dialog, says when the chart it was given
// went before the picture was written (while a save dialog was up).
inline constexpr const char* kChartGoneText = "The chart to export is gone: nothing was written.";

// The panel a format exports: watched, not owned. It reads null once the
// panel goes, and then tells that it went (Gone) rather than was never set.
class TExportPanel {
public:
    TExportPanel& operator=(cb::chart::TCustomPlotPanel* panel);
    cb::chart::TCustomPlotPanel* Get() const;
    operator cb::chart::TCustomPlotPanel*() const { return Get(); }  // NOLINT: reads as the pointer it holds
    cb::chart::TCustomPlotPanel* operator->() const { return Get(); }
    // Forgets the panel as gone (its going has begun).
    void Forget();
    bool Gone() const { return FSet && !Get(); }

private:
    QPointer<cb::chart::TCustomPlotPanel> FPanel;
    bool FSet = false;
};

class TPlotExportFormat {
public:
    TPlotExportFormat();
    TPlotExportFormat(const TPlotExportFormat&) = delete;
    TPlotExportFormat& operator=(const TPlotExportFormat&) = delete;
    virtual ~TPlotExportFormat();

    // Picture size in pixels; 0 means the panel's.
    int Width = 0;
    int Height = 0;
    // The panel to export (watched, not owned).
    TExportPanel Panel;

    // 1-based position of the first entry of FileFilter in a joined filter.
    virtual int FilterIndex() const { return FFilterIndex; }
    virtual void AssignFilterIndex(int& counter) { FFilterIndex = ++counter; }
    virtual bool OwnsFilterIndex(int index) { return index == FilterIndex(); }

    // Menu-style text with "&" before the hot key.
    virtual std::string Description() const = 0;
    // Without a dot.
    virtual std::string FileExtension() const = 0;
    // Pairs of text and pattern separated by bars.
    virtual std::string FileFilter() const = 0;
    // Writes the picture of Panel at Width x Height.
    virtual void SaveToStream(cb::rtl::TStream& stream) = 0;

    // A 0 width or height becomes the panel's.
    void CheckSize();
    // Raises "Invalid picture size W x H" unless both sides lie in
    // 1..kMaxPictureSide: a page or picture of that size cannot be drawn.
    void CheckPictureSize() const;
    // The file is written to a temporary file beside it and renamed into
    // place when complete: a failure leaves an existing file as it was.
    void SaveToFile(const std::string& fileName);
    void CopyToClipboard();
    // The format's options form, made first when create is set and the
    // format has one; owned by the format. Its controls write the format's
    // choices as they change. None here.
    virtual QWidget* Options(bool create);

protected:
    virtual void DoCopyToClipboard() = 0;
    // Raises the framework's error when Panel is unset, or says that it
    // went.
    void CheckPanel() const;
    // Keeps form as the options form and returns it.
    QWidget* KeepOptions(std::unique_ptr<QWidget> form);
    QWidget* OptionsForm() const { return FOptions.get(); }

private:
    std::unique_ptr<QWidget> FOptions;
    int FFilterIndex = 0;
};

// A format class: makes a new format object of its kind.
using TPlotExportFormatClass = std::unique_ptr<TPlotExportFormat> (*)();

template <class T>
std::unique_ptr<TPlotExportFormat> CreateExportFormat() {
    return std::make_unique<T>();
}
template <class T>
constexpr TPlotExportFormatClass ExportFormatClass() {
    return &CreateExportFormat<T>;
}

using TPlotExportFormats = std::vector<TPlotExportFormatClass>;

// The list of formats, empty until the first registration.
const TPlotExportFormats& ExportFormatList();
void RegisterExportFormat(TPlotExportFormatClass cls);
// Removes one entry of cls, if listed.
void UnregisterExportFormat(TPlotExportFormatClass cls);
// Registers the formats this library holds, in their menu order.
void RegisterChartExportFormats();
void UnregisterChartExportFormats();

// Asks for a file name (overwrite prompt) and saves the chart in it;
// answers the file written, empty when cancelled (which writes nothing).
std::string SaveChartWithDialog(TPlotExportFormatClass cls, cb::chart::TCustomPlotPanel* chart);
std::string SaveChartAsFormat(TPlotExportFormatClass cls, cb::chart::TCustomPlotPanel* chart);

}  // namespace cb::chartexport
