#include "renamer/job/Renamer.h"
#include "JobPreview.h"
#include "platform/desktop/Trash.h"
#include "renamer/job/RenamerNames.h"
#include "runtime/DetachedThread.h"
#include "runtime/files/FileSys.h"
#include "support/FileTreeSupport.h"
#include "support/ItemMovesRecorder.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

using namespace kavio;
using test::Preview;

namespace {

// "type:text" of each error of the entry, joined by "|".
QString Errors(const RenamerEntryRef& entry) {
    QStringList errors;
    for (int64_t i = 0; i < entry->CountError(); ++i)
        errors << QString::number(entry->GetError(i)->Type()) + ':' + entry->GetError(i)->Msg();
    return errors.join('|');
}

const QString kProtected = QStringLiteral("1:オリジナルの拡張子を保護しました。");
const QString kNumbered = QStringLiteral("1:名前の重複を避けるため末尾に番号を付加しました。");
const QString kNoScript = QStringLiteral("3:スクリプトがありません");

class RenamerJobTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const FolderItem& child : root.Children()) test::RemoveTree(child.PathBytes());
    }
    FolderItem Make(const QByteArray& name, const QByteArray& bytes = QByteArray()) {
        const FolderItem item = root.ChildBytes(name);
        EXPECT_TRUE(test::WriteBytes(item.PathBytes(), bytes.isNull() ? name : bytes)) << name.constData();
        return item;
    }
    // The folder's names, sorted, with each file's bytes: "name=bytes".
    QStringList Folder() const {
        QStringList names;
        for (const FolderItem& child : root.Children())
            names << QFile::decodeName(child.NameBytes()) + '=' +
                         QString::fromUtf8(test::ReadAll(QFile::decodeName(child.PathBytes())));
        names.sort();
        return names;
    }
    RenamerRef Job(const QList<QByteArray>& names) {
        QList<FolderItem> files;
        for (const QByteArray& name : names) files << (root.ChildBytes(name).Exists() ? root.ChildBytes(name) : Make(name));
        return Renamer::New(files);
    }
    // Runs `first`, then the job's renames on their worker, and waits for
    // their outcome; the main thread asks the test's folder nothing meanwhile.
    Renamer::Outcome ExecutedLaterAskingNothing(const RenamerRef& job, const std::function<void()>& first = {}) {
        bool done = false;
        Renamer::Outcome outcome;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            if (first) first();
            job->ExecuteLater([&](const Renamer::Outcome& o) {
                outcome = o;
                done = true;
            });
            EXPECT_TRUE(test::WaitUntil([&] { return done; })) << "the renames never ended";
        });
        ExpectNoneInTheFolder(calls);
        return outcome;
    }
    // No call of the main thread's was on the test's folder.
    void ExpectNoneInTheFolder(const std::vector<test::FsCall>& calls, const QString& what = {}) const {
        for (const test::FsCall& call : calls)
            EXPECT_NE(call.path.rfind(tmp.path().toStdString(), 0), 0u) << what.toStdString() << test::Describe({call});
    }

    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

struct NameCase {
    const char* label;
    const char* file;
    const char* other; // another file in the folder, or nullptr
    QString script;
    bool keepExtension;
    QString expected;
    QString errors;
};

class NameCases : public RenamerJobTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCases, NewNameAndErrorsThenExecute) {
    const NameCase& c = GetParam();
    if (c.other) Make(c.other);
    const RenamerRef job = Job({c.file});
    job->ShouldSaveExtension = c.keepExtension;
    Preview(job, c.script);
    const RenamerEntryRef entry = job->GetEntryAtIndex(0);
    EXPECT_EQ(QString::fromUtf8(entry->GetNewName()), c.expected);
    EXPECT_EQ(Errors(entry), c.errors);

    const QStringList before = Folder();
    const Renamer::Outcome outcome = job->Execute(c.keepExtension);
    EXPECT_EQ(outcome.failed, 0);
    if (entry->IsBlocked() || c.expected == QString::fromUtf8(c.file)) {
        EXPECT_EQ(outcome.renamed, 0);
        EXPECT_EQ(Folder(), before);
    } else {
        EXPECT_EQ(outcome.renamed, 1);
        EXPECT_TRUE(root.Child(c.expected).Exists());
        EXPECT_EQ(entry->Target(), root.Child(c.expected));
        EXPECT_EQ(test::ReadAll(root.Child(c.expected).NativePath()), QByteArray(c.file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Job, NameCases,
    ::testing::Values(
        NameCase{"extension_kept", "a.jpg", nullptr, "「b.png」", true, "b.png.jpg", kProtected},
        NameCase{"extension_added", "a.jpg", nullptr, "「b」", true, "b.jpg", kProtected},
        NameCase{"extension_not_kept", "a.jpg", nullptr, "「b.png」", false, "b.png", ""},
        NameCase{"no_extension_not_kept", "a.jpg", nullptr, "「b」", false, "b", ""},
        NameCase{"extension_case_is_the_same", "a.JPG", nullptr, "「b.jpg」", true, "b.jpg", ""},
        NameCase{"no_extension_to_keep", "README", nullptr, "「b.txt」", true, "b.txt", ""},
        NameCase{"colon_replaced", "memo.txt", nullptr, "「12:30 memo.txt」", true, "12_30 memo.txt",
                 "1:ファイル名に半角コロンがあったため置き換えました。"},
        NameCase{"taken_name_numbered", "y.jpg", "x.jpg", "「x.jpg」", true, "x_2.jpg", kNumbered},
        NameCase{"unchanged_name", "a.jpg", nullptr, "[ファイル名]", true, "a.jpg", ""},
        NameCase{"case_only", "PHOTO.JPG", nullptr, "[ファイル名][を小文字にする]", true, "photo.jpg", ""},
        NameCase{"case_only_onto_another_file", "PHOTO.JPG", "photo.jpg", "[ファイル名][を小文字にする]", true,
                 "photo_2.jpg", kNumbered},
        NameCase{"255_characters", "f.txt", nullptr, "「" + QString(251, 'a') + ".txt」", true, QString(251, 'a') + ".txt",
                 ""},
        NameCase{"256_characters", "f.txt", nullptr, "「" + QString(252, 'a') + ".txt」", true,
                 QString(252, 'a') + ".txt",
                 "3:名前が長過ぎます。255文字以下にしてください"},
        NameCase{"leading_period", "h.txt", nullptr, "「.hidden」", false, ".hidden",
                 "3:ピリオドで始まる名前は使用できません"},
        NameCase{"forbidden_character_noted", "f.txt", nullptr, "「a*b.txt」", true, "a*b.txt",
                 "1:「\" * / : < > ? \\ |」の各文字はWindowsでの使用が禁止されています。"},
        NameCase{"slash_stopped", "f.txt", nullptr, "「a/b」", false, "a/b", "3:名前に「/」やヌル文字は使用できません"},
        NameCase{"nul_stopped", "f.txt", nullptr, QStringLiteral("「a") + QChar(0) + "b」", false,
                 QStringLiteral("a") + QChar(0) + "b", "3:名前に「/」やヌル文字は使用できません"},
        NameCase{"258_bytes_stopped", "f.txt", nullptr, "「" + QString(86, QChar(0x3042)) + "」", false,
                 QString(86, QChar(0x3042)), "3:名前が長過ぎます。UTF-8で255バイト以下にしてください"},
        NameCase{"empty_result", "f.txt", nullptr, "「」", false, "",
                 "3:適用した結果が空文字です|3:名前が空文字です"},
        NameCase{"unknown_element", "f.txt", nullptr, "[ファイル名][xyz]", true, "", kNoScript},
        NameCase{"does_not_compile", "f.txt", nullptr, "[ファイル名", true, "", kNoScript}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// A task that records its runs.
class Recorder : public Task {
public:
    QStringList runs;

protected:
    Variant RunTask(const Variant& param) override {
        if (param.IsNil()) runs << "nil";
        else if (auto error = std::dynamic_pointer_cast<RenamerError>(param.ObjectValue()))
            runs << QString::number(error->Type()) + '@' + QString::number(error->Position());
        else runs << "entry";
        return Variant();
    }
};

TEST_F(RenamerJobTest, HooksRunOncePerRealChangeOfTheScript) {
    const RenamerRef job = Job({"photo.jpg", "b.jpg"});
    auto finish = std::make_shared<Recorder>(), update = std::make_shared<Recorder>(),
         compile = std::make_shared<Recorder>();
    job->OnFinish = finish;
    job->OnUpdate = update;
    job->OnCompileErr = compile;

    Preview(job, "「photo」");
    Preview(job, "「photo」");
    EXPECT_EQ(finish->runs, QStringList({"nil"}));
    EXPECT_EQ(update->runs, QStringList({"entry", "entry"}));
    // Letter case counts: the new names follow the script.
    Preview(job, "「Photo」");
    EXPECT_EQ(finish->runs.size(), 2);
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "Photo.jpg");

    // The empty script changes nothing; setting the script again recomputes.
    Preview(job, "");
    EXPECT_EQ(job->Script(), "");
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "Photo.jpg");
    EXPECT_EQ(finish->runs.size(), 2);
    EXPECT_EQ(job->Execute().renamed, 0);
    EXPECT_TRUE(root.Child("photo.jpg").Exists());
    Preview(job, "「Photo」");
    EXPECT_EQ(finish->runs.size(), 3);

    Preview(job, "[ファイル名][abc]");
    EXPECT_EQ(compile->runs, QStringList({"2@7"}));
    EXPECT_EQ(finish->runs.size(), 4);
    EXPECT_EQ(Errors(job->GetEntryAtIndex(1)), kNoScript);
    EXPECT_EQ(job->Execute().renamed, 0);
    EXPECT_EQ(Folder(), QStringList({"b.jpg=b.jpg", "photo.jpg=photo.jpg"}));
}

TEST_F(RenamerJobTest, SwapAndChainGetNumberedNamesAndLoseNothing) {
    Make("x2", "two");
    Make("x1", "one");
    const RenamerRef swap = Job({"x2", "x1"});
    Preview(swap, "[文字列:x][連番:1から]");
    EXPECT_EQ(swap->GetEntryAtIndex(0)->GetNewName(), "x1_2");
    EXPECT_EQ(swap->GetEntryAtIndex(1)->GetNewName(), "x2_2");
    EXPECT_EQ(Errors(swap->GetEntryAtIndex(0)), kNumbered);
    EXPECT_EQ(swap->Execute().renamed, 2);
    EXPECT_EQ(Folder(), QStringList({"x1_2=two", "x2_2=one"}));

    Make("f1", "first");
    Make("f2", "second");
    const RenamerRef chain = Job({"f1", "f2"});
    Preview(chain, "[文字列:f][連番:2から]");
    EXPECT_EQ(chain->GetEntryAtIndex(0)->GetNewName(), "f2_2");
    EXPECT_EQ(Errors(chain->GetEntryAtIndex(0)), kNumbered);
    EXPECT_EQ(chain->GetEntryAtIndex(1)->GetNewName(), "f3");
    EXPECT_EQ(chain->Execute().renamed, 2);
    EXPECT_EQ(Folder(), QStringList({"f2_2=first", "f3=second", "x1_2=two", "x2_2=one"}));
}

TEST_F(RenamerJobTest, OneNameForTwoEntriesStopsTheSecond) {
    const RenamerRef job = Job({"a.txt", "b.txt"});
    Preview(job, "「same.txt」");
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "same.txt");
    EXPECT_EQ(Errors(job->GetEntryAtIndex(0)), "");
    EXPECT_EQ(Errors(job->GetEntryAtIndex(1)), "3:「a.txt」も同じ名前になるため変更できません");
    const Renamer::Outcome outcome = job->Execute();
    EXPECT_EQ(outcome.renamed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(Folder(), QStringList({"b.txt=b.txt", "same.txt=a.txt"}));
}

TEST_F(RenamerJobTest, NameTakenAfterThePreviewFailsThatEntryOnly) {
    const RenamerRef job = Job({"a.txt", "b.txt"});
    job->ShouldSaveExtension = false;
    Preview(job, "[ファイル名]「.new」");
    Make("a.txt.new", "outside");
    const Renamer::Outcome outcome = job->Execute();
    EXPECT_EQ(outcome.renamed, 1);
    EXPECT_EQ(outcome.failed, 1) << Errors(job->GetEntryAtIndex(1)).toStdString();
    EXPECT_EQ(Errors(job->GetEntryAtIndex(0)), "3:名前を変更できませんでした：同じ名前の項目がすでにあります");
    EXPECT_EQ(Folder(), QStringList({"a.txt.new=outside", "a.txt=a.txt", "b.txt.new=b.txt"}));
}

// In a trash a name is free only when no entry has it either: an item is
// not renamed onto another item's entry (it would take that entry and leave
// its own behind); the others are renamed with their entries.
TEST_F(RenamerJobTest, InATrashANameAnotherEntryHoldsIsTaken) {
    test::ScopedXdgHome xdg;
    const FolderItem pics = root.ChildBytes("pics");
    ASSERT_TRUE(QDir().mkpath(pics.NativePath()));
    ASSERT_TRUE(test::WriteBytes(pics.ChildBytes("a.jpg").PathBytes(), "a"));
    ASSERT_TRUE(test::WriteBytes(pics.ChildBytes("b.jpg").PathBytes(), "b"));
    const desktop::TrashResult a = desktop::MoveToTrash(pics.ChildBytes("a.jpg"));
    const desktop::TrashResult b = desktop::MoveToTrash(pics.ChildBytes("b.jpg"));
    ASSERT_EQ(a.error, 0);
    ASSERT_EQ(b.error, 0);
    const FolderItem info = a.infoFile.Parent();
    ASSERT_TRUE(test::WriteBytes(info.ChildBytes("x1.jpg.trashinfo").PathBytes(), "someone else's"));

    const RenamerRef job = Renamer::New({a.trashedItem, b.trashedItem});
    job->ShouldSaveExtension = false;
    Preview(job, "「x」[連番:1から]「.jpg」");
    ASSERT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "x1.jpg");
    ASSERT_EQ(job->GetEntryAtIndex(1)->GetNewName(), "x2.jpg");
    const Renamer::Outcome outcome = job->Execute();
    EXPECT_EQ(outcome.renamed, 1);
    EXPECT_EQ(outcome.failed, 1) << Errors(job->GetEntryAtIndex(1)).toStdString();
    EXPECT_EQ(Errors(job->GetEntryAtIndex(0)), "3:名前を変更できませんでした：同じ名前の項目がすでにあります");
    EXPECT_TRUE(a.trashedItem.Exists());
    EXPECT_TRUE(a.infoFile.Exists());
    EXPECT_EQ(test::ReadAll(QFile::decodeName(info.ChildBytes("x1.jpg.trashinfo").PathBytes())), "someone else's");
    EXPECT_FALSE(b.infoFile.Exists());
    EXPECT_TRUE(info.ChildBytes("x2.jpg.trashinfo").Exists());
    EXPECT_TRUE(b.trashedItem.Parent().ChildBytes("x2.jpg").Exists());
}

// Refuses the k-th rename (1-based) with EACCES.
class RefusingFileSys : public FileSys {
public:
    int refuse = 0;
    int calls = 0;
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        if (++calls == refuse) return EACCES;
        return FileSys::RenameAt(fromDir, from, toDir, to, flags);
    }
};

TEST_F(RenamerJobTest, FailuresAreRecordedAndTheOthersGoOn) {
    const RenamerRef job = Job({"f1", "f2", "f3", "f4"});
    Preview(job, "[ファイル名]「_x」");
    RefusingFileSys sys;
    sys.refuse = 2;
    job->SetFileSys(&sys);
    ASSERT_EQ(root.Child("f4").Delete(), 0);
    const test::ItemMovesRecorder moves(root);
    const Renamer::Outcome outcome = job->Execute();
    EXPECT_EQ(outcome.renamed, 2);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_EQ(moves.Told(), QStringList({"f1 -> f1_x", "f3 -> f3_x"})) << "only what was renamed";
    EXPECT_EQ(Errors(job->GetEntryAtIndex(1)), "3:名前を変更できませんでした：アクセス権がありません");
    EXPECT_EQ(Errors(job->GetEntryAtIndex(3)), "3:名前を変更できませんでした：ファイルが見つかりません");
    EXPECT_EQ(Folder(), QStringList({"f1_x=f1", "f2=f2", "f3_x=f3"}));
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetOrgName(), "f1_x");

    // Again: the renamed ones are where they should be, the failed ones are
    // stopped now.
    const Renamer::Outcome again = job->Execute();
    EXPECT_EQ(again.renamed, 0);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(Folder(), QStringList({"f1_x=f1", "f2=f2", "f3_x=f3"}));
}

// A folder of a file system that ignores letter case: a name stands for the
// entry of any letter case, and a rename that may not replace finds it
// taken.
class CaseBlindFileSys : public FileSys {
public:
    int refuseOutOfTemporary = 0; // once: the errno of a rename away from a temporary name
    int renames = 0;

    int StatAt(int dirfd, const char* name, int flags, struct statx* out) override {
        return FileSys::StatAt(dirfd, Actual(dirfd, name).constData(), flags, out);
    }
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        ++renames;
        if (Taken(toDir, to)) return EEXIST;
        if (refuseOutOfTemporary && QByteArray(from).startsWith(".kavio-rename-"))
            return std::exchange(refuseOutOfTemporary, 0);
        return FileSys::RenameAt(fromDir, Actual(fromDir, from).constData(), toDir, to, flags);
    }

private:
    static std::vector<QByteArray> Names(int dirfd) {
        std::vector<QByteArray> names;
        FileSys::Real().ListFolder(dirfd, &names);
        return names;
    }
    static bool Taken(int dirfd, const char* name) {
        for (const QByteArray& entry : Names(dirfd))
            if (entry.toLower() == QByteArray(name).toLower()) return true;
        return false;
    }
    static QByteArray Actual(int dirfd, const char* name) {
        for (const QByteArray& entry : Names(dirfd))
            if (entry.toLower() == QByteArray(name).toLower()) return entry;
        return name;
    }
};

TEST_F(RenamerJobTest, CaseOnlyRenameWhereCaseIsIgnoredGoesThroughATemporaryName) {
    Make("PHOTO.JPG", "picture");
    const int fd = open(root.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    CaseBlindFileSys sys;
    EXPECT_EQ(RenamerNames::RenameInFolder(sys, fd, "PHOTO.JPG", "photo.jpg"), 0);
    EXPECT_EQ(sys.renames, 3); // refused, to the temporary name, to the new one
    EXPECT_EQ(Folder(), QStringList({"photo.jpg=picture"}));

    // The last step refused: the file goes back to its name.
    sys.refuseOutOfTemporary = EACCES;
    EXPECT_EQ(RenamerNames::RenameInFolder(sys, fd, "photo.jpg", "Photo.jpg"), EACCES);
    EXPECT_EQ(Folder(), QStringList({"photo.jpg=picture"}));
    // Another file of that name (any case) is never replaced.
    Make("b.txt", "other");
    EXPECT_EQ(RenamerNames::RenameInFolder(sys, fd, "photo.jpg", "B.TXT"), EEXIST);
    EXPECT_EQ(Folder(), QStringList({"b.txt=other", "photo.jpg=picture"}));
    close(fd);
}

TEST_F(RenamerJobTest, AListedFolderTellsFreeNamesWithoutALookup) {
    Make("a.jpg", "a");
    Make("B.txt", "b");
    const int fd = ::open(root.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const RenamerNames::FolderNames names(fd);
    // What the folder holds is never free; what it lacks is, when the file
    // system tells names apart byte for byte (else every name is looked up).
    for (const char* held : {"a.jpg", "B.txt", ".", ".."}) EXPECT_FALSE(names.SurelyFree(held)) << held;
    const bool bytewise = names.SurelyFree("c.jpg");
    for (const char* lacking : {"c.jpg", "A.JPG", "b.txt"}) EXPECT_EQ(names.SurelyFree(lacking), bytewise) << lacking;
    // The name asked for when free, the next numbered one when taken.
    const FolderItem self = root.Child("z.jpg");
    EXPECT_EQ(RenamerNames::FreeNameFor(fd, &names, "c.jpg", "c", "jpg", self), "c.jpg");
    EXPECT_EQ(RenamerNames::FreeNameFor(fd, &names, "a.jpg", "a", "jpg", self), "a_2.jpg");
    EXPECT_EQ(RenamerNames::FreeNameFor(fd, nullptr, "a.jpg", "a", "jpg", self), "a_2.jpg");
    ::close(fd);
    EXPECT_FALSE(RenamerNames::FolderNames(-1).SurelyFree("c.jpg"));
}

TEST_F(RenamerJobTest, PresentNameNotUtf8IsStopped) {
    const RenamerRef job = Job({"bad\xff.txt", "good.txt"});
    Preview(job, "[ファイル名]「_x」");
    EXPECT_EQ(Errors(job->GetEntryAtIndex(0)).section('|', 0, 0), "3:現在の名前がUTF-8ではないため変更できません");
    EXPECT_EQ(job->Execute().renamed, 1);
    EXPECT_TRUE(root.ChildBytes("bad\xff.txt").Exists());
}

TEST_F(RenamerJobTest, EntriesAndErrorsOutsideTheRangeAreNone) {
    const RenamerRef job = Job({"a"});
    job->AddFile(FolderItem());
    EXPECT_EQ(job->Count(), 1);
    EXPECT_EQ(job->GetEntryAtIndex(-1), nullptr);
    EXPECT_EQ(job->GetEntryAtIndex(1), nullptr);
    Preview(job, "[ファイル名]");
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetError(0), nullptr);
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetError(-1), nullptr);
    job->CloseEditorWindow(); // none: nothing happens
}

// A window that records its binding and shows itself without waiting.
class FakeWindow : public QDialog, public RenamerJobWindow {
public:
    static inline int made = 0;
    FakeWindow() {
        ++made;
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void InitWithRenamer(const RenamerRef& job) override {
        bound = job;
        show();
    }
    RenamerRef bound;
};

TEST_F(RenamerJobTest, WindowsClosedByTheirCloseBoxAreMadeAnew) {
    Renamer::SetWindowMakers([] { return new FakeWindow; }, [] { return new FakeWindow; });
    const RenamerRef job = Job({"a"});
    FakeWindow::made = 0;
    job->OpenFileListWindow();
    QPointer<QWidget> first = job->FileListWindow();
    ASSERT_TRUE(first);
    job->OpenFileListWindow(); // open: shown again, not made
    EXPECT_EQ(FakeWindow::made, 1);
    first->close(); // its close box
    job->OpenFileListWindow();
    EXPECT_EQ(FakeWindow::made, 2);
    EXPECT_NE(job->FileListWindow(), nullptr);
    EXPECT_TRUE(job->FileListWindow()->isVisible());

    job->OpenEditorWindow();
    QPointer<QWidget> editor = job->EditorWindow();
    job->CloseEditorWindow();
    EXPECT_EQ(job->EditorWindow(), nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return editor.isNull(); }));
    job->CloseFileListWindow();
    Renamer::SetWindowMakers(nullptr, nullptr);
    job->OpenEditorWindow(); // no maker: logged, nothing opened
    EXPECT_EQ(job->EditorWindow(), nullptr);
}

// The preview looks at the files' folder on a worker: a script whose name is
// taken (a free name is searched) and its execution ask the files' disk
// nothing on the main thread, and the entries hold what the look found.
TEST_F(RenamerJobTest, APreviewAndItsExecutionAskTheMainThreadNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Make("x.jpg", "taken");
    const RenamerRef job = Job({"a.jpg", "b.png"});
    const Renamer::Outcome outcome = ExecutedLaterAskingNothing(job, [&] { Preview(job, QStringLiteral("「x」")); });
    // The extension kept, then numbered: the last note is the one kept.
    EXPECT_EQ(Errors(job->GetEntryAtIndex(0)), kNumbered);
    EXPECT_EQ(outcome.renamed, 2);
    EXPECT_EQ(Folder(), (QStringList{"x.jpg=taken", "x.png=b.png", "x_2.jpg=a.jpg"}));
}

// The rules on a file's size and dates take them from what a worker read:
// their previews ask the files' disk nothing on the main thread, and the
// names are made from the file's own facts.
TEST_F(RenamerJobTest, RulesOnSizeAndDatesAskTheMainThreadNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem file = Make("a.jpg", "12345");
    const QDateTime noon(QDate(2024, 5, 7), QTime(12, 0));
    ASSERT_TRUE(test::SetMTime(file.PathBytes(), noon.toMSecsSinceEpoch() * 1000000));
    const QString created = QString::number(file.Stat().Created().toLocalTime().date().year());
    const RenamerRef job = Job({"a.jpg"});
    const std::pair<QString, QString> rules[] = {
        {QStringLiteral("[ファイルサイズ]"), QStringLiteral("5Byte.jpg")},
        {QStringLiteral("[修正日:yyyy-mm-dd]"), QStringLiteral("2024-05-07.jpg")},
        {QStringLiteral("[作成日:yyyy]"), created + QStringLiteral(".jpg")},
    };
    for (const auto& [script, expected] : rules) {
        ExpectNoneInTheFolder(test::MainThreadFsCalls([&] { Preview(job, script); }), script);
        EXPECT_EQ(QString::fromUtf8(job->GetEntryAtIndex(0)->GetNewName()), expected) << script.toStdString();
    }
}

// A preview on a disk that does not answer holds no caller, whether it
// waits for the free names or for the files' facts (a rule on their size or
// dates): the entries keep what they held, nothing is executed meanwhile,
// and a newer script supersedes the older one, whose late answer is dropped.
TEST_F(RenamerJobTest, APreviewOnADiskThatDoesNotAnswerHoldsNoWindowAndTheNewestScriptWins) {
    struct Case {
        const char* waitsFor;
        QString older, newer;
        QByteArray first, second; // the new names
    };
    const Case cases[] = {
        {"the free names", QStringLiteral("「old」[連番:1から]"), QStringLiteral("[連番:01から]"), "01.jpg", "02.jpg"},
        {"the facts", QStringLiteral("[修正日:yyyy]"), QStringLiteral("[ファイルサイズ]"), "1Byte.jpg", "2Byte.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitsFor);
        test::SlowMount disk(test::SlowMount::Hang::All);
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(disk.Source() + "/a.jpg"), "a"));
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(disk.Source() + "/b.jpg"), "bb"));
        const RenamerRef job = Renamer::New({FolderItem(disk.FilePath("a.jpg")), FolderItem(disk.FilePath("b.jpg"))});
        Preview(job, QStringLiteral("[ファイル名]")); // the names as they are: nothing to look up
        auto finish = std::make_shared<Recorder>();
        job->OnFinish = finish;
        disk.Hang();
        {
            test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
            job->SetScript(c.older);
            job->SetScript(c.newer);
            EXPECT_TRUE(watchdog.Returned()) << "the caller waited for the disk";
        }
        EXPECT_TRUE(job->IsPreviewing());
        EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "a.jpg");
        EXPECT_EQ(job->Execute().renamed + job->Execute().failed, 0) << "renamed to names not yet made";
        QCoreApplication::processEvents();
        EXPECT_TRUE(finish->runs.isEmpty()) << "a preview before the disk answered";
        disk.Release();
        ASSERT_TRUE(test::WaitUntil([&] { return !job->IsPreviewing(); }));
        // The older look's answer, once it came, was dropped.
        ASSERT_TRUE(test::WaitUntil([] { return BackgroundThreadsRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(finish->runs.size(), 1);
        EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), c.first);
        EXPECT_EQ(job->GetEntryAtIndex(1)->GetNewName(), c.second);
        EXPECT_EQ(Errors(job->GetEntryAtIndex(1)), kProtected);
    }
}

// ExecuteLater asks the files' disk nothing on the main thread: the renames
// and their trash checks are the worker's; the entries take the new names.
TEST_F(RenamerJobTest, ExecuteLaterRenamesAskingTheMainThreadNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const RenamerRef job = Job({"a.jpg", "b.jpg"});
    Preview(job, QStringLiteral("[連番:01から]"));
    const Renamer::Outcome outcome = ExecutedLaterAskingNothing(job);
    EXPECT_EQ(outcome.renamed, 2);
    EXPECT_EQ(job->GetEntryAtIndex(1)->Target(), root.Child(QStringLiteral("02.jpg")));
    EXPECT_EQ(Folder(), (QStringList{QStringLiteral("01.jpg=a.jpg"), QStringLiteral("02.jpg=b.jpg")}));
}

// The renames of ExecuteLater run on a worker: a disk that does not answer
// holds them, never the caller, and the entries take the outcome once the
// disk has answered. (The test's disk takes no rename: each fails, and is
// recorded on its entry as Execute records it.)
TEST_F(RenamerJobTest, RenamesOnADiskThatDoesNotAnswerHoldNoWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(disk.Source() + '/' + name), name));
    const RenamerRef job = Renamer::New({FolderItem(disk.FilePath("a.jpg")), FolderItem(disk.FilePath("b.jpg"))});
    Preview(job, QStringLiteral("[連番:01から]"));
    ASSERT_EQ(job->GetEntryAtIndex(1)->GetNewName(), "02.jpg");
    disk.Hang();
    bool done = false;
    Renamer::Outcome outcome;
    const int locks = AppQuitLocker::Count();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        job->ExecuteLater([&](const Renamer::Outcome& o) {
            outcome = o;
            done = true;
        });
        EXPECT_TRUE(watchdog.Returned()) << "the caller waited for the disk";
    }
    EXPECT_TRUE(job->IsExecuting());
    QCoreApplication::processEvents();
    EXPECT_FALSE(done) << "an outcome before the disk answered";
    EXPECT_EQ(AppQuitLocker::Count(), locks + 1) << "a quit now would cut the batch off";
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return done; }));
    EXPECT_EQ(AppQuitLocker::Count(), locks);
    EXPECT_FALSE(job->IsExecuting());
    EXPECT_EQ(outcome.renamed, 0);
    EXPECT_EQ(outcome.failed, 2);
    for (int64_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(job->GetEntryAtIndex(i)->IsBlocked());
        EXPECT_TRUE(Errors(job->GetEntryAtIndex(i)).contains(QStringLiteral("3:名前を変更できませんでした：")));
    }
    EXPECT_EQ(job->GetEntryAtIndex(0)->Target(), FolderItem(disk.FilePath("a.jpg")));
}

} // namespace
