#pragma once
// A report and its chart picture go in place as one set (the picture first,
// the report last). While a set goes in, its folder is noted in the user's
// settings store, so that a set a killed program left half way (the new
// picture beside the old report) is finished at the program's next start,
// as it is at the next save into that folder or the next choice of a file
// there.
#include <string>
#include <vector>

namespace cb::app {

// Notes the folder while the object lives; a note that cannot be written
// is left out (the next save into the folder still finishes the set).
class TPublishingSetNote {
public:
    explicit TPublishingSetNote(const std::string& folder);
    ~TPublishingSetNote();
    TPublishingSetNote(const TPublishingSetNote&) = delete;
    TPublishingSetNote& operator=(const TPublishingSetNote&) = delete;

private:
    std::string FName;  // the value's name; empty when nothing was noted
};

// Finishes the sets that programs which no longer run left in the folders
// noted, and drops their notes. What cannot be finished is said in said
// when given, else in the error log.
void FinishStoppedPublishing(std::vector<std::string>* said = nullptr);

// Finishes the sets left in the folder of fileName (a file chosen there).
void FinishStoppedPublishingIn(const std::string& fileName);

// Puts a chart picture and a report whose name links into another folder
// in place, the picture first. No set spans two folders: both files are
// written and flushed first, so a full disk changes nothing; then a journal
// of the pair and a second name of the old picture are left beside the
// picture until the report is in too. A report that cannot go in puts the
// old picture back (EInOutError says whether it could); a pair a kill left
// half way is finished, forward while both new files stand, else back, by
// the program's next start or the next choice of a file in the picture's
// folder (FinishStoppedPublishing, FinishStoppedPublishingIn).
void WriteReportPairAcrossFolders(const std::string& picture, const std::string& pictureBytes,
                                  const std::string& reportName, const std::string& report);

}  // namespace cb::app
