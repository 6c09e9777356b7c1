// Quitting asks every window that holds unsaved work the question its own
// close asks, before any picture viewer closes and before any save: the
// scripting window with typed text, the plug-in script editor with changes
// its file has not got, the plug-in element editor with edited elements, the
// feedback and error-report windows with text typed and not yet sent.
// Cancel keeps the program, the windows and their work; Save writes as the
// window's Save does; Don't Save and Close let the quit go on. The quit key
// works in the script editor, which the menu bar's shortcut does not reach
// (its settings dialog is modal).
#include "ShellFixture.h"

#include "app/menus/Menu.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/PlanePrefs.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "reports/WinAppErrReport.h"
#include "reports/WinCommentReport.h"
#include "runtime/AppQuitting.h"
#include "runtime/menus/Menus.h"
#include "scripting/KavioScriptWindow.h"
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"
#include "scripting/plugins/KSGraphicsPluginSettingEditor.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <vector>

namespace kavio {
namespace {

using test::ShellTest;

class QuitQuestions : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        AppPref::InitAppPref();
        App()->PrIsInited = true;
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellTest::TearDown();
    }

    // Answers each question by its text; records the texts in order.
    void Answer(const std::map<QString, MessageButton>& answers) {
        prompter = std::make_shared<ScriptedPrompter>();
        scope.reset(); // the previous one restores its own first
        scope = std::make_unique<ModMessage::ScopedPrompter>(prompter);
        for (int i = 0; i < 8; ++i) {
            prompter->AnswerMessage([this, answers](const MessageRequest& m) {
                // Work started by an answer (a save) knows that the program quits.
                if (!AppQuitting::IsQuitting()) ++askedNotQuitting;
                const auto it = answers.find(m.message);
                return it == answers.end() ? MessageButton::None : it->second;
            });
        }
    }
    // A program that has not quit yet, its log cleared.
    void NextQuit() {
        ClearLog();
        exitCodes.clear();
        App()->ResetForTesting();
        App()->SetExit([this](int code) { exitCodes << code; });
        App()->PrIsInited = true;
    }
    // Whether the settings were saved (the quit went on).
    bool Saved() const { return Ran().contains(QStringLiteral("SaveAppPref")); }

    QTemporaryDir dir;
    int askedNotQuitting = 0;
    std::shared_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ModMessage::ScopedPrompter> scope;
};

TEST_F(QuitQuestions, TheScriptWindowAndTheScriptEditorAreAskedCancelKeepsTheirWork) {
    const QString scriptPath = dir.filePath(QStringLiteral("script.zbs"));
    const QString stored = QStringLiteral("FillRect 0,0,Width,Height\n");
    const QString script = MC::Msg_Script_CloseEdited_q();
    const QString editor = MC::Msg_Plugin_SaveBeforeClose_q();
    // The editor's buttons: Save (action), Don't Save (cancel), Cancel
    // (alternate); the script window's: Close (action), Cancel.
    struct Case {
        const char* what;
        bool typed, edited;
        MessageButton scriptAnswer, editorAnswer;
        QStringList asked;
        bool quits;
        bool fileSaved;
        bool key = false; // Ctrl+Q in the editor, else File > Quit
    };
    const Case cases[] = {
        {"Ctrl+Q in the editor, Save", false, true, MessageButton::None, MessageButton::Action, {editor}, true, true,
         true},
        {"the script window: Cancel", true, true, MessageButton::Cancel, MessageButton::None, {script}, false, false},
        {"Close, the editor: Cancel", true, true, MessageButton::Action, MessageButton::Alternate, {script, editor},
         false, false},
        {"Close, the editor: Save", true, true, MessageButton::Action, MessageButton::Action, {script, editor}, true, true},
        {"Close, the editor: Don't Save", true, true, MessageButton::Action, MessageButton::Cancel, {script, editor},
         true, false},
        {"nothing typed, the editor: Don't Save", false, true, MessageButton::None, MessageButton::Cancel, {editor},
         true, false},
        {"nothing typed or edited", false, false, MessageButton::None, MessageButton::None, {}, true, false},
    };
    Menus::ResetForTesting();
    Menu menu;
    Menus::SetMenuBar(&menu);
    App()->_ApplicationAddMenuHandlers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextQuit();
        ASSERT_TRUE(test::WriteAll(scriptPath, stored.toUtf8()));
        Answer({{script, c.scriptAnswer}, {editor, c.editorAnswer}});

        const QPointer<KavioScriptWindow> window = KavioScriptWindow::Shared();
        window->EditField1()->setPlainText(QString());
        if (c.typed) window->EditField1()->insertPlainText(QStringLiteral("KS_MsgBox(\"mine\")"));
        const QString text = window->EditField1()->toPlainText();

        KSGraphicsPluginWindow dialog;
        bool quit = false;
        const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& shown) {
            // Modal as the program shows it: the menu bar's keys do not
            // reach its editors.
            shown.hide();
            shown.setWindowModality(Qt::ApplicationModal);
            shown.show();
            shown.PBEdit()->click();
            QPointer<KSGraphicsPluginCodeEditor> code;
            for (QWidget* child : shown.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (auto* editor = dynamic_cast<KSGraphicsPluginCodeEditor*>(child)) code = editor;
            ASSERT_TRUE(code);
            if (c.edited) {
                code->EFImp()->moveCursor(QTextCursor::End);
                code->EFImp()->insertPlainText(QStringLiteral("' mine\n"));
            }
            if (c.key) {
                code->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(code));
                QTest::keyClick(code->EFImp(), Qt::Key_Q, Qt::ControlModifier);
                quit = !exitCodes.isEmpty();
            } else {
                // The script window in front: asked first.
                WindowList::BringToFront(window);
                quit = App()->RequestQuit();
            }
            if (!c.quits) {
                // Both windows as they were, with their work.
                ASSERT_TRUE(code);
                EXPECT_TRUE(code->isVisible());
                EXPECT_EQ(code->HoldsUnsavedWork(), c.edited);
            }
            if (code) code->PBSave()->setEnabled(false); // nothing more to ask at its close
            if (code) code->close();
        });
        dialog.InitWithScript(stored, QStringLiteral("Plug"), QString(), MPicMng::NewMPicture(20, 20, 32, 1, 1),
                              FolderItem(scriptPath));

        EXPECT_EQ(prompter->MessageTexts(), c.asked);
        EXPECT_EQ(askedNotQuitting, 0);
        // A cancelled quit: the program goes on.
        EXPECT_EQ(AppQuitting::IsQuitting(), c.quits);
        EXPECT_EQ(quit, c.quits);
        EXPECT_EQ(Saved(), c.quits);
        // As a vector: Qt compares an empty list by a memcmp of its null data.
        EXPECT_EQ(std::vector<int>(exitCodes.begin(), exitCodes.end()), c.quits ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(test::ReadAll(scriptPath).endsWith("' mine\n"), c.fileSaved);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->EditField1()->toPlainText(), text);
        EXPECT_EQ(window->HoldsUnsavedWork(), c.typed);
        window->EditField1()->document()->setModified(false);
        delete window;
    }
    Menus::ResetForTesting();
}

TEST_F(QuitQuestions, TheElementEditorAsksToSaveItsEditedElements) {
    const QString path = dir.filePath(QStringLiteral("pluginsetting.ppref"));
    const QByteArray document =
        "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[100]\n\n"
        "ScriptFile=[script.zbs]\nHasSetting=[True]\nPluginInfo=[Info]\n";
    struct Case {
        const char* what;
        bool edited;
        MessageButton answer; // Save, Don't Save (cancel), Cancel (alternate)
        bool asked, quits;
        const char* info;     // in the file afterwards
    };
    const Case cases[] = {
        {"Cancel", true, MessageButton::Alternate, true, false, "Info"},
        {"Save", true, MessageButton::Action, true, true, "Mine"},
        {"Don't Save", true, MessageButton::Cancel, true, true, "Info"},
        {"nothing edited", false, MessageButton::None, false, true, "Info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextQuit();
        ASSERT_TRUE(test::WriteAll(path, document));
        Answer({{MC::Msg_Plugin_SaveSettingsBeforeQuit_q(), c.answer}});
        bool quit = false;
        const KSGraphicsPluginSettingEditor::ScopedModalRunner runner([&](KSGraphicsPluginSettingEditor& e) {
            if (c.edited) e.EFInfo()->setText(QStringLiteral("Mine"));
            quit = App()->RequestQuit();
            // Saved, or still to save: the window stays until the quit ends it.
            EXPECT_EQ(e.HoldsUnsavedWork(), c.edited && c.answer != MessageButton::Action);
        });
        KSGraphicsPluginSettingEditor editor;
        editor.InitWithPPref(std::make_shared<PlanePrefs>(FolderItem(path)));
        EXPECT_EQ(prompter->Messages().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const MessageRequest m = prompter->Messages().front();
            EXPECT_EQ(m.action, MC::Save());
            EXPECT_EQ(m.cancel, MC::DontSave());
            EXPECT_EQ(m.alternate, MC::Cancel());
        }
        EXPECT_EQ(quit, c.quits);
        EXPECT_EQ(Saved(), c.quits);
        EXPECT_EQ(PlanePrefs(FolderItem(path)).GetPrefForKey(QStringLiteral("PluginInfo")), QString::fromUtf8(c.info));
        // Saved as Create saves: a new plug-in is kept by its maker.
        EXPECT_EQ(editor.UserSelectOk, c.answer == MessageButton::Action);
    }
}

// The feedback window and the error report hold text the user typed and
// has not sent: a quit (the menu's, a session's end, SIGTERM) asks first;
// Cancel keeps the window with the text, Quit gives it up.
TEST_F(QuitQuestions, TheReportWindowsAskForTextTypedAndNotSent) {
    const QString asked = MC::Msg_Report_QuitUnsent_q();
    struct Case {
        const char* what;
        bool feedback;          // the feedback window, else the error report
        const char* comment;
        const char* reply;      // the error report's reply address
        bool sendTicked;        // the error report's send box
        MessageButton answer;   // Quit (action) or Cancel
        bool asks, quits;
    };
    const Case cases[] = {
        {"feedback typed: Cancel", true, "It crashes when...", "", false, MessageButton::Cancel, true, false},
        {"feedback typed: Quit", true, "It crashes when...", "", false, MessageButton::Action, true, true},
        {"feedback: nothing typed", true, "", "", false, MessageButton::None, false, true},
        {"feedback: only spaces", true, " \n ", "", false, MessageButton::None, false, true},
        {"error report comment: Cancel", false, "I had just pasted", "", true, MessageButton::Cancel, true, false},
        {"error report reply address: Quit", false, "", "me@example.org", true, MessageButton::Action, true, true},
        {"error report not to be sent", false, "I had just pasted", "", false, MessageButton::None, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextQuit();
        Answer({{asked, c.answer}});
        std::unique_ptr<QDialog> window;
        QPlainTextEdit* comment = nullptr;
        if (c.feedback) {
            auto* feedback = new WinCommentReport();
            comment = feedback->EFComment();
            window.reset(feedback);
        } else {
            auto* report = new WinAppErrReport();
            report->CBSendReport()->setChecked(true);
            report->TFReply()->setText(QString::fromUtf8(c.reply));
            comment = report->EFComment();
            window.reset(report);
        }
        window->show();
        comment->setPlainText(QString::fromUtf8(c.comment));
        if (!c.feedback && !c.sendTicked) static_cast<WinAppErrReport*>(window.get())->CBSendReport()->setChecked(false);

        const bool quit = App()->RequestQuit();
        EXPECT_EQ(prompter->MessageTexts(), c.asks ? QStringList{asked} : QStringList{});
        if (c.asks) {
            const MessageRequest m = prompter->Messages().front();
            EXPECT_EQ(m.explanation, MC::Msg_Report_TypedLost());
            EXPECT_EQ(m.action, MC::Quit());
            EXPECT_EQ(m.cancel, MC::Cancel());
        }
        EXPECT_EQ(quit, c.quits);
        EXPECT_EQ(Saved(), c.quits);
        EXPECT_TRUE(window->isVisible()) << "asking closes no window";
        EXPECT_EQ(comment->toPlainText(), QString::fromUtf8(c.comment));
    }
}

} // namespace
} // namespace kavio
