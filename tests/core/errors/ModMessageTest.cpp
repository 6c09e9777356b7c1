/*
 * Drives the message and input dialogs behind ModMessage, partly as real Qt windows and partly
 * through the fixture's scripted prompter. A real dialog blocks its caller, so a test first arms
 * OnModal and then makes the call: the armed timer fires inside the dialog's own event loop, reads
 * the window into the test's locals and presses something, and once the call has returned the
 * locals are compared. The scripted tests queue their answers on prompter_ before the call
 * instead. They cover equal captions, a prompter that throws and a question asked from a worker
 * thread.
 */
#include "ErrorsFixture.h"

#include "core/errors/WinAsk.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "support/HostileText.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <atomic>
#include <thread>

using namespace kavio;

namespace {

// Runs act on the first modal window that shows (the dialog under test).
void OnModal(std::function<void(QWidget*)> act) {
    // Has to be armed before the blocking call, which leaves no later moment to reach its window.
    // The call does not return until the dialog is closed, so act may capture the test's locals by
    // reference.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Stopped before act runs: act may process events, and another tick would then act on the
        // same window twice. The timer goes by deleteLater because the lambda now running belongs
        // to its connection, and deleting it here would destroy the lambda under way.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Sorted because the order of the buttons in a message box depends on the platform's layout.
// Callers sort their expected captions the same way before comparing.
QStringList VisibleButtons(QMessageBox* box) {
    QStringList out;
    for (QAbstractButton* b : box->buttons()) out << b->text();
    out.sort();
    return out;
}

// Presses the button with this caption; occurrence counts from 0 among buttons that share it, so 1
// means the second one.
void Click(QMessageBox* box, const QString& caption, int occurrence = 0) {
    for (QAbstractButton* b : box->buttons()) {
        // The count goes down only on a caption that matches, since && skips the right side
        // otherwise.
        if (b->text() == caption && occurrence-- == 0) {
            b->click();
            return;
        }
    }
    // With no such button the box is still closed, or the call under test would wait in its event
    // loop for ever and the failure would never be reported.
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
}

// The Qt dialogs themselves (the fixture's scripted prompter is replaced).
class QtDialogTest : public test::ErrorsFixture {
protected:
    void SetUp() override {
        ErrorsFixture::SetUp();
        // Set after the fixture's own SetUp, so that the Qt prompter is the one in place when the
        // test body starts.
        ModMessage::SetPrompter(QtPrompter());
    }
};

class ModMessageTest : public test::ErrorsFixture {};

} // namespace

TEST_F(QtDialogTest, MessageDialogKindsChooseTheIcon) {
    struct Case {
        int kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {0, QMessageBox::NoIcon},      {1, QMessageBox::Information}, {2, QMessageBox::Warning},
        {3, QMessageBox::Critical},    {4, QMessageBox::Question},    {-1, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        // Starts at a value the NoIcon rows do not expect, so they cannot pass without the
        // callback having run. For kind 4, which does expect it, the title and texts below show
        // that the box was read.
        QMessageBox::Icon icon = QMessageBox::Question;
        QString title, text, info;
        OnModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            info = box->informativeText();
            Click(box, "OK");
        });
        EXPECT_TRUE(ModMessage::Msg_ShowMessage("message", "explanation", "OK", "", c.kind));
        EXPECT_EQ(icon, c.icon) << "kind " << c.kind;
        EXPECT_EQ(title, MC::Kavio());
        EXPECT_EQ(text, "message");
        EXPECT_EQ(info, "explanation");
    }
}

// The captions found in the box are checked along with the answer, so a hidden cancel button and a
// wrong result fail separately.
TEST_F(QtDialogTest, ShowMessageAnswersTrueOnlyForTheActionButton) {
    struct Case {
        QString cancel;
        QString press;
        QStringList buttons;
        bool result;
    } cases[] = {
        {"キャンセル", "OK", {"OK", "キャンセル"}, true},
        {"キャンセル", "キャンセル", {"OK", "キャンセル"}, false},
        {"", "OK", {"OK"}, true}, // an empty cancel caption hides the button
    };
    for (const Case& c : cases) {
        QStringList buttons;
        OnModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            buttons = VisibleButtons(box);
            Click(box, c.press);
        });
        EXPECT_EQ(ModMessage::Msg_ShowMessage("q", "", "OK", c.cancel, 2), c.result) << c.press.toStdString();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }

    // Escape is the cancel button.
    OnModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(ModMessage::Msg_ShowMessage("q", "", "OK", "Cancel", 2));
    // Return is the action button.
    OnModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_TRUE(ModMessage::Msg_ShowMessage("q", "", "OK", "Cancel", 2));
}

// Asks the same question through both forms: Msg_ShowMessage_3 answers with the caption of the
// pressed button, Msg_ShowMessage_3_Button with its role. An empty cancel or alternate caption
// leaves that button out, so the last row has "Save" alone.
TEST_F(QtDialogTest, ThreeButtonMessageAnswersByCaptionOrByButton) {
    struct Case {
        QString cancel, alternate, press;
        int occurrence;
        QStringList buttons;
        QString caption;
        MessageButton button;
    } cases[] = {
        {"Cancel", "Don't Save", "Save", 0, {"Cancel", "Don't Save", "Save"}, "Save", MessageButton::Action},
        {"Cancel", "Don't Save", "Cancel", 0, {"Cancel", "Don't Save", "Save"}, "Cancel", MessageButton::Cancel},
        {"Cancel", "Don't Save", "Don't Save", 0, {"Cancel", "Don't Save", "Save"}, "Don't Save",
         MessageButton::Alternate},
        {"Cancel", "", "Cancel", 0, {"Cancel", "Save"}, "Cancel", MessageButton::Cancel},
        {"", "", "Save", 0, {"Save"}, "Save", MessageButton::Action},
    };
    for (const Case& c : cases) {
        QStringList buttons;
        OnModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            buttons = VisibleButtons(box);
            Click(box, c.press);
        });
        EXPECT_EQ(ModMessage::Msg_ShowMessage_3("m", "e", "Save", c.cancel, c.alternate, 2), c.caption);
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);

        // The first press closed its box and used up its OnModal, so the second call needs one of
        // its own.
        OnModal([&](QWidget* w) { Click(qobject_cast<QMessageBox*>(w), c.press); });
        EXPECT_EQ(ModMessage::Msg_ShowMessage_3_Button("m", "e", "Save", c.cancel, c.alternate, 2), c.button);
    }
}

// A message names files and quotes scripts and servers: whatever those
// hold, the box shows it as written, in its text, its explanation and its
// title, draws no picture a text points at and makes no link a click
// would open.
TEST_F(QtDialogTest, OutsideTextShowsAsWrittenAndOpensNothing) {
    // Lives across all the cases, so that the links opened by any of them are still on record for
    // the check after the loop.
    test::HostileText hostile;
    for (const test::HostileText::Case& c : hostile.Cases()) {
        SCOPED_TRACE(c.label);
        QString title;
        QStringList shown;
        bool drawn = false;
        OnModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Read from the native window rather than from windowTitle(), which returns the string
            // as it was set. The window's title is what is left after Qt has handled its "[*]"
            // placeholder.
            title = box->windowHandle() ? box->windowHandle()->title() : QString();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // The label that carries the icon has no text and is passed over; what remains has
                // to be the message and then the explanation, in that order.
                if (label->text().isEmpty()) continue;
                shown << label->text();
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            }
            // Looked at before the clicks, which might change what the box shows.
            drawn = hostile.MarkDrawn(box);
            hostile.ClickEverywhere(box);
            Click(box, "OK");
        });
        MessageRequest request;
        // The carriage return puts a line break before the hostile text, and the label has to keep
        // it unchanged.
        request.message = QStringLiteral("Move to Trash failed.\r") + c.text;
        request.explanation = c.text;
        // Qt takes "[*]" in a window title for the place of its modified mark and removes it. With
        // it at the end of each title, the comparison below notices when the title is not shown
        // literally.
        request.title = c.text + QStringLiteral(" [*]");
        request.action = QStringLiteral("OK");
        // Asks the prompter directly, with a request that carries its own title.
        EXPECT_EQ(QtPrompter()->ShowMessage(request), MessageButton::Action);
        EXPECT_EQ(shown, QStringList({request.message, request.explanation}));
        // A title is one line: a break in it shows as its mark.
        EXPECT_EQ(title.toStdString(), PlainText::OneLine(request.title).toStdString());
        EXPECT_FALSE(drawn);
    }
    // The streamed part is evaluated on failure only, so first() is not called on an empty list.
    EXPECT_TRUE(hostile.Opened().isEmpty()) << hostile.Opened().first().toString().toStdString();
}

// The action and the alternate button share the caption "Same". The button form still tells them
// apart, while the caption form gives "Same" for either.
TEST_F(ModMessageTest, EqualCaptionsAreToldApartByButton) {
    prompter_->AnswerMessage(MessageButton::Alternate);
    prompter_->AnswerMessage(MessageButton::Action);
    EXPECT_EQ(ModMessage::Msg_ShowMessage_3_Button("m", "", "Same", "Cancel", "Same", 2), MessageButton::Alternate);
    EXPECT_EQ(ModMessage::Msg_ShowMessage_3_Button("m", "", "Same", "Cancel", "Same", 2), MessageButton::Action);
    // The caption form stays as callers know it.
    prompter_->AnswerMessage(MessageButton::Alternate);
    EXPECT_EQ(ModMessage::Msg_ShowMessage_3("m", "", "Same", "Cancel", "Same", 2), "Same");
}

TEST_F(ModMessageTest, FailingDialogIsReportedAndGivesTheNeutralAnswer) {
    auto failing = [](const MessageRequest&) -> MessageButton { throw IOException("no display"); };
    // Answers are used in the order they are queued: the first makes the dialog itself throw, the
    // second serves the question that reporting the error asks.
    prompter_->AnswerMessage(failing);
    prompter_->AnswerMessage(MessageButton::Cancel); // ErrMng::Error's own question: continue
    EXPECT_FALSE(ModMessage::Msg_ShowMessage("m", "", "OK", "", 1));
    EXPECT_EQ(Lines().back(), (test::SyslogLine{1003, "[err] msg=ShowMsg:no display"}));

    prompter_->AnswerMessage(failing);
    prompter_->AnswerMessage(MessageButton::Cancel);
    EXPECT_EQ(ModMessage::Msg_ShowMessage_3("m", "", "A", "B", "C", 1), "");
    EXPECT_EQ(Lines().back(), (test::SyslogLine{1003, "[err] msg=ShowMsg_3:no display"}));
    // Two calls with two questions each, the failing dialog and then the error's own, make 4.
    // Nothing pending means that both error questions were really asked.
    EXPECT_EQ(prompter_->Messages().size(), 4u);
    EXPECT_EQ(prompter_->Pending(), 0);
}

// The scripted answer notes which thread it runs on and appends "0" to the default, so "64" comes
// back to the worker as "640".
TEST_F(ModMessageTest, WorkerAsksOnTheMainThread) {
    std::atomic<bool> onMain{false}, finished{false};
    prompter_->AnswerInput([&](const InputRequest& r) {
        onMain = MainThreadCallbackExecutor::IsMainThread();
        return InputAnswer{true, r.defaultValue + "0"};
    });
    QString answer;
    std::thread worker([&] {
        answer = ModMessage::Msg_GetUserInputValue("64", "Size", "px", nullptr);
        finished = true;
    });
    // The main thread has to be free to answer, so the flag is awaited before the join; joining at
    // once would block the very thread the worker waits for. After the join, answer can be read
    // without a lock.
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answer, "640");
}

// ---- The input window ---------------------------------------------------

TEST_F(QtDialogTest, InputDialogOkAndCancel) {
    struct Case {
        const char* name;
        std::function<void(WinAsk*)> act;
        QString result;
    } cases[] = {
        {"Return with the default selected", [](WinAsk* w) { QTest::keyClick(w->EF1(), Qt::Key_Return); }, "128"},
        {"typing replaces the selected default",
         [](WinAsk* w) {
             QTest::keyClicks(w->EF1(), "640");
             w->PushButton1()->click();
         },
         "640"},
        {"cancel button", [](WinAsk* w) { w->PushButton2()->click(); }, ""},
        {"escape", [](WinAsk* w) { QTest::keyClick(w->EF1(), Qt::Key_Escape); }, ""},
        {"OK after clearing the field",
         [](WinAsk* w) {
             w->EF1()->clear();
             w->PushButton1()->click();
         },
         ""},
    };
    for (const Case& c : cases) {
        // Copied out inside the callback, because the window is closed by the time the call
        // returns.
        QString prompt, unit, title, selected;
        Qt::WindowModality modality = Qt::NonModal;
        OnModal([&](QWidget* widget) {
            auto* w = qobject_cast<WinAsk*>(widget);
            ASSERT_NE(w, nullptr);
            prompt = w->STMsg1()->text();
            unit = w->STMsg2()->text();
            title = w->windowTitle();
            selected = w->EF1()->selectedText();
            modality = w->windowModality();
            c.act(w);
        });
        EXPECT_EQ(ModMessage::Msg_GetUserInputValue("128", "幅", "", nullptr), c.result) << c.name;
        EXPECT_EQ(prompt, "幅");
        EXPECT_EQ(unit, ""); // the layout's "%" never shows
        EXPECT_EQ(title, MC::EnterValue());
        EXPECT_EQ(selected, "128");
        EXPECT_EQ(modality, Qt::ApplicationModal);
    }
}

// With a parent the dialog blocks that window alone (WindowModal); without one, as in the test
// above, it blocks the whole application.
TEST_F(QtDialogTest, InputDialogWithParentIsASheetAndClosesAfterwards) {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QWidget* shownParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPointer<WinAsk> first;
    // A QPointer is null before it is set as well as after its object is destroyed. This flag
    // shows that there was a window, so that the null at the end means it is gone.
    bool seen = false;
    OnModal([&](QWidget* widget) {
        auto* w = qobject_cast<WinAsk*>(widget);
        first = w;
        seen = true;
        shownParent = w->parentWidget();
        modality = w->windowModality();
        EXPECT_EQ(w->STMsg2()->text(), "px");
        w->PushButton1()->click();
    });
    EXPECT_EQ(ModMessage::Msg_GetUserInputValue("10", "Size", "px", &parent), "10");
    EXPECT_EQ(shownParent, &parent);
    EXPECT_EQ(modality, Qt::WindowModal);

    // The window was closed: the next question gets a new one.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(first.isNull());
}
