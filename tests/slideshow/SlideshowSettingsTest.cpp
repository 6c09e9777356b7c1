// The slideshow settings: the archive of new settings read back entry by
// entry, what each kind of stored archive changes, clones that share
// nothing, the marks of the current picture and of files, and the lists of
// marked files.
#include "core/archive/DictionaryServices.h"
#include "slideshow/MivoSlideshowMng.h"
#include "slideshow/MivoSlideshowSettings.h"
#include "slideshow/SlideTransitions.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using namespace kavio;

namespace {

// The folder of the pictures the lists hold (file objects need their files).
QString Pictures() {
    // One folder serves all the tests here and lasts until the program ends, so p1.jpg has the
    // same path in each list.
    static QTemporaryDir dir;
    return dir.path();
}

// Each call makes a new list with new file objects, even for paths used before. The tests rely on
// this, since marks belong to file objects and not to paths.
KFListRef ListOf(int n) {
    auto list = std::make_shared<KFList>();
    for (int i = 0; i < n; ++i) {
        const QString path = Pictures() + QStringLiteral("/p%1.jpg").arg(i);
        // Written before the file object is made, which needs its item on disk.
        test::WriteAll(path, "x");
        list->AddFile(KavioFile::New(FolderItem(path)));
    }
    return list;
}

// An archive of a dictionary with the given tag and entries.
QByteArray ArchiveOf(const QString& tag, const std::vector<std::pair<QString, Variant>>& entries) {
    const DictionaryRef d = Dictionary::Create();
    // The entry naming the class goes in first, as in the archives the settings write themselves;
    // an empty tag leaves it out.
    if (!tag.isEmpty()) d->SetValue(QStringLiteral("class:") + tag, true);
    for (const auto& [key, value] : entries) d->SetValue(key, value);
    return DictionaryServices::Description(d);
}

// Compared with the logged message as a whole, so a change of wording in the settings must be made
// here too.
const QString kNoCurrent = QStringLiteral("sender=MivoSlideshowSettings.ItemStatus,msg=Cant return ItemStatus. "
                                          "current target file is unspecified.");

} // namespace

TEST(SlideshowSettingsTest, NewSettingsArchiveTheirDefaultsInOrder) {
    MivoSlideshowSettings s;
    // The archive is parsed again, so the checks are about entries and their order, not about the
    // layout of the text.
    const DictionaryRef d = DictionaryServices::CreateWithDescription(s.Archive());
    ASSERT_TRUE(d);
    const std::vector<Variant> keys = d->Keys();
    const QStringList expected{"class:MivoSlideshowSettings", "EffectLength", "Interval", "IsAutoPlay",
                               "IsRepeat", "IsFullScreen", "Transition", "BackgroundColor"};
    // Stops the test on a mismatch, because the loop below uses the index of one list to read the
    // other.
    ASSERT_EQ(keys.size(), size_t(expected.size()));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].StringValue(), expected[int(i)]);
    EXPECT_TRUE(d->Value(expected[0]).BooleanValue());
    // The type is checked apart from the value: 2 has no fraction and must still come back as a
    // double.
    EXPECT_EQ(d->Value(QStringLiteral("EffectLength")).VarType(), Variant::TypeDouble);
    EXPECT_DOUBLE_EQ(d->Value(QStringLiteral("EffectLength")).DoubleValue(), 2);
    EXPECT_DOUBLE_EQ(d->Value(QStringLiteral("Interval")).DoubleValue(), 4);
    EXPECT_EQ(d->Value(QStringLiteral("IsAutoPlay")).VarType(), Variant::TypeBoolean);
    EXPECT_TRUE(d->Value(QStringLiteral("IsAutoPlay")).BooleanValue());
    EXPECT_FALSE(d->Value(QStringLiteral("IsRepeat")).BooleanValue());
    EXPECT_TRUE(d->Value(QStringLiteral("IsFullScreen")).BooleanValue());
    // The transition is stored by its name, as a text, and not as an object.
    EXPECT_EQ(d->Value(QStringLiteral("Transition")).StringValue(), QStringLiteral("CIFlashTransition"));
    EXPECT_EQ(d->Value(QStringLiteral("BackgroundColor")).VarType(), Variant::TypeColor);
    EXPECT_EQ(d->Value(QStringLiteral("BackgroundColor")).ColorValue(), (Color{0, 0, 0}));
    EXPECT_EQ(s.Files()->Count(), 0);
    EXPECT_EQ(s.ImageIndex, 0);

    // Read back into new settings: the same archive.
    MivoSlideshowSettings other;
    // Differs from the default 4, so the archives could not match if reading back had done
    // nothing.
    other.Interval = 9;
    other.InitWithArchive(s.Archive());
    EXPECT_EQ(other.Archive(), s.Archive());
}

TEST(SlideshowSettingsTest, StoredArchivesChangeOnlyWhatTheyHold) {
    struct Case {
        const char* label;
        QByteArray archive;
        double interval;
        double length;
        // True when the very same transition object must remain, false when a new one must take
        // its place.
        bool keepsTransition;
        const char* transitionName;
    };
    const QString tag = QStringLiteral("MivoSlideshowSettings");
    // The first row holds both lengths under another class's tag, and neither is taken. An empty
    // transition name leaves the object alone, an unknown one gives the flash transition, and a
    // known one is found whatever its case.
    const std::vector<Case> cases = {
        {"another class's archive", ArchiveOf("PictureResizer", {{"Interval", 1.0}, {"EffectLength", 1.0}}), 7, 3, true,
         "CIModTransition"},
        {"only an interval", ArchiveOf(tag, {{"Interval", 1.5}}), 1.5, 3, true, "CIModTransition"},
        {"an empty transition", ArchiveOf(tag, {{"Transition", QString()}}), 7, 3, true, "CIModTransition"},
        {"an unknown transition", ArchiveOf(tag, {{"Transition", QStringLiteral("CIWhatever")}}), 7, 3, false,
         "CIFlashTransition"},
        {"a known transition", ArchiveOf(tag, {{"Transition", QStringLiteral("cizoomblur")}}), 7, 3, false, "CIZoomBlur"},
        {"an empty text", QByteArray(), 7, 3, true, "CIModTransition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MivoSlideshowSettings s;
        // These values differ from the defaults (4, 2, no repeat, flash) as well as from the
        // archives, so a setting left alone can be told from one that was reset.
        s.Interval = 7;
        s.EffectLength = 3;
        s.IsRepeat = true;
        const auto mod = std::make_shared<ZbCIModTransition>();
        s.SetTransition(mod);
        s.InitWithArchive(c.archive);
        EXPECT_DOUBLE_EQ(s.Interval, c.interval);
        EXPECT_DOUBLE_EQ(s.EffectLength, c.length);
        EXPECT_TRUE(s.IsRepeat);
        // Compares the pointers: a new transition of the same kind would not count as kept.
        EXPECT_EQ(s.Transition() == mod, c.keepsTransition);
        EXPECT_EQ(MivoSlideshowMng::NameForTransition(s.Transition()), QString::fromLatin1(c.transitionName));
    }
    // A text that is no archive reaches the caller.
    MivoSlideshowSettings s;
    // The length is given because the bytes contain zeros, at which a plain C string would end
    // after one byte. The 14 counts the literal's closing zero as well. Unlike the empty text
    // above, this one throws.
    EXPECT_ANY_THROW(s.InitWithArchive(QByteArray("\x10\0\0\0\x07\0garbage", 14)));
}

// An edited settings file may hold any number: the lengths are held to the
// dialog's ranges (0.1 to 13 and 0.1 to 10 seconds), and what is no number
// gives the defaults, before a timer is given them.
TEST(SlideshowSettingsTest, StoredLengthsAreHeldToTheDialogsRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* label;
        // The same number is stored for both lengths; their different upper ends, 13 and 10, show
        // that each is held to its own range.
        Variant stored;
        double interval;
        double length;
    } cases[] = {
        {"in range", 2.5, 2.5, 2.5},
        {"the ends", 0.1, 0.1, 0.1},
        {"huge", 1e300, 13, 10},
        {"past the int range", 3e9, 13, 10},
        {"infinite", inf, 13, 10},
        {"negative", -5.0, 0.1, 0.1},
        {"too short", 0.01, 0.1, 0.1},
        {"negative infinity", -inf, 0.1, 0.1},
        {"not a number", nan, 4, 2},
    };
    const QString tag = QStringLiteral("MivoSlideshowSettings");
    for (const auto& c : cases) {
        MivoSlideshowSettings s;
        // Neither 7 nor 3 is a default, so the row without a number, which expects 4 and 2, shows
        // that the old values are replaced and not kept.
        s.Interval = 7;
        s.EffectLength = 3;
        s.InitWithArchive(ArchiveOf(tag, {{"Interval", c.stored}, {"EffectLength", c.stored}}));
        EXPECT_DOUBLE_EQ(s.Interval, c.interval) << c.label;
        EXPECT_DOUBLE_EQ(s.EffectLength, c.length) << c.label;
    }
}

TEST(SlideshowSettingsTest, ClonesShareNothingAndCarryNoListOrMarks) {
    MivoSlideshowSettings s;
    s.Interval = 2.5;
    s.BackgroundColor = Color{10, 20, 30};
    s.SetTransition(MivoSlideshowMng::TransitionForName(QStringLiteral("CIBloom")));
    s.SetFiles(ListOf(3));
    s.ImageIndex = 2;
    // Null means the current picture, so the index has to be set first: the mark lands on the
    // third file.
    s.ItemStatus(nullptr)->IsPickedup = true;

    const MivoSlideshowSettingsRef clone = s.Clone();
    EXPECT_DOUBLE_EQ(clone->Interval, 2.5);
    EXPECT_EQ(clone->BackgroundColor, (Color{10, 20, 30}));
    EXPECT_NE(clone->Transition(), s.Transition());
    EXPECT_EQ(MivoSlideshowMng::NameForTransition(clone->Transition()), QStringLiteral("CIBloom"));
    // A copied pointer would let a change to one transition's inner filter show in the other, so
    // the filter inside must be a separate object too.
    EXPECT_NE(clone->Transition()->SubFilter(), s.Transition()->SubFilter());
    EXPECT_NE(clone->Files(), s.Files());
    EXPECT_EQ(clone->Files()->Count(), 0);
    EXPECT_EQ(clone->ImageIndex, 0);
    EXPECT_EQ(clone->FilesHasMark(QStringLiteral("MarkPickup"))->Count(), 0);
    // Marks set on the clone stay there.
    clone->SetFiles(s.Files());
    clone->ImageIndex = 0;
    clone->ItemStatus(nullptr)->IsDeleted = true;
    // Both settings now hold the same list and the same file objects, so a mark kept in the file
    // or in the list would show up here. The marks belong to the settings.
    EXPECT_EQ(s.FilesHasMark(QStringLiteral("MarkDelete"))->Count(), 0);
}

TEST(SlideshowSettingsTest, TheCurrentPicturesMarksNeedACurrentPicture) {
    test::SyslogCapture log;
    MivoSlideshowSettings s;
    EXPECT_EQ(s.ItemStatus(nullptr), nullptr); // an empty list
    s.SetFiles(ListOf(2));
    // For two files, 2 is the first index past the end, 5 is far past it and -1 lies before the
    // start.
    for (const int64_t index : {int64_t(2), int64_t(5), int64_t(-1)}) {
        s.ImageIndex = index;
        EXPECT_EQ(s.ItemStatus(nullptr), nullptr) << index;
    }
    // One message for the empty list and three from the loop.
    EXPECT_EQ(log.CountOf(kNoCurrent), 4);

    s.ImageIndex = 1;
    // The first request makes the status, with both marks off; later requests for the same picture
    // return that object.
    const MivoSlideshowItemStatusRef current = s.ItemStatus(nullptr);
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->IsPickedup);
    EXPECT_FALSE(current->IsDeleted);
    EXPECT_EQ(s.ItemStatus(s.Files()->GetFileAtIndex(1)), current);
    // Another object for the same path is another picture.
    EXPECT_NE(s.ItemStatus(KavioFile::New(FolderItem(Pictures() + QStringLiteral("/p1.jpg")))), current);
    // Still 4: a valid index logs nothing, and neither does a file that is named outright, even
    // one outside the list.
    EXPECT_EQ(log.CountOf(kNoCurrent), 4);
}

TEST(SlideshowSettingsTest, MarkedFilesAreListedByMarkNameInTheOrderFirstAskedFor) {
    MivoSlideshowSettings s;
    for (const char* name : {"MarkPickup", "MarkDelete", "", "Other"})
        EXPECT_EQ(s.FilesHasMark(QString::fromLatin1(name))->Count(), 0) << name;

    const KFListRef files = ListOf(4);
    s.SetFiles(files);
    const auto f = [&](int i) { return files->GetFileAtIndex(i); };
    // The statuses are asked for in the order 3, 1, 0, 2, which differs from the list's order, so
    // the results below show which of the two is followed.
    s.ItemStatus(f(3))->IsPickedup = true;
    s.ItemStatus(f(1))->IsDeleted = true;
    s.ItemStatus(f(0))->IsPickedup = true;
    s.ItemStatus(f(0))->IsDeleted = true;
    s.ItemStatus(f(2)); // asked for, no mark

    // Mark names match whatever their case; the next query uses capitals throughout.
    const KFListRef picked = s.FilesHasMark(QStringLiteral("markpickup"));
    ASSERT_EQ(picked->Count(), 2);
    EXPECT_EQ(picked->GetFileAtIndex(0), f(3));
    EXPECT_EQ(picked->GetFileAtIndex(1), f(0));
    const KFListRef trashed = s.FilesHasMark(QStringLiteral("MARKDELETE"));
    ASSERT_EQ(trashed->Count(), 2);
    EXPECT_EQ(trashed->GetFileAtIndex(0), f(1));
    // File 0 carries both marks and so appears in both answers, while file 2 has a status without
    // a mark and appears in neither.
    EXPECT_EQ(trashed->GetFileAtIndex(1), f(0));
    // Names must match in full: a part of one, or one with a letter added, finds nothing.
    for (const char* name : {"", "Pickup", "MarkPickups"})
        EXPECT_EQ(s.FilesHasMark(QString::fromLatin1(name))->Count(), 0) << name;
    // Each answer is a new list.
    EXPECT_NE(s.FilesHasMark(QStringLiteral("MarkPickup")), picked);

    // The same list again keeps the marks; another list drops them all.
    s.SetFiles(files);
    EXPECT_EQ(s.FilesHasMark(QStringLiteral("MarkPickup"))->Count(), 2);
    // This list covers the same four paths, but it is another list with other file objects, and
    // that alone drops the marks.
    s.SetFiles(ListOf(4));
    EXPECT_EQ(s.FilesHasMark(QStringLiteral("MarkPickup"))->Count(), 0);
    EXPECT_EQ(s.FilesHasMark(QStringLiteral("MarkDelete"))->Count(), 0);
    s.SetFiles(files);
    // Going back to the first list does not bring its marks back: file 3 gets a new status with
    // nothing set.
    EXPECT_FALSE(s.ItemStatus(f(3))->IsPickedup);
    // No list: an empty one is made on the next read.
    s.SetFiles(nullptr);
    // Stops the test on null, since the next line reads the list.
    ASSERT_TRUE(s.Files());
    EXPECT_EQ(s.Files()->Count(), 0);
}
