"""The layout of the tree: which folder may include and link which.

scripts/check-includes and scripts/check-links read their rules from here.
The map of folders in CONTRIBUTING.md is the layout; check_map() fails when
its two tables and the rules below say different things.

A unit is a folder with rules of its own (a key of ALLOWED); a file belongs
to the most specific unit that holds it, so olap/xmla/X.cpp is olap/xmla's,
not olap's. A unit's rule names the units it may include ("platform" stands
for every unit under platform/) and "Qt" or "curl" for those libraries'
headers. Within a folder, its sub-folders stand in the order of ORDER
(lowest first, "." for the folder's own files): a file may include its own
sub-folder and those below it; a folder with files of its own but no "." in
its order holds none. A tuple in an order is one layer split into folders by
concern: its folders may include and link each other.
"""
import os
import re
import subprocess

# unit -> what it may include besides itself
ALLOWED = {
    "platform/rtl": set(),
    "platform/os": {"platform/rtl", "curl"},
    "platform/gfx": {"platform/rtl", "platform/os", "Qt"},
    "platform/desktop": {"platform/rtl", "platform/os", "Qt"},
    "olap": {"platform/rtl", "platform/os"},
    "olap/xmla": {"olap", "platform/rtl", "platform/os", "Qt", "curl"},
    "grid": {"platform", "Qt"},
    "chart": {"platform", "Qt"},
    "gif": {"platform", "Qt"},
    "extras": {"platform", "gif", "Qt"},
    "tabexport": {"platform", "grid", "Qt"},
    "chartexport": {"platform", "chart", "gif", "extras", "Qt"},
    "zip": {"platform/rtl", "platform/os"},
    "upgrade": {"platform", "Qt", "curl"},
    "charteditors": {"platform", "chart", "chartexport", "grid", "extras", "Qt"},
    "app/core": {"platform", "olap", "olap/xmla", "grid", "chart", "gif", "extras", "tabexport", "chartexport",
                 "zip", "upgrade", "Qt"},
    "app/ui": {"platform", "olap", "olap/xmla", "grid", "chart", "gif", "extras", "tabexport", "chartexport",
               "zip", "upgrade", "charteditors", "app/core", "Qt"},
    "app": {"platform", "olap", "olap/xmla", "grid", "chart", "gif", "extras", "tabexport", "chartexport", "zip",
            "upgrade", "charteditors", "app/core", "app/ui", "Qt"},
    "tools": {"platform/rtl", "platform/os", "olap"},
}

# folder -> its sub-folders, lowest first ("." its own files)
ORDER = {
    "platform": ["rtl", "os", "gfx", "desktop"],
    "olap": ["engine", "mdx", "description", "adomd", "xmla"],
    "grid": ["util", "settings", "markup", "draw", "controls", (".", "layout", "rows", "selection", "input", "paint"),
             "data", "edit", "assembly"],
    "chart": ["core", "style", "canvas", "panel", "axis", "series", "tools", "functions", "component", "."],
    "chart/series": [".", "bar", "line", "fastline", "pie", "pyramid", "shape", "gantt", "arrow", "bubble"],
    "tabexport": [".", "core", "xls", "rtf", "pdf"],
    "chartexport": ["core", "pdf", "raster", "metafile", "vml", "native", "navigator", "formats", "preview", "dialog"],
    "app": ["core", "ui", "."],
    "app/core": ["base", "theme", "settings", "cube", "query", "publish"],
    "app/ui": ["widgets", "dialogs", "views", "main"],
    "charteditors": ["common", "controls", "style", "format", "series", "gallery", "dialog", "."],
    "tools": ["cubebuild", "cubequery", "upgrader"],
}

# Top folders whose files may include anything (tests, benchmarks, fuzz targets).
FREE = ("tests", "bench", "fuzz")
# Top folders that hold no C or C++ files.
NOT_SOURCE = ("cmake", "data", "scripts")

# The units whose code may call libcurl (through the opener below), and the
# opener: the files that alone define libcurl's functions, opening the
# library at their first call (the two that take "..." stand in C).
NETWORK = ("olap/xmla", "upgrade")
CURL_OPENERS = ("platform/os/CurlOnDemand.cpp", "platform/os/CurlOnDemandVarargs.c")

# What C and C++ files are named; a file with another name is checked too
# when something includes it or the compiler read it.
SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tcc", ".tpp", ".def",
                     ".c", ".cc", ".cpp", ".cxx", ".c++", ".ixx", ".cppm", ".C", ".H")


def is_source_name(name):
    return name.endswith(SOURCE_EXTENSIONS)


def expand(names):
    """The units a rule's names stand for ("platform": every unit under it), with "Qt" and "curl"."""
    out = set()
    for n in names:
        if n in ALLOWED or n in ("Qt", "curl"):
            out.add(n)
        else:
            out.update(u for u in ALLOWED if u.startswith(n + "/"))
    return out


def unit_of(rel):
    """The unit a repository path (file or folder) belongs to: a key of ALLOWED, a FREE folder or None."""
    top = rel.split("/", 1)[0]
    if top in FREE:
        return top
    best = None
    for u in ALLOWED:
        if rel == u or rel.startswith(u + "/"):
            if best is None or len(u) > len(best):
                best = u
    return best


def may(unit, what):
    """Whether unit may include unit (or "Qt", "curl") what."""
    if unit in FREE or what == unit:
        return True
    return what in expand(ALLOWED[unit])


def rule_text(unit):
    """What a unit may include, for messages."""
    names = sorted(ALLOWED[unit], key=lambda n: (n in ("Qt", "curl"), n))
    return f"{unit} may include " + (", ".join(names) if names else "nothing of ours")


def top_folders():
    return sorted({u.split("/", 1)[0] for u in ALLOWED} | set(FREE) | set(NOT_SOURCE))


def layers(order):
    """sub-folder -> the index of its layer in an order."""
    out = {}
    for i, entry in enumerate(order):
        for name in (entry if isinstance(entry, tuple) else (entry,)):
            out[name] = i
    return out


def order_text(order):
    """An order for messages: a layer of several folders in brackets."""
    return ", ".join("[" + ", ".join(e) + "]" if isinstance(e, tuple) else e for e in order)


def one_layer(folders):
    """Whether folders (of one cycle of includes) are all one layer of a folder's order."""
    seen = set()
    for f in folders:
        for parent, order in ORDER.items():
            level = layers(order)
            child = "." if f == parent else f[len(parent) + 1:] if f.startswith(parent + "/") else None
            if child in level and isinstance(order[level[child]], tuple):
                seen.add((parent, level[child]))
                break
        else:
            return False
    return len(seen) == 1


def place_error(rel_dir):
    """Why files may not stand in folder rel_dir, or None: a folder missing from its parent's order."""
    parts = rel_dir.split("/")
    if parts[0] in FREE:
        return None
    for i in range(1, len(parts) + 1):
        folder = "/".join(parts[:i])
        child = parts[i] if i < len(parts) else "."
        order = ORDER.get(folder)
        if order is None:
            if child == ".":
                return None
            if f"{folder}/{child}" in ALLOWED:
                continue
            return f"{folder} has sub-folders but no stated order of them"
        if child not in layers(order):
            if child == ".":
                return f"{folder} holds no files of its own (its order: {order_text(order)})"
            return f"{folder}/{child} is not in the stated order of {folder} ({order_text(order)})"
    return None


def order_error(src_dir, target_dir):
    """An error when an include from src_dir to target_dir goes up or sideways in a stated order."""
    a, b = src_dir.split("/"), target_dir.split("/")
    n = 0
    while n < len(a) and n < len(b) and a[n] == b[n]:
        n += 1
    if n == 0 or (n == len(a) and n == len(b)):
        return None
    folder = "/".join(a[:n])
    here, there = (a[n] if n < len(a) else "."), (b[n] if n < len(b) else ".")
    order = ORDER.get(folder)
    level = layers(order) if order is not None else {}
    if here not in level or there not in level:
        return None  # the file's place is refused on its own
    if level[there] > level[here]:
        return f"{folder}/{here} may not include {folder}/{there} (order, lowest first: {order_text(order)})"
    return None


def read_deps(build):
    """object -> the files the compiler read for it (the source first), from the Ninja build's log."""
    done = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"cannot read the dependency log of {build}: {done.stderr.strip()}")
    deps = {}
    paths = {}
    current = None
    for line in done.stdout.splitlines():
        if not line.strip():
            continue
        if line[0] != " ":
            current = deps.setdefault(line.split(": #deps", 1)[0], [])
        elif current is not None:
            name = line.strip()
            path = paths.get(name)
            if path is None:
                path = paths[name] = os.path.normpath(os.path.join(build, name))
            current.append(path)
    return deps


# The map of CONTRIBUTING.md -----------------------------------------------

TICKED = re.compile(r"`([^`]+)`")


def _table(lines, start):
    """The rows (lists of cells) of the Markdown table at or after line start."""
    rows = []
    i = start
    while i < len(lines) and not lines[i].startswith("|"):
        i += 1
    while i < len(lines) and lines[i].startswith("|"):
        cells = [c.strip() for c in lines[i].strip().strip("|").split("|")]
        if not set(cells[0]) <= set("-: "):
            rows.append(cells)
        i += 1
    return rows[1:], i  # without the heading


def _may_include(cell, above):
    """The units (and "Qt", "curl") a "may include" cell of the map names."""
    if cell.strip() == "anything":
        return None
    out = set()
    text = cell
    if "everything above" in text:
        out.update(above)
    for m in re.finditer(r"(never\s+)?`([^`]+)`", text):
        name = m.group(2).rstrip("/")
        if m.group(1):
            out -= expand([name])
        else:
            out.update(expand([name]))
    if re.search(r"(?<!no )\bQt\b", text):
        out.add("Qt")
    if "libcurl" in text:
        out.add("curl")
    return out


def _order_cell(cell):
    """The order a cell of the map states: names in backticks, "." for the folder's own files, a layer of
    several folders in brackets; words in parentheses are comments."""
    order, group = [], None
    for m in re.finditer(r'`([^`]+)`|"\."|(\[)|(\])', re.sub(r"\([^)]*\)", "", cell)):
        if m.group(2):
            group = []
        elif m.group(3):
            order.append(tuple(group or ()))
            group = None
        else:
            (order if group is None else group).append(m.group(1) or ".")
    return order


def check_map(path):
    """Where the map of folders (CONTRIBUTING.md) and the rules above differ."""
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if l.startswith("## The layout"))
    except StopIteration:
        return [f"{path}: no section \"The layout\""]
    bad = []
    rows, end = _table(lines, start)
    orders, _ = _table(lines, end)
    where = os.path.basename(path)
    above = set()
    seen = set()
    for cells in rows:
        if len(cells) < 3:
            continue
        head = cells[0]
        sub = re.search(r"\(([^)]*)\)", head)
        names = [n.rstrip("/") for n in TICKED.findall(head[:sub.start()] if sub else head)]
        subs = [n for n in TICKED.findall(sub.group(1))] if sub else []
        subs = [n for n in subs if not n.startswith("cb_")]
        units = [n for n in names if n in ALLOWED or n in FREE or n.split("/")[0] in FREE]
        if not units:
            bad.append(f"{where}: the layout names {', '.join(names) or head}, which no rule of the checker knows")
            continue
        want = _may_include(cells[2], above)
        for u in units:
            seen.add(u)
            if u not in ALLOWED:
                if want is not None:
                    bad.append(f"{where}: the layout says {u} may include {cells[2]}; the checker lets it include anything")
                continue
            have = expand(ALLOWED[u])
            if want is None or want != have:
                wanted = "anything" if want is None else ", ".join(sorted(want)) or "nothing"
                bad.append(f"{where}: the layout says {u} may include {wanted}; the checker says "
                           f"{', '.join(sorted(have)) or 'nothing'}")
            if subs and len(units) == 1:
                order = [s for s in layers(ORDER.get(u, [])) if s != "." and f"{u}/{s}" not in ALLOWED]
                if sorted(subs) != sorted(order):
                    bad.append(f"{where}: the layout lists {u}'s sub-folders as {', '.join(subs)}; "
                               f"the checker's order holds {', '.join(order)}")
        above.update(u for u in units if u in ALLOWED)
    for u in ALLOWED:
        if u not in seen:
            bad.append(f"{where}: the layout has no row for {u}")
    listed = {}
    for cells in orders:
        if len(cells) < 2:
            continue
        folder = TICKED.findall(cells[0])
        listed[folder[0] if folder else cells[0]] = _order_cell(cells[1])
    for folder in sorted(set(listed) | set(ORDER)):
        if listed.get(folder) != ORDER.get(folder):
            said = order_text(listed[folder]) if folder in listed else "nothing"
            kept = order_text(ORDER[folder]) if folder in ORDER else "nothing"
            bad.append(f"{where}: the order of {folder}'s sub-folders is {said} in the map, {kept} in the checker")
    return bad
