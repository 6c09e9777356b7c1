// The conversion window: what it shows of the job, and that every choice
// goes into the job at once.
#include "ConvertFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/convert/WinExchangeFormat.h"
#include "export/types/FileTypeMng.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "runtime/SelectFolderDialog.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/WhenModal.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <sys/stat.h>

namespace kavio::convert_test {
namespace {

// Drives the conversion window and its job side by side, through the window's own widgets. Each
// test fills an ImgFormatExchanger, hands it to a WinExchangeFormat with SetParent or opens it
// with OpenSettingWindow, then works the widgets and reads the job back, or the other way round.
// Answers come from a scripted prompter and a replaced folder dialog, so no test waits for a
// person. Order matters: an answer is queued before the click that asks for it, and WhenModal is
// set up before OpenSettingWindow, which returns only once the window is closed.
class WinExchangeFormatTest : public ::testing::Test {
protected:
    void SetUp() override { KavioFileView::RegisterFactory(); }

    ConvertFolder dir;
    test::ScopedLanguage japanese{QStringLiteral("ja")};
    // Declared before prompterScope, whose initialiser reads it; members are destroyed in reverse,
    // so the scope ends while the prompter is still held here.
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
};

TEST_F(WinExchangeFormatTest, ShowsTheJobsFilesFormatAndExtension) {
    ImgFormatExchanger empty;
    WinExchangeFormat w;
    w.SetParent(&empty);
    EXPECT_EQ(w.LBFiles()->topLevelItemCount(), 0);
    EXPECT_EQ(w.STFileCount()->text(), MC::TargetItem_c() + MC::FillMsg(MC::NItems(), {QStringLiteral("0")}));
    EXPECT_EQ(w.PopFormat()->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(w.EFEx()->text(), empty.GetExtension());
    // JPEG, shown above, and the three rows the loop below selects.
    EXPECT_EQ(w.PopFormat()->count(), 4);

    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("a.png"))));
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("b.jpg"))));
    struct Row {
        const char* code;
        const char* row;
    };
    // The format is set before the window gets the job, so this checks the way from job to window.
    // The row's text is not the job's code: "PNGf" shows as "PNG".
    for (const Row& r : {Row{"PNGf", "PNG"}, Row{"BMPf", "BMP"}, Row{"TIFF", "TIFF"}}) {
        job.SetFormat(QString::fromLatin1(r.code));
        WinExchangeFormat filled;
        filled.SetParent(&job);
        EXPECT_EQ(filled.PopFormat()->currentText(), QString::fromLatin1(r.row)) << r.code;
        // Filling the window selects a row in the combo box; that must not write another code back
        // into the job.
        EXPECT_EQ(job.GetFormat(), QString::fromLatin1(r.code));
        ASSERT_EQ(filled.LBFiles()->topLevelItemCount(), 2);
        EXPECT_EQ(filled.LBFiles()->topLevelItem(0)->text(0), QStringLiteral("a.png"));
        // The second column is the file's own type, not the target: a.png stays "PNGf" while the
        // job's format is BMPf or TIFF.
        EXPECT_EQ(filled.LBFiles()->topLevelItem(0)->text(1), QStringLiteral("PNGf"));
        EXPECT_EQ(filled.LBFiles()->topLevelItem(1)->text(1), QStringLiteral("JPEG"));
        EXPECT_EQ(filled.STFileCount()->text(), MC::TargetItem_c() + MC::FillMsg(MC::NItems(), {QStringLiteral("2")}));
    }
    // In English the count stands apart from its label, singular for one file.
    test::ScopedLanguage english(QStringLiteral("en"));
    ImgFormatExchanger one;
    one.AddFile(FolderItem(dir.Picture(QStringLiteral("a.png"))));
    WinExchangeFormat single;
    single.SetParent(&one);
    EXPECT_EQ(single.STFileCount()->text(), QStringLiteral("Items: 1 item"));
}

TEST_F(WinExchangeFormatTest, ChoicesGoIntoTheJobAtOnce) {
    ImgFormatExchanger job;
    WinExchangeFormat w;
    w.SetParent(&job);
    w.EFEx()->setText(QStringLiteral("jpeg"));
    EXPECT_EQ(job.GetExtension(), QStringLiteral("jpeg"));
    // findText answers -1 for a missing row, which would clear the selection; the check of the
    // job's format below would then fail.
    w.PopFormat()->setCurrentIndex(w.PopFormat()->findText(QStringLiteral("PNG")));
    EXPECT_EQ(job.GetFormat(), QStringLiteral("PNGf"));
    EXPECT_EQ(w.EFEx()->text(), FileTypeMng::GetImgExtensionForMacType(QStringLiteral("PNGf")))
        << "a new format brings its own extension";
    // An emptied field goes into the job as it is; no default extension takes its place.
    w.EFEx()->clear();
    EXPECT_EQ(job.GetExtension(), QString());

    // Without a job nothing reaches anyone.
    WinExchangeFormat alone;
    // No expectations follow: the test is that each of these returns although SetParent was never
    // called.
    alone.PopFormat()->setCurrentIndex(2);
    alone.EFEx()->setText(QStringLiteral("x"));
    alone.PushButton5()->click();
}

TEST_F(WinExchangeFormatTest, TheTriangleAndTheCountShowAndHideTheList) {
    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("a.png"))));
    WinExchangeFormat w;
    w.SetParent(&job);
    w.show();
    EXPECT_EQ(w.height(), 394);
    EXPECT_EQ(w.width(), 386);
    // Taken while the list is open. Hiding it shortens the window by 160, from 394 to 234, and
    // what lies below the list must move up by the same amount.
    const int formatTop = w.PopFormat()->y();
    const int buttonTop = w.PushButton3()->y();
    const int countTop = w.STFileCount()->y();

    w.DTList()->click();
    EXPECT_EQ(w.height(), 234);
    EXPECT_FALSE(w.LBFiles()->isVisible());
    EXPECT_EQ(w.PopFormat()->y(), formatTop - 160);
    EXPECT_EQ(w.PushButton3()->y(), buttonTop - 160);
    // Held against a fixed place, unlike the others: 249 with the list open, so 89 now.
    EXPECT_EQ(w.EFEx()->y(), 249 - 160);
    EXPECT_EQ(w.STFileCount()->y(), countTop) << "the count keeps its place";

    // The label toggles the same state as the triangle. After the click above this opens the list
    // again, and the next one closes it; the triangle must then read unchecked although it was not
    // clicked itself.
    QTest::mouseClick(w.STFileCount(), Qt::LeftButton);
    EXPECT_EQ(w.height(), 394);
    EXPECT_TRUE(w.LBFiles()->isVisible());
    EXPECT_EQ(w.LBFiles()->topLevelItemCount(), 1) << "the rows stay";
    QTest::mouseClick(w.STFileCount(), Qt::LeftButton);
    EXPECT_EQ(w.height(), 234);
    EXPECT_FALSE(w.DTList()->isChecked());
}

TEST_F(WinExchangeFormatTest, AnotherDestinationMustBeWritable) {
    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("src/a.png"))));
    WinExchangeFormat w;
    w.SetParent(&job);
    ASSERT_NE(w.LocationPicture(), nullptr) << "the first file's folder is shown";
    EXPECT_EQ(w.LocationPicture()->Image().size(), QSize(300, 84));
    const QImage first = w.LocationPicture()->Image();

    const QString locked = dir.Folder(QStringLiteral("locked"));
    // Mode 0555 leaves the folder readable but closed to new files. Permission bits do not hold
    // root back, so the refusal needs an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    // The runner captures this by reference, so assigning to it further down changes what the next
    // click on PushButton6 gets.
    FolderItem answer(locked);
    SelectFolderDialog::ScopedRunner runner([&](const SelectFolderDialog& d) {
        EXPECT_TRUE(d.PromptText.isEmpty());
        EXPECT_TRUE(d.InitialDirectory.IsNull());
        return answer;
    });
    prompter->AnswerMessage(MessageButton::Action);
    w.PushButton6()->click();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_ExchangeFormat_CannotUseDir());
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), {QStringLiteral("locked")}));
    EXPECT_EQ(prompter->Messages()[0].kind, 2);
    // A refused folder changes neither the job nor the picture: both still show src, the folder of
    // the first file.
    EXPECT_EQ(job.GetLocation().NativePath(), dir.Path(QStringLiteral("src")));
    EXPECT_EQ(w.LocationPicture()->Image(), first);
    ::chmod(QFile::encodeName(locked).constData(), 0755);

    answer = FolderItem(dir.Folder(QStringLiteral("a much longer folder name")));
    w.PushButton6()->click();
    EXPECT_EQ(job.GetLocation().NativePath(), dir.Path(QStringLiteral("a much longer folder name")));
    EXPECT_NE(w.LocationPicture()->Image(), first) << "the chosen folder's cell";

    answer = FolderItem();
    w.PushButton6()->click(); // cancelled: nothing changes
    EXPECT_EQ(job.GetLocation().NativePath(), dir.Path(QStringLiteral("a much longer folder name")));
}

TEST_F(WinExchangeFormatTest, ExecuteWaitsForADestinationThatCanBeWritten) {
    // The picture's own folder cannot take the copies: no destination.
    const QString locked = dir.Folder(QStringLiteral("locked"));
    // Made before the chmod, since afterwards no file could be created in the folder.
    const QString picture = dir.Picture(QStringLiteral("locked/a.png"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    ImgFormatExchanger job;
    job.AddFile(FolderItem(picture));
    ASSERT_TRUE(job.GetLocation().IsNull());
    // PushButton4 ends the modal run as a cancel, hence the false from OpenSettingWindow. Without
    // that click the call would not return.
    test::WhenModal<WinExchangeFormat>([](WinExchangeFormat* w) {
        EXPECT_FALSE(w->PushButton3()->isEnabled());
        EXPECT_EQ(w->LocationPicture(), nullptr);
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << "Return runs nothing without a destination";
        w->PushButton4()->click();
    });
    EXPECT_FALSE(job.OpenSettingWindow(nullptr));

    // The job keeps its window after a cancel. Here it is worked outside a modal run, so each
    // click has done its work when it returns.
    WinExchangeFormat* w = job.SettingWindow();
    const QString out = dir.Folder(QStringLiteral("out"));
    SelectFolderDialog::ScopedRunner runner([&](const SelectFolderDialog&) { return FolderItem(out); });
    w->PushButton6()->click();
    EXPECT_TRUE(w->PushButton3()->isEnabled());

    // Locked while the window is open: Execute says so and the window stays.
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0555), 0);
    prompter->AnswerMessage(MessageButton::Action);
    w->PushButton3()->click();
    // Execute tests the folder again at the click, as the enabled button only reflects an earlier
    // moment. On failure nothing counts as chosen and the button goes grey again.
    EXPECT_FALSE(w->IsUserSelectOK());
    EXPECT_FALSE(w->PushButton3()->isEnabled());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_ExchangeFormat_CannotUseDir());
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), {QStringLiteral("out")}));
    ::chmod(QFile::encodeName(out).constData(), 0755);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(WinExchangeFormatTest, CancelKeepsTheChoicesExecuteAnswersTrue) {
    ImgFormatExchanger job;
    job.AddFile(FolderItem(dir.Picture(QStringLiteral("a.png"))));
    test::WhenModal<WinExchangeFormat>([](WinExchangeFormat* w) {
        // Cancel does not roll this back: the choice was already in the job when PushButton4 was
        // clicked.
        w->PopFormat()->setCurrentIndex(w->PopFormat()->findText(QStringLiteral("PNG")));
        w->PushButton4()->click();
    });
    EXPECT_FALSE(job.OpenSettingWindow(nullptr));
    EXPECT_EQ(job.GetFormat(), QStringLiteral("PNGf"));

    // Nothing is chosen this time, so PNG can only come from the first opening. Return then acts
    // as Execute and makes OpenSettingWindow answer true.
    test::WhenModal<WinExchangeFormat>([](WinExchangeFormat* w) {
        EXPECT_EQ(w->PopFormat()->currentText(), QStringLiteral("PNG")) << "the same window, as it was left";
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_TRUE(job.OpenSettingWindow(nullptr));
    EXPECT_TRUE(job.SettingWindow()->IsUserSelectOK());
}

} // namespace
} // namespace kavio::convert_test
