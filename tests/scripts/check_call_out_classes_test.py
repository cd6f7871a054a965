#!/usr/bin/env python3
"""scripts/check-call-out-classes on a small tree of its own: a class of the
components that holds a handler is listed unless it is on the reference base
or a kit widget (directly or through a base of the tree), a class of the
program's own folders is not judged, and a class named with its reason
passes while a name the check no longer finds is listed."""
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
    # The program's own classes are not judged.
    "app/ui/Label.h": """#pragma once
#include <functional>
class TClickLabel {
public:
    std::function<void()> OnClick;
};
""",
}

LISTED = [("grid/Parts.h", "TChecker holds OnCheck"), ("grid/Parts.h", "TLink holds FOnDone")]


class CallOutClassesOfASmallTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, TREE)
        saved = dict(CLASSES.CLASSES)
        self.addCleanup(lambda: (CLASSES.CLASSES.clear(), CLASSES.CLASSES.update(saved)))
        CLASSES.CLASSES.clear()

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
        code, err, _ = self.check()
        self.assertEqual(code, 0, err)
        write(self.root, {"grid/Parts.h": TREE["grid/Parts.h"].replace("class TChecker {",
                                                                       "class TChecker : public TCounted {")})
        code, err, _ = self.check()
        self.assertEqual(code, 1)
        self.assertIn("CLASSES names TChecker, which the check no longer lists", err)
        self.assertEqual(len([line for line in err.splitlines() if line]), 1, err)


if __name__ == "__main__":
    unittest.main()
