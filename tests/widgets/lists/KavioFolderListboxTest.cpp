/*
 * Fills temporary folders with small pictures and text files, shows them in the list box and
 * checks rows, signals, icons and painted pixels. Icons come later than the rows: a paint asks for
 * the missing ones, so the tests grab the widget repeatedly until they are there. Colours and row
 * height come from the theme, which the fixture therefore loads before a list is made. List rows
 * count from 0 but folder items from 1, so row 2 shows item 3. After a folder object is changed,
 * SetFolder has to be called again to bring the rows up to date.
 */
#include "widgets/lists/KavioFolderListbox.h"

#include "model/KFList.h"
#include "model/KavioFolder.h"
#include "style/KavioStyle.h"
#include "style/KavioThemeMng.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

using test::Filled;
using test::Near;

// How far a shown pixel may stray from its picture's colour (scaling).
constexpr int kKavioFolderListboxTestShownTolerance = 40;

// Each test gets a new fixture object, and so an empty temporary folder of its own and a freshly
// applied default theme.
class KavioFolderListboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its folder or theme.
        ASSERT_TRUE(dir_.isValid());
        KavioThemeMng::ResetForTesting();
        KavioThemeMng::LoadThemeFolder();
        const int64_t index = KavioThemeMng::GetThemeIndexForName(QStringLiteral("default"));
        ASSERT_GE(index, 0);
        ASSERT_EQ(KavioThemeMng::SetTheme(index), KavioThemeMng::kApplied);
    }
    void TearDown() override {
        // Lets outstanding preview work end before the theme is reset and, after this method, the
        // temporary folder is deleted. The result is not checked: a timeout of 5 seconds does not
        // fail the test.
        test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }, 5000);
        KavioThemeMng::ResetForTesting();
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A failed assertion here returns from this helper only: the test is marked as failed but goes
    // on.
    void Picture(const QString& name, QColor c) {
        ASSERT_TRUE(Filled(120, 80, c, QImage::Format_ARGB32).save(Path(name)));
    }
    void Text(const QString& name) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello\n");
    }
    KavioFolderRef Folder() { return KavioFolder::New(FolderItem(dir_.path())); }

    // Paints until every row has its icon.
    static bool WaitForIcons(KavioFolderListbox& list) {
        // The grab is part of the condition and is repeated at each poll, since waiting alone
        // would not ask for icons. With no rows the condition holds at once.
        return test::WaitUntil(
            [&] {
                list.grab();
                for (int row = 0; row < list.RowCount(); ++row) {
                    if (!list.RowIcon(row)) return false;
                }
                return true;
            },
            10000);
    }

    // Built before SetUp and destroyed after TearDown, so it is in place both when the themes are
    // loaded and when they are reset.
    test::ScopedXdgHome home_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(KavioFolderListboxTest, ListsAFoldersItemsWithIconsAndNamesInTheThemesLook) {
    Picture(QStringLiteral("a-red.png"), Qt::red);
    Picture(QStringLiteral("b-blue.png"), Qt::blue);
    QDir(dir_.path()).mkdir(QStringLiteral("c-folder"));
    Text(QStringLiteral("d-notes.txt"));
    const KavioFolderRef folder = Folder();

    KavioFolderListbox list;
    EXPECT_FALSE(list.isVisible()); // starts hidden
    // The spies are connected before show(), or the Open signal it causes would be missed.
    QSignalSpy opened(&list, &KavioFolderListbox::Open);
    QSignalSpy folderChanged(&list, &KavioFolderListbox::FolderChanged);
    list.resize(260, 200);
    list.show();
    ASSERT_EQ(opened.count(), 1);

    // The look of "app.folderView.preview.list".
    const KavioStyleRef style = KavioStyle::StyleForPackage(QStringLiteral("app.folderView.preview.list"));
    const QColor fill = style->PropColor(QStringLiteral("fillColor")).ToQColor();
    const QColor text = style->PropColor(QStringLiteral("textColor")).ToQColor();
    const int textSize = int(style->PropInteger(QStringLiteral("textSize")));
    EXPECT_EQ(list.FillColor(), fill);
    EXPECT_EQ(list.TextColor(), text);
    // The row height follows the theme's text size: a size of 12 gives rows of 24 and, with 2
    // taken off, icons of 22.
    EXPECT_EQ(list.RowHeight(), textSize + 12);
    ASSERT_GE(list.RowHeight(), 14);

    list.SetFolder(folder);
    EXPECT_EQ(folderChanged.count(), 1);
    ASSERT_EQ(list.RowCount(), 4);

    // Icons are not made while painting: the first paint only asks for them.
    list.grab();
    bool anyAtOnce = false;
    for (int row = 0; row < 4; ++row) anyAtOnce |= list.RowIcon(row) != nullptr;
    EXPECT_FALSE(anyAtOnce);
    ASSERT_TRUE(WaitForIcons(list));

    const int h = list.RowHeight();
    // The 2 taken off leave a margin of 1 above and below an icon drawn at (1, 1).
    const int s = h - 2;
    for (int row = 0; row < 4; ++row) {
        const KavioFileRef item = folder->GetContentsAtNum(row + 1);
        EXPECT_EQ(list.CellText(row), item->DisplayName());
        EXPECT_EQ(list.RowIcon(row)->Width(), s);
        // The tag is the modification time of the file the row's icon belongs to.
        EXPECT_EQ(list.RowTag(row), item->GetLastUpdateTime());
    }

    // The offsets used below are widget coordinates; they match the image's pixels only at a
    // device pixel ratio of 1.
    const QImage shot = list.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Rows are found by name, so the test does not depend on the order of the listing. A missing
    // name gives -1, which the assertions stop before it is used as a pixel offset.
    const auto rowOf = [&](const QString& name) {
        for (int row = 0; row < 4; ++row) {
            if (list.CellText(row) == name) return row;
        }
        return -1;
    };
    const int red = rowOf(QStringLiteral("a-red.png"));
    const int blue = rowOf(QStringLiteral("b-blue.png"));
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    // Picture thumbnails at (1, 1) of their rows.
    EXPECT_TRUE(Near(shot.pixel(1 + s / 2, red * h + 1 + s / 2), Qt::red, kKavioFolderListboxTestShownTolerance));
    EXPECT_TRUE(Near(shot.pixel(1 + s / 2, blue * h + 1 + s / 2), Qt::blue, kKavioFolderListboxTestShownTolerance));
    // The row background beside the icon, and at the far right.
    EXPECT_EQ(shot.pixel(s + 4, red * h + h / 2), fill.rgb());
    EXPECT_EQ(shot.pixel(255, blue * h + h / 2), fill.rgb());
    // Names from 2 x row height + 1, in the text colour.
    int inked = 0;
    // Counts pixels close to the text colour in the first 59 columns of the name. Glyph shapes and
    // smoothing depend on the font, hence the loose tolerance and the low threshold. The column
    // just left of the name must be plain background over the whole row height.
    for (int y = red * h; y < (red + 1) * h; ++y) {
        for (int x = 2 * h + 1; x < 2 * h + 60; ++x) inked += Near(shot.pixel(x, y), text, 60) ? 1 : 0;
        EXPECT_EQ(shot.pixel(2 * h - 1, y), fill.rgb());
    }
    EXPECT_GT(inked, 10);
}

TEST_F(KavioFolderListboxTest, SelectedRowShowsAPillRightOfTheIcon) {
    for (int i = 0; i < 3; ++i) Text(QStringLiteral("f%1.txt").arg(i));
    KavioFolderListbox list;
    QSignalSpy changed(&list, &KavioFolderListbox::Change);
    list.resize(240, 150);
    list.show();
    list.SetFolder(Folder());
    // The middle row of three is selected, so row 0 can serve as the unselected one.
    list.SetListIndex(1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(WaitForIcons(list));

    const int h = list.RowHeight();
    // The pill is expected in the active highlight colour, although the test never asks for focus.
    const QColor pill = list.palette().color(QPalette::Active, QPalette::Highlight);
    const QImage shot = list.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The vertical middle of row 1. With rows of 24 this is 36, and the two samples on the left
    // fall at x = 26 and x = 40.
    const int mid = h + h / 2;
    EXPECT_EQ(shot.pixel(h + 2, mid), list.FillColor().rgb());    // left of the pill
    EXPECT_EQ(shot.pixel(h + 4 + h / 2, mid), pill.rgb());        // its round end
    EXPECT_EQ(shot.pixel(200, mid), pill.rgb());                  // its body
    EXPECT_EQ(shot.pixel(237, mid), list.FillColor().rgb());      // 4 before the right edge
    EXPECT_EQ(shot.pixel(200, h / 2), list.FillColor().rgb());    // the other rows
}

TEST_F(KavioFolderListboxTest, RefreshAddsAndRemovesRowsAtTheEndKeepingIcons) {
    // Two digits padded with zeros: f00.txt to f09.txt.
    for (int i = 0; i < 10; ++i) Text(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    const KavioFolderRef folder = Folder();
    KavioFolderListbox list;
    list.resize(240, 400);
    list.show();
    list.SetFolder(folder);
    ASSERT_EQ(list.RowCount(), 10);
    ASSERT_TRUE(WaitForIcons(list));
    // Kept to compare with the rows' icons after each sync, to show that the rows that stay also
    // keep their icons.
    std::vector<kavio::Picture> icons;
    for (int row = 0; row < 10; ++row) icons.push_back(list.RowIcon(row));

    // 10 -> 12: two empty rows at the end.
    Text(QStringLiteral("x1.txt"));
    Text(QStringLiteral("x2.txt"));
    // The folder object is given the new files by hand; the list has to learn of them from it.
    auto more = std::make_shared<KFList>();
    more->AddFile(KavioFile::New(FolderItem(Path(QStringLiteral("x1.txt")))));
    more->AddFile(KavioFile::New(FolderItem(Path(QStringLiteral("x2.txt")))));
    folder->AddItem(more);
    // Connected only now, so that the first SetFolder is not counted. The single signal expected
    // below must then come from the second SetFolder, with none from Folder().
    QSignalSpy folderChanged(&list, &KavioFolderListbox::FolderChanged);
    list.Folder(folder); // the same folder: nothing happens
    EXPECT_EQ(list.RowCount(), 10);
    list.SetFolder(folder); // re-syncs
    EXPECT_EQ(folderChanged.count(), 1);
    ASSERT_EQ(list.RowCount(), 12);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(list.RowIcon(row), icons[size_t(row)]) << row;
    // The new rows have not been painted yet, so nothing has asked for their icons.
    EXPECT_EQ(list.RowIcon(10), nullptr);
    EXPECT_EQ(list.RowIcon(11), nullptr);

    // 12 -> 10: the last two go.
    folder->RemoveItem(12);
    // Removing from the back keeps the numbers valid: taking out 11 first would turn 12 into 11.
    folder->RemoveItem(11);
    list.SetFolder(folder);
    EXPECT_EQ(list.RowCount(), 10);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(list.RowIcon(row), icons[size_t(row)]) << row;

    // No folder, or an empty one: no rows.
    list.SetFolder(nullptr);
    EXPECT_EQ(list.RowCount(), 0);
    // Without a folder there is nothing to compare with, and the answer is no change.
    EXPECT_FALSE(list.IsChanged());
    QTemporaryDir emptyDir;
    list.SetFolder(KavioFolder::New(FolderItem(emptyDir.path())));
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_NO_THROW(list.grab());
}

TEST_F(KavioFolderListboxTest, IconFollowsItsFileAndItsModificationTime) {
    Picture(QStringLiteral("p.png"), Qt::red);
    Picture(QStringLiteral("q.png"), Qt::blue);
    // Both files with exactly the same modification time.
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
    // With equal times the row's tag cannot tell the two files apart, so the list has to notice
    // that the file itself is another one.
    for (const char* name : {"p.png", "q.png"}) {
        QFile f(Path(QString::fromLatin1(name)));
        // Qt can set a file's time only while the file is open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const KavioFolderRef folder = Folder();
    KavioFolderListbox list;
    list.resize(240, 100);
    list.show();
    list.SetFolder(folder);
    ASSERT_TRUE(WaitForIcons(list));
    const KavioFileRef first = folder->GetContentsAtNum(1);
    const kavio::Picture before = list.RowIcon(0);

    // Another file comes to stand at row 0 with the same modification time:
    // the row gets that file's icon, not the old one.
    const KavioFileRef second = folder->GetContentsAtNum(2);
    ASSERT_EQ(second->GetLastUpdateTime(), first->GetLastUpdateTime());
    // Swaps the two items in the folder object; the files on disk stay as they are.
    folder->SetContents(KavioFolder::Contents{second, first}, false);
    list.SetFolder(folder);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            list.grab();
            // The row may have no icon for a while, and null also differs from the old icon, so
            // both conditions are needed.
            return list.RowIcon(0) && list.RowIcon(0) != before;
        },
        10000));
    const int s = list.RowHeight() - 2;
    // Which file was listed first is not assumed. If it was p.png, row 0 now stands for q.png and
    // must be blue; otherwise it must be red.
    const QColor secondColour = second->DisplayName() == QStringLiteral("q.png") ? QColor(Qt::blue) : QColor(Qt::red);
    EXPECT_TRUE(Near(list.RowIcon(0)->Image().pixel(s / 2, s / 2), secondColour, kKavioFolderListboxTestShownTolerance));

    // The file at row 0 is rewritten: a new icon at its next paint.
    const kavio::Picture old = list.RowIcon(0);
    QTest::qWait(20);
    // The stamp set above lies an hour back, so this save gives the file a clearly different
    // modification time.
    ASSERT_TRUE(Filled(120, 80, Qt::green, QImage::Format_ARGB32).save(Path(second->DisplayName())));
    // Lets the item take up the new time, which the row's tag is compared with below.
    second->Update();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            list.grab();
            return list.RowIcon(0) != old && list.RowTag(0) == second->GetLastUpdateTime();
        },
        10000));
    EXPECT_TRUE(Near(list.RowIcon(0)->Image().pixel(s / 2, s / 2), Qt::green, kKavioFolderListboxTestShownTolerance));
}

TEST_F(KavioFolderListboxTest, SidePreviewTargetAndChangeDetection) {
    Text(QStringLiteral("a.txt"));
    const KavioFolderRef folder = Folder();
    KavioFolderListbox list;
    // The target and folder calls go through the interface, while the list itself is used to check
    // their effect.
    SidePreviewIF& side = list;
    EXPECT_EQ(side.ViewObject(), &list);
    QSignalSpy fileChanged(&list, &KavioFolderListbox::FileChanged);

    const KavioFileRef file = KavioFile::New(FolderItem(Path(QStringLiteral("a.txt"))));
    side.SetFile(file);
    EXPECT_EQ(side.GetTarget(), file);
    // Accepting a file returns true but leaves no target behind. Together with SetFile before it,
    // that makes the two FileChanged signals counted below.
    EXPECT_TRUE(side.AcceptFile(file));
    EXPECT_EQ(side.GetTarget(), nullptr);
    EXPECT_EQ(fileChanged.count(), 2);

    side.SetFolder(folder);
    EXPECT_EQ(side.GetFolder(), folder);
    EXPECT_FALSE(list.IsChanged());
    // Nothing has changed since SetFolder, so the update must keep the single row.
    side.UpdateFolder();
    EXPECT_EQ(list.RowCount(), 1);
}
