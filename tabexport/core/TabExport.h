#pragma once
// TTabExport: the root of the tabular exporters. It binds one row source,
// builds the column model and the row for it, and runs the export loop,
// handing every stage to virtual operations that each output format
// overrides. TTabExportText adds the result file, TTabExportAdvancedText
// header and footer lines, TTabExportFormatText captions and formats.
//
// An exporter is an object of the reference base: one that its own handler
// frees while it writes waits until the export's calls are over, and the
// export ends as failed (ETabExportError), its old file kept, reading
// nothing of it after that; the same where a handler frees the source the
// export reads.
#include "tabexport/core/ExportSource.h"
#include "tabexport/core/TabExportColumns.h"
#include "tabexport/core/TabExportFormats.h"
#include "tabexport/core/TabExportRow.h"
#include "tabexport/core/TabExportTypes.h"

#include "platform/rtl/CallDepth.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/StringList.h"

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cb::rtl {
class TStream;
class TCustomIniFile;
}  // namespace cb::rtl

namespace cb::tabexport {

class TTabExport;

// Puts an export's text on its output stream (not owned).
class TTabExportWriter {
public:
    TTabExportWriter(TTabExport* owner, cb::rtl::TStream* stream) : FOwner(owner), FStream(stream) {}
    virtual ~TTabExportWriter() = default;
    virtual std::string AlignToStr(TTabExportColAlign align);
    void Write(const std::string& s);
    void WriteLine(const std::string& s);
    cb::rtl::TStream* Stream() const { return FStream; }
    TTabExport* Owner() const { return FOwner; }

private:
    TTabExport* FOwner;         // owner
    cb::rtl::TStream* FStream;  // owner: the stream of the export that makes the writer
};

class TTabExport : public cb::rtl::TReferencedObject {
public:
    TTabExport();
    virtual ~TTabExport();
    TTabExport(const TTabExport&) = delete;
    TTabExport& operator=(const TTabExport&) = delete;

    // --- settings ------------------------------------------------------------
    TTabExportSource ExportSource = esDataSet;
    // The sources of each kind; none is owned, each is null once it goes.
    QPointer<TDataSet> DataSet;
    QPointer<TListView> ListView;
    QPointer<TDBGrid> DBGrid;
    QPointer<cb::grid::TBaseGrid> StringGrid;
    cb::rtl::TObjectRef<TqeCustomSource> CustomSource;
    cb::rtl::TStringList ExportedFields;
    bool CurrentRecordOnly = false;
    bool GoToFirstRecord = true;
    int ExportRecCount = 0;
    int SkipRecCount = 0;
    bool OnlyVisibleFields = false;
    bool AutoCalcStrType = false;
    int CaptionRow = -1;
    bool ExportEmpty = true;
    bool AutoCalcColWidth = false;
    cb::rtl::TStringList Header, Footer, Captions, UserFormats, ColumnsWidth, ColumnsAlign, ColumnsLength;
    bool AllowCaptions = true;
    // Informational texts; the export does not use them.
    std::string About = "(About RIV OruvoRoveze)";
    std::string Version = "3.10";
    TTabExportFormats& Formats() { return FFormats; }
    void SetFormats(const TTabExportFormats& f) { FFormats = f; }

    // --- events --------------------------------------------------------------
    std::function<void(TTabExport&sender)> OnBeginExport, OnEndExport;
    std::function<void(TTabExport&sender, int recNo)> OnSkippedRecord, OnExportedRecord;
    std::function<void(TTabExport& sender, bool& canContinue)> OnStopExport;
    std::function<void(TTabExport& sender, TTabExportRow& row, bool& accept)> OnBeforeExportRow;

    // --- working state -------------------------------------------------------
    TTabExportColumns& Columns() { return FColumns; }
    TTabExportRow& Row() { return FRow; }
    int RecordCounter() const { return FRecordCounter; }
    bool Aborted() const { return FAborted; }
    TTabExportWriter* Writer() const { return FWriter.get(); }

    // Runs the export (the file exporters write their file).
    virtual void Execute() {}
    virtual void Abort() { FAborted = true; }
    // Writes the export to stream; refused while this export is being
    // written (from one of its own handlers).
    void ExportToStream(cb::rtl::TStream& stream);
    // Asks OnStopExport whether an aborted export goes on.
    bool CanContinue();

    // Settings to and from an INI-style store; each class writes its
    // parent's keys first. A missing key keeps the current value.
    virtual void SaveOptions(cb::rtl::TCustomIniFile& store);
    virtual void LoadOptions(const cb::rtl::TCustomIniFile& store);

protected:
    virtual std::unique_ptr<TTabExportWriter> CreateWriter(cb::rtl::TStream& stream);
    virtual void BeginExport();
    virtual void BeforeExport() {}
    virtual void AfterExport() {}
    virtual void EndExport();
    virtual bool EndOfSource();
    virtual std::string GetCaptionRow();
    virtual void WriteCaptionRow() {}
    virtual void FillExportRow();
    virtual std::string GetDataRow(bool applyFormat);
    virtual void WriteDataRow() {}
    virtual std::string GetColCaption(int index);
    virtual void GetColData(TTabExportCol& col, std::string& text);
    virtual std::string EscapeText(const std::string& text) { return text; }
    // The characters the output format gives a meaning of its own (none here).
    virtual std::bitset<256> GetSpecialCharacters() const { return {}; }
    // Which list settings this exporter offers to its column model.
    virtual TColumnSettings ColumnSettings();

    void DoExport();
    // Reads the records the export loop reads once more (from start, the
    // source's bookmark where the loop began, unless it goes to the first
    // record; past the same skip; as many), firing no event and leaving the
    // grid's current row alone: Row() holds each record's values in these
    // columns (all without) when fn(recNo) is called, and fn answers
    // whether to go on. The source keeps its place.
    void ReadRecords(int start, const std::function<bool(int recNo)>& fn, const std::vector<int>* columns = nullptr);
    // Row() takes the current record's values in these columns (all without).
    void FillColumns(const std::vector<int>* columns);
    // The source's bookmark where the export began (BeginExport).
    int StartBookmark() const { return FStart; }
    // For an export that reads its records again after the loop (a band
    // after the first): WriteDataRow tells each record it writes, and
    // ReadWrittenRecords reads those once more, in order, with their values
    // in these columns (as ReadRecords), leaving out the records the loop
    // read and did not write.
    void RecordWritten();
    void ReadWrittenRecords(const std::function<void(int recNo)>& fn, const std::vector<int>* columns);
    TExportSource& Source() { return FSource; }
    // Throws when a handler freed the source the export walks.
    void CheckSourceStays() const;
    void BindSource();
    // A handler (or another call out) freed this export: it is taken away
    // and waits to be deleted.
    bool Freed() const { return !FSelf; }
    // Throws when a handler freed this export or what it reads.
    virtual void CheckStays() const;
    // Calls one of the export's handlers when it is set (through a copy: the
    // handler may replace itself), as a call out; one that freed the export
    // or what it reads ends the export there (CheckStays). The call counts
    // until that check is done, so the export it reads waits till then.
    template <class F, class... A>
    void Tell(const F& handler, A&&... args) {
        if (!handler) return;
        const cb::rtl::TCallDepth call;
        const F copy = handler;
        copy(std::forward<A>(args)...);
        CheckStays();
    }

    bool FAborted = false;
    int FRecordCounter = 0;

private:
    TTabExportFormats FFormats;
    TTabExportColumns FColumns;
    TTabExportRow FRow;
    TExportSource FSource;
    std::unique_ptr<TTabExportWriter> FWriter;
    int FStart = 0;                         // the source's bookmark where the export began
    int FRecordsRead = 0;                   // by the export loop, as RecordWritten was told
    std::vector<int> FDropped;              // records the loop read and did not write
    cb::rtl::TObjectRef<TTabExport> FSelf;  // null once this export is freed (it then waits)
};

// An export into a file.
class TTabExportText : public TTabExport {
public:
    std::string FileName;
    bool ShowFile = false;
    bool PrintFile = false;
    // Opens (or prints) the result; empty means the desktop's shell.
    std::function<void(const std::string& fileName, bool print)> OnShowResultFile;

    // Writes the file through a temporary file beside it, renamed into
    // place only when the export is complete. Refused while the export is
    // being written (from one of its own handlers).
    void Execute() override;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;

protected:
    virtual void ShowResultFile();
    virtual std::string GetShowFileName() { return FileName; }
    virtual std::string GetPrintFileName() { return FileName; }
    // The folder of FileName (the program's own when it has none), made
    // when missing; throws when it cannot be made.
    void ForceResultDirectory();
};

class TTabExportAdvancedText : public TTabExportText {
public:
    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;
};

class TTabExportFormatText : public TTabExportAdvancedText {
public:
    // The records that head every page (a table's header rows) leave a cell
    // empty where the caption to its left spans it. In a band of columns
    // after the first, which begins at column bandStart, this gives such a
    // cell the caption it shows there (empty: none). RecNo is the record's
    // index after the skip, ColNo its column.
    std::function<void(TTabExportFormatText& sender, int recNo, int colNo, int bandStart, std::string& text)>
        OnGetBandCaption;
    // The repeated columns (a table's row captions) leave a cell empty where
    // the caption above it spans it. Where a page (or, in a document laid
    // out by its reader, any record) shows such a cell apart from the
    // caption's first record, this gives the caption it continues.
    std::function<void(TTabExportFormatText& sender, int recNo, int colNo, std::string& text)> OnGetRowCaption;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;
};

}  // namespace cb::tabexport
