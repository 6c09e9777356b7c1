// What the user set on a picture file survives every path that writes a file
// in its place or as its new form: its permission bits always, its user
// attributes where the new file replaces it. A private picture (0600) never
// comes back readable by everyone.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/lists/FList.h"
#include "export/convert/TExchangeImgFormat.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ExchangeGroup.h"
#include "picture/edit/KavioImgSaveMng.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TPicEditTurn.h"
#include "picture/edit/TSavePicture.h"
#include "renamer/job/Renamer.h"
#include "runtime/SaveAsDialog.h"
#include "support/TestSupport.h"
#include "tasks/TaskGroup.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace kavio {
namespace {

// The same picture serves as the photo.png on disk and as the edited picture saved over it; the
// checks look at mode bits and attributes, not at pixels.
Picture Red() {
    QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return PictureObject::FromImage(image);
}

std::shared_ptr<KavioGraphicsExporter> Writer(const char* format) {
    return std::make_shared<KavioGraphicsExporter>(format);
}

// Runs the tasks as one group; `result` when none failed, else nil.
FolderItem RunGroup(const std::vector<TaskRef>& tasks, const FolderItem& result) {
    auto group = std::make_shared<TaskGroup>();
    for (const TaskRef& task : tasks) group->AddTaskToGroup(task);
    group->Run();
    // Success here means only that no task reported an error; the test itself checks that the file
    // exists.
    return group->HasError() ? FolderItem() : result;
}

struct WritePath {
    const char* label;
    // Sets what the test expects of the attributes: the original's values when true, none when
    // false.
    bool replaces; // takes the original's place: its attributes come along
    // Writes the new file for photo.png; answers it (nil when none came).
    std::function<FolderItem(const FolderItem& original)> write;
};

const std::vector<WritePath>& WritePaths() {
    // Built once and shared, so the outer lambdas capture nothing: each works on the file passed
    // in and makes its own tasks and writers.
    static const std::vector<WritePath> paths = {
        {"save", true,
         [](const FolderItem& f) { return RunGroup({std::make_shared<TSavePicture>(Red(), f, Writer("PNG"))}, f); }},
        {"batch edit (open, turn, save)", true,
         [](const FolderItem& f) {
             // Only the first task names a source. The turn and the save are given null pictures
             // and depend on what the task before them made, so the order matters.
             return RunGroup({std::make_shared<TOpenImage>(f), std::make_shared<TPicEditTurn>(nullptr, true),
                              std::make_shared<TSavePicture>(nullptr, f, nullptr)},
                             f);
         }},
        // The clipboard window's Save goes the same way.
        {"save as over the file", true,
         [](const FolderItem& f) {
             // Answers the dialog with the original itself, which makes this an overwrite; it has
             // to stay in scope during the SavePictureAs call.
             const SaveAsDialog::ScopedRunner chooser([f](const SaveAsDialog&) { return f; });
             return KavioImgSaveMng::SavePictureAs(Red(), f.Parent(), f.NameBytes());
         }},
        {"conversion in place", true,
         [](const FolderItem& f) {
             const auto group = ExchangeGroup::Make(f, "photo.jpg", Writer("JPEG"),
                                                    QStringLiteral("photo"), QStringLiteral("JPEG"));
             group->Run();
             // The group hands back no file, so the result is looked up by its new name beside the
             // original.
             return group->HasError() ? FolderItem() : f.Parent().Child(QStringLiteral("photo.jpg"));
         }},
        {"rename job", true,
         [](const FolderItem& f) {
             const RenamerRef job = Renamer::New({f});
             job->SetScript(QStringLiteral("「renamed」"));
             // Its names come once a worker has looked at the folder.
             if (!test::WaitUntil([&] { return !job->IsPreviewing(); })) return FolderItem();
             // The script gives only the stem: photo.png becomes renamed.png. Any count but 1 is a
             // failure.
             return job->Execute().renamed == 1 ? f.Parent().Child(QStringLiteral("renamed.png")) : FolderItem();
         }},
        {"export copy in another format", false,
         [](const FolderItem& f) {
             // Passed to the task by address, so it is declared first and destroyed after it.
             FList files;
             files.AddFile(f);
             const FolderItem out = f.Parent().Child(QStringLiteral("out"));
             out.CreateAsFolder();
             auto task = std::make_shared<TExchangeImgFormat>(&files, Writer("JPEG"), out, QStringLiteral("jpg"));
             task->Run();
             return task->HasError() ? FolderItem() : out.Child(QStringLiteral("photo.jpg"));
         }},
    };
    return paths;
}

// Empty when the attribute is absent or can't be read, which includes a value of more than 256
// bytes; an attribute set to nothing looks the same.
QByteArray Attribute(const FolderItem& item, const char* name) {
    char value[256];
    const ssize_t n = getxattr(item.PathBytes().constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, int(n));
}

class KeptFileFactsTest : public ::testing::Test {
protected:
    // The mask belongs to the whole process, so the old one is kept for TearDown. With 022 a file
    // made without copying the mode gets 0666 less 022, or 0644, and fails the 0600 check.
    void SetUp() override { oldMask_ = umask(022); } // new files: 0644
    void TearDown() override { umask(oldMask_); }

    // Declared before prompterScope, whose initializer uses it.
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};

private:
    mode_t oldMask_ = 0;
};

// Each path gets a tagged 0600 original, writes its file and has the result checked. A failed
// ASSERT ends the whole test, so later paths don't run; a failed EXPECT lets them go on.
TEST_F(KeptFileFactsTest, ThePermissionsAlwaysAndTheUserAttributesOfAReplacedFileAreKept) {
    const QByteArray comment = QStringLiteral("夏の海").toUtf8();
    for (const WritePath& path : WritePaths()) {
        SCOPED_TRACE(path.label);
        // A new folder for each path, so no file left by an earlier one can pass for its result.
        QTemporaryDir dir;
        const FolderItem original(dir.filePath(QStringLiteral("photo.png")));
        ASSERT_TRUE(Red()->Image().save(original.NativePath(), "PNG"));
        const QByteArray native = original.PathBytes();
        // The size is in bytes without a terminator: three characters, nine bytes in UTF-8. A
        // refusal skips the whole test, not just this path.
        if (setxattr(native.constData(), "user.xdg.comment", comment.constData(), size_t(comment.size()), 0) != 0) {
            GTEST_SKIP() << "no user attributes here: " << strerror(errno);
        }
        ASSERT_EQ(setxattr(native.constData(), "user.kavio.hidden-extension", "1", 1, 0), 0);
        ASSERT_EQ(chmod(native.constData(), 0600), 0);

        const FolderItem written = path.write(original);
        ASSERT_FALSE(written.IsNull());
        ASSERT_TRUE(written.Exists());
        // The mask drops the file type, so 0100600 compares as 0600, but keeps the setuid, setgid
        // and sticky bits in the check.
        EXPECT_EQ(written.Stat().mode & 07777, 0600u);
        EXPECT_EQ(Attribute(written, "user.xdg.comment"), path.replaces ? comment : QByteArray());
        EXPECT_EQ(Attribute(written, "user.kavio.hidden-extension"), path.replaces ? "1" : "");
        // None of these paths may ask or report anything, even when it overwrites the original.
        EXPECT_TRUE(prompter->Messages().empty());
    }
}

} // namespace
} // namespace kavio
