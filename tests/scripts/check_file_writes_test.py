#!/usr/bin/env python3
"""What scripts/check-file-writes.py finds: a table of source snippets, each
with the writers it must report (by name) or none."""
import importlib.util
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-file-writes.py")
spec = importlib.util.spec_from_file_location("check_file_writes", SCRIPT)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

# (label, source, the writers reported, in the order of WRITERS)
CASES = [
    ("a save file", "void f() { QSaveFile save(path); save.open(QIODevice::WriteOnly); }\n",
     ["QSaveFile", "a Qt file opened for writing"]),
    ("a picture saved to a path", "void f(const QImage& image) { image.save(path, \"PNG\"); }\n",
     ["a picture saved to a path"]),
    ("a picture writer on a path", "void f() { QImageWriter writer(path); QImageWriter w(QString(p)); }\n",
     ["a picture writer on a path", "a picture writer on a path"]),
    ("a file opened for writing by the system",
     "int f() { return ::open(p, O_WRONLY | O_TRUNC); }\nint g() { return openat(d, n, O_RDWR, 0); }\n",
     ["a file opened for writing", "a file opened for writing"]),
    ("a C stream for writing", "FILE* f() { return fopen(p, \"ab\"); }\n", ["a C stream opened for writing"]),
    ("a C++ stream", "void f() { std::ofstream out(p); }\n", ["C++ streams"]),
    ("a temporary of the C library", "int f() { return mkstemp(name); }\n", ["a temporary made by the C library"]),
    ("settings", "void f() { QSettings s; }\n", ["QSettings"]),
    ("a printer's file", "void f() { printer.setOutputFileName(path); }\n", ["a printer's output file"]),
    # Nothing to report below.
    ("memory", "void f() { QBuffer buffer(&b); buffer.open(QIODevice::WriteOnly);\n"
     "QDataStream out(&bytes, QIODevice::WriteOnly); QImageWriter writer(&buffer, \"png\"); image.save(&buffer); }\n",
     []),
    ("reading", "void f() { ::open(p, O_RDONLY | O_CLOEXEC); fdopen(fd, \"rb\"); file.open(QIODevice::ReadOnly); }\n",
     []),
    ("a painter's state, a device writer", "void f() { g.save(); QImageWriter writer(device, format); }\n", []),
    ("comments, texts and includes", "#include <QtCore/QSaveFile>\n// QSaveFile f(p);\n"
     "Log(\"image.save(path)\");\n", []),
]


class CheckFileWrites(unittest.TestCase):
    def test_cases(self):
        for label, source, expected in CASES:
            with self.subTest(label):
                found = [writer for _, writer, _ in checker.findings_in(source)]
                self.assertEqual(found, expected, label)

    def test_the_sources_pass(self):
        root = os.path.join(HERE, "..", "..")
        bad = [f for f in checker.findings(root) if checker.allowed(f[0], f[3]) is None]
        self.assertEqual(bad, [])


if __name__ == "__main__":
    sys.exit(unittest.main())
