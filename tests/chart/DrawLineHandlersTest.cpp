// Draw line handlers that take lines away (the line pressed on, the line
// being dragged, every line) while the tool works with it, driven with real
// clicks and drags: the tool goes on without the line, and the lines that
// stay are left as they were.
#include "ShownLineChart.h"
#include "chart/tools/DrawLineTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::ShownLineChart;

namespace {

int IndexOf(TDrawLineTool& d, const TDrawLine* line) {
    for (int i = 0; i < d.Lines().Count(); ++i)
        if (d.Lines()[i] == line) return i;
    return -1;
}

void Take(TDrawLineTool& d, const TDrawLine* line) {
    const int i = IndexOf(d, line);
    if (i >= 0) d.Lines().Delete(i);
}

// Every line replaced by a fresh one of another place (its storage may be
// the one the pressed line had).
void Replace(TDrawLineTool& d) {
    TDrawLineTool other;
    other.Lines().Add(70, 90, 90, 90);
    d.SetLines(other.Lines());
}

}  // namespace

TEST(DrawLineHandlers, HandlersThatTakeTheLineAway) {
    struct Case {
        const char* name;
        // Installs the handler on the tool; `pressed` is the line the press
        // falls on.
        std::function<void(TDrawLineTool&, TDrawLine* pressed)> install;
        int linesAfter;
        bool dragged;  // OnDraggedLine fired
    };
    const std::vector<Case> cases = {
        {"selecting takes the line, allowing",
         [](TDrawLineTool& d, TDrawLine*) {
             d.OnSelecting = [](TDrawLineTool* s, TDrawLine* l, bool&) { Take(*s, l); };
         },
         1, false},
        {"selecting takes the line, refusing",
         [](TDrawLineTool& d, TDrawLine*) {
             d.OnSelecting = [](TDrawLineTool* s, TDrawLine* l, bool& allow) {
                 Take(*s, l);
                 allow = false;
             };
         },
         1, false},
        {"selecting replaces every line",
         [](TDrawLineTool& d, TDrawLine*) { d.OnSelecting = [](TDrawLineTool* s, TDrawLine*, bool&) { Replace(*s); }; },
         1, false},
        {"select takes the selected line",
         [](TDrawLineTool& d, TDrawLine*) { d.OnSelect = [](TDrawLineTool* s) { Take(*s, s->Selected()); }; }, 1,
         false},
        {"select clears every line",
         [](TDrawLineTool& d, TDrawLine*) { d.OnSelect = [](TDrawLineTool* s) { s->Lines().Clear(); }; }, 0, false},
        {"select replaces every line",
         [](TDrawLineTool& d, TDrawLine*) { d.OnSelect = [](TDrawLineTool* s) { Replace(*s); }; }, 1, false},
        {"drag takes the dragged line",
         [](TDrawLineTool& d, TDrawLine* pressed) {
             d.OnDragLine = [pressed](TDrawLineTool* s) { Take(*s, pressed); };
         },
         1, false},
        {"drag takes the line and selects the other",
         [](TDrawLineTool& d, TDrawLine* pressed) {
             d.OnDragLine = [pressed](TDrawLineTool* s) {
                 Take(*s, pressed);
                 if (s->Lines().Count() > 0) s->SetSelected(s->Lines()[0]);
             };
         },
         1, false},
        {"drag replaces every line",
         [](TDrawLineTool& d, TDrawLine*) { d.OnDragLine = [](TDrawLineTool* s) { Replace(*s); }; }, 1, false},
        {"drag takes another line",
         [](TDrawLineTool& d, TDrawLine* pressed) {
             d.OnDragLine = [pressed](TDrawLineTool* s) {
                 for (int i = 0; i < s->Lines().Count(); ++i)
                     if (s->Lines()[i] != pressed) s->Lines().Delete(i);
             };
         },
         1, true},
    };
    for (const Case& c : cases)
        for (const bool alreadySelected : {false, true}) {
            // A press on the selected line selects nothing: only the drag
            // handlers run then.
            const bool dragHandler = std::string(c.name).rfind("drag", 0) == 0;
            if (alreadySelected && !dragHandler) continue;
            SCOPED_TRACE(std::string(c.name) + (alreadySelected ? ", pressed line selected" : ""));
            ShownLineChart t(std::vector<double>{});
            auto* d = new TDrawLineTool();
            t.chart.Tools().AddTool(d);
            TDrawLine* kept = d->Lines().Add(10, 80, 40, 80);
            TDrawLine* pressed = d->Lines().Add(20, 30, 60, 30);
            if (alreadySelected) d->SetSelected(pressed);
            c.install(*d, pressed);
            int dragged = 0;
            d->OnDraggedLine = [&](TDrawLineTool*) { ++dragged; };
            t.Grab();
            // Pressed on the line's middle, away from its handles; moved
            // twice and released.
            t.Press(t.Value(40, 30));
            t.Move(t.Value(45, 40));
            t.Move(t.Value(50, 50));
            t.Release(t.Value(50, 50));
            t.Grab();  // painted after the handlers
            EXPECT_FALSE(d->Drawing());
            EXPECT_EQ(d->Lines().Count(), c.linesAfter);
            EXPECT_EQ(dragged, int(c.dragged));
            // What is left is where it was, or where the drag put it.
            for (int i = 0; i < d->Lines().Count(); ++i) {
                const TDrawLine* l = d->Lines()[i];
                if (l == kept) {
                    EXPECT_DOUBLE_EQ(l->X0(), 10);
                    EXPECT_DOUBLE_EQ(l->Y0(), 80);
                } else if (l == pressed) {
                    EXPECT_TRUE(c.dragged);
                    EXPECT_NEAR(l->X0(), 30, 0.3);
                    EXPECT_NEAR(l->Y0(), 50, 0.5);
                } else
                    EXPECT_DOUBLE_EQ(l->Y0(), 90);  // the replacement
            }
            EXPECT_TRUE(d->Selected() == nullptr || IndexOf(*d, d->Selected()) >= 0);
            // The tool takes the mouse as before: a new line.
            const int before = d->Lines().Count();
            d->OnSelecting = nullptr;
            d->OnSelect = nullptr;
            d->OnDragLine = nullptr;
            t.Drag(t.Value(5, 5), t.Value(25, 15));
            EXPECT_EQ(d->Lines().Count(), before + 1);
        }
}
