#!/usr/bin/env python3
"""Finds files opened by a decoded path.

A Linux file name is bytes; FolderItem keeps them (PathBytes). NativePath()
and QFile::decodeName() give text for showing, and a name that is not UTF-8
does not survive the trip back: text fed to a call that opens, reads, writes
or lists a file reaches another file, or none. Such calls take the item (or
its bytes) instead.

Fails for every call below src/ of one of the opening functions listed in
OPENERS (or MEMBERS) whose arguments hold `.NativePath()` or
`QFile::decodeName(`, or a local variable that holds such a text (made from
one, directly or through another such local, in the same block), unless the
file and the call's text match an entry of ALLOWED (each with its reason) or
PENDING (found in work owned elsewhere, to be mended there).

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
    # file metadata, settings documents and dictionary files
    r"GetFileMetaDataProps", r"MDItem", r"PlanePrefs", r"DictionaryFile",
]

# Member calls of Qt's file and picture objects that take a path.
MEMBERS = [r"load", r"save", r"setFileName", r"mkpath", r"mkdir", r"rmdir", r"rmpath", r"exists", r"remove",
           r"SetFile", r"SetPrefFile"]

# Text decoded from a path or a name: a name that is not UTF-8 comes out
# changed (FolderItem's Name and DisplayName are for showing too).
DECODED_NAME = re.compile(r"(?:\.|->)(?:NativePath|Name|DisplayName)\(\)|QFile::decodeName\(")
# An opener's name, then a template's closing ">" (make_unique<QFile>(...)) or
# the name of the object being made (QFile file(...)), then its bracket.
CALL = re.compile(r"(?:(?<![\w])(?:%s)\b\s*>?\s*(?:[A-Za-z_]\w*\s*)?|(?:\.|->)(?:%s)\s*)[({]"
                  % ("|".join(OPENERS), "|".join(MEMBERS)))
# Calls that make a file's name from text: a decoded name given to them names
# another file than the one it came from.
NAMER = re.compile(r"(?:(?<![\w])(?:FindName|FindNameBytes|QFile::encodeName)\s*|(?:\.|->)Child\s*)\(")
# A function of the file that answers text: "QString Body(...) {".
TEXT_FUNCTION = re.compile(r"^[ \t]*(?:static\s+)?(?:QString|QByteArray)\s+([A-Za-z_][\w:]*)\s*\([^;{}]*\)\s*(?:const\s*)?\{",
                           re.M)
# A text local given a value: "QString path = ...", "const auto p(...)",
# "path = ..." (the value runs to the next ";").
ASSIGNED = re.compile(r"(?:\b(?:QString|auto)\s*&?\s*([A-Za-z_]\w*)\s*(?:=(?!=)|[({]))"
                      r"|(?:(?<![\w.>:])([A-Za-z_]\w*)\s*=(?!=))")

# (file below src/, text in the call, why it may stay). Keep this short:
# mend a call rather than list it.
ALLOWED = [
    # Guarded: the text path is used only when it reaches the same bytes.
    ("platform/desktop/ThumbnailMaker.cpp", "(name)", "only when the name survives the trip (checked on the same line)"),
    ("core/prefs/ItemFile.cpp", "(text", "only when the name survives the trip (checked on the same line)"),
    # The program's own files, at names it makes itself (hex, fixed words)
    # under the user's XDG folders.
    ("platform/files/NSWorkSpace.cpp", "", "the custom icon store: hex names under XDG_DATA_HOME"),
    ("renamer/store/RenamerMng.cpp", "GetPrefFile()", "the renamer's settings file under XDG_CONFIG_HOME"),
    ("renamer/store/RenamerMng.cpp", "KeepAside(file.NativePath())", "the renamer's settings file"),
    ("picture/edit/PicEditPrefCenter.cpp", "", "the edit settings file under XDG_CONFIG_HOME"),
    ("runtime/DataPaths.cpp", "", "the program's shipped data: its install folder, or KAVIO_DATA_DIR"),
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


def value_text(text, start):
    """The value given at start: a bracketed initializer, or the text up to
    the ";" that ends the statement."""
    if text[start - 1] in "({":
        return call_text(text, start - 1)
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
            if depth < 0:
                break
        elif c == ";" and depth == 0:
            break
        i += 1
    return text[start:i]


def block_end(text, start):
    """Where the block holding start closes."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth < 0:
                return i
    return len(text)


def mentions(name, text):
    """Whether text uses the local's value (not a call of that name, nor an
    object reached through a pointer held under it)."""
    return re.search(r"(?<![\w.>])%s\b(?!\s*(?:\(|->))" % re.escape(name), text) is not None


class Taint:
    """What holds decoded text in one file: the decoded calls themselves, the
    file's own functions that return text made from one, and the locals given
    such a value (from their assignment to the end of their block)."""

    def __init__(self, text):
        self.text = text
        self.sources = [DECODED_NAME]
        self.locals = []
        for _ in range(3):  # a function built on another one
            if not self.add_functions():
                break
        self.locals = self.find_locals(0, len(text))

    def source(self, value):
        return any(p.search(value) for p in self.sources)

    def find_locals(self, start, end):
        found = []
        for m in ASSIGNED.finditer(self.text, start, end):
            name = m.group(1) or m.group(2)
            value = value_text(self.text, m.end())
            held = [n for n, a, b in found if a < m.start() < b]
            if self.source(value) or any(mentions(n, value) for n in held):
                found.append((name, m.start(), block_end(self.text, m.end())))
        return found

    def add_functions(self):
        added = False
        for m in TEXT_FUNCTION.finditer(self.text):
            name = m.group(1).split("::")[-1]
            if any(p.pattern.startswith(r"(?<![\w.>])%s\(" % name) for p in self.sources[1:]):
                continue
            body_start = m.end() - 1
            body = call_text(self.text, body_start)
            locals_ = self.find_locals(body_start, body_start + len(body))
            for r in re.finditer(r"\breturn\b", body):
                value = value_text(body, r.end())
                at = body_start + r.start()
                if self.source(value) or any(a < at < b and mentions(n, value) for n, a, b in locals_):
                    self.sources.append(re.compile(r"(?<![\w.>])%s\(" % re.escape(name)))
                    added = True
                    break
        return added

    def holds(self, args, at):
        """Whether the call's arguments at `at` hold decoded text."""
        if self.source(args):
            return True
        return any(a < at < b and mentions(n, args) for n, a, b in self.locals)


def findings_in(source):
    """(line, "opened" or "named", the call's text) for each call of one
    source file's text that takes decoded text."""
    text = strip_comments(source)
    taint = Taint(text)
    for kind, calls in (("opened", CALL), ("named", NAMER)):
        for m in calls.finditer(text):
            args = call_text(text, m.end() - 1)
            if not taint.holds(args, m.start()):
                continue
            line = text.count("\n", 0, m.start()) + 1
            yield line, kind, re.sub(r"\s+", " ", text[m.start():m.end() - 1] + args)


def sources(root):
    """(path below src/, text) of every C++ source below src/."""
    src = os.path.join(root, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                yield os.path.relpath(path, src), f.read()


def findings(root):
    for rel, text in sources(root):
        for line, kind, call in findings_in(text):
            yield rel, line, kind, call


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
    for rel, line, kind, call in findings(root):
        why = matching(ALLOWED, rel, call)
        pending = matching(PENDING, rel, call)
        if why is None and pending is None:
            bad += 1
            print("src/%s:%d: a file %s by a decoded path or name: %s" % (rel, line, kind, call))
        elif show_all:
            what = ("allowed (%s)" % why) if why is not None else ("pending (%s)" % pending)
            print("src/%s:%d: %s: %s" % (rel, line, what, call))
    if bad:
        print("%d call(s) open or name a file by decoded text: pass the FolderItem (or its PathBytes, "
              "NameBytes)." % bad)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
