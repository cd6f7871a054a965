/*
 * Exports the chart as a metafile. It takes two entries of a joined file filter, EMF first and WMF
 * second, and the entry picked through OwnsFilterIndex sets Enhanced. MakeMetafile checks the
 * panel and size, then draws the panel through a TMetafileDevice onto an EMF or WMF writer. Saving
 * writes those bytes to the stream, and copying puts them on the clipboard as image/emf or
 * image/wmf.
 */
#include "chartexport/metafile/EMFExportFormat.h"

#include "chartexport/metafile/EMFOptions.h"

#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/metafile/MetafileWriters.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace cb::chartexport {

int TEMFExportFormat::FilterIndex() const {
    // The WMF entry follows EMF's: with a base index of 3, EMF is 3 and WMF is 4.
    return TPlotExportFormat::FilterIndex() + (Enhanced ? 0 : 1);
}

void TEMFExportFormat::AssignFilterIndex(int& counter) {
    TPlotExportFormat::AssignFilterIndex(counter);
    // Uses up the second entry, so the next format starts after WMF's.
    ++counter;
}

bool TEMFExportFormat::OwnsFilterIndex(int index) {
    const int own = TPlotExportFormat::FilterIndex();
    if (index != own && index != own + 1) return false;
    // Either entry is accepted: the first sets Enhanced and the second clears it, which also
    // switches FileExtension.
    Enhanced = index == own;
    // The options form on screen shows the choice now, not when next shown.
    if (auto* form = dynamic_cast<TExportOptionsForm*>(OptionsForm())) form->Refresh();
    return true;
}

namespace {
// The panel drawn, as for a metafile, straight onto the writer's device.
template <class W>
std::string Record(cb::chart::TCustomPlotPanel& panel, int width, int height) {
    W writer(width, height);
    {
        // The device and painter live in this block so that painting ends before Finish reads the
        // writer.
        TMetafileDevice device(width, height, writer);
        QPainter painter(&device);
        painter.setClipRect(QRect(0, 0, width, height));
        cb::gfx::TCanvas canvas(&painter);
        const bool repaint = panel.AutoRepaint();
        // Auto-repaint stays off while drawing, and the guard restores the old value even if
        // drawing throws.
        panel.SetAutoRepaint(false);
        const auto restore = cb::rtl::OnScopeExit([&] { panel.SetAutoRepaint(repaint); });
        panel.DrawMetafiling(&canvas, {0, 0, width, height});
    }
    return writer.Finish();
}
}  // namespace

std::string TEMFExportFormat::MakeMetafile() {
    CheckPanel();
    CheckSize();
    CheckPictureSize();
    return Enhanced ? Record<TEmfWriter>(*Panel, Width, Height) : Record<TWmfWriter>(*Panel, Width, Height);
}

void TEMFExportFormat::SaveToStream(cb::rtl::TStream& stream) {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingWritten);
    stream.WriteBuffer(MakeMetafile());
}

void TEMFExportFormat::DoCopyToClipboard() {
    const cb::chart::TWholeDrawing whole(cb::chart::kNothingCopied);
    const std::string bytes = MakeMetafile();
    auto data = std::make_unique<QMimeData>();
    data->setData(Enhanced ? "image/emf" : "image/wmf", QByteArray(bytes.data(), qsizetype(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data.release());
}

QWidget* TEMFExportFormat::Options(bool create) {
    // The form is made only on a request with create set, then kept by the format; later calls
    // return that same form.
    if (!OptionsForm() && create) KeepOptions(std::make_unique<TEMFOptions>(*this));
    return OptionsForm();
}

}  // namespace cb::chartexport
