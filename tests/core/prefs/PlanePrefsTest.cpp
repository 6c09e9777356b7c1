/*
 * Feeds documents of "key=[value]" lines to PlanePrefs and checks what comes back, first from
 * bytes in memory, then through files in temporary folders. A document is read only when its first
 * line is an accepted format line; header tags starting with "!" then set the name and versions,
 * and the other lines become entries looked up by key. Later tests save a document and load it
 * into a second object, so that writer and reader are checked against each other. The last one
 * opens viewer windows on a loaded document and compares the table cells.
 */
#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/PlanePrefsViewer.h"
#include "core/prefs/SafeSave.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

using test::ReadAll;
using test::WriteAll;
// Goes through ReadDocument directly, so the document has no file behind it and the caller sees
// only what the bytes gave.
PlanePrefs Parse(const QByteArray& bytes) {
    PlanePrefs doc;
    doc.ReadDocument(bytes);
    return doc;
}

} // namespace

TEST(PlanePrefs, ReadsTheLineTable) {
    struct Case {
        const char* body;          // lines after the format line
        const char* key;
        const char* value;
    };
    // Spaces are dropped from a key but kept inside the brackets of a value. The closing bracket
    // is not searched for: the last character of the line is cut off whatever it is, so "[x]y]"
    // gives "x]y" and "[xy" gives "x". Without "=[" the value is the whole line less its last
    // character, so "key=value" gives "key=valu".
    const Case cases[] = {
        {"  a b  =  [  v  ]   ", "ab", "  v  "},
        {"a=[x]y]", "a", "x]y"},
        {"a=[]", "a", ""},
        {"key=value", "key", "key=valu"},
        {"a=[xy", "a", "x"},
        {"a=[x\xC3\xA9", "a", "x"},          // a last character of two bytes goes whole
        {"a=[1]\nb=[9]\na=[2]\nA=[3]", "a", "3"},
        {"\ta\t=[p\tq]\t \t", "a", "p q"},  // tabs read as spaces
        {"a=[v]\r\nb=[w]\rc=[u]", "c", "u"}, // CR, LF and CR LF all end lines
        {"   % a=[comment]\n\n   a=[real]", "a", "real"},
        {"Item(1).Caption=[OK]", "Item(1).Caption", "OK"},
    };
    for (const Case& c : cases) {
        // The format line has to come first, or the body would not be read at all. Key and value
        // are decoded as UTF-8, as one body holds a two-byte character.
        const PlanePrefs doc = Parse(QByteArray("!Format=[PlanePrefs]\n") + c.body);
        EXPECT_TRUE(doc.HasKey(QString::fromUtf8(c.key))) << c.body;
        EXPECT_EQ(doc.GetPrefForKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.value)) << c.body;
    }
    // Four lines make two entries: "a" and "A" are one key, and a later line replaces the value of
    // an earlier one, which leaves a=3 and b=9.
    EXPECT_EQ(Parse("!Format=[PlanePrefs]\na=[1]\nb=[9]\na=[2]\nA=[3]").Count(), 2);
}

TEST(PlanePrefs, FormatLineAndHeaderTags) {
    // Spaces anywhere in the format line are allowed, a tab is not.
    PlanePrefs spaced = Parse("! Format = [ Plane Prefs ]\n!DocumentName=[Class:KavioStyle]\nk=[v]\n");
    EXPECT_EQ(spaced.Name(), "Class:KavioStyle");
    EXPECT_EQ(spaced.Count(), 1);
    // With any of these first lines the whole rest is ignored, header tags as well as entries. The
    // last case is an empty first line.
    for (const char* first : {"!Format=[Plane\tPrefs]", "!Format=[Dic]", ""}) {
        PlanePrefs doc = Parse(QByteArray(first) + "\n!DocumentName=[x]\n!DocumentVersion=[4]\nk=[v]\n");
        EXPECT_EQ(doc.Name(), "") << first;
        EXPECT_EQ(doc.Count(), 0) << first;
        EXPECT_EQ(doc.Version(), 0) << first;
        EXPECT_EQ(doc.CompVersion(), 0) << first;
    }
    EXPECT_EQ(Parse("!format=[planeprefs]\nk=[v]").Count(), 1);

    struct Versions {
        const char* tags;
        int64_t version, compVersion;
    };
    // Without a CompVersion, or with one of 0, the document version stands in for it. Fractions
    // are cut toward zero (2.9 gives 2, -2.9 gives -2), trailing letters are dropped, text without
    // a number gives 0, and a number too large stops at INT64_MAX.
    const Versions versions[] = {
        {"!DocumentVersion=[3]", 3, 3},
        {"!DocumentVersion=[3]\n!CompVersion=[0]", 3, 3},
        {"!DocumentVersion=[3]\n!CompVersion=[2]", 3, 2},
        {"!DocumentVersion=[2.9]", 2, 2},
        {"!DocumentVersion=[-2.9]", -2, -2},
        {"!DocumentVersion=[x]", 0, 0},
        {"!DocumentVersion=[12abc]", 12, 12},
        {"!DocumentVersion=[1e999]", INT64_MAX, INT64_MAX},
        {"! document version = [5]", 5, 5},
    };
    for (const Versions& v : versions) {
        const PlanePrefs doc = Parse(QByteArray("!Format=[PlanePrefs]\n") + v.tags);
        EXPECT_EQ(doc.Version(), v.version) << v.tags;
        EXPECT_EQ(doc.CompVersion(), v.compVersion) << v.tags;
    }

    // An unknown tag is reported and otherwise ignored.
    QStringList logged;
    // The sink writes into a local list by reference, so the former sink is put back right after
    // the parse, before the list goes away.
    const auto oldSink = ErrMng::SetSyslogSink([&logged](int, const QString& text) { logged << text; });
    const PlanePrefs unknown = Parse("!Format=[PlanePrefs]\n! Author = [me]\n!DocumentName=[n]");
    ErrMng::SetSyslogSink(oldSink);
    EXPECT_EQ(unknown.Count(), 0);
    EXPECT_EQ(unknown.Name(), "n");
    // The report shows the tag without its spaces and brackets: "! Author = [me]" is logged as
    // "!Author=me".
    EXPECT_EQ(logged, QStringList{"[err] sender=PlanePrefs,msg=invalid tag : !Author=me"});
}

TEST(PlanePrefs, MissingFileAndIndexes) {
    QTemporaryDir dir;
    // A path with no file gives an empty document that still remembers the path, so that a later
    // save knows where to write.
    PlanePrefs missing{FolderItem(dir.filePath("none.ppref"))};
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.CompVersion(), 0);
    EXPECT_EQ(missing.PrefFile(), FolderItem(dir.filePath("none.ppref")));

    PlanePrefs doc;
    doc.SetPrefWithKey("1", "Version"); // value first, key second
    // Lookup ignores letter case, while GetKeyAtIndex returns the key as it was spelled when
    // stored.
    EXPECT_EQ(doc.GetPrefForKey("version"), "1");
    EXPECT_EQ(doc.GetKeyAtIndex(0), "Version");
    // With one entry only index 0 is valid; an index past the end or below zero gives an empty
    // text instead of raising.
    EXPECT_EQ(doc.GetKeyAtIndex(1), "");
    EXPECT_EQ(doc.GetKeyAtIndex(-1), "");
    EXPECT_EQ(doc.GetPrefForKey("absent"), "");
    EXPECT_FALSE(doc.Save()); // no file: nothing written
    doc.SetName("kept");
    // Clears the entries only; the header name stays.
    doc.DeleteAll();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.Name(), "kept");
}

TEST(PlanePrefs, SaveThenReadRoundTrips) {
    QTemporaryDir dir;
    const QString path = dir.filePath("style.ppref");
    PlanePrefs doc{FolderItem(path)};
    doc.SetName("Class:KavioStyle");
    doc.SetVersion(7);
    doc.SetCompVersion(3);
    // Brackets, an equals sign and outer spaces need no escaping, because the reader takes
    // everything between the first "=[" and the last character of the line.
    doc.SetPrefWithKey("  spaced [x] = y ", "Item(1).Caption");
    doc.SetPrefWithKey("", "empty");
    doc.SetPrefWithKey(QString::fromUtf8("日本語"), "ja");
    ASSERT_TRUE(doc.Save());

    const QByteArray bytes = ReadAll(path);
    // The header lines come in a fixed order and a "%" comment line follows them. The compatible
    // version 3 set above has no line of its own, which is why it reads back as 7 below.
    EXPECT_TRUE(bytes.startsWith("!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n!DocumentVersion=[7]\n%"));
    EXPECT_TRUE(bytes.endsWith("Item(1).Caption=[  spaced [x] = y ]\nempty=[]\nja=[" + QString::fromUtf8("日本語").toUtf8() + "]\n"));
    EXPECT_FALSE(bytes.contains('\r'));

    PlanePrefs back{FolderItem(path)};
    EXPECT_EQ(back.Name(), "Class:KavioStyle");
    EXPECT_EQ(back.Version(), 7);
    EXPECT_EQ(back.CompVersion(), 7); // never written: comes back as the version
    ASSERT_EQ(back.Count(), 3);
    // Compares by index as well as by key, so the order of the entries has to survive too.
    for (int64_t i = 0; i < doc.Count(); ++i) {
        EXPECT_EQ(back.GetKeyAtIndex(i), doc.GetKeyAtIndex(i));
        EXPECT_EQ(back.GetPrefForKey(doc.GetKeyAtIndex(i)), doc.GetPrefForKey(doc.GetKeyAtIndex(i)));
    }
}

TEST(PlanePrefs, LineBreaksAreRefusedSoTheDocumentCannotBeCorrupted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("plugin.ppref");
    PlanePrefs doc{FolderItem(path)};
    doc.SetName("Class:GraphicsPlugin");
    doc.SetPrefWithKey("safe", "a");
    // A line break would end the value's line early, and the first text would then add a second
    // DocumentName line. A lone CR counts as well, since the reader ends lines at it.
    for (const char* evil : {"x]\n!DocumentName=[evil", "x\ry", "\r\n"}) {
        EXPECT_THROW(doc.SetPrefWithKey(evil, "b"), InvalidArgumentException) << evil;
        EXPECT_THROW(doc.SetPrefWithKey("v", evil), InvalidArgumentException) << evil;
        EXPECT_THROW(doc.SetName(evil), InvalidArgumentException) << evil;
    }
    // A refused call leaves the document unchanged: only the entry "a" is there, and the name is
    // still the one set first.
    EXPECT_EQ(doc.Count(), 1);
    ASSERT_TRUE(doc.Save());
    PlanePrefs back{FolderItem(path)};
    EXPECT_EQ(back.Name(), "Class:GraphicsPlugin");
    EXPECT_EQ(back.Count(), 1);
}

TEST(PlanePrefs, FailedSaveLeavesTheOldDocument) {
    QTemporaryDir dir;
    const QString path = dir.filePath("style.ppref");
    WriteAll(path, "!Format=[PlanePrefs]\n!DocumentName=[old]\nk=[v]\n");
    PlanePrefs doc{FolderItem(path)};
    doc.SetName("new");
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    // Queues an answer for the message that the failed save puts up.
    prompter->AnswerMessage(MessageButton::Action);
    {
        // The write breaks off after 10 bytes, fewer than the format line alone needs. The inner
        // block ends the fault before the file is read back.
        SafeSave::ScopedWriteFault fault(10);
        EXPECT_FALSE(doc.Save());
    }
    EXPECT_EQ(prompter->MessageTexts().size(), 1) << "told once";
    EXPECT_EQ(ReadAll(path), "!Format=[PlanePrefs]\n!DocumentName=[old]\nk=[v]\n");
    // Hidden files are listed too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"style.ppref"});
}

TEST(PlanePrefsViewer, ShowsNameVersionAndEverySetting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("theme.ppref");
    WriteAll(path, "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n!DocumentVersion=[2]\n"
                   "a=[1]\nb=[2]\nc=[3]\n");
    const PlanePrefs doc{FolderItem(path)};
    PlanePrefsViewer* viewer = PlanePrefDebugMng::OpenPlanePrefViewer(&doc);
    QTableWidget* list = viewer->ListBox1();
    // Two rows for name and version come first, then one for each of the three entries.
    ASSERT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "key");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "value");
    const char* expected[5][2] = {{"Name", "Class:KavioStyle"}, {"Version", "2"}, {"a", "1"}, {"b", "2"}, {"c", "3"}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list->item(r, 0)->text(), expected[r][0]);
        EXPECT_EQ(list->item(r, 1)->text(), expected[r][1]);
    }
    EXPECT_EQ(viewer->windowTitle(), "theme.ppref");
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_NE(PlanePrefDebugMng::OpenPlanePrefViewer(&doc), viewer); // a window per call

    PlanePrefsViewer* empty = PlanePrefDebugMng::OpenPlanePrefViewer(nullptr);
    EXPECT_EQ(empty->windowTitle(), MC::UntitledPpref());
    EXPECT_EQ(empty->ListBox1()->rowCount(), 0);
    // Closes every window opened above, including the second viewer, whose pointer was not kept.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
}
