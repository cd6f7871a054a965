/*
 * Hands a message to the user's mail program through TKitEmail. SendEmail fills in the subject,
 * the body, an optional recipient and whichever attachments exist, and SendFileByEmail wraps a
 * single file into that attachment list.
 */
#include "app/core/publish/PublishMail.h"

#include "app/core/base/Helpers.h"
#include "platform/desktop/KitEmail.h"
#include "platform/os/Files.h"
#include "platform/rtl/Strings.h"

namespace cb::app {

bool SendEmail(const std::string& subject, const std::string& body, const std::string& recipient,
               const std::vector<std::string>* attachments, TAppContext context) {
    try {
        cb::os::TKitEmail mail;
        mail.Subject = subject;
        mail.SetBody(body);
        // A blank recipient adds no address; a given one is trimmed and added as the To recipient.
        if (!IsBlankString(recipient)) mail.Recipients.AddRecipient(cb::rtl::Trim(recipient), {}, cb::os::rkTo);
        // A file that is not there (any more) goes without an attachment.
        if (attachments)
            for (const std::string& file : *attachments)
                if (cb::os::FileExists(file)) mail.Attachments.push_back(file);
        return mail.SendMail(true);
    } catch (const std::exception& e) {
        // Only std::exception is caught here. Its text becomes an error message shown through the
        // context, and the call answers false.
        context.ShowError(std::string("The e-mail could not be prepared: ") + e.what());
        return false;
    }
}

bool SendFileByEmail(const std::string& subject, const std::string& body, const std::string& recipient,
                     const std::string& fileName, TAppContext context) {
    std::vector<std::string> files;
    if (cb::os::FileExists(fileName)) files.push_back(fileName);
    return SendEmail(subject, body, recipient, &files, context);
}

}  // namespace cb::app
