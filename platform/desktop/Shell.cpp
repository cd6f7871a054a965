/*
 * Classifies addresses and hands them, local files and programs to the desktop through Qt. KindOf
 * is the single check behind IsWebAddress, IsMailAddress and Open. It trims the text, refuses
 * control characters, parses strictly, and accepts only http or https with a host and "//", or
 * mailto with a plain address and nothing but subject and body. Open passes to QDesktopServices
 * exactly the URL that KindOf parsed. HasOpenerFor asks xdg-mime for the file's type and then for
 * that type's default program, and answers true whenever a query gives no answer.
 */
#include "platform/desktop/Shell.h"

#include "platform/os/Files.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace cb::os {

namespace {

enum class TAddressKind {
    None,
    Web,
    Mail
};

// Empty for text that is all blanks; otherwise the span from the first to the last non-blank
// character, so "  a b \n" gives "a b".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What an address is, by the rule above: its scheme (any case), and for a
// web address a host, for a mail address someone "@" somewhere.
TAddressKind KindOf(const std::string& address, QUrl* parsed = nullptr) {
    const std::string text = Trimmed(address);
    if (text.empty()) return TAddressKind::None;
    // Checked on the trimmed text, so a tab or newline inside the address, or a DEL anywhere,
    // refuses it even where QUrl would accept it.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return TAddressKind::None;
    // In strict mode QUrl marks as invalid the characters and percent escapes it would otherwise
    // tolerate, and isValid then refuses the address.
    const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid()) return TAddressKind::None;
    const QString scheme = url.scheme().toLower();
    TAddressKind kind = TAddressKind::None;
    if (scheme == "http" || scheme == "https") {
        // "http:" and a path is no address of a host.
        if (!url.host().isEmpty() && text.find("//") == std::size_t(scheme.size()) + 1) kind = TAddressKind::Web;
    } else if (scheme == "mailto") {
        const QString who = url.path();
        const auto at = who.indexOf('@');
        bool plain = at > 0 && at + 1 < who.size() && !who.contains('/');
        // Only what a person writes to: no attachments, no other headers.
        for (const auto& item : QUrlQuery(url).queryItems()) {
            const QString key = item.first.toLower();
            // Any other key, in any case, such as "cc" or "attach", makes the link not plain;
            // repeated subject or body items are let through.
            if (key != "subject" && key != "body") plain = false;
        }
        if (plain && !url.hasFragment()) kind = TAddressKind::Mail;
    }
    // Filled even when the kind is None; Open checks the kind before it uses the URL.
    if (parsed) *parsed = url;
    return kind;
}

bool Open(const std::string& address, bool mailToo) {
    QUrl url;
    const TAddressKind kind = KindOf(address, &url);
    // A mail link goes on only when mailToo is set; a web address goes on in both cases.
    if (kind == TAddressKind::None || (kind == TAddressKind::Mail && !mailToo)) return false;
    return QDesktopServices::openUrl(url);
}

// The trimmed output of a short query; nullopt when it did not run to a
// normal end within two seconds.
std::optional<std::string> Query(const QStringList& args) {
    QProcess process;
    process.start("xdg-mime", args);
    // A process that timed out or crashed is killed and given a short wait, so the QProcess is not
    // destroyed while it still runs.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    // A run that ended normally but failed is also no answer.
    if (process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
}

}  // namespace

bool HasOpenerFor(const std::string& file) {
    const std::optional<std::string> type = Query({"query", "filetype", QString::fromUtf8(file)});
    // No type, whether xdg-mime is missing, failed or printed nothing, counts as "can open", so
    // the file is still handed on.
    if (!type || type->empty()) return true;
    const std::optional<std::string> program = Query({"query", "default", QString::fromStdString(*type)});
    // Only a successful query that printed nothing means that no program is named.
    return !program || !program->empty();
}

bool ShellOpen(const std::string& target) {
    // Only existing local files or folders; an address fails here because no file has that name.
    if (target.empty() || (!FileExists(target) && !DirectoryExists(target))) return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool IsWebAddress(const std::string& address) {
    return KindOf(address) == TAddressKind::Web;
}

bool IsMailAddress(const std::string& address) {
    return KindOf(address) == TAddressKind::Mail;
}

bool OpenWebAddress(const std::string& address) {
    return Open(address, false);
}

bool OpenWebOrMailAddress(const std::string& address) {
    return Open(address, true);
}

bool StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
    if (program.empty()) return false;
    QStringList arguments;
    for (const auto& a : args) arguments << QString::fromUtf8(a);
    // An empty working folder becomes an empty QString, for which Qt starts the program in the
    // calling process's current folder.
    return QProcess::startDetached(QString::fromUtf8(program), arguments, QString::fromUtf8(workingDir));
}

}  // namespace cb::os
