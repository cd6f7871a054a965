// Save-dialog names, the question whether the desktop opens a file type, and
// messages handed to the mail program.
#include "platform/desktop/KitEmail.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/desktop/Shell.h"
#include "tests/common/MailRecorder.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

TEST(SaveDialog, TypedNamesAreCompletedAsTheDialogDoes) {
    cbtest::TempDir dir;
    cb::os::RememberSaveFolder((dir.path() / "earlier.pdf").string());
    EXPECT_EQ(cb::os::LastSaveFolder(), dir.path().string());
    const std::string base = dir.path().string() + "/";
    struct TCase {
        const char* Typed;
        std::vector<std::string> Extensions;
        std::string File;  // empty: refused
    } cases[] = {
        {"report", {"pdf"}, base + "report.pdf"},
        {"  report.PDF ", {"pdf"}, base + "report.PDF"},
        {"sub/../report", {"html", "htm"}, base + "report.html"},
        {"page.htm", {"html", "htm"}, base + "page.htm"},
        {"chart.jpeg", {"jpg", "jpeg"}, base + "chart.jpeg"},
        {"/tmp/elsewhere/cube", {"cub"}, "/tmp/elsewhere/cube.cub"},
        {"chart.png", {"jpg", "jpeg"}, ""},
        {"book.xlsx", {"xls"}, ""},
    };
    for (const TCase& c : cases) {
        std::string error;
        EXPECT_EQ(cb::os::CompleteSaveFileName(c.Typed, c.Extensions, error), c.File) << c.Typed;
        EXPECT_EQ(error.empty(), !c.File.empty()) << c.Typed << ": " << error;
    }
    std::string error;
    cb::os::CompleteSaveFileName("chart.png", {"jpg", "jpeg"}, error);
    EXPECT_EQ(error, "The name chart.png ends in .png, which is not the format being saved. Use the extension .jpg or "
                     "none.");
    // A folder that went away: the documents folder (or home) instead.
    cb::os::RememberSaveFolder((dir.path() / "gone" / "x.pdf").string());
    EXPECT_EQ(cb::os::LastSaveFolder(), dir.path().string());
}

TEST(Shell, OpenerForAFileTypeAsXdgMimeNamesIt) {
    cbtest::TempDir dir;
    const std::string file = (dir.path() / "report.pdf").string();
    std::ofstream(file) << "%PDF-1.4\n";
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    auto fakeXdgMime = [&](const std::string& defaultApp, int status) {
        const fs::path script = dir.path() / "xdg-mime";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "if [ \"$2\" = filetype ]; then echo application/pdf; exit 0; fi\n"
                              << "echo '" << defaultApp << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
    };
    setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    fakeXdgMime("", 0);
    EXPECT_FALSE(cb::os::HasOpenerFor(file));
    fakeXdgMime("reader.desktop", 0);
    EXPECT_TRUE(cb::os::HasOpenerFor(file));
    // xdg-mime failing or missing cannot tell: the file is handed on.
    fakeXdgMime("", 4);
    EXPECT_TRUE(cb::os::HasOpenerFor(file));
    setenv("PATH", dir.path().string().c_str(), 1);
    fs::remove(dir.path() / "xdg-mime");
    EXPECT_TRUE(cb::os::HasOpenerFor(file));
    setenv("PATH", oldPath.c_str(), 1);
}

namespace {

// TMPDIR set to a folder of the test's own while it lives.
class TTempFolder {
public:
    TTempFolder() : FOld(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
        setenv("TMPDIR", FDir.path().c_str(), 1);
    }
    ~TTempFolder() {
        if (FOld.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", FOld.c_str(), 1);
    }
    std::string file(const std::string& name) const { return FDir.file(name); }

private:
    cbtest::TempDir FDir;
    std::string FOld;
};

}  // namespace

TEST(KitEmail, AnHtmlBodyGoesAsAPageAndAnOriginatorIsNotARecipient) {
    TTempFolder temp;
    cbtest::TempDir dir;
    const std::string report = dir.file("report.pdf");
    cbtest::writeFile(report, "%PDF");
    const std::string page = temp.file("KitMapi.htm"), second = temp.file("KitMapiTemp1.htm");
    {
        cbtest::TMailRecorder recorder;
        cb::os::TKitEmail mail;
        mail.HtmlBody = true;
        mail.SetBody("<p>Hello</p>");
        mail.Attachments = {report};
        mail.Recipients.AddRecipient("me@example.org", "", cb::os::rkOriginator);
        mail.Recipients.AddRecipient("you@example.org");
        ASSERT_TRUE(mail.SendMail(true));
        EXPECT_EQ(recorder.Arguments(),
                  (std::vector<std::string>{"--utf8", "--attach", page, "--attach", report, "you@example.org"}));
        EXPECT_EQ(mail.Attachments, std::vector<std::string>{report});
        // The mail program reads the page when it likes: it stays.
        EXPECT_EQ(cbtest::readFile(page), "<p>Hello</p>\r\n");
        // The next message takes the next name while the first page stays.
        ASSERT_TRUE(mail.SendMail(true));
        EXPECT_EQ(recorder.Arguments()[2], second);
        EXPECT_TRUE(fs::exists(page));
        // A page a day old goes with the next message, which takes its name.
        fs::last_write_time(page, fs::file_time_type::clock::now() - std::chrono::hours(25));
        ASSERT_TRUE(mail.SendMail(true));
        EXPECT_EQ(recorder.Arguments()[2], page);
        EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(page), std::chrono::hours(1));
        EXPECT_TRUE(fs::exists(second));
    }
    {
        // A hand-over that fails leaves no page behind.
        cbtest::TMailRecorder refusing(3);
        cb::os::TKitEmail mail;
        mail.HtmlBody = true;
        mail.SetBody("<p>x</p>");
        fs::remove(page);
        fs::remove(second);
        EXPECT_THROW(mail.SendMail(true), cb::os::EKitMapiError);
        EXPECT_FALSE(fs::exists(page));
        EXPECT_TRUE(mail.Attachments.empty());
    }
    // The mail program cannot be asked to save a message.
    cb::os::TKitEmail mail;
    mail.Recipients.AddRecipient("you@example.org");
    try {
        mail.SendOrSave(true, false);
        ADD_FAILURE() << "saving accepted";
    } catch (const cb::os::EKitMapiError& e) {
        EXPECT_EQ(e.ErrorCode, 26u);
        EXPECT_EQ(std::string(e.what()).rfind("MAPI Error: (26) \"Not supported\"", 0), 0u);
    }
    EXPECT_TRUE(mail.MessageID.empty());
}

// With SIGCHLD ignored the mail program is reaped by the system, and its
// status cannot be read: it ran, so the message counts as handed over and the
// page it may be reading stays.
TEST(KitEmail, AMailProgramReapedElsewhereStillTookTheMessage) {
    TTempFolder temp;
    cbtest::TMailRecorder recorder;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
    cb::os::TKitEmail mail;
    mail.HtmlBody = true;
    mail.SetBody("<p>Hello</p>");
    mail.Recipients.AddRecipient("you@example.org");
    bool taken = false;
    std::string error;
    try {
        taken = mail.SendMail(true);
    } catch (const cb::os::EKitMapiError& e) {
        error = e.what();
    }
    sigaction(SIGCHLD, &old, nullptr);
    EXPECT_TRUE(taken) << error;
    EXPECT_EQ(recorder.Arguments().back(), "you@example.org");
    EXPECT_EQ(cbtest::readFile(temp.file("KitMapi.htm")), "<p>Hello</p>\r\n");
    EXPECT_TRUE(mail.Attachments.empty());
}

// Without a mail program (xdg-email missing, or finding no mail program to
// use) the message is refused saying that no client is installed, and the
// page of an HTML body goes with the refusal.
TEST(KitEmail, WithoutAMailProgramNoClientIsInstalled) {
    TTempFolder temp;
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    cbtest::TempDir empty;
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "xdg-email finds no mail program" : "no xdg-email");
        std::unique_ptr<cbtest::TMailRecorder> recorder;
        if (installed)
            recorder = std::make_unique<cbtest::TMailRecorder>(3);
        else
            setenv("PATH", empty.path().c_str(), 1);
        cb::os::TKitEmail mail;
        mail.HtmlBody = true;
        mail.SetBody("<p>Hello</p>");
        mail.Recipients.AddRecipient("you@example.org");
        std::string error;
        try {
            mail.SendMail(true);
        } catch (const cb::os::EKitMapiError& e) {
            error = e.what();
            EXPECT_EQ(e.ErrorCode, 0u);
        }
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(error.rfind("No Simple MAPI client installed, cannot send the message: ", 0), 0u) << error;
        EXPECT_NE(error.find(installed ? "no mail program is set up" : "xdg-email (from xdg-utils) is not installed"),
                  std::string::npos)
            << error;
        EXPECT_FALSE(fs::exists(temp.file("KitMapi.htm")));
        EXPECT_TRUE(mail.Attachments.empty());
    }
    // Without a mail program that is said first, before the attachments
    // are looked at, also when saving is asked for.
    setenv("PATH", empty.path().c_str(), 1);
    for (const bool save : {false, true}) {
        cb::os::TKitEmail mail;
        mail.Attachments = {"/nonexistent/report.pdf"};
        std::string error;
        try {
            mail.SendOrSave(save, true);
        } catch (const cb::os::EKitMapiError& e) {
            error = e.what();
        }
        EXPECT_EQ(error.rfind("No Simple MAPI client installed, cannot send the message: ", 0), 0u) << error;
    }
    setenv("PATH", oldPath.c_str(), 1);
}
