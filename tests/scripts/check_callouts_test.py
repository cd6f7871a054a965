#!/usr/bin/env python3
"""scripts/check-callouts on a small tree of its own: it refuses each way of
calling out that the next call can break (a loop over raw pointers or by
index across a handler, a listener, an event or an overridden virtual; a
restore of a saved handler without a check; an Assign that frees its own
before it reads its source; a wait that runs events and then draws on what
it was handed), and lets pass the same code written the one way."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes_test import load, write  # noqa: E402

CALLOUTS = load("check-callouts")

TREE = {
    "platform/rtl/ObjectRef.h": """#pragma once
namespace cb::rtl {
class TReferencedObject {
public:
    virtual ~TReferencedObject();
};
template <class T>
class TObjectRef {
    T* FObject = nullptr;
};
}  // namespace cb::rtl
""",
    # A series group that switches its series while a chart listener may free one.
    "chart/Series.h": """#pragma once
#include "platform/rtl/ObjectRef.h"
#include <functional>
#include <string>
#include <vector>
namespace cb::chart {
class TSeries;
using TGetLabel = std::function<void(TSeries*, int, std::string&)>;
class TListener {
public:
    virtual void HandleEvent(int code) = 0;
};
class TSeries : public cb::rtl::TReferencedObject {
public:
    virtual void SetActive(bool on);
    std::function<void(TSeries*)> OnChange;
    double Value(int i) const;
};
class TLine : public TSeries {
public:
    void SetActive(bool on) override;
};
class TChart {
public:
    TGetLabel OnGetAxisLabel;
    std::vector<TSeries*> Items() const;
    std::vector<TListener*> FListeners;
    void Broadcast(int code);
};
}  // namespace cb::chart
""",
    "chart/Series.cpp": """#include "chart/Series.h"
namespace cb::chart {
void TChart::Broadcast(int code) {
    for (TListener* l : FListeners) l->HandleEvent(code);
}
void TSeries::SetActive(bool on) {
    if (OnChange) OnChange(this);
}
void TLine::SetActive(bool on) {
    TSeries::SetActive(on);
}
}  // namespace cb::chart
""",
    # 1: the group walks a copy of raw pointers across SetActive.
    "chart/Group.cpp": """#include "chart/Series.h"
namespace cb::chart {
class TGroup {
public:
    void SetActive(bool on);
    std::vector<TSeries*> FSeries;
};
void TGroup::SetActive(bool on) {
    for (TSeries* s : std::vector<TSeries*>(FSeries)) s->SetActive(on);
}
}  // namespace cb::chart
""",
    # 2: the labels walk the linked series by raw pointer, and by index,
    # across the label handler.
    "chart/Labels.cpp": """#include "chart/Series.h"
namespace cb::chart {
std::vector<std::string> SeriesLabelTexts(TChart& chart, std::vector<TSeries*> linked) {
    std::vector<std::string> out;
    for (TSeries* s : linked) {
        std::string text;
        if (chart.OnGetAxisLabel) chart.OnGetAxisLabel(s, 0, text);
        out.push_back(text);
    }
    const std::vector<TSeries*> all = chart.Items();
    for (int i = 0; i < int(all.size()); ++i) {
        std::string text;
        chart.OnGetAxisLabel(all[i], i, text);
        all[i]->Value(i);
    }
    return out;
}
}  // namespace cb::chart
""",
    # 3: a help hook that puts the saved handler back without checking that
    # the application still holds its own.
    "extras/HelpHook.cpp": """#include <functional>
namespace cb::extras {
std::function<bool(int)>& ApplicationHelpEvent();
class THookHelpSystem {
public:
    THookHelpSystem();
    ~THookHelpSystem();
    bool HelpHook(int command);
    std::function<bool(int)> FSavedHelpEvent;
};
THookHelpSystem::THookHelpSystem() : FSavedHelpEvent(ApplicationHelpEvent()) {
    ApplicationHelpEvent() = [this](int c) { return HelpHook(c); };
}
THookHelpSystem::~THookHelpSystem() {
    ApplicationHelpEvent() = std::move(FSavedHelpEvent);
}
}  // namespace cb::extras
""",
    # 4: a tree view's selected nodes, raw, unlisted only while in a tree;
    # deselecting tells the change handler.
    "extras/TreeView.cpp": """#include <functional>
#include <vector>
namespace cb::extras {
class TTreeNode {
public:
    void SetSelected(bool on);
};
class TTreeView {
public:
    std::function<void(TTreeNode*)> OnChange;
    void ClearSelection();
    std::vector<TTreeNode*> FSelected;  // registered
};
void TTreeNode::SetSelected(bool on) {
}
void TTreeView::ClearSelection() {
    for (TTreeNode* n : FSelected) {
        n->SetSelected(false);
        if (OnChange) OnChange(n);
    }
}
}  // namespace cb::extras
""",
    # 5: Assign frees its frames before it copies the source's.
    "gif/Image.cpp": """#include <memory>
#include <vector>
namespace cb::gif {
struct TFrame {
    int Delay = 0;
};
class TImage {
public:
    void Assign(const TImage& source);
    std::vector<std::unique_ptr<TFrame>> FFrames;
};
void TImage::Assign(const TImage& source) {
    FFrames.clear();
    for (const auto& f : source.FFrames) FFrames.push_back(std::make_unique<TFrame>(*f));
}
}  // namespace cb::gif
""",
    # 6: a synchronous painter that runs events while it waits, then draws
    # on the caller's canvas.
    "gif/Painter.cpp": """namespace cb::gfx {
class TCanvas {
public:
    void Draw();
};
}  // namespace cb::gfx
void WaitForEventsHoldingInput();
namespace cb::gif {
void PaintAndWait(cb::gfx::TCanvas* canvas, int frames) {
    for (int f = 0; f < frames; ++f) WaitForEventsHoldingInput();
    canvas->Draw();
}
}  // namespace cb::gif
""",
}

# (file, what the refusal says)
REFUSED = [
    ("chart/Group.cpp", "calls out (SetActive) walks raw pointers"),
    ("chart/Labels.cpp", "calls out (OnGetAxisLabel) walks raw pointers"),
    ("chart/Labels.cpp", "calls out (OnGetAxisLabel) walks by index (i)"),
    ("chart/Series.cpp", "calls out (HandleEvent) walks raw pointers"),
    ("extras/HelpHook.cpp", "ApplicationHelpEvent() is given back FSavedHelpEvent without a check"),
    ("extras/TreeView.cpp", "calls out (OnChange) walks raw pointers"),
    ("gif/Image.cpp", "Assign frees its own (clear) before it reads source"),
    ("gif/Painter.cpp", "runs events while it waits and then uses canvas"),
]

# The same code written the one way.
MENDED = {
    "chart/Group.cpp": TREE["chart/Group.cpp"].replace(
        "for (TSeries* s : std::vector<TSeries*>(FSeries))", "for (TSeries* s : cb::rtl::LiveItems(FSeries))"),
    "chart/Labels.cpp": TREE["chart/Labels.cpp"].replace(
        "for (TSeries* s : linked)", "const cb::rtl::TLiveItems<TSeries> live(linked);\n    for (TSeries* s : live)")
    .replace("for (int i = 0; i < int(all.size()); ++i) {",
             "const cb::rtl::TObjectRef<TSeries> alive(all[0]);\n"
             "    for (int i = 0; alive && i < int(all.size()); ++i) {"),
    "chart/Series.cpp": TREE["chart/Series.cpp"].replace(
        "for (TListener* l : FListeners)", "for (TListener* l : cb::rtl::LiveItems(FListeners))"),
    "extras/HelpHook.cpp": TREE["extras/HelpHook.cpp"].replace(
        "    ApplicationHelpEvent() = std::move(FSavedHelpEvent);",
        "    if (ApplicationHelpEvent().target_type() == typeid(this))\n"
        "        ApplicationHelpEvent() = std::move(FSavedHelpEvent);"),
    "extras/TreeView.cpp": TREE["extras/TreeView.cpp"].replace(
        "for (TTreeNode* n : FSelected)", "for (TTreeNode* n : cb::rtl::LiveItems(FSelected))"),
    "gif/Image.cpp": TREE["gif/Image.cpp"].replace(
        "    FFrames.clear();\n    for (const auto& f : source.FFrames) FFrames.push_back(std::make_unique<TFrame>(*f));",
        "    std::vector<std::unique_ptr<TFrame>> copy;\n"
        "    for (const auto& f : source.FFrames) copy.push_back(std::make_unique<TFrame>(*f));\n"
        "    FFrames.clear();\n    FFrames = std::move(copy);"),
    "gif/Painter.cpp": TREE["gif/Painter.cpp"].replace(
        "void PaintAndWait(cb::gfx::TCanvas* canvas, int frames) {",
        "void PaintAndWait(cb::gfx::TCanvas* canvas, int frames) {\n"
        "    const cb::rtl::TObjectRef<cb::gfx::TCanvas> held(canvas);")
    .replace("    canvas->Draw();", "    if (held) held->Draw();"),
}


class CallOutsOfASmallTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, TREE)
        self.saved = dict(CALLOUTS.EXCEPTIONS)
        self.addCleanup(lambda: (CALLOUTS.EXCEPTIONS.clear(), CALLOUTS.EXCEPTIONS.update(self.saved)))
        CALLOUTS.EXCEPTIONS.clear()

    def check(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = CALLOUTS.main(["check-callouts", self.root])
        return code, err.getvalue(), out.getvalue()

    def test_each_planted_way_is_refused_and_nothing_else(self):
        code, err, out = self.check()
        self.assertEqual(code, 1, err)
        lines = [line for line in err.splitlines() if line]
        for path, what in REFUSED:
            self.assertTrue(any(line.startswith(path + ":") and what in line for line in lines),
                            f"{path}: {what} not refused:\n{err}")
        self.assertEqual(len(lines), len(REFUSED), err)
        self.assertIn(f"{len(REFUSED)} refused", out)

    def test_the_one_way_passes(self):
        write(self.root, MENDED)
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)

    def test_an_exception_is_named_with_its_reason_and_a_stale_one_is_refused(self):
        write(self.root, {k: v for k, v in MENDED.items() if k != "gif/Image.cpp"})
        CALLOUTS.EXCEPTIONS[("gif/Image.cpp", "Assign")] = "temporary: mended elsewhere"
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)
        write(self.root, {"gif/Image.cpp": MENDED["gif/Image.cpp"]})
        code, err, _ = self.check()
        self.assertEqual(code, 1)
        self.assertIn("EXCEPTIONS names gif/Image.cpp Assign, which the check no longer refuses", err)

    def test_a_lambda_made_in_a_loop_runs_later(self):
        write(self.root, MENDED)
        write(self.root, {"chart/Menu.cpp": """#include "chart/Series.h"
namespace cb::chart {
void AddItems(TChart& chart, std::vector<std::function<void()>>& items) {
    for (TSeries* s : chart.Items()) items.push_back([s] { s->SetActive(true); });
}
}  // namespace cb::chart
"""})
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    unittest.main()
