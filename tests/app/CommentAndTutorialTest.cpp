/*
 * Tests the comment form's helper functions and the tutorial step loader directly, with no window.
 * CheckCommentFields returns an empty message when the fields pass and otherwise lists the missing
 * ones, CommentFormBody builds the URL-encoded post body, and CommentEndpoint turns a configured
 * host into the post address. The tutorial test writes INI files into a temporary folder, loads
 * each into a fresh TTutorialStepList, and checks defaults, the step-count bound and the clamping
 * of offsets.
 */
#include "app/core/publish/CommentForm.h"
#include "app/core/settings/Tutorial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace cb::app;

TEST(CommentForm, MissingFieldsAndTheBody) {
    struct Case {
        // An empty message means the fields are accepted; a name of one space counts as missing,
        // and so does an address with no dot.
        const char *name, *email, *comments, *message;
    } cases[] = {
        {"Ann", "ann@example.org", "Fine", ""},
        {"Ann", "ann@nodot", "",
         "Please enter the following fields before continuing:\r\r\r  - Your Email Address\r  - Comments"},
        {" ", "", "x", "Please enter the following fields before continuing:\r\r  - Your Name\r  - Your Email Address"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckCommentFields(c.name, c.email, c.comments), c.message) << c.name;
    // "&" and "=" in a comment arrive as typed instead of making extra fields
    EXPECT_EQ(CommentFormBody("Ann Lee", "a@b.example", "x=1&y=2 \xC3\xA9"),
              "sName=Ann+Lee&sEmail=a%40b.example&sComments=x%3D1%26y%3D2+%C3%A9");
    EXPECT_EQ(CommentEndpoint(""), "");
    EXPECT_EQ(CommentEndpoint("example.org/"), "http://example.org/cb/send_comments.php");
    EXPECT_EQ(CommentEndpoint("https://example.org"), "https://example.org/cb/send_comments.php");
}

TEST(Tutorial, StepsFromTheFile) {
    // The process id in the folder name keeps runs in parallel from sharing one file.
    auto dir = std::filesystem::temp_directory_path() / ("cb-tutorial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "tutorial_steps.ini").string();
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is loaded; Step3 is listed by the count but has no section.
        std::ofstream(file) << "[Setup]\nTutorialSteps=3\n[Step1]\nTitle=Welcome\nDisplayText=<b>Hi</b>\n"
                               "HelpFileLocation=introduction.htm\nXLocation=10\nYLocation=20\n[Step2]\nTitle=Two\n";
    }
    TTutorialStepList steps;
    ASSERT_TRUE(steps.LoadFromFile(file));
    ASSERT_EQ(steps.Count(), 3);  // a listed step without its section reads as defaults
    EXPECT_EQ(steps.GetStep(0).Title, "Welcome");
    EXPECT_EQ(steps.GetStep(0).DisplayText, "<b>Hi</b>");
    EXPECT_EQ(steps.GetStep(0).XLocation, 10);
    // A step whose section lacks XLocation reads -1, and a missing HelpFileLocation reads empty.
    EXPECT_EQ(steps.GetStep(1).XLocation, -1);
    EXPECT_EQ(steps.GetStep(1).HelpFileLocation, "");
    EXPECT_EQ(steps.GetStep(2).Title, "");
    // an empty or missing list has no steps, and asking for one never crashes
    TTutorialStepList none;
    // A missing file still loads successfully, with zero steps; GetStep past the end returns a
    // default step rather than failing.
    EXPECT_TRUE(none.LoadFromFile((dir / "missing.ini").string()));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.GetStep(0).Title, "");
    // a huge count is bounded
    { std::ofstream(file) << "[Setup]\nTutorialSteps=2000000000\n"; }
    TTutorialStepList many;
    ASSERT_TRUE(many.LoadFromFile(file));
    // A count of 2000000000 is cut down to kMaxTutorialSteps instead of creating that many steps.
    EXPECT_EQ(many.Count(), kMaxTutorialSteps);
    // offsets beyond any screen are held to the largest
    { std::ofstream(file) << "[Setup]\nTutorialSteps=1\n[Step1]\nXLocation=2147483647\nYLocation=-2147483648\n"; }
    TTutorialStepList far;
    ASSERT_TRUE(far.LoadFromFile(file));
    // Both extremes of a 32-bit int are clamped, to kMaxTutorialOffset and to its negative.
    EXPECT_EQ(far.GetStep(0).XLocation, kMaxTutorialOffset);
    EXPECT_EQ(far.GetStep(0).YLocation, -kMaxTutorialOffset);
    std::filesystem::remove_all(dir);
}
