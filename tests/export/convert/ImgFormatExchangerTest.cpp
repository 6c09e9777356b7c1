// The batch conversion job and its task: which files it takes, where the
// copies go and how they are named, what they decode to, and what a failed
// write or a cancel leaves.
#include "ConvertFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SafeSave.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/convert/TExchangeImgFormat.h"
#include "export/types/FileTypeMng.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/files/FileSys.h"
#include "support/FileTreeSupport.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/TypeTable.h"
#include "tasks/TaskMng.h"

#include <algorithm>
#include <sys/stat.h>

namespace kavio::convert_test {
namespace {

// Checks the batch conversion from both ends: what the job accepts and what its task writes and
// reports. Each test fills a job with small pictures in its own temporary folder, then takes one
// of two paths. Convert runs the task directly and hands it back with its results ready to read.
// DoExchange sends it through a task manager, so those tests wait for the end of the run and for
// the message that the scripted prompter records.
class ImgFormatExchangerTest : public ::testing::Test {
protected:
    // The task for the job's settings, run here.
    static std::shared_ptr<TExchangeImgFormat> Convert(ImgFormatExchanger& job, FileSys* sys = nullptr,
                                                       int workers = 0) {
        // The list is local while the task outlives it, so callers only read results from the
        // returned task and do not run it again.
        FList files;
        for (int i = 0; i < job.Count(); ++i) files.AddFile(job.GetFileAtIndex(i));
        auto task = std::make_shared<TExchangeImgFormat>(&files, job.Writer(), job.GetLocation(), job.GetExtension());
        task->SetFileSys(sys);
        // Zero leaves the task's own worker count in place.
        if (workers) task->SetWorkerCount(workers);
        task->Run();
        return task;
    }

    ConvertFolder dir;
    test::ScopedLanguage japanese{QStringLiteral("ja")};
    // Declared before the scope below, which is built from it. Members are destroyed in reverse
    // order, so the scope ends before the prompter, and the temporary folder goes last.
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
};

TEST_F(ImgFormatExchangerTest, TakesEachExistingPictureOnceAndTheFirstWritableFolder) {
    ImgFormatExchanger job;
    EXPECT_EQ(job.GetFormat(), QStringLiteral("JPEG"));
    ASSERT_NE(job.Writer(), nullptr);
    EXPECT_EQ(job.Writer()->Format(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(job.GetExtension(), FileTypeMng::GetImgExtensionForMacType(QStringLiteral("JPEG")));
    EXPECT_EQ(job.Count(), 0);
    EXPECT_TRUE(job.GetLocation().IsNull());

    const QString locked = dir.Folder(QStringLiteral("locked"));
    const QString inLocked = dir.Picture(QStringLiteral("locked/l.png"));
    // The picture had to be written before write permission is taken away. The test needs an
    // ordinary user, since root is not stopped by mode bits. The mode is put back at the end
    // because deleting the picture needs write permission on its folder.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    test::WriteAll(dir.Path(QStringLiteral("open/notes.txt")));
    const QString a = dir.Picture(QStringLiteral("open/a.png"));
    const QString upper = dir.Picture(QStringLiteral("open/A.png"));

    // The picture itself is taken even though its folder is refused as the place for the copies;
    // it is the item at index 0 below.
    job.AddFile(FolderItem(inLocked));
    EXPECT_TRUE(job.GetLocation().IsNull()) << "a folder that cannot be written to is not taken";
    job.AddFile(FolderItem(dir.Path(QStringLiteral("open/notes.txt"))));
    job.AddFile(FolderItem(dir.Path(QStringLiteral("open/missing.png"))));
    job.AddFile(FolderItem(a));
    job.AddFile(FolderItem(a));
    job.AddFile(FolderItem(upper)); // another file on a case-sensitive system
    // The three are l.png, a.png and A.png. The text file, the missing file and the second a.png
    // add nothing. Where file names ignore case, a.png and A.png would be one file and this count
    // would not be reached.
    ASSERT_EQ(job.Count(), 3);
    EXPECT_EQ(job.GetFileAtIndex(1).NativePath(), a);
    EXPECT_EQ(job.GetFileAtIndex(2).NativePath(), upper);
    // An index past the end gives a null item, so a caller can test for it.
    EXPECT_TRUE(job.GetFileAtIndex(3).IsNull());
    EXPECT_EQ(job.GetLocation().NativePath(), dir.Path(QStringLiteral("open")));

    // The two refusals differ: an existing folder without write permission leaves the earlier
    // location standing, while a folder that does not exist clears it to null.
    job.SetLocation(FolderItem(locked));
    EXPECT_EQ(job.GetLocation().NativePath(), dir.Path(QStringLiteral("open"))) << "refused, kept";
    job.SetLocation(FolderItem(dir.Path(QStringLiteral("gone"))));
    EXPECT_TRUE(job.GetLocation().IsNull());
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(ImgFormatExchangerTest, CopiesDecodeInTheChosenFormatAtTheirSize) {
    struct Row {
        const char* code;
        const char* extension;
        QByteArray decoded;
    };
    const Row rows[] = {{"JPEG", "jpg", "jpeg"}, {"TIFF", "tif", "tiff"}, {"PNGf", "png", "png"}, {"BMPf", "bmp", "bmp"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // One output folder for each format, so every round starts empty and no copy has to be
        // numbered.
        const QString out = dir.Folder(QString::fromLatin1(r.code));
        ImgFormatExchanger job;
        // The sides are unequal and differ from the helper's default of 32 by 24, so a swapped or
        // default size would show in the check below.
        job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/p.jpg"), 48, 20)));
        job.SetFormat(QString::fromLatin1(r.code));
        job.SetLocation(FolderItem(out));
        // The extension was never set here: choosing the format brings its own extension along.
        EXPECT_EQ(job.GetExtension(), QString::fromLatin1(r.extension));
        const auto task = Convert(job);
        EXPECT_FALSE(task->HasError());
        EXPECT_EQ(task->GetProgress(), 100);
        const QString copy = out + QStringLiteral("/p.") + QString::fromLatin1(r.extension);
        EXPECT_EQ(ConvertFolder::FormatOf(copy), r.decoded);
        EXPECT_EQ(QImage(copy).size(), QSize(48, 20));
    }
    EXPECT_EQ(dir.Names(QStringLiteral("src")), QStringList{QStringLiteral("p.jpg")}) << "the source stays";
}

TEST_F(ImgFormatExchangerTest, NamesAreClaimedInListOrderBesideTakenOnes) {
    const QString out = dir.Folder(QStringLiteral("out"));
    dir.Picture(QStringLiteral("out/a.jpg"));
    ImgFormatExchanger job;
    // Both a.png and a.tif want the name a.jpg, which is taken, so they become a_2.jpg and
    // a_3.jpg. The first is much larger, so with four workers the second may well be ready
    // earlier; the numbers must still follow the list and not the order of finishing.
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/a.png"), 300, 200)));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/a.tif"), 10, 10)));
    for (int i = 0; i < 6; ++i) job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/b%1.png").arg(i))));
    job.SetLocation(FolderItem(out));
    EXPECT_FALSE(Convert(job, nullptr, 4)->HasError());
    EXPECT_EQ(QImage(out + QStringLiteral("/a_2.jpg")).size(), QSize(300, 200)) << "the first listed is a_2";
    EXPECT_EQ(QImage(out + QStringLiteral("/a_3.jpg")).size(), QSize(10, 10));
    // Nine is the a.jpg that was there, the two numbered copies and b0.jpg to b5.jpg. Names lists
    // hidden files too, so a leftover temporary file would raise the count.
    EXPECT_EQ(dir.Names(QStringLiteral("out")).size(), 9) << "nothing else, no temporary file";

    // A JPEG converted to JPEG in its own folder: a numbered copy beside it.
    ImgFormatExchanger same;
    const QString photo = dir.Picture(QStringLiteral("own/photo.jpg"));
    const QByteArray bytes = test::ReadAll(photo);
    // No location is set, so the copy goes to the folder of the first file added.
    same.AddFile(FolderItem(photo));
    Convert(same);
    EXPECT_EQ(dir.Names(QStringLiteral("own")), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo_2.jpg")}));
    EXPECT_EQ(test::ReadAll(photo), bytes);
}

TEST_F(ImgFormatExchangerTest, ExtensionAsTyped) {
    struct Row {
        const char* typed;
        const char* name;
    };
    // A typed dot is not doubled, so ".jpg" and "jpg" give the same name, and an empty extension
    // gives the bare name "a" with no dot at the end.
    for (const Row& r : {Row{".jpg", "a.jpg"}, Row{"jpg", "a.jpg"}, Row{"", "a"}}) {
        SCOPED_TRACE(r.typed);
        const QString out = dir.Folder(QStringLiteral("ext") + QString::fromLatin1(r.typed));
        ImgFormatExchanger job;
        job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/a.png"))));
        job.SetLocation(FolderItem(out));
        job.SetExtension(QString::fromLatin1(r.typed));
        Convert(job);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(r.name)});
    }
}

TEST_F(ImgFormatExchangerTest, NoInputEndsWithCode4AndEveryFileLeftOutIsToldWithWhy) {
    ImgFormatExchanger gone;
    gone.AddFile(FolderItem(dir.Picture(QStringLiteral("g/x.png"))));
    // Removed after the job took it, so the list still holds one entry but the run finds nothing
    // to read.
    QFile::remove(dir.Path(QStringLiteral("g/x.png")));
    const auto none = Convert(gone);
    EXPECT_TRUE(none->HasError());
    EXPECT_EQ(none->ErrorCode(), TExchangeImgFormat::ErrorNoInput);

    // Good pictures between the bad ones are written; each bad one is named
    // with its reason, and the run does not count as a success.
    const auto manager = TaskMng::Create(1, 5);
    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("s/1.png"))));
    // Both bad files have a picture's extension, so the job takes them and the trouble only comes
    // out during the run.
    test::WriteAll(dir.Path(QStringLiteral("s/junk.jpg")), "just some text");
    job.AddFile(FolderItem(dir.Path(QStringLiteral("s/junk.jpg"))));
    test::WriteAll(dir.Path(QStringLiteral("s/empty.jpg")), QByteArray());
    job.AddFile(FolderItem(dir.Path(QStringLiteral("s/empty.jpg"))));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("s/3.png"))));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("s/gone.png"))));
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("s-out"))));
    // This has to come after the file was added and before the run starts; earlier, the job would
    // not have taken it at all.
    QFile::remove(dir.Path(QStringLiteral("s/gone.png")));
    // The answer is queued before the run, since the message may come up at any moment once the
    // task has started.
    prompter->AnswerMessage(MessageButton::Action);
    const auto task = job.DoExchange(manager);
    // Both conditions are needed: a finished task does not yet mean that its message has reached
    // the prompter.
    ASSERT_TRUE(test::WaitUntil([&] { return task->IsFinished() && !prompter->Messages().empty(); }));
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), TExchangeImgFormat::ErrorLeftOut);
    // This counts failed writes only. Files that could not be read are reported as left out and do
    // not add to it.
    EXPECT_EQ(task->NotWritten(), 0);
    EXPECT_EQ(dir.Names(QStringLiteral("s-out")), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("3.jpg")}))
        << "nothing written for the left-out files, no empty file";

    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QStringLiteral("3")}));
    const auto line = [](const char* name, const QString& reason) {
        return MC::FillMsg(MC::Msg_LeftOutLine(), {QString::fromUtf8(name), reason});
    };
    // The vanished file comes first although it was added last; the two unreadable ones follow in
    // list order. Lines are joined by a carriage return, with none after the last.
    EXPECT_EQ(m.explanation, QStringList({line("gone.png", MC::LeftOut_Vanished()),
                                          line("junk.jpg", MC::LeftOut_NotAPicture()),
                                          line("empty.jpg", MC::LeftOut_Empty())})
                                 .join(QLatin1Char('\r')));
    EXPECT_EQ(m.kind, 3);
}

// A WebP, which the file-type table does not hold, converts as the table's
// pictures do; every file the job cannot take (not a picture, a folder) is
// named with why in the run's one message, before those the run left out.
TEST_F(ImgFormatExchangerTest, AWebpConvertsAndAFileNotTakenIsToldWithWhy) {
    const test::ScopedTypeTable table;
    const auto manager = TaskMng::Create(1, 5);
    ImgFormatExchanger job;
    // The helper writes real WebP only if Qt lists that format as supported; otherwise this name
    // holds PNG data.
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("w/photo.webp"), 30, 20)));
    ASSERT_TRUE(test::WriteAll(dir.Path(QStringLiteral("w/notes.txt")), "text"));
    job.AddFile(FolderItem(dir.Path(QStringLiteral("w/notes.txt"))));
    // Added twice on purpose: a refused file is remembered once, so the message below has a single
    // line for it.
    job.AddFile(FolderItem(dir.Path(QStringLiteral("w/notes.txt"))));
    job.AddFile(FolderItem(dir.Folder(QStringLiteral("w/sub"))));
    ASSERT_TRUE(test::WriteAll(dir.Path(QStringLiteral("w/junk.png")), "not a picture"));
    job.AddFile(FolderItem(dir.Path(QStringLiteral("w/junk.png"))));
    // The two are photo.webp and junk.png. The junk file passes here by its name and fails only
    // when it is decoded, which is why its reason differs from that of notes.txt.
    ASSERT_EQ(job.Count(), 2);
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("w-out"))));
    prompter->AnswerMessage(MessageButton::Action);
    const auto task = job.DoExchange(manager);
    ASSERT_TRUE(test::WaitUntil([&] { return task->IsFinished() && !prompter->Messages().empty(); }));
    EXPECT_EQ(dir.Names(QStringLiteral("w-out")), QStringList{QStringLiteral("photo.jpg")});
    EXPECT_EQ(QImage(dir.Path(QStringLiteral("w-out/photo.jpg"))).size(), QSize(30, 20));

    const MessageRequest m = prompter->Messages()[0];
    // Three counts both kinds together: notes.txt and the folder, refused when added, and
    // junk.png, left out by the run.
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QStringLiteral("3")}));
    const auto line = [](const char* name, const QString& reason) {
        return MC::FillMsg(MC::Msg_LeftOutLine(), {QString::fromUtf8(name), reason});
    };
    EXPECT_EQ(m.explanation, QStringList({line("notes.txt", MC::LeftOut_NotAPictureFile()),
                                          line("sub", MC::LeftOut_Folder()), line("junk.png", MC::LeftOut_NotAPicture())})
                                 .join(QLatin1Char('\r')));
}

TEST_F(ImgFormatExchangerTest, NamesThatAreNotUtf8ConvertAndKeepTheirBytes) {
    // A JPEG named "p\xff.jpg" in a folder named "odd\xfe": the copy goes
    // beside it by default and keeps the name's bytes.
    const FolderItem odd = FolderItem(dir.Path(QString())).ChildBytes("odd\xfe");
    // Set up before the folder is created, so that a failing ASSERT, which returns early, still
    // runs the removal. It works on the path's bytes and runs before the fixture's temporary
    // folder is destroyed.
    test::ScopedTreeRemoval removal(odd.PathBytes());
    ASSERT_EQ(odd.CreateAsFolder(), 0);
    const QByteArray jpeg = test::SolidImageFile(40, 30, qRgb(0, 0, 255));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so a QString path could not carry these
    // names to the file system. The test therefore builds, writes and compares them as bytes.
    const FolderItem source = odd.ChildBytes("p\xff.jpg");
    ASSERT_TRUE(test::WriteBytes(source.PathBytes(), jpeg));

    ImgFormatExchanger job;
    job.AddFile(source);
    ASSERT_EQ(job.Count(), 1);
    EXPECT_EQ(job.GetLocation(), odd);
    job.SetFormat(QStringLiteral("PNGf"));
    const auto task = Convert(job);
    EXPECT_FALSE(task->HasError());
    EXPECT_TRUE(task->LeftOut()->IsEmpty()) << task->LeftOut()->Lines().toStdString();
    // QImage takes its path as a QString and could not open this file, so the copy is decoded
    // through its FolderItem.
    const imaging::DecodedImage copy = imaging::DecodeFirstImage(odd.ChildBytes("p\xff.png"));
    EXPECT_EQ(copy.image.size(), QSize(40, 30)) << copy.error.toStdString();
    QList<QByteArray> names;
    for (const FolderItem& child : odd.Children()) names << child.NameBytes();
    // Sorted so that the check does not depend on the order in which the folder lists its
    // children.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"p\xff.jpg", "p\xff.png"})) << "no temporary file left";
}

TEST_F(ImgFormatExchangerTest, TheWritersSizeLimitScalesEveryCopy) {
    ImgFormatExchanger job;
    job.SetFormat(QStringLiteral("PNGf"));
    // The limit is set on the job's writer, the same object that Convert passes to the task.
    job.Writer()->IsLimitMaxSizePx = true;
    job.Writer()->MaxSizePx = 50;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("big/w.png"), 200, 100)));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("big/h.png"), 40, 100)));
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("small"))));
    Convert(job);
    // The limit holds for the longer side and the shape is kept: 200 by 100 is scaled by 50/200 to
    // 50 by 25, and 40 by 100 by 50/100 to 20 by 50.
    EXPECT_EQ(QImage(dir.Path(QStringLiteral("small/w.png"))).size(), QSize(50, 25));
    EXPECT_EQ(QImage(dir.Path(QStringLiteral("small/h.png"))).size(), QSize(20, 50));
}

TEST_F(ImgFormatExchangerTest, AFailedWriteLeavesNoTemporaryFileAndIsTold) {
    const auto manager = TaskMng::Create(1, 5);
    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("f/a.png"), 64, 64)));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("f/b.png"), 64, 64)));
    job.SetLocation(FolderItem(dir.Folder(QStringLiteral("f-out"))));
    prompter->AnswerMessage(MessageButton::Action);
    std::shared_ptr<TExchangeImgFormat> task;
    {
        // The fault must stay in force for the whole run, so the wait for the end is inside this
        // block. The message writes no picture and can be awaited after it.
        SafeSave::ScopedWriteFault fault(100);
        task = job.DoExchange(manager);
        ASSERT_TRUE(test::WaitUntil([&] { return task->IsFinished(); }));
    }
    EXPECT_TRUE(task->HasError());
    EXPECT_EQ(task->ErrorCode(), TExchangeImgFormat::ErrorNotWritten);
    EXPECT_EQ(task->NotWritten(), 2);
    EXPECT_TRUE(dir.Names(QStringLiteral("f-out")).isEmpty());
    ASSERT_TRUE(test::WaitUntil([&] { return !prompter->Messages().empty(); }));
    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QStringLiteral("2")}));
    // One line for each file in list order, then an empty line, made by the double carriage
    // return, and a closing sentence with the number of failed writes. The runs above without a
    // failed write have no such ending.
    EXPECT_EQ(m.explanation, MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("a.png"), MC::LeftOut_NotWritten()}) +
                                 QLatin1Char('\r') +
                                 MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("b.png"), MC::LeftOut_NotWritten()}) +
                                 QStringLiteral("\r\r") +
                                 MC::FillMsg(MC::Msg_ExchangeFormat_NotWrittenDet(), {QStringLiteral("2")}));
    EXPECT_EQ(m.kind, 3);
}

// The kernel's calls; the k-th rename cancels the task after it went through.
class CancelOnRename : public FileSys {
public:
    // Counting starts at 1, so the default of 0 never cancels.
    int cancelAt = 0;
    // Atomic because the task's workers may rename from several threads; only one call can see the
    // count reach cancelAt.
    std::atomic<int> renames{0};
    Task* task = nullptr;
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        // The real rename goes first, so the file that triggers the cancel is already in place and
        // belongs to the expected result. The kernel's answer is passed on unchanged.
        const int e = FileSys::RenameAt(fromDir, from, toDir, to, flags);
        if (++renames == cancelAt) task->ReqCancel();
        return e;
    }
};

TEST_F(ImgFormatExchangerTest, ACancelStopsBeforeTheNextFileAndKeepsWhatWasWritten) {
    ImgFormatExchanger job;
    for (int i = 0; i < 8; ++i) job.AddFile(FolderItem(dir.Picture(QStringLiteral("c/%1.png").arg(i))));
    const QString out = dir.Folder(QStringLiteral("c-out"));
    job.SetLocation(FolderItem(out));
    // Convert is not used here, because the file system object needs the task's address before the
    // run starts.
    FList files;
    for (int i = 0; i < job.Count(); ++i) files.AddFile(job.GetFileAtIndex(i));
    auto task = std::make_shared<TExchangeImgFormat>(&files, job.Writer(), job.GetLocation(), job.GetExtension());
    CancelOnRename sys;
    sys.cancelAt = 3;
    // A plain pointer without ownership; the task is kept alive by the shared pointer in this
    // test.
    sys.task = task.get();
    task->SetFileSys(&sys);
    task->SetWorkerCount(4);
    task->Run();
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_EQ(task->ErrorCode(), Task::ErrorCanceled);
    // With cancelAt at 3, exactly the first three listed files are there. Four workers may have
    // later pictures in hand when the cancel comes, yet none of them appears, neither under its
    // final name nor as a temporary file.
    EXPECT_EQ(dir.Names(QStringLiteral("c-out")),
              (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));
}

} // namespace
} // namespace kavio::convert_test
