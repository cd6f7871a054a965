// The mark-up's doors at the ends of what they accept: the renderer's inputs
// and tag attributes, the in-cell controls, the pictures, the label and the
// hint window, each driven with extreme numbers and hostile texts and then
// drawn, measured and hit-tested.
#include "grid/markup/HTMLControls.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/HTMLPicture.h"
#include "grid/markup/MarkupLabel.h"
#include "grid/markup/MarkupRenderer.h"
#include "tests/grid/GridTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

const int kInts[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 1000000, INT_MAX - 1, INT_MAX};
const char* const kIntTexts[] = {"-2147483648", "-1", "0", "1", "2147483647", "99999999999999999999", "", "x", "12px"};
const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           -1.0,
                           0.0,
                           1e300};

struct Canvas : TImageCanvas {
    Canvas() : TImageCanvas(300, 120) {}
    int Gh() { return C.TextMetrics().Height; }
};

// A picture of w x h in one colour.
std::vector<uint8_t> Bmp(int w, int h, Qt::GlobalColor color) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

// Every tag that takes a number, with each number as its value; the
// renderer's own inputs at their ends. Everything is drawn, measured and
// hit-tested (at a point inside and at the ends), and every result stays
// a rectangle that a caller can use.
TEST(MarkupDoors, RendererTagsAndInputsAtTheEnds) {
    Canvas c;
    TPictureContainer box;
    box.Add("pic").Picture.LoadFromBytes(Bmp(3, 2, Qt::red));
    THTMLPictureCache cache;
    const std::vector<std::string> forms = {
        "<img src=\"pic\" width=\"%\" height=\"%\">a",
        "<a href=\"t\"><img src=\"pic\" width=\"%\" height=\"%\" alt=\"pic\"></a><img src=\"pic\" width=\"%\" "
        "height=\"%\"><img src=\"pic\" width=\"%\" height=\"%\">",
        "<img src=\"IDX:%\"><img src=\"SSYS:%\"><img src=\"LSYS:%\">",
        "<p indent=\"%\" align=\"right\">right <a href=\"x\">link</a></p>",
        "<p indent=\"%\" align=\"center\">centre</p><p indent=\"%\">again",
        "<ind x=\"%\">a<ind x=\"%\">b<ind x=\"%\">c",
        "<font size=\"%\">sized</font> <font size=%>bare</font>",
        "<r a=\"%\">turned</r> text",
        "<control type=\"EDIT\" id=\"e\" value=\"v\" width=\"%\"><control type=\"BUTTON\" id=\"b\" value=\"Go\" "
        "width=\"%\"><control type=\"COMBO\" id=\"c\" value=\"v\" width=\"%\">",
        "<control type=\"NOSUCH\" id=\"n\" width=\"%\">x",
        "<ul><li>one<ul><li>two</ul></ul></ul></ul><li>%",
    };
    const std::string texts[] = {
        "",
        "<",
        "<<<<>>>>",
        "</",
        "<a href=\"",
        "<a href=\"x\">open link never closed",
        "&amp;amp;&lt;&gt;&nbsp;&NBSP;&euro;&",
        "<body bgcolor=\"#zzzzzz\" background=\"pic\"><p bgcolor=\"nosuch\">x</p><font color=\"#\" bgcolor=\"\">y",
        std::string(20000, 'w'),
        std::string(5000, ' ') + "<br>",
        "<e>error " + std::string(3000, 'e') + "</e>",
        "<sub><sup><sh><hi><z><bl>mixed</u></s></i></b></f></h></z></r></e>",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    for (const std::string& form : forms)
        for (const char* v : kIntTexts) {
            std::string t;
            for (char ch : form)
                if (ch == '%')
                    t += v;
                else
                    t += ch;
            all.push_back(t);
        }
    const cb::gfx::TRect rects[] = {{0, 0, 300, 120},
                                    {0, 0, 0, 0},
                                    {200, 100, 10, 10},
                                    {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2},
                                    {-5, -5, 40, 30}};
    for (const std::string& text : all)
        for (const cb::gfx::TRect& rect : rects)
            for (int pass = 0; pass < 3; ++pass) {
                THTMLRenderInput in;
                in.Rect = rect;
                in.Container = &box;
                in.Cache = &cache;
                in.MeasureOnly = pass == 1;
                in.HitTestOnly = pass == 2;
                in.WordWrap = (pass + int(text.size())) % 2 == 0;
                in.Point = {10, 8};
                THTMLRenderResult out;
                RenderHTML(c.C, text, in, out);
                const std::string at = "text \"" + text.substr(0, 80) + "\" pass " + std::to_string(pass);
                EXPECT_GE(out.Width, 0) << at;
                EXPECT_GT(out.Height, 0) << at;
                EXPECT_GE(out.LinkCount, 0) << at;
                EXPECT_TRUE(out.HitLink == -1 || (out.HitLink >= 1 && out.HitLink <= out.LinkCount)) << at;
            }

    // The inputs that are numbers, each at its ends, with a text that uses
    // them all: links (focus, hover), shadow, pictures when printing.
    const std::string text = "<sh>shadow</sh> <a href=\"1\">one</a> <a href=\"2\"><img src=\"pic\"></a> "
                             "<img src=\"IDX:0\"><control type=\"RADIO\" id=\"r\" value=\"TRUE\" width=\"9\">";
    for (int n : kInts) {
        THTMLRenderInput in;
        in.Rect = {0, 0, 300, 120};
        in.Container = &box;
        in.FocusLink = n;
        in.HoverLink = n;
        in.HoverOnly = n % 2 == 0;
        in.ShadowOffset = n;
        in.Point = {n, n};
        in.MouseDown = true;
        THTMLRenderResult out;
        RenderHTML(c.C, text, in, out);
        EXPECT_EQ(out.LinkCount, 2) << n;
        EXPECT_EQ(out.PlainText, "shadow one  ") << n;
    }
    for (double scale : kDoubles) {
        THTMLRenderInput in;
        in.Rect = {0, 0, 300, 120};
        in.Container = &box;
        in.Printing = true;
        in.PrintScale = scale;
        THTMLRenderResult out;
        RenderHTML(c.C, text + "<img src=\"SSYS:0\">", in, out);
        EXPECT_GT(out.Height, 0) << scale;
        in.MeasureOnly = true;
        RenderHTML(c.C, text, in, out);
        EXPECT_GE(out.Width, 0) << scale;
    }
}

// A picture inside a link changes to its ALT picture while the point lies
// over it; a picture outside any link keeps its own.
TEST(MarkupDoors, AltPictureOnlyForAPictureInALink) {
    TPictureContainer box;
    box.Add("red").Picture.LoadFromBytes(Bmp(10, 10, Qt::red));
    box.Add("blue").Picture.LoadFromBytes(Bmp(10, 10, Qt::blue));
    const struct {
        const char* Text;
        bool Alt;
        bool AfterLink;  // the picture follows a link's "l"
    } cases[] = {
        {"<a href=\"x\"><img src=\"red\" alt=\"blue\"></a>", true, false},
        {"<img src=\"red\" alt=\"blue\">", false, false},
        {"<a href=\"x\">l</a><img src=\"red\" alt=\"blue\">", false, true},
    };
    for (const auto& e : cases) {
        Canvas c;
        const int x = 1 + (e.AfterLink ? c.C.TextWidth("l") : 0);
        THTMLRenderInput in;
        in.Rect = {0, 0, 300, 120};
        in.Container = &box;
        in.Point = {x + 5, 5};
        THTMLRenderResult out;
        RenderHTML(c.C, e.Text, in, out);
        EXPECT_EQ(Px(c.Image, x + 5, 5), e.Alt ? 0xFF0000u : 0x0000FFu) << e.Text;
        // Away from the picture, the picture is its own.
        c.Image.fill(Qt::white);
        in.Point = {200, 100};
        RenderHTML(c.C, e.Text, in, out);
        EXPECT_EQ(Px(c.Image, x + 5, 5), 0x0000FFu) << e.Text;
    }
}

// In-cell controls: WIDTH at the ends of an int and as no number, every
// type, drawn and hit-tested; rewriting keeps the text whole.
TEST(MarkupDoors, ControlsAtTheEnds) {
    Canvas c;
    for (const char* type : {"EDIT", "COMBO", "CHECK", "RADIO", "BUTTON", "other", ""})
        for (const char* width : kIntTexts) {
            const std::string tag =
                std::string("<control type=\"") + type + "\" id=\"k\" value=\"TRUE\" width=\"" + width + "\">";
            const std::string at = std::string(type) + " width " + width;
            for (int x : {0, 5, 60, 299, INT_MAX, INT_MIN}) {
                THTMLRenderInput in;
                in.Rect = {0, 0, 300, 120};
                in.Point = {x, 8};
                THTMLRenderResult out;
                RenderHTML(c.C, tag + "after", in, out);
                EXPECT_GE(out.Width, 0) << at;
                if (out.Hit) {
                    EXPECT_EQ(out.HitTarget, "ctrl") << at;
                    EXPECT_EQ(out.ControlID, "k") << at;
                    EXPECT_LT(out.ControlRect.Left, out.ControlRect.Right) << at;
                }
                in.HitTestOnly = true;
                RenderHTML(c.C, tag, in, out);
            }
            std::string text = "a" + tag + "b" + tag;
            ASSERT_TRUE(SetHTMLControlValue(text, "k", std::string(10000, '<'))) << at;
            const THTMLControlTag back = ParseHTMLControlTag(text.substr(1, text.find('>', 1)));
            EXPECT_EQ(back.Value, std::string(10000, '<')) << at;
            EXPECT_EQ(back.Width, width) << at;
            EXPECT_EQ(text.substr(text.size() - tag.size() - 1), "b" + tag) << at;
        }
    std::string none = "<control type=\"EDIT\" id=\"a\" width=\"5\"";
    EXPECT_FALSE(SetHTMLControlValue(none, "a", "v"));  // never closed: not a tag
    EXPECT_EQ(none, "<control type=\"EDIT\" id=\"a\" width=\"5\"");
}

// Pictures: the frame at the ends of an int, bytes that are no picture or
// a GIF whose frames lie, stretched into rectangles at the ends.
TEST(MarkupDoors, PicturesAtTheEnds) {
    // A GIF header that claims a huge screen, with frame marks and no data.
    std::vector<uint8_t> liar = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        const uint8_t frame[] = {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0, 0x2C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        liar.insert(liar.end(), std::begin(frame), std::end(frame));
    }
    const std::vector<std::vector<uint8_t>> datas = {{}, {'G', 'I', 'F', '8'}, liar, Bmp(4, 3, Qt::green)};
    for (const auto& data : datas)
        for (int frame : kInts) {
            THTMLPicture p;
            try {
                p.LoadFromBytes(data);
            } catch (const std::exception&) {
                EXPECT_TRUE(p.Empty());
            }
            p.SetFrame(frame);
            EXPECT_GE(p.Width(), 0);
            EXPECT_GE(p.AnimationWidth(), 0);
            Canvas c;
            for (bool stretch : {false, true}) {
                p.Stretch = stretch;
                p.Draw(c.C, {0, 0, 300, 120});
                p.Draw(c.C, {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2});
                p.Draw(c.C, {50, 50, 0, 0});
            }
        }
    THTMLPicture p;
    p.LoadFromAddress("");
    p.LoadFromAddress("FILE://");
    p.LoadFromAddress("RES://");
    p.LoadFromAddress("http://" + std::string(100000, 'x'));
    EXPECT_TRUE(p.Empty());
    p.Assign(nullptr);
    p.Assign(&p);
    EXPECT_TRUE(p.Empty());
}

// The label's numbers at their ends: shadow offset, colours, frames and
// every alignment, drawn, hit-tested and sized.
TEST(MarkupDoors, LabelAtTheEnds) {
    for (int n : kInts) {
        TMarkupLabel l;
        l.resize(120, 50);
        l.SetHTMLText("<sh>shadow</sh> <a href=\"x\">link</a> <img src=\"IDX:" + std::to_string(n) + "\">");
        l.ShadowOffset = n;
        l.ShadowColor = cb::gfx::TColor(n);
        l.HoverColor = cb::gfx::TColor(n);
        l.HoverFontColor = cb::gfx::TColor(n);
        l.SetURLColor(cb::gfx::TColor(n));
        l.BevelOuter = bvRaised;
        l.BorderWidth = n;
        l.BorderSingle = true;
        l.SetHover(true);
        for (TVAlignment v : {vtaTop, vtaCenter, vtaBottom}) {
            l.SetVAlignment(v);
            l.Changed();
            EXPECT_FALSE(l.grab().toImage().isNull()) << n;
            l.LinkAt(n, n);
            l.HintText(60, 25);
        }
        l.SetAutoSizeType(asBoth);
        l.SetAutoSizing(true);
        EXPECT_GE(l.width(), 6) << n;
        EXPECT_GE(l.height(), 6) << n;
        l.grab();
    }
    TMarkupLabel big;
    big.resize(50, 20);
    big.SetHTMLText(std::string(200000, 'w') + "<a href=\"x\">y</a>");
    big.SetEllipsis(true);
    big.grab();
    EXPECT_TRUE(big.LinkAt(25, 10).empty());
}

// Bottom and centre alignment place the text inside the frames: with a
// single border, the last of two lines still shows and can be clicked.
TEST(MarkupDoors, LabelAlignsTheTextInsideItsFrames) {
    TMarkupLabel l;
    l.Font().SetName("Arial");
    l.Font().SetSize(10);
    l.Color = cb::gfx::clWhite;
    l.SetHTMLText("<a href=\"1\">first</a><br><a href=\"2\">second</a>");
    l.BorderWidth = 4;
    l.BorderSingle = true;
    cb::gfx::TCanvas c;
    c.Font().Assign(l.Font());
    const int gh = c.TextMetrics().Height;
    l.resize(200, 2 * gh + 40);
    l.Changed();
    const TRect area = l.TextArea();
    ASSERT_EQ(area.Top, 8);
    const int x = area.Left + 1 + c.TextWidth("se");
    const struct {
        TVAlignment Align;
        int Top;  // of the text
    } cases[] = {{vtaTop, area.Top},
                 {vtaCenter, area.Top + (area.Bottom - area.Top - 2 * gh) / 2},
                 {vtaBottom, area.Bottom - 2 * gh}};
    for (const auto& e : cases) {
        l.SetVAlignment(e.Align);
        EXPECT_EQ(l.LinkAt(x, e.Top + gh / 2), "1") << int(e.Align);
        EXPECT_EQ(l.LinkAt(x, e.Top + gh + gh / 2), "2") << int(e.Align);
    }
}

// A transparent label leaves its parent's background where it has no text.
TEST(MarkupDoors, TransparentLabelShowsItsParent) {
    QWidget parent;
    parent.resize(200, 60);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::red);
    parent.setPalette(pal);
    TMarkupLabel l(&parent);
    l.setGeometry(10, 10, 150, 40);
    l.Color = cb::gfx::clWhite;
    l.SetHTMLText("x");
    for (bool transparent : {false, true}) {
        l.Transparent = transparent;
        l.update();
        const QImage img = parent.grab().toImage();
        EXPECT_EQ(Px(img, 140, 40), transparent ? cb::gfx::clRed : cb::gfx::clWhite) << transparent;
    }
}

// Blinking text in its off phase shows nothing of itself, also where what
// lies behind it is not the canvas's background colour (a picture, the
// parent of a transparent label); a background given to it still shows.
TEST(MarkupDoors, BlinkingTextIsHiddenOverWhatLiesBehind) {
    const auto count = [](const QImage& img, TRect r, cb::gfx::TColor color) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += Px(img, x, y) == color;
        return n;
    };
    for (bool phase : {false, true}) {
        SCOPED_TRACE(phase ? "on" : "off");
        Canvas c;
        c.Image.fill(Qt::red);  // a picture behind the text
        c.C.Brush().SetColor(cb::gfx::clWhite);
        THTMLRenderInput in;
        in.Rect = {0, 0, 300, 120};
        in.BlinkPhase = phase;
        THTMLRenderResult out;
        RenderHTML(c.C, "<blink>MMMM</blink><br><font bgcolor=\"clYellow\"><blink>MMMM</blink></font>", in, out);
        const int gh = c.Gh();
        int ink = 0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < 300; ++x) ink += Px(c.Image, x, y) != cb::gfx::clRed;
        EXPECT_EQ(ink > 0, phase) << "the first line";
        EXPECT_GT(count(c.Image, {0, gh, 300, 2 * gh}, cb::gfx::clYellow), 0) << "its background";
        EXPECT_EQ(count(c.Image, {0, gh, 300, 2 * gh}, cb::gfx::clWhite), 0) << "the second line";
    }
    QWidget parent;
    parent.resize(200, 60);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::red);
    parent.setPalette(pal);
    TMarkupLabel l(&parent);
    l.setGeometry(10, 10, 150, 40);
    l.Color = cb::gfx::clWhite;
    l.Transparent = true;
    l.SetHTMLText("<blink>MMMMMMMM</blink>");
    EXPECT_EQ(count(parent.grab().toImage(), {0, 0, 200, 60}, cb::gfx::clRed), 200 * 60);
}

// With link hints on, a point off every link shows the whole mark-up in
// the mark-up hint window when the label asks for mark-up hints.
TEST(MarkupDoors, LabelShowsTheMarkupHintOffItsLinks) {
    TMarkupLabel l;
    l.resize(300, 40);
    l.SetHTMLText("<b>plain</b> words <a href=\"target\">link</a>");
    l.AnchorHint = true;
    l.HintShowFull = true;
    l.HTMLHint = true;
    l.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
    auto shown = [] {
        std::vector<std::string> captions;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = dynamic_cast<THTMLHintWindow*>(w); h && h->isVisible()) captions.push_back(h->Caption());
        return captions;
    };
    QHelpEvent help(QEvent::ToolTip, QPoint(290, 35), l.mapToGlobal(QPoint(290, 35)));
    QApplication::sendEvent(&l, &help);
    EXPECT_EQ(shown(), std::vector<std::string>{l.HTMLText()});
    bool markup = true;
    EXPECT_EQ(l.HintText(290, 35, &markup), l.HTMLText());
    EXPECT_TRUE(markup);
    l.HTMLHint = false;
    EXPECT_EQ(l.HintText(290, 35, &markup), "plain words link");
    EXPECT_FALSE(markup);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&l, &leave);
    EXPECT_TRUE(shown().empty());
}

// The hint window at the ends: rectangles at the ends of an int, widths
// to measure in, texts empty and huge; it stays on the screen.
TEST(MarkupDoors, HintWindowAtTheEnds) {
    THTMLHintWindow hint;
    const TRect screen{0, 0, 1024, 768};
    for (int n : kInts) {
        const TRect r = THTMLHintWindow::PlaceHint({n, n, n, n}, 100, 20, screen);
        EXPECT_EQ(r.Right - r.Left, 116) << n;
        EXPECT_EQ(r.Bottom - r.Top, 24) << n;
        EXPECT_TRUE(r.Left >= 0 && r.Right <= 1024 && r.Top >= 0 && r.Bottom <= 768) << n;
        const TRect m = hint.CalcHintRect(n, "some <b>hint</b> text");
        EXPECT_TRUE(m.Right >= 0 && m.Bottom > 0) << n;
        hint.ActivateHint({n, n, n, n}, n % 2 ? "" : "a <b>hint</b> " + std::string(5000, 'h'));
        EXPECT_GT(hint.width(), 0) << n;
        hint.grab();
    }
    // A text wider than the screen is held to it.
    const TRect wide = THTMLHintWindow::PlaceHint({10, 10, 10, 10}, 5000, 20, screen);
    EXPECT_GE(wide.Left, 0);
    hint.hide();
}

// Blinking text in a hint is never shown (the hint paints in the off
// phase); the text around it is.
TEST(MarkupDoors, HintWindowHidesBlinkingText) {
    THTMLHintWindow hint;
    auto ink = [&](const std::string& text) {
        hint.ActivateHint({10, 10, 10, 10}, text);
        const QImage img = hint.grab().toImage();
        int dark = 0;
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x) dark += IsDark(Px(img, x, y));
        return dark;
    };
    EXPECT_EQ(ink("<blink>MMMMMMMM</blink>"), 0);
    EXPECT_GT(ink("MMMMMMMM"), 0);
    hint.hide();
}

}  // namespace

namespace {

// What each tag that draws does, seen in the pixels: where ink lands and in
// which colours.
struct Drawn {
    Canvas C;
    explicit Drawn(const std::string& text, int width = 300, bool wrap = true) {
        THTMLRenderInput in;
        in.Rect = {0, 0, width, 120};
        in.WordWrap = wrap;
        in.ShadowColor = cb::gfx::clRed;
        in.FocusLink = 0;
        RenderHTML(C.C, text, in, Out);
    }
    THTMLRenderResult Out;
    // Bounding box of the pixels for which pick is true (Left > Right when none).
    template <class F>
    TRect Box(F pick) const {
        TRect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < C.Image.height(); ++y)
            for (int x = 0; x < C.Image.width(); ++x)
                if (pick(Px(C.Image, x, y)))
                    b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1), std::max(b.Bottom, y + 1)};
        return b;
    }
    TRect Ink() const {
        return Box([](cb::gfx::TColor p) { return p != 0xFFFFFFu; });
    }
    int Count(cb::gfx::TColor color) const {
        int n = 0;
        for (int y = 0; y < C.Image.height(); ++y)
            for (int x = 0; x < C.Image.width(); ++x) n += Px(C.Image, x, y) == color;
        return n;
    }
};

bool IsRedish(cb::gfx::TColor p) {
    return cb::gfx::GetRValue(p) > 180 && cb::gfx::GetGValue(p) < 100 && cb::gfx::GetBValue(p) < 100;
}

TEST(MarkupDoors, DrawingTagsTakeTheirEffect) {
    const int gh = Canvas().Gh();
    const int mm = Canvas().C.TextWidth("MM");
    // Paragraph alignment and indent move the line; INDENT and IN move the pen.
    EXPECT_GE(Drawn("<p align=\"right\">MM").Ink().Left, 300 - mm - 2);
    const int centre = Drawn("<p align=\"center\">MM").Ink().Left;
    EXPECT_NEAR(centre, 1 + (299 - mm) / 2, 3);
    EXPECT_GE(Drawn("<p indent=\"50\">MM").Ink().Left, 51);
    EXPECT_GE(Drawn("a<in x=\"80\">MM").Box([](cb::gfx::TColor p) { return p != 0xFFFFFFu; }).Right, 81 + mm - 2);
    EXPECT_EQ(Drawn("a<in x=\"80\">MM").Out.Width, 80 + mm);
    // A rule: a black line across the rectangle below the line.
    const TRect rule = Drawn("a<hr>b").Box([](cb::gfx::TColor p) { return p == 0u; });
    EXPECT_GE(rule.Right - rule.Left, 290);
    // Subscript and superscript make room below and above the line.
    EXPECT_GT(Drawn("x<sub>2</sub>").Out.Height, gh);
    EXPECT_GT(Drawn("x<sup>2</sup>").Out.Height, gh);
    // Error marking draws red under the text; a shadow in the shadow colour.
    EXPECT_GT(Drawn("<e>wrong</e>").Box(IsRedish).Right, 10);
    EXPECT_LT(Drawn("wrong").Box(IsRedish).Right, 0);
    EXPECT_GT(Drawn("<sh>MMMM</sh>").Box(IsRedish).Right, 10);
    // Highlight: the text on the highlight colour; the body's colour fills
    // the rectangle.
    const cb::gfx::TColor hi = cb::gfx::ColorToRGB(cb::gfx::clHighlight);
    EXPECT_GT(Drawn("<hi>MMMM</hi>").Count(hi), 20);
    EXPECT_EQ(Drawn("<body bgcolor=\"clYellow\">x").Count(cb::gfx::clYellow) > 300 * 100, true);
    // Turned text stands upright: taller than wide.
    const TRect turned = Drawn("<br><br><br><br><r a=\"90\">MMMMMMMM</r>").Ink();
    EXPECT_GT(turned.Bottom - turned.Top, turned.Right - turned.Left);
    // The list's closing tag at level 0 turns underline off; inside a list
    // it closes the list.
    const auto underlineRow = [](const Drawn& d, int from, int to) {
        int best = 0;
        for (int y = 0; y < d.C.Image.height(); ++y) {
            int n = 0;
            for (int x = from; x < to; ++x) n += IsDark(Px(d.C.Image, x, y));
            best = std::max(best, n);
        }
        return best;
    };
    const Drawn off("<u>iiii</ul>iiii");
    const int half = Canvas().C.TextWidth("iiii");
    EXPECT_GE(underlineRow(off, 2, half - 1), (half - 3) * 3 / 4);
    EXPECT_LT(underlineRow(off, half + 3, 2 * half - 1), half / 2);
    // Bullets: one per item, the second level indented.
    const TRect items = Drawn("<ul><li>a<ul><li>b</ul></ul>").Ink();
    EXPECT_GE(items.Bottom - items.Top, gh + 2);
    // The focused link gets a focus rectangle around it.
    EXPECT_GT(Drawn("<a href=\"x\">link</a>").Ink().Bottom, Drawn("link").Ink().Bottom);
}

// A line is placed by its alignment without its trailing blank: right
// aligned lines end at the right edge and centred ones stand in the middle,
// whether the blank was typed or the line wrapped there.
TEST(MarkupDoors, AlignedLinesArePlacedWithoutTheirTrailingBlank) {
    const int gh = Canvas().Gh();
    // Leftmost and rightmost dark pixel of the text line starting at top.
    const auto ink = [gh](const Drawn& d, int top) {
        TRect r{INT_MAX, top, -1, top + gh};
        for (int y = top; y < top + gh; ++y)
            for (int x = 0; x < d.C.Image.width(); ++x)
                if (IsDark(Px(d.C.Image, x, y))) r.Left = std::min(r.Left, x), r.Right = std::max(r.Right, x);
        return r;
    };
    for (const char* align : {"right", "center"}) {
        SCOPED_TRACE(align);
        const std::string p = std::string("<p align=\"") + align + "\">";
        const TRect bare = ink(Drawn(p + "MM"), 0);
        ASSERT_GE(bare.Right, 0);
        EXPECT_EQ(ink(Drawn(p + "MM "), 0), bare) << "a typed blank";
        EXPECT_EQ(ink(Drawn(p + "MM ", 300, false), 0), bare) << "a typed blank, not wrapping";
        // Wrapped after a blank: both lines alike.
        const int width = Canvas().C.TextWidth("MM M") + 2;
        const Drawn wrapped(p + "MM MM", width);
        const TRect first = ink(wrapped, 0), second = ink(wrapped, gh);
        EXPECT_EQ(first.Left, second.Left);
        EXPECT_EQ(first.Right, second.Right);
    }
}

}  // namespace
