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

}  // namespace cb::app
