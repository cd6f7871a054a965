/*
 * Wraps QApplication's event dispatch so that an exception thrown by any handler is caught and
 * reported, and the event counts as unhandled.
 */
#include "app/ui/main/Application.h"

#include "app/core/base/AppInfo.h"
#include "platform/rtl/ErrorLog.h"

#include <stdexcept>

namespace cb::app {

TCubeBrowserApplication::TCubeBrowserApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kProductName);
}

bool TCubeBrowserApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(receiver, e);
    } catch (...) {
        HandleException(receiver, std::runtime_error("Unknown error"));
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}

void TCubeBrowserApplication::HandleException(QObject* receiver, const std::exception& error) {
    try {
        // A set OnException takes the place of both the log line and the message.
        if (OnException) {
            OnException(receiver, error);
            return;
        }
        Context.WriteLog(std::string("Error occured: ") + error.what());
        Context.ShowError(error.what());
    } catch (...) {
        // A failing handler must not take the program down.
        cb::rtl::LogCurrentException("Reporting an error");
    }
}

}  // namespace cb::app
