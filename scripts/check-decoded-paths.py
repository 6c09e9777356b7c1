#!/usr/bin/env python3
"""Finds files opened by a decoded path.

A Linux file name is bytes; FolderItem keeps them (PathBytes). NativePath()
and QFile::decodeName() give text for showing, and a name that is not UTF-8
does not survive the trip back: text fed to a call that opens, reads, writes
or lists a file reaches another file, or none. Such calls take the item (or
its bytes) instead.

Fails for every call below src/ of one of the opening functions listed in
OPENERS (or MEMBERS) whose arguments hold `.NativePath()` or
`QFile::decodeName(`, unless the file and the call's text match an entry of
ALLOWED (each with its reason) or PENDING (found in work owned elsewhere, to
be mended there).

Usage: check-decoded-paths.py [--list] [source root]
  --list prints the allowed and pending calls too.
"""
import os
import re
import sys

# Calls that open, read, write, list or make a file by the path they are given.
OPENERS = [
    # Qt's file and picture classes
    r"QImageReader", r"QImageWriter", r"QFile", r"QSaveFile", r"QFileInfo", r"QDir", r"QImage",
    r"QPixmap", r"QIcon", r"QLockFile", r"QTemporaryFile",
    r"QFile::exists", r"QFile::remove", r"QFile::rename", r"QFile::copy", r"QFile::link",
    r"QDesktopServices::openUrl", r"QUrl::fromLocalFile",
    # our own readers and writers that also take a text path
    r"OpenAsPictureByCoreGraphics", r"OpenAsPictureAsStored", r"OpenAsPictureByQuickLook",
    r"DecodeFirstImage", r"ReadOrientation", r"GetImageSourceCopyProperties", r"NoDecoderReason",
    r"WriteImageFile", r"SavePicture", r"WriteFileAtomically", r"KeepAside",
    r"CGImageDestinationCreateWithURL",
]

# Member calls of Qt's file and picture objects that take a path.
MEMBERS = [r"load", r"save", r"setFileName", r"mkpath", r"mkdir", r"rmdir", r"rmpath", r"exists", r"remove"]

DECODED = re.compile(r"(?:\.|->)NativePath\(\)|QFile::decodeName\(")
CALL = re.compile(r"(?:(?<![\w])(?:%s)\b\s*(?:[A-Za-z_]\w*\s*)?|(?:\.|->)(?:%s)\s*)[({]"
                  % ("|".join(OPENERS), "|".join(MEMBERS)))

# (file below src/, text in the call, why it may stay). Keep this short:
# mend a call rather than list it.
ALLOWED = [
    # Guarded: the text path is used only when it reaches the same bytes.
    ("platform/files/FileAction.cpp", "QSaveFile>(target.NativePath())",
     "refuses an item whose name does not survive the trip (checked on the next line)"),
    # The program's own files, at names it makes itself (hex, fixed words)
    # under the user's XDG folders.
    ("platform/files/NSWorkSpace.cpp", "", "the custom icon store: hex names under XDG_DATA_HOME"),
    ("renamer/store/RenamerMng.cpp", "GetPrefFile()", "the renamer's settings file under XDG_CONFIG_HOME"),
    ("renamer/store/RenamerMng.cpp", "KeepAside(file.NativePath())", "the renamer's settings file"),
    ("picture/edit/PicEditPrefCenter.cpp", "QFile f(file.NativePath())", "the edit settings file"),
    # Developer tools, not reached from the user's files by name.
    ("devtools/testbench/", "", "developer test bench: opens what the developer picks in a text chooser"),
]

# Found in files that other work owns at the time of writing: reported by
# --list and not failed, until their owners mend them (then drop the entry).
PENDING = [
    ("platform/imaging/ImageFile.cpp", "CGImageDestinationCreateWithURL(QFile::decodeName(path)", "picture writer"),
    ("picture/edit/CPicture.cpp", "tempFile_->NativePath()", "picture writer: the edit's temporary file"),
]

def strip_comments(text):
    """The text with comments and string literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append('"' + " " * (min(j, n) - i - 1) + '"')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def call_text(text, start):
    """The text of the call whose bracket opens at or after start."""
    opening = text[start]
    closing = ")" if opening == "(" else "}"
    depth, i = 0, start
    while i < len(text):
        if text[i] in "({":
            depth += 1
        elif text[i] in ")}":
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
        i += 1
    return text[start:]


def findings(root):
    src = os.path.join(root, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            with open(path, encoding="utf-8") as f:
                text = strip_comments(f.read())
            for m in CALL.finditer(text):
                args = call_text(text, m.end() - 1)
                if not DECODED.search(args):
                    continue
                line = text.count("\n", 0, m.start()) + 1
                call = re.sub(r"\s+", " ", text[m.start():m.end() - 1] + args)
                yield rel, line, call


def matching(entries, rel, call):
    for file, inside, why in entries:
        if rel.startswith(file) and inside.replace(" ", "") in call.replace(" ", ""):
            return why
    return None


def main(argv):
    show_all = "--list" in argv
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bad = 0
    for rel, line, call in findings(root):
        why = matching(ALLOWED, rel, call)
        pending = matching(PENDING, rel, call)
        if why is None and pending is None:
            bad += 1
            print("src/%s:%d: a file opened by its decoded path: %s" % (rel, line, call))
        elif show_all:
            what = ("allowed (%s)" % why) if why is not None else ("pending (%s)" % pending)
            print("src/%s:%d: %s: %s" % (rel, line, what, call))
    if bad:
        print("%d call(s) open a file by a decoded path: pass the FolderItem (or its PathBytes)." % bad)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
