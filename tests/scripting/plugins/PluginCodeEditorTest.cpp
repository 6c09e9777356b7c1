// The plug-in script editor offscreen, opened from a live settings dialog on
// a temporary plug-in folder: the definitions block and the window's size,
// the Apply/Save button states, Save and Revert against the script file
// (and their failures), the close question, splitter drags, and the
// dialog's lock counting the open editors.
#include "../ScriptingFixture.h"

#include "folderview/tabs/DragableCanvas.h"
#include "runtime/menus/MenuWindow.h"
#include "picture/edit/MPicMng.h"
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

// The script as the file holds it, with plain newlines. Its last line ends in one, so text typed
// at the end starts a line of its own, and a file nobody saved to still ends with End If, which
// the close tests rely on.
const QByteArray kCodeEdStored = "If IsPreviewRun Then\nFillRect 0,0,Width,Height\nEnd If\n";

using DialogBody = std::function<void(KSGraphicsPluginWindow&)>;

// Gives a test a script file in a folder of its own, a dialog that is open while the test's body
// runs, and helpers to work the editor. The prompter, which records questions and hands out the
// answers queued for them, comes from the base fixture.
class PluginCodeEditor : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        scriptPath = dir.filePath(QStringLiteral("script.zbs"));
        ASSERT_TRUE(WriteAll(scriptPath, kCodeEdStored));
    }
    void TearDown() override {
        // Deletes what was handed to deleteLater before the base fixture is taken down. These
        // events otherwise wait for control to return to an event loop, so the objects could live
        // on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScriptingTest::TearDown();
    }

    // A settings dialog with the elements that `elements` adds, shown on the
    // stored script (generated text: carriage returns) and a 20 x 20
    // picture; body runs while it is open.
    void WithDialog(const DialogBody& elements, const DialogBody& body) {
        KSGraphicsPluginWindow dialog;
        // The elements are in place before InitWithScript opens the dialog. The check is needed
        // because calling an empty std::function throws.
        if (elements) elements(dialog);
        // Takes the place of the modal loop: InitWithScript calls body through it, so it has to be
        // alive across that call. A failed ASSERT inside body leaves just the lambda, and the code
        // after WithDialog still runs.
        const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& shown) { body(shown); });
        QString source = QString::fromUtf8(kCodeEdStored);
        source.replace(QLatin1Char('\n'), QChar(13));
        dialog.InitWithScript(source, QStringLiteral("Plug"), QString(), MPicMng::NewMPicture(20, 20, 32, 1, 1),
                              FolderItem(scriptPath));
    }

    // What the dialog's "スクリプトを編集" opened.
    static KSGraphicsPluginCodeEditor* OpenEditor(KSGraphicsPluginWindow& dialog) {
        // Editors are children of the dialog, and earlier ones can still be among them. Comparing
        // the lists before and after the click singles out the new one; nullptr means the click
        // added none.
        const QList<KSGraphicsPluginCodeEditor*> before = dialog.findChildren<KSGraphicsPluginCodeEditor*>();
        dialog.PBEdit()->click();
        for (KSGraphicsPluginCodeEditor* e : dialog.findChildren<KSGraphicsPluginCodeEditor*>())
            if (!before.contains(e)) return e;
        return nullptr;
    }

    // Moving the cursor first drops any selection, which the insert would otherwise replace, and
    // puts the text at the end wherever the cursor stood.
    static void Type(KSGraphicsPluginCodeEditor* editor, const QString& text) {
        editor->EFImp()->moveCursor(QTextCursor::End);
        editor->EFImp()->insertPlainText(text);
    }

    // Apply and Save enabled, as "AS", "A-", "-S" or "--".
    static QString States(KSGraphicsPluginCodeEditor* editor) {
        // A is on while the text has changes the dialog was not given, S while it has changes the
        // script file lacks. The two are independent, so all four results can occur.
        return QString(editor->PBApply()->isEnabled() ? QLatin1Char('A') : QLatin1Char('-')) +
               (editor->PBSave()->isEnabled() ? QLatin1Char('S') : QLatin1Char('-'));
    }

    QTemporaryDir dir;
    QString scriptPath;
};

TEST_F(PluginCodeEditor, OpeningFillsTheDefinitionsAndSizesTheWindowToThem) {
    struct Case {
        const char* what;
        DialogBody elements;
        QStringList definitionLines;
    };
    const QString heading = QStringLiteral("//設定ウインドウによりセットされたプロパティ：");
    // An element adds two lines, a Dim above and an assignment below, so no elements give 6 lines
    // and three give 12. The empty string at the end is the line after the last newline and counts
    // for the height too. A quote inside a string value is doubled.
    const Case cases[] = {
        {"no elements", nullptr,
         {heading, "Dim IsPreviewRun as Boolean", "", "", "IsPreviewRun = True", ""}},
        {"three elements",
         [](KSGraphicsPluginWindow& w) {
             w.CreateElement_Slider(QStringLiteral("Radius"), QStringLiteral("Radius"), 12, 0, 100);
             w.CreateElement_EditField(QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("a\"b"));
             w.CreateElement_ColorWell(QStringLiteral("Tint"), QStringLiteral("Tint"), QColor(255, 128, 0));
         },
         {heading, "Dim IsPreviewRun as Boolean", "Dim Radius as Integer", "Dim Title as String", "Dim Tint as Color",
          "", "", "IsPreviewRun = True", "Radius = 12", "Title = \"a\"\"b\"", "Tint = RGB(255,128,0)", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithDialog(c.elements, [&](KSGraphicsPluginWindow& dialog) {
            const QString orgSource = dialog.OrgSource;
            KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->isWindow());
            EXPECT_EQ(editor->parentWidget(), &dialog);
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("スクリプトエディタ"));
            EXPECT_EQ(editor->StaticText1()->text(), QStringLiteral("Context : Graphics(KSGraphicsContext)"));
            EXPECT_EQ(dialog.IsLocked, 1);

            EXPECT_EQ(editor->EFDef()->toPlainText(), c.definitionLines.join(QLatin1Char('\n')));
            EXPECT_TRUE(editor->EFDef()->isReadOnly());
            const int lines = int(c.definitionLines.size());
            const int defHeight = lines * editor->LineHeight();
            // 116 is the block's height in the base layout: 46 + 116 + 12 for the splitter gives
            // 174, the script area's top. With 6 lines of 20 pixels the block is 120 high, grow is
            // 4, the splitter sits at 166, the script area at 178 and the window is 456 high.
            const int grow = defHeight - 116;
            EXPECT_EQ(editor->EFDef()->geometry(), QRect(20, 46, 494, defHeight));
            EXPECT_EQ(editor->DragableCanvas1()->geometry(), QRect(20, 46 + defHeight, 494, 12));
            EXPECT_EQ(editor->height(), 452 + grow);
            EXPECT_EQ(editor->EFImp()->geometry(), QRect(20, 174 + grow, 494, 222));
            EXPECT_EQ(editor->PBApply()->geometry(), QRect(434, editor->height() - 40, 80, 20));

            EXPECT_EQ(States(editor), QStringLiteral("--"));
            // The dialog was given carriage returns, yet the editor returns newlines, the form in
            // which the file is written.
            EXPECT_EQ(editor->ScriptText(), QString::fromUtf8(kCodeEdStored));
            EXPECT_EQ(dialog.OrgSource, orgSource) << "opening hands nothing back";

            // Untouched, it closes without a question and unlocks.
            const size_t asked = prompter->Messages().size();
            EXPECT_TRUE(editor->close());
            EXPECT_EQ(prompter->Messages().size(), asked);
            EXPECT_EQ(dialog.IsLocked, 0);
        });
    }
}

// Runs a string of steps, one letter at a time, and notes both buttons after each. For eas the
// edit gives AS, Apply turns A off and Save turns S off, so the expected text is AS -S --.
TEST_F(PluginCodeEditor, ApplyAndSaveStatesInEitherOrder) {
    struct Case {
        const char* steps;
        const char* states; // after each step
    };
    // e edit, a Apply, s Save
    const Case cases[] = {
        {"e", "AS"}, {"ea", "AS -S"}, {"es", "AS A-"}, {"eas", "AS -S --"}, {"esa", "AS A- --"}, {"eae", "AS -S AS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // Cases with an s leave their edits in the file, so it is set back before the dialog
        // opens.
        ASSERT_TRUE(WriteAll(scriptPath, kCodeEdStored));
        WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
            KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            QStringList seen;
            int edits = 0;
            for (const char* s = c.steps; *s; ++s) {
                const int runs = dialog.PreviewRuns();
                if (*s == 'e') {
                    Type(editor, QStringLiteral("' edit %1\n").arg(++edits));
                } else if (*s == 'a') {
                    editor->PBApply()->click();
                    EXPECT_EQ(dialog.OrgSource, editor->ScriptText());
                    EXPECT_EQ(dialog.PreviewRuns(), runs + 1) << "Apply refreshes the preview once";
                } else {
                    editor->PBSave()->click();
                    EXPECT_EQ(ReadAll(scriptPath), editor->ScriptText().toUtf8());
                }
                seen << States(editor);
            }
            EXPECT_EQ(seen.join(QLatin1Char(' ')), QString::fromLatin1(c.states));
            EXPECT_EQ(prompter->Unanswered(), 0);
            prompter->AnswerMessage(MessageButton::Cancel); // "保存しない" where it asks
            editor->close();
        });
    }
}

// Walks one editor through a save, an edit, a cancelled revert, an accepted revert and a revert
// without changes. The prompter keeps its messages throughout, so the counts 1, 3 and 3 add up
// over the test.
TEST_F(PluginCodeEditor, SaveWritesTheScriptAloneAndRevertGivesItBack) {
    WithDialog(
        [](KSGraphicsPluginWindow& w) {
            // Puts a Radius definition into the block above the script, which must not turn up in
            // the saved file.
            w.CreateElement_Slider(QStringLiteral("Radius"), QStringLiteral("Radius"), 12, 0, 100);
        },
        [&](KSGraphicsPluginWindow& dialog) {
            KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            editor->EFImp()->setPlainText(QStringLiteral("ForeColor = RGB(Radius,0,0)\n\tFillRect 0,0,9,9 ' ü\n"));
            const QString saved = editor->ScriptText();
            editor->PBSave()->click();
            EXPECT_EQ(ReadAll(scriptPath), saved.toUtf8()) << "only the script, UTF-8";
            EXPECT_TRUE(Boxes().isEmpty());

            Type(editor, QStringLiteral("more"));
            const QString applied = dialog.OrgSource;

            // Cancel in the question: nothing changes.
            prompter->AnswerMessage(MessageButton::Cancel);
            editor->PushButton1()->click();
            EXPECT_EQ(editor->ScriptText(), saved + QStringLiteral("more"));
            ASSERT_EQ(prompter->Messages().size(), 1u);
            const MessageRequest question = prompter->Messages().back();
            EXPECT_EQ(question.message, QStringLiteral("スクリプトを最後に保存した時の状態に戻します。よろしいですか？"));
            EXPECT_EQ(question.action, QStringLiteral("OK"));
            EXPECT_EQ(question.cancel, QStringLiteral("キャンセル"));
            EXPECT_EQ(question.kind, 2);

            prompter->AnswerMessage(MessageButton::Action);
            editor->PushButton1()->click();
            EXPECT_EQ(editor->ScriptText(), saved);
            EXPECT_EQ(States(editor), QStringLiteral("A-")) << "the file's text, not yet the dialog's";
            EXPECT_EQ(dialog.OrgSource, applied) << "Revert leaves the dialog alone";

            // Untouched, it still asks.
            prompter->AnswerMessage(MessageButton::Action);
            editor->PushButton1()->click();
            EXPECT_EQ(prompter->Messages().size(), 3u);
            EXPECT_EQ(editor->ScriptText(), saved);
            editor->close();
            EXPECT_EQ(prompter->Messages().size(), 3u) << "reverted to the file: nothing to save";
        });
}

// Presses Save and Revert against three targets that cannot work. Afterwards the editor must keep
// its text, both buttons must stay on so that the user can try again, and the real script file
// must be as before.
TEST_F(PluginCodeEditor, FailedSavesAndRevertsKeepTextAndFile) {
    struct Case {
        const char* what;
        std::function<FolderItem(const QTemporaryDir&)> scriptFile;
        const char* saveMessage;
        const char* revertMessage;
    };
    const Case cases[] = {
        {"no script file", [](const QTemporaryDir&) { return FolderItem(); },
         "ファイルを保存できません\r\r保存先のファイルが見つかりません",
         "ファイルを展開できません\r\r展開対象のファイルが見つかりません"},
        {"a folder that is missing",
         [](const QTemporaryDir& d) { return FolderItem(d.filePath(QStringLiteral("gone/script.zbs"))); },
         "ファイルを保存できません\r\rファイルを作成する事ができませんでした",
         "ファイルを展開できません\r\rファイルを展開する事ができませんでした"},
        {"a folder in the file's place",
         [](const QTemporaryDir& d) {
             // The inner folder keeps taken.zbs from being empty, so it cannot be removed the way
             // an empty folder can to make room for a file.
             QDir(d.path()).mkpath(QStringLiteral("taken.zbs/inside"));
             return FolderItem(d.filePath(QStringLiteral("taken.zbs")));
         },
         "ファイルを保存できません\r\rファイルを作成する事ができませんでした",
         "ファイルを展開できません\r\rファイルを展開する事ができませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
            KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            // Swapped after the editor has opened, so the expected failures come only if Save and
            // Revert look up ScrFile when they are pressed.
            dialog.ScrFile = c.scriptFile(dir);
            Type(editor, QStringLiteral("x"));
            const QString text = editor->ScriptText();
            const size_t before = prompter->Messages().size();
            prompter->AnswerMessage(MessageButton::Action);
            editor->PBSave()->click();
            ASSERT_EQ(prompter->Messages().size(), before + 1);
            EXPECT_EQ(prompter->Messages().back().message, QString::fromUtf8(c.saveMessage));
            EXPECT_EQ(prompter->Messages().back().kind, 3);
            EXPECT_EQ(prompter->Messages().back().cancel, QString());
            EXPECT_EQ(States(editor), QStringLiteral("AS")) << "a failed save leaves Save enabled";

            prompter->AnswerMessage(MessageButton::Action); // OK to revert
            prompter->AnswerMessage(MessageButton::Action);
            editor->PushButton1()->click();
            // Three since before: the failed save's message, the question about reverting, and the
            // failed revert's message, which is the last.
            ASSERT_EQ(prompter->Messages().size(), before + 3);
            EXPECT_EQ(prompter->Messages().back().message, QString::fromUtf8(c.revertMessage));
            EXPECT_EQ(editor->ScriptText(), text);
            EXPECT_EQ(States(editor), QStringLiteral("AS"));
            // Cancel is the choice not to save in the close question; saving would fail again and
            // keep the window open.
            prompter->AnswerMessage(MessageButton::Cancel);
            editor->close();
        });
        EXPECT_EQ(ReadAll(scriptPath), kCodeEdStored) << "the plug-in's file untouched";
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.zbs"))).isDir() ||
                    !QFileInfo::exists(dir.filePath(QStringLiteral("taken.zbs"))));
    }
}

// Three texts can differ here: the one the dialog was given, the one in the file and the one in
// the editor. Each case closes the window with a prepared answer and checks what became of the
// first two.
TEST_F(PluginCodeEditor, TheCloseQuestion) {
    struct Case {
        const char* what;
        bool apply;      // Apply before the last edit
        bool save;       // Save before closing
        bool badFile;    // the script file cannot be written
        // The roles do not match the labels: Cancel is the button 保存しない, which closes without
        // saving, and Alternate is キャンセル, which keeps the window. None stands where no question
        // comes.
        MessageButton answer;
        bool asked;
        bool closes;
        const char* fileEnds; // how the file ends afterwards
    };
    const Case cases[] = {
        {"キャンセル keeps the window", true, false, false, MessageButton::Alternate, true, false, "End If\n"},
        {"保存 saves and closes", true, false, false, MessageButton::Action, true, true, "' late\n"},
        {"保存しない closes, the applied script stays", true, false, false, MessageButton::Cancel, true, true, "End If\n"},
        {"保存しない without Apply", false, false, false, MessageButton::Cancel, true, true, "End If\n"},
        {"保存 that fails keeps the window", true, false, true, MessageButton::Action, true, false, "End If\n"},
        {"Save then close asks nothing", false, true, false, MessageButton::None, false, true, "' late\n"},
    };
    const QString question = QStringLiteral("このスクリプトは編集されています。閉じる前に保存しますか？");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(scriptPath, kCodeEdStored));
        WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
            const QString original = dialog.OrgSource;
            // Closing may delete the editor; a QPointer then turns null, where a plain pointer
            // would dangle.
            QPointer<KSGraphicsPluginCodeEditor> editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            Type(editor, QStringLiteral("' early\n"));
            // Follows what the dialog should hold: its first source, or the text at the moment of
            // Apply, which has the early line but not the late one. A close that handed over the
            // final text would therefore show.
            QString applied = original;
            if (c.apply) {
                editor->PBApply()->click();
                applied = editor->ScriptText();
            }
            Type(editor, QStringLiteral("' late\n"));
            if (c.save) editor->PBSave()->click();
            // Set after Apply is done, so just the save chosen in the close question meets the
            // missing folder.
            if (c.badFile) dialog.ScrFile = FolderItem(dir.filePath(QStringLiteral("gone/script.zbs")));
            const size_t before = prompter->Messages().size();
            if (c.asked) prompter->AnswerMessage(c.answer);
            if (c.badFile) prompter->AnswerMessage(MessageButton::Action); // the save's message
            EXPECT_EQ(editor->close(), c.closes);
            if (c.asked) {
                ASSERT_GT(prompter->Messages().size(), before);
                // The question is the first message of this close. When the save fails its own
                // message follows, so back() would give the wrong one.
                const MessageRequest m = prompter->Messages()[before];
                EXPECT_EQ(m.message, question);
                EXPECT_EQ(m.explanation, QStringLiteral("保存しない場合、変更は今回のプラグイン実行に限り適用されます。"));
                EXPECT_EQ(m.action, QStringLiteral("保存"));
                EXPECT_EQ(m.cancel, QStringLiteral("保存しない"));
                EXPECT_EQ(m.alternate, QStringLiteral("キャンセル"));
                EXPECT_EQ(m.kind, 2);
            } else {
                EXPECT_EQ(prompter->Messages().size(), before);
            }
            EXPECT_EQ(prompter->Unanswered(), 0);
            EXPECT_EQ(dialog.IsLocked, c.closes ? 0 : 1);
            EXPECT_TRUE(ReadAll(scriptPath).endsWith(c.fileEnds));
            EXPECT_EQ(dialog.OrgSource, applied) << "no answer applies the script";
            if (!c.closes) {
                ASSERT_TRUE(editor);
                EXPECT_TRUE(editor->isVisible());
                EXPECT_TRUE(editor->PBSave()->isEnabled());
                // A further try asks again; this time without saving.
                prompter->AnswerMessage(MessageButton::Cancel);
                EXPECT_TRUE(editor->close());
                EXPECT_EQ(dialog.IsLocked, 0);
            }
        });
    }
}

// Drags the splitter and compares where it ends. Its top may lie from 100 below the window's top
// edge to 100 above the bottom edge, and the upper limit wins when the window is too low for both.
TEST_F(PluginCodeEditor, TheSplitterStaysInsideItsBoundsAndMovesOnlyUpAndDown) {
    struct Case {
        const char* what;
        int windowHeight; // 0: as opened
        QPoint by;
        std::function<int(int startTop, int windowHeight)> top;
    };
    // At a height of 150 the bounds cross, as 150 - 100 = 50 lies above 100, so the splitter ends
    // at 100 even when dragged downwards.
    const Case cases[] = {
        {"up past the top", 0, QPoint(0, -400), [](int, int) { return 100; }},
        {"down past the bottom", 0, QPoint(0, 900), [](int, int h) { return h - 100; }},
        {"sideways only", 0, QPoint(150, 0), [](int start, int) { return start; }},
        {"diagonally", 0, QPoint(-150, 30), [](int start, int) { return start + 30; }},
        {"in a low window, upwards", 150, QPoint(0, -40), [](int, int) { return 100; }},
        {"in a low window, downwards", 150, QPoint(0, 40), [](int, int) { return 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
            KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
            ASSERT_TRUE(editor);
            if (c.windowHeight) editor->resize(editor->width(), c.windowHeight);
            DragableCanvas* splitter = editor->DragableCanvas1();
            const QRect start = splitter->geometry();
            const QPoint grab(247, 6);
            QTest::mousePress(splitter, Qt::LeftButton, {}, grab);
            // In steps, as a hand moves: each step from where the splitter is now.
            const int steps = 10;
            QPoint done(0, 0);
            for (int i = 1; i <= steps; ++i) {
                const QPoint want = c.by * i / steps;
                // Mouse positions are relative to the splitter, which has moved with the earlier
                // steps, so its own shift is taken off. If it already stands 40 higher and the aim
                // is 80 up, the y is 6 - 80 + 40 = -34. At a bound the splitter stops and the
                // mouse runs on ahead of it.
                const QPoint at = grab + want - (splitter->pos() - start.topLeft());
                QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(splitter->mapToGlobal(at)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                // sendEvent returns after the splitter has handled the move, so the next step
                // reads its new position.
                QCoreApplication::sendEvent(splitter, &move);
                done = want;
            }
            QTest::mouseRelease(splitter, Qt::LeftButton, {}, grab + done - (splitter->pos() - start.topLeft()));
            const int h = editor->height();
            const int top = c.top(start.y(), h);
            EXPECT_EQ(splitter->x(), start.x()) << "never sideways";
            EXPECT_EQ(splitter->y(), top);
            // A sideways drag moves nothing, so there is no new layout to check. Otherwise 46 is
            // the definitions' top, 12 the splitter's height and 56 the strip for the buttons. In
            // the low window 150 - 112 - 56 = -18, so the script area's height stops at 0.
            if (splitter->y() != start.y()) {
                EXPECT_EQ(editor->EFDef()->height(), top - 46);
                EXPECT_EQ(editor->EFImp()->y(), top + 12);
                EXPECT_EQ(editor->EFImp()->height(), std::max(0, h - (top + 12) - 56));
            }
        });
    }
}

// A larger window widens the two text areas and keeps the buttons at the bottom, while the script
// area's top stays and the splitter keeps its width of 494.
TEST_F(PluginCodeEditor, ResizingKeepsTheScriptAreaAboveTheButtons) {
    WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
        KSGraphicsPluginCodeEditor* editor = OpenEditor(dialog);
        ASSERT_TRUE(editor);
        const int top = editor->EFImp()->y();
        editor->resize(700, 600);
        EXPECT_EQ(editor->EFImp()->geometry(), QRect(20, top, 658, 600 - top - 56));
        EXPECT_EQ(editor->EFDef()->width(), 658);
        EXPECT_EQ(editor->DragableCanvas1()->width(), 494);
        EXPECT_EQ(editor->PushButton1()->geometry(), QRect(20, 560, 80, 20));
        EXPECT_EQ(editor->PBSave()->geometry(), QRect(506, 560, 80, 20));
        EXPECT_EQ(editor->PBApply()->geometry(), QRect(598, 560, 80, 20));
        editor->close();
    });
}

// Presses a dialog button with two, one and no editors open. The first two presses must be refused
// with a message; the third closes the dialog and leaves the choice in IsUserSelectOK.
TEST_F(PluginCodeEditor, TheDialogStaysLockedWhileAnyEditorIsOpen) {
    struct Case {
        const char* what;
        std::function<void(KSGraphicsPluginWindow&)> press;
        bool ok;
    };
    const Case cases[] = {
        {"OK", [](KSGraphicsPluginWindow& w) { w.PushButton1()->click(); }, true},
        {"Cancel", [](KSGraphicsPluginWindow& w) { w.PushButton2()->click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shows that body ran at all. After WithDialog it points to a destroyed dialog, so it is
        // tested for null and not used.
        KSGraphicsPluginWindow* seen = nullptr;
        bool stayedWithTwo = false, stayedWithOne = false;
        WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
            seen = &dialog;
            KSGraphicsPluginCodeEditor* first = OpenEditor(dialog);
            KSGraphicsPluginCodeEditor* second = OpenEditor(dialog);
            ASSERT_TRUE(first && second && first != second);
            EXPECT_EQ(dialog.IsLocked, 2);
            prompter->AnswerMessage(MessageButton::Action);
            c.press(dialog);
            stayedWithTwo = dialog.isVisible();
            first->close();
            EXPECT_EQ(dialog.IsLocked, 1);
            prompter->AnswerMessage(MessageButton::Action);
            c.press(dialog);
            stayedWithOne = dialog.isVisible();
            second->close();
            EXPECT_EQ(dialog.IsLocked, 0);
            c.press(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.IsUserSelectOK, c.ok);
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(stayedWithTwo);
        EXPECT_TRUE(stayedWithOne) << "the second editor still holds the dialog";
        const QString locked = QStringLiteral("このプラグインのスクリプトは編集中です。先に編集ウインドウを閉じてください");
        // The boxes add up over the cases with two refusals in each: 2 after the first case and 4
        // after the second. The index comes from the address of c, which is why the loop must take
        // its cases by reference.
        EXPECT_EQ(Boxes().count(locked), 2 * int(&c - cases + 1));
    }
}

TEST_F(PluginCodeEditor, MenuCommandsOfTheEditorWindow) {
    WithDialog(nullptr, [&](KSGraphicsPluginWindow& dialog) {
        QPointer<KSGraphicsPluginCodeEditor> editor = OpenEditor(dialog);
        ASSERT_TRUE(editor);
        MenuWindow* menus = MenuWindow::Find(editor);
        ASSERT_TRUE(menus);
        for (const char* name : {"EditSelectAll", "FileClose", "FileSaveSeve"})
            EXPECT_TRUE(menus->Handlers.Has(QString::fromLatin1(name)));

        EXPECT_EQ(menus->Handlers.Run(QStringLiteral("EditSelectAll"), 0), true);
        // Lengths are compared because selectedText gives line breaks as U+2029 where toPlainText
        // gives newlines.
        EXPECT_EQ(editor->EFImp()->textCursor().selectedText().size(), editor->EFImp()->toPlainText().size());

        // Type drops the selection just made; otherwise the x would replace the whole script.
        Type(editor, QStringLiteral("x"));
        EXPECT_EQ(menus->Handlers.Run(QStringLiteral("FileSaveSeve"), 0), true);
        EXPECT_EQ(States(editor), QStringLiteral("A-"));
        EXPECT_TRUE(ReadAll(scriptPath).endsWith("x"));

        EXPECT_EQ(menus->Handlers.Run(QStringLiteral("FileClose"), 0), true);
        EXPECT_EQ(dialog.IsLocked, 0);
        EXPECT_TRUE(prompter->Messages().empty());
    });
}

} // namespace
} // namespace kavio::test
