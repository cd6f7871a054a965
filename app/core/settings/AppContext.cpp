/*
 * Routes model reports to the optional log and user interface. Once the window is closed, errors
 * and information go to the log instead of a dialog.
 */
#include "app/core/settings/AppContext.h"

#include "app/core/base/LogFile.h"
#include "app/core/base/UserInterface.h"

namespace cb::app {

void TAppContext::WriteLog(const std::string& line) const {
    if (Log) Log->WriteLine(line);
}

void TAppContext::ShowError(const std::string& text) const {
    // Without a user interface, the text is dropped, not logged.
    if (UserInterface && UserInterface->WindowClosed())
        WriteLog(text);
    else if (UserInterface)
        UserInterface->ShowError(text);
}

void TAppContext::ShowInformation(const std::string& text) const {
    if (UserInterface && UserInterface->WindowClosed())
        WriteLog(text);
    else if (UserInterface)
        UserInterface->ShowInformation(text);
}

bool TAppContext::ConfirmYesNo(const std::string& text) const {
    // A closed window or a missing user interface means no question is asked, and the answer is
    // no.
    return UserInterface && !UserInterface->WindowClosed() && UserInterface->ConfirmYesNo(text);
}

void TAppContext::SetBusy(bool busy) const {
    if (UserInterface) UserInterface->SetBusy(busy);
}

}  // namespace cb::app
