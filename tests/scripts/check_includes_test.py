#!/usr/bin/env python3
"""scripts/check-includes and scripts/check-links on small trees and small
builds of their own: a clean one passes, and each wrong include or link
planted in one is refused with a line that names the file and the rule.
The real tree passes by its text here; with its build, in the tests
layers_includes and layers_links (tests/CMakeLists.txt)."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPTS = os.path.join(REPO, "scripts")
sys.dont_write_bytecode = True


def load(name):
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(SCRIPTS, name))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


INCLUDES = load("check-includes")
LINKS = load("check-links")


class Link(str):
    """A symbolic link to plant, to the path it holds."""


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(text, Link):
            os.symlink(text, full)
            continue
        with open(full, "w") as fh:
            fh.write(text)


def run(checker, *args):
    """(exit code, what it printed to stderr) of a checker's main."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
        code = checker.main(["checker", *args])
    return code, err.getvalue()


def check_tree(files, *args):
    with tempfile.TemporaryDirectory() as root:
        write(root, files)
        return run(INCLUDES, *args, root)


CLEAN = {
    "platform/rtl/Strings.h": "#pragma once\n#include <string>\n",
    "platform/os/Files.h": '#pragma once\n#include "platform/rtl/Strings.h"\n',
    "platform/os/CurlOnDemand.cpp": "#include <curl/curl.h>\n",
    "olap/engine/Cube.h": '#pragma once\n#include "platform/os/Files.h"\n',
    "olap/engine/NameFold.cpp": '#include "olap/engine/Cube.h"\n#include "NameFoldTable.inc"\n',
    "olap/engine/NameFoldTable.inc": "{1, 2},\n",
    "olap/mdx/Query.h": '#include "olap/engine/Cube.h"\n// #include "grid/ExtStringGrid.h"\n'
                        '/* #include <QString>\n   #include "app/ui/main/MainWindow.h" */\n'
                        'const char* pattern = "/*";\n#include "../engine/Cube.h"\n',
    "olap/adomd/Adomd.h": '#include "olap/mdx/Query.h"\n',
    "olap/xmla/XmlaReader.h": '#include "olap/adomd/Adomd.h"\n#include <QXmlStreamReader>\n',
    "olap/xmla/XmlaHttp.cpp": '#include "olap/xmla/XmlaReader.h"\n#include <curl/curl.h>\n',
    "zip/Deflater.cpp": '#include "platform/os/Files.h"\n#include <zlib.h>\n',
    "grid/ExtStringGrid.h": '#include "grid/util/TextUtils.h"\n#include <QWidget>\n',
    "grid/util/TextUtils.h": "#pragma once\n#include <string>\n",
    "grid/data/GridSort.cpp": '#include "grid/ExtStringGrid.h"\n',
    # one layer split by concern: its folders include each other and the root
    "grid/input/GridMouse.h": '#pragma once\n#include "grid/paint/GridGraphics.h"\n',
    "grid/paint/GridGraphics.h": '#pragma once\n#include "grid/input/GridMouse.h"\n#include "grid/ExtStringGrid.h"\n',
    "grid/draw/DrawUtils.h": '#pragma once\n#include "grid/util/TextUtils.h"\n',
    # declarations down the order, in another namespace or not at namespace scope pass
    "chart/series/ChartSeries.h": '#include "chart/axis/ChartAxis.h"\nnamespace cb::chart {\nclass TChartAxis;\n'
                                  "class TChartSeries {\n    friend class TChartTool;\n    class TImpl;\n"
                                  "    std::unique_ptr<class TChartAxis> FAxis;\n    struct TImpl* FImpl;\n};\n}\n",
    # what looks like a class named in a declaration and is none: template parameters, an enumeration, friends,
    # qualified names, a specialisation
    "chart/core/PlotList.h": "namespace cb::chart {\ntemplate <class TChartTool, template <class> class TChartAxis>\n"
                             "struct TPlotList;\nenum class TChartSeries : int;\nstruct TPlot {\n"
                             "    friend class TChartTool;\n    template <class TChartAxis>\n    void Draw(TChartAxis*);\n"
                             "    class cb::chart::TChartSeries* FNext;\n    bool Less(int a, int b) { return a < b; }\n"
                             "    struct TSpan {\n        int FFrom, FTo;\n    } FSpan;\n};\n}\n"
                             "namespace std {\ntemplate <>\nstruct hash<cb::chart::TChartAxis> {\n};\n}\n",
    "chart/panel/Panel.cpp": '#include "chart/panel/PanelLink.h"\n',
    "chart/panel/PanelLink.h": Link("../core/PlotList.h"),
    "chart/series/bar/BarSeries.h": '#include "chart/series/ChartSeries.h"\n',
    "chart/axis/ChartAxis.h": '#include "chart/core/PlotTypes.h"\nnamespace cb::chart {\n'
                              "class [[nodiscard]] TChartAxis final : public TAxisBase {\n};\n}\n",
    "chart/tools/ChartTool.h": "namespace cb { namespace chart {\nstruct TChartTool {};\n} }\n",
    "chart/panel/Paint.cpp": '#define OPEN {\nnamespace cb::chart {\nnamespace {\nclass TChartTool;\n}\n'
                             'const char* brace = "{ class TChartAxis;";\n}\n',
    "extras/TreeNode.h": "namespace cb::extras {\nclass Node {};\n}\n",
    "olap/mdx/Ast.h": "namespace cb::olap {\nclass Node;\n}\n",
    "tabexport/pdf/PDFDocument.cpp": '#include "tabexport/PdfFontWidths.inc"\n',
    "upgrade/NetHTTP.cpp": '#include "platform/gfx/Canvas.h"\n#include <curl/curl.h>\n',
    "app/core/base/AppContext.h": '#include "olap/adomd/Adomd.h"\n#include "olap/xmla/XmlaReader.h"\n',
    "app/ui/main/MainWindow.h": '#include "app/core/base/AppContext.h"\n#include <QWidget>\n',
    "app/main.cpp": '#include "app/ui/main/MainWindow.h"\n',
    "tools/cubequery/main.cpp": '#include "olap/adomd/Adomd.h"\n#include <vector>\n',
    "tools/upgrader/main.cpp": '#include "UpgradeFiles.h"\n',
    "tools/upgrader/UpgradeFiles.h": "#pragma once\n#include <sys/stat.h>\n",
    "tests/chart/AxisTest.cpp": "namespace cb::chart {\nclass TChartTool;\n}\n",
    "tests/olap/CubeTest.cpp": '#include "olap/engine/Cube.h"\n#include "app/ui/main/MainWindow.h"\n#include <QString>\n',
}

OLAP_RULE = "olap may include platform/os, platform/rtl"
TOOLS_RULE = "tools may include olap, platform/os, platform/rtl"

# name: (files planted beside CLEAN, what the refusal holds)
BAD_INCLUDES = {
    "angle brackets": ({"olap/engine/Storage.cpp": "#include <grid/ExtStringGrid.h>\n"},
                       ["olap/engine/Storage.cpp:1: olap may not include grid", OLAP_RULE]),
    "relative path": ({"olap/engine/Storage.cpp": '#include "../../grid/ExtStringGrid.h"\n'},
                      ["olap/engine/Storage.cpp:1: olap may not include grid", OLAP_RULE]),
    "relative path up the order": ({"olap/engine/Storage.cpp": '#include "../adomd/Adomd.h"\n'},
                                   ["olap/engine/Storage.cpp:1: olap/engine may not include olap/adomd"]),
    "relative path out of the tree": ({"olap/engine/Storage.cpp": '#include "../../../elsewhere/Config.h"\n'},
                                      ["olap/engine/Storage.cpp:1: includes", "outside the tree"]),
    "tool including the XMLA client": ({"tools/cubequery/Remote.cpp": '#include "olap/xmla/XmlaReader.h"\n'},
                                       ["tools/cubequery/Remote.cpp:1: tools may not include olap/xmla", TOOLS_RULE]),
    "tool including libcurl": ({"tools/cubequery/Remote.cpp": "#include <curl/curl.h>\n"},
                               ["tools/cubequery/Remote.cpp:1: tools may not include curl", TOOLS_RULE]),
    "tool including Qt": ({"tools/cubebuild/main.cpp": "#include <QString>\n"},
                          ["tools/cubebuild/main.cpp:1: tools may not include Qt", TOOLS_RULE]),
    "Qt's lower-case header": ({"olap/mdx/Lexer.cpp": "#include <qstring.h>\n"},
                               ["olap/mdx/Lexer.cpp:1: olap may not include Qt", OLAP_RULE]),
    "Qt's module path": ({"zip/Crc.cpp": '#include "QtCore/QString"\n'},
                         ["zip/Crc.cpp:1: zip may not include Qt", "zip may include platform/os, platform/rtl"]),
    "Qt in a Qt-free folder": ({"olap/engine/Cube.cpp": "#  include <QString>\n"},
                               ["olap/engine/Cube.cpp:1: olap may not include Qt", OLAP_RULE]),
    "libcurl outside the network": ({"grid/GridFetch.cpp": "#include <curl/curl.h>\n"},
                                    ["grid/GridFetch.cpp:1: grid may not include curl"]),
    "header at a top folder's root": ({"platform/Platform.h": "#include <QString>\n"},
                                      ["platform/Platform.h: platform holds no files of its own"]),
    "source at olap's root": ({"olap/Olap.cpp": '#include "olap/engine/Cube.h"\n'},
                              ["olap/Olap.cpp: olap holds no files of its own"]),
    "new top folder": ({"network/Http.cpp": "#include <curl/curl.h>\n"},
                       ["network/Http.cpp: network/ is a top folder the layout does not know"]),
    "included from a new top folder": ({"network/Http.h": "#pragma once\n",
                                        "upgrade/Fetch.cpp": '#include "network/Http.h"\n'},
                                       ["upgrade/Fetch.cpp:1: includes network/Http.h, which has no place"]),
    "C++ file in a folder of scripts": ({"scripts/probe.cpp": "int main() {}\n"},
                                        ["scripts/probe.cpp: scripts/ holds no C or C++ files"]),
    ".inc file": ({"olap/engine/Tables.inc": '#include "grid/ExtStringGrid.h"\n'},
                  ["olap/engine/Tables.inc:1: olap may not include grid", OLAP_RULE]),
    ".hpp file": ({"zip/Crc.hpp": "#include <QByteArray>\n"}, ["zip/Crc.hpp:1: zip may not include Qt"]),
    "file of another name that is included": ({"olap/engine/Names.def": '#include "grid/ExtStringGrid.h"\n',
                                               "olap/engine/Names.cpp": '#include "Names.def"\n'},
                                              ["olap/engine/Names.def:1: olap may not include grid", OLAP_RULE]),
    "include through a macro nobody compiles": ({"olap/engine/Pick.h": '#define WHERE "olap/engine/Cube.h"\n'
                                                                      "#include WHERE\n"},
                                                ["olap/engine/Pick.h:2: includes through the macro WHERE",
                                                 "no build compiled it"]),
    "library including a test": ({"grid/GridProbe.cpp": '#include "tests/olap/CubeTest.cpp"\n'},
                                 ["grid/GridProbe.cpp:1: grid may not include tests"]),
    "library beside another": ({"upgrade/Cubes.cpp": '#include "olap/adomd/Adomd.h"\n'},
                               ["upgrade/Cubes.cpp:1: upgrade may not include olap",
                                "upgrade may include platform, Qt, curl"]),
    "engine including the XMLA client": ({"olap/engine/Storage.cpp": '#include "olap/xmla/XmlaReader.h"\n'},
                                         ["olap/engine/Storage.cpp:1: olap may not include olap/xmla"]),
    "object model including the XMLA client": ({"olap/adomd/Connection.cpp": '#include "olap/xmla/XmlaReader.h"\n'},
                                               ["olap/adomd/Connection.cpp:1: olap may not include olap/xmla"]),
    "model including the windows": ({"app/core/base/Log.cpp": '#include "app/ui/main/MainWindow.h"\n'},
                                    ["app/core/base/Log.cpp:1: app/core may not include app/ui"]),
    "up the order of app/core": ({"app/core/base/Helpers.cpp": '#include "app/core/query/MDXBuilder.h"\n'},
                                 ["app/core/base/Helpers.cpp:1: app/core/base may not include app/core/query"]),
    "sub-folder not in the order": ({"olap/cache/Cache.h": "#pragma once\n"},
                                    ["olap/cache/Cache.h: olap/cache is not in the stated order of olap"]),
    "grid helper including the grid": ({"grid/util/IntList.cpp": '#include "grid/ExtStringGrid.h"\n'},
                                       ["grid/util/IntList.cpp:1: grid/util may not include grid/."]),
    "drawing helper including the grid's painting": (
        {"grid/draw/DrawUtils.cpp": '#include "grid/paint/GridGraphics.h"\n'},
        ["grid/draw/DrawUtils.cpp:1: grid/draw may not include grid/paint (order, lowest first: util, settings, "
         "markup, draw, controls, [., layout, rows, selection, input, paint]"]),
    "grid including its data part": ({"grid/ExtStringGrid.cpp": '#include "grid/data/GridSort.h"\n'},
                                     ["grid/ExtStringGrid.cpp:1: grid/. may not include grid/data"]),
    "axis including series": ({"chart/axis/ChartAxis.cpp": '#include "chart/series/ChartSeries.h"\n'},
                              ["chart/axis/ChartAxis.cpp:1: chart/axis may not include chart/series"]),
    "forward declaration up the order": ({"chart/panel/Panel.h": "namespace cb {\nnamespace chart {\n\nclass TChartAxis;\n}\n}\n"},
                                         ["chart/panel/Panel.h:4: chart/panel may not include chart/axis",
                                          "declares class cb::chart::TChartAxis, defined in chart/axis/ChartAxis.h"]),
    "template declaration after a macro call": ({"chart/axis/AxisTools.h": "namespace cb::chart {\nQ_DECLARE_TOOL(T)\n"
                                                                           "template <class T>\nstruct TChartTool;\n}\n"},
                                                ["chart/axis/AxisTools.h:4: chart/axis may not include chart/tools",
                                                 "declares struct cb::chart::TChartTool"]),
    "forward declaration across top folders": ({"olap/engine/Storage.h": "namespace cb::chart {\nclass TChartSeries;\n}\n"},
                                               ["olap/engine/Storage.h:2: olap may not include chart", OLAP_RULE,
                                                "declares class cb::chart::TChartSeries, defined in "
                                                "chart/series/ChartSeries.h"]),
    "series family beside another": ({"chart/series/bar/Stack.cpp": '#include "chart/series/pie/PieSeries.h"\n'},
                                      ["chart/series/bar/Stack.cpp:1: chart/series/bar may not include "
                                       "chart/series/pie"]),
    # a class named by an elaborated type specifier is declared as "class X;" would be
    "class named in a member's type": ({"chart/panel/Frame.h": "namespace cb::chart {\nclass TFrame {\n"
                                                               "    class TChartAxis* FAxis = nullptr;\n};\n}\n"},
                                       ["chart/panel/Frame.h:3: chart/panel may not include chart/axis",
                                        "names class cb::chart::TChartAxis, defined in chart/axis/ChartAxis.h"]),
    "class named in a template argument": ({"olap/engine/Holder.h": "#include <memory>\nnamespace cb::chart {\n"
                                                                    "std::unique_ptr<class TChartSeries> Make();\n}\n"},
                                           ["olap/engine/Holder.h:3: olap may not include chart", OLAP_RULE,
                                            "names class cb::chart::TChartSeries, defined in "
                                            "chart/series/ChartSeries.h"]),
    "struct named in a return type": ({"chart/axis/Current.h": "namespace cb::chart {\n"
                                                               "struct TChartTool& CurrentTool();\n}\n"},
                                      ["chart/axis/Current.h:2: chart/axis may not include chart/tools",
                                       "names struct cb::chart::TChartTool, defined in chart/tools/ChartTool.h"]),
    "class named beside a template's parameters": ({"chart/panel/Draw.h": "namespace cb {\nnamespace chart {\n"
                                                                          "template <class T, template <class> class C>\n"
                                                                          "void Draw(C<T>& items,\n"
                                                                          "          class TChartAxis& axis);\n}\n}\n"},
                                                   ["chart/panel/Draw.h:5: chart/panel may not include chart/axis",
                                                    "names class cb::chart::TChartAxis"]),
    "class named in a cast in a function": ({"chart/panel/Hit.cpp": "namespace cb::chart {\nvoid* Hit(void* p) {\n"
                                                                    "    return static_cast<class TChartAxis*>(p);\n}\n}\n"},
                                            ["chart/panel/Hit.cpp:3: chart/panel may not include chart/axis"]),
    # an include through a symbolic link is an include of the file it leads to
    "include through a link to a file": ({"olap/engine/Text.h": Link("../../grid/util/TextUtils.h"),
                                          "olap/engine/Sort.cpp": '#include "olap/engine/Text.h"\n'},
                                         ["olap/engine/Sort.cpp:1: olap may not include grid (grid/util/TextUtils.h, "
                                          '#include "olap/engine/Text.h", through the symbolic link olap/engine/Text.h)',
                                          OLAP_RULE]),
    "include through a link to a file up the order": ({"chart/axis/Tool.h": Link("../tools/ChartTool.h"),
                                                       "chart/axis/AxisTool.cpp": '#include "Tool.h"\n'},
                                                      ["chart/axis/AxisTool.cpp:1: chart/axis may not include "
                                                       "chart/tools", "through the symbolic link chart/axis/Tool.h"]),
}


class IncludesOnSmallTrees(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, err = check_tree(CLEAN)
        self.assertEqual(code, 0, err)

    def test_each_wrong_include_is_refused(self):
        for name, (files, words) in BAD_INCLUDES.items():
            with self.subTest(name):
                code, err = check_tree({**CLEAN, **files})
                self.assertEqual(code, 1, err)
                for w in words:
                    self.assertIn(w, err)

    def test_cycle_between_sub_folders_is_refused(self):
        code, err = check_tree({**CLEAN, "olap/engine/Cube.h": '#include "olap/mdx/Query.h"\n'})
        self.assertEqual(code, 1, err)
        self.assertIn("olap/engine/Cube.h:1: olap/engine may not include olap/mdx", err)
        self.assertIn("sub-folders include each other: olap/engine <-> olap/mdx", err)

    def test_cycle_leaving_a_layer_is_refused(self):
        code, err = check_tree({**CLEAN, "grid/draw/DrawUtils.h": '#include "grid/input/GridMouse.h"\n',
                                "grid/paint/Frame.cpp": '#include "grid/draw/DrawUtils.h"\n'})
        self.assertEqual(code, 1, err)
        self.assertIn("sub-folders include each other: grid/draw <-> grid/input <-> grid/paint", err)

    def test_sub_folders_without_a_stated_order_are_refused(self):
        code, err = check_tree({**CLEAN, "extras/tree/TreeView.h": "#pragma once\n",
                                "extras/help/Help.cpp": '#include "extras/tree/TreeView.h"\n'})
        self.assertEqual(code, 1, err)
        self.assertIn("extras/help/Help.cpp: extras has sub-folders but no stated order of them", err)


class TheContributorsMap(unittest.TestCase):
    """The map of folders in CONTRIBUTING.md and the checker's rules say the same."""

    def check(self, edit):
        with open(os.path.join(REPO, "CONTRIBUTING.md"), encoding="utf-8") as fh:
            readme = fh.read()
        changed = edit(readme)
        self.assertNotEqual(changed, readme)
        return check_tree({**CLEAN, "CONTRIBUTING.md": changed})

    def test_the_real_map_agrees(self):
        code, err = self.check(lambda text: text + "\n")
        self.assertEqual(code, 0, err)

    def test_a_map_that_differs_is_refused(self):
        cases = {
            "a folder that may include more": (
                lambda t: t.replace("| `platform`, `gif`, Qt |", "| `platform`, `gif`, `grid`, Qt |"),
                "CONTRIBUTING.md: the layout says extras may include"),
            "a Qt-free folder that may include Qt": (
                lambda t: t.replace("`platform/rtl`, `platform/os`; no Qt |", "`platform/rtl`, `platform/os`, Qt |", 1),
                "CONTRIBUTING.md: the layout says olap may include Qt"),
            "an order that differs": (
                lambda t: t.replace("| `app/ui` | `widgets`, `dialogs`, `views`, `main` |",
                                    "| `app/ui` | `dialogs`, `widgets`, `views`, `main` |"),
                "CONTRIBUTING.md: the order of app/ui's sub-folders is dialogs, widgets"),
            "a folder without a row": (
                lambda t: "\n".join(l for l in t.split("\n") if not l.startswith("| `gif/`")),
                "CONTRIBUTING.md: the layout has no row for gif"),
        }
        for name, (edit, words) in cases.items():
            with self.subTest(name):
                code, err = self.check(edit)
                self.assertEqual(code, 1, err)
                self.assertIn(words, err)


NINJA = """rule cxx
  command = c++ -std=c++20 -MD -MF $out.d -I$root $flags -c $in -o $out
  depfile = $out.d
  deps = gcc
rule lib
  command = rm -f $out && ar qc $out $in
rule exe
  command = c++ $flags $in -o $out -Wl,--no-as-needed $libs
"""


def build(root, targets, flags=""):
    """Compiles and links targets as CMake lays a build out, with Ninja, into root/build.

    targets: name -> (folder, sources, libraries and flags); a name cb_X is a
    static library lib/libcb_X.a, any other a program bin/NAME."""
    out = os.path.join(root, "build")
    os.makedirs(out, exist_ok=True)
    lines = [NINJA, f"root = {root}\nflags = {flags}\n"]
    for name, (folder, sources, libs) in targets.items():
        objs = []
        for src in sources:
            obj = f"{folder}/CMakeFiles/{name}.dir/{os.path.relpath(src, folder)}.o"
            lines.append(f"build {obj}: cxx {root}/{src}\n")
            objs.append(obj)
        if name.startswith("cb_"):
            lines.append(f"build lib/lib{name}.a: lib {' '.join(objs)}\n")
        else:
            inputs = [l for l in libs if l.startswith("lib/")]
            lines.append(f"build bin/{name}: exe {' '.join(objs + inputs)}\n"
                         f"  libs = {' '.join(l for l in libs if not l.startswith('lib/'))}\n")
    with open(os.path.join(out, "build.ninja"), "w") as fh:
        fh.write("".join(lines))
    done = subprocess.run(["ninja", "-C", out, "-j3"], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stdout + done.stderr)
    return out


LIBS = ["lib/libcb_olap.a", "lib/libcb_platform_core.a"]
BUILT = {
    "platform/os/CurlOnDemand.cpp": 'extern "C" void* curl_easy_init(void) { return nullptr; }\n',
    "platform/rtl/Strings.cpp": "int StringsCount() { return 1; }\n",
    "olap/engine/Cube.h": "#pragma once\nint CubeSize();\n",
    "olap/engine/Cube.cpp": '#include "olap/engine/Cube.h"\nint StringsCount();\n'
                            "int CubeSize() { return StringsCount(); }\n",
    "olap/mdx/Query.cpp": '#define CUBE "olap/engine/Cube.h"\n#include CUBE\nint QuerySize() { return CubeSize(); }\n',
    "olap/xmla/XmlaHttp.cpp": 'extern "C" void* curl_easy_init(void);\nint CubeSize();\n'
                              "void* Connect() { return CubeSize() ? curl_easy_init() : nullptr; }\n",
    "grid/Rows.h": "#pragma once\nnamespace cb::grid { int RowCount(); }\n",
    "grid/Rows.cpp": '#include "grid/Rows.h"\nint cb::grid::RowCount() { return 2; }\n'
                     "template <class T>\nT Twice(T v) { return 2 * v; }\nint (*twice)(int) = Twice<int>;\n",
    # a weak definition the olap library may reach (and grid's copy, which it may not)
    "platform/rtl/Twice.cpp": "template <class T>\nT Twice(T v) { return 2 * v; }\ntemplate int Twice<int>(int);\n",
    "olap/engine/Twice.cpp": "template <class T>\nT Twice(T v);\nint CubeTwice() { return Twice(2); }\n",
    "tools/cubequery/main.cpp": '#include "olap/engine/Cube.h"\nint main() { return CubeSize() == 1 ? 0 : 1; }\n',
    "app/main.cpp": "void* Connect();\nint main() { return Connect() ? 1 : 0; }\n",
}
BUILT_TARGETS = {
    "cb_platform_core": ("platform", ["platform/os/CurlOnDemand.cpp", "platform/rtl/Strings.cpp",
                                      "platform/rtl/Twice.cpp"], []),
    "cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Twice.cpp"], []),
    "cb_olap_xmla": ("olap", ["olap/xmla/XmlaHttp.cpp"], []),
    "cb_grid": ("grid", ["grid/Rows.cpp"], []),
    "cubequery": ("tools/cubequery", ["tools/cubequery/main.cpp"], LIBS),
    "cubebrowser": ("app", ["app/main.cpp"], ["lib/libcb_olap_xmla.a"] + LIBS),
}

# name: (files planted beside BUILT, targets they add to or replace in BUILT_TARGETS, checker, what the
# refusal holds)
BAD_BUILDS = {
    "include through a macro that the build read": (
        {"olap/engine/Pick.cpp": '#define WHERE "grid/Rows.h"\n#include WHERE\nint Pick() { return 0; }\n'},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Pick.cpp"], [])},
        INCLUDES, ["olap/engine/Pick.cpp:2: olap may not include grid (grid/Rows.h, through the macro WHERE",
                   OLAP_RULE]),
    "tool linking Qt and libcurl": (
        {"tools/cubequery/main.cpp": 'extern "C" const char* qVersion() noexcept;\n'
                                     "int main() { return qVersion() ? 0 : 1; }\n"},
        {"cubequery": ("tools/cubequery", ["tools/cubequery/main.cpp"], LIBS + ["-lQt6Core", "-lcurl"])},
        LINKS, ["bin/cubequery: is a tool, free of Qt and libcurl, but its link line holds -lQt6Core, -lcurl",
                "bin/cubequery: is a tool, free of Qt, but needs libQt6Core.so",
                "bin/cubequery: needs libcurl at start", "bin/cubequery: is a tool, free of Qt, but refers to qVersion",
                "tools/cubequery/main.cpp: tools is free of Qt"]),
    "tool linked with Qt it does not call": (
        {"tools/upgrader/main.cpp": "int main() { return 0; }\n"},
        {"cubebrowser-upgrader": ("tools/upgrader", ["tools/upgrader/main.cpp"], ["-Wl,--as-needed", "-lQt6Widgets"])},
        LINKS, ["bin/cubebrowser-upgrader: is a tool, free of Qt and libcurl, but its link line holds -lQt6Widgets"]),
    "tool reaching the libcurl opener": (
        {"tools/cubebuild/main.cpp": 'extern "C" void* curl_easy_init(void);\n'
                                     "int main() { return curl_easy_init() ? 1 : 0; }\n"},
        {"cubebuild": ("tools/cubebuild", ["tools/cubebuild/main.cpp"], LIBS)},
        LINKS, ["tools/cubebuild/main.cpp: tools reaches platform/os/CurlOnDemand.cpp (libcurl), which only "
                "olap/xmla, upgrade may use", "bin/cubebuild: is a tool, free of libcurl, but holds curl_easy_init"]),
    "library reaching the libcurl opener": (
        {"grid/GridFetch.cpp": 'extern "C" void* curl_easy_init(void);\nvoid* Fetch() { return curl_easy_init(); }\n'},
        {"cb_grid": ("grid", ["grid/Rows.cpp", "grid/GridFetch.cpp"], [])},
        LINKS, ["grid/GridFetch.cpp: grid reaches platform/os/CurlOnDemand.cpp (libcurl)"]),
    "library reaching the opener's C half": (
        {"platform/os/CurlOnDemandVarargs.c": 'extern "C" int curl_easy_setopt(void*, int, ...) { return 0; }\n',
         "grid/GridSet.cpp": 'extern "C" int curl_easy_setopt(void*, int, ...);\nint Set() { return curl_easy_setopt(0, 1); }\n'},
        {"cb_platform_core": ("platform", ["platform/os/CurlOnDemand.cpp", "platform/os/CurlOnDemandVarargs.c",
                                           "platform/rtl/Strings.cpp"], []),
         "cb_grid": ("grid", ["grid/Rows.cpp", "grid/GridSet.cpp"], [])},
        LINKS, ["grid/GridSet.cpp: grid reaches platform/os/CurlOnDemandVarargs.c (libcurl)"]),
    "libcurl's function defined outside the opener": (
        {"olap/xmla/XmlaCurl.cpp": 'extern "C" int curl_easy_setopt(void*, int, ...) { return 0; }\n'},
        {"cb_olap_xmla": ("olap", ["olap/xmla/XmlaHttp.cpp", "olap/xmla/XmlaCurl.cpp"], [])},
        LINKS, ["olap/xmla/XmlaCurl.cpp: defines libcurl's function (only platform/os/CurlOnDemand.cpp and "
                "platform/os/CurlOnDemandVarargs.c do) curl_easy_setopt"]),
    "Qt-free library referring to Qt": (
        {"olap/engine/Check.cpp": "void qt_assert(const char*, const char*, int) noexcept;\n"
                                  'void Check() { qt_assert("a", "b", 1); }\n'},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Check.cpp"], [])},
        LINKS, ["olap/engine/Check.cpp: olap is free of Qt, but", "refers to the Qt symbol qt_assert("]),
    "Qt-free library defining Qt": (
        {"zip/Crc.cpp": "class QString { public: int size() const; };\nint QString::size() const { return 0; }\n"},
        {"cb_zip": ("zip", ["zip/Crc.cpp"], [])},
        LINKS, ["zip/Crc.cpp: zip is free of Qt, but", "defines the Qt symbol QString::size() const"]),
    "library linking another it may not include": (
        {"olap/engine/Peek.cpp": "namespace cb::grid { int RowCount(); }\nint Peek() { return cb::grid::RowCount(); }\n"},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Peek.cpp"], [])},
        LINKS, ["olap/engine/Peek.cpp: olap may not link grid (grid/Rows.cpp); " + OLAP_RULE,
                "cb::grid::RowCount()"]),
    "sub-folder calling one above it in its folder's order": (
        {"olap/engine/Rank.h": "#pragma once\nint QuerySize();\n",
         "olap/engine/Rank.cpp": '#include "olap/engine/Rank.h"\nint Rank() { return QuerySize(); }\n'},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Rank.cpp"], [])},
        LINKS, ["olap/engine/Rank.cpp: olap/engine may not link olap/mdx (order, lowest first: engine, mdx",
                "(olap/mdx/Query.cpp); it refers to QuerySize()"]),
    "program needing libcurl at start": (
        {}, {"cubebrowser": ("app", ["app/main.cpp"], ["lib/libcb_olap_xmla.a"] + LIBS + ["-lcurl"])},
        LINKS, ["bin/cubebrowser: needs libcurl at start (it is opened at its first call): libcurl.so"]),
    # weak definitions: an explicit instance of a template, an inline function, a vtable
    "library linking another's explicit template instance": (
        {"grid/Cells.cpp": "namespace cb::grid {\ntemplate <class T>\nT Cell(T v) { return v + 1; }\n"
                           "template int Cell<int>(int);\n}\n",
         "olap/engine/Cells.cpp": "namespace cb::grid {\ntemplate <class T>\nT Cell(T v);\n}\n"
                                  "int CellPeek() { return cb::grid::Cell(1); }\n"},
        {"cb_grid": ("grid", ["grid/Rows.cpp", "grid/Cells.cpp"], []),
         "cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/engine/Cells.cpp"], [])},
        LINKS, ["olap/engine/Cells.cpp: olap may not link grid (grid/Cells.cpp, a weak definition); " + OLAP_RULE,
                "int cb::grid::Cell<int>(int)"]),
    "sub-folder calling an inline member defined above it": (
        {"olap/mdx/Depth.cpp": "struct Depth {\n    int Get() const { return 2; }\n};\n"
                               "int QueryDepth() { return Depth().Get(); }\n",
         "olap/engine/Depth.cpp": "struct Depth {\n    int Get() const;\n};\nint CubeDepth() { return Depth().Get(); }\n"},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/mdx/Depth.cpp",
                              "olap/engine/Depth.cpp"], [])},
        LINKS, ["olap/engine/Depth.cpp: olap/engine may not link olap/mdx (order, lowest first: engine, mdx",
                "(olap/mdx/Depth.cpp, a weak definition); it refers to Depth::Get() const"]),
    "sub-folder making a class whose vtable stands above it": (
        {"olap/mdx/Shape.cpp": "struct Shape {\n    virtual ~Shape();\n    virtual int Sides() const { return 3; }\n};\n"
                               "Shape::~Shape() = default;\n",
         "olap/engine/Shape.cpp": "struct Shape {\n    virtual ~Shape();\n    virtual int Sides() const { return 3; }\n};\n"
                                  "Shape* MakeShape() { return new Shape; }\n"},
        {"cb_olap": ("olap", ["olap/engine/Cube.cpp", "olap/mdx/Query.cpp", "olap/mdx/Shape.cpp",
                              "olap/engine/Shape.cpp"], [])},
        LINKS, ["olap/engine/Shape.cpp: olap/engine may not link olap/mdx",
                "(olap/mdx/Shape.cpp, a weak definition); it refers to vtable for Shape"]),
}


class LinksOfSmallBuilds(unittest.TestCase):
    def test_clean_build_passes_under_the_sanitizers(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, BUILT)
            out = build(root, BUILT_TARGETS, "-fsanitize=address,undefined")
            for checker, args in ((INCLUDES, ["--build", out, root]), (LINKS, [out, root])):
                code, err = run(checker, *args)
                self.assertEqual(code, 0, err)

    def test_each_wrong_link_is_refused(self):
        # One build holds every planted case, each in files of its own.
        files, targets = dict(BUILT), dict(BUILT_TARGETS)
        for planted, more, _, _ in BAD_BUILDS.values():
            files.update(planted)
            for name, (folder, sources, libs) in more.items():
                had = targets.get(name, (folder, [], []))
                targets[name] = (folder, list(dict.fromkeys(had[1] + sources)), list(dict.fromkeys(had[2] + libs)))
        with tempfile.TemporaryDirectory() as root:
            write(root, files)
            out = build(root, targets)
            said = {INCLUDES: run(INCLUDES, "--build", out, root), LINKS: run(LINKS, out, root)}
        for name, (_, _, checker, words) in BAD_BUILDS.items():
            with self.subTest(name):
                code, err = said[checker]
                self.assertEqual(code, 1, err)
                for w in words:
                    self.assertIn(w, err)


class TheRealTree(unittest.TestCase):
    def test_the_real_tree_passes_by_its_text(self):
        # With the build's dependency log and objects: the tests layers_includes and layers_links.
        code, err = run(INCLUDES, REPO)
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    unittest.main()
