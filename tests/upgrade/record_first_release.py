#!/usr/bin/env python3
"""Records what the first release's upgrade program left in a program folder
when it was killed before each of its changes, for UpgradeProgramTest to
rebuild those folders without that program.

The program (the one that wrote version 1 journals) is built from the
repository's history, run on a folder of downloads, most of which replace a
file (one a symbolic link), with its own test hook stopping it before change
N (CB_UPGRADER_STOP_AT_STEP), going forward and, with its last rename failing
(CB_UPGRADER_FAIL_AT_STEP), taking the set back. Two sets: six downloads with
the program in the middle and a new file last, going back from its last
rename; and four with the program, a regular file that replaces one, last,
going back from its second rename, so that files not yet renamed are taken
back too. Each state lists
every name of the folder: a file's mode and text ("old NAME", "new NAME"),
"@N" for each inode more than one name shares, a link's target, and the
journal's lines with each inode written as the file it stood for
("{new NAME}").

    tests/upgrade/record_first_release.py > tests/data/upgrade/first_release_stops.txt
    tests/upgrade/record_first_release.py prog > tests/data/upgrade/first_release_stops_prog.txt
"""
import os
import subprocess
import sys
import tempfile

RELEASE = "6855125"  # the last tree whose upgrade program wrote version 1 journals
SOURCES = ["UpgradeFiles.cpp", "UpgradeFiles.h", "UpgradeJournal.cpp", "UpgradeJournal.h", "main.cpp"]
# The sets: each download replaces the file of its name (lib.so is a link to
# lib.so.1); new.txt is new to the folder. Each set's program and the rename
# that fails to take it back: after the modes, the journal (2) and a kept
# name per old file.
SETS = {
    "six": {"old": {"a.dat": 0o644, "b.dat": 0o600, "c.dat": 0o644, "cubebrowser": 0o755},
            "downloads": ["a.dat", "b.dat", "c.dat", "cubebrowser", "lib.so", "new.txt"],
            "program": "cubebrowser", "fail": 19},
    "prog": {"old": {"a.dat": 0o644, "prog": 0o755},
             "downloads": ["a.dat", "lib.so", "new.txt", "prog"],
             "program": "prog", "fail": 11},
}
SET = SETS[sys.argv[1] if len(sys.argv) > 1 else "six"]
OLD, DOWNLOADS, FAIL = SET["old"], SET["downloads"], SET["fail"]


def build(work):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    src = os.path.join(work, "src", "tools", "upgrader")
    os.makedirs(src)
    for name in SOURCES:
        text = subprocess.run(["git", "-C", root, "show", RELEASE + ":tools/upgrader/" + name],
                              check=True, capture_output=True).stdout
        with open(os.path.join(src, name), "wb") as f:
            f.write(text)
    program = os.path.join(work, "upgrader-v1")
    subprocess.run(["g++", "-std=c++20", "-O1", "-I" + os.path.join(work, "src"), "-o", program] +
                   [os.path.join(src, n) for n in SOURCES if n.endswith(".cpp")], check=True)
    return program


def make_folder(folder):
    os.makedirs(folder)
    for name, mode in OLD.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("old " + name + "\n")
        os.chmod(path, mode)
    with open(os.path.join(folder, "lib.so.1"), "w") as f:
        f.write("old lib.so.1\n")
    os.symlink("lib.so.1", os.path.join(folder, "lib.so"))
    inodes = {}
    for name in DOWNLOADS:
        path = os.path.join(folder, name + ".uTMP")
        with open(path, "w") as f:
            f.write("new " + name + "\n")
        os.chmod(path, 0o644)
        inodes[os.lstat(path).st_ino] = "new " + name
    return inodes


def snapshot(folder, inodes):
    lines, groups = [], {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        if os.path.islink(path):
            lines.append("%s -> %s" % (name, os.readlink(path)))
            continue
        with open(path) as f:
            text = f.read()
        line = "%s %04o" % (name, st.st_mode & 0o7777)
        if name.startswith("cubebrowser-upgrade.journal"):
            line += " journal"
        else:
            line += " " + text.rstrip("\n")
        if st.st_nlink > 1:
            groups.setdefault(st.st_ino, len(groups) + 1)
            line += " @%d" % groups[st.st_ino]
        lines.append(line)
        if name.startswith("cubebrowser-upgrade.journal"):
            for j in text.splitlines():
                words = j.split(" ")
                if words[0] == "file":
                    words[1] = "{%s}" % inodes[int(words[1])]
                lines.append("| " + " ".join(words))
    return lines


def run(program, folder, stop, fail):
    env = dict(os.environ, CB_UPGRADER_STOP_AT_STEP=str(stop), CB_UPGRADER_FAIL_AT_STEP=str(fail))
    r = subprocess.run([program, os.path.join(folder, SET["program"]), "+ 0"], env=env, capture_output=True)
    return r.returncode == -9


def main():
    with tempfile.TemporaryDirectory() as work:
        program = build(work)
        out = ["# What the first release's upgrade program (version 1 journals) left in a",
               "# folder when killed before each of its changes; made by",
               "# tests/upgrade/record_first_release.py, which says how to read it."]
        start = os.path.join(work, "start")
        out += ["", "state start"] + ["  " + l for l in snapshot(start, make_folder(start))]
        for way, fail, first in (("forward", 0, 1), ("back", FAIL, FAIL + 1)):
            stop = first
            while True:
                folder = os.path.join(work, "%s-%d" % (way, stop))
                inodes = make_folder(folder)
                killed = run(program, folder, stop, fail)
                out += ["", "state %s %s" % (way, stop if killed else "end")]
                out += ["  " + l for l in snapshot(folder, inodes)]
                if not killed:
                    break
                stop += 1
        sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
