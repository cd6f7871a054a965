/*
 * Writes one named stream into an OLE compound file through libgsf, built in the temporary file of
 * a TAtomicReplace on the target. The constructor opens that temporary file and chains a stdio
 * sink, an msole storage and a child stream over it. Write appends to the stream, and Commit
 * closes the chain before renaming the file into place. Until Commit succeeds, the destructor only
 * releases the handles.
 */
#include "tabexport/xls/CompoundFile.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/TabExportTypes.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace cb::tabexport {

struct TCompoundFileWriter::TImpl {
    std::string Target;
    // The file is built in the target's own temporary file and renamed
    // into place.
    std::unique_ptr<cb::rtl::TAtomicReplace> Replace;
    FILE* File = nullptr;           // part
    GsfOutput* Sink = nullptr;      // part
    GsfOutfile* Storage = nullptr;  // part
    GsfOutput* Stream = nullptr;    // part
    bool Committed = false;

    [[noreturn]] void Fail(const std::string& what) {
        throw ETabExportError("Error writing output file '" + Target + "': " + what);
    }

    // Drops the objects from child to parent, then closes the FILE; the sink was given it with
    // keepOpen set, so it is closed here. Nulling each pointer makes a second call do nothing.
    void Release() {
        if (Stream) g_object_unref(Stream);
        if (Storage) g_object_unref(Storage);
        if (Sink) g_object_unref(Sink);
        Stream = nullptr;
        Storage = nullptr;
        Sink = nullptr;
        if (File) std::fclose(File);
        File = nullptr;
    }
};

TCompoundFileWriter::TCompoundFileWriter(const std::string& fileName, const std::string& streamName)
    : FImpl(std::make_unique<TImpl>()) {
    // gsf_init runs once per process, even when writers are made from several threads.
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    TImpl& d = *FImpl;
    d.Target = fileName;
    d.Replace = std::make_unique<cb::rtl::TAtomicReplace>(fileName);
    d.File = std::fopen(d.Replace->TempName().c_str(), "w+b");
    if (!d.File) {
        int err = errno;
        throw ETabExportError("Cannot create file '" + fileName + "': " + std::strerror(err));
    }
    d.Sink = gsf_output_stdio_new_FILE(d.Replace->TempName().c_str(), d.File, TRUE);
    if (d.Sink) d.Storage = gsf_outfile_msole_new(d.Sink);
    if (d.Storage) d.Stream = gsf_outfile_new_child(d.Storage, streamName.c_str(), FALSE);
    // A null anywhere in the chain ends here. A throwing constructor's destructor never runs, so
    // Release frees what was made first.
    if (!d.Stream) {
        d.Release();
        throw ETabExportError("Cannot create the compound file '" + fileName + "'");
    }
}

TCompoundFileWriter::~TCompoundFileWriter() {
    if (!FImpl->Committed) FImpl->Release();
}

void TCompoundFileWriter::Write(const void* data, std::size_t count) {
    // A zero count skips the call and succeeds.
    if (count && !gsf_output_write(FImpl->Stream, count, static_cast<const guint8*>(data)))
        FImpl->Fail("the stream could not be written");
}

void TCompoundFileWriter::Commit() {
    TImpl& d = *FImpl;
    bool ok = gsf_output_close(d.Stream);
    // The storage is closed even when the stream's close failed, because the call stands before
    // the && ok.
    ok = gsf_output_close(GSF_OUTPUT(d.Storage)) && ok;
    if (!ok) d.Fail("the compound file could not be finished");
    // The storage closes its sink.
    if (!gsf_output_is_closed(d.Sink) && !gsf_output_close(d.Sink)) d.Fail("the compound file could not be finished");
    // The flush happens before Release so that a failure is reported before the rename.
    if (std::fflush(d.File) != 0) d.Fail(std::strerror(errno));
    d.Release();
    try {
        d.Replace->Commit();
    } catch (const std::exception& e) {
        d.Fail(e.what());
    }
    // This is set only after every step succeeded; a throw above leaves it false for the
    // destructor.
    d.Committed = true;
}

}  // namespace cb::tabexport
