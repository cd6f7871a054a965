#include "extras/KitPlacement.h"
#include "extras/KitWindowHook.h"

#include "platform/os/RegistryStore.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/Exception.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

using namespace cb::extras;

namespace {

// "left,top widthxheight"
std::string Text(const QRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class Placement : public ::testing::Test {
protected:
    void SetUp() override { cb::os::TRegistryStore::SetRootPath(dir.path().string()); }
    void TearDown() override { cb::os::TRegistryStore::SetRootPath(""); }
    cbtest::TempDir dir;
};

TEST_F(Placement, StoredOnCloseAndRestoredOnShowInTheRegistry) {
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetUseRegistry(true);
        p->SetIniFileName("Software\\Test\\Placement");
        p->SetIniSection("Main");
        form.show();
        form.move(40, 50);
        form.resize(310, 220);
        form.close();
        EXPECT_TRUE(p->Saved());
    }
    cb::os::TRegistryIniFile reg("Software\\Test\\Placement");
    EXPECT_EQ(reg.ReadString("Main", "NormPos", ""), "40,50,350,270");
    EXPECT_EQ(reg.ReadString("Main", "NormPos" + ScreenSizeTag(), ""), "40,50,350,270");
    EXPECT_EQ(reg.ReadInteger("Main", "ShowCmd", -1), 1);
    EXPECT_EQ(reg.ReadInteger("Main", "FormVersion", -1), 0);

    QWidget again;
    auto* p = new TKitFormPlacement(&again);
    p->SetUseRegistry(true);
    p->SetIniFileName("Software\\Test\\Placement");
    p->SetIniSection("Main");
    again.show();
    EXPECT_TRUE(p->Restored());
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_EQ(again.size(), QSize(310, 220));
}

// A stored place and size are read as they stand while the window fits on
// the desktop's screens, and held to the screen otherwise: no larger than
// it, wholly on it.
TEST_F(Placement, PositionRulesOfTheRecord) {
    const std::string tag = ScreenSizeTag();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(screen.width(), 400);
    ASSERT_GE(screen.height(), 300);
    struct Case {
        const char* name;
        std::string text;
        QRect expected;
    } cases[] = {
        {"untagged fallback", "[F]\nNormPos(1x1)=1,2,3,4\nNormPos=10,20,110,220\n", QRect(10, 20, 100, 200)},
        {"tag first", "[F]\nNormPos" + tag + "=5,6,55,66\nNormPos=10,20,110,220\n", QRect(5, 6, 50, 60)},
        {"commas and blanks", "[F]\nNormPos= 10 , 20  110,,220\n", QRect(10, 20, 100, 200)},
        {"other dpi", "[F]\nPixelsPerInch=7\nNormPos=10,20,110,220\n", QRect(300, 300, 80, 60)},
        {"empty rect", "[F]\nNormPos=10,20,10,220\n", QRect(300, 300, 80, 60)},
        {"nothing stored", "[F]\nShowCmd=1\n", QRect(300, 300, 80, 60)},
        {"huge numbers", "[F]\nNormPos=-2147483648,0,2147483647,-2147483648\n",
         QRect(screen.left(), screen.top(), screen.width(), 1)},
        {"larger than the desktop", "[F]\nNormPos=0,0,2147483647,2147483647\n", screen},
        {"beside the desktop", "[F]\nNormPos=-5000,20,-4900,220\n", QRect(screen.left(), 20, 100, 200)},
        {"below the desktop",
         "[F]\nNormPos=10," + std::to_string(screen.bottom() + 1000) + ",110," +
             std::to_string(screen.bottom() + 1200) + "\n",
         QRect(10, screen.bottom() + 1 - 200, 100, 200)},
        {"partly off the desktop",
         "[F]\nNormPos=" + std::to_string(screen.right() - 50) + ",20," + std::to_string(screen.right() + 50) +
             ",220\n",
         QRect(screen.right() + 1 - 100, 20, 100, 200)},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.move(300, 300);
        form.resize(80, 60);
        TKitIniStore store(std::make_unique<cb::rtl::TMemIniFile>(dir.file("p.ini")));
        store.IniFile()->SetText(c.text);
        LoadFormPlacement(&form, store, "F", false, true);
        EXPECT_EQ(Text(QRect(form.pos(), form.size())), Text(c.expected)) << c.name;
    }
}

TEST_F(Placement, OlderVersionRestoresNothingButCountsAsRestored) {
    const std::string ini = dir.file("forms.ini");
    cbtest::writeFile(ini, "[Main]\nFormVersion=1\nNormPos=10,20,110,220\n");
    QWidget form;
    form.move(300, 300);
    auto* p = new TKitFormPlacement(&form);
    p->SetIniFileName(ini);
    p->SetIniSection("Main");
    p->SetVersion(2);
    int restoredEvents = 0;
    p->OnRestorePlacement = [&](TKitFormPlacement&) { ++restoredEvents; };
    form.show();
    EXPECT_EQ(form.pos(), QPoint(300, 300));
    EXPECT_EQ(restoredEvents, 0);
    EXPECT_TRUE(p->Restored());
    form.close();
    cb::rtl::TMemIniFile check(ini);
    EXPECT_EQ(check.ReadInteger("Main", "FormVersion", 0), 2);
}

TEST_F(Placement, TextsReadBackFromTheFileAsWritten) {
    // Each value written by a placement into its INI file, the file read
    // again by another.
    const std::string values[] = {"\"quoted\"", "'single'", "plain",     "\"half",     "",
                                  " lead",      "trail ",   "  both\t",  "two\nlines", "three\r\nwindows\rlines",
                                  "\n",         " ",        "C:\\dir\\", " C:\\new ",  "\\n is no line break",
                                  "\"q\nr\"",   "'s\n'",    " \"x\" ",   "\\",         "\"\"",
                                  "a=b;c"};
    const std::string ini = dir.file("texts.ini");
    QWidget form;
    auto* writer = new TKitFormPlacement(&form);
    writer->SetIniFileName(ini);
    for (size_t i = 0; i < std::size(values); ++i) writer->WriteText("Texts", "K" + std::to_string(i), values[i]);
    QWidget other;
    auto* reader = new TKitFormPlacement(&other);
    reader->SetIniFileName(ini);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reader->ReadText("Texts", "K" + std::to_string(i), "default"), values[i]) << cbtest::readFile(ini);
    EXPECT_EQ(reader->ReadText("Texts", "Missing", "default"), "default");

    // What the placement wrote before reads as it did.
    cbtest::writeFile(ini, "[Old]\nQuoted=\"\"quoted\"\"\nSingle=\"'single'\"\nPath=C:\\new\nHalf=\"half\n"
                           "Bare='bare'\nSpaced=  a b  \nQuotedPath=\"\"C:\\new\"\"\n");
    const std::pair<const char*, const char*> old[] = {
        {"Quoted", "\"quoted\""}, {"Single", "'single'"}, {"Path", "C:\\new"},          {"Half", "\"half"},
        {"Bare", "bare"},         {"Spaced", "a b"},      {"QuotedPath", "\"C:\\new\""}};
    for (const auto& [key, value] : old) EXPECT_EQ(reader->ReadText("Old", key, "default"), value) << key;
}

TEST(PlacementHelpers, NthWord) {
    struct {
        int n;
        const char* text;
        int pos;
        const char* word;
    } cases[] = {{1, "10,20,30", 1, "10"},
                 {3, " 10 , 20  30", 11, "30"},
                 {4, "1,2,3", 0, ""},
                 {1, ",,,", 0, ""},
                 {0, "a", 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(NthWordPosition(c.n, c.text, " ,"), c.pos) << c.text;
        EXPECT_EQ(NthWord(c.n, c.text, " ,"), c.word) << c.text;
    }
}

TEST(PlacementHelpers, DefaultSectionNames) {
    QWidget form;
    auto* child = new QWidget(&form);
    child->setObjectName("cblMeasures");
    QObject component(&form);
    component.setObjectName("fp");
    QWidget parentless;
    parentless.setObjectName("alone");
    EXPECT_EQ(DefaultSectionOf(&form), "QWidget");
    EXPECT_EQ(DefaultSectionOf(child), "QWidgetcblMeasures");
    EXPECT_EQ(DefaultSectionOf(&component), "QWidget.fp");
    EXPECT_EQ(DefaultSectionOf(nullptr), "");
    EXPECT_EQ(DefaultIniFileName().substr(DefaultIniFileName().size() - 4), ".INI");
}

TEST_F(Placement, PreventResizeFixesTheSize) {
    QWidget form;
    form.resize(200, 150);
    TKitFormPlacement p(&form);
    p.SetPreventResize(true);
    form.resize(400, 300);
    EXPECT_EQ(form.size(), QSize(200, 150));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    p.SetPreventResize(false);
    form.resize(400, 300);
    EXPECT_EQ(form.size(), QSize(400, 300));
    TKitWinMinMaxInfo limits;
    limits.MinTrackWidth = 250;
    p.SetMinMaxInfo(limits);
    form.resize(100, 100);
    EXPECT_EQ(form.size(), QSize(250, 100));
}

// The stored form of a hook: "IsForm" when it watches the form that owns it
// (Control is then not stored); read back as true it hooks its owning form.
TEST(WindowHook, IsFormNamesTheOwningForm) {
    QWidget form;
    auto* button = new QWidget(&form);
    auto* hook = new TKitWindowHook(&form);
    EXPECT_FALSE(hook->IsForm());
    EXPECT_FALSE(hook->StoresControl());
    hook->SetControl(button);
    EXPECT_FALSE(hook->IsForm());
    EXPECT_TRUE(hook->StoresControl());
    hook->SetControl(&form);
    EXPECT_TRUE(hook->IsForm());
    EXPECT_FALSE(hook->StoresControl());

    // Read back: true hooks the owner when it is a form; false changes nothing.
    auto* loaded = new TKitWindowHook(&form);
    loaded->ReadIsForm(false);
    EXPECT_EQ(loaded->Control(), nullptr);
    loaded->ReadIsForm(true);
    EXPECT_EQ(loaded->Control(), &form);
    EXPECT_TRUE(loaded->IsForm());
    TKitWindowHook inControl(button);
    inControl.ReadIsForm(true);
    EXPECT_EQ(inControl.Control(), nullptr);
    TKitWindowHook unowned;
    unowned.ReadIsForm(true);
    EXPECT_EQ(unowned.Control(), nullptr);
    EXPECT_FALSE(unowned.IsForm());

    // A hooked form that goes leaves the hook without a control.
    auto* window = new QWidget;
    TKitWindowHook watcher;
    watcher.SetControl(window);
    delete window;
    EXPECT_EQ(watcher.Control(), nullptr);
    EXPECT_FALSE(watcher.IsForm());
}

TEST(WindowHook, BeforeAndAfterHandlersInOrder) {
    QWidget w;
    std::vector<std::string> seen;
    auto& hooks = TKitWndProcHook::Instance();
    int keyA = 0, keyB = 0;
    ASSERT_TRUE(hooks.AddHandler(&w, TKitWndProcHook::Before, &keyA, [&](QObject*, QEvent* e) {
        if (e->type() == QEvent::User) seen.push_back("before");
        return false;
    }));
    ASSERT_TRUE(hooks.AddHandler(&w, TKitWndProcHook::After, &keyB, [&](QObject*, QEvent* e) {
        if (e->type() == QEvent::User) seen.push_back("after");
        return false;
    }));
    EXPECT_FALSE(hooks.AddHandler(nullptr, TKitWndProcHook::Before, &keyA, [](QObject*, QEvent*) { return false; }));
    QEvent user(QEvent::User);
    QCoreApplication::sendEvent(&w, &user);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));

    // A handled "before" keeps the event from the object and the "after" list.
    TKitWindowHook hook;
    hook.SetControl(&w);
    hook.SetBeforeMessage([&](TKitWindowHook&, QEvent* e, bool& handled) { handled = e->type() == QEvent::User; });
    seen.clear();
    QCoreApplication::sendEvent(&w, &user);
    EXPECT_EQ(seen, (std::vector<std::string>{"before"}));
    hook.SetActive(false);
    EXPECT_TRUE(hooks.RemoveHandler(&w, TKitWndProcHook::Before, &keyA));
    EXPECT_TRUE(hooks.RemoveHandler(&w, TKitWndProcHook::After, &keyB));
    EXPECT_FALSE(hooks.IsHooked(&w));

    // A handler removed during the dispatch (its hook freed) is not called.
    auto* doomed = new TKitWindowHook;
    doomed->SetControl(&w);
    bool doomedCalled = false;
    doomed->SetAfterMessage([&](TKitWindowHook&, QEvent*, bool&) { doomedCalled = true; });
    ASSERT_TRUE(hooks.AddHandler(&w, TKitWndProcHook::Before, &keyA, [&](QObject*, QEvent* e) {
        if (e->type() == QEvent::User) {
            delete doomed;
            doomed = nullptr;
        }
        return false;
    }));
    QCoreApplication::sendEvent(&w, &user);
    EXPECT_FALSE(doomedCalled);
    EXPECT_TRUE(hooks.RemoveHandler(&w, TKitWndProcHook::Before, &keyA));
}

}  // namespace

namespace {

TEST_F(Placement, AFormDeletedWithoutClosingSavesUnderItsOwnClass) {
    const std::string ini = (dir.path() / "forms.ini").string();
    auto* form = new QMainWindow;
    auto* p = new TKitFormPlacement(form);
    p->SetIniFileName(ini);
    form->show();
    form->move(30, 40);
    form->resize(200, 120);
    delete form;  // not closed: the placement saves as the form goes
    cb::rtl::TMemIniFile file(ini);
    EXPECT_EQ(file.ReadString("QMainWindow", "NormPos", ""), "30,40,230,160");
    EXPECT_EQ(file.ReadInteger("QMainWindow", "Visible", -1), 1);
    EXPECT_FALSE(file.SectionExists("QWidget"));
}

}  // namespace

namespace {

// Notes the events of type User it sees.
class TNoting : public QObject {
public:
    TNoting(std::vector<std::string>& seen, const char* what) : FSeen(seen), FWhat(what) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::User) FSeen.push_back(FWhat);
        return false;
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) FSeen.push_back(FWhat);
        return QObject::event(e);
    }

private:
    std::vector<std::string>& FSeen;
    const char* FWhat;
};

TEST(WindowHook, FiltersInstalledBeforeTheHookSeeEveryEvent) {
    std::vector<std::string> seen;
    TNoting object(seen, "object"), earlier(seen, "earlier filter");
    object.installEventFilter(&earlier);
    TKitWindowHook hook;
    hook.SetControl(&object);
    hook.SetBeforeMessage([&](TKitWindowHook&, QEvent* e, bool&) {
        if (e->type() == QEvent::User) seen.push_back("before");
    });
    hook.SetAfterMessage([&](TKitWindowHook&, QEvent* e, bool&) {
        if (e->type() == QEvent::User) seen.push_back("after");
    });
    for (int i = 0; i < 2; ++i) {
        QEvent user(QEvent::User);
        QCoreApplication::sendEvent(&object, &user);
    }
    const std::vector<std::string> once{"before", "earlier filter", "object", "after"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(seen, twice);
    // Without "after" handlers the event simply goes on.
    hook.SetAfterMessage(nullptr);
    seen.clear();
    QEvent user(QEvent::User);
    QCoreApplication::sendEvent(&object, &user);
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "earlier filter", "object"}));
}

}  // namespace

namespace {

// A "before" handler that frees the hooked form: the event ends there,
// neither the form nor the "after" handlers see it, and nothing reads the
// form again. With and without "after" handlers (the hook's two paths).
TEST(WindowHook, AFormFreedByABeforeHandlerEndsTheEvent) {
    for (const bool withAfter : {true, false}) {
        SCOPED_TRACE(withAfter ? "with an after handler" : "without");
        QPointer<QWidget> form = new QWidget;
        form->resize(100, 100);
        form->show();
        TKitWindowHook hook;
        hook.SetControl(form);
        bool freed = false, after = false;
        hook.SetBeforeMessage([&](TKitWindowHook&, QEvent* e, bool&) {
            if (e->type() != QEvent::KeyPress || freed) return;
            freed = true;
            delete form.data();
        });
        if (withAfter)
            hook.SetAfterMessage([&](TKitWindowHook&, QEvent* e, bool&) { after |= e->type() == QEvent::KeyPress; });
        QTest::keyPress(form.data(), Qt::Key_A);
        EXPECT_TRUE(freed);
        EXPECT_FALSE(form);
        EXPECT_FALSE(after);
        EXPECT_EQ(hook.Control(), nullptr);
        EXPECT_FALSE(TKitWndProcHook::Instance().IsHooked(form.data()));
    }
}

}  // namespace

// A plain window a caller made is not one of the components': freed from
// inside its own event as Qt's rule says (deleteLater), it goes once the
// loop runs, and the window hook and the placement that watched it end
// their work with it: the hook holds no control, hears nothing more and
// goes quietly; the placement goes with its form.
TEST_F(Placement, AWindowFreedFromItsOwnEventEndsItsHookAndPlacement) {
    auto* form = new QWidget;
    const QPointer<QWidget> alive(form);
    const QPointer<TKitFormPlacement> placement(new TKitFormPlacement(form));
    TKitWindowHook hook;
    hook.SetControl(form);
    int heard = 0;
    hook.SetBeforeMessage([&](TKitWindowHook&, QEvent* e, bool&) {
        if (e->type() != QEvent::User) return;
        ++heard;
        form->deleteLater();
    });
    form->show();
    QEvent user(QEvent::User);
    QCoreApplication::sendEvent(form, &user);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(alive) << "the window goes once its event is over";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(placement.isNull());
    EXPECT_EQ(hook.Control(), nullptr);
    EXPECT_FALSE(TKitWndProcHook::Instance().IsHooked(form));
    hook.SetActive(false);
    hook.SetActive(true);
    EXPECT_EQ(heard, 1);
}

namespace {

// The state part of the record: "ShowCmd" 1, 5 and 9 give a normal window,
// 2, 6 and 7 a minimized one, 3 a maximized one; anything else (or nothing
// stored) leaves the state as it is. Each case starts from a state the
// stored value must change.
TEST_F(Placement, TheShowCommandDecidesTheWindowState) {
    const struct {
        const char* stored;  // null: no "ShowCmd"
        Qt::WindowState start, expected;
    } cases[] = {
        {"1", Qt::WindowMaximized, Qt::WindowNoState},   {"5", Qt::WindowMinimized, Qt::WindowNoState},
        {"9", Qt::WindowMaximized, Qt::WindowNoState},   {"2", Qt::WindowNoState, Qt::WindowMinimized},
        {"6", Qt::WindowMaximized, Qt::WindowMinimized}, {"7", Qt::WindowNoState, Qt::WindowMinimized},
        {"3", Qt::WindowNoState, Qt::WindowMaximized},   {"3", Qt::WindowMinimized, Qt::WindowMaximized},
        {"0", Qt::WindowNoState, Qt::WindowNoState},     {"4", Qt::WindowNoState, Qt::WindowNoState},
        {"8", Qt::WindowNoState, Qt::WindowNoState},     {"-1", Qt::WindowNoState, Qt::WindowNoState},
        {"x", Qt::WindowNoState, Qt::WindowNoState},     {nullptr, Qt::WindowNoState, Qt::WindowNoState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ShowCmd ") + (c.stored ? c.stored : "(none)") + " from " + std::to_string(c.start));
        QWidget form;
        form.setWindowState(c.start);
        TKitIniStore store(std::make_unique<cb::rtl::TMemIniFile>(dir.file("state.ini")));
        store.IniFile()->SetText(c.stored ? std::string("[F]\nShowCmd=") + c.stored + "\n" : std::string("[F]\n"));
        LoadFormPlacement(&form, store, "F", true, false);
        EXPECT_EQ(int(form.windowState()), int(c.expected));
    }
    // A window saved maximized shows maximized again.
    const std::string ini = dir.file("forms.ini");
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        form.show();
        form.setWindowState(Qt::WindowMaximized);
        form.close();
    }
    EXPECT_EQ(cb::rtl::TMemIniFile(ini).ReadInteger("QWidget", "ShowCmd", -1), 3);
    QWidget again;
    auto* p = new TKitFormPlacement(&again);
    p->SetIniFileName(ini);
    again.show();
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

// With fpActiveControl the control that has the focus is saved by its name
// and gets the focus again when the window shows; a control that cannot
// take the focus any more does not.
TEST_F(Placement, TheActiveControlComesBack) {
    const std::string ini = dir.file("forms.ini");
    const auto make = [&](QWidget& form) {
        for (const char* name : {"first", "second", "third"}) {
            auto* edit = new QLineEdit(&form);
            edit->setObjectName(name);
        }
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        p->SetOptions(fpState | fpPosition | fpActiveControl);
        return p;
    };
    {
        QWidget form;
        make(form);
        form.show();
        form.findChild<QLineEdit*>("second")->setFocus();
        form.close();
    }
    EXPECT_EQ(cb::rtl::TMemIniFile(ini).ReadString("QWidget", "ActiveControl", ""), "second");
    {
        QWidget form;
        make(form);
        form.show();
        EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("second"));
    }
    {
        QWidget form;
        make(form);
        form.findChild<QLineEdit*>("second")->setEnabled(false);
        form.show();
        EXPECT_NE(form.focusWidget(), form.findChild<QLineEdit*>("second"));
    }
}

// Nothing is saved before the placement restored once: a window never shown
// leaves the store as it was. On closing, "Visible" is 0 (the window is not
// going); a window freed without closing writes 1.
TEST_F(Placement, NothingIsSavedBeforeARestore) {
    const std::string ini = dir.file("forms.ini");
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        p->Save();
        EXPECT_FALSE(p->Saved());
    }
    EXPECT_FALSE(std::filesystem::exists(ini));
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        form.show();
        form.close();
    }
    EXPECT_EQ(cb::rtl::TMemIniFile(ini).ReadInteger("QWidget", "Visible", -1), 0);
}

// A stored "FormVersion" below Version restores nothing: no link values and
// no active control either.
TEST_F(Placement, AnOlderVersionLoadsNoLinksAndNoActiveControl) {
    const std::string ini = dir.file("forms.ini");
    cbtest::writeFile(ini, "[Main]\nFormVersion=1\nActiveControl=second\n");
    QWidget form;
    for (const char* name : {"first", "second"}) {
        auto* edit = new QLineEdit(&form);
        edit->setObjectName(name);
    }
    auto* p = new TKitFormPlacement(&form);
    p->SetIniFileName(ini);
    p->SetIniSection("Main");
    p->SetOptions(fpState | fpPosition | fpActiveControl);
    p->SetVersion(2);
    TKitIniLink link;
    int loads = 0, saves = 0;
    link.OnLoad = [&] { ++loads; };
    link.OnSave = [&] {
        ++saves;
        EXPECT_EQ(link.RootSection(), "Main\\");
        ASSERT_NE(link.Store()->OpenStore(), nullptr);
        StoreWriteText(*link.Store()->OpenStore(), link.RootSection() + "Link", "Value", "kept");
    };
    link.SetStore(p);
    form.show();
    EXPECT_EQ(loads, 0);
    EXPECT_NE(form.focusWidget(), form.findChild<QLineEdit*>("second"));
    EXPECT_TRUE(p->Restored());
    form.close();
    EXPECT_EQ(saves, 1);
    cb::rtl::TMemIniFile check(ini);
    EXPECT_EQ(check.ReadInteger("Main", "FormVersion", 0), 2);
    EXPECT_EQ(check.ReadString("Main\\Link", "Value", ""), "kept");
    // The next show reads the links.
    QWidget next;
    auto* q = new TKitFormPlacement(&next);
    q->SetIniFileName(ini);
    q->SetIniSection("Main");
    q->SetVersion(2);
    link.SetStore(q);
    next.show();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(p->OpenStore(), nullptr);
}

}  // namespace

namespace {

// A failure while the window shows (restoring) or closes (saving) does not
// stop the window, and is reported where the program reports errors it
// cannot pass on, not lost.
TEST_F(Placement, FailuresOfRestoreAndSaveAreReported) {
    std::vector<std::string> reported;
    cb::rtl::SetErrorSink(
        [&](const std::string& where, const std::string& message) { reported.push_back(where + ": " + message); });
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(dir.file("forms.ini"));
        p->OnRestorePlacement = [](TKitFormPlacement&) { throw cb::rtl::Exception("restore failed"); };
        p->OnSavePlacement = [](TKitFormPlacement&) { throw std::runtime_error("save failed"); };
        form.show();
        EXPECT_TRUE(form.isVisible());
        form.close();
        EXPECT_FALSE(form.isVisible());
    }
    cb::rtl::SetErrorSink(nullptr);
    ASSERT_EQ(reported.size(), 3u);  // the show, the close and the form going unsaved
    EXPECT_NE(reported[0].find("restore failed"), std::string::npos) << reported[0];
    EXPECT_NE(reported[1].find("save failed"), std::string::npos) << reported[1];
    EXPECT_NE(reported[2].find("save failed"), std::string::npos) << reported[2];
}

}  // namespace

namespace {

// In the settings store the placement goes under the root it names, and a
// restore from a root that holds nothing creates nothing there.
TEST_F(Placement, TheRegistryRootIsWhereThePlacementGoes) {
    using cb::os::TRegistryRoot;
    const auto placed = [](QWidget& form, TRegistryRoot root) {
        auto* p = new TKitFormPlacement(&form);
        p->SetUseRegistry(true);
        p->SetRegistryRoot(root);
        p->SetIniFileName("Software\\Test\\Roots");
        p->SetIniSection("Main");
        return p;
    };
    {
        QWidget form;
        EXPECT_EQ(placed(form, TRegistryRoot::LocalMachine)->RegistryRoot(), TRegistryRoot::LocalMachine);
        form.show();
        form.move(60, 70);
        form.close();
    }
    EXPECT_EQ(cb::os::TRegistryIniFile("Software\\Test\\Roots", TRegistryRoot::LocalMachine)
                  .ReadInteger("Main", "FormVersion", -1),
              0);
    EXPECT_FALSE(cb::os::TRegistryIniFile("Software\\Test\\Roots").SectionExists("Main"));
    EXPECT_TRUE(cb::os::TRegistryStore(TRegistryRoot::LocalMachine).KeyExists("\\Software\\Test\\Roots\\Main"));
    {
        QWidget form;
        placed(form, TRegistryRoot::Users);
        form.move(5, 6);
        form.show();
        EXPECT_EQ(form.pos(), QPoint(5, 6));
        cb::os::TRegistryStore users(TRegistryRoot::Users);
        EXPECT_FALSE(users.KeyExists("\\Software\\Test\\Roots\\Main"));
        form.hide();
    }
    QWidget again;
    placed(again, TRegistryRoot::LocalMachine);
    again.show();
    EXPECT_EQ(again.pos(), QPoint(60, 70));
}

}  // namespace

namespace {

// Two windows keep their places in one file. While the first is saved (its
// save handler runs with the file open), another writer writes the same
// file: what that writer wrote stays beside what the first window wrote.
TEST_F(Placement, AnotherWriterOfTheFileDuringASaveKeepsWhatItWrote) {
    const std::string ini = dir.file("forms.ini");
    struct Case {
        const char* name;
        bool registry;
        std::function<void(QWidget& second)> writer;
        std::function<bool()> written;
    } cases[] = {
        {"the other window closes", false, [](QWidget& second) { second.close(); },
         [&] { return cb::rtl::TMemIniFile(ini).ReadInteger("Second", "FormVersion", -1) == 0; }},
        {"the other window closes, settings store", true, [](QWidget& second) { second.close(); },
         [] { return cb::os::TRegistryIniFile("Software\\Test\\Two").ReadInteger("Second", "FormVersion", -1) == 0; }},
        {"another program writes the file", false,
         [&](QWidget&) {
             cb::rtl::TMemIniFile other(ini);
             other.WriteString("Elsewhere", "Kept", "yes");
             other.UpdateFile();
         },
         [&] { return cb::rtl::TMemIniFile(ini).ReadString("Elsewhere", "Kept", "") == "yes"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ini);
        const auto placed = [&](QWidget& form, const char* section) {
            auto* p = new TKitFormPlacement(&form);
            p->SetUseRegistry(c.registry);
            p->SetIniFileName(c.registry ? "Software\\Test\\Two" : ini);
            p->SetIniSection(section);
            return p;
        };
        QWidget first, second;
        TKitFormPlacement* p = placed(first, "First");
        placed(second, "Second");
        first.show();
        second.show();
        first.move(40, 50);
        p->OnSavePlacement = [&](TKitFormPlacement&) { c.writer(second); };
        first.close();
        EXPECT_TRUE(c.written());
        const std::string normPos =
            c.registry ? cb::os::TRegistryIniFile("Software\\Test\\Two").ReadString("First", "NormPos", "")
                       : cb::rtl::TMemIniFile(ini).ReadString("First", "NormPos", "");
        EXPECT_FALSE(normPos.empty());
    }
}

}  // namespace

namespace {

// A hook's handler may free the hook that calls it, or put another handler
// (or none) in its place, and still run to its end with what it holds; the
// event goes on to the control.
TEST(WindowHook, AHandlerThatFreesOrReplacesItsHookRunsToItsEnd) {
    struct Case {
        const char* name;
        bool after;
        std::function<void(TKitWindowHook*&)> change;
    } cases[] = {
        {"frees its hook, before", false, [](TKitWindowHook*& h) { delete std::exchange(h, nullptr); }},
        {"frees its hook, after", true, [](TKitWindowHook*& h) { delete std::exchange(h, nullptr); }},
        {"takes itself off", false, [](TKitWindowHook*& h) { h->SetBeforeMessage(nullptr); }},
        {"puts another in its place", true,
         [](TKitWindowHook*& h) { h->SetAfterMessage([](TKitWindowHook&, QEvent*, bool&) {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Target : QWidget {
            int users = 0;
            bool event(QEvent* e) override {
                if (e->type() == QEvent::User) ++users;
                return QWidget::event(e);
            }
        } w;
        auto* hook = new TKitWindowHook;
        hook->SetControl(&w);
        std::vector<std::string> seen;
        const std::string mine = "the handler's own text";
        const TKitWindowHook::TMessageEvent handler = [&, mine](TKitWindowHook&, QEvent* e, bool&) {
            if (e->type() != QEvent::User) return;
            c.change(hook);
            seen.push_back(mine);
        };
        if (c.after)
            hook->SetAfterMessage(handler);
        else
            hook->SetBeforeMessage(handler);
        QEvent user(QEvent::User);
        QCoreApplication::sendEvent(&w, &user);
        EXPECT_EQ(seen, std::vector<std::string>{mine});
        EXPECT_EQ(w.users, 1);
        QCoreApplication::sendEvent(&w, &user);
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(w.users, 2);
        delete hook;
    }
}

}  // namespace
