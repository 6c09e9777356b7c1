// Swappable pictures: sizes and ids, loading on demand, when a release writes
// the temporary file and where, reloading from it or from the source file,
// and a source file that changed while the step was released.
#include "picture/edit/CPicture.h"

#include "EditFixtures.h"
#include "core/errors/LogMng.h"
#include "support/DevLogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

// PNG keeps the pixels without loss, so a test can compare a reloaded picture with the original
// byte for byte.
FolderItem WritePng(const QTemporaryDir& dir, const QString& name, const Picture& picture) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture->Image().save(path, "PNG"));
    return FolderItem(path);
}

// The "tmp<n>" files now in the swap folder.
QStringList SwapFiles() {
    return QDir(TempFolderItem::PrivateFolder(QStringLiteral("cpicture")).NativePath())
        .entryList(QStringList{QStringLiteral("tmp*")}, QDir::Files);
}

// How many log rows begin with the text, once `count` of them were shown
// (the log window takes its entries on the main thread's next turns).
int Logged(const test::DevLogCapture& log, const QString& prefix, int count = 1) {
    // The prefix is escaped because the log texts contain "|" and "(", which mean something else
    // in a pattern. If the wait runs out, the count reached so far is returned, so the caller's
    // comparison fails with the real number.
    auto n = [&] { return int(log.Rows().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).size()); };
    test::WaitUntil([&] { return n() >= count; }, 2000);
    return n();
}

// The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0700 or
// 0600 also shows that none of those is set.
uint32_t ModeOf(const FolderItem& item) { return item.Stat().mode & 07777; }

TEST(CPictureTest, SizesAndIdsFromConstruction) {
    CPicture first(test::NoisePicture(100, 50, 1), FolderItem());
    // Built directly after the first one: ids are handed out in sequence, and a step created in
    // between would break the comparison with ID() + 1.
    CPicture next(test::NoisePicture(3, 2, 2), FolderItem());
    EXPECT_EQ(first.Width(), 100);
    EXPECT_EQ(first.Height(), 50);
    // Four bytes per pixel: 100 × 50 × 4 = 20000.
    EXPECT_EQ(first.MemSize(), 20000);
    EXPECT_TRUE(first.IsOnMemory());
    EXPECT_FALSE(first.IsChanged());
    EXPECT_TRUE(first.Initted());
    EXPECT_EQ(next.ID(), first.ID() + 1);
    EXPECT_TRUE(first.IsCorrectID(first.ID()));
    EXPECT_FALSE(first.IsCorrectID(next.ID()));
}

TEST(CPictureTest, FromAFileAloneLoadsOnFirstUse) {
    QTemporaryDir dir;
    const Picture original = test::NoisePicture(6, 4, 3);
    test::DevLogCapture log;
    // Without a picture the step knows only its file. Size and memory stay 0 until the picture is
    // asked for.
    CPicture step(nullptr, WritePng(dir, QStringLiteral("a.png"), original));
    EXPECT_EQ(step.Width(), 0);
    EXPECT_EQ(step.MemSize(), 0);
    EXPECT_FALSE(step.IsOnMemory());
    // True asks for the picture to read only, so loading it does not mark the step as changed;
    // false hands it out for changing and sets the mark.
    const Picture p = step.Picture(true);
    ASSERT_TRUE(p);
    EXPECT_TRUE(test::SameBytes(p->Image(), original->Image()));
    EXPECT_TRUE(step.IsOnMemory());
    EXPECT_FALSE(step.IsChanged());
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Load: from sourcefile=a.png(")), 1);
}

TEST(CPictureTest, AnUnchangedReleaseWritesNothingAndReloadsTheSource) {
    QTemporaryDir dir;
    const Picture original = test::NoisePicture(6, 4, 4);
    // Other steps may have files in the same folder, so the test compares two listings and does
    // not expect an empty one.
    const QStringList before = SwapFiles();
    test::DevLogCapture log;
    CPicture step(original, WritePng(dir, QStringLiteral("b.png"), original));
    step.ReleaseNow();
    EXPECT_FALSE(step.IsOnMemory());
    EXPECT_TRUE(step.TempFile().IsNull());
    EXPECT_EQ(SwapFiles(), before);
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Release: sourcefile=b.png(")), 1);
    const Picture back = step.Picture(true);
    ASSERT_TRUE(back);
    // Another object with the same bytes: the picture was really read again and not kept somewhere
    // in memory.
    EXPECT_NE(back, original);
    EXPECT_TRUE(test::SameBytes(back->Image(), original->Image()));
    step.ReleaseNow();
    step.ReleaseNow(); // nothing left to release
    // Three releases but two rows, as the last call found nothing in memory. The prefix stops
    // before the file name and so would count any release to a source.
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Release: sourcefile="), 2), 2);
}

TEST(CPictureTest, AChangedReleaseWritesAPrivateFileAndReloadsFromIt) {
    test::DevLogCapture log;
    const Picture original = test::NoisePicture(9, 7, 5);
    // A deep copy, so the expected pixels do not depend on the picture object that the step shares
    // and hands out for changing.
    const QImage pixels = original->Image().copy();
    CPicture step(original, FolderItem());
    // This call is what marks the step as changed. It hands out the very object given to the
    // constructor, not a copy.
    ASSERT_EQ(step.Picture(false), original);
    EXPECT_TRUE(step.IsChanged());
    step.ReleaseNow();

    const FolderItem file = step.TempFile();
    ASSERT_FALSE(file.IsNull());
    EXPECT_TRUE(file.Name().startsWith(QStringLiteral("tmp")));
    bool number = false;
    // The name is "tmp" and a number below ten million; mid(3) cuts off the prefix, and toInt
    // reports through the flag whether the rest was a number at all.
    EXPECT_LT(file.Name().mid(3).toInt(&number), 10000000);
    EXPECT_TRUE(number);
    const FolderItem folder = TempFolderItem::PrivateFolder(QStringLiteral("cpicture"));
    EXPECT_EQ(file.Parent(), folder);
    EXPECT_TRUE(folder.Name().startsWith(QStringLiteral("cpicture-")));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(file.Stat().uid, uint32_t(getuid()));

    const Picture back = step.Picture(true);
    ASSERT_TRUE(back);
    EXPECT_TRUE(test::SameBytes(back->Image(), pixels));
    const QString name = file.Name();
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Load: from tempfile=") + name + '('), 1);
    // Still marked changed: every later release writes again.
    step.ReleaseNow();
    // Both rows carry the same name, so the second release writes under the name already reserved
    // instead of taking a new one.
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Release: to tempfile=") + name + '(', 2), 2);
}

TEST(CPictureTest, TransparencySurvivesTheTemporaryFile) {
    const Picture original = test::NoisePicture(16, 16, 6, true);
    const QImage pixels = original->Image().copy();
    CPicture step(original, FolderItem());
    // Sets the mark directly, without asking for the picture.
    step.SetIsChanged(true);
    step.ReleaseNow();
    const Picture back = step.Picture(true);
    ASSERT_TRUE(back);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(qAlpha(back->Image().pixel(x, y)), qAlpha(pixels.pixel(x, y)));
    // Alpha has to match exactly, while the channels as a whole may differ by up to 2 after the
    // way through the file.
    EXPECT_LE(test::MaxChannelDifference(back->Image(), pixels), 2);
}

TEST(CPictureTest, ABlankPictureIsWrittenOnceForWantOfAFile) {
    test::DevLogCapture log;
    CPicture step(20, 10);
    EXPECT_EQ(step.MemSize(), 800);
    // The step is not marked as changed, but it has neither a source nor a temporary file, so
    // releasing without writing would lose the picture.
    step.ReleaseNow();
    ASSERT_TRUE(step.TempFile().Exists());
    EXPECT_FALSE(step.IsChanged());
    ASSERT_TRUE(step.Picture(true));
    // The temporary file now holds the picture and it was only read since, so this release writes
    // nothing and the count of writes below stays at 1.
    step.ReleaseNow();
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Load: from tempfile=")), 1);
    EXPECT_EQ(Logged(log, QStringLiteral("CPicture|Release: to tempfile=")), 1);
    // The picture was released, so this access loads it once more and has to come after the loads
    // were counted.
    EXPECT_EQ(step.Picture(true)->Image().pixel(3, 3), qRgb(255, 255, 255));
}

TEST(CPictureTest, OnlyDrawingAccessMarksTheStepChanged) {
    struct Row {
        const char* label;
        std::function<QImage*(CPicture&)> access;
        bool changes;
    };
    const Row rows[] = {
        {"RGBSurface", [](CPicture& c) { return c.RGBSurface(); }, false},
        {"Graphics", [](CPicture& c) { return c.Graphics(); }, true},
        {"Mask", [](CPicture& c) { return c.Mask(); }, true},
    };
    for (const Row& r : rows) {
        // A new step for each row, because a mark set by one access would still be there for the
        // next.
        CPicture step(test::NoisePicture(4, 4, 7), FolderItem());
        EXPECT_TRUE(r.access(step)) << r.label;
        EXPECT_EQ(step.IsChanged(), r.changes) << r.label;
        // With no picture and no file there is no surface to give, so each of the three answers
        // null.
        CPicture empty(nullptr, FolderItem());
        EXPECT_EQ(r.access(empty), nullptr) << r.label;
    }
}

TEST(CPictureTest, DestroyingTheStepDeletesItsFile) {
    FolderItem file;
    {
        CPicture step(test::NoisePicture(4, 4, 8), FolderItem());
        step.Picture(false);
        step.ReleaseNow();
        // The item is fetched while the step lives and kept outside its scope; it names the file
        // but does not keep it alive, so its absence can be checked afterwards.
        file = step.TempFile();
        ASSERT_TRUE(file.Exists());
    }
    EXPECT_FALSE(file.Exists());
}

TEST(CPictureTest, AChangedPictureIsWrittenAt72Dpi) {
    const Picture original = test::NoisePicture(4, 4, 9);
    original->SetHorizontalResolution(144);
    original->SetVerticalResolution(144);
    CPicture step(original, FolderItem());
    step.Picture(false);
    step.ReleaseNow();
    // The release changes the picture object itself and not just the file: whoever shares the
    // object sees 72 as well.
    EXPECT_DOUBLE_EQ(original->HorizontalResolution(), 72.0);
    const QImage onDisk(step.TempFile().NativePath(), "PNG");
    // The file stores whole dots per metre. 72 dpi is 2834.6, rounded to 2835, which reads back as
    // 72.009; hence the tolerance. The reloaded picture must nevertheless answer exactly 72.
    EXPECT_NEAR(onDisk.dotsPerMeterX() * 0.0254, 72.0, 0.05);
    EXPECT_NEAR(onDisk.dotsPerMeterY() * 0.0254, 72.0, 0.05);
    const Picture back = step.Picture(true);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->HorizontalResolution(), 72.0);
    EXPECT_DOUBLE_EQ(back->VerticalResolution(), 72.0);
}

TEST(CPictureTest, ASourceReplacedWhileReleasedIsRefused) {
    QTemporaryDir dir;
    const Picture original = test::NoisePicture(6, 4, 10);
    const FolderItem file = WritePng(dir, QStringLiteral("c.png"), original);
    CPicture step(original, file);
    // Unchanged and with a source, the step writes no copy of its own and depends on the source
    // file staying as it is.
    step.ReleaseNow();
    // Another picture under the same name: a new inode and other content.
    const QString other = dir.filePath(QStringLiteral("other.png"));
    // Written beside the original while that still exists, so the two cannot share an inode. The
    // original is removed first because QFile::rename does not replace an existing file.
    ASSERT_TRUE(test::NoisePicture(8, 8, 11)->Image().save(other, "PNG"));
    ASSERT_TRUE(QFile::remove(file.NativePath()));
    ASSERT_TRUE(QFile::rename(other, file.NativePath()));
    // No picture is better than a wrong one: the step answers null and logs the reason instead of
    // showing the other content.
    EXPECT_EQ(step.Picture(true), nullptr);
    EXPECT_EQ(LogMng::LastSender(), QStringLiteral("CPicture"));
    EXPECT_TRUE(LogMng::LastErrLog().contains(QStringLiteral("sourcefile changed since release")));
}

// A step told how its file stood when it was read is released without a
// look (a tab switch releases on the main thread): it comes back from the
// file untouched since, and a file replaced between the read and the release
// is refused as one replaced while released is.
TEST(CPictureTest, AStepReleasedAsReadComparesWithTheFileAsRead) {
    QTemporaryDir dir;
    const Picture original = test::NoisePicture(6, 4, 15);
    const FolderItem file = WritePng(dir, QStringLiteral("e.png"), original);
    const FileIdentity asRead = FileIdentity::Of(file);

    CPicture kept(original, file);
    // The identity must be noted before the release, which then relies on it instead of looking at
    // the file.
    kept.NoteSourceAsRead(asRead);
    kept.ReleaseNow();
    const Picture back = kept.Picture(true);
    ASSERT_TRUE(back);
    EXPECT_TRUE(test::SameBytes(back->Image(), original->Image()));

    CPicture replaced(original, file);
    replaced.NoteSourceAsRead(asRead);
    const QString other = dir.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(test::NoisePicture(8, 8, 16)->Image().save(other, "PNG"));
    ASSERT_TRUE(QFile::remove(file.NativePath()));
    ASSERT_TRUE(QFile::rename(other, file.NativePath()));
    // The file has already been replaced here. A release that looked for itself would record the
    // new file as the right one and later load it; the noted identity makes the difference
    // visible.
    replaced.ReleaseNow();
    EXPECT_EQ(replaced.Picture(true), nullptr) << "another file than the one read";
}

TEST(CPictureTest, AStepWithItsOwnCopyOutlivesItsSourceBeingReplaced) {
    QTemporaryDir dir;
    const Picture original = test::NoisePicture(6, 4, 12);
    const FolderItem file = WritePng(dir, QStringLiteral("d.png"), original);
    CPicture released(nullptr, file);
    CPicture shown(original, file);
    // The copies have to be made while the source still holds the original. One step has never
    // loaded its picture and the other has it in memory, and both must manage it.
    ASSERT_TRUE(released.KeepOwnCopy());
    ASSERT_TRUE(shown.KeepOwnCopy());
    EXPECT_FALSE(released.IsOnMemory()) << "read only for the copy";
    EXPECT_TRUE(shown.IsOnMemory());
    EXPECT_FALSE(released.IsChanged());
    // Released so that the picture has to come from the copy below and not from memory.
    shown.ReleaseNow();
    ASSERT_TRUE(test::NoisePicture(8, 8, 13)->Image().save(file.NativePath(), "PNG"));
    for (CPicture* step : {&released, &shown}) {
        const Picture back = step->Picture(true);
        ASSERT_TRUE(back);
        EXPECT_TRUE(test::SameBytes(back->Image(), original->Image()));
    }
    // With no picture in memory and no file to read there is nothing to copy, and the answer is
    // false.
    CPicture gone(nullptr, FolderItem(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(gone.KeepOwnCopy());
}

TEST(CPictureTest, AStepReadBackUnchangedIsNotWrittenAgain) {
    CPicture step(test::NoisePicture(6, 4, 14), FolderItem());
    // Writes although nothing was changed, because the step has no file yet.
    step.ReleaseNow();
    // Asked anew each time. Writing again gives the file another inode, so an equal number shows
    // that the file was left alone.
    const auto inode = [&] { return step.TempFile().Stat().inode; };
    const uint64_t written = inode();
    ASSERT_TRUE(step.Picture(true));
    step.ReleaseNow();
    EXPECT_EQ(inode(), written) << "read only: the file already holds it";
    ASSERT_TRUE(step.Picture(false));
    step.ReleaseNow();
    EXPECT_NE(inode(), written) << "handed out for change: written again";
}

TEST(CPictureTest, NeitherPictureNorFileGivesAnEmptyStep) {
    // The constructor logs the mistake but still yields a usable object: asking for the picture
    // gives null, and releasing does nothing and reserves no file.
    CPicture step(nullptr, FolderItem());
    EXPECT_EQ(LogMng::LastErrLog(),
              QStringLiteral("CPicture,画像とファイルが共に未指定のCPictureを生成しようとしました"));
    EXPECT_TRUE(step.Initted());
    EXPECT_EQ(step.Picture(true), nullptr);
    step.ReleaseNow();
    EXPECT_TRUE(step.TempFile().IsNull());
}

TEST(TempFolderItemTest, ReservesDistinctFilesAndDeletesThem) {
    FolderItem a, b;
    {
        // Same prefix for both, so only the reserved names can keep them apart. The file exists
        // from construction on, empty, which holds the name against others.
        TempFolderItem first(QStringLiteral("cpicture"));
        TempFolderItem second(QStringLiteral("cpicture"));
        // The items are copied out of the scope so that the files can be looked for after both
        // owners have deleted them.
        a = first.Item();
        b = second.Item();
        EXPECT_NE(a, b);
        EXPECT_TRUE(a.Exists());
        EXPECT_EQ(a.Length(), 0);
        EXPECT_EQ(ModeOf(a), 0600u);
    }
    EXPECT_FALSE(a.Exists());
    EXPECT_FALSE(b.Exists());
    // Braces, because with round brackets this line would declare a function and not an object.
    TempFolderItem unnamed{QString()};
    EXPECT_TRUE(unnamed.Item().Parent().Name().startsWith(QStringLiteral("kavio-")));
    EXPECT_EQ(ModeOf(unnamed.Item().Parent()), 0700u);
}

} // namespace
} // namespace kavio
