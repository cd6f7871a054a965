#!/usr/bin/env python3
"""scripts/check-held on a small tree of its own (with a stand-in for Qt's
headers): it refuses each member that keeps what it does not own, in every
shape (a raw pointer or reference to a class of the tree, of Qt or of a
library, also inside a template's arguments; an untyped or integer address;
another object's callback), and lets pass the guards, the connections, the
marked members, copies of callbacks between objects of one kind and the
pointers to text and bytes."""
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

HELD = load("check-held")

QT = {
    "QtCore/qobject.h": "class QObjectPrivate;\nclass Q_CORE_EXPORT QObject\n{\n public:\n  virtual ~QObject();\n};\n",
    "QtWidgets/qwidget.h": "class Q_WIDGETS_EXPORT QWidget : public QObject, public QPaintDevice\n{\n};\n",
    "QtWidgets/qdialog.h": "class Q_WIDGETS_EXPORT QDialog : public QWidget\n{\n};\n",
    "QtPrintSupport/qprinter.h": "class Q_PRINTSUPPORT_EXPORT QPrinter : public QPagedPaintDevice\n{\n};\n",
}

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
    "chart/Series.h": """#pragma once
#include "platform/rtl/ObjectRef.h"
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>
namespace cb::chart {
class TChart;
class TSeries : public cb::rtl::TReferencedObject {
public:
    TChart* ParentChart() const { return FChart; }
    void Draw(int x) {
        if (x > 0) { FCount = x; }
    }

private:
    TChart* FChart = nullptr;  // owner
    int FCount = 0;
};
// A value that is not such an object: raw is fine.
struct TPoint {
    int X, Y;
};
class TChart : public QDialog {
    Q_OBJECT
public:
    TSeries* SeriesAt(int index) const;
    void Assign(const TChart& other);
    std::function<void(TSeries*, int)> OnClick;
    std::function<void(TChart*)> OnScroll;
    TPoint* FScratch = nullptr;
    QWidget* FOther = nullptr;

private:
    std::vector<std::unique_ptr<TSeries>> FOwned;
    std::vector<TSeries*> FList;  // part
    TSeries *FFirst, *FLast;
    std::map<TSeries*, int> FCounts;
    cb::rtl::TObjectRef<TSeries> FCurrent;
    QPointer<TChart> FNext;
};
using TSeriesList = std::vector<const cb::chart::TSeries*>;
struct TView {
    TSeriesList FShown;
    TChart& FChart;
};
// An event told within one call.
struct TChartEvent {
    TChart* Sender = nullptr;  // local
};
}  // namespace cb::chart
""",
    "chart/ScrollBar.h": """#pragma once
#include "chart/Series.h"
#include <cstdint>
#include <functional>
namespace cb::rtl {
class TConnection {};
template <class... Args>
class TEvent {};
}
namespace cb::chart {
class TScrollBar {
public:
    void Attach(TChart* chart);

private:
    std::function<void(TChart*)> FOldScroll;
    void* FCookie = nullptr;
    std::uintptr_t FKey = 0;
    QPrinter* FPrinter = nullptr;
    const char* FName = "bar";
    std::uint8_t* FBytes = nullptr;
    const TPoint* FOrigin = nullptr;  // static: the table of origins
    cb::rtl::TConnection FHook;
    cb::rtl::TEvent<TChart*> OnMoved;
    int TPoint::*FField = nullptr;
};
}  // namespace cb::chart
""",
    "chart/ScrollBar.cpp": """#include "chart/ScrollBar.h"
namespace cb::chart {
void TScrollBar::Attach(TChart* chart) {
    FOldScroll = chart->OnScroll;
}
void TChart::Assign(const TChart& other) {
    OnScroll = other.OnScroll;
}
}  // namespace cb::chart
""",
    "chart/Tool.cpp": """#include "chart/Series.h"
namespace cb::chart {
namespace {
class TDragging {
    TSeries* FDragged = nullptr;
    int FX = 0, FY = 0;
};
}  // namespace
}  // namespace cb::chart
""",
}

REFUSED = {
    "chart/Series.h:32: cb::chart::TChart::FScratch holds TPoint",
    "chart/Series.h:33: cb::chart::TChart::FOther holds QWidget (a QObject)",
    "chart/Series.h:38: cb::chart::TChart::FFirst holds TSeries",
    "chart/Series.h:38: cb::chart::TChart::FLast holds TSeries",
    "chart/Series.h:39: cb::chart::TChart::FCounts holds TSeries",
    "chart/Series.h:45: cb::chart::TView::FShown holds TSeries",
    "chart/Series.h:46: cb::chart::TView::FChart holds TChart (a QObject)",
    "chart/Tool.cpp:5: cb::chart::(anonymous)::TDragging::FDragged holds TSeries (a TReferencedObject)",
    "chart/ScrollBar.h:16: cb::chart::TScrollBar::FOldScroll keeps another object's callback (OnScroll, "
    "chart/ScrollBar.cpp:4)",
    "chart/ScrollBar.h:17: cb::chart::TScrollBar::FCookie holds an address (void*)",
    "chart/ScrollBar.h:18: cb::chart::TScrollBar::FKey holds an address (uintptr_t)",
    "chart/ScrollBar.h:19: cb::chart::TScrollBar::FPrinter holds QPrinter (a Qt class)",
}


class HeldReferencesOfASmallTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        self.qt = os.path.join(self.root, "qt")
        write(self.qt, QT)
        write(self.root, TREE)

    def check(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = HELD.main(["check-held", self.root, "--qt", self.qt])
        return code, err.getvalue(), out.getvalue()

    def refused(self, err):
        return {line.split(" raw ")[0].split(" whose ")[0] for line in err.splitlines() if line}

    def test_each_raw_reference_is_refused_and_nothing_else(self):
        code, err, out = self.check()
        self.assertEqual(code, 1, err)
        found = self.refused(err)
        for r in REFUSED:
            self.assertTrue(any(f.startswith(r) for f in found), f"{r} not refused:\n{err}")
        self.assertEqual(len(found), len(REFUSED), err)
        self.assertIn(f"{len(REFUSED)} refused", out)

    def test_marks_and_guards_let_the_tree_pass(self):
        text = TREE["chart/Series.h"]
        text = text.replace("TPoint* FScratch = nullptr;", "TPoint* FScratch = nullptr;  // part")
        text = text.replace("QWidget* FOther = nullptr;", "QPointer<QWidget> FOther;")
        text = text.replace("TSeries *FFirst, *FLast;", "TSeries *FFirst, *FLast;  // part")
        text = text.replace("std::map<TSeries*, int> FCounts;", "std::map<cb::rtl::TObjectRef<TSeries>, int> FCounts;")
        text = text.replace("TSeriesList FShown;", "std::vector<cb::rtl::TObjectRef<TSeries>> FShown;")
        text = text.replace("TChart& FChart;", "QPointer<TChart> FChart;")
        bar = TREE["chart/ScrollBar.h"]
        bar = bar.replace("std::function<void(TChart*)> FOldScroll;", "std::function<void(TChart*)> FOldScroll;  // owner")
        bar = bar.replace("void* FCookie = nullptr;", "void* FCookie = nullptr;  // tag: compared, never followed")
        bar = bar.replace("std::uintptr_t FKey = 0;", "std::uintptr_t FKey = 0;  // local: one hit")
        bar = bar.replace("QPrinter* FPrinter = nullptr;", "QPrinter* FPrinter = nullptr;  // guarded: while printing")
        write(self.root, {"chart/Series.h": text, "chart/ScrollBar.h": bar,
                          "chart/Tool.cpp": TREE["chart/Tool.cpp"].replace("= nullptr;", "= nullptr;  // owner")})
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)

    def test_a_class_marked_local_that_a_member_keeps_is_refused(self):
        write(self.root, {"chart/Keeper.h": '#include "chart/Series.h"\nnamespace cb::chart {\n'
                                            'class TKeeper {\n    TChartEvent FLast;\n};\n}\n'})
        _, err, _ = self.check()
        self.assertIn("chart/Keeper.h:4: cb::chart::TKeeper::FLast keeps a TChartEvent, whose Sender", err)

    def test_a_class_whose_head_says_local_may_not_be_kept(self):
        write(self.root, {"chart/Pass.h": 'namespace cb::chart {\nstruct TPass {  // local: one pass\n    int N = 0;\n};\n'
                                          'class TKeeper {\n    TPass FPass;\n};\n}\n'})
        _, err, _ = self.check()
        self.assertIn("chart/Pass.h:6: cb::chart::TKeeper::FPass keeps a TPass", err)

    def test_a_local_class_of_a_source_file_is_its_own(self):
        # Another file's class of the same name, kept by a member, is not the local one.
        write(self.root, {"chart/Walk.cpp": 'namespace cb::chart {\nnamespace {\nstruct TStep {\n'
                                            '    TSeries* FAt = nullptr;  // local\n};\n}\n}\n',
                          "chart/Steps.h": 'namespace cb::chart {\nstruct TStep {\n    int N = 0;\n};\n'
                                           'class TPlan {\n    TStep FFirst;\n};\n}\n'})
        _, err, _ = self.check()
        self.assertNotIn("TPlan::FFirst", err)

    def test_references_held_through_templates_are_refused(self):
        write(self.root, {"chart/Refs.h": """#pragma once
#include "chart/Series.h"
#include <functional>
#include <optional>
#include <span>
namespace cb::chart {
class TLabels {
    std::reference_wrapper<TSeries> FSeries;
    std::optional<std::reference_wrapper<const TChart>> FChart;
    std::span<TSeries> FMany;
    std::span<const std::uint8_t> FBytes;
    std::reference_wrapper<int> FCount;
    std::reference_wrapper<TSeries> FMarked;  // guarded: while the chart holds the series
};
}  // namespace cb::chart
"""})
        _, err, _ = self.check()
        found = self.refused(err)
        for member in ("FSeries holds TSeries", "FChart holds TChart", "FMany holds TSeries"):
            self.assertTrue(any(f.startswith(f"chart/Refs.h:") and member in f for f in found), f"{member}:\n{err}")
        for member in ("FBytes", "FCount", "FMarked"):
            self.assertNotIn(f"TLabels::{member}", err)

    def test_lambdas_that_keep_another_object_are_refused(self):
        write(self.root, {"chart/Button.h": """#pragma once
#include "chart/Series.h"
#include <functional>
namespace cb::chart {
class TButton {
public:
    explicit TButton(TChart* chart);
    std::function<void()> OnClick;
    void SetOnPress(std::function<void()> handler);

private:
    std::function<void()> FOnPress;
    std::function<void()> FOnTick;
};
}  // namespace cb::chart
""", "chart/Button.cpp": """#include "chart/Button.h"
namespace cb::chart {
TButton::TButton(TChart* chart) : FOnTick([chart] { chart->Assign(*chart); }) {}
void wire(TButton& b, TChart* chart, TSeries& s, int n, const TPoint& at) {
    b.OnClick = [chart] { chart->SeriesAt(0); };
    b.OnClick = [&s] { s.Draw(1); };
    b.OnClick = [&] { s.Draw(n); };
    b.OnClick = [=] { s.Draw(n); };
    auto* p = &s;
    b.SetOnPress([p] { p->Draw(1); });
    b.OnClick = [old = chart->OnScroll] { old(nullptr); };
    b.OnClick = [raw = &s] { raw->Draw(1); };
    b.OnClick = [n, at] { (void)at; };
    b.OnClick = [this] {};
    b.SetOnPress([n] { (void)n; });
    // local: b lives within this call
    b.OnClick = [&s] { s.Draw(2); };
    b.OnClick = [chart] { chart->SeriesAt(1); };  // owner: the chart frees b
}
}  // namespace cb::chart
"""})
        code, err, _ = self.check()
        self.assertEqual(code, 1, err)
        lines = [line for line in err.splitlines() if line.startswith("chart/Button.cpp:")]
        at = {int(line.split(":")[1]): line for line in lines}
        want = {
            3: "FOnTick is given a lambda that keeps chart (TChart*)",
            5: "OnClick is given a lambda that keeps chart (TChart*)",
            6: "keeps s by reference",
            7: "keeps everything it names by reference ([&])",
            8: "keeps whatever it names ([=])",
            10: "FOnPress is given a lambda that keeps p (auto*)",
            11: "keeps old (a copy of chart->OnScroll)",
            12: "keeps raw (an address)",
            14: "keeps this (given to b's OnClick",
        }
        self.assertEqual(sorted(at), sorted(want), err)
        for line, text in want.items():
            self.assertIn(text, at[line])

    def test_a_lambda_that_keeps_this_given_to_another_object_is_refused(self):
        # Another object's handler given [this]: it may call it after this
        # went, unless the object is a part of this (a member held by value
        # or owned, one marked part), a local held by value, or the line says why.
        write(self.root, {"chart/Panel.h": """#pragma once
#include <functional>
#include <memory>
namespace cb::chart {
class TCanvas {
public:
    std::function<void()> OnRepaint;
};
class TApp {
public:
    std::function<void()> OnException;
};
class TPanel {
public:
    void Wire(TApp* app, TCanvas& given);
    void Repaint();
    std::function<void()> OnGone;

private:
    std::unique_ptr<TCanvas> FCanvas;
    TCanvas FOwnCanvas;
    TCanvas* FChild = nullptr;  // part: made and freed here
    TCanvas* FShared = nullptr;  // owner
};
}  // namespace cb::chart
""", "chart/Panel.cpp": """#include "chart/Panel.h"
namespace cb::chart {
void TPanel::Wire(TApp* app, TCanvas& given) {
    app->OnException = [this] { Repaint(); };
    given.OnRepaint = [this] { Repaint(); };
    FShared->OnRepaint = [this] { Repaint(); };
    FCanvas->OnRepaint = [this] { Repaint(); };
    FOwnCanvas.OnRepaint = [this] { Repaint(); };
    FChild->OnRepaint = [this] { Repaint(); };
    TCanvas scratch;
    scratch.OnRepaint = [this] { Repaint(); };
    app->OnException = [this] { Repaint(); };  // guarded: the panel takes it back as it goes
    OnGone = [this] { Repaint(); };
}
}  // namespace cb::chart
"""})
        _, err, _ = self.check()
        lines = sorted(int(line.split(":")[1]) for line in err.splitlines() if line.startswith("chart/Panel.cpp:"))
        self.assertEqual(lines, [4, 5, 6], err)
        self.assertIn("keeps this (given to app's OnException, which may call it after this went)", err)

    def test_a_tree_without_qt_headers_is_an_error(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = HELD.main(["check-held", self.root, "--qt", os.path.join(self.root, "none")])
        self.assertEqual(code, 2, err.getvalue())


if __name__ == "__main__":
    unittest.main()
