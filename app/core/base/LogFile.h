#pragma once
// The application's error log: whole lines appended to a plain text file,
// each ended by CR LF and written at once, so nothing written is lost when
// the program dies. The log is bounded: once it passes kMaxSize it is
// renamed to "<path>.old" (replacing the one before) and a new one begun,
// and one line keeps at most kMaxLineSize bytes. A line a full disk cut
// short is ended before the next one, which then starts a line of its own.
//
// Two programs may log to one file (two windows of the program): each line
// goes in one append, so lines never mix, and a log that the other renamed
// away is followed to the new file of its name.
#include "platform/rtl/ObjectRef.h"

#include <string>

namespace cb::app {

// Whoever writes to it holds it through a guard: the program's globals free
// it last, but a holder may outlive them.
class TLogFile : public cb::rtl::TReferencedObject {
    // Freed, it goes at once, calls or none: its file is closed.
    bool GoesAtOnce() const override { return true; }

public:
    // Stores the path and opens the log; an empty or unusable path leaves
    // it closed, and every later write then returns false.
    explicit TLogFile(const std::string& path);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // (Re)opens the file for appending, creating it when missing.
    bool Open();
    // Appends the text unchanged (line breaks inside it included) and one
    // line end. False when the log is not open or the write failed.
    bool WriteLine(const std::string& text);
    void Close();

    static constexpr long kMaxSize = 4L << 20;
    static constexpr std::size_t kMaxLineSize = 64 * 1024;

    bool IsOpen() const { return FHandle >= 0; }
    const std::string& Path() const { return FPath; }

private:
    // Opens the file of the path again when the one open is no longer it
    // (renamed by another program's log, or deleted).
    void FollowPath();
    // Past kMaxSize: the log becomes "<path>.old" and a new one is opened.
    void RotateIfFull();

    int FHandle = -1;
    std::string FPath;
    // The last line written went only in part: the file ends inside it.
    bool FLineCut = false;
};

}  // namespace cb::app
