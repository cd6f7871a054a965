#pragma once
// An e-mail message handed to the user's mail program through xdg-email:
// subject, plain body (or an HTML body as an attached page), recipients and
// attached files. The mail program shows its compose window; the user sends
// from there. xdg-email sends no originator (the mail program sends from
// its own account) and cannot save a message in the mail program.
#include "platform/rtl/Exception.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::os {

// A failure to hand the message over; ErrorCode is the mail interface's
// result code (11 a missing attachment, 25 no recipients), or 0.
class EKitMapiError : public cb::rtl::Exception {
public:
    EKitMapiError(const std::string& message, std::uint32_t code = 0) : Exception(message), ErrorCode(code) {}
    std::uint32_t ErrorCode;
};

// Recipient kinds.
enum : std::uint8_t {
    rkOriginator = 0,
    rkTo = 1,
    rkCc = 2,
    rkBcc = 3
};

struct TKitEmailRecip {
    std::string Address;
    std::string AddressType;
    std::uint8_t Kind = rkTo;
    std::string Name;
};

class TKitEmailRecips {
public:
    std::string AddressesType = "SMTP";
    // Stores the address trimmed; returns the new item's index.
    int AddRecipient(const std::string& address, const std::string& name = {}, std::uint8_t kind = rkTo,
                     const std::string& addressType = {});
    int Count() const { return static_cast<int>(FItems.size()); }
    const TKitEmailRecip& Item(int index) const { return *FItems.at(static_cast<size_t>(index)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKitEmailRecip>> FItems;
};

class TKitEmail {
public:
    std::string Subject;
    TKitEmailRecips Recipients;
    std::vector<std::string> Attachments;  // file names
    // The body is HTML: it goes as a page "KitMapi.htm" (or "KitMapiTempN.htm"
    // when that is taken) in the temporary folder, the first attachment, and
    // the message has no text of its own. The mail program reads the page
    // when it likes, so a page handed over stays; a later message removes
    // pages older than a day, and a hand-over that fails removes its own.
    bool HtmlBody = false;
    // The identifier of a saved message (never set: saving is not supported).
    std::string MessageID;
    // The program run with the message; found on PATH.
    std::string MailProgram = "xdg-email";
    // How long to wait for the program to say whether it took the message;
    // one still running then is taken to have it open.
    std::chrono::milliseconds Wait = std::chrono::seconds(3);

    const std::string& Body() const { return FBody; }
    // A text without a trailing CR LF gets one; an empty text clears it.
    void SetBody(const std::string& text);

    // The program's argument list for the message (attachments as full
    // paths). Raises code 11 for a missing attachment, code 25 for no
    // recipients without the dialog, code 15 for a recipient kind above
    // rkBcc, code 14 for an address that is more than one address (one
    // holding a control character or beginning with "mailto:") or no address
    // at all (a name alone: the mail program cannot look names up), and code
    // 17 for a subject holding a line break or other control character, or a
    // plain text holding a NUL. An originator is not handed over.
    std::vector<std::string> BuildArguments(bool showDialog) const;
    // Hands the message to the mail program. True when it took it; raises
    // EKitMapiError with a plain reason otherwise (a missing attachment, the
    // program failed; without a mail program "No Simple MAPI client
    // installed, cannot send the message: " and why).
    bool SendMail(bool showDialog = true) { return SendOrSave(false, showDialog); }
    // Saving raises EKitMapiError code 26 ("Not supported"): the mail
    // program cannot be asked to keep a message.
    bool SendOrSave(bool save, bool showDialog);

    // "MAPI Error: (code) "text"".
    static std::string ErrorText(std::uint32_t code);

private:
    bool handOver(bool showDialog);
    std::string FBody;
};

}  // namespace cb::os
