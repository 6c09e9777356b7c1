// The edit-task base: what a member's run is given, what a raising member
// ends with (also inside a group), the settings step, the preview's icon and
// archives of members that store nothing.
#include "picture/edit/PicEditTask.h"

#include "EditFixtures.h"
#include "runtime/RuntimeException.h"
#include "tasks/TaskGroup.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace kavio {
namespace {

// A member that records what its run was given, and raises when asked to.
class Probe : public PicEditTask {
public:
    QString FullTypeName() const override { return QStringLiteral("Probe"); }
    bool raise = false;
    bool hasSettings = false;
    // Counted separately from what was given, so a test can tell a member that got nil from one
    // that never ran.
    int runs = 0;
    Picture given;
    // False until a run is handed nil; given is null before the first run as well and can't show
    // the difference.
    bool givenNil = false;
    using PicEditTask::SetPreviewOfResult;

protected:
    Picture RunPictureTask(const Picture& picture) override {
        // The records are made before the throw, so a raising member still shows that it ran and
        // with what.
        ++runs;
        given = picture;
        givenNil = !picture;
        if (raise) throw RuntimeException(QStringLiteral("probe failed"));
        return picture;
    }
    bool SettingRequested(const Picture& picture) override {
        // Without settings of its own the probe falls back on the base class, which lets one class
        // test both the default answer and an override.
        if (!hasSettings) return PicEditTask::SettingRequested(picture);
        return picture != nullptr;
    }
};

TEST(PicEditTaskTest, RunIsGivenThePictureOrNil) {
    const Picture pic = test::NoisePicture(3, 3, 1);
    struct Row {
        const char* label;
        // A text is passed as it stands: a path isn't opened as a picture, and the member gets
        // nil.
        Variant param;
        bool expectNil;
    };
    const Row rows[] = {
        {"picture", Variant(pic), false},
        {"nil", Variant(), true},
        {"text", Variant(QStringLiteral("/tmp/x.png")), true},
        {"number", Variant(42), true},
        {"another object", Variant(Dictionary::Create()), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Probe probe;
        const Variant result = probe.Run(r.param);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_EQ(probe.givenNil, r.expectNil);
        if (!r.expectNil) {
            // Compares the object, not its pixels: the picture a member returns comes out of Run
            // as the same picture.
            EXPECT_EQ(result.ObjectAs<PictureObject>(), pic);
        }
        // Being handed nil or another type is no error; the member runs and decides for itself.
        EXPECT_EQ(probe.ErrorCode(), 0);
    }
}

TEST(PicEditTaskTest, RaisingMemberEndsWithItsOwnCodeAndStopsItsGroup) {
    auto failing = std::make_shared<Probe>();
    failing->raise = true;
    // The exception stops inside Run. The caller gets nil and has to read the error code to learn
    // that the edit failed.
    EXPECT_TRUE(failing->Run(Variant(test::NoisePicture(2, 2, 1))).IsNil());
    EXPECT_EQ(failing->ErrorCode(), PicEditTask::ErrorEditRaised);
    EXPECT_TRUE(failing->HasError());
    // The stored result is nil too, so later readers can't pick up a picture from a failed run.
    EXPECT_TRUE(failing->ResultOfTask().IsNil());

    auto first = std::make_shared<Probe>();
    auto raising = std::make_shared<Probe>();
    raising->raise = true;
    auto after = std::make_shared<Probe>();
    auto group = std::make_shared<TaskGroup>();
    // The order of adding is the order of running, and the checks on the run counts below depend
    // on it.
    group->AddTaskToGroup(first);
    group->AddTaskToGroup(raising);
    group->AddTaskToGroup(after);
    EXPECT_TRUE(group->Run(Variant(test::NoisePicture(2, 2, 1))).IsNil());
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(raising->runs, 1);
    // The member behind the raising one never starts, while the one in front has already run once.
    EXPECT_EQ(after->runs, 0);
    // The group reports the failing member's own code, so a caller can treat a group and a single
    // member alike.
    EXPECT_EQ(group->ErrorCode(), PicEditTask::ErrorEditRaised);
}

TEST(PicEditTaskTest, SettingStepAnswersFalseWhenAMemberHasNone) {
    Probe none;
    // Probe passes this on to the base class, whose default answer is false.
    EXPECT_FALSE(none.OpenSettingWindow(test::NoisePicture(2, 2, 1)));
    Probe some;
    some.hasSettings = true;
    EXPECT_TRUE(some.OpenSettingWindow(test::NoisePicture(2, 2, 1)));
    // Having settings isn't enough: with no picture to work on the answer is still false.
    EXPECT_FALSE(some.OpenSettingWindow(nullptr));
}

TEST(PicEditTaskTest, IconFitsThePreviewCentredAndNeverEnlarged) {
    struct Row {
        int w, h;
        QRect drawn;
    };
    // 320 x 160 shrinks by ten to 32 x 16, which leaves 8 free rows above and below. 16 x 16 keeps
    // its size with a border of 8, and 10 x 40 shrinks by 0.8 to 8 x 32, centred from column 12.
    for (const Row& r : {Row{320, 160, {0, 8, 32, 16}}, Row{16, 16, {8, 8, 16, 16}}, Row{10, 40, {12, 0, 8, 32}}}) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        QImage red(r.w, r.h, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        Probe probe;
        probe.SetPreviewOfResult(PictureObject::FromImage(red));
        // The preview keeps its full size; the scaling is done for the icon only.
        EXPECT_EQ(probe.GetPreviewOfResult()->Width(), r.w);
        const QImage icon = probe.GetIcon();
        ASSERT_EQ(icon.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = icon.pixelColor(x, y);
                // The rectangle is given as left, top, width and height, so its far edges are
                // outside: {0, 8, 32, 16} ends at row 23.
                if (r.drawn.contains(x, y)) {
                    // An assert leaves the test at the first wrong pixel instead of reporting up
                    // to 1024 of them.
                    ASSERT_EQ(c, QColor(Qt::red)) << x << "," << y;
                } else {
                    ASSERT_EQ(c.alpha(), 0) << x << "," << y;
                }
            }
    }
    Probe cleared;
    cleared.SetPreviewOfResult(test::NoisePicture(4, 4, 1));
    // Setting nil has to drop the earlier preview, not leave it in place.
    cleared.SetPreviewOfResult(nullptr);
    EXPECT_EQ(cleared.GetPreviewOfResult(), nullptr);
    const QImage blank = cleared.GetIcon();
    // The icon keeps its 32 x 32 size without a preview and is merely transparent, so a caller
    // needn't handle an empty image.
    EXPECT_EQ(blank.size(), QSize(32, 32));
    EXPECT_EQ(blank.pixelColor(16, 16).alpha(), 0);
}

TEST(PicEditTaskTest, MemberWithoutArchiveStoresNothing) {
    Probe probe;
    // The base archive has no bytes at all for a member that stores nothing.
    EXPECT_TRUE(probe.Archive().isEmpty());
    probe.InitWithArchive(QByteArray()); // an empty dictionary: nothing to read, no failure
}

} // namespace
} // namespace kavio
