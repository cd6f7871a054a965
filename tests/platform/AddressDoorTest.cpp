// The one door for addresses from files, servers and settings: every scheme
// crossed with every shape an address may take, and the addresses hostile
// files carry, each tried on both openers; only web addresses (and, where
// asked for, mail links) reach the desktop.
#include "platform/desktop/Shell.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kSchemes[] = {"http",       "https", "HTTP",   "Https", "file",  "smb",  "ftp", "sftp",
                                "javascript", "data",  "mailto", "ssh",   "about", "help", "x-cb"};

// What reached the desktop, by scheme.
class TDesktop : public QObject {
    Q_OBJECT
public:
    TDesktop() {
        for (const char* s : kSchemes) QDesktopServices::setUrlHandler(QString(s).toLower(), this, "open");
    }
    ~TDesktop() override {
        for (const char* s : kSchemes) QDesktopServices::unsetUrlHandler(QString(s).toLower());
    }
    std::vector<std::string> Opened;
public slots:
    void open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

struct TCase {
    std::string Address;
    bool Web, Mail;
};

std::vector<TCase> Cases() {
    std::vector<TCase> out;
    // Every scheme, every shape: only http and https (any case) with a host are web addresses.
    for (const std::string scheme : kSchemes) {
        const std::string lower = QString::fromStdString(scheme).toLower().toStdString();
        const bool web = lower == "http" || lower == "https";
        out.push_back({scheme + "://cubes.example.org/page?id=1#top", web, false});
        out.push_back({scheme + ":///usr/share/applications/cubebrowser.desktop", false, false});
        out.push_back({scheme + "://", false, false});
        out.push_back({scheme + ":cubes.example.org", false, false});
    }
    // Mail links: an address, with at most a subject and a body.
    out.push_back({"mailto:support@example.org", false, true});
    out.push_back({"MAILTO:support@example.org", false, true});
    out.push_back({"mailto:support@example.org?subject=Cubes&body=Hello", false, true});
    out.push_back({"mailto:support@example.org?attach=/etc/passwd", false, false});
    out.push_back({"mailto:support@example.org?subject=x&cc=other@example.org", false, false});
    out.push_back({"mailto:nobody", false, false});
    out.push_back({"mailto:@example.org", false, false});
    out.push_back({"mailto:support@example.org#x", false, false});
    // What hostile files and settings carry.
    out.push_back({"  https://cubes.example.org/  ", true, false});
    out.push_back({"https://cubes.example.org/\n/bin/sh", false, false});
    out.push_back({"http://cubes.example.org/a b", false, false});
    out.push_back({"http://user@cubes.example.org/", true, false});
    out.push_back({"smb://host/share/setup.exe", false, false});
    out.push_back({"file:///usr/share/applications/cubebrowser.desktop", false, false});
    out.push_back({"/usr/share/applications/cubebrowser.desktop", false, false});
    out.push_back({"cubebrowser.desktop", false, false});
    out.push_back({"www.example.org", false, false});
    out.push_back({"", false, false});
    out.push_back({"   ", false, false});
    return out;
}

}  // namespace

TEST(AddressDoor, OnlyWebAddressesAndMailLinksReachTheDesktop) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE("\"" + c.Address + "\"");
        EXPECT_EQ(cb::os::IsWebAddress(c.Address), c.Web);
        EXPECT_EQ(cb::os::IsMailAddress(c.Address), c.Mail);
        TDesktop desktop;
        EXPECT_EQ(cb::os::OpenWebAddress(c.Address), c.Web);
        EXPECT_EQ(desktop.Opened.size(), c.Web ? 1u : 0u);
        desktop.Opened.clear();
        EXPECT_EQ(cb::os::OpenWebOrMailAddress(c.Address), c.Web || c.Mail);
        EXPECT_EQ(desktop.Opened.size(), c.Web || c.Mail ? 1u : 0u);
    }
}

// A document is a local file: an address is never handed on as one.
TEST(AddressDoor, ShellOpenTakesLocalDocumentsOnly) {
    TDesktop desktop;
    for (const char* address : {"https://cubes.example.org/", "file:///etc/hosts", "smb://host/share/setup.exe"})
        EXPECT_FALSE(cb::os::ShellOpen(address)) << address;
    EXPECT_TRUE(desktop.Opened.empty());
    EXPECT_TRUE(cb::os::ShellOpen("/etc/hosts"));
    EXPECT_EQ(desktop.Opened, std::vector<std::string>{"file:///etc/hosts"});
}

#include "AddressDoorTest.moc"
