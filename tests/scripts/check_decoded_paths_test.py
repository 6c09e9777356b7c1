#!/usr/bin/env python3
"""What scripts/check-decoded-paths.py finds: a table of source snippets, each
with the calls it must report (by their text) or none."""
import importlib.util
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-decoded-paths.py")
spec = importlib.util.spec_from_file_location("check_decoded_paths", SCRIPT)
checker = importlib.util.module_from_spec(spec)
spec.loader.exec_module(checker)

# (label, source, the start of each reported call's text)
CASES = [
    ("dictionary file", "void f(const FolderItem& file_) {\n"
     "    store_ = std::make_unique<DictionaryFile>(file_.NativePath());\n"
     "    store_->SetFile(file_.NativePath());\n}\n",
     ["DictionaryFile>(file_.NativePath())", "->SetFile(file_.NativePath())"]),
    ("settings document", "void f(const FolderItem& item) { const PlanePrefs doc(item.NativePath()); }\n",
     ["PlanePrefs doc(item.NativePath())"]),
    ("settings document made shared", "auto d = std::make_shared<PlanePrefs>(f.IsNull() ? QString() : f.NativePath());\n",
     ["PlanePrefs>(f.IsNull()"]),
    ("metadata", "void f(const FolderItem& item) {\n"
     "    GetFileMetaDataProps(item.NativePath(), names, false);\n"
     "    const OSLib::MDItem md(item.NativePath());\n}\n",
     ["GetFileMetaDataProps(item.NativePath()", "MDItem md(item.NativePath())"]),
    ("a path held in a local", "void f(const FolderItem& item) {\n"
     "    const QString path = item.NativePath();\n"
     "    DecodedImage d = DecodeFirstImage(path, limit);\n"
     "    int o = ReadOrientation(path);\n}\n",
     ["DecodeFirstImage(path, limit)", "ReadOrientation(path)"]),
    ("a local made from another", "void f(const FolderItem& item) {\n"
     "    QString folder;\n"
     "    folder = QFile::decodeName(item.PathBytes());\n"
     "    const QString file = folder + QStringLiteral(\"/x.ppref\");\n"
     "    QFile in(file);\n}\n",
     ["QFile in(file)"]),
    ("a name built from the decoded name", "namespace {\n"
     "QString Body(const FolderItem& item) {\n"
     "    const QString name = item.Name();\n"
     "    return name.left(name.size() - 4);\n}\n}\n"
     "void f(const FolderItem& item) {\n"
     "    const QString body = Body(item);\n"
     "    const QString n = FileAction::FindName(item.Parent(), body, ext);\n"
     "    folder.Child(item.Name() + QStringLiteral(\".png\"));\n}\n",
     ["FindName(item.Parent(), body, ext)", ".Child(item.Name()"]),
    # Nothing to report below.
    ("the item itself", "void f(const FolderItem& item) {\n"
     "    const PlanePrefs doc(item);\n"
     "    DecodeFirstImage(item, limit);\n"
     "    QFile f(QStringLiteral(\"/etc/hostname\"));\n}\n", []),
    ("a decoded local of another function", "void a(const FolderItem& item) {\n"
     "    const QString path = item.NativePath();\n"
     "    Log(path);\n}\n"
     "void b(const QString& path) { QFile f(path); }\n", []),
    ("a value read from a document held under a decoded local", "void f(const FolderItem& file) {\n"
     "    auto prefs = std::make_unique<Doc>(file.NativePath());\n"
     "    const QString name = prefs->GetPrefForKey(QStringLiteral(\"ScriptFile\"));\n"
     "    FolderItem script = file.Parent().Child(name);\n}\n", []),
    ("comments and texts", "// QFile f(item.NativePath());\n"
     "Log(\"QFile f(item.NativePath())\");\n", []),
]


class CheckDecodedPaths(unittest.TestCase):
    def test_cases(self):
        for label, source, expected in CASES:
            with self.subTest(label):
                found = [call for _, _, call in checker.findings_in(source)]
                self.assertEqual(len(found), len(expected), "%s: %s" % (label, found))
                for call, start in zip(sorted(found), sorted(expected)):
                    self.assertTrue(call.replace(" ", "").startswith(start.replace(" ", "")),
                                    "%s: %r does not start with %r" % (label, call, start))

    def test_the_sources_pass(self):
        root = os.path.join(HERE, "..", "..")
        bad = [f for f in checker.findings(root)
               if checker.matching(checker.ALLOWED, f[0], f[3]) is None
               and checker.matching(checker.PENDING, f[0], f[3]) is None]
        self.assertEqual(bad, [])


if __name__ == "__main__":
    sys.exit(unittest.main())
