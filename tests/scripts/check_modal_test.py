#!/usr/bin/env python3
"""scripts/check-modal on small trees: a clean one passes, and each nested
event loop or stack dialog planted in one is refused with a line that names
the file, the line and the rule. The real tree is checked in the test
modal_loops (tests/CMakeLists.txt)."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.dont_write_bytecode = True


def load(name):
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(REPO, "scripts", name))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


CHECK = load("check-modal")

# The files the check names, as they stand when it passes, and a dialog class
# two steps below QDialog.
BASE = {
    "platform/desktop/HeldInput.cpp": "void P() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }\n"
                                      "int E(QEventLoop& loop) { return loop.exec(QEventLoop::ExcludeUserInputEvents); }\n",
    "app/ui/dialogs/ServerWait.cpp": "bool W() { QCoreApplication::processEvents(QEventLoop::AllEvents); return true; }\n",
    "app/ui/main/Startup.cpp": "int Run(int argc, char** argv) {\n    TCubeBrowserApplication app(argc, argv);\n"
                               "    return app.exec();\n}\n",
    "app/ui/widgets/ContentForm.h": "class TThemedForm : public QDialog {\n};\n"
                                    "class TContentForm : public TThemedForm {\n};\n",
    "app/ui/dialogs/About.h": "#pragma once\nclass TfrmAbout final : public cb::app::TContentForm {\npublic:\n"
                              "    explicit TfrmAbout(QWidget* owner);\n};\n",
}


def check(files):
    tree = dict(BASE)
    tree.update(files)
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as fh:
                fh.write(text)
        err, out = io.StringIO(), io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            code = CHECK.main(["check-modal", root])
        return code, err.getvalue(), out.getvalue()


class CheckModal(unittest.TestCase):
    def refused(self, files, *expected):
        code, err, _ = check(files)
        self.assertEqual(code, 1, err)
        for e in expected:
            self.assertIn(e, err)
        return err

    def test_clean_tree_passes(self):
        code, err, out = check({
            "app/ui/dialogs/About.cpp": (
                "// QApplication::processEvents(); QMessageBox box; box.exec();\n"
                "void ShowAbout(QWidget* owner) {\n"
                "    const char* text = \"processEvents( QMessageBox::warning(\";\n"
                "    cb::os::TModalDialog<TfrmAbout> about(owner);\n"
                "    TfrmAbout* plain = new TfrmAbout(owner);\n"
                "    auto show = [owner](TfrmAbout& shown) { shown.show(); };\n"
                "    for (int i = 0; i < 2; ++i) {\n"
                "        about.Run();\n"
                "    }\n"
                "}\n"
                "class THolder {\n    TfrmAbout FKept;\n    QMessageBox FBox{nullptr};\n};\n"
                "struct TRect { int Left; };\nTRect r{1};\n"),
            "gif/Painter.cpp": "void Wait(QEventLoop& loop) { cb::os::ExecHoldingInput(loop); }\n",
        })
        self.assertEqual(code, 0, err)

    def test_events_run_from_inside_work_are_refused(self):
        held = "a nested event loop lets the user's input through"
        cases = {
            "app/ui/views/View.cpp": ("void F() {\n    QApplication::processEvents();\n}\n", ":2: processEvents", held),
            "upgrade/Wait.cpp": ("void F() {\n    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);\n}\n",
                                 ":2: processEvents", held),
            "gif/Painter.cpp": ("void F() {\n    QEventLoop loop;\n    loop.exec();\n}\n", ":3: loop.exec()", held),
            "extras/Timer.cpp": ("void F() {\n    auto* loop = new QEventLoop;\n    QEventLoop* wait = loop;\n"
                                 "    wait->exec();\n}\n", ":4: wait.exec()", held),
            "grid/Wait.cpp": ("void F() {\n    QEventLoop().exec();\n}\n", ":2: QEventLoop().exec()", held),
            "app/ui/main/MainWindow.cpp": ("void F() {\n    qApp->exec();\n}\n", ":2:",
                                           "the application's event loop runs only once"),
        }
        for path, (text, where, rule) in cases.items():
            with self.subTest(path):
                self.refused({path: text}, path + where, rule)

    def test_the_main_loop_and_the_filtered_wait_are_allowed_but_kept_honest(self):
        self.refused({"app/ui/main/Other.cpp": "int F(int c, char** v) {\n    QApplication app(c, v);\n"
                                               "    return app.exec();\n}\n"},
                     "app/ui/main/Other.cpp:3: the application's event loop runs only once")
        self.refused({"app/ui/dialogs/ServerWait.cpp": "bool W() { return true; }\n"},
                     "app/ui/dialogs/ServerWait.cpp: named in LOOPS of scripts/check-modal but runs no nested")

    def test_dialogs_on_the_stack_are_refused(self):
        cases = {
            "app/ui/views/GridDisplay.cpp": ("void TfrmGridDisplay::Summary() {\n"
                                             "    TfrmAbout summary(window());\n    summary.exec();\n}\n",
                                             ":2: the dialog summary (TfrmAbout) is an object on the stack"),
            "app/ui/main/Start.cpp": ("void Say() {\n    if (true) {\n        QMessageBox box(nullptr);\n"
                                      "        box.exec();\n    }\n}\n",
                                      ":3: the dialog box (QMessageBox) is an object on the stack"),
            "app/ui/main/Lambda.cpp": ("auto f = [](QWidget* w) {\n    const QFileDialog dialog{w};\n};\n",
                                       ":2: the dialog dialog (QFileDialog) is an object on the stack"),
            "extras/Help.cpp": ("void Warn() {\n    QMessageBox::warning(nullptr, \"a\", \"b\");\n}\n",
                                ":2: QMessageBox::warning runs a dialog that is an object on the stack"),
            "app/ui/dialogs/Open.cpp": ("void Browse(QWidget* w) {\n"
                                        "    auto name = QFileDialog :: getOpenFileName(w, \"Open\");\n}\n",
                                        ":2: QFileDialog::getOpenFileName runs a dialog"),
        }
        for path, (text, expected) in cases.items():
            with self.subTest(path):
                self.refused({path: text}, path + expected, "TModalDialog")


if __name__ == "__main__":
    unittest.main()
