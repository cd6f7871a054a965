#pragma once
// TExtStringGridCheck: the base of the cell checkers a grid may be given
// (CellChecker); edited texts pass through it before they are stored.
#include "platform/rtl/ObjectRef.h"

#include <string>

namespace cb::grid {

// Base of cell checkers: the grid passes an edited text through Correct
// and MarkError when the flags ask for it, and forgets a checker that goes.
class TExtStringGridCheck : public cb::rtl::TReferencedObject {
public:
    ~TExtStringGridCheck() override = default;
    bool AutoCorrect = false;
    bool AutoMarkError = false;
    bool GotoCell = false;
    bool UseCorrect = false;
    bool UseMarkError = false;
    virtual std::string MarkError(int col, int row, const std::string& text) {
        (void)col, (void)row;
        return text;
    }
    virtual std::string Correct(int col, int row, const std::string& text) {
        (void)col, (void)row;
        return text;
    }
    virtual void StartCheck() {}
    virtual void StopCheck() {}
};

}  // namespace cb::grid
