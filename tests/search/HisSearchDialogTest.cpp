/*
 * Drives the go-to-folder dialog in its two shapes, the sheet and the modal window, against a
 * folder history and real folders made for the test. Text put into the field starts a search whose
 * rows come later, so the tests wait through the dialog's controller before they read the rows,
 * the height, the OK button or Result. Some tests make a dialog directly; those about opening and
 * ending it go through HistorySearch, which blocks, and act on it from a timer.
 */
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "runtime/SelectFolderDialog.h"
#include "search/HistorySearch.h"
#include "search/WinHisSearch.h"
#include "search/WinHisSearchSheet.h"
#include "support/HandOffs.h"
#include "support/MainThreadFsCalls.h"
#include "support/TestSupport.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// The dialogs find their history through HistorySearch's shared one, not through an argument. A
// test that wants another history must therefore replace both the member and the shared one before
// it makes a dialog.
class HisSearchDialogTest : public ::testing::Test {
protected:
    // The settings folder is made before the history that is given its path. The language is fixed
    // so that texts don't depend on the machine.
    void SetUp() override {
        MC::SetLanguage("ja");
        KavioFileView::RegisterFactory();
        root = QDir::homePath() + "/tree";
        ASSERT_TRUE(QDir().mkpath(xdg.Root() + "/settings"));
        history = std::make_shared<FolderHistory>(xdg.Root() + "/settings");
        HistorySearch::SetShared(history);
    }
    // Takes the history out of the shared place, so the next test can't find this one's.
    void TearDown() override { HistorySearch::SetShared(nullptr); }

    // Makes the folder with its parents and returns its item. The check is EXPECT because gtest's
    // ASSERT can't be used in a function that returns a value.
    FolderItem Folder(const QString& relative) {
        EXPECT_TRUE(QDir().mkpath(root + "/" + relative));
        return FolderItem(root + "/" + relative);
    }
    // Visits the folders in order (the last is the newest).
    void Visit(const QList<FolderItem>& folders) {
        for (const FolderItem& f : folders) history->Add(f);
    }
    // Reads one column from top to bottom, so a comparison checks the order of the rows as well.
    // Column 0 holds the name, column 1 the path.
    static QStringList Column(QTreeWidget* list, int column) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
        return out;
    }
    // The controller of the dialog the field is in.
    static HisSearchController* ControllerOf(QLineEdit* field) {
        // Goes from the field to its top-level window, so the helpers below need just the field
        // and work for both shapes.
        if (auto* sheet = qobject_cast<WinHisSearchSheet*>(field->window())) return &sheet->Controller();
        if (auto* modal = qobject_cast<WinHisSearch*>(field->window())) return &modal->Controller();
        // Reports the failure and returns null, which callers must expect; Settle then returns
        // without waiting.
        ADD_FAILURE() << "the field is in no go-to-folder dialog";
        return nullptr;
    }
    // Waits for the rows of the search the field's text started.
    static void Settle(QLineEdit* field) {
        HisSearchController* ctl = ControllerOf(field);
        if (!ctl) return;
        EXPECT_TRUE(test::WaitForHandOffs([ctl] { return !ctl->Searching(); })) << "the search never answered";
    }
    // Types the text (the whole text at once) and waits for its rows.
    static void Type(QLineEdit* field, const QString& text) {
        // Set in one go, this starts one search instead of one for each letter. QLineEdit reports
        // no change when the text stays the same, so typing the same text twice in a row starts
        // none.
        field->setText(text);
        Settle(field);
    }
    static int Selected(QTreeWidget* list) {
        // Takes the first selected row; -1 stands for no selection.
        const QList<QTreeWidgetItem*> rows = list->selectedItems();
        return rows.isEmpty() ? -1 : list->indexOfTopLevelItem(rows.first());
    }
    // Runs OpenSelector and, once its dialog shows, `act` on it.
    FolderItem RunSelector(QWidget* window, const FolderItem& base, std::function<void(QDialog*)> act) {
        bool acted = false;
        // Queued before OpenSelector is called, because that call doesn't return while the dialog
        // is open; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            EXPECT_NE(dialog, nullptr);
            // Without a dialog, acted stays false and the check after the call fails as well.
            if (!dialog) return;
            acted = true;
            act(dialog);
            // Whatever the step left open is dismissed.
            if (dialog->isVisible()) QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        });
        // Returns once `act`, or the dismissal queued after it, has ended the dialog.
        const FolderItem result = HistorySearch::OpenSelector(QStringLiteral("ignored"), window, base);
        EXPECT_TRUE(acted);
        return result;
    }

    // Declared before the history, so it is destroyed after it and the settings folder outlives
    // the object using it.
    test::ScopedXdgHome xdg;
    QString root;
    std::shared_ptr<FolderHistory> history;
};

// Both shapes must open empty and collapsed, and the history must be cut to its newest 1001
// entries. Index 0 is the newest visit.
TEST_F(HisSearchDialogTest, OpeningKeepsThe1001NewestAndShowsAnEmptyCollapsedDialog) {
    // One history well over the limit and one exactly at it, which must lose nothing.
    for (int total : {1500, 1001}) {
        history = std::make_shared<FolderHistory>(xdg.Root() + "/settings");
        HistorySearch::SetShared(history);
        for (int i = 0; i < total; ++i) history->Add(FolderItem(root + "/f" + QString::number(i)));
        QWidget window;
        // Without an owner the selector opens the modal window, with one the sheet.
        for (QWidget* owner : {static_cast<QWidget*>(nullptr), &window}) {
            RunSelector(owner, FolderItem(root), [&](QDialog* dialog) {
                EXPECT_EQ(dialog->height(), 96);
                EXPECT_TRUE(dialog->findChild<QLineEdit*>("EditField1")->text().isEmpty());
                EXPECT_FALSE(dialog->findChild<QTreeWidget*>("ListBox1")->isVisibleTo(dialog));
                if (owner)
                    EXPECT_NE(qobject_cast<WinHisSearchSheet*>(dialog), nullptr);
                else
                    EXPECT_NE(qobject_cast<WinHisSearch*>(dialog), nullptr);
            });
        }
        EXPECT_EQ(history->Count(), 1001) << total;
        EXPECT_EQ(history->GetNameAtIndex(0), "f" + QString::number(total - 1));
        // The oldest entry kept: of 1500 visits f499, so f0 to f498 are dropped; of 1001 visits
        // f0.
        EXPECT_EQ(history->GetNameAtIndex(1000), "f" + QString::number(total - 1001));
    }
}

// Text without a slash searches the history; text with one completes a path from BaseDir. The same
// field is taken through both, then through searches that find nothing, then through a sheet
// without a base.
TEST_F(HisSearchDialogTest, TheSheetListsHistoryOrCompletion) {
    const FolderItem alpha = Folder("Alpha"), alpine = Folder("Sub/alpine"), gone = Folder("Gone");
    Folder("Alpha/inner");
    Visit({alpha, alpine, gone});
    // The folder stays in the history while its directory is gone, which sets up the search for
    // "gone" below.
    ASSERT_TRUE(QDir(gone.NativePath()).removeRecursively());
    WinHisSearchSheet sheet(nullptr);
    sheet.Controller().BaseDir = FolderItem(root);
    QLineEdit* field = sheet.EditField1();
    QTreeWidget* list = sheet.ListBox1();

    // History, oldest first; the first row chosen.
    Type(field, "alp");
    EXPECT_EQ(Column(list, 1), (QStringList{alpha.ShellPath(), alpine.ShellPath()}));
    EXPECT_EQ(Column(list, 0), (QStringList{"Alpha", "alpine"}));
    EXPECT_EQ(Selected(list), 0);
    EXPECT_TRUE(sheet.PBOK()->isEnabled());
    EXPECT_EQ(sheet.Controller().Result, alpha);
    // Expanded, the dialog is 100 pixels higher than its collapsed 96.
    EXPECT_EQ(sheet.height(), 196);
    // The sheet is never shown here, so isVisible would be false; isVisibleTo asks about the
    // list's own state.
    EXPECT_TRUE(list->isVisibleTo(&sheet));

    // A "/" completes from the base.
    Type(field, "Alpha/");
    // The completed folder itself is the first row, its subfolders follow.
    EXPECT_EQ(Column(list, 1), (QStringList{alpha.ShellPath(), FolderItem(root + "/Alpha/inner").ShellPath()}));

    // Nothing found (a folder that is gone is not found): collapsed.
    for (const char* text : {"zzz", "gone"}) {
        Type(field, text);
        EXPECT_EQ(sheet.height(), 96) << text;
        EXPECT_FALSE(list->isVisibleTo(&sheet)) << text;
        EXPECT_FALSE(sheet.PBOK()->isEnabled()) << text;
        EXPECT_EQ(sheet.Controller().Result, alpha) << text; // kept until Cancel
    }

    // No base: a relative path lists nothing, an absolute one is completed.
    sheet.Controller().BaseDir = FolderItem();
    Type(field, "Alpha/");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(sheet.height(), 96);
    // The two rows are Alpha and its inner folder, as with the base set.
    Type(field, FolderItem(root).ShellPath() + "/Alpha/");
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

// A history whose matches are removed as soon as its search has found them,
// as folders deleted while the user types.
class VanishingHistory : public FolderHistory {
public:
    using FolderHistory::FolderHistory;
    // The flag is copied when the search is made, not when it runs, so the test can reset it
    // without touching a search under way. The deletion comes between finding and returning: the
    // caller gets paths that matched but no longer exist.
    Later SearchLater(const QString& query, const QString& mode, int64_t limit) override {
        return [search = FolderHistory::SearchLater(query, mode, limit), vanish = vanish] {
            const QList<QByteArray> found = search();
            if (vanish) {
                for (const QByteArray& path : found) EXPECT_TRUE(QDir(QFile::decodeName(path)).removeRecursively());
            }
            return found;
        };
    }
    // Set just around the one search whose matches are to disappear.
    bool vanish = false;
};

// Differs from a search that finds nothing, which collapses the dialog. Here the history did
// report matches, so the dialog expands, and the rows are dropped afterwards because their folders
// are gone.
TEST_F(HisSearchDialogTest, MatchesThatAreAllGoneExpandAnEmptyListWithNothingChosen) {
    const auto vanishing = std::make_shared<VanishingHistory>(xdg.Root() + "/settings");
    history = vanishing;
    // The fixture has already shared its own history, so this one has to take its place before the
    // dialogs are made.
    HistorySearch::SetShared(history);
    const FolderItem alpha = Folder("Alpha");
    WinHisSearchSheet sheet(nullptr);
    WinHisSearch modal;
    for (QDialog* dialog : {static_cast<QDialog*>(&sheet), static_cast<QDialog*>(&modal)}) {
        const bool isSheet = dialog == &sheet;
        SCOPED_TRACE(isSheet ? "sheet" : "modal");
        HisSearchController& ctl = isSheet ? sheet.Controller() : modal.Controller();
        QLineEdit* field = dialog->findChild<QLineEdit*>("EditField1");
        QTreeWidget* list = dialog->findChild<QTreeWidget*>("ListBox1");
        QPushButton* ok = isSheet ? sheet.PBOK() : modal.PBOK();
        // Done anew for each dialog, since the round before has deleted the two old folders.
        Visit({alpha, Folder("old one"), Folder("old two")});
        // Chooses a real row first; otherwise the check that Result is kept would compare against
        // nothing.
        Type(field, "alp");
        ASSERT_EQ(Selected(list), 0);
        ASSERT_EQ(ctl.Result, alpha);

        vanishing->vanish = true;
        Type(field, "old");
        vanishing->vanish = false;
        EXPECT_FALSE(QDir(root + "/old one").exists());
        EXPECT_EQ(dialog->height(), 196) << "expanded";
        EXPECT_TRUE(list->isVisibleTo(dialog));
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(Selected(list), -1);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(ctl.Result, alpha) << "kept until Cancel";
        Type(field, QString());
    }
}

// A folder whose name is no UTF-8 (Latin-1 "é") and one with a newline in
// its name: each row reaches its very folder (the choice can be made), and
// Tab completes into it.
TEST_F(HisSearchDialogTest, NamesThatAreNotUtf8ReachTheirFolders) {
    const FolderItem base = Folder("Base");
    // Given as bytes, because a lone 0xe9 is not valid UTF-8 and would not survive a trip through
    // ordinary text. Both names begin with "caf", so one text finds both.
    const FolderItem latin = base.ChildBytes("caf\xe9-trip"), twoLines = base.ChildBytes("cafe\nnotes");
    for (const FolderItem& f : {latin, twoLines}) ASSERT_EQ(f.CreateAsFolder(), 0);
    ASSERT_EQ(latin.ChildBytes("in\xff").CreateAsFolder(), 0);
    // Just one of the two is visited: the history search must give one row, the completion from
    // disk two.
    Visit({latin});

    // The modal dialog: the history's folder, chosen.
    WinHisSearch modal;
    Type(modal.EditField1(), "caf");
    ASSERT_EQ(modal.ListBox1()->topLevelItemCount(), 1);
    EXPECT_TRUE(modal.PBOK()->isEnabled());
    EXPECT_EQ(modal.Controller().Result, latin);

    // The sheet: completed from the base, each row chosen in turn.
    WinHisSearchSheet sheet(nullptr);
    sheet.Controller().BaseDir = base;
    QTreeWidget* list = sheet.ListBox1();
    // The slash makes this a completion from the base, although "caf" alone would search the
    // history.
    Type(sheet.EditField1(), "./caf");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QList<FolderItem> reached;
    for (int row = 0; row < 2; ++row) {
        // Cleared first, so that the next row is the sole selection and Result has to follow it.
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
        EXPECT_TRUE(sheet.PBOK()->isEnabled()) << row;
        reached << sheet.Controller().Result;
    }
    // Sorted because the order of the rows is not what is checked here; "e" is 0x65 and comes
    // before 0xe9.
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (QList<FolderItem>{twoLines, latin}));

    // Tab writes the exact path into the field, and the completion goes on
    // inside that folder.
    const int rowOfLatin = HisSearchController::RowItem(list->topLevelItem(0)) == latin ? 0 : 1;
    list->clearSelection();
    list->topLevelItem(rowOfLatin)->setSelected(true);
    EXPECT_TRUE(sheet.Controller().EditField1_KeyDown(Qt::Key_Tab));
    Settle(sheet.EditField1());
    // The path written into the field must lead back to the same bytes, or the next search would
    // find no such folder.
    EXPECT_EQ(sheet.EditField1()->text(), latin.ShellPath() + "/");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Compared by the folder behind the row, since the shown text of such a name may not identify
    // it.
    EXPECT_EQ(HisSearchController::RowItem(list->topLevelItem(0)), latin);
    EXPECT_EQ(HisSearchController::RowItem(list->topLevelItem(1)), latin.ChildBytes("in\xff"));
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(sheet.PBOK()->isEnabled());
}

// The modal window has no completion: a slash is matched against the path like a letter, so "/alp"
// finds the folder through the slash before its name, without regard to case.
TEST_F(HisSearchDialogTest, TheModalDialogSearchesASlashLikeAnyCharacter) {
    const FolderItem alpha = Folder("Alpha");
    Visit({alpha});
    WinHisSearch dialog;
    Type(dialog.EditField1(), "/alp");
    EXPECT_EQ(Column(dialog.ListBox1(), 1), QStringList{alpha.ShellPath()});
    Type(dialog.EditField1(), "/");
    EXPECT_EQ(Column(dialog.ListBox1(), 1), QStringList{alpha.ShellPath()});
    // Collapsed, the field reaches across; expanded, it leaves room for the preview.
    EXPECT_EQ(dialog.EditField1()->width(), 206);
    Type(dialog.EditField1(), "zzz");
    EXPECT_EQ(dialog.EditField1()->width(), 340);
}

// Both arrows choose the first row when none is selected, and the selection stops at either end
// instead of wrapping around.
TEST_F(HisSearchDialogTest, ArrowKeysMoveTheSelection) {
    const FolderItem a = Folder("a1"), b = Folder("a2"), c = Folder("a3");
    Visit({c, b, a}); // oldest first: a3, a2, a1
    WinHisSearchSheet sheet(nullptr);
    WinHisSearch modal;
    for (QDialog* dialog : {static_cast<QDialog*>(&sheet), static_cast<QDialog*>(&modal)}) {
        const bool isSheet = dialog == &sheet;
        HisSearchController& ctl = isSheet ? sheet.Controller() : modal.Controller();
        QLineEdit* field = dialog->findChild<QLineEdit*>("EditField1");
        QTreeWidget* list = dialog->findChild<QTreeWidget*>("ListBox1");
        Type(field, "zzz");
        // Without rows the key is not consumed, in either shape.
        EXPECT_FALSE(ctl.EditField1_KeyDown(Qt::Key_Down)) << "no rows";
        Type(field, "a");
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // A step puts the selection on row `before`, -1 meaning none, presses the key and expects
        // row `after`.
        struct Step {
            const char* label;
            int before;
            int key;
            int after;
        } steps[] = {
            {"up from none", -1, Qt::Key_Up, 0},   {"down from none", -1, Qt::Key_Down, 0},
            {"up at the top", 0, Qt::Key_Up, 0},   {"down", 0, Qt::Key_Down, 1},
            {"down at the end", 2, Qt::Key_Down, 2}, {"up", 2, Qt::Key_Up, 1},
        };
        for (const Step& s : steps) {
            list->clearSelection();
            if (s.before >= 0) list->topLevelItem(s.before)->setSelected(true);
            // The return value says whether the key was consumed. The sheet consumes it and the
            // modal window doesn't, yet the selection moves in both.
            EXPECT_EQ(ctl.EditField1_KeyDown(s.key), isSheet) << s.label;
            EXPECT_EQ(Selected(list), s.after) << s.label;
        }
        // Through the field: the same moves.
        list->clearSelection();
        list->topLevelItem(0)->setSelected(true);
        QTest::keyClick(field, Qt::Key_Down);
        EXPECT_EQ(Selected(list), 1);
    }
}

// Tab replaces the typed text with the selected row's path. A folder gets a slash at its end,
// which starts a completion inside it; a file gets none.
TEST_F(HisSearchDialogTest, TabCompletesTheSelectedRow) {
    const FolderItem alpha = Folder("Alpha"), gone = Folder("Gamma"), fileLater = Folder("Gfile");
    Folder("Alpha/inner");
    Visit({alpha, gone, fileLater});
    WinHisSearchSheet sheet(nullptr);
    sheet.show();
    QLineEdit* field = sheet.EditField1();
    QTreeWidget* list = sheet.ListBox1();

    Type(field, "alpha");
    QTest::keyClick(field, Qt::Key_Tab);
    Settle(field);
    EXPECT_EQ(field->text(), alpha.ShellPath() + "/");
    // The cursor stands behind the slash, so typing goes on inside the folder.
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    EXPECT_EQ(Column(list, 1), (QStringList{alpha.ShellPath(), FolderItem(root + "/Alpha/inner").ShellPath()}));

    // A row answers by what its search saw, its disk not asked again: a
    // folder gone since is still a folder ("/"); a newer search leaves it
    // out, and a folder that is a file now gets no "/".
    Type(field, "g");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_TRUE(QDir(gone.NativePath()).removeRecursively());
    // The folder is replaced by a file of the same name, so the path still exists but is no longer
    // a folder.
    ASSERT_TRUE(QDir(fileLater.NativePath()).removeRecursively());
    ASSERT_TRUE(test::WriteAll(fileLater.NativePath()));
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(sheet.PBOK()->isEnabled());
    EXPECT_TRUE(sheet.Controller().EditField1_KeyDown(Qt::Key_Tab));
    // The slash shows that the row answered from its search, as the folder is gone by now.
    EXPECT_EQ(field->text(), gone.ShellPath() + "/");
    Type(field, "g"); // the file is still listed: it exists
    ASSERT_EQ(Column(list, 1), QStringList{fileLater.ShellPath()});
    EXPECT_TRUE(sheet.Controller().EditField1_KeyDown(Qt::Key_Tab));
    EXPECT_EQ(field->text(), fileLater.ShellPath());

    // No selected row: not consumed.
    Type(field, "alpha");
    list->clearSelection();
    EXPECT_FALSE(sheet.Controller().EditField1_KeyDown(Qt::Key_Tab));
    // The modal dialog's Tab moves the focus.
    WinHisSearch modal;
    Type(modal.EditField1(), "alpha");
    EXPECT_FALSE(modal.Controller().EditField1_KeyDown(Qt::Key_Tab));
}

// Runs six ways of ending the dialog in both shapes. An empty FolderItem stands for no choice, and
// a row selected before Cancel, Escape or the close box must not come back as the result.
TEST_F(HisSearchDialogTest, HowTheDialogEndsDecidesTheResult) {
    const FolderItem alpha = Folder("Alpha"), elsewhere = Folder("Elsewhere");
    Visit({alpha});
    QWidget window;
    const auto type = [](QDialog* d, const QString& text) { Type(d->findChild<QLineEdit*>("EditField1"), text); };
    const auto click = [](QDialog* d, const char* name) { d->findChild<QPushButton*>(name)->click(); };
    // `act` is what the user does once the dialog shows; `expected` is what OpenSelector must then
    // return.
    struct Case {
        const char* label;
        std::function<void(QDialog*)> act;
        FolderItem expected;
    } cases[] = {
        {"OK before a selection", [&](QDialog* d) { click(d, "PBOK"); }, FolderItem()},
        {"Return after a selection",
         [&](QDialog* d) {
             type(d, "alp");
             QTest::keyClick(d->findChild<QLineEdit*>("EditField1"), Qt::Key_Return);
         },
         alpha},
        {"Cancel after a selection",
         [&](QDialog* d) {
             type(d, "alp");
             click(d, "PBcan");
         },
         FolderItem()},
        {"Escape after a selection",
         [&](QDialog* d) {
             type(d, "alp");
             QTest::keyClick(d->findChild<QLineEdit*>("EditField1"), Qt::Key_Escape);
         },
         FolderItem()},
        {"close box after a selection",
         [&](QDialog* d) {
             type(d, "alp");
             d->close();
         },
         FolderItem()},
        {"Browse", [&](QDialog* d) { click(d, "PBBr"); }, elsewhere},
    };
    // Answers the folder chooser that the Browse button opens; its folder becomes the result
    // without any row being selected.
    SelectFolderDialog::ScopedRunner chooser([&](const SelectFolderDialog&) { return elsewhere; });
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), &window})
        for (const Case& c : cases)
            EXPECT_EQ(RunSelector(owner, FolderItem(root), c.act), c.expected) << c.label << (owner ? " sheet" : "");
}

TEST_F(HisSearchDialogTest, ACancelledChooserKeepsTheDialog) {
    // An empty item is a chooser that was cancelled.
    SelectFolderDialog::ScopedRunner chooser([](const SelectFolderDialog&) { return FolderItem(); });
    bool stillOpen = false;
    RunSelector(nullptr, FolderItem(), [&](QDialog* d) {
        d->findChild<QPushButton*>("PBBr")->click();
        // Read inside the step, before RunSelector dismisses whatever is left open.
        stillOpen = d->isVisible();
    });
    EXPECT_TRUE(stillOpen);
}

// The balloon exists while a row is selected. Both a search without rows and closing the sheet
// must let go of it at once and have it deleted.
TEST_F(HisSearchDialogTest, TheSheetsBalloonFollowsTheSelection) {
    const FolderItem alpha = Folder("Alpha");
    Visit({alpha});
    QWidget window;
    auto sheet = std::make_unique<WinHisSearchSheet>(&window);
    EXPECT_EQ(sheet->PreviewBallon(), nullptr);
    Type(sheet->EditField1(), "alp");
    // A QPointer turns null when its object is deleted, which tells a deleted balloon from one
    // that is merely hidden.
    QPointer<BallonViewer> first = sheet->PreviewBallon();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PreviewTarget()->GetFolderItem(), alpha);
    // The balloon must not become the active window, or the keys typed next would leave the field.
    EXPECT_FALSE(first->isActiveWindow());
    Type(sheet->EditField1(), "zzz");
    EXPECT_EQ(sheet->PreviewBallon(), nullptr);
    EXPECT_TRUE(test::WaitUntil([&] {
        // Qt holds back deferred deletions until control returns to a suitable event loop; sending
        // them here keeps the wait from depending on that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    Type(sheet->EditField1(), "alp");
    QPointer<BallonViewer> second = sheet->PreviewBallon();
    ASSERT_NE(second, nullptr);
    sheet->close();
    EXPECT_EQ(sheet->PreviewBallon(), nullptr);
    EXPECT_TRUE(test::WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return second.isNull();
    }));
}

// PreviewDraws counts the drawings: "alp" and "alph" both select Alpha first and share one, while
// "alpi" leaves Alpine alone and needs a second.
TEST_F(HisSearchDialogTest, TheModalPreviewIsNotDrawnAgainForTheSamePath) {
    const FolderItem alpha = Folder("Alpha"), alpine = Folder("Alpine");
    Visit({alpha, alpine});
    WinHisSearch dialog;
    Type(dialog.EditField1(), "alp");
    EXPECT_EQ(dialog.PreviewDraws(), 1);
    EXPECT_FALSE(dialog.Canvas1()->pixmap().isNull());
    Type(dialog.EditField1(), "alph"); // the same first row
    EXPECT_EQ(dialog.PreviewDraws(), 1);
    EXPECT_TRUE(dialog.PBOK()->isEnabled());
    dialog.ListBox1()->clearSelection();
    // Without a selection the preview is hidden.
    EXPECT_FALSE(dialog.Canvas1()->isVisibleTo(&dialog));
    Type(dialog.EditField1(), "alpi");
    EXPECT_EQ(dialog.PreviewDraws(), 2);
    EXPECT_EQ(dialog.Controller().Result, alpine);
}

// The arrows, Tab and Return pressed before the rows of the text typed have
// come wait for them and act on them in order: Tab's own search is waited
// for too.
TEST_F(HisSearchDialogTest, KeysPressedBeforeTheRowsComeActOnThem) {
    const FolderItem alpha = Folder("Alpha"), alpine = Folder("Sub/alpine"), inner = Folder("Sub/alpine/inner");
    Visit({alpha, alpine});
    WinHisSearchSheet sheet(nullptr);
    sheet.show();
    QLineEdit* field = sheet.EditField1();
    field->setText("alp");
    // Makes sure the search is still running; with the rows already there the keys below would
    // prove nothing about waiting.
    ASSERT_TRUE(sheet.Controller().Searching());
    // The first row, Alpha, is selected when the rows come. Down moves to alpine, Tab writes its
    // path and starts a search giving alpine and inner, the second Down moves to inner, and Return
    // accepts it.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}) QTest::keyClick(field, key);
    // The sheet hides only after Return has been carried out, so this waits for the whole chain of
    // keys and both searches.
    ASSERT_TRUE(test::WaitForHandOffs([&] { return !sheet.isVisible(); }, 5000));
    EXPECT_EQ(field->text(), alpine.ShellPath() + "/");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.Controller().Result, inner);

    WinHisSearch modal;
    modal.show();
    modal.EditField1()->setText("alp");
    QTest::keyClick(modal.EditField1(), Qt::Key_Return);
    ASSERT_TRUE(test::WaitForHandOffs([&] { return !modal.isVisible(); }, 5000));
    EXPECT_EQ(modal.result(), QDialog::Accepted);
    // Return alone takes the row selected by default, the first one.
    EXPECT_EQ(modal.Controller().Result, alpha);
}

// The sheet's searches (the history, a typed path completed), its arrows, its
// Tab and its balloon ask the disk nothing on the main thread: the searches
// look on a worker, and a row answers by the facts its search saw.
TEST_F(HisSearchDialogTest, TheSheetAsksTheDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem alpha = Folder("Alpha"), alpine = Folder("Sub/alpine"), inner = Folder("Alpha/inner");
    Visit({alpha, alpine});
    WinHisSearchSheet sheet(nullptr);
    sheet.Controller().BaseDir = FolderItem(root);
    sheet.show();
    QLineEdit* field = sheet.EditField1();
    QTreeWidget* list = sheet.ListBox1();
    // The watched block just stores what it sees; the comparisons come afterwards, so their own
    // work is not counted among the calls.
    QStringList found, tabbed, completed;
    FolderItem selected, chosen;
    bool balloon = false;
    // Collects the main thread's file-system calls made while the block runs; the folders were
    // created before it.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        Type(field, "alp");
        found = Column(list, 1);
        QTest::keyClick(field, Qt::Key_Down);
        selected = sheet.Controller().Result;
        balloon = sheet.PreviewBallon() != nullptr;
        QTest::keyClick(field, Qt::Key_Tab);
        Settle(field);
        tabbed = Column(list, 1);
        Type(field, "Alpha/");
        completed = Column(list, 1);
        QTest::keyClick(field, Qt::Key_Down);
        chosen = sheet.Controller().Result;
        // Closed inside the watched block, so that taking down the sheet and its balloon is
        // covered too.
        sheet.Event_Close();
    });
    // (Qt's own first look at its MIME data, made at start-up in the
    // program, is no call on the user's files.)
    const std::string tree = QFileInfo(root).absoluteFilePath().toStdString();
    // rfind with position 0 matches at the very start only, so a result of 0 means that the path
    // begins with the test's tree. Calls on other paths are let through.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(tree, 0), 0u) << test::Describe({call});
    EXPECT_EQ(found, (QStringList{alpha.ShellPath(), alpine.ShellPath()}));
    EXPECT_EQ(selected, alpine);
    EXPECT_TRUE(balloon);
    // alpine has no subfolders, so its completion lists just the folder itself.
    EXPECT_EQ(tabbed, QStringList{alpine.ShellPath()}) << "Tab completed into the folder";
    EXPECT_EQ(completed, (QStringList{alpha.ShellPath(), inner.ShellPath()}));
    EXPECT_EQ(chosen, inner);
}

} // namespace
