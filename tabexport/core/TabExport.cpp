#include "tabexport/core/TabExport.h"

#include "platform/desktop/Shell.h"
#include "platform/os/Files.h"
#include "platform/rtl/CallDepth.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <utility>

namespace cb::tabexport {

std::string TTabExportWriter::AlignToStr(TTabExportColAlign align) {
    switch (align) {
    case ecaLeft:
        return "Left alignment";
    case ecaCenter:
        return "Center alignment";
    case ecaRight:
        return "Right alignment";
    }
    return "Unknown alignment";
}

void TTabExportWriter::Write(const std::string& s) {
    FStream->WriteBuffer(s);
}

void TTabExportWriter::WriteLine(const std::string& s) {
    FStream->WriteBuffer(s);
    FStream->WriteBuffer("\r\n", 2);
}

TTabExport::TTabExport() : FRow(&FColumns, &FFormats) {
    FColumns.ValueTransform = [this](const std::string& s) { return EscapeText(s); };
    FRow.CellHook = [this](TTabExportCol& col, std::string& text) { GetColData(col, text); };
    FSelf = this;
}

TTabExport::~TTabExport() = default;

std::unique_ptr<TTabExportWriter> TTabExport::CreateWriter(cb::rtl::TStream& stream) {
    return std::make_unique<TTabExportWriter>(this, &stream);
}

void TTabExport::BindSource() {
    FSource.Kind = ExportSource;
    FSource.DataSet = DataSet;
    FSource.ListView = ListView;
    FSource.DBGrid = DBGrid;
    FSource.StringGrid = StringGrid;
    FSource.CustomSource = CustomSource;
    FSource.Restart();
    FSource.OnSkippedRecord = [this](int recNo) { Tell(OnSkippedRecord, *this, recNo); };
}

TColumnSettings TTabExport::ColumnSettings() {
    TColumnSettings s;
    s.ExportedFields = &ExportedFields;
    s.Source = &FSource;
    s.OnlyVisibleFields = OnlyVisibleFields;
    s.AutoCalcStrType = AutoCalcStrType;
    s.CaptionRow = CaptionRow;
    s.Formats = &FFormats;
    s.UserFormats = &UserFormats;
    s.ColumnsWidth = &ColumnsWidth;
    s.Captions = &Captions;
    s.ColumnsAlign = &ColumnsAlign;
    s.SkipRecCount = SkipRecCount;
    s.ExportRecCount = ExportRecCount;
    return s;
}

void TTabExport::BeginExport() {
    // A negative count is none: no record skipped, no limit.
    SkipRecCount = std::max(SkipRecCount, 0);
    ExportRecCount = std::max(ExportRecCount, 0);
    FColumns.Fill(ColumnSettings());
    FRow.Clear();
    for (int i = 0; i < FColumns.Count(); ++i) FRow.AddCol(FColumns.GetColumn(i).Name, i);
    FRow.SortIndex();
    FAborted = false;
    if (FSource.Kind == esListView && FSource.ListView) {
        const int items = FSource.ListView->ItemCount();
        SkipRecCount = std::min(SkipRecCount, items);
        if (ExportRecCount > 0) ExportRecCount = std::min(ExportRecCount, items);
    }
    FStart = FSource.GetBookmark();
    FRecordsRead = 0;
    FDropped.clear();
    Tell(OnBeginExport, *this);
}

void TTabExport::EndExport() {
    Tell(OnEndExport, *this);
}

bool TTabExport::EndOfSource() {
    return FSource.Eof(SkipRecCount, ExportRecCount, FRecordCounter);
}

std::string TTabExport::GetCaptionRow() {
    std::string s;
    for (int i = 0; i < FColumns.Count(); ++i) s += GetColCaption(i);
    return s;
}

void TTabExport::FillExportRow() {
    FillColumns(nullptr);
}

void TTabExport::FillColumns(const std::vector<int>* columns) {
    auto fill = [&](int i) {
        const auto& c = FColumns.GetColumn(i);
        FRow.SetValueAt(i, FSource.Value(c.Number, SkipRecCount, FRecordCounter));
    };
    if (columns)
        for (int i : *columns) fill(i);
    else
        for (int i = 0; i < FColumns.Count(); ++i) fill(i);
}

std::string TTabExport::GetDataRow(bool applyFormat) {
    std::string s;
    for (int i = 0; i < FRow.Count(); ++i) s += FRow.GetCol(i).GetExportedValue(applyFormat);
    return s;
}

std::string TTabExport::GetColCaption(int index) {
    return EscapeText(FColumns.GetColumn(index).Caption);
}

void TTabExport::GetColData(TTabExportCol&, std::string&) {}

bool TTabExport::CanContinue() {
    bool canContinue = !FAborted;
    Tell(OnStopExport, *this, canContinue);
    FAborted = !canContinue;
    return canContinue;
}

void TTabExport::ExportToStream(cb::rtl::TStream& stream) {
    // What a handler frees waits until the export is over (first here: it
    // ends last, after every step below that touches the export).
    const cb::rtl::TCallDepth call;
    // A handler's call would free the writer, the column model and the row
    // of the export it runs in.
    if (FWriter) throw ETabExportError("The export is being written; it cannot be written again until then");
    FWriter = CreateWriter(stream);
    auto release = cb::rtl::OnScopeExit([&] { FWriter.reset(); });
    DoExport();
}

void TTabExport::DoExport() {
    FRecordCounter = 0;
    BindSource();
    FSource.Check();
    if (!FSource.IsActive()) throw ETabExportError("Export source (" + FSource.Name() + ") is closed");
    if (!ExportEmpty && FSource.IsEmpty()) throw ETabExportError("Export source (" + FSource.Name() + ") is empty");

    // The source's controls stay still until the export ends, however it ends.
    TSourceControlsLock lock(FSource);
    BeginExport();
    if (FAborted) return;
    if (AutoCalcColWidth) FColumns.AutoCalcColWidth();
    if (FAborted) return;

    // The end is told however the export ends, unless a handler freed the
    // export or its source: then nothing more is read or written.
    auto end = cb::rtl::OnScopeExit([&] {
        if (!Freed() && !FSource.Went()) EndExport();
    });
    if (AllowCaptions) WriteCaptionRow();
    if (FAborted) return;
    if (GoToFirstRecord) FSource.First();
    BeforeExport();
    if (FAborted) return;
    FSource.Skip(FRecordCounter, SkipRecCount);
    if (FAborted) return;
    FRecordCounter = 0;
    while (!EndOfSource() && (ExportRecCount == 0 || FRecordCounter < ExportRecCount)) {
        // The source's own handlers (a custom source's) may have freed the export.
        CheckStays();
        if (FAborted && !CanContinue()) break;
        bool accept = true;
        FillExportRow();
        Tell(OnBeforeExportRow, *this, FRow, accept);
        if (accept) {
            WriteDataRow();
            Tell(OnExportedRecord, *this, FRecordCounter);
        }
        if (CurrentRecordOnly) break;
        FSource.Next(FRecordCounter);
    }
    CheckSourceStays();
    AfterExport();
}

void TTabExport::ReadRecords(int start, const std::function<bool(int recNo)>& fn, const std::vector<int>* columns) {
    const int place = FSource.GetBookmark(), counter = FRecordCounter;
    auto skipped = std::exchange(FSource.OnSkippedRecord, nullptr);
    FSource.MovesGrid = false;
    auto restore = cb::rtl::OnScopeExit([&] {
        FSource.OnSkippedRecord = std::move(skipped);
        FSource.MovesGrid = true;
        FRecordCounter = counter;
        // A source a handler freed is touched no more.
        if (!Freed() && !FSource.Went()) FSource.GotoBookmark(place);
    });
    if (GoToFirstRecord)
        FSource.First();
    else
        FSource.GotoBookmark(start);
    FRecordCounter = 0;
    FSource.Skip(FRecordCounter, SkipRecCount);
    FRecordCounter = 0;
    while (!EndOfSource() && (ExportRecCount == 0 || FRecordCounter < ExportRecCount)) {
        FillColumns(columns);
        if (!fn(FRecordCounter) || CurrentRecordOnly) break;
        FSource.Next(FRecordCounter);
    }
    CheckSourceStays();
}

void TTabExport::CheckSourceStays() const {
    // The walk found its end where the source went: what was written is short of it.
    if (FSource.Went()) throw ETabExportError("Export source (" + FSource.Name() + ") went while it was exported");
}

void TTabExport::CheckStays() const {
    if (Freed()) throw ETabExportError("The export was freed by one of its own handlers while it was written");
    CheckSourceStays();
}

void TTabExport::RecordWritten() {
    for (int r = FRecordsRead; r < FRecordCounter; ++r) FDropped.push_back(r);
    FRecordsRead = FRecordCounter + 1;
}

void TTabExport::ReadWrittenRecords(const std::function<void(int recNo)>& fn, const std::vector<int>* columns) {
    size_t dropped = 0;
    ReadRecords(
        FStart,
        [&](int recNo) {
            if (recNo >= FRecordsRead) return false;
            if (dropped < FDropped.size() && FDropped[dropped] == recNo) {
                ++dropped;
                return true;
            }
            fn(recNo);
            return true;
        },
        columns);
}

void TTabExportText::ForceResultDirectory() {
    std::string dir = cb::rtl::ExtractFilePath(FileName);
    if (dir.empty()) dir = cb::os::GetApplicationPath();
    dir = cb::rtl::ExcludeTrailingPathDelimiter(dir);
    if (dir.empty()) return;  // the root folder
    if (!cb::os::DirectoryExists(dir)) cb::os::ForceDirectories(dir);
    if (!cb::os::DirectoryExists(dir)) throw ETabExportError("Directory '" + dir + "' not found and cannot be created");
}

void TTabExportText::Execute() {
    // What a handler frees waits until the export is over (first here: it
    // ends last, after every step below that touches the export).
    const cb::rtl::TCallDepth call;
    if (Writer())
        throw ETabExportError("The file '" + FileName + "' is being written; it cannot be written again until then");
    if (FileName.empty()) throw ETabExportError("Result file name not present");
    ForceResultDirectory();
    {
        cb::rtl::TAtomicFileStream file(FileName);
        ExportToStream(file);
        if (FAborted) return;  // an aborted export leaves the old file
        // Nor does one whose export or source a call out freed.
        CheckStays();
        file.Commit();
    }
    ShowResultFile();
}

void TTabExportText::ShowResultFile() {
    if (FAborted) return;
    // The file is in place: a handler that frees the export ends the showing only.
    if (ShowFile) {
        if (OnShowResultFile)
            cb::rtl::CallOut(std::function(OnShowResultFile), GetShowFileName(), false);
        else
            cb::os::ShellOpen(GetShowFileName());
    }
    if (PrintFile && !Freed()) {
        if (OnShowResultFile)
            cb::rtl::CallOut(std::function(OnShowResultFile), GetPrintFileName(), true);
        else
            cb::os::StartProcess("lp", {GetPrintFileName()});
    }
}

}  // namespace cb::tabexport
