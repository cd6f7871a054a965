/*
 * Validates and prepares the comment form. CheckCommentFields decides whether the three fields may
 * be sent, CommentFormBody encodes them into the posted body with FormEncode, and CommentEndpoint
 * turns the configured host into the address the body goes to.
 */
#include "app/core/publish/CommentForm.h"

#include "app/core/base/Helpers.h"

namespace cb::app {

std::string CheckCommentFields(const std::string& name, const std::string& email, const std::string& comments) {
    std::string missing;
    if (IsBlankString(name)) missing += "  - Your Name";
    // An address that is blank or fails IsValidEmailAddress is listed as missing, so a mistyped
    // address blocks sending just as an empty one does.
    if (IsBlankString(email) || !IsValidEmailAddress(email)) missing += "\r  - Your Email Address";
    if (IsBlankString(comments)) missing += "\r  - Comments";
    if (missing.empty()) return {};
    return "Please enter the following fields before continuing:\r\r" + missing;
}

std::string FormEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        // Letters, digits and "-_.~" pass unchanged and a space becomes "+". Every other byte
        // becomes "%" plus two upper-case hex digits, high nibble first, so "&" becomes "%26".
        // Each byte of a multi-byte character is encoded on its own.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string CommentFormBody(const std::string& name, const std::string& email, const std::string& comments) {
    return "sName=" + FormEncode(name) + "&sEmail=" + FormEncode(email) + "&sComments=" + FormEncode(comments);
}

std::string CommentEndpoint(const std::string& host) {
    std::string address = host;
    while (!address.empty() && (address.back() == '/' || address.back() == ' ')) address.pop_back();
    if (address.empty()) return {};
    // Trailing slashes and blanks are already cut, so the path joins with a single slash. A host
    // without "://" gets the http scheme, and a host that has a scheme keeps it.
    if (address.find("://") == std::string::npos) address = "http://" + address;
    return address + "/cb/send_comments.php";
}

}  // namespace cb::app
