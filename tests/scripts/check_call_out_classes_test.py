#!/usr/bin/env python3
"""scripts/check-call-out-classes on a small tree of its own: a class of the
components that holds a handler is listed unless it is on the reference base
or a kit widget (directly or through a base of the tree), a class of the
program's own folders is not judged, and a class named with its reason
passes while a name the check no longer finds is listed; the same for a class
whose virtuals a caller may override (public or protected, not final, not
the destructor, not only the toolkit's own)."""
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

CLASSES = load("check-call-out-classes")

TREE = {
    "platform/rtl/ObjectRef.h": """#pragma once
namespace cb::rtl {
class TReferencedObject {
public:
    virtual ~TReferencedObject();
};
}  // namespace cb::rtl
""",
    "platform/desktop/FreeableWidget.h": """#pragma once
namespace cb::desktop {
class TFreeableWidget {};
}  // namespace cb::desktop
""",
    "grid/Parts.h": """#pragma once
#include <functional>
#include "platform/rtl/ObjectRef.h"
#include "platform/desktop/FreeableWidget.h"
namespace cb::grid {
using TNotify = std::function<void(int)>;
// Listed: a handler, no waiting base.
class TChecker {
public:
    TNotify OnCheck;
};
// Listed: an event callback of its own name, through a base that does not wait.
class TPlainBase {};
struct TLink : TPlainBase {
    std::function<void()> FOnDone = nullptr;
};
// On the base, through another class of the tree.
class TCounted : public cb::rtl::TReferencedObject {};
class TList : public TCounted {
public:
    std::function<void(TList&)> OnChange;
};
// A kit widget.
class TGrid : public QWidget, public cb::desktop::TFreeableWidget {
public:
    std::function<void()> OnClick;
};
// Holds no handler: not judged.
class TSettings {
public:
    std::function<int(int)> Compare;
    int Width = 0;
};
}  // namespace cb::grid
""",
    # Virtuals a caller may override, and the ones that are not.
    "chart/Draw.h": """#pragma once
#include <QWidget>
#include "platform/rtl/ObjectRef.h"
#include "platform/desktop/FreeableWidget.h"
#include "grid/Parts.h"
namespace cb::chart {
// Listed: a public virtual, no waiting base.
class TPainterStep {
public:
    virtual ~TPainterStep() = default;
    virtual void Draw(int x) = 0;
    virtual bool Wide() const { return false; }
};
// Listed: a protected override of the tree's virtual, through a base of the tree.
struct TLineStep : TPainterStep {
protected:
    void Draw(int) override {}
    bool Wide() const final { return true; }
};
// Listed: a virtual of its own after a private section.
class TSource {
    virtual void Load();
protected:
    virtual void Changed(int what,
                         bool all);
};
// Not listed: a final class; a final override; the destructor and private
// virtuals only; overrides of the toolkit's own virtuals.
class TDotStep final : public TPainterStep {
public:
    void Draw(int) override;
};
class TBoxStep : public TPainterStep {
public:
    void Draw(int) final;
};
class TPlumbing {
public:
    virtual ~TPlumbing();
private:
    virtual void Tick();
};
class TSwatch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
};
// Not listed: on the reference base, a kit widget.
class TFunction : public cb::rtl::TReferencedObject {
public:
    virtual void Calculate();
};
class TPanel : public QWidget, public cb::desktop::TFreeableWidget {
protected:
    virtual void DrawFrame();
};
// Listed, unless CLASSES names its base (settled there).
class TCheckerStep : public cb::grid::TChecker {
public:
    virtual bool Correct(int value);
};
}  // namespace cb::chart
""",
    # The program's own classes are not judged.
    "app/ui/Label.h": """#pragma once
#include <functional>
class TClickLabel {
public:
    std::function<void()> OnClick;
    virtual void Clicked();
};
""",
}

LISTED = [
    ("grid/Parts.h", "TChecker holds OnCheck"),
    ("grid/Parts.h", "TLink holds FOnDone"),
    ("chart/Draw.h", "TPainterStep has virtuals a caller may override (Draw, Wide)"),
    ("chart/Draw.h", "TLineStep has virtuals a caller may override (Draw)"),
    ("chart/Draw.h", "TSource has virtuals a caller may override (Changed)"),
    ("chart/Draw.h", "TCheckerStep has virtuals a caller may override (Correct)"),
]


class CallOutClassesOfASmallTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, TREE)
        for table in (CLASSES.CLASSES, CLASSES.VIRTUALS):
            saved = dict(table)
            self.addCleanup(lambda t=table, s=saved: (t.clear(), t.update(s)))
            table.clear()

    def check(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = CLASSES.main(["check-call-out-classes", self.root])
        return code, err.getvalue(), out.getvalue()

    def test_each_class_that_would_not_wait_is_listed_and_nothing_else(self):
        code, err, out = self.check()
        self.assertEqual(code, 1, err)
        lines = [line for line in err.splitlines() if line]
        for path, what in LISTED:
            self.assertTrue(any(line.startswith(path + ":") and what in line for line in lines),
                            f"{path}: {what} not listed:\n{err}")
        self.assertEqual(len(lines), len(LISTED), err)
        self.assertIn(f"{len(LISTED)} listed", out)

    def test_a_class_named_with_its_reason_passes_and_a_stale_name_is_listed(self):
        CLASSES.CLASSES["TChecker"] = "temporary: ends elsewhere"
        CLASSES.CLASSES["TLink"] = "temporary: ends elsewhere"
        for name in ("TPainterStep", "TLineStep", "TSource"):
            CLASSES.VIRTUALS[name] = "a strategy freed only with its owner"
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)
        # Each table's name that no longer names a listed class: on the
        # reference base now, or its virtuals no longer a caller's to override.
        for path, old, new, stale in [
                ("grid/Parts.h", "class TChecker {", "class TChecker : public TCounted {", "CLASSES names TChecker"),
                ("chart/Draw.h", "class TSource {", "class TSource : public TFunction {", "VIRTUALS names TSource"),
                ("chart/Draw.h", "protected:\n    void Draw(int) override {}",
                 "private:\n    void Draw(int) override {}", "VIRTUALS names TLineStep")]:
            with self.subTest(stale):
                write(self.root, TREE)
                write(self.root, {path: TREE[path].replace(old, new)})
                code, err, _ = self.check()
                self.assertEqual(code, 1)
                self.assertIn(stale + ", which the check no longer lists", err)
                self.assertEqual(len([line for line in err.splitlines() if line]), 1, err)


if __name__ == "__main__":
    unittest.main()
