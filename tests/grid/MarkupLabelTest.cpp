#include "grid/markup/MarkupLabel.h"
#include "grid/ExtStringGrid.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupText.h"
#include "tests/grid/GridTestSupport.h"

#include "grid/draw/GridImageList.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

struct Label : ::testing::Test {
    TMarkupLabel label;
    void SetUp() override {
        label.resize(400, 60);
        label.Color = cb::gfx::clWhite;
        label.Font().SetName("Arial");
        label.Font().SetSize(10);
        label.SetHTMLText("<a href=\"mailto:me@example.com\">mail</a> gap <a href=\"42\">num</a> gap "
                          "<a href=\"file:///etc/hosts\">file</a> <a href=\"https://example.com/x\">web</a>");
    }
    // Centre of the first run of dark or link-coloured pixels after x0 on the first line.
    QPoint LinkPoint(const char* word) {
        const std::string t = label.HTMLText();
        cb::gfx::TCanvas c;
        c.Font().Assign(label.Font());
        const std::string plain = HTMLToPlainTextOf(t);
        const size_t at = plain.find(word);
        const int x = 1 + c.TextWidth(plain.substr(0, at)) + c.TextWidth(word) / 2;
        return {x, c.TextMetrics().Height / 2};
    }
    static std::string HTMLToPlainTextOf(const std::string& t) {
        std::string out;
        bool tag = false;
        for (char ch : t) {
            if (ch == '<')
                tag = true;
            else if (ch == '>')
                tag = false;
            else if (!tag)
                out += ch;
        }
        return out;
    }
};

TEST_F(Label, ClicksOpenWebAndMailAndRaiseAnchorClickForOthers) {
    UrlRecorder rec;
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(scheme, &rec, "open");
    std::vector<std::string> clicked;
    label.OnAnchorClick = [&](TMarkupLabel*, const std::string& a) { clicked.push_back(a); };
    for (const char* w : {"mail", "num", "file", "web"}) QTest::mouseClick(&label, Qt::LeftButton, {}, LinkPoint(w));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(390, 50));  // no link
    for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(rec.urls.size(), 2);
    EXPECT_EQ(rec.urls[0].toString().toStdString(), "mailto:me@example.com");
    EXPECT_EQ(rec.urls[1].toString().toStdString(), "https://example.com/x");
    EXPECT_EQ(clicked, (std::vector<std::string>{"42", "file:///etc/hosts"}));
}

// The label's mouse events in the order a caller sees them: a left click
// is down, click, up; a double click adds dblclick, then the second press's
// down and its up without a click; a release outside the label or of
// another button is no click; a move is told after the label's own link
// handling (the anchor event first).
TEST_F(Label, ClickDoubleClickAndMouseEventsInOrder) {
    std::vector<std::string> events;
    const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    label.OnMouseDown = [&](TMarkupLabel*, int x, int y) { events.push_back("down " + at(x, y)); };
    label.OnMouseUp = [&](TMarkupLabel*, int x, int y) { events.push_back("up " + at(x, y)); };
    label.OnMouseMove = [&](TMarkupLabel*, int x, int y) { events.push_back("move " + at(x, y)); };
    label.OnClick = [&](TMarkupLabel*) { events.push_back("click"); };
    label.OnDblClick = [&](TMarkupLabel*) { events.push_back("dblclick"); };
    label.OnAnchorEnter = [&](TMarkupLabel*, const std::string& a) { events.push_back("enter " + a); };
    label.OnAnchorClick = [&](TMarkupLabel*, const std::string& a) { events.push_back("anchor " + a); };
    const auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(p), QPointF(label.mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&label, &e);
    };
    const QPoint plain(390, 50);
    const std::string p = at(plain.x(), plain.y());
    struct Case {
        const char* name;
        std::vector<std::pair<QEvent::Type, QPoint>> sent;
        Qt::MouseButton button;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"click",
         {{QEvent::MouseButtonPress, plain}, {QEvent::MouseButtonRelease, plain}},
         Qt::LeftButton,
         {"down " + p, "click", "up " + p}},
        {"double click",
         {{QEvent::MouseButtonPress, plain},
          {QEvent::MouseButtonRelease, plain},
          {QEvent::MouseButtonDblClick, plain},
          {QEvent::MouseButtonRelease, plain}},
         Qt::LeftButton,
         {"down " + p, "click", "up " + p, "dblclick", "down " + p, "up " + p}},
        {"released outside",
         {{QEvent::MouseButtonPress, plain}, {QEvent::MouseButtonRelease, QPoint(500, 50)}},
         Qt::LeftButton,
         {"down " + p, "up 500,50"}},
        {"right button",
         {{QEvent::MouseButtonPress, plain}, {QEvent::MouseButtonRelease, plain}},
         Qt::RightButton,
         {"down " + p, "up " + p}},
        {"a link",
         {{QEvent::MouseButtonPress, LinkPoint("num")}, {QEvent::MouseButtonRelease, LinkPoint("num")}},
         Qt::LeftButton,
         {"down " + at(LinkPoint("num").x(), LinkPoint("num").y()), "anchor 42", "click",
          "up " + at(LinkPoint("num").x(), LinkPoint("num").y())}},
        {"moves",
         {{QEvent::MouseMove, LinkPoint("num")}, {QEvent::MouseMove, plain}},
         Qt::NoButton,
         {"enter 42", "move " + at(LinkPoint("num").x(), LinkPoint("num").y()), "move " + p}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        for (const auto& [type, point] : c.sent) send(type, point, c.button);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(Label, HoverCursorAndAnchorEvents) {
    std::vector<std::string> entered, exited;
    label.OnAnchorEnter = [&](TMarkupLabel*, const std::string& a) { entered.push_back(a); };
    label.OnAnchorExit = [&](TMarkupLabel*, const std::string& a) { exited.push_back(a); };
    label.SetHover(true);
    label.show();
    QTest::mouseMove(&label, LinkPoint("num"));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.HoveredLink(), 2);
    QTest::mouseMove(&label, QPoint(390, 50));
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(entered, std::vector<std::string>{"42"});
    EXPECT_EQ(exited, std::vector<std::string>{""});
    EXPECT_EQ(label.HoveredLink(), -1);
}

// With hover style, the link under the mouse is drawn hovered also after
// the text changed under a resting mouse: the next move over the same link
// marks it again.
TEST_F(Label, HoveredAgainAfterTheTextChangedUnderTheMouse) {
    label.SetHover(true);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QPoint at = LinkPoint("num");
    cb::gfx::TCanvas c;
    c.Font().Assign(label.Font());
    const int half = c.TextWidth("num") / 2 - 2;
    // A row of link-coloured pixels across the word: its underline.
    const auto underlined = [&] {
        const QImage img = label.grab().toImage();
        for (int y = at.y(); y < img.height(); ++y) {
            int n = 0;
            for (int x = at.x() - half; x < at.x() + half; ++x)
                n += cb::gfx::GetBValue(Px(img, x, y)) > 180 && cb::gfx::GetRValue(Px(img, x, y)) < 80;
            if (n >= 2 * half * 8 / 10) return true;
        }
        return false;
    };
    EXPECT_FALSE(underlined());
    QTest::mouseMove(&label, at);
    EXPECT_TRUE(underlined());
    label.SetHTMLText(label.HTMLText() + "<b></b>");
    QTest::mouseMove(&label, at + QPoint(1, 0));
    EXPECT_TRUE(underlined());
    EXPECT_EQ(label.HoveredLink(), 2);
}

TEST_F(Label, HintsAutoSizeAndInvisibleBlink) {
    label.AnchorHint = true;
    EXPECT_EQ(label.HintText(LinkPoint("num").x(), LinkPoint("num").y()), "42");
    label.OnAnchorHint = [](TMarkupLabel*, std::string& a) { a = "changed " + a; };
    EXPECT_EQ(label.HintText(LinkPoint("num").x(), LinkPoint("num").y()), "changed 42");
    label.HintShowFull = true;
    EXPECT_EQ(label.HintText(390, 50), "mail gap num gap file web");
    label.HTMLHint = true;
    EXPECT_EQ(label.HintText(390, 50), label.HTMLText());

    // Two lines of text join without a blank; the height follows the text
    // when sizing vertically, decided when the text changes.
    label.SetHTMLText("one\r\ntwo<br>three");
    EXPECT_EQ(label.HTMLText(), "onetwo<br>three");
    label.SetAutoSizing(true);
    cb::gfx::TCanvas c;
    c.Font().Assign(label.Font());
    EXPECT_EQ(label.height(), 2 * c.TextMetrics().Height + 6);
    const int h = label.height();
    label.grab();  // painting does not resize
    EXPECT_EQ(label.height(), h);

    label.SetAutoSizing(false);
    label.resize(200, 40);
    label.SetHTMLText("<blink>MMMMMMMM</blink>");
    QImage img = label.grab().toImage();
    int dark = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y) dark += IsDark(Px(img, x, y));
    EXPECT_EQ(dark, 0);
}

// The label's own hint (its tool tip) shows where neither a link's target
// nor the whole text is shown: off the links, or with both kinds off.
TEST_F(Label, OwnHintShowsWhereNoLinkOrFullTextHintIs) {
    label.setToolTip("the label's hint");
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QPoint plain(390, 50);
    const struct {
        const char* Name;
        bool AnchorHint, ShowFull;
        QPoint At;
        const char* Shown;
    } cases[] = {
        {"no link or full hints", false, false, plain, "the label's hint"},
        {"off the links", true, false, plain, "the label's hint"},
        {"on a link", true, false, LinkPoint("num"), "42"},
        {"the whole text", false, true, plain, "mail gap num gap file web"},
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(e.Name);
        label.AnchorHint = e.AnchorHint;
        label.HintShowFull = e.ShowFull;
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, e.At, label.mapToGlobal(e.At));
        QApplication::sendEvent(&label, &help);
        EXPECT_EQ(QToolTip::text().toStdString(), e.Shown);
    }
    QToolTip::hideText();
}

// The label's own hint window goes when the mouse leaves the label.
TEST_F(Label, HTMLHintGoesWhenTheMouseLeaves) {
    label.HintShowFull = true;
    label.HTMLHint = true;
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    auto shownHints = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<THTMLHintWindow*>(w) && w->isVisible()) ++n;
        return n;
    };
    QHelpEvent help(QEvent::ToolTip, QPoint(390, 50), label.mapToGlobal(QPoint(390, 50)));
    QApplication::sendEvent(&label, &help);
    EXPECT_EQ(shownHints(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(shownHints(), 0);
}

// Sizing to the content follows the label's width: narrowed, it grows as
// tall as a label made that narrow; a height set by hand goes back to the
// content's.
TEST(LabelAutoSize, FollowsEveryResize) {
    const std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                             "fifteen sixteen";
    const auto made = [&](int width) {
        auto l = std::make_unique<TMarkupLabel>();
        l->resize(width, 20);
        l->SetHTMLText(text);
        l->SetAutoSizing(true);
        l->show();
        return l;
    };
    auto wide = made(400), narrow = made(120);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wide.get()));
    EXPECT_GT(narrow->height(), wide->height());
    wide->resize(120, wide->height());
    EXPECT_EQ(wide->height(), narrow->height()) << "narrowed from 400 to 120";
    const int h = narrow->height();
    narrow->setGeometry(narrow->x(), narrow->y(), 120, 60);
    EXPECT_EQ(narrow->height(), h) << "a height set by hand";
    wide->grab().save(QDir::temp().filePath("cb-grid-label-narrowed.png"));
    // Its last words are drawn: the bottom text line holds dark pixels.
    const QImage img = wide->grab().toImage();
    int dark = 0;
    for (int y = img.height() - 16; y < img.height() - 3; ++y)
        for (int x = 0; x < img.width(); ++x) dark += IsDark(Px(img, x, y));
    EXPECT_GT(dark, 0);
}

// A label that sizes itself to its text takes the text's size plus 6,
// whatever its frames take: its text runs on past frames wider than that.
// A click finds each link where it is drawn, on every line, sized by
// height, by width or both.
TEST(LabelAutoSize, LinksAreFoundWhereTheyAreDrawnInsideWideFrames) {
    const struct {
        const char* Name;
        TAutoSizeType Type;
        const char* Text;
    } cases[] = {
        {"vertical", asVertical, "<a href=\"1\">first</a><br><a href=\"2\">second</a>"},
        {"both", asBoth, "<a href=\"1\">first</a> <a href=\"2\">second</a>"},
        {"horizontal", asHorizontal, "<a href=\"1\">first</a> <a href=\"2\">second</a>"},
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(e.Name);
        TMarkupLabel l;
        l.resize(300, 2);
        l.Font().SetName("Arial");
        l.Font().SetSize(10);
        l.BevelOuter = bvRaised;
        l.BorderWidth = 3;  // 4 pixels of frames on each side
        l.SetHTMLText(e.Text);
        l.SetAutoSizeType(e.Type);
        l.SetAutoSizing(true);
        if (e.Type == asHorizontal) l.resize(l.width(), 200);
        cb::gfx::TCanvas c;
        c.Font().Assign(l.Font());
        const int gh = c.TextMetrics().Height;
        const TRect area = l.TextArea();
        ASSERT_EQ(area.Top, 4);
        const bool twoLines = e.Type == asVertical;
        const QPoint first(area.Left + 1 + c.TextWidth("fi"), area.Top + gh / 2);
        const QPoint second = twoLines ? QPoint(area.Left + 1 + c.TextWidth("se"), area.Top + gh + gh / 2)
                                       : QPoint(area.Left + 1 + c.TextWidth("first se"), area.Top + gh / 2);
        // Drawn there: the second link's pixels.
        const QImage img = l.grab().toImage();
        int ink = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -gh / 3; dy <= gh / 3; ++dy)
                ink += cb::gfx::GetBValue(Px(img, second.x() + dx, second.y() + dy)) > 150 &&
                       cb::gfx::GetRValue(Px(img, second.x() + dx, second.y() + dy)) < 100;
        EXPECT_GT(ink, 0);
        std::vector<std::string> clicked;
        l.OnAnchorClick = [&](TMarkupLabel*, const std::string& a) { clicked.push_back(a); };
        QTest::mouseClick(&l, Qt::LeftButton, {}, first);
        QTest::mouseClick(&l, Qt::LeftButton, {}, second);
        EXPECT_EQ(clicked, (std::vector<std::string>{"1", "2"}));
    }
}

// The frames: each bevel cut (space as raised), the border band in the
// label's colour, and the text inside all of them.
TEST(LabelFrames, BevelsBandAndTextArea) {
    TMarkupLabel l;
    l.resize(120, 40);
    l.Color = cb::gfx::clYellow;
    const QColor fill(255, 255, 0);
    l.SetHTMLText("MMMM");
    std::vector<QColor> corners;
    for (TBevelCut cut : {bvRaised, bvSpace, bvLowered}) {
        l.BevelOuter = cut;
        l.Changed();
        corners.push_back(l.grab().toImage().pixelColor(0, 0));
        EXPECT_NE(corners.back(), fill) << "cut " << int(cut) << " draws its edge";
    }
    EXPECT_EQ(corners[1], corners[0]) << "space is drawn as raised";
    EXPECT_NE(corners[2], corners[0]);
    l.BevelOuter = bvRaised;
    l.BevelWidth = 2;
    l.BorderWidth = 3;
    l.BevelInner = bvLowered;
    l.Changed();
    EXPECT_EQ(l.TextArea(), (TRect{7, 7, 113, 33}));
    const QImage img = l.grab().toImage();
    // The band, between the bevels, in the label's colour.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(img.pixelColor(60, i), fill) << "band row " << i;
    // No text before the text area's left edge.
    int dark = 0;
    for (int x = 0; x < 9; ++x)
        for (int y = 9; y < 30; ++y) dark += IsDark(Px(img, x, y));
    EXPECT_EQ(dark, 0);
}

// Frame widths at the ends of an int: each is held to half the label, so
// the text area stays inside the label and a paint draws a few lines, not
// one per unit of the width.
TEST(LabelFrames, WidthsAtTheEndsOfAnInt) {
    const int widths[] = {INT_MIN, -1, 0, 1, 7, 20000000, INT_MAX};
    for (int bevel : widths)
        for (int border : widths)
            for (bool single : {false, true}) {
                TMarkupLabel l;
                l.resize(60, 30);
                l.SetHTMLText("Total");
                l.BevelOuter = bvRaised;
                l.BevelInner = bvLowered;
                l.BevelWidth = bevel;
                l.BorderWidth = border;
                l.BorderSingle = single;
                l.Changed();
                const TRect a = l.TextArea();
                const std::string at = "bevel " + std::to_string(bevel) + " border " + std::to_string(border) +
                                       " single " + std::to_string(single);
                EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Left <= a.Right && a.Top <= a.Bottom && a.Right <= 60 &&
                            a.Bottom <= 30)
                    << at;
                EXPECT_FALSE(l.grab().toImage().isNull()) << at;
                EXPECT_TRUE(l.LinkAt(30, 15).empty()) << at;
            }
}

// Each of the label's events with a handler that frees the label, or the
// window that owns it, driven as the mouse and the hint drive them. The
// label goes once Qt is done with it; faults show under the sanitizers.
TEST(LabelFreedFromItsEvents, EveryEventMayFreeTheLabelOrItsWindow) {
    enum TVictim {
        vLabel,
        vWindow
    };
    enum TEventKind {
        eMouseDown,
        eAnchorClick,
        eAnchorEnter,
        eAnchorExit,
        eAnchorHint,
        eMouseEnter,
        eMouseLeave,
        eMouseUp,
        eMouseMove,
        eClick,
        eDblClick
    };
    const char* const kinds[] = {"OnMouseDown",  "OnAnchorClick", "OnAnchorEnter", "OnAnchorExit",
                                 "OnAnchorHint", "OnMouseEnter",  "OnMouseLeave",  "OnMouseUp",
                                 "OnMouseMove",  "OnClick",       "OnDblClick"};
    for (TEventKind kind : {eMouseDown, eAnchorClick, eAnchorEnter, eAnchorExit, eAnchorHint, eMouseEnter, eMouseLeave,
                            eMouseUp, eMouseMove, eClick, eDblClick})
        for (TVictim victim : {vLabel, vWindow}) {
            SCOPED_TRACE(std::string(kinds[kind]) + (victim == vLabel ? " frees the label" : " frees its window"));
            auto window = std::make_unique<QWidget>();
            window->resize(300, 60);
            QPointer<TMarkupLabel> label = new TMarkupLabel(window.get());
            label->resize(300, 60);
            label->Font().SetName("Arial");
            label->Font().SetSize(10);
            label->SetHTMLText("<a href=\"42\">link</a> plain text");
            label->SetHover(true);
            label->AnchorHint = true;
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            cb::gfx::TCanvas c;
            c.Font().Assign(label->Font());
            const QPoint onLink(1 + c.TextWidth("link") / 2, c.TextMetrics().Height / 2);
            const QPoint offLink(250, 50);
            int calls = 0;
            const auto move = [&](QPoint at) {
                QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(label->mapToGlobal(at)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(label, &e);
            };
            const auto free = [&] {
                ++calls;
                if (victim == vLabel)
                    delete label.data();
                else
                    window.reset();
            };
            switch (kind) {
            case eMouseDown:
                label->OnMouseDown = [&](TMarkupLabel*, int, int) { free(); };
                QTest::mouseClick(label, Qt::LeftButton, {}, onLink);
                break;
            case eAnchorClick:
                label->OnAnchorClick = [&](TMarkupLabel*, const std::string&) { free(); };
                QTest::mouseClick(label, Qt::LeftButton, {}, onLink);
                break;
            case eAnchorEnter:
                label->OnAnchorEnter = [&](TMarkupLabel*, const std::string&) { free(); };
                move(onLink);
                break;
            case eAnchorExit:
                label->OnAnchorExit = [&](TMarkupLabel*, const std::string&) { free(); };
                move(onLink);
                if (label) move(offLink);
                break;
            case eAnchorHint: {
                label->OnAnchorHint = [&](TMarkupLabel*, std::string&) { free(); };
                QHelpEvent help(QEvent::ToolTip, onLink, label->mapToGlobal(onLink));
                QApplication::sendEvent(label, &help);
                break;
            }
            case eMouseEnter: {
                label->OnMouseEnter = [&](TMarkupLabel*) { free(); };
                QEnterEvent enter{QPointF(onLink), QPointF(onLink), QPointF(label->mapToGlobal(onLink))};
                QApplication::sendEvent(label, &enter);
                break;
            }
            case eMouseLeave: {
                label->OnMouseLeave = [&](TMarkupLabel*) { free(); };
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(label, &leave);
                break;
            }
            case eMouseUp:
                label->OnMouseUp = [&](TMarkupLabel*, int, int) { free(); };
                QTest::mouseClick(label, Qt::LeftButton, {}, onLink);
                break;
            case eMouseMove:
                label->OnMouseMove = [&](TMarkupLabel*, int, int) { free(); };
                move(onLink);
                break;
            case eClick:
                // The up that would follow the click is not told.
                label->OnClick = [&](TMarkupLabel*) { free(); };
                label->OnMouseUp = [&](TMarkupLabel*, int, int) { ++calls; };
                QTest::mouseClick(label, Qt::LeftButton, {}, onLink);
                break;
            case eDblClick: {
                // Nor the down of the double click's press.
                label->OnDblClick = [&](TMarkupLabel*) { free(); };
                QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(onLink), QPointF(label->mapToGlobal(onLink)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                label->OnMouseDown = [&](TMarkupLabel*, int, int) { ++calls; };
                QApplication::sendEvent(label, &dbl);
                break;
            }
            }
            EXPECT_EQ(calls, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(label.isNull());
        }
}

// A change of the label's image list repaints it.
TEST(LabelImages, AChangeOfTheListRepaints) {
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Count;
            return false;
        }
    } paints;
    TMarkupLabel l;
    l.resize(100, 30);
    l.SetHTMLText("<img src=\"IDX:0\">");
    auto list = std::make_unique<TGridImageList>(16, 16);
    l.Images = list.get();
    l.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
    QCoreApplication::processEvents();
    l.installEventFilter(&paints);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    list->Add(red);
    QCoreApplication::processEvents();
    EXPECT_GE(paints.Count, 1);
    const QImage shot = l.grab().toImage();
    EXPECT_EQ(shot.pixelColor(8, 8), QColor(Qt::red));
    list.reset();
    EXPECT_EQ(l.Images, nullptr);
}

TEST(HintWindow, SizeAndPlacementOnTheScreen) {
    THTMLHintWindow hint;
    const TRect m = hint.CalcHintRect(THTMLHintWindow::kMaxHintWidth, "short <b>hint</b>");
    EXPECT_GT(m.Right, 0);
    const TRect screen{0, 0, 1000, 800};
    const struct {
        TRect At;
        TRect Want;
    } cases[] = {
        {{100, 100, 100, 100}, {100, 100, 100 + 50 + 16, 100 + 20 + 4}},
        {{990, 100, 990, 100}, {1000 - 66 - 2, 100, 1000 - 2, 124}},  // right edge
        {{100, 790, 100, 790}, {100, 800 - 24 - 2, 166, 800 - 2}},    // bottom edge
        {{-40, -30, -40, -30}, {0, 0, 66, 24}},                       // left and top edges
    };
    for (const auto& c : cases) {
        const TRect r = THTMLHintWindow::PlaceHint(c.At, 50, 20, screen);
        EXPECT_EQ(r.Left, c.Want.Left);
        EXPECT_EQ(r.Top, c.Want.Top);
        EXPECT_EQ(r.Right, c.Want.Right);
        EXPECT_EQ(r.Bottom, c.Want.Bottom);
    }

    TExtStringGrid grid;
    EXPECT_EQ(&grid.HintWindow(), &grid.HintWindow());  // one per grid

    hint.ActivateHint({10, 10, 10, 10}, "one short line");
    EXPECT_EQ(hint.width(), hint.TextWidth() + 16);
    EXPECT_EQ(hint.height(), hint.TextHeight() + 4);

    // A long hint wraps when measured and is painted with the same lines:
    // every line's text is visible, none cut by an ellipsis.
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "wordy ";
    hint.ActivateHint({0, 0, 0, 0}, longText);
    EXPECT_LE(hint.width(), THTMLHintWindow::kMaxHintWidth + 16);
    EXPECT_GT(hint.TextHeight(), THTMLHintWindow::kMaxHintWidth / 100);
    QImage img = hint.grab().toImage();
    int lastInkRow = -1;
    for (int y = 0; y < img.height() - 2; ++y)
        for (int x = 4; x < img.width() - 4; ++x)
            if (IsDark(Px(img, x, y))) lastInkRow = y;
    EXPECT_GT(lastInkRow, hint.TextHeight() / 2);  // more than the first line is drawn
}

// Light along the left and top, dark along the bottom and the right up to
// and with the top-right corner.
TEST(HintWindow, FrameIsLightTopLeftAndDarkBottomRight) {
    THTMLHintWindow hint;
    hint.SetColor(cb::gfx::clWhite);
    hint.ActivateHint({10, 10, 10, 10}, "a hint");
    const QImage img = hint.grab().toImage();
    const int w = img.width(), h = img.height();
    const TColor light = cb::gfx::ColorToRGB(cb::gfx::cl3DLight);
    const TColor dark = cb::gfx::ColorToRGB(cb::gfx::cl3DDkShadow);
    ASSERT_NE(light, dark);
    const struct {
        const char* Where;
        int X, Y;
        TColor Want;
    } cases[] = {
        {"top-left", 0, 0, light},
        {"left", 0, h / 2, light},
        {"left, two above the bottom", 0, h - 3, light},
        {"top", w / 2, 0, light},
        {"bottom-left", 0, h - 1, dark},
        {"bottom", w / 2, h - 1, dark},
        {"bottom-right", w - 1, h - 1, dark},
        {"right", w - 1, h / 2, dark},
        {"top-right", w - 1, 0, dark},
    };
    for (const auto& c : cases) EXPECT_EQ(Px(img, c.X, c.Y), c.Want) << c.Where;
}

}  // namespace

#include "MarkupLabelTest.moc"
