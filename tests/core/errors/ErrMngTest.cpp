/*
 * Checks how an error is reported: a system-log line first, then a question to the user, then
 * perhaps a quit. The fixture swaps the log, the quit, the sleep and the dialog for recorders, and
 * its tests read the outcome from Lines(), Events() and the prompter's messages. Log lines and
 * hook calls share one event list, so order can be checked as well as content. LogError only logs,
 * while Error also asks, and only its exception form sleeps before quitting. An answer must be
 * given to the prompter before the call that will ask for it.
 */
#include "ErrorsFixture.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "support/TestSupport.h"

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kavio;
using kavio::test::SyslogLine;

namespace {

// Carriage return, the line separator in stack texts and in the explanation of a dialog.
const QString CR(QChar(13));

class ErrMngTest : public test::ErrorsFixture {};

} // namespace

// ---- System-log lines ---------------------------------------------------

TEST_F(ErrMngTest, LogErrorWritesInformationalLineAndErrorEntry) {
    struct Case {
        QString sender, message, line;
    } cases[] = {
        {"", "", "[err] sender=,msg="},
        {"TaskMng", "Err@Preview", "[err] sender=TaskMng,msg=Err@Preview"},
        {"WinTabFolderView.MDirList.DropObject", "ERROR@CreateItem --ツールバーフォルダが見つかりません",
         "[err] sender=WinTabFolderView.MDirList.DropObject,msg=ERROR@CreateItem --ツールバーフォルダが見つかりません"},
        // Separators inside the texts are written as they are.
        {"a,b", "x\ry", "[err] sender=a,b,msg=x\ry"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the captured lines pile up over the whole test.
        const size_t before = Lines().size();
        ErrMng::LogError(c.sender, c.message);
        ASSERT_EQ(Lines().size(), before + 1);
        EXPECT_EQ(Lines().back(), (SyslogLine{1006, c.line}));
        // Sender and message are joined by a bare comma. For the last case this gives "a,b,x\ry",
        // from which the sender could not be split off again, so LastSender() is checked on its
        // own.
        EXPECT_EQ(LogMng::LastErrLog(), c.sender + "," + c.message);
        EXPECT_EQ(LogMng::LastSender(), c.sender);
    }
    // Never a dialog, never a quit.
    EXPECT_TRUE(prompter_->Messages().empty());
    // Quit events read "quit:" plus the code, so this finds a quit with any code.
    EXPECT_FALSE(Events().join(' ').contains("quit"));
}

TEST_F(ErrMngTest, LogErrorWithExceptionUsesFullTypeNameAndMessage) {
    // The type name carries its "ErrMng." prefix, and the error number 3 does not appear in the
    // line.
    ErrMng::LogError("ArchiveService.NewObject", ErrMng::KavioException("x", 3));
    EXPECT_EQ(Lines().back().text, "[err] sender=ArchiveService.NewObject,msg=Exception:ErrMng.KavioException;x");

    ErrMng::LogError("S", KeyNotFoundException("k"));
    EXPECT_EQ(Lines().back().text, "[err] sender=S,msg=Exception:KeyNotFoundException;k");
    // With an empty message the semicolon still stands, with nothing after it.
    ErrMng::LogError("S", SafePropException());
    EXPECT_EQ(Lines().back().text, "[err] sender=S,msg=Exception:SafePropException;");
    // An exception that is not ours is named by its C++ type.
    ErrMng::LogError("S", std::runtime_error("disk"));
    EXPECT_EQ(Lines().back().text, "[err] sender=S,msg=Exception:std::runtime_error;disk");
    EXPECT_EQ(LogMng::LastErrLog(), "S,Exception:std::runtime_error;disk");
}

TEST_F(ErrMngTest, SyslogOfExceptionWritesMessageAndIndentedStack) {
    RuntimeException e("bad thing", 7);
    // Fixed frames replace any captured ones, so the whole text can be compared.
    e.SetStack({"Frame.One", "Frame.Two"});
    ErrMng::Syslog(1003, &e);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], (SyslogLine{1003, "bad thing" + CR + "stacktrace:" + CR + "  Frame.One" + CR + "  Frame.Two"}));

    // An empty stack: message, CR, "stacktrace:", CR and two spaces.
    e.SetStack({});
    ErrMng::Syslog(1003, &e);
    EXPECT_EQ(Lines()[1].text, "bad thing" + CR + "stacktrace:" + CR + "  ");

    // Nil writes nothing and raises nothing.
    EXPECT_NO_THROW(ErrMng::Syslog(1003, static_cast<const std::exception*>(nullptr)));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ErrMngTest, RaisedExceptionCarriesItsStack) {
    try {
        // No SetStack here: the frames are those the exception gathered itself. They differ from
        // build to build, so the checks look at their form and at one function name, not at the
        // full text.
        throw ErrMng::KavioException("raised", 0);
    } catch (const RuntimeException& e) {
        EXPECT_FALSE(e.Stack().isEmpty());
        ErrMng::Syslog(1003, &e);
    }
    const QStringList parts = Lines().at(0).text.split(CR);
    // Message, heading and at least one frame. The indexes below rely on it, hence ASSERT.
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts[0], "raised");
    EXPECT_EQ(parts[1], "stacktrace:");
    for (int i = 2; i < parts.size(); ++i) EXPECT_TRUE(parts[i].startsWith("  ")) << parts[i].toStdString();
    // The frames name their functions (demangled), not only addresses.
    EXPECT_TRUE(parts.join('\n').contains("RaisedExceptionCarriesItsStack")) << parts.join('\n').toStdString();
}

// Needs no fixture: the exceptions are built and inspected but never reported.
TEST(KavioException, KeepsItsCauseChain) {
    ErrMng::KavioException noCause("no cause", 1);
    EXPECT_EQ(noCause.Cause(), nullptr);
    EXPECT_EQ(noCause.ErrorNumber(), 1);

    // Declared outside both try blocks, so that it can be examined after the handlers have ended.
    std::unique_ptr<ErrMng::KavioException> outer;
    try {
        try {
            throw IOException("disk full", 28);
        } catch (const RuntimeException&) {
            // std::current_exception() yields the IOException only while this handler runs, so the
            // cause has to be captured here.
            throw ErrMng::KavioException("Cant create new picture: Width=10,Height=0,Depth=32", 0,
                                         std::current_exception());
        }
    } catch (const ErrMng::KavioException& e) {
        // The caught object is gone once this handler ends. The copy must therefore hold the cause
        // itself, or the checks below would read a destroyed IOException.
        outer = std::make_unique<ErrMng::KavioException>(e);
    }
    // The cause outlives the handlers that caught it, and keeps its own type.
    ASSERT_NE(outer->CauseAsRuntime(), nullptr);
    EXPECT_EQ(outer->CauseAsRuntime()->FullTypeName(), "IOException");
    EXPECT_EQ(outer->CauseAsRuntime()->Message(), "disk full");
    EXPECT_EQ(outer->CauseAsRuntime()->ErrorNumber(), 28);
    EXPECT_EQ(outer->FullTypeName(), "ErrMng.KavioException");

    // A foreign cause is kept, but is not a runtime exception.
    ErrMng::KavioException foreign("wrapped", 0, std::make_exception_ptr(std::logic_error("l")));
    // The next line dereferences the cause, so a null one has to stop the test here.
    ASSERT_NE(foreign.Cause(), nullptr);
    EXPECT_STREQ(foreign.Cause()->what(), "l");
    // std::logic_error is a std::exception, which is enough for Cause(), but it is no
    // RuntimeException, so this accessor gives null.
    EXPECT_EQ(foreign.CauseAsRuntime(), nullptr);
}

// ---- Error with a message -----------------------------------------------

TEST_F(ErrMngTest, ErrorContinueReturnsWithoutQuitting) {
    // The answer is a callback, so "dialog" is noted at the moment of asking and lands in the same
    // list as the log line. That is what lets Events() prove the order.
    prompter_->AnswerMessage([this](const MessageRequest&) {
        // The log line is written before the dialog shows.
        Note("dialog");
        return MessageButton::Cancel;
    });
    ErrMng::Error("broken");

    // Level 1003, where LogError writes the same "[err]" prefix at level 1006.
    EXPECT_EQ(Lines(), (std::vector<SyslogLine>{{1003, "[err] msg=broken"}}));
    EXPECT_EQ(Events(), (QStringList{"syslog:1003", "dialog"}));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    const MessageRequest r = prompter_->Messages()[0];
    EXPECT_EQ(r.message, MC::Msg_ErrMng_ExceptionMsg());
    // The general sentence is the message; the actual error text goes into the explanation, on its
    // own line after the heading.
    EXPECT_EQ(r.explanation, MC::ErrDetail_c() + CR + "broken");
    EXPECT_EQ(r.action, MC::Quit());
    EXPECT_EQ(r.cancel, MC::mContinue());
    // Without alternate text only the quit and continue buttons have a label.
    EXPECT_TRUE(r.alternate.isEmpty());
    EXPECT_EQ(r.kind, 3);
}

TEST_F(ErrMngTest, ErrorQuitAsksToQuitWithCodeZeroAtOnce) {
    // Action is the button labelled MC::Quit(), as the request in the test above shows.
    prompter_->AnswerMessage(MessageButton::Action);
    ErrMng::Error("broken");
    // No pause in the message form.
    EXPECT_EQ(Events(), (QStringList{"syslog:1003", "quit:0"}));
}

TEST_F(ErrMngTest, ErrorFromWorkerShowsDialogOnMainThreadWhileWorkerWaits) {
    // Atomic, because each is written on one thread and read on another while both run.
    std::atomic<bool> dialogOnMain{false}, finished{false};
    prompter_->AnswerMessage([&](const MessageRequest&) {
        dialogOnMain = MainThreadCallbackExecutor::IsMainThread();
        return MessageButton::Action;
    });
    std::thread worker([&] {
        ErrMng::Error("from worker");
        finished = true;
    });
    // The wait must come before join(). The dialog runs on this thread while the worker waits for
    // its answer, so a join() here first would leave the two threads waiting for each other.
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(dialogOnMain);
    EXPECT_EQ(Events(), (QStringList{"syslog:1003", "quit:0"}));
}

TEST_F(ErrMngTest, DialogThatCannotBeShownReportsItselfOnlyOnce) {
    // Every dialog fails: ErrMng::Error's question fails, its failure is
    // reported through ErrMng::Error, whose dialog fails again: that one is
    // only written to the system log.
    auto failing = [](const MessageRequest&) -> MessageButton { throw RuntimeException("no screen"); };
    // Two failing answers, one for each dialog of a single report; a third dialog would find no
    // answer left.
    for (int i = 0; i < 2; ++i) prompter_->AnswerMessage(failing);

    ErrMng::Error("first");

    // Two dialogs but three lines: the error itself, the failure of its dialog, and the failure of
    // the dialog that reported that failure.
    EXPECT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(Lines(), (std::vector<SyslogLine>{{1003, "[err] msg=first"},
                                                {1003, "[err] msg=ShowMsg:no screen"},
                                                {1003, "[err] msg=ShowMsg:no screen"}}));
    EXPECT_FALSE(Events().join(' ').contains("quit"));

    // The bound is per report: the next error shows its dialog again.
    prompter_->AnswerMessage(MessageButton::Cancel);
    ErrMng::Error("second");
    // The count runs on over the whole test: two from the first report and one from this.
    EXPECT_EQ(prompter_->Messages().size(), 3u);
    EXPECT_EQ(prompter_->Unanswered(), 0);
}

// ---- Error with an exception --------------------------------------------

TEST_F(ErrMngTest, ExceptionFormContinueAndQuit) {
    QStringList seen;
    // The fixture does not restore this hook, so the test keeps the old window and puts it back at
    // its end.
    auto old = ErrMng::SetExceptionWindow([&](const RuntimeException& e) {
        seen << e.FullTypeName() + ";" + e.Message();
        Note("report");
        // The window's answer decides what follows: true quits, false continues.
        return e.Message() == "quit me";
    });

    ErrMng::KavioException e("keep going", 0);
    e.SetStack({"A.B"});
    // The result is true for continue here and for quit below, so it does not tell which was
    // chosen.
    EXPECT_TRUE(ErrMng::Error(e));
    EXPECT_EQ(Lines().back(), (SyslogLine{1003, "keep going" + CR + "stacktrace:" + CR + "  A.B"}));
    // Continue: no sleep, no quit.
    EXPECT_EQ(Events(), (QStringList{"syslog:1003", "report"}));

    // Returns even after a quit, since the fixture's hook only records the code.
    EXPECT_TRUE(ErrMng::Error(ErrMng::KavioException("quit me", 0)));
    // Quit: the report, then 1000 ms of sleep, then the quit with code 0.
    EXPECT_EQ(Events().mid(2), (QStringList{"syslog:1003", "report", "sleep:1000", "quit:0"}));
    // The window receives the exception with its full type name intact, not just its text.
    EXPECT_EQ(seen, (QStringList{"ErrMng.KavioException;keep going", "ErrMng.KavioException;quit me"}));
    ErrMng::SetExceptionWindow(old);
}

TEST_F(ErrMngTest, ExceptionFormShowsStopDialogUntilReportWindowExists) {
    prompter_->AnswerMessage(MessageButton::Action);
    // With no report window set, the question goes to the prompter. Quitting still sleeps first,
    // unlike the form that takes a plain message.
    EXPECT_TRUE(ErrMng::Error(ErrMng::KavioException("x", 0)));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    const MessageRequest r = prompter_->Messages()[0];
    EXPECT_EQ(r.message, MC::Msg_ErrMng_ExceptionMsg());
    // The same "Exception:type;message" text that LogError writes, without the stack, which goes
    // to the system log.
    EXPECT_EQ(r.explanation, MC::ErrDetail_c() + CR + "Exception:ErrMng.KavioException;x");
    EXPECT_EQ(r.action, MC::Quit());
    EXPECT_EQ(r.cancel, MC::mContinue());
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(Events(), (QStringList{"syslog:1003", "sleep:1000", "quit:0"}));
}

TEST_F(ErrMngTest, ExceptionFormFromWorkerReportsOnMainAndSleepsOnWorker) {
    std::atomic<bool> reportOnMain{false}, finished{false};
    // Not atomic: the worker writes it and this thread reads it only after join(), which orders
    // the two. The same holds for workerId, whereas finished is polled while the worker runs.
    std::thread::id sleeper;
    const auto workerDone = [&] { return finished.load(); };
    auto oldWindow = ErrMng::SetExceptionWindow([&](const RuntimeException&) {
        reportOnMain = MainThreadCallbackExecutor::IsMainThread();
        return true;
    });
    // Replaces the fixture's recorder, so no "sleep" event appears in this test.
    auto oldSleep = ErrMng::SetSleepHook([&](int) { sleeper = std::this_thread::get_id(); });
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        ErrMng::Error(SafePropException());
        finished = true;
    });
    EXPECT_TRUE(test::WaitUntil(workerDone));
    worker.join();
    EXPECT_TRUE(reportOnMain);
    // The pause before a quit is spent on the thread that reported the error, so it does not hold
    // up the main thread.
    EXPECT_EQ(sleeper, workerId);
    ErrMng::SetSleepHook(oldSleep);
    ErrMng::SetExceptionWindow(oldWindow);
}

// ---- The application object's guard ---------------------------------------

TEST_F(ErrMngTest, GuardHandsEscapingExceptionsToTheReport) {
    QStringList reports;
    auto old = ErrMng::SetExceptionWindow([&](const RuntimeException& e) {
        reports << e.FullTypeName() + ";" + e.Message();
        return false;
    });

    // Without an exception the function's own result comes back and nothing is reported. Each
    // exception below turns the result into false.
    EXPECT_TRUE(ErrMng::RunGuarded([] { return true; }));
    EXPECT_FALSE(ErrMng::RunGuarded([]() -> bool { throw OutOfBoundsException("index 9"); }));
    // The window takes a RuntimeException, so a foreign exception arrives converted, under its C++
    // type name and with its what() text. The thrown int has neither and gets a fixed text.
    EXPECT_FALSE(ErrMng::RunGuarded([]() -> bool { throw std::out_of_range("at"); }));
    EXPECT_FALSE(ErrMng::RunGuarded([]() -> bool { throw 42; }));
    EXPECT_EQ(reports, (QStringList{"OutOfBoundsException;index 9", "std::out_of_range;at",
                                    "RuntimeException;An exception of unknown type"}));
    // A foreign exception has no stack of its own.
    EXPECT_EQ(Lines()[1].text, "at" + CR + "stacktrace:" + CR + "  ");

    // When the report itself fails, nothing escapes either.
    ErrMng::SetExceptionWindow([](const RuntimeException&) -> bool { throw RuntimeException("report broke"); });
    // The window now throws as well, so the guard has to stop a second exception raised while it
    // handles the first.
    EXPECT_FALSE(ErrMng::RunGuarded([]() -> bool { throw RuntimeException("first"); }));
    EXPECT_EQ(Lines().back(), (SyslogLine{1003, "[err] msg=Failed to report an exception:report broke"}));
    // Still the window from before the test, because the second SetExceptionWindow call did not
    // overwrite this variable.
    ErrMng::SetExceptionWindow(old);
}
