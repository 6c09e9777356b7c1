/*
 * Runs the batch rename window against real files and checks its list, its status line, the script
 * library behind its popup and what is renamed on disk. Steps are registered with WhenModal and
 * run while OpenFileListWindow blocks, so they have to end with the window closing; nested windows
 * work the same way. Choosing a popup row sets the job's script, which starts a preview on a
 * worker, and the new names and the summary are ready once WaitForPreview returns. PushButton3
 * then renames, also on a worker, while PushButton4 or Escape leaves the files alone. What must
 * hold after closing is checked behind the blocking call.
 */
#include "JobPreview.h"
#include "WindowFixture.h"
#include "messages/MC.h"
#include "picture/edit/PicUtil.h"
#include "renamer/ui/RenamerEntryModel.h"
#include "renamer/ui/RenamerIcons.h"
#include "renamer/ui/RenamerUI_Editor.h"
#include "renamer/ui/RenamerUI_FileListWindow.h"
#include "renamer/ui/RenamerUI_ScriptLibWindow.h"
#include "support/SlowMount.h"
#include "support/TextFit.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

using namespace kavio;
using test::WaitForPreview;
using test::WhenModal;

namespace {

using FileList = RenamerUI_FileListWindow;

// Rows without text are kept as empty strings, so a position in the result is also the index to
// pass to setCurrentIndex.
QStringList Rows(const QComboBox* pop) {
    QStringList rows;
    for (int i = 0; i < pop->count(); ++i) rows << pop->itemText(i);
    return rows;
}

// Reads the model, not the view, so a row need not be scrolled into sight. Column 1 holds the
// current name, column 2 the name the script gives.
QString Cell(const FileList* w, int row, int column) {
    return w->LBFilesModel()->data(w->LBFilesModel()->index(row, column), Qt::DisplayRole).toString();
}

// Scales the icon to 32 by 32, the size the status label shows, so that the two can be compared
// pixel by pixel.
QImage StatusPicture(int64_t type) {
    return PicUtil::PicUtil_ResizePicture(RenamerIcons::StatusIcon(type), 32, 32, true, 1.0f)->Image();
}

class RenamerFileListTest : public test::WindowFixture {};

TEST_F(RenamerFileListTest, ListsTheLibraryAddsCustomAndShowsTheWorstProblem) {
    Library({{"PB", "[ファイル名][ファイルサイズ:PB]「.png」"}});
    // The last name holds the byte 0xFF, which never occurs in UTF-8, so that entry cannot be
    // renamed. The dot ends the hex escape; a letter from a to f there would be read as part of
    // it.
    const RenamerRef job = Job({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e\xff.jpg"});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        EXPECT_EQ(w->windowTitle(), "ファイル名の一括変更");
        // As laid out, taller by what two lines of the hint need; every text
        // readable.
        EXPECT_EQ(w->width(), 543);
        EXPECT_GE(w->height(), 462);
        EXPECT_EQ(test::Describe(QStringLiteral("file list"), test::TextsThatDoNotFit(w)), QString());
        EXPECT_EQ(Rows(w->PopScripts()), QStringList({"PB", "カスタム...", "", "リストを編集..."}));
        // The library held PB alone; opening the window added this entry with the script that
        // keeps the name.
        EXPECT_EQ(Script("カスタム..."), "[ファイル名]");
        EXPECT_EQ(w->STScript()->text(), "[ファイル名][ファイルサイズ:PB]「.png」");
        EXPECT_EQ(job->Script(), w->STScript()->text());
        EXPECT_EQ(w->LBFilesModel()->rowCount(), 5);
        EXPECT_EQ(Cell(w, 0, 1), "a.jpg");
        // Traced for a.jpg: [ファイル名] gives "a.jpg", the size gives "5Byte" since the file's content
        // is its own five-letter name and the unit PB is ignored, and 「.png」 follows. As the
        // result does not end in .jpg, the kept extension is added once more.
        EXPECT_EQ(Cell(w, 0, 2), "a.jpg5Byte.png.jpg");
        // One entry stopped, four with information: five, the stop's words.
        EXPECT_EQ(w->CrDefaultErrType(), 3);
        EXPECT_EQ(w->STErr()->text(), "5項目でエラーが検出されました。×アイコンの項目にはスクリプトの適用ができません。");
        // A QImage equals another only if their pixel formats match too, and the trip through a
        // pixmap may change the format, so the expected picture is converted first.
        EXPECT_EQ(w->CanErr()->pixmap().toImage(), StatusPicture(3).convertToFormat(w->CanErr()->pixmap().toImage().format()));

        // A row shows its most severe problem, the first reported among equals.
        test::ClickRow(w->LBFiles(), 0, 1);
        EXPECT_EQ(w->STErr()->text(),
                  "オプション「PB」は有効な単位ではありません。オプションの指定を無視します。");
        // Row 4 has the stop, which outranks the note about the unit that the other rows show.
        test::ClickRow(w->LBFiles(), 4, 1);
        EXPECT_EQ(w->STErr()->text(), "現在の名前がUTF-8ではないため変更できません");
        w->LBFiles()->clearSelection();
        EXPECT_EQ(w->STErr()->text(), w->CrDefaultMsg());
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
    EXPECT_EQ(job->FileListWindow(), nullptr);
    EXPECT_TRUE(root.Child("a.jpg").Exists()); // cancelled: nothing renamed
}

TEST_F(RenamerFileListTest, NoProblemsShowsTheOkSummaryAndRowText) {
    Library({{"same", "[ファイル名]"}});
    const RenamerRef job = Job({"a.jpg"});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        EXPECT_EQ(w->STErr()->text(), "エラーはありません");
        EXPECT_EQ(w->CrDefaultErrType(), 0);
        test::ClickRow(w->LBFiles(), 0, 1);
        EXPECT_EQ(w->STErr()->text(), "この項目にエラーはありません。");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    job->OpenFileListWindow();
    EXPECT_EQ(job->FileListWindow(), nullptr);
}

TEST_F(RenamerFileListTest, TheCheckBoxRecomputesAtOnce) {
    Library({{"b", "「b」"}});
    const RenamerRef job = Job({"a.jpg"});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        EXPECT_EQ(Cell(w, 0, 2), "b.jpg");
        // A QCheckBox reacts on its box and label, and QTest clicks the middle of the widget by
        // default, which may lie beyond the label. The point given is near the left edge, on the
        // box.
        QTest::mouseClick(w->CBShouldSaveExtension(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        EXPECT_FALSE(job->ShouldSaveExtension);
        // The folder is looked at on a worker: meanwhile the window says so
        // and holds "実行".
        if (job->IsPreviewing()) {
            EXPECT_EQ(w->STErr()->text(), MC::Loading_r());
            EXPECT_FALSE(w->PushButton3()->isEnabled());
        }
        WaitForPreview(job);
        EXPECT_TRUE(w->PushButton3()->isEnabled());
        EXPECT_EQ(w->STErr()->text(), "エラーはありません");
        // The script gives just "b"; with the box off, the .jpg is no longer added.
        EXPECT_EQ(Cell(w, 0, 2), "b");
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
}

// While the preview waits for a disk that does not answer, 実行 is held and
// the status line says why whatever the user selects: Return renames
// nothing, and once the preview is in, 実行 answers with the new summary.
TEST_F(RenamerFileListTest, WhileThePreviewLoadsExecuteIsHeldAndTheWindowSaysSo) {
    // The files lie on a mount whose answers can be held back, which needs support from the
    // system; without it the test is skipped, not failed.
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // Written through the source folder, not through the mount, and checked there again at the
    // end.
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(test::WriteBytes(QFile::encodeName(disk.Source() + '/' + name), name));
    // The first script keeps the names, so its preview comes in without the disk. The second turns
    // a.jpg into A.JPG, which has to be looked up and therefore hangs.
    Library({{"same", "[ファイル名]"}, {"upper", "[ファイル名][を大文字にする]"}});
    const RenamerRef job = Renamer::New({FolderItem(disk.FilePath("a.jpg")), FolderItem(disk.FilePath("b.jpg"))});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job); // the names as they are: nothing looked up
        // From here until Release the folder does not answer. The steps between must come back all
        // the same, which the watchdog's Returned() confirms.
        disk.Hang();
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(10));
        w->PopScripts()->setCurrentIndex(1);
        ASSERT_TRUE(job->IsPreviewing());
        EXPECT_FALSE(w->PushButton3()->isEnabled());
        EXPECT_EQ(w->STErr()->text(), MC::Loading_r());
        EXPECT_TRUE(w->CanErr()->pixmap().isNull()) << "the old summary's icon beside the state";
        test::ClickRow(w->LBFiles(), 0, 1);
        EXPECT_EQ(w->STErr()->text(), MC::Loading_r()) << "a row's old problems in place of the state";
        w->LBFiles()->clearSelection();
        EXPECT_EQ(w->STErr()->text(), MC::Loading_r()) << "the old summary in place of the state";
        QTest::keyClick(w, Qt::Key_Return);
        // Lets a start that Return may have queued come through; without this, IsExecuting could
        // be false merely because the event was still waiting.
        QCoreApplication::processEvents();
        EXPECT_FALSE(job->IsExecuting());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(watchdog.Returned()) << "the window waited for the disk";
        // Has to come before the wait, as the preview cannot finish while the disk hangs.
        disk.Release();
        WaitForPreview(job);
        EXPECT_TRUE(w->PushButton3()->isEnabled());
        // A.JPG counts as having its extension already, so no second .jpg is added.
        EXPECT_EQ(Cell(w, 0, 2), "A.JPG");
        EXPECT_EQ(w->STErr()->text(), "エラーはありません");
        EXPECT_FALSE(w->CanErr()->pixmap().isNull());
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
    EXPECT_TRUE(QFileInfo::exists(disk.Source() + "/a.jpg")); // nothing renamed
}

TEST_F(RenamerFileListTest, SavingReplacesByNameAndAnEmptyNameSavesNothing) {
    Library({{"first", "[ファイル名]"}, {"second", "「x」"}});
    const RenamerRef job = Job({"a"});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        w->PopScripts()->setCurrentIndex(1);
        EXPECT_EQ(job->Script(), "「x」");
        // The answer is queued before the click, because the name is asked for while the click is
        // being handled.
        prompter->AnswerInput("first");
        QTest::mouseClick(w->PBSave(), Qt::LeftButton);
        EXPECT_EQ(Script("first"), "「x」"); // replaced without asking
        // Saving rebuilds the popup, and the choice moves from "second" to the first row.
        EXPECT_EQ(w->PopScripts()->currentIndex(), 0);

        // Index 2 follows the two library scripts: the window added カスタム... behind them.
        w->PopScripts()->setCurrentIndex(2); // カスタム...
        EXPECT_EQ(job->Script(), "[ファイル名]");
        prompter->AnswerInput("third");
        QTest::mouseClick(w->PBSave(), Qt::LeftButton);
        EXPECT_EQ(Script("third"), "[ファイル名]");
        // Rebuilt, and its first script applied.
        EXPECT_EQ(Rows(w->PopScripts()), QStringList({"first", "second", "カスタム...", "third", "", "リストを編集..."}));
        EXPECT_EQ(job->Script(), "「x」");

        prompter->AnswerInputCancel();
        QTest::mouseClick(w->PBSave(), Qt::LeftButton);
        prompter->AnswerInput("");
        QTest::mouseClick(w->PBSave(), Qt::LeftButton);
        // first, second, カスタム... and third: neither the cancelled prompt nor the empty name added
        // one.
        EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 4);
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
    // Asserted, not expected, because the lines below index into the list. The four prompts are
    // the two saves, the cancelled one and the empty name.
    ASSERT_EQ(prompter->Inputs().size(), 4u);
    EXPECT_EQ(prompter->Inputs()[0].defaultValue, "secondのコピー");
    EXPECT_EQ(prompter->Inputs()[0].prompt, "名前");
    EXPECT_EQ(prompter->Inputs()[1].defaultValue, "カスタム...のコピー");
}

TEST_F(RenamerFileListTest, TheLibraryWindowDeletesAndTheListComesBackWithCustom) {
    Library({{"one", "「1」"}, {"two", "「2」"}});
    const RenamerRef job = Job({"a"});
    QStringList after;
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        EXPECT_EQ(job->Script(), "「1」");
        // Registered before the popup is touched: choosing its last row opens the library window,
        // and setCurrentIndex returns after that window has closed.
        WhenModal<RenamerUI_ScriptLibWindow>([&](RenamerUI_ScriptLibWindow* lib) {
            EXPECT_EQ(lib->windowTitle(), "リストを編集");
            EXPECT_EQ(lib->LBScripts()->count(), 3);
            EXPECT_FALSE(lib->PBDel()->isEnabled());
            QTest::mouseClick(lib->PBDel(), Qt::LeftButton); // disabled: nothing
            EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 3);
            // The lower row goes first, so that "one" is still row 0 for the next click. Of the
            // three rows, "two" is left.
            test::ClickRow(lib->LBScripts(), 2); // カスタム...
            EXPECT_TRUE(lib->PBDel()->isEnabled());
            QTest::mouseClick(lib->PBDel(), Qt::LeftButton);
            test::ClickRow(lib->LBScripts(), 0); // one
            QTest::mouseClick(lib->PBDel(), Qt::LeftButton);
            EXPECT_EQ(lib->LBScripts()->count(), 1);
            EXPECT_FALSE(RenamerMng::ScriptLibrary()->HasKey(QStringLiteral("one")));
            QTest::mouseClick(lib->PushButton1(), Qt::LeftButton);
        });
        w->PopScripts()->setCurrentIndex(w->PopScripts()->count() - 1); // リストを編集...
        after = Rows(w->PopScripts());
        EXPECT_EQ(w->PopScripts()->currentIndex(), 0);
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
    // The deleted カスタム... is back with its default script, now behind "two".
    EXPECT_EQ(after, QStringList({"two", "カスタム...", "", "リストを編集..."}));
    EXPECT_EQ(Script("カスタム..."), "[ファイル名]");
    EXPECT_EQ(job->Script(), "「2」"); // the new first row
}

TEST_F(RenamerFileListTest, EditorResultGoesToCustomAndACancelledEditorChangesNothing) {
    Library({{"name", "[ファイル名]"}});
    const RenamerRef job = Job({"a"});
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        // One handler for the editor's first opening, which cancels; a second is registered below
        // for the opening that ends with OK. The first must leave both the custom script and the
        // popup's choice as they were.
        WhenModal<RenamerUI_Editor>([](RenamerUI_Editor* e) { QTest::mouseClick(e->PushButton3(), Qt::LeftButton); });
        QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
        EXPECT_EQ(Script("カスタム..."), "[ファイル名]");
        EXPECT_EQ(w->PopScripts()->currentText(), "name");

        WhenModal<RenamerUI_Editor>([](RenamerUI_Editor* e) {
            e->EFScript()->setPlainText("「y」");
            QTest::mouseClick(e->PushButton1(), Qt::LeftButton);
        });
        QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
        WaitForPreview(job);
        EXPECT_EQ(Script("カスタム..."), "「y」");
        EXPECT_EQ(w->STScript()->text(), "「y」");
        // The popup moves off "name", whose own script is not the one that was edited.
        EXPECT_EQ(w->PopScripts()->currentText(), "カスタム...");
        EXPECT_EQ(Cell(w, 0, 2), "y");
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
}

TEST_F(RenamerFileListTest, AFailingExecuteKeepsTheWindowWithTheReasons) {
    Library({{"x", "[ファイル名]「_x」"}});
    const RenamerRef job = Job({"a", "b"});
    bool stayed = false;
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(job);
        // Made once the preview is in, so the preview could not warn of it: a should become a_x,
        // which now exists, while b can still become b_x.
        Make("a_x"); // taken after the preview
        QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
        // The renames run on a worker; the window says so meanwhile.
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->STErr()->text(), MC::Running_r());
        ASSERT_TRUE(test::WaitUntil([&] { return !job->IsExecuting(); }));
        EXPECT_TRUE(w->isEnabled());
        stayed = w->isVisible();
        EXPECT_EQ(w->STErr()->text(), "1項目の名前を変更しました。1項目は変更できませんでした。"
                                       "×アイコンの項目を選択すると理由が表示されます。");
        // The renamed row now has b_x as its current name; row 0 keeps its entry and gives the
        // reason.
        EXPECT_EQ(Cell(w, 1, 1), "b_x");
        test::ClickRow(w->LBFiles(), 0, 1);
        EXPECT_EQ(w->STErr()->text(), "名前を変更できませんでした：同じ名前の項目がすでにあります");
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    job->OpenFileListWindow();
    EXPECT_TRUE(stayed);
    // Each file was written with its own name as content, which tells them apart after the
    // renames: a stayed, a_x was not overwritten, and b_x is the former b.
    EXPECT_EQ(test::ReadAll(root.Child("a").NativePath()), "a");
    EXPECT_EQ(test::ReadAll(root.Child("a_x").NativePath()), "a_x");
    EXPECT_EQ(test::ReadAll(root.Child("b_x").NativePath()), "b");
}

TEST_F(RenamerFileListTest, ACleanExecuteClosesBothWindows) {
    Library({{"x", "[連番:01から]"}});
    const RenamerRef job = Job({"a.jpg", "b.jpg"});
    WhenModal<FileList>([&](FileList* w) {
        // Return would do nothing before that, since the button is held while a preview loads.
        WaitForPreview(job); // 実行 waits for the preview's names
        QTest::keyClick(w, Qt::Key_Return);
    });
    job->OpenFileListWindow();
    EXPECT_EQ(job->FileListWindow(), nullptr);
    // The call above returned because the renames had finished and the window closed itself, so no
    // further wait is needed. The numbers start at 01 in list order, and the extension is kept.
    EXPECT_TRUE(root.Child("01.jpg").Exists());
    EXPECT_TRUE(root.Child("02.jpg").Exists());
}

TEST_F(RenamerFileListTest, TheFolderCommandOpensTheExistingItemsInOrder) {
    const FolderItem a = Make("a"), c = Make("c"), gone = Make("b");
    auto selection = std::make_shared<KFList>();
    // Selected as c, b, a, which is neither the order of creation nor of the alphabet, so the
    // result shows that the selection's order is kept.
    for (const FolderItem& item : {c, gone, a}) selection->AddFile(KavioFile::New(item));
    ASSERT_EQ(gone.Delete(), 0); // gone since it was selected, as the window saw
    // The entry has to be refreshed after the deletion, so that the selection knows b is gone when
    // the command filters it.
    selection->GetFileAtIndex(1)->Update();
    int rows = -1;
    QStringList names;
    WhenModal<FileList>([&](FileList* w) {
        // The command makes the job itself, so the window is the way to reach it.
        WaitForPreview(w->LinkedRenamer());
        rows = w->LBFilesModel()->rowCount();
        for (int i = 0; i < rows; ++i) names << Cell(w, i, 1);
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    RenamerUI::OpenRenamerOn(selection);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(names, QStringList({"c", "a"}));
    // No handler is registered here: a window opened by mistake would have nothing to close it.
    RenamerUI::ViewerOFI_OpenRenamer(nullptr); // no window: nothing

    // Nothing selected: the window opens on an empty list.
    rows = -1;
    // With rows back at -1, a 0 at the end proves that the window did open and its list was empty.
    WhenModal<FileList>([&](FileList* w) {
        WaitForPreview(w->LinkedRenamer());
        rows = w->LBFilesModel()->rowCount();
        QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    });
    RenamerUI::OpenRenamerOn(std::make_shared<KFList>());
    EXPECT_EQ(rows, 0);
}

} // namespace
