/*
 * Drives the job's modal script editor as a user would and checks both the window and the script
 * the job is left with. Edit registers the test's steps, then opens the window; the steps run
 * inside that call and have to end by closing the window, or the call does not come back. Inside,
 * PushButton1 hands the text over, PushButton2 applies it as a preview and leaves the window open,
 * and PushButton3 or Escape goes back to the script the editor opened with. The job has its new
 * script at once, but the entries' new names need WaitForPreview first.
 */
#include "WindowFixture.h"
#include "JobPreview.h"
#include "renamer/ui/RenamerUI_Editor.h"
#include "support/TextFit.h"
#include "tasks/Task.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

using namespace kavio;
using test::Preview;
using test::WaitForPreview;
using test::WhenModal;

namespace {

using Editor = RenamerUI_Editor;

class RenamerEditorTest : public test::WindowFixture {
protected:
    // Opens the job's editor and runs `act` in it; returns when it closed.
    void Edit(const RenamerRef& job, std::function<void(Editor*)> act) {
        // Registered before the window opens, because OpenEditorWindow blocks: a handler set after
        // it would come too late to act in the window or close it.
        WhenModal<Editor>(std::move(act));
        job->OpenEditorWindow();
    }
};

TEST_F(RenamerEditorTest, TheStatusLineFollowsTheScript) {
    const RenamerRef job = Job({"a"});
    Preview(job, "[ファイル名]");
    Edit(job, [](Editor* e) {
        EXPECT_EQ(e->windowTitle(), "ファイル名を編集");
        // As laid out, widened by what the palettes' longest rows need; every
        // text readable.
        EXPECT_EQ(e->height(), 372);
        EXPECT_GE(e->width(), 646);
        EXPECT_EQ(test::Describe(QStringLiteral("editor"), test::TextsThatDoNotFit(e)), QString());
        EXPECT_EQ(e->EFScript()->toPlainText(), "[ファイル名]");
        const QString ok = "構文は適切です。「プレビュー」ボタンで適用結果をプレビューできます。";
        EXPECT_EQ(e->STErrMsg()->text(), ok);
        EXPECT_EQ(e->ShownIconType(), 0);
        struct Row {
            const char* script;
            const char* message;
            int64_t icon;
        };
        // The position after "at:" counts characters from 0. [ファイル名] takes 0 to 6, so the stray
        // space in the first row and the unknown [xyz] are both at 7; an unclosed bracket or quote
        // is reported at the end of the text, 6 and 4 here. An empty script is neither right nor
        // wrong: no message, and icon -1, which leaves the label without a picture.
        const Row rows[] = {
            {"[ファイル名] ", "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。 at: 7", 3},
            {"[ファイル名", "]がありません at: 6", 3},
            {"「abc", "」がありません at: 4", 3},
            {"[ファイル名][xyz]", "不明な要素です : xyz at: 7", 2},
            {"", "", -1},
            {"「a」[連番]", "構文は適切です。「プレビュー」ボタンで適用結果をプレビューできます。", 0},
        };
        for (const Row& row : rows) {
            e->EFScript()->setPlainText(QString::fromUtf8(row.script));
            EXPECT_EQ(e->STErrMsg()->text(), QString::fromUtf8(row.message)) << row.script;
            EXPECT_EQ(e->ShownIconType(), row.icon) << row.script;
            EXPECT_EQ(e->CanErrIcon()->pixmap().isNull(), row.icon < 0) << row.script;
        }
        e->EFScript()->clear();
        e->EFScript()->setFocus();
        // Real key events, so the check is seen to follow typing as well as setPlainText. The
        // first character is already outside brackets and quotes, hence position 0.
        QTest::keyClicks(e->EFScript(), "abc"); // typed
        EXPECT_EQ(e->STErrMsg()->text(),
                  "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。 at: 0");
        QTest::mouseClick(e->PushButton3(), Qt::LeftButton);
    });
    // PushButton3 closed the editor without a preview, so none of the texts tried above reached
    // the job.
    EXPECT_EQ(job->Script(), "[ファイル名]");
}

TEST_F(RenamerEditorTest, DoubleClickInsertsAtTheCaretOrOverTheSelection) {
    const RenamerRef job = Job({"a"});
    Preview(job, "[ファイル名][を削除]");
    Edit(job, [](Editor* e) {
        QTextCursor caret = e->EFScript()->textCursor();
        caret.setPosition(7); // after [ファイル名]
        e->EFScript()->setTextCursor(caret);
        test::DoubleClickRow(e->ListBox2(), 0); // [の左:3文字]
        EXPECT_EQ(e->EFScript()->toPlainText(), "[ファイル名][の左:3文字][を削除]");
        EXPECT_EQ(e->ShownIconType(), 0);

        // The 7 characters of [ファイル名] and the 8 of [の左:3文字] put [を削除] at 15, and its 5 characters
        // end at 20. KeepAnchor moves the caret but leaves the anchor at 15, which makes the
        // selection.
        QTextCursor selection = e->EFScript()->textCursor();
        selection.setPosition(15); // [を削除]
        selection.setPosition(20, QTextCursor::KeepAnchor);
        e->EFScript()->setTextCursor(selection);
        test::DoubleClickRow(e->ListBox3(), 5); // [を大文字にする]
        EXPECT_EQ(e->EFScript()->toPlainText(), "[ファイル名][の左:3文字][を大文字にする]");

        // No row selected: nothing.
        e->ListBox1()->clearSelection();
        // The signal is sent by hand, as a real double click would select the row first. An item
        // passed along without a selection must not be inserted.
        Q_EMIT e->ListBox1()->itemDoubleClicked(e->ListBox1()->item(0));
        EXPECT_EQ(e->EFScript()->toPlainText(), "[ファイル名][の左:3文字][を大文字にする]");
        QTest::mouseClick(e->PushButton1(), Qt::LeftButton);
    });
    EXPECT_EQ(job->Script(), "[ファイル名][の左:3文字][を大文字にする]");
}

TEST_F(RenamerEditorTest, PalettesAndTheirHelp) {
    const RenamerRef job = Job({"a"});
    Edit(job, [](Editor* e) {
        EXPECT_EQ(e->ListBox1()->count(), 8);
        EXPECT_EQ(e->ListBox2()->count(), 9);
        EXPECT_EQ(e->ListBox3()->count(), 6);
        test::ClickRow(e->ListBox1(), 1);
        EXPECT_EQ(e->EFDesc()->toPlainText(), "ファイル名を返します");
        test::ClickRow(e->ListBox2(), 6); // [の後]: the line breaks inside 最後
        EXPECT_EQ(e->ListBox2()->item(6)->text(), "[の後]");
        EXPECT_TRUE(e->EFDesc()->toPlainText().startsWith("直前の要素の中で、最後の選択範囲の次の文字から末尾までを選択します。最\n後の"));
        // The help text breaks its lines with carriage returns (13), so section 1 is its second
        // line.
        EXPECT_EQ(e->ListBox2()->item(2)->data(RenamerPaletteList::kHelpRole).toString().section(QChar(13), 1, 1),
                  "ピリオドやカンマ、マイナス等は数字の一部と見なされません>");
        // A row without help empties the description, whereas clearing the selection, further
        // down, leaves the last text standing.
        test::ClickRow(e->ListBox1(), 3); // [拡張子]
        EXPECT_EQ(e->EFDesc()->toPlainText(), "");
        test::ClickRow(e->ListBox3(), 2);
        EXPECT_EQ(e->EFDesc()->toPlainText(), "選択範囲を別な文字列で置換えます。");
        e->ListBox3()->clearSelection();
        EXPECT_EQ(e->EFDesc()->toPlainText(), "選択範囲を別な文字列で置換えます。");
        QTest::mouseClick(e->PushButton3(), Qt::LeftButton);
    });
}

// Counts the recomputations of a job.
class Count : public Task {
public:
    int runs = 0;

protected:
    Variant RunTask(const Variant&) override {
        ++runs;
        return Variant();
    }
};

TEST_F(RenamerEditorTest, PreviewThenCancelRestoresAndCancelAloneSetsNothing) {
    const RenamerRef job = Job({"a"});
    Preview(job, "[ファイル名]");
    auto count = std::make_shared<Count>();
    // Set after the first preview has come in, so that one is not counted.
    job->OnFinish = count;
    Edit(job, [&](Editor* e) {
        e->EFScript()->setPlainText("「x」");
        QTest::mouseClick(e->PushButton2(), Qt::LeftButton);
        WaitForPreview(job);
        EXPECT_EQ(job->Script(), "「x」");
        EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "x");
        EXPECT_TRUE(e->isVisible());
        QTest::keyClick(e, Qt::Key_Escape);
    });
    WaitForPreview(job);
    EXPECT_EQ(job->Script(), "[ファイル名]");
    // One run for 「x」 from PushButton2, one for putting [ファイル名] back on Escape.
    EXPECT_EQ(count->runs, 2);
    // Letter case counts: a script in other case is another script.
    Preview(job, "「photo」");
    // If the scripts were compared without regard to case, 「Photo」 would pass for 「photo」 and
    // Cancel would leave the previewed script on the job.
    Edit(job, [&](Editor* e) {
        e->EFScript()->setPlainText("「Photo」");
        QTest::mouseClick(e->PushButton2(), Qt::LeftButton);
        WaitForPreview(job);
        QTest::mouseClick(e->PushButton3(), Qt::LeftButton);
    });
    WaitForPreview(job);
    EXPECT_EQ(job->Script(), "「photo」");
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetNewName(), "photo");
    // Nothing is previewed in the next editor, so Cancel has nothing to put back and must not
    // start a recomputation.
    const int before = count->runs;
    Edit(job, [](Editor* e) { QTest::mouseClick(e->PushButton3(), Qt::LeftButton); });
    EXPECT_EQ(count->runs, before);
}

TEST_F(RenamerEditorTest, OkHandsOverABrokenScript) {
    const RenamerRef job = Job({"a"});
    Preview(job, "[ファイル名]");
    Edit(job, [](Editor* e) {
        e->EFScript()->setPlainText("[ファイル名");
        QTest::mouseClick(e->PushButton1(), Qt::LeftButton);
    });
    // OK does not hold back a script that fails the syntax check: the job takes it, and the
    // trouble shows as an error on the entry.
    EXPECT_EQ(job->Script(), "[ファイル名");
    EXPECT_EQ(job->GetEntryAtIndex(0)->GetError(0)->Msg(), "スクリプトがありません");
    EXPECT_EQ(job->EditorWindow(), nullptr);
}

TEST_F(RenamerEditorTest, PreviewThenTheCloseBoxKeepsThePreviewAndANewEditorComesNextTime) {
    const RenamerRef job = Job({"a"});
    Preview(job, "[ファイル名]");
    Edit(job, [](Editor* e) {
        e->EFScript()->setPlainText("「y」");
        QTest::mouseClick(e->PushButton2(), Qt::LeftButton);
        // Unlike Escape, close() does not put the old script back.
        e->close(); // the close box
    });
    EXPECT_EQ(job->Script(), "「y」");
    QString shown;
    Edit(job, [&](Editor* e) {
        shown = e->EFScript()->toPlainText();
        EXPECT_EQ(e->LinkedRenamer(), job);
        // The script to go back to is taken anew at this opening: it is the 「y」 kept from the
        // first editor, not [ファイル名], so Cancel now leaves 「y」 in place.
        EXPECT_EQ(e->OrgScript(), "「y」");
        QTest::mouseClick(e->PushButton3(), Qt::LeftButton);
    });
    EXPECT_EQ(shown, "「y」");
}

} // namespace
