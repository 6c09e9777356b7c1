/*
 * Checks how objects become archive bytes and are made again from them, either by a class number
 * inside a dictionary or by a type name in front of a colon. The fixture registers the sample
 * classes once, and the tests then go from object to number, from bytes to a fresh object, and
 * through the refusals. The class registry outlives a single test, so a test that adds to it uses
 * names of its own. Where a refusal is reported by a log line and not by an exception, the log is
 * captured.
 */
#include "ArchiveTestSupport.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kavio;
using namespace kavio::archive_test;
namespace DS = kavio::DictionaryServices;
namespace AS = kavio::ArchiveService;

namespace {
class ArchiveServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterTestClasses(); }
};

// The type code of the value record of the one entry of a dictionary archive.
int ValueRecordType(const QByteArray& archive, int keyLength) {
    MemoryUtil::StreamMemoryBlock s(archive);
    // Skips the 6-byte dictionary header, the whole key record and the value's 4-byte length.
    // keyLength counts the key's own 6-byte header too: the key "s" takes 7 bytes, which puts the
    // type code at 6 + 7 + 4 = 17.
    s.SetPosition(6 + keyLength + 4);
    return int(s.ReadUInt16Value());
}
} // namespace

TEST_F(ArchiveServiceTest, ClassNumbersFollowTheRegistryAndSubclassesTheirBase) {
    EXPECT_EQ(DS::GetClassIDByObject(Folder()), 1000);
    EXPECT_EQ(DS::GetClassIDByObject(TrashFolder()), 1003);
    EXPECT_EQ(DS::GetClassIDByObject(SubFolder()), 1000);
    EXPECT_EQ(DS::GetClassIDByObject(SubTrashFolder()), 1003); // not 1000: subclasses are tested first
    EXPECT_EQ(DS::GetClassIDByObject(Rotate()), 2005);
    // 32767 is shared by the classes stored under their type name. Stranger gets it without being
    // registered, because being Archivable is enough here; Plain is not Archivable and gets 0.
    EXPECT_EQ(DS::GetClassIDByObject(Note()), 32767);
    EXPECT_EQ(DS::GetClassIDByObject(Stranger()), 32767);
    EXPECT_EQ(DS::GetClassIDByObject(Plain()), 0);

    // An unregistered subclass comes back as its base class.
    auto sub = std::make_shared<SubTrashFolder>();
    sub->path = "/tmp/x";
    auto d = Dictionary::Create();
    d->SetValue("f", sub);
    // The record holds 1003 and the path but not the subclass's name, so the reader can only make
    // a TrashFolder.
    auto back = DS::Dictionary_InitDictWithArchive(DS::Dictionary_Description(d))->Value("f").ObjectAs<Object>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FullTypeName(), "ArchiveTest.TrashFolder");
    EXPECT_EQ(std::dynamic_pointer_cast<Folder>(back)->path, "/tmp/x");
}

TEST_F(ArchiveServiceTest, RegisteredObjectsComeBackWithTheirState) {
    auto folder = std::make_shared<TrashFolder>();
    folder->path = QStringLiteral("/home/ユーザー/.local/share/Trash");
    auto rotate = std::make_shared<Rotate>();
    rotate->angle = -12.5;
    rotate->smooth = true;
    auto note = std::make_shared<Note>();
    note->text = QStringLiteral("メモ: with a colon");
    note->count = -3;

    auto d = Dictionary::Create();
    d->SetValue("folder", folder);
    d->SetValue("rotate", rotate);
    d->SetValue("note", note);
    const QByteArray bytes = DS::Dictionary_Description(d);

    // The folder record is type 1003 holding the path; the note a 32767 record
    // starting with its type name and a colon.
    const QByteArray path = folder->path.toUtf8();
    // Type codes are stored low byte first: 1003 is 0x03EB, hence EB 03, and 32767 is 0x7FFF,
    // hence FF 7F.
    EXPECT_NE(bytes.indexOf(QByteArray::fromHex("EB03") + path), -1);
    EXPECT_NE(bytes.indexOf(QByteArray::fromHex("FF7F") + "ArchiveTest.Note:"), -1);

    auto back = DS::Dictionary_InitDictWithArchive(bytes);
    ASSERT_TRUE(back);
    auto f = back->Value("folder").ObjectAs<TrashFolder>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, folder->path);
    auto r = back->Value("rotate").ObjectAs<Rotate>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->angle, -12.5);
    EXPECT_TRUE(r->smooth);
    auto n = back->Value("note").ObjectAs<Note>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, note->text);
    EXPECT_EQ(n->count, -3);
    EXPECT_NE(n, note); // a fresh instance

    // A copy by type name, as tasks are cloned.
    const QByteArray text = AS::ArchiveObj(*rotate);
    // The text is the type name, a colon and the object's own archive. A registered name cannot
    // contain a colon, so the first one ends the name and later ones belong to the data.
    EXPECT_TRUE(text.startsWith("ArchiveTest.Rotate:"));
    auto copy = std::dynamic_pointer_cast<Rotate>(AS::ObjByArchive(text));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->angle, -12.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<Rotate>(AS::NewObjectByTypeName("archivetest.rotate")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Note>(AS::NewObjectByTypeName("Note"))); // short name
    EXPECT_TRUE(std::dynamic_pointer_cast<Note>(AS::NewObject("ArchiveTest.Note", {})));
    // A non-empty argument list gives null; the arguments are not quietly ignored.
    EXPECT_EQ(AS::NewObject("ArchiveTest.Note", {Variant(1)}), nullptr);
}

TEST_F(ArchiveServiceTest, NothingOutsideTheRegistryIsMade) {
    LogCapture log;
    // Written by type name but not registered: it reads as Nil with a log line.
    auto d = Dictionary::Create();
    d->SetValue("s", std::make_shared<Stranger>());
    d->SetValue("n", 5);
    const QByteArray bytes = DS::Dictionary_Description(d);
    // "s" was set first, so its record is the one looked at. The writer stores an unregistered
    // class all the same; it is the reader that refuses it, and the entry after it still reads.
    EXPECT_EQ(ValueRecordType(bytes, 7), 32767);
    auto back = DS::Dictionary_InitDictWithArchive(bytes);
    EXPECT_TRUE(back->Value("s").IsNil());
    EXPECT_EQ(back->Value("n").IntegerValue(), 5);

    // Names a file could carry: never a class outside the registry, however
    // it is spelt.
    for (const char* text : {"Stranger:x", "ArchiveTest.Plain:", "Dictionary:", ":x", "kavio::Note:", "ArchiveTest.Note",
                             ".Note:", "ArchiveTest.Note :"}) {
        SCOPED_TRACE(text);
        // The texts cover unregistered classes by short and full name, an empty name, a registered
        // name with no colon, and near misses such as a trailing space. Each gives null and not an
        // exception.
        EXPECT_EQ(AS::ObjByArchive(text), nullptr);
    }
    EXPECT_EQ(AS::NewObjectByTypeName(""), nullptr);
    // Reading the dictionary above logged this before the loop ran, so it must be the first line.
    EXPECT_EQ(log.Lines().first(), "ArchiveService.NewObject|fail to create object: can't find Class for Name=ArchiveTest.Stranger");
    EXPECT_TRUE(log.Lines().contains("ArchiveService.ObjByArchive|no type name in the archive text"));
}

TEST_F(ArchiveServiceTest, ClassNumbersWithoutAClass) {
    LogCapture log;
    for (int silent : {1005, 1100, 1110, 2001, 32767}) EXPECT_EQ(DS::GetObjectByClassID(silent), nullptr) << silent;
    EXPECT_TRUE(log.Lines().isEmpty());
    // 2004 has no class either, but unlike the numbers above it is reported.
    EXPECT_EQ(DS::GetObjectByClassID(2004), nullptr);
    EXPECT_EQ(log.Lines(), QStringList({"DictServices|fail to create object: can't find Class for ID=2004"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<Rotate>(DS::GetObjectByClassID(2005)));
}

TEST_F(ArchiveServiceTest, RegistrationRefusesClashesAndBadEntries) {
    auto make = [] { return std::shared_ptr<Object>(std::make_shared<Note>()); };
    EXPECT_THROW(AS::RegisterClass(999, "ArchiveTest.X", make), InvalidArgumentException);
    EXPECT_THROW(AS::RegisterClass(2009, "ArchiveTest.X", make), InvalidArgumentException);
    // Numbers of no class: their records always read as Nil.
    for (int none : {1005, 1100, 1110, 2001, 2004})
        EXPECT_THROW(AS::RegisterClass(none, "ArchiveTest.X", make), InvalidArgumentException) << none;
    EXPECT_THROW(AS::RegisterClass(32767, "", make), InvalidArgumentException);
    EXPECT_THROW(AS::RegisterClass(32767, "Bad:Name", make), InvalidArgumentException);
    EXPECT_THROW(AS::RegisterClass(32767, "ArchiveTest.X", nullptr), InvalidArgumentException);
    EXPECT_THROW(AS::RegisterClass(1000, "ArchiveTest.Other", make), InvalidArgumentException); // 1000 taken
    EXPECT_THROW(AS::RegisterClass(32767, "ArchiveTest.Folder", make), InvalidArgumentException); // name taken
    // Only a number or name already bound to something else is a clash. Repeating the same pair is
    // accepted, which lets RegisterTestClasses run more than once.
    EXPECT_NO_THROW(AS::RegisterClass<Note>(32767, "ArchiveTest.Note"));                       // same again
    // None of the refused calls above may leave its name behind in the registry.
    EXPECT_FALSE(AS::IsRegistered("ArchiveTest.X"));

    // A registered factory that gives no archivable object is refused on use.
    AS::RegisterClass(32767, "ArchiveTest.NotArchivable", [] { return std::shared_ptr<Object>(std::make_shared<Plain>()); });
    EXPECT_THROW(AS::ObjByArchive("ArchiveTest.NotArchivable:x"), TypeMismatchException);
}

TEST_F(ArchiveServiceTest, ObjectsArchivingThemselvesAreNotFollowed) {
    LogCapture log;
    auto holder = std::make_shared<Holder>();
    // Archiving the holder archives its dictionary, which leads back to the holder. The inner
    // entry is left out, key included, with one log line, and "k" is still written.
    holder->content->SetValue("me", holder);
    holder->content->SetValue("k", 1);
    const QByteArray text = AS::ArchiveObj(*holder);
    auto back = std::dynamic_pointer_cast<Holder>(AS::ObjByArchive(text));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->content->HasKey("me"));
    EXPECT_EQ(back->content->Value("k").IntegerValue(), 1);
    EXPECT_EQ(log.Lines().size(), 1);
    // The holder and its dictionary own each other through shared pointers, so emptying the
    // dictionary is what lets both be freed.
    holder->content->RemoveAll();

    // Nesting through objects' own archives counts towards the bound.
    auto top = Dictionary::Create();
    DictionaryRef d = top;
    // top is level 1 and each holder's dictionary lies one level further down, so the chain runs
    // past the bound by several levels.
    for (int i = 0; i < DS::kMaxNesting + 5; ++i) {
        auto h = std::make_shared<Holder>();
        d->SetValue("h", h);
        d = h->content;
    }
    const QByteArray deep = DS::Dictionary_Description(top);
    // One line is left from the cycle above and one is new: writing stops at the first dictionary
    // that is too deep, so those below it log nothing.
    EXPECT_EQ(log.Lines().size(), 2);
    int levels = 0;
    for (DictionaryRef r = DS::Dictionary_InitDictWithArchive(deep); r; ++levels) {
        auto h = r->Lookup("h", Variant()).ObjectAs<Holder>();
        r = h ? h->content : nullptr;
    }
    // The holder whose dictionary would lie one level too deep comes back
    // empty; everything above it is whole.
    EXPECT_EQ(levels, DS::kMaxNesting + 1);
}

TEST_F(ArchiveServiceTest, RegistrationIsThreadSafe) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                const QString name = QStringLiteral("ArchiveTest.Threaded%1x%2").arg(t).arg(i);
                // Thread and round are both part of the name, so the 200 registrations cannot
                // clash. The lookups below run while other threads are still adding names.
                AS::RegisterClass(32767, name, [] { return std::shared_ptr<Object>(std::make_shared<Note>()); });
                EXPECT_TRUE(AS::NewObjectByTypeName(name));
                EXPECT_EQ(DS::GetClassIDByObject(Folder()), 1000);
            }
        });
    }
    // Joining must come before the vector goes away, since destroying a running std::thread ends
    // the program, and before the check of the last name.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(AS::IsRegistered("ArchiveTest.Threaded3x49"));
}
