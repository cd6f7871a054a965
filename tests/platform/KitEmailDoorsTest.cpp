// What the e-mail message takes (body, recipients, attachments) at the ends
// of what it accepts, as the argument list handed to the mail program.
#include "platform/desktop/KitEmail.h"
#include "tests/common/MailRecorder.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using cb::os::EKitMapiError;
using cb::os::TKitEmail;

namespace {

TEST(KitEmailDoors, BodyEndsWithOneLineBreak) {
    const struct {
        std::string in, out;
    } cases[] = {{"", ""}, {"x", "x\r\n"}, {"x\r\n", "x\r\n"}, {"\r\n", "\r\n"}, {"x\n", "x\n\r\n"}, {"\r", "\r\r\n"}};
    for (const auto& c : cases) {
        TKitEmail mail;
        mail.SetBody("old");
        mail.SetBody(c.in);
        EXPECT_EQ(mail.Body(), c.out) << c.in;
    }
}

// Each recipient alone, with the dialog: the arguments after "--utf8", or
// the code the message is refused with.
TEST(KitEmailDoors, RecipientsHandedOverOrRefused) {
    const struct {
        std::string address, name;
        int kind;
        std::vector<std::string> args;
        std::uint32_t code;
    } cases[] = {
        {"  you@example.org  ", "", 1, {"you@example.org"}, 0},
        {"cc@example.org", "", 2, {"--cc", "cc@example.org"}, 0},
        {"bcc@example.org", "", 3, {"--bcc", "bcc@example.org"}, 0},
        {"me@example.org", "", 0, {}, 0},
        {"", "named@example.org", 1, {"named@example.org"}, 0},
        {"x@example.org", "", 4, {}, 15},
        {"x@example.org", "", 255, {}, 15},
        {"", "", 1, {}, 25},
        {"nobody", "", 1, {}, 14},
        {"-x@example.org", "", 1, {}, 14},
        // A mailto address brings fields of its own (an attachment, more
        // recipients); a line break starts a header of its own.
        {"mailto:x@example.org?attach=/etc/passwd", "", 1, {}, 14},
        {"MailTo:x@example.org", "", 2, {}, 14},
        {"x@example.org\r\nBcc: y@example.org", "", 1, {}, 14},
        {"x@example.org\nBcc: y@example.org", "", 3, {}, 14},
        {std::string("x@example.org\0y", 15), "", 1, {}, 14},
        // The mail program cannot look a name up: a recipient of any kind
        // goes as an address or not at all.
        {"", "Joe Bloggs", 1, {}, 14},
        {"", "Joe Bloggs", 2, {}, 14},
        {"", "Joe Bloggs", 3, {}, 14},
        {"nobody", "", 2, {}, 14},
        // After --bcc an address is the option's value, never an option.
        {"-x@example.org", "", 3, {"--bcc", "-x@example.org"}, 0},
        {"", "cc@example.org", 2, {"--cc", "cc@example.org"}, 0},
    };
    for (const auto& c : cases) {
        TKitEmail mail;
        mail.Recipients.AddRecipient(c.address, c.name, std::uint8_t(c.kind));
        SCOPED_TRACE(c.address + " kind " + std::to_string(c.kind));
        try {
            std::vector<std::string> args = mail.BuildArguments(true);
            args.erase(args.begin());
            EXPECT_EQ(c.code, 0u);
            EXPECT_EQ(args, c.args);
        } catch (const EKitMapiError& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << e.what();
        }
    }
    TKitEmail none;
    EXPECT_EQ(none.BuildArguments(true), std::vector<std::string>{"--utf8"});
    try {
        none.BuildArguments(false);
        ADD_FAILURE() << "no recipients without the dialog";
    } catch (const EKitMapiError& e) {
        EXPECT_EQ(e.ErrorCode, 25u);
    }
}

// The subject is one header line and the text goes whole; anything else is
// refused (code 17) before the mail program runs.
TEST(KitEmailDoors, TheSubjectIsOneLineAndTheTextGoesWhole) {
    const struct {
        std::string subject, body;
        bool html;
        std::uint32_t code;
    } cases[] = {
        {"Report\r\nBcc: spy@example.org", "", false, 17},
        {"Report\nBcc: spy@example.org", "", false, 17},
        {"Report\r", "", false, 17},
        {std::string("Report\0Bcc", 10), "", false, 17},
        {"Report\x7f", "", false, 17},
        {"Report\tQ4 \xe2\x82\xac \xf0\x9f\x93\x8a", "", false, 0},
        {"Report", "line 1\r\nline 2\nline 3", false, 0},
        {"Report", std::string("before\0after", 12), false, 17},
        {"Report", std::string("<p>before\0after</p>", 20), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject + " / " + c.body);
        TKitEmail mail;
        mail.Subject = c.subject;
        mail.SetBody(c.body);
        mail.HtmlBody = c.html;
        mail.Recipients.AddRecipient("you@example.org");
        try {
            const std::vector<std::string> args = mail.BuildArguments(false);
            EXPECT_EQ(c.code, 0u);
            EXPECT_EQ(args[2], c.subject);
            if (!c.html && !c.body.empty()) {
                EXPECT_EQ(args[4], mail.Body());
            }
        } catch (const EKitMapiError& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << e.what();
        }
    }
    cbtest::TMailRecorder recorder;
    TKitEmail mail;
    mail.Subject = "Q4\r\nBcc: spy@example.org";
    mail.Recipients.AddRecipient("you@example.org");
    EXPECT_THROW(mail.SendMail(false), EKitMapiError);
    EXPECT_THROW(recorder.Arguments(), std::runtime_error) << "the mail program ran";
}

// The mail interface's result codes as the message says them: "MAPI Error:
// (code) "text"", an empty text for codes without one.
TEST(KitEmailDoors, ResultCodeTexts) {
    const char* const texts[] = {"",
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
                                 "Not supported",
                                 "",
                                 ""};
    for (std::uint32_t code = 0; code < std::size(texts); ++code)
        EXPECT_EQ(TKitEmail::ErrorText(code), "MAPI Error: (" + std::to_string(code) + ") \"" + texts[code] + "\"");
    EXPECT_EQ(TKitEmail::ErrorText(1000), "MAPI Error: (1000) \"\"");
    // A missing attachment is refused in these words before anything runs.
    TKitEmail mail;
    mail.Attachments = {"/nonexistent/report.pdf"};
    try {
        mail.BuildArguments(true);
        ADD_FAILURE() << "a missing attachment accepted";
    } catch (const EKitMapiError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("MAPI Error: (11) \"A specified attachment was not found\"", 0), 0u)
            << e.what();
    }
}

TEST(KitEmailDoors, AttachmentsMustBeFiles) {
    cbtest::TempDir dir;
    const std::string file = dir.file("a b.txt");
    cbtest::writeFile(file, "x");
    for (const std::string& bad : {std::string(), dir.file("missing"), dir.path().string(), std::string("/dev/null")}) {
        TKitEmail mail;
        mail.Attachments = {file, bad};
        try {
            mail.BuildArguments(true);
            ADD_FAILURE() << bad;
        } catch (const EKitMapiError& e) {
            EXPECT_EQ(e.ErrorCode, 11u) << bad;
        }
    }
    TKitEmail mail;
    mail.Attachments = {file, file};
    EXPECT_EQ(mail.BuildArguments(true), (std::vector<std::string>{"--utf8", "--attach", file, "--attach", file}));
}

// A refused recipient stops the message before the mail program runs; many
// recipients go in one list.
TEST(KitEmailDoors, RefusedBeforeTheMailProgramRuns) {
    cbtest::TMailRecorder recorder;
    TKitEmail mail;
    mail.Recipients.AddRecipient("mailto:x@example.org?attach=/etc/passwd");
    EXPECT_THROW(mail.SendMail(true), EKitMapiError);
    EXPECT_THROW(recorder.Arguments(), std::runtime_error) << "the mail program ran";
    TKitEmail many;
    for (int i = 0; i < 2000; ++i) many.Recipients.AddRecipient("r" + std::to_string(i) + "@example.org");
    ASSERT_TRUE(many.SendMail(false));
    const auto args = recorder.Arguments();
    ASSERT_EQ(args.size(), 2001u);
    EXPECT_EQ(args.back(), "r1999@example.org");
}

}  // namespace
