#include "platform/desktop/KitEmail.h"

#include "platform/os/Files.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cb::os {

namespace {

const char* const kMapiTexts[] = {"",
                                  "User abort",
                                  "General MAPI failure",
                                  "MAPI login failure",
                                  "Disk full",
                                  "Insufficient memory",
                                  "Access denied",
                                  "",
                                  "Too many sessions",
                                  "Too many files were specified",
                                  "Too many recipients were specified",
                                  "A specified attachment was not found",
                                  "Attachment open failure",
                                  "Attachment write failure",
                                  "Unknown recipient",
                                  "Bad recipient type",
                                  "No messages",
                                  "Invalid message",
                                  "Text too large",
                                  "Invalid session",
                                  "Type not supported",
                                  "A recipient was specified ambiguously",
                                  "Message in use",
                                  "Network failure",
                                  "Invalid edit fields",
                                  "Invalid recipients",
                                  "Not supported"};

constexpr std::uint32_t kAttachmentNotFound = 11;
constexpr std::uint32_t kInvalidMessage = 17;
constexpr std::uint32_t kUnknownRecipient = 14;
constexpr std::uint32_t kBadRecipientType = 15;
constexpr std::uint32_t kInvalidRecipients = 25;
constexpr std::uint32_t kNotSupported = 26;

// Pages of HTML bodies handed over at least this long ago are removed.
constexpr auto kPageAge = std::chrono::hours(24);

bool isBodyPage(const std::string& name) {
    if (name == "KitMapi.htm") return true;
    if (name.rfind("KitMapiTemp", 0) != 0 || name.size() <= 15 || name.substr(name.size() - 4) != ".htm") return false;
    const std::string n = name.substr(11, name.size() - 15);
    return n.find_first_not_of("0123456789") == std::string::npos;
}

// Removes the pages of earlier messages that are a day old.
void removeOldPages(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isBodyPage(it->path().filename().string()) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const auto changed = fs::last_write_time(it->path(), ec);
        if (!ec && now - changed > kPageAge) fs::remove(it->path(), ec);
    }
}

// Writes the body to a new page in the folder: "KitMapi.htm", else
// "KitMapiTemp1.htm", "KitMapiTemp2.htm" and on. Never writes over a file.
std::string writeBodyPage(const std::string& folder, const std::string& body) {
    for (int n = 0;; ++n) {
        const std::string file = folder + (n == 0 ? "KitMapi.htm" : "KitMapiTemp" + std::to_string(n) + ".htm");
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw EKitMapiError("Cannot write the message's page " + file + ": " + std::strerror(errno));
        }
        std::size_t done = 0;
        while (done < body.size()) {
            const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int e = errno;
                ::close(fd);
                ::unlink(file.c_str());
                throw EKitMapiError("Cannot write the message's page " + file + ": " + std::strerror(e));
            }
            done += std::size_t(n);
        }
        ::close(fd);
        return file;
    }
}

// An address the mail program takes as one address and nothing more: not
// empty, no control characters (a line break would start a header of its
// own) and no "mailto:" (xdg-email reads such an argument as a whole mail
// address with fields of its own, attachments included).
bool plainAddress(const std::string& address) {
    if (address.empty()) return false;
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F) return false;
    return !cb::rtl::StartsText("mailto:", cb::rtl::Trim(address));
}

// A subject is one header line: no line break nor other control character
// (a tab excepted) that would end it and start a header of its own.
bool plainSubject(const std::string& subject) {
    for (unsigned char c : subject)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

// An address as xdg-email takes it: one address (holding "@"). A bare
// argument (a "To" address) must not start with "-", which would read as an
// option; after --cc or --bcc it is that option's value whatever it starts
// with.
bool mailAddress(const std::string& address, bool bare) {
    return plainAddress(address) && !(bare && address[0] == '-') && address.find('@') != std::string::npos;
}

// No mail program to hand the message to, and why.
std::string NoClientText(const std::string& why) {
    return "No Simple MAPI client installed, cannot send the message: " + why;
}

// The program as posix_spawnp finds it: a name with a "/" as it stands,
// else the first executable file of that name in a folder of PATH.
bool ProgramFound(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = end > at ? folders.substr(at, end - at) : ".";
        const std::string file = folder + "/" + program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0) return true;
        if (end == folders.size()) return false;
        at = end + 1;
    }
}

// What xdg-email's exit status means.
std::string ExitText(int status) {
    switch (status) {
    case 1:
        return "the mail program did not understand the message";
    case 2:
        return "an attached file does not exist";
    case 4:
        return "the mail program could not open the message";
    case 5:
        return "an attached file cannot be read";
    default:
        return "the mail program ended with status " + std::to_string(status);
    }
}

}  // namespace

int TKitEmailRecips::AddRecipient(const std::string& address, const std::string& name, std::uint8_t kind,
                                  const std::string& addressType) {
    auto item = std::make_unique<TKitEmailRecip>();
    item->Address = cb::rtl::Trim(address);
    item->Name = name;
    item->Kind = kind;
    item->AddressType = addressType;
    FItems.push_back(std::move(item));
    return Count() - 1;
}

void TKitEmail::SetBody(const std::string& text) {
    if (text.empty())
        FBody.clear();
    else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        FBody = text;
    else
        FBody = text + "\r\n";
}

std::string TKitEmail::ErrorText(std::uint32_t code) {
    const char* text = code < std::size(kMapiTexts) ? kMapiTexts[code] : "";
    return "MAPI Error: (" + std::to_string(code) + ") \"" + text + "\"";
}

std::vector<std::string> TKitEmail::BuildArguments(bool showDialog) const {
    std::vector<std::string> args{"--utf8"};
    if (!plainSubject(Subject))
        throw EKitMapiError(ErrorText(kInvalidMessage) + ": the subject holds a line break or a control character",
                            kInvalidMessage);
    // An argument ends at its first NUL: the rest of the text would be lost.
    if (FBody.find('\0') != std::string::npos && !HtmlBody)
        throw EKitMapiError(ErrorText(kInvalidMessage) + ": the text holds a NUL character", kInvalidMessage);
    if (!Subject.empty()) args.insert(args.end(), {"--subject", Subject});
    if (!FBody.empty() && !HtmlBody) args.insert(args.end(), {"--body", FBody});
    for (const std::string& file : Attachments) {
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec))
            throw EKitMapiError(ErrorText(kAttachmentNotFound) + ": " + file, kAttachmentNotFound);
        args.insert(args.end(), {"--attach", std::filesystem::absolute(file).lexically_normal().string()});
    }
    if (Recipients.Count() == 0 && !showDialog) throw EKitMapiError(ErrorText(kInvalidRecipients), kInvalidRecipients);
    std::vector<std::string> to;
    for (int i = 0; i < Recipients.Count(); ++i) {
        const TKitEmailRecip& r = Recipients.Item(i);
        if (r.Address.empty() && r.Name.empty()) throw EKitMapiError(ErrorText(kInvalidRecipients), kInvalidRecipients);
        const std::string& address = r.Address.empty() ? r.Name : r.Address;
        if (r.Kind > rkBcc)
            throw EKitMapiError(ErrorText(kBadRecipientType) + ": " + address + " (kind " + std::to_string(r.Kind) +
                                    ")",
                                kBadRecipientType);
        if (r.Kind == rkOriginator) continue;  // the mail program sends from its own account
        // The mail program cannot look a name up: a recipient of any kind
        // goes only as an address.
        if (!mailAddress(address, r.Kind != rkCc && r.Kind != rkBcc))
            throw EKitMapiError(ErrorText(kUnknownRecipient) + ": " + address, kUnknownRecipient);
        if (r.Kind == rkCc)
            args.insert(args.end(), {"--cc", address});
        else if (r.Kind == rkBcc)
            args.insert(args.end(), {"--bcc", address});
        else
            to.push_back(address);
    }
    args.insert(args.end(), to.begin(), to.end());
    return args;
}

bool TKitEmail::SendOrSave(bool save, bool showDialog) {
    // Without a mail program nothing else is looked at (no page is written).
    if (!ProgramFound(MailProgram))
        throw EKitMapiError(NoClientText(MailProgram + " (from xdg-utils) is not installed"));
    if (save)
        throw EKitMapiError(ErrorText(kNotSupported) + ": the mail program cannot be asked to save a message",
                            kNotSupported);
    if (!HtmlBody) return handOver(showDialog);
    const std::string folder = cb::os::GetTempDirectory();
    removeOldPages(folder);
    const std::string page = writeBodyPage(folder, FBody);
    Attachments.insert(Attachments.begin(), page);
    const auto drop = [&] { Attachments.erase(std::find(Attachments.begin(), Attachments.end(), page)); };
    try {
        const bool taken = handOver(showDialog);
        drop();
        if (!taken) std::filesystem::remove(page);
        return taken;
    } catch (...) {
        // Nobody reads the page of a message that was not handed over.
        drop();
        std::error_code ec;
        std::filesystem::remove(page, ec);
        throw;
    }
}

bool TKitEmail::handOver(bool showDialog) {
    std::vector<std::string> args = BuildArguments(showDialog);
    args.insert(args.begin(), MailProgram);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, MailProgram.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc == ENOENT) throw EKitMapiError(NoClientText(MailProgram + " (from xdg-utils) is not installed"));
    if (rc != 0) throw EKitMapiError("Cannot start " + MailProgram + ": " + std::strerror(rc));

    const auto deadline = std::chrono::steady_clock::now() + Wait;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // Reaped by someone else (SIGCHLD ignored, or a wait for any child
        // elsewhere in the process): it ran and ended, and how it ended can
        // no longer be learnt. Taken as handed over, as one still running
        // is; the page it may be reading stays.
        if (done < 0 && errno == ECHILD) return true;
        if (done < 0 && errno != EINTR)
            throw EKitMapiError("Lost the mail program: " + std::string(std::strerror(errno)));
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still running: the mail program has the message open. Reap it
            // when it ends.
            std::thread([pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {}
            }).detach();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status)) {
        // The shell's "command not found" from the program itself.
        if (WEXITSTATUS(status) == 127) throw EKitMapiError(NoClientText(MailProgram + " could not run"));
        if (WEXITSTATUS(status) == 3)
            throw EKitMapiError(
                NoClientText("no mail program is set up on this computer (" + MailProgram + " found none to use)"));
        throw EKitMapiError("The message could not be handed to the mail program: " + ExitText(WEXITSTATUS(status)));
    }
    throw EKitMapiError("The mail program stopped unexpectedly");
}

}  // namespace cb::os
