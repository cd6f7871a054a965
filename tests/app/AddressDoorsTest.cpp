// The program's doors for addresses its settings name: Visit Our Website,
// Visit Our Support Forum and the about box hand a web address to the
// browser and nothing else (a desktop entry, a share, a local file), and
// say so, naming the setting.
#include "MainWindowTestSupport.h"
#include "app/ui/dialogs/AboutBox.h"
#include "grid/markup/MarkupLabel.h"

#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What the desktop is handed, whatever the scheme.
class TDesktop : public QObject {
    Q_OBJECT
public:
    // Takes each listed scheme, so URLs passed to openUrl are recorded instead of opened; the
    // destructor releases them, and one TDesktop per case keeps the cases apart.
    TDesktop() {
        for (const char* s : kSchemes) QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~TDesktop() override {
        for (const char* s : kSchemes) QDesktopServices::unsetUrlHandler(s);
    }
    std::vector<std::string> Opened;
public slots:
    void open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file", "smb", "mailto"};
};

// One address of each kind the doors must refuse: desktop entry, network share, plain path, script
// scheme.
const char* const kHostile[] = {"file:///usr/share/applications/cubebrowser.desktop", "smb://host/share/setup.exe",
                                "/usr/bin/xterm", "javascript:alert(1)"};

}  // namespace

TEST(AddressDoors, TheWebSiteAndTheSupportForumOpenOnlyWebAddresses) {
    cbtest::TProgram p;
    const struct {
        QAction* Command;
        std::string cb::app::TCubeBrowserConfig::*Setting;
        const char* Key;
    } doors[] = {{p.Window->acVisitOurWebsite, &cb::app::TCubeBrowserConfig::WebSite, "WebSite"},
                 {p.Window->acVisitOurSupportForm, &cb::app::TCubeBrowserConfig::SupportAddress, "SupportAddress"}};
    for (const auto& door : doors) {
        for (const char* address : kHostile) {
            SCOPED_TRACE(std::string(door.Key) + " = " + address);
            TDesktop desktop;
            p.UI.Errors.clear();
            (*p.Config).*door.Setting = address;
            door.Command->trigger();
            // The streamed front() runs only on failure, that is, when the list is not empty.
            EXPECT_TRUE(desktop.Opened.empty()) << desktop.Opened.front();
            ASSERT_EQ(p.UI.Errors.size(), 1u);
            // The single error must quote the address and name the key.
            EXPECT_NE(p.UI.Errors[0].find(std::string("\"") + address + "\" (the key \"" + door.Key + "\""),
                      std::string::npos)
                << p.UI.Errors[0];
        }
        // After the refusals, an https address opens exactly once and raises no error.
        TDesktop desktop;
        p.UI.Errors.clear();
        (*p.Config).*door.Setting = "https://cubes.example.org/forum";
        door.Command->trigger();
        EXPECT_EQ(desktop.Opened, std::vector<std::string>{"https://cubes.example.org/forum"});
        EXPECT_TRUE(p.UI.Errors.empty());
    }
}

TEST(AddressDoors, TheAboutBoxLinksOnlyAWebSite) {
    for (const char* address : kHostile) {
        cb::app::TfrmAbout about(address);
        const std::string& text = about.lblLinktoWebsite->HTMLText();
        // A refused address gets no anchor at all.
        EXPECT_EQ(text.find("<a "), std::string::npos) << text;
        EXPECT_NE(text.find("is not a web address"), std::string::npos) << text;
    }
    cb::app::TfrmAbout about("https://cubes.example.org/");
    EXPECT_NE(about.lblLinktoWebsite->HTMLText().find("<a href=\"https://cubes.example.org/\">"), std::string::npos);
}

#include "AddressDoorsTest.moc"
