#!/usr/bin/env python3
"""Finds files written outside the checked path.

Every file the program writes reaches the disk one way: a new file of ours
beside the target (files::NewFileBeside / NewFileIn), every byte through
WriteAll with each write checked, fsync, then one rename over the target
(SafeSave, ItemFile, imaging::WriteImageFile / WriteNewImageFile, the
copy engine). A write made another way can leave a user's file empty or cut
short when the disk fills up (QSaveFile renames even after a buffered write
failed; QImage::save to a path reports nothing of a short write).

Fails for every use below src/ of a writer listed in WRITERS, unless the
file and the use's text match an entry of ALLOWED (each with its reason).

Usage: check-file-writes.py [--list] [source root]
  --list prints the allowed uses too.
"""
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("check_decoded_paths", os.path.join(HERE, "check-decoded-paths.py"))
_decoded = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_decoded)
strip_comments = _decoded.strip_comments
call_text = _decoded.call_text

# What writes a file by itself, not through the checked path.
WRITERS = [
    ("QSaveFile", re.compile(r"\bQSaveFile\b")),
    ("QTemporaryFile", re.compile(r"\bQTemporaryFile\b")),
    ("QLockFile", re.compile(r"\bQLockFile\b")),
    ("QSettings", re.compile(r"\bQSettings\b")),
    ("QFile::copy", re.compile(r"\bQFile::copy\b")),
    ("C++ streams", re.compile(r"\b(?:std::ofstream|std::fstream|ofstream|fstream|tmpfile)\b")),
    # A C stream opened for writing (its mode holds w, a or +: see below).
    ("a C stream opened for writing", re.compile(r"\b(?:fopen|fopen64|freopen|fdopen)\s*\(")),
    ("a temporary made by the C library", re.compile(r"\b(?:mkstemp|mkostemp|mkstemps|mkostemps|creat)\s*\(")),
    # A picture written straight to a path (a device is handed by its address).
    ("a picture saved to a path", re.compile(r"(?:\.|->)save\(\s*(?!&|\))")),
    # A picture writer made on a path (text), not on a device.
    ("a picture writer on a path", re.compile(r"\bQImageWriter\s*\w*\s*[({]\s*(?:\"|QString|\w*(?:[Pp]ath|[Nn]ame|[Ff]ile)\b)"
                                              r"|\bQImageWriter\b[^;]*(?:\.|->)setFileName\(")),
    # A printer (or PDF writer) putting its pages into a file by a path.
    ("a printer's output file", re.compile(r"\bQPdfWriter\b|(?:\.|->)setOutputFileName\(")),
    # Opening a file for writing: Qt's open modes, the system's flags.
    ("a Qt file opened for writing", re.compile(r"(?:\.|->)open\([^;]*\b(?:WriteOnly|ReadWrite|Append|Truncate)\b")),
    ("a file opened for writing", re.compile(r"(?:\b|::)(?:open|open64|openat|OpenAt)\s*\([^;]*"
                                             r"\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")),
]

# Objects in memory: opening them for writing writes no file.
MEMORY = re.compile(r"\b(?:QBuffer|QDataStream|QTextStream|QByteArray)\s+(\w+)")

# (file below src/, text in the use, why it may stay). Keep this short: route
# a write through the checked path rather than list it.
ALLOWED = [
    # The checked path itself.
    ("runtime/files/NewFileBeside.cpp", "O_CREAT", "the checked path's new file: exclusive, never through a link"),
    ("runtime/files/CopyEntry.cpp", "O_CREAT",
     "the copy engine's new file under a name of its own, every write checked, the disk synced, then renamed"),
    ("runtime/files/CopyEntry.cpp", "O_TMPFILE",
     "the copy engine's new file without a name, every write checked, synced, then linked at its name"),
    ("runtime/files/Leftovers.cpp", "O_CREAT",
     "the run's own record of the folders it leaves tagged names in (our state folder, exclusive, never a user's file)"),
    ("export/print/PageGraphics.cpp", "",
     "the printer writes into a new file beside the chosen one (NewFileBeside), which is checked whole (its "
     "end mark) and synced before it takes the name"),
    # Files that hold no user data.
    ("picture/edit/TempFolderItem.cpp", "O_CREAT", "an empty name reserved in a private temporary folder"),
    ("app/shell/SingleInstance.cpp", "O_CREAT", "the instance lock: locked, never written"),
    ("platform/desktop/Trash.cpp", "O_CREAT",
     "the trash entry's info file is made exclusively at its name (the trash's own reservation of the name), "
     "filled through WriteAll and synced, removed on failure"),
    # The end-to-end journeys' tools, only when the journey's environment asks.
    ("app/shell/TestGrab.cpp", "", "the journeys' screenshots and probe answers, in the journey's own folder"),
    # Developer tools, not reached from the user's files.
    ("devtools/testbench/", "", "developer test bench: writes what the developer picks"),
]


def findings_in(source):
    """(line, writer, the use's text) for each write in one source file."""
    # Comments and the insides of string literals blanked, at the same places.
    text = re.sub(r"(?m)^\s*#\s*include\b.*$", "", strip_comments(source))
    memory = set(MEMORY.findall(text))
    for name, pattern in WRITERS:
        for m in pattern.finditer(text):
            head = text[max(0, text.rfind("\n", 0, m.start()) + 1):m.start()]
            receiver = re.search(r"(\w+)\s*$", head)
            if name.startswith("a Qt file opened") and receiver and receiver.group(1) in memory:
                continue
            if name.startswith("a C stream") and not re.search(r'"[^"]*[wa+][^"]*"', call_text(source, m.end() - 1)):
                continue
            line = text.count("\n", 0, m.start()) + 1
            end = text.find("\n", m.end())
            use = text[m.start():end if end >= 0 else len(text)]
            yield line, name, re.sub(r"\s+", " ", (receiver.group(1) if receiver else "") + use).strip()


def findings(root):
    for rel, text in _decoded.sources(root):
        for line, writer, use in findings_in(text):
            yield rel, line, writer, use


def allowed(rel, use):
    for file, inside, why in ALLOWED:
        if rel.startswith(file) and inside in use:
            return why
    return None


def main(argv):
    show_all = "--list" in argv
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.dirname(HERE)
    bad = 0
    for rel, line, writer, use in findings(root):
        why = allowed(rel, use)
        if why is None:
            bad += 1
            print("src/%s:%d: %s, not through the checked path: %s" % (rel, line, writer, use))
        elif show_all:
            print("src/%s:%d: allowed (%s): %s" % (rel, line, why, use))
    if bad:
        print("%d write(s) outside the checked path: write through SafeSave, ItemFile, imaging::WriteImageFile "
              "or files::NewFileBeside with WriteAll, fsync and rename." % bad)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
