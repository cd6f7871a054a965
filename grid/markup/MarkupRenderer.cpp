// The mark-up renderer. Each line is laid out twice from the same starting
// state: the first pass measures and decides where the line ends, the second
// draws (or hit-tests) the line placed by its alignment.
//
// The pieces: the tokenizer (MarkupTokens.cpp) makes runs of text and tags;
// the tag state (TState, changed by ApplyStyleTag) carries font, colours and
// flags from token to token; the line layout (Line, Text, Tag and the
// handlers of the tags that take room) places tokens on a line and decides
// where it ends; the painters draw what the drawing pass placed.
#include "grid/markup/MarkupRenderer.h"

#include "grid/markup/HTMLControls.h"
#include "grid/markup/HTMLPicture.h"
#include "grid/markup/MarkupText.h"
#include "grid/markup/MarkupTokens.h"
#include "platform/gfx/StylePainter.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Strings.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cb::grid {

void THTMLImageList::Changed() const {
    // A watcher told may end others: each is told only while it watches.
    const std::vector<THTMLImageListRef*> watchers = FWatchers;
    // The loop walks a copy taken before any watcher is told, so a watcher that starts watching
    // during the calls is not told of this change.
    for (THTMLImageListRef* w : watchers)
        if (std::find(FWatchers.begin(), FWatchers.end(), w) != FWatchers.end() && w->OnChanged)
            cb::rtl::CallOut(w->OnChanged);
}

// Moves this watcher from its old list to the new one. Passing the list already watched does
// nothing, so this method never enters a watcher twice in one list's FWatchers. Passing null only
// removes it from the old list.
void THTMLImageListRef::Watch(const THTMLImageList* list) {
    if (list == FList) return;
    if (const THTMLImageList* old = FList) std::erase(old->FWatchers, this);
    FList = list;
    if (const THTMLImageList* now = FList) now->FWatchers.push_back(this);
}

using namespace cb::gfx;

namespace {

using TTag = TMarkupTag;
using TToken = TMarkupToken;

// Limits that keep the layout's sums inside an int: coordinates of the
// rectangle, a picture's or control's box, a line's width and the running
// height are held to them.
constexpr int kCoordLimit = 1 << 28;
// Caps a picture's or control's width and height, the shadow offset and the length of an error
// zigzag.
constexpr int kBoxLimit = 1 << 16;
constexpr int kSumLimit = 1 << 29;
// Caps the list nesting level, so the item indent 12 * ListLevel stays small: at most 12 * 65536 =
// 786432 pixels.
constexpr int kListLimit = 1 << 16;

// Clamps in long long before narrowing, so a value past int still lands on a bound. For example,
// held(3000000000, 0, 65536) gives 65536.
int held(long long v, int lo, int hi) {
    return int(std::clamp<long long>(v, lo, hi));
}
// a + b, held to kSumLimit either way.
int heldSum(int a, int b) {
    // The sum is taken in long long, so it cannot overflow. For example, 2^29 + 2^29 gives 2^29.
    return held((long long)a + b, -kSumLimit, kSumLimit);
}

// The font the tag state asks for. run() fills the base copy from the canvas font, and applyFont
// pushes a state onto the canvas.
struct TFontState {
    std::string Name;
    int Height = -11;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    int Orientation = 0;
};

// The state carried from token to token. run() copies it before measuring a line and puts the copy
// back before the drawing or hit-test pass, so both passes of a line start from the same state.
struct TState {
    TFontState Font;
    TColor Bk = clNone;
    bool InLink = false;
    // Points at the Target of the opening link token in toks. It stays valid only while toks
    // lives.
    const std::string* Link = nullptr;  // local
    int LinkStartX = 0;
    int LinkStartLine = 0;
    int LinkCount = 0;
    int ListLevel = 0;
    int Pictures = 0;
    int Align = 0;  // 0 left, 1 right, 2 centre
    int Indent = 0;
    bool ParaBg = false, Sub = false, Sup = false, Shadow = false, Hidden = false, Error = false;
    bool FocusOpen = false;
    // Blinking text in its off phase: not drawn while it keeps the colour
    // that hides it (the background at entry may not be what lies behind).
    bool BlinkOff = false;
    int FocusStartX = 0;
    TColor SavedFontBg = clNone, SavedParaBg = clNone, SavedHiColor = clBlack, SavedHiBg = clNone,
           SavedHoverBg = clNone;
    int SavedOrientation = 0;
};

// What the measuring pass decides for one line. End is the index of the first token of the next
// line. The replaying passes return this same value unchanged.
struct TLine {
    size_t End = 0;
    int Width = 0;
    int Height = 0;
    int SubRoom = 0, SupRoom = 0, Shift = 0, Trailing = 0;
    bool Truncate = false;
};

// HitTest places tokens exactly as Draw does but paints nothing. Only the measuring pass ends
// lines and adds to PlainText.
enum class TPass {
    Measure,
    Draw,
    HitTest
};

// What a picture source resolves to.
struct TPictureRef {
    // resolve fills at most one of List (with Index), Icon or Picture. W and H stay 0 when nothing
    // resolved, so the picture then takes no room.
    const THTMLImageList* List = nullptr;  // local
    int Index = -1;
    THTMLPicture* Picture = nullptr;  // local
    QImage Icon;                      // a shell icon
    int W = 0, H = 0;
};

// How a token leaves the line it is laid out on.
enum class TStep {
    Next,      // taken; the line goes on
    EndAfter,  // taken; the line ends after it
    EndBefore  // not taken; it starts the next line
};

// One line while its tokens are placed.
struct TLineRun {
    TPass Pass = TPass::Measure;
    bool Drawing = false;
    bool Measuring = false;
    TRect Box;
    // Its Bottom is raised by SubRoom, so text on the line's base sits above the room left for
    // subscripts.
    TRect Pen;  // the box less the room below the line for subscripts
    int BoxW = 0;
    int W = 0;  // laid out so far
    int H = 0;
    int SubRoom = 0, SupRoom = 0, Shift = 0;
    // LastBlank tells whether the last run ended in a blank, which the wrap test uses. ItemOnLine
    // limits a line to one list item.
    bool HadText = false, LastBlank = false, ItemOnLine = false;
    int Trailing = 0;
    bool Truncate = false;
    int X() const { return Box.Left + W; }
};

// One renderer serves one RenderHTML call. It holds references to the caller's canvas, input and
// result.
class TRenderer {
public:
    TRenderer(TCanvas& canvas, const THTMLRenderInput& in, THTMLRenderResult& out) : c(canvas), in(in), out(out) {}

    void run(std::string_view text);

private:
    TCanvas& c;                  // local
    const THTMLRenderInput& in;  // local: one rendering
    THTMLRenderResult& out;      // local
    TFontState base;
    // The colour behind the text at entry: the brush colour, unless the brush is clear or has no
    // colour, else the canvas's background colour. Blink-off text and animation frames use it.
    TColor entryBk = clWhite;
    std::vector<TToken> toks;
    TState s;
    // Counts the lines placed. linkClose compares it with LinkStartLine to tell a link closing on
    // the line where it opened.
    int lineNo = 0;

    // Sets only the properties that differ, so calling it once per token changes the canvas font
    // only when the state changed.
    void applyFont(const TFontState& f) {
        TFont& cf = c.Font();
        if (cf.Name() != f.Name) cf.SetName(f.Name);
        if (cf.Height() != f.Height) cf.SetHeight(f.Height);
        if (cf.Style() != f.Style) cf.SetStyle(f.Style);
        if (cf.Color() != f.Color) cf.SetColor(f.Color);
        if (cf.Orientation() != f.Orientation) cf.SetOrientation(f.Orientation);
    }
    // The line height of the current tag-state font, read after that font is put on the canvas.
    int gh() {
        applyFont(s.Font);
        return c.TextMetrics().Height;
    }
    void applyBk() {
        if (s.Bk == clNone) {
            c.SetBkMode(TRANSPARENT);
        } else {
            c.SetBkMode(OPAQUE);
            c.SetBkColor(s.Bk);
        }
    }
    // Does nothing for clNone or an empty rectangle. Afterwards the brush is left clear, the style
    // run() set for text drawing.
    void fill(const TRect& r, TColor color) {
        if (color == clNone || r.Right <= r.Left || r.Bottom <= r.Top) return;
        c.Brush().SetColor(color);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(r);
        c.Brush().SetStyle(bsClear);
    }
    // A run's size, its tabs expanded to stops of eight average characters
    // from the run's start.
    TSize runExtent(const std::string& text) {
        // Without tabs the plain extent is enough. With tabs, DT_CALCRECT gives the expanded
        // width, while the height still comes from TextExtent.
        if (text.find('\t') == std::string::npos) return c.TextExtent(text);
        TRect r{0, 0, 0, 0};
        c.DrawText(text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        return {r.Right - r.Left, c.TextExtent(text).cy};
    }
    TPictureRef resolve(std::string_view src);
    void drawPicture(const TPictureRef& p, int x, int y, int w, int h, bool sized);

    // Line layout.
    TLine line(TPass pass, size_t from, const TRect& box, const TLine* measured);
    TStep text(const TToken& t, TLineRun& r);
    TStep tag(const TToken& t, TLineRun& r);
    void linkOpen(const TToken& t, TLineRun& r);
    void linkClose(TLineRun& r);
    void para(const TToken& t, const TLineRun& r);
    TStep listItem(TLineRun& r);
    TStep image(const TToken& t, TLineRun& r);
    TStep control(const TToken& t, TLineRun& r);
    // Tag state: the tags that only change font, colours or flags; false
    // for the others.
    bool applyStyleTag(const TToken& t, bool drawing);
    void fontTag(const TToken& t, bool drawing);
    // Painters.
    void paintRun(const TToken& t, const TLineRun& r, int x, int w, int h);
    void paintBody(const TToken& t);
    void paintRule(const TLineRun& r);
    void paintFocus(const TLineRun& r);
    void paintControl(const THTMLControlTag& ct, const TLineRun& r, int x, int cw, int bw, int bh);
};

// Sources are tried in this order: IDX:n from the image list, SSYS:/LSYS: desktop icons, a name
// without a colon from the container, then an address with "://" from the cache. A source with a
// colon but no "://" resolves to nothing.
TPictureRef TRenderer::resolve(std::string_view src) {
    TPictureRef r;
    // An index is used only when it reads clean and lies inside the list's count. When printing,
    // the size is scaled, for example 16 px at PrintScale 2.5 gives 40.
    if (src.size() >= 4 && cb::rtl::SameText(src.substr(0, 4), "IDX:")) {
        bool clean = false;
        const int n = HTMLReadInt(src.substr(4), &clean);
        if (in.Images && clean && n >= 0 && n < in.Images->Count()) {
            r.List = in.Images;
            r.Index = n;
            r.W = in.Images->Width();
            r.H = in.Images->Height();
            if (in.Printing) {
                r.W = held(std::llround(r.W * in.PrintScale), 0, kBoxLimit);
                r.H = held(std::llround(r.H * in.PrintScale), 0, kBoxLimit);
            }
        }
        return r;
    }
    if (src.size() >= 5 &&
        (cb::rtl::SameText(src.substr(0, 5), "SSYS:") || cb::rtl::SameText(src.substr(0, 5), "LSYS:"))) {
        // The desktop's icon of a file or folder (asked by name, never read),
        // or of a kind of item by number.
        const int size = MarkupUpper(src[0]) == 'L' ? 32 : 16;
        std::string_view rest = src.substr(5);
        bool clean = false;
        const int n = HTMLReadInt(rest, &clean);
        QFileIconProvider provider;
        QIcon icon;
        // A clean non-negative number picks an icon type by n % 7, so 9 gives type 2. Anything
        // else is taken as a file or folder name.
        if (clean && n >= 0)
            icon = provider.icon(QAbstractFileIconProvider::IconType(n % 7));
        else if (!rest.empty())
            icon = provider.icon(QFileInfo(QString::fromUtf8(rest.data(), qsizetype(rest.size()))));
        // A null icon leaves W and H at 0, so the picture then takes no room.
        if (!icon.isNull()) r.Icon = icon.pixmap(size, size).toImage();
        if (!r.Icon.isNull()) {
            r.W = size;
            r.H = size;
            if (in.Printing) {
                r.W = held(std::llround(size * in.PrintScale), 0, kBoxLimit);
                r.H = r.W;
            }
        }
        return r;
    }
    if (src.empty()) return r;
    if (src.find(':') == std::string_view::npos) {
        if (in.Container) r.Picture = in.Container->FindPicture(std::string(src));
    } else if (src.find("://") != std::string_view::npos && in.Cache) {
        // The first use of an address adds a cache entry and loads it. Later uses, even after a
        // failed load, find that entry and do not load it again: a failed entry stays empty and
        // resolves to nothing.
        r.Picture = in.Cache->Find(PictureIdentity(src));
        if (!r.Picture) {
            r.Picture = in.Cache->Add();
            // A resource that is no picture is skipped as a missing file is:
            // the renderer draws inside paint events, which nothing may leave.
            try {
                r.Picture->LoadFromAddress(std::string(src));
            } catch (const std::exception&) {}
        }
    }
    if (r.Picture && !r.Picture->Empty()) {
        // An animated GIF is placed by its logical screen, not by the size of a frame.
        const bool anim = r.Picture->FrameCount() > 1;
        r.W = anim ? r.Picture->AnimationWidth() : r.Picture->Width();
        r.H = anim ? r.Picture->AnimationHeight() : r.Picture->Height();
    } else {
        // An empty picture is dropped here, so callers only need to test the pointer.
        r.Picture = nullptr;
    }
    return r;
}

// Draws from the image list, the icon or the picture, in that order. A sized picture is drawn
// stretched into the box, and the picture's own Stretch setting is put back afterwards.
void TRenderer::drawPicture(const TPictureRef& p, int x, int y, int w, int h, bool sized) {
    if (p.List) {
        p.List->Draw(c, {x, y, x + w, y + h}, p.Index);
        return;
    }
    if (!p.Icon.isNull()) {
        c.DrawImage({x, y, x + w, y + h}, p.Icon, {0, 0, p.Icon.width(), p.Icon.height()});
        return;
    }
    if (!p.Picture) return;
    if (sized) {
        const bool keep = p.Picture->Stretch;
        p.Picture->Stretch = true;
        p.Picture->Draw(c, {x, y, x + w, y + h});
        p.Picture->Stretch = keep;
        return;
    }
    // Before a frame is drawn, the animation's logical screen is filled with the entry background.
    if (p.Picture->FrameCount() > 1)
        fill({x, y, x + p.Picture->AnimationWidth(), y + p.Picture->AnimationHeight()}, entryBk);
    // A decoded frame covers the whole animation, its part already at its
    // offset: it is drawn at the pen.
    p.Picture->Draw(c, {x, y, x + p.Picture->Width(), y + p.Picture->Height()});
}

// Lays out one line from token `from`. The measuring pass decides where it
// ends; the others replay the same tokens in the placed box.
TLine TRenderer::line(TPass pass, size_t from, const TRect& box, const TLine* measured) {
    // When replaying, the line keeps its measured height and room. When measuring, it starts at
    // the current font's height, so a line with no text still has one line's height.
    TLineRun r;
    r.Pass = pass;
    r.Drawing = pass == TPass::Draw;
    r.Measuring = pass == TPass::Measure;
    r.Box = box;
    r.BoxW = box.Right - box.Left;
    if (measured) {
        r.H = measured->Height;
        r.SubRoom = measured->SubRoom;
        r.SupRoom = measured->SupRoom;
        r.Shift = measured->Shift;
    } else {
        r.H = gh();
    }
    r.Pen = box;
    r.Pen.Bottom -= r.SubRoom;
    // Subscript and superscript are reset at each line start, so they never carry past a line's
    // end.
    s.Sub = s.Sup = false;
    // A paragraph background spans the whole rectangle's width, not just the line's text.
    if (r.Drawing && s.ParaBg) fill({in.Rect.Left, box.Top, in.Rect.Right, box.Top + r.H}, s.Bk);

    const size_t to = measured ? measured->End : toks.size();
    size_t i = from;
    while (i < to) {
        const TStep step = toks[i].IsTag ? tag(toks[i], r) : text(toks[i], r);
        // EndBefore leaves i on the token, so that token opens the next line. EndAfter takes it
        // first.
        if (step == TStep::EndBefore) break;
        ++i;
        if (step == TStep::EndAfter) break;
    }
    // A focus rectangle still open at the line's end is drawn up to that end. It continues at the
    // next line's left edge.
    if (s.FocusOpen && r.Drawing) {
        paintFocus(r);
        s.FocusStartX = box.Left + 1;
    }
    if (measured) return *measured;
    TLine line;
    // A line always takes something, so the layout ends.
    line.End = i == from && from < toks.size() ? from + 1 : i;
    line.Width = r.W;
    line.Height = r.H;
    line.SubRoom = r.SubRoom;
    line.SupRoom = r.SupRoom;
    line.Shift = r.Shift;
    line.Trailing = r.Trailing;
    line.Truncate = r.Truncate;
    return line;
}

TStep TRenderer::text(const TToken& t, TLineRun& r) {
    // Hidden text adds to PlainText, once in the measuring pass, but takes no room on the line.
    if (s.Hidden) {
        if (r.Measuring) out.PlainText += t.Text;
        return TStep::Next;
    }
    applyFont(s.Font);
    const TSize ext = runExtent(t.Text);
    const int w = ext.cx, h = ext.cy;
    TStep step = TStep::Next;
    if (r.Measuring) {
        if (in.WordWrap) {
            // A run ends the line before itself only when it overflows, is narrower than the box,
            // and the line is empty or its last run ended in a blank. For example, in a box 100
            // wide with W at 80 after "word ", a run 30 wide moves to the next line.
            if (!(r.W + w < r.BoxW || w >= r.BoxW || (r.HadText && !r.LastBlank))) return TStep::EndBefore;
        } else if (r.W + w >= r.BoxW && r.HadText) {
            r.Truncate = true;
            step = TStep::EndAfter;
        }
        r.H = std::max(r.H, h);
        // Sub- and superscripts reserve a quarter of the run's height below or above the line, for
        // example 4 px for a 16 px run.
        if (s.Sub) r.SubRoom = std::max(r.SubRoom, h / 4);
        if (s.Sup) r.SupRoom = std::max(r.SupRoom, h / 4);
        out.PlainText += t.Text;
    }
    const int x = r.X();
    if (r.Drawing && x < r.Box.Right) paintRun(t, r, x, w, h);
    // HitLink -2 marks a hit whose link number is still unknown. linkClose fills in the number, or
    // run() turns it into -1 if the link never closes.
    if (!r.Measuring && s.InLink && in.Point.X >= x && in.Point.X <= x + w && in.Point.Y > r.Box.Bottom - r.Shift - h &&
        in.Point.Y < r.Box.Bottom - r.Shift) {
        out.Hit = true;
        out.HitTarget = *s.Link;
        out.HitLink = -2;  // completed when the link closes
    }
    r.W = heldSum(r.W, w);
    r.HadText = true;
    r.LastBlank = t.EndsBlank;
    // run() subtracts this blank's width so that aligned lines are placed by their ink.
    r.Trailing = t.EndsBlank ? c.TextWidth(" ") : 0;
    return step;
}

TStep TRenderer::tag(const TToken& t, TLineRun& r) {
    if (applyStyleTag(t, r.Drawing)) return TStep::Next;
    switch (t.Tag) {
    case TTag::LinkOpen:
        linkOpen(t, r);
        return TStep::Next;
    case TTag::LinkClose:
        linkClose(r);
        return TStep::Next;
    case TTag::BR:
        if (r.Measuring) out.PlainText += '\r';
        return TStep::EndAfter;
    case TTag::HR:
        if (r.Drawing) paintRule(r);
        return TStep::EndAfter;
    case TTag::ParaClose:
        if (r.Drawing) {
            s.Bk = s.SavedParaBg;
            s.ParaBg = false;
        }
        return TStep::EndAfter;
    case TTag::Para:
        para(t, r);
        return TStep::Next;
    case TTag::Indent: {
        bool clean = false;
        const int n = HTMLReadInt(t.QuotedAfterLetter('X'), &clean);
        // The X value is a position from the line's start, not an addition. For example, X=40
        // moves W from 10 to 40, while a W of 50 stays at 50.
        if (clean && r.W < n) r.W = std::min(n, kSumLimit);
        return TStep::Next;
    }
    case TTag::Body:
        if (r.Drawing) paintBody(t);
        return TStep::Next;
    case TTag::ListItem:
        return listItem(r);
    case TTag::Img:
        return image(t, r);
    case TTag::Control:
        return control(t, r);
    default:
        return TStep::Next;
    }
}

// Links are numbered from 1 in text order, while FocusLink counts from 0, hence LinkCount - 1.
// With HoverOnly, only the link numbered HoverLink gets the underline and the hover colours.
void TRenderer::linkOpen(const TToken& t, TLineRun& r) {
    ++s.LinkCount;
    const bool styled = !in.HoverOnly || s.LinkCount == in.HoverLink;
    if (s.LinkCount - 1 == in.FocusLink) {
        s.FocusOpen = true;
        s.FocusStartX = r.X();
    }
    if (r.Drawing && styled) {
        s.Font.Style |= fsUnderline;
        if (in.HoverBackColor != clNone) {
            s.SavedHoverBg = s.Bk;
            s.Bk = in.HoverBackColor;
        }
        if (in.HoverTextColor != clNone) s.Font.Color = in.HoverTextColor;
    }
    // The link colour is set in every pass, unlike the underline. It is skipped when the text is
    // selected, or for the hovered link when a hover text colour applies.
    if (!in.Selected && !(in.HoverOnly && s.LinkCount == in.HoverLink && in.HoverTextColor != clNone))
        s.Font.Color = in.LinkColor;
    s.Link = &t.Target;
    s.InLink = true;
    s.LinkStartX = r.X();
    s.LinkStartLine = lineNo;
    if (s.LinkCount - 1 == in.FocusLink) out.FocusTarget = t.Target;
}

void TRenderer::linkClose(TLineRun& r) {
    const bool styled = !in.HoverOnly || s.LinkCount == in.HoverLink;
    if (r.Drawing && styled) {
        s.Font.Style &= ~TFontStyles(fsUnderline);
        if (in.HoverBackColor != clNone) s.Bk = s.SavedHoverBg;
    }
    // Closing a link returns to the base colour, not to the colour in effect before the link.
    if (!in.Selected) s.Font.Color = base.Color;
    if (s.InLink && out.HitLink == -2 && !r.Measuring) {
        out.HitLinkRect = {s.LinkStartLine == lineNo ? s.LinkStartX : r.Box.Left, r.Box.Top, r.X(), r.Box.Bottom};
        out.HitLink = s.LinkCount;
    }
    s.InLink = false;
    if (s.FocusOpen && s.LinkCount - 1 == in.FocusLink) {
        s.FocusOpen = false;
        if (r.Drawing) paintFocus(r);
    }
}

void TRenderer::para(const TToken& t, const TLineRun& r) {
    std::string_view a = t.AttrUpper("ALIGN");
    // The three tests run in order, so when the value holds several words, CENTER wins over LEFT
    // and LEFT wins over RIGHT.
    if (a.find("RIGHT") != std::string_view::npos) s.Align = 1;
    if (a.find("LEFT") != std::string_view::npos) s.Align = 0;
    if (a.find("CENTER") != std::string_view::npos) s.Align = 2;
    bool found = false;
    std::string_view ind = HTMLAttribute(t.Upper, "INDENT", &found);
    if (found) s.Indent = std::clamp(HTMLReadInt(ind), -kCoordLimit, kCoordLimit);
    std::string_view bg = HTMLAttribute(t.Upper, "BGCOLOR", &found);
    // The background is only set while drawing. The ParaClose tag likewise restores it only while
    // drawing.
    if (found && r.Drawing) {
        s.ParaBg = true;
        s.SavedParaBg = s.Bk;
        s.Bk = HTMLColor(bg);
        fill({in.Rect.Left, r.Box.Top, in.Rect.Right, r.Box.Top + r.H}, s.Bk);
    }
}

TStep TRenderer::listItem(TLineRun& r) {
    // A second item on the line starts the next line.
    if (r.ItemOnLine) return TStep::EndBefore;
    r.ItemOnLine = true;
    if (r.Drawing) {
        applyFont(s.Font);
        c.SetBkMode(TRANSPARENT);
        // Each level after the first moves the bullet 12 px right. Odd levels draw one bullet sign
        // and even levels draw "o". The line's width grows by 12 per level, so level 2 puts its
        // bullet at +12 and its text at +24.
        const int x = r.X() + 12 * std::max(0, s.ListLevel - 1);
        const char* bullet = s.ListLevel % 2 ? "\xE2\x80\xA2" : "o";
        c.TextOut(x, r.Pen.Bottom - r.Shift - c.TextMetrics().Height, bullet);
    }
    r.W = heldSum(r.W, 12 * s.ListLevel);
    return TStep::Next;
}

TStep TRenderer::image(const TToken& t, TLineRun& r) {
    std::string_view src = t.Attr("SRC");
    std::string_view alt = t.Attr("ALT");
    bool cw = false, ch = false;
    const int aw = std::min(HTMLReadInt(t.AttrUpper("WIDTH"), &cw), kBoxLimit);
    const int ah = std::min(HTMLReadInt(t.AttrUpper("HEIGHT"), &ch), kBoxLimit);
    // Both WIDTH and HEIGHT must be at least 1 for the picture to be drawn at that size. Otherwise
    // it takes its natural size.
    const bool sized = aw >= 1 && ah >= 1;
    TPictureRef p = resolve(src);
    const bool any = p.List || p.Picture || !p.Icon.isNull();
    const int w = any ? (sized ? aw : p.W) : 0;
    const int h = any ? (sized ? ah : p.H) : 0;
    // Like a text run, a picture moves to the next line only if it overflows, is narrower than the
    // box, and the line already holds something.
    if (r.Measuring && r.W + w > r.BoxW && w < r.BoxW && r.W > 0) return TStep::EndBefore;
    ++s.Pictures;
    const int x = r.X();
    const int y = r.Pen.Top;
    const bool over = in.Point.X > x && in.Point.X < x + w && in.Point.Y > y && in.Point.Y < y + h;
    if (!r.Measuring && over && s.InLink) {
        out.Hit = true;
        out.HitTarget = *s.Link;
        out.HitLink = -2;
    }
    if (r.Drawing && w > 0) {
        TPictureRef shown = p;
        // A picture in a link shows its ALT picture while the point is over it.
        if (over && s.InLink && !alt.empty()) {
            TPictureRef a = resolve(alt);
            if (a.List || a.Picture || !a.Icon.isNull()) shown = a;
        }
        drawPicture(shown, x, y, w, h, sized);
    }
    r.W = heldSum(r.W, w);
    if (r.Measuring) {
        r.H = std::max(r.H, h);
        std::string_view align = t.AttrUpper("ALIGN");
        // A quoted value starting with TOP or MIDDLE in any attribute also counts. For example,
        // with a 40 px picture and a 14 px font, TOP raises the text by 26 and MIDDLE by 13.
        if (t.Upper.find("\"TOP") != std::string::npos || align == "TOP")
            r.Shift = r.H - gh();
        else if (t.Upper.find("\"MIDDLE") != std::string::npos || align == "MIDDLE")
            r.Shift = (r.H - gh()) / 2;
    }
    return TStep::Next;
}

TStep TRenderer::control(const TToken& t, TLineRun& r) {
    if (!in.Controls) return TStep::Next;
    THTMLControlTag ct = ParseHTMLControlTag(t.Text);
    if (ct.Width.empty()) return TStep::Next;
    bool clean = false;
    int cw = HTMLReadInt(ct.Width, &clean);
    // A width that does not read clean or lies outside 1 to 10000 falls back to the default.
    if (!clean || cw <= 0 || cw > 10000) cw = kHTMLControlDefaultWidth;
    applyFont(s.Font);
    int bw = cw, bh = c.TextMetrics().Height + 6;
    if (ct.Type == "COMBO") bh = 25;
    if (ct.Type == "BUTTON") bh = 24;
    if (ct.Type == "CHECK" || ct.Type == "RADIO") bw = bh = 16;
    if (r.Measuring && r.W + bw > r.BoxW && bw < r.BoxW && r.W > 0) return TStep::EndBefore;
    const int x = r.X();
    const int top = r.Pen.Top;
    if (!r.Measuring && in.Point.X > x && in.Point.X < x + bw && in.Point.Y > top && in.Point.Y < top + bh) {
        out.Hit = true;
        // The target "ctrl" marks a hit on a control. The label's LinkAt reports no link for it.
        out.HitTarget = "ctrl";
        out.ControlRect = {x, top, x + bw, top + bh};
        out.ControlID = ct.ID;
        out.ControlValue = ct.Value;
        out.ControlType = ct.Type;
    }
    if (r.Drawing) paintControl(ct, r, x, cw, bw, bh);
    r.W = heldSum(r.W, bw);
    if (r.Measuring) r.H = std::max(r.H, bh);
    return TStep::Next;
}

// ---------------------------------------------------------------------------
// Tag state

bool TRenderer::applyStyleTag(const TToken& t, bool drawing) {
    // The style flags do not nest: an off tag clears the flag whatever number of on tags came
    // before.
    switch (t.Tag) {
    case TTag::BoldOn:
        s.Font.Style |= fsBold;
        return true;
    case TTag::BoldOff:
        s.Font.Style &= ~TFontStyles(fsBold);
        return true;
    case TTag::ItalicOn:
        s.Font.Style |= fsItalic;
        return true;
    case TTag::ItalicOff:
        s.Font.Style &= ~TFontStyles(fsItalic);
        return true;
    case TTag::StrikeOn:
        s.Font.Style |= fsStrikeOut;
        return true;
    case TTag::StrikeOff:
        s.Font.Style &= ~TFontStyles(fsStrikeOut);
        return true;
    case TTag::UnderOn:
        s.Font.Style |= fsUnderline;
        return true;
    case TTag::UnderOff:
        s.Font.Style &= ~TFontStyles(fsUnderline);
        return true;
    case TTag::ListOpen:
        s.ListLevel = std::min(s.ListLevel + 1, kListLimit);
        return true;
    case TTag::ListClose:
        // A list close with no list open clears the underline instead.
        if (s.ListLevel > 0)
            --s.ListLevel;
        else
            s.Font.Style &= ~TFontStyles(fsUnderline);
        return true;
    case TTag::BlinkOn:
        // In the off phase, the text takes the entry background colour. ColorBase is the tag that
        // ends it.
        if (!in.BlinkPhase) {
            s.Font.Color = entryBk;
            s.BlinkOff = true;
        }
        return true;
    case TTag::ColorBase:
        s.Font.Color = base.Color;
        s.BlinkOff = false;
        return true;
    case TTag::ErrorOn:
        s.Error = drawing;
        return true;
    case TTag::ErrorOff:
        s.Error = false;
        return true;
    case TTag::HiddenOn:
        s.Hidden = true;
        return true;
    case TTag::HiddenOff:
        s.Hidden = false;
        return true;
    case TTag::ShadowOn:
        s.Shadow = true;
        return true;
    case TTag::ShadowOff:
        s.Shadow = false;
        return true;
    case TTag::SubOn:
        s.Sub = true;
        return true;
    case TTag::SupOn:
        s.Sup = true;
        return true;
    case TTag::SubSupOff:
        s.Sub = s.Sup = false;
        return true;
    case TTag::HiOn:
        if (drawing) {
            s.SavedHiColor = s.Font.Color;
            s.SavedHiBg = s.Bk;
            s.Bk = clHighlight;
            s.Font.Color = clHighlightText;
        }
        return true;
    case TTag::HiOff:
        if (drawing) {
            s.Font.Color = s.SavedHiColor;
            s.Bk = s.SavedHiBg;
        }
        return true;
    case TTag::Font:
        fontTag(t, drawing);
        return true;
    case TTag::FontClose:
        // Closing a font returns to the base name and height, not to those of an enclosing font.
        s.Font.Name = base.Name;
        s.Font.Height = base.Height;
        if (drawing && !in.Selected) {
            s.Font.Color = base.Color;
            s.Bk = s.SavedFontBg;
        }
        return true;
    case TTag::Rotate:
        s.SavedOrientation = s.Font.Orientation;
        // Degrees are taken modulo 360 and stored in tenths, so A="450" gives 900. Only one
        // orientation is saved, so a nested rotate replaces the outer one's saved value.
        s.Font.Orientation = (HTMLReadInt(t.QuotedAfterLetter('A')) % 360) * 10;
        return true;
    case TTag::RotateClose:
        s.Font.Orientation = s.SavedOrientation;
        return true;
    default:
        return false;
    }
}

void TRenderer::fontTag(const TToken& t, bool drawing) {
    bool found = false;
    std::string_view face = t.Attr("FACE");
    if (!face.empty()) s.Font.Name = std::string(face);
    size_t sp = t.Upper.find("SIZE=");
    if (sp != std::string::npos) {
        std::string_view v = std::string_view(t.Upper).substr(sp + 5);
        if (!v.empty() && v[0] == '"') v.remove_prefix(1);
        const int n = HTMLReadInt(v.substr(0, v.find_first_of("\" >")));
        static constexpr int kSizes[] = {8, 10, 12, 14, 16};
        // Sizes 1 to 5 map to 8 to 16 points; other values are points, used only from 1 to 200. At
        // 96 ppi, SIZE=3 gives 12 pt and a height of -(1152 + 36) / 72 = -16.
        const int pt = n >= 1 && n <= 5 ? kSizes[n - 1] : n;
        if (pt > 0 && pt <= 200) s.Font.Height = -(pt * c.Font().PixelsPerInch() + 36) / 72;
    }
    // The leading blank keeps BGCOLOR from matching as a text colour.
    std::string_view col = HTMLAttribute(t.Upper, " COLOR", &found);
    if (found && !col.empty() && !in.Selected) s.Font.Color = HTMLColor(col);
    std::string_view bg = HTMLAttribute(t.Upper, "BGCOLOR", &found);
    if (found && !bg.empty() && drawing && !in.Selected) {
        s.SavedFontBg = s.Bk;
        s.Bk = HTMLColor(bg);
    }
}

// ---------------------------------------------------------------------------
// Painters

void TRenderer::paintRun(const TToken& t, const TLineRun& r, int x, int w, int h) {
    // A superscript is lifted by the line's SupRoom and a subscript lowered by its SubRoom.
    int bottom = r.Pen.Bottom - r.Shift;
    if (s.Sup) bottom -= r.SupRoom;
    if (s.Sub) bottom += r.SubRoom;
    if (s.BlinkOff && s.Font.Color == entryBk) {
        // Only the text's background shows.
        fill({x, bottom - h, std::min(x + w, r.Box.Right), bottom}, s.Bk);
        return;
    }
    // Only the run's ink counts: its trailing blank may pass the edge.
    const bool clip = !in.WordWrap && x + w - (t.EndsBlank ? c.TextWidth(" ") : 0) > r.Box.Right;
    auto textOut = [&](int dx, TColor color) {
        const TColor keep = s.Font.Color;
        if (color != clNone) {
            c.Font().SetColor(color);
            c.SetBkMode(TRANSPARENT);
        }
        if (clip) {
            TRect tr{x + dx, bottom - h + dx, r.Box.Right + dx, bottom + dx};
            c.DrawText(t.Text, tr, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | DT_EXPANDTABS | DT_END_ELLIPSIS);
        } else if (t.Text.find('\t') != std::string::npos) {
            TRect tr{x + dx, bottom - h + dx, x + w + dx, bottom + dx};
            c.DrawText(t.Text, tr, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP);
        } else {
            c.TextOut(x + dx, bottom - h + dx, t.Text);
        }
        c.Font().SetColor(keep);
    };
    // The shadow is drawn first, offset by ShadowOffset in both directions, so the text is drawn
    // over it.
    if (s.Shadow) textOut(in.ShadowOffset, in.ShadowColor);
    applyBk();
    textOut(0, clNone);
    if (s.Error) {
        // A red zigzag under the run.
        c.Pen().SetColor(clRed);
        c.Pen().SetWidth(1);
        std::vector<TPoint> pts;
        const int right = std::min({x + w, r.Box.Right, x + kBoxLimit});
        // Points fall every 2 px from an even x, alternating 1 px below and above the pen's bottom
        // by px % 4. The kBoxLimit cap keeps the list to at most about 32769 points.
        for (int px = (x / 2) * 2; px <= right; px += 2) pts.push_back({px, r.Pen.Bottom + ((px % 4 == 0) ? 1 : -1)});
        if (pts.size() > 1) c.Polyline(pts);
    }
}

void TRenderer::paintBody(const TToken& t) {
    std::string_view bgPic = t.Attr("BACKGROUND");
    if (!bgPic.empty()) {
        TPictureRef p = resolve(bgPic);
        if (p.Picture && p.W > 0 && p.H > 0) {
            // Tiles from the rectangle's top-left corner, drawn only where
            // the device can show them (a huge rectangle costs what shows).
            TRect area = in.Rect;
            QPainter* painter = c.Painter();
            const TSize dev = c.DeviceSize();
            bool invertible = false;
            const QTransform back = painter ? painter->deviceTransform().inverted(&invertible) : QTransform();
            if (invertible && dev.cx > 0 && dev.cy > 0) {
                const QRect v = back.mapRect(QRect(0, 0, dev.cx, dev.cy)).adjusted(-1, -1, 1, 1);
                area = {std::max(area.Left, v.left()), std::max(area.Top, v.top()),
                        std::min(area.Right, v.left() + v.width()), std::min(area.Bottom, v.top() + v.height())};
            }
            // Tiles keep to a grid anchored at the rectangle's top-left, starting at the column at
            // or before the visible left. For example, with Rect.Left 0, a 50 px tile and a
            // visible left of 130, the first tile is at x0 = 100.
            const int x0 = in.Rect.Left + std::max(0, (area.Left - in.Rect.Left) / p.W) * p.W;
            const int y0 = in.Rect.Top + std::max(0, (area.Top - in.Rect.Top) / p.H) * p.H;
            constexpr int kMaxTiles = 1 << 16;
            int tiles = 0;
            c.PushClipRect(in.Rect);
            for (int y = y0; y < area.Bottom && tiles < kMaxTiles; y += p.H)
                for (int x = x0; x < area.Right && tiles < kMaxTiles; x += p.W, ++tiles)
                    p.Picture->Draw(c, {x, y, x + p.W, y + p.H});
            c.PopClip();
        }
    }
    std::string_view bg = t.AttrUpper("BGCOLOR");
    // A value containing CL is read as a colour name, otherwise a value with # is read as hex. The
    // body colour then becomes the text's background.
    if (bg.find("CL") != std::string_view::npos || bg.find('#') != std::string_view::npos) {
        const TColor color = bg.find("CL") != std::string_view::npos ? HTMLColorByName(bg) : HTMLHexColor(bg);
        fill(in.Rect, color);
        s.Bk = color;
    }
}

void TRenderer::paintRule(const TLineRun& r) {
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(1);
    c.MoveTo(r.Box.Left, r.Pen.Bottom + 1);
    c.LineTo(r.Box.Right, r.Pen.Bottom + 1);
}

void TRenderer::paintFocus(const TLineRun& r) {
    const int bottom = r.Pen.Bottom - r.Shift;
    // The rectangle runs from 1 px before the focus start to 1 px past the current pen, one font
    // height tall.
    c.DrawFocusRect({s.FocusStartX - 1, bottom - gh(), r.X() + 1, bottom});
}

void TRenderer::paintControl(const THTMLControlTag& ct, const TLineRun& r, int x, int cw, int bw, int bh) {
    const int f = r.Pen.Bottom, h = r.H;
    // The control counts as under the point over a box shifted 2 px up and left. While the mouse
    // is down it is drawn pressed.
    const bool hot = in.Point.X > x - 2 && in.Point.X < x + bw - 2 && in.Point.Y > f - bh - 2 && in.Point.Y < f - 2;
    const TThemeState state = hot && in.MouseDown ? TThemeState::Pressed : hot ? TThemeState::Hot : TThemeState::Normal;
    const bool checked = cb::rtl::SameText(ct.Value, "TRUE");
    c.SetBkMode(TRANSPARENT);
    auto frame = [&](int top) {
        c.Pen().SetColor(clGray);
        c.Pen().SetWidth(1);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(x, top, x + cw, f + 1);
    };
    if (ct.Type == "EDIT") {
        frame(f - h + 3);
        TRect tr{x + 2, f - h + 4, x + cw, f};
        c.DrawText(ct.Value, tr, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else if (ct.Type == "COMBO") {
        frame(f - h + 3);
        TRect tr{x + 2, f - h + 6, x + cw - 17, f};
        c.DrawText(ct.Value, tr, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        DrawThemedComboButton(c, {x + cw - 19, f - h + 6, x + cw - 3, f - 2},
                              hot ? TThemeState::Hot : TThemeState::Normal);
    } else if (ct.Type == "CHECK") {
        DrawThemedCheckBox(c, {x + 2, f - 15, x + 15, f}, checked ? TCheckState::Checked : TCheckState::Unchecked,
                           TThemeState::Normal);
    } else if (ct.Type == "RADIO") {
        DrawThemedRadioButton(c, {x + 2, f - 14, x + 14, f}, checked, state);
    } else if (ct.Type == "BUTTON") {
        const TRect br{x + 2, f - 20, x + cw - 2, f};
        DrawThemedPushButton(c, br, state);
        TRect tr{br.Left + 2, br.Top + 2, br.Right - 2, br.Bottom - 2};
        applyFont(s.Font);
        c.DrawText(ct.Value, tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    c.Brush().SetStyle(bsClear);
}

// Saves the canvas settings and the base font, then lays out line after line. Each line is
// measured, placed by its alignment and indent, and then, unless only measuring, replayed from the
// saved state to draw or hit-test it. The canvas is restored at the end.
void TRenderer::run(std::string_view text) {
    TFont keepFont;
    keepFont.Assign(c.Font());
    const TColor keepBrush = c.Brush().Color();
    const TBrushStyle keepBrushStyle = c.Brush().Style();
    const TColor keepPen = c.Pen().Color();
    const int keepPenWidth = c.Pen().Width();
    const unsigned keepAlign = c.TextAlign();
    entryBk = keepBrush != clNone && keepBrushStyle != bsClear ? keepBrush : c.BkColor();
    base.Name = c.Font().Name();
    base.Height = c.Font().Height();
    base.Style = c.Font().Style();
    base.Color = c.Font().Color();
    base.Orientation = c.Font().Orientation();
    s.Font = base;
    c.Brush().SetStyle(bsClear);
    c.SetBkMode(TRANSPARENT);
    c.SetTextAlign(TA_LEFT | TA_TOP);

    toks = TokenizeMarkup(text, in.WordWrap);
    TRect lineBox = in.Rect;
    lineBox.Left += 1;
    size_t pos = 0;
    while (pos < toks.size()) {
        const TState start = s;
        const int ghStart = gh();
        const TLine m = line(TPass::Measure, pos, lineBox, nullptr);
        // The line's full height includes the room reserved for subscripts and superscripts.
        const int total = m.Height + m.SubRoom + m.SupRoom;
        // Placed by its width without the trailing blank.
        const int width = m.Width - m.Trailing;
        TRect placed = lineBox;
        // The alignment in effect when the measurement ends places the line. Right alignment in a
        // box from 0 to 200 with a 150 px line starts it at 50; a line wider than the box stays at
        // the left. Centred, the 50 px left over gives 25.
        if (s.Align == 1) {
            if (placed.Right - width > placed.Left) placed.Left = placed.Right - width;
        } else if (s.Align == 2) {
            const int free = placed.Right - placed.Left - width;
            if (free > 0) placed.Left += free / 2;
        }
        placed.Left += s.Indent;
        placed.Bottom = placed.Top + total;
        if (!in.MeasureOnly) {
            s = start;
            line(in.HitTestOnly ? TPass::HitTest : TPass::Draw, pos, placed, &m);
        }
        ++lineNo;
        pos = m.End;
        lineBox.Top = heldSum(lineBox.Top, total);
        out.Height = heldSum(out.Height, total);
        out.Width = std::max(out.Width, width);
        if (m.Truncate) break;
        // Drawing and hit testing stop once the next line could not show a line of the font in
        // effect at this line's start. Measuring lays out every line.
        if (!in.MeasureOnly && lineBox.Top + ghStart > in.Rect.Bottom) break;
    }
    out.LinkCount = s.LinkCount;
    if (out.HitLink == -2) out.HitLink = -1;
    // Empty text still measures one line of the base font.
    if (out.Height == 0) {
        applyFont(base);
        out.Height = c.TextMetrics().Height;
    }
    c.Font().Assign(keepFont);
    c.Brush().SetColor(keepBrush);
    c.Brush().SetStyle(keepBrushStyle);
    c.Pen().SetColor(keepPen);
    c.Pen().SetWidth(keepPenWidth);
    c.SetTextAlign(keepAlign);
    // The background mode is left transparent whatever it was on entry.
    c.SetBkMode(TRANSPARENT);
}

}  // namespace

// Resets the result and holds the inputs to the layout's limits. A PrintScale that is not finite
// or not positive becomes 1, and it is capped at 1000. The return value is the hit flag, which is
// always false when only measuring.
bool RenderHTML(TCanvas& canvas, std::string_view text, const THTMLRenderInput& in, THTMLRenderResult& out) {
    out.Hit = false;
    out.PlainText.clear();
    out.FocusTarget.clear();
    out.Width = out.Height = out.LinkCount = 0;
    out.HitLink = -1;
    out.ControlRect = {0, 0, 0, 0};
    out.ControlID.clear();
    out.ControlValue.clear();
    out.ControlType.clear();
    // The inputs held to what the layout can add up.
    THTMLRenderInput held = in;
    held.Rect = {
        std::clamp(in.Rect.Left, -kCoordLimit, kCoordLimit), std::clamp(in.Rect.Top, -kCoordLimit, kCoordLimit),
        std::clamp(in.Rect.Right, -kCoordLimit, kCoordLimit), std::clamp(in.Rect.Bottom, -kCoordLimit, kCoordLimit)};
    held.ShadowOffset = std::clamp(in.ShadowOffset, -kBoxLimit, kBoxLimit);
    if (!std::isfinite(in.PrintScale) || in.PrintScale <= 0) held.PrintScale = 1.0;
    held.PrintScale = std::min(held.PrintScale, 1000.0);
    try {
        TRenderer r(canvas, held, out);
        r.run(text);
    } catch (const std::exception&) {
        // Painting never raises; what was laid out so far stands.
    }
    if (in.MeasureOnly) out.Hit = false;
    return out.Hit;
}

// ---- measure cache ----------------------------------------------------------

struct THTMLMeasureCache::TImpl {
    // Key is a reused buffer for building lookup keys. Bytes adds up the sizes of the stored keys
    // against kMaxCacheBytes.
    std::unordered_map<std::string, TPoint> Map;
    std::string Key;
    size_t Bytes = 0;
};

namespace {
// Long texts are measured each time; the cache holds at most this much text.
constexpr size_t kMaxCachedText = 4096;
constexpr size_t kMaxCacheBytes = 8u << 20;
}  // namespace

THTMLMeasureCache::THTMLMeasureCache() : FImpl(std::make_unique<TImpl>()) {}
THTMLMeasureCache::~THTMLMeasureCache() = default;

// The key joins the text, the font's name, height and style, the width and the wrap flag, so a
// change to any of these measures again. A text longer than kMaxCachedText is measured but not
// stored. When storing would pass the byte budget, the whole map is cleared first.
TPoint THTMLMeasureCache::Measure(TCanvas& canvas, const std::string& text, int width, bool wordWrap,
                                  const THTMLRenderInput* pictures) {
    const TFont& f = canvas.Font();
    std::string& key = FImpl->Key;
    key.assign(text);
    key += '\x01';
    key += f.Name();
    key += '\x01';
    key += std::to_string(f.Height()) + ',' + std::to_string(unsigned(f.Style())) + ',' + std::to_string(width) +
           (wordWrap ? ",w" : ",n");
    auto it = FImpl->Map.find(key);
    if (it != FImpl->Map.end()) return it->second;
    THTMLRenderInput in;
    if (pictures) {
        in.Images = pictures->Images;
        in.Cache = pictures->Cache;
        in.Container = pictures->Container;
    }
    // The rectangle has height 0, which is enough because measure-only layout never stops at the
    // rectangle's bottom.
    in.Rect = {0, 0, width, 0};
    in.MeasureOnly = true;
    in.WordWrap = wordWrap;
    THTMLRenderResult out;
    RenderHTML(canvas, text, in, out);
    const TPoint p{out.Width, out.Height};
    if (text.size() > kMaxCachedText) return p;
    if (FImpl->Bytes + key.size() > kMaxCacheBytes) Clear();
    FImpl->Bytes += key.size();
    FImpl->Map.emplace(key, p);
    return p;
}

void THTMLMeasureCache::Clear() {
    FImpl->Map.clear();
    FImpl->Bytes = 0;
}
size_t THTMLMeasureCache::Size() const {
    return FImpl->Map.size();
}

}  // namespace cb::grid
