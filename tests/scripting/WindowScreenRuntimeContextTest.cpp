// The window, screen and runtime contexts: neutral results without a target,
// the assignment forms beside the calls, closing and retargeting (the
// scripting window included), native handles, screens over fixed screens
// and the runtime's statistics through their source.
#include "ScriptingFixture.h"

#include "runtime/menus/MenuWindow.h"
#include "scripting/KSRuntimeContext.h"
#include "scripting/KavioScriptWindow.h"
#include "support/ScopedScreens.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <functional>

namespace kavio::test {
namespace {

// Fixture for the Window, Screen and Runtime contexts. Tests open plain windows through NewWindow,
// run a source against a named context, and compare the printed text or the widgets. Windows made
// here belong to the fixture, which deletes the surviving ones in TearDown.
class ContextTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        WindowList::Install();
    }
    // Windows go before the base TearDown, while the scripted prompter is still in place. An entry
    // is null if its widget has already been destroyed, so nothing is deleted twice.
    void TearDown() override {
        for (const QPointer<QWidget>& w : windows)
            if (w) delete w.data();
        // Shared() hands back a living instance with its text, so one left over would carry its
        // state into the next test.
        if (KavioScriptWindow* sw = KavioScriptWindow::Instance()) delete sw;
        ScriptingTest::TearDown();
    }
    // Opens a parentless window in front of all earlier ones, so the last one made is the scripts'
    // first target. The geometry (100, 100, 300, 200) is the starting point of the rectangles and
    // widths the tests expect. The caller must not delete the result.
    QWidget* NewWindow(const QString& title) {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setWindowTitle(title);
        w->setGeometry(100, 100, 300, 200);
        w->show();
        w->activateWindow();
        // The order is set explicitly, so it does not hang on whether the platform grants the
        // activation asked for above.
        WindowList::BringToFront(w);
        windows.push_back(w);
        return w;
    }
    // Delivers pending deleteLater calls at once, for all objects. The tests do not return to an
    // event loop of their own, so without this a window closed with a deferred delete would still
    // exist when they check for it.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::vector<QPointer<QWidget>> windows;
};

TEST_F(ContextTest, AWindowContextWithoutAWindowIsNeutral) {
    ASSERT_TRUE(WindowList::FrontToBack().isEmpty());
    const ScriptRunResult run = RunScript(
        "Close\rWidth = 10\rSetTop(5)\rTitle = \"t\"\rFullScreen = True\r"
        "Print Str(Width) + Str(Height) + Str(Left) + Str(Top) + \"|\" + Title + \"|\" + Str(FullScreen) + \"|\" + "
        "Str(Str(BackColor) = Str(RGB(0, 0, 0))) + \"|\" + Str(MacWindowPtr) + Str(Frame) + Str(CloseBox) + Str(Window_Count)",
        QStringLiteral("Window"));
    // Setting properties and closing without a target is no script error.
    EXPECT_FALSE(run.failed);
    // The four zeros are Width, Height, Left and Top; then come an empty title, FullScreen as
    // False and a black BackColor as True. The tail 00False0 is MacWindowPtr, Frame, CloseBox and
    // Window_Count.
    EXPECT_EQ(run.result, QStringLiteral("0000||False|True|00False0"));
}

// Width and Top are set by assignment and by a call alike; Left and Height
// by assignment only.
TEST_F(ContextTest, AssignmentsAndCallsSetTheFrontWindow) {
    // The back window is the control: its geometry must stay the same through every case.
    QWidget* back = NewWindow(QStringLiteral("back"));
    QWidget* front = NewWindow(QStringLiteral("front"));
    ASSERT_EQ(WindowList::FrontWindow(), front);
    const struct {
        const char* source;
        QRect geometry;
    } cases[] = {
        {"Width = 500", QRect(100, 100, 500, 200)},
        {"SetWidth(450)", QRect(100, 100, 450, 200)},
        {"Top = 40", QRect(100, 40, 300, 200)},
        {"SetTop(41)", QRect(100, 41, 300, 200)},
        {"Left = 7", QRect(7, 100, 300, 200)},
        {"Height = 120", QRect(100, 100, 300, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Each case starts from the same rectangle, so its expected one differs in a single value
        // and the cases do not depend on their order.
        front->setGeometry(100, 100, 300, 200);
        EXPECT_FALSE(RunScript(QString::fromUtf8(c.source), QStringLiteral("Window")).failed);
        EXPECT_EQ(front->geometry(), c.geometry);
        EXPECT_EQ(back->geometry(), QRect(100, 100, 300, 200));
    }
    // The last case changed only the height, so the width read here is still 300.
    EXPECT_EQ(RunScript("Title = \"renamed\"\rPrint Title + \"|\" + Str(Width) + \"|\" + Str(CloseBox)", QStringLiteral("Window")).result,
              QStringLiteral("renamed|300|True"));
    EXPECT_EQ(front->windowTitle(), QStringLiteral("renamed"));
}

// Front to back the windows are three, two, one. Index Window_Count - 1 = 2 picks "one" and its
// handle is kept in h; after a move to index 0 the handle leads back to "one", and selecting the
// target's own handle changes nothing. Handle 0 and index 3, one past the end, each leave no
// target: an empty title and width 0, which gives the two final "0" parts.
TEST_F(ContextTest, ChoosingAWindowByPlaceAndByHandle) {
    NewWindow(QStringLiteral("one"));
    NewWindow(QStringLiteral("two"));
    NewWindow(QStringLiteral("three"));
    EXPECT_EQ(RunScript("Dim s As String\r"
                        "Window_SelectAtIndex(Window_Count - 1)\rs = Title\r"
                        "Dim h As Integer\rh = MacWindowPtr\r"
                        "Window_SelectAtIndex(0)\rWindow_SelectByMacWindowPtr(h)\rs = s + \"|\" + Title\r"
                        "Window_SelectByMacWindowPtr(MacWindowPtr)\rs = s + \"|\" + Title\r"
                        "Window_SelectByMacWindowPtr(0)\rs = s + \"|\" + Title + Str(Width)\r"
                        "Window_SelectAtIndex(Window_Count)\rPrint s + \"|\" + Title + Str(Width)",
                        QStringLiteral("Window"))
                  .result,
              QStringLiteral("one|one|one|0|0"));
}

// Close closes the target and takes the window now in front; with the last
// one gone the context has none.
TEST_F(ContextTest, CloseRetargetsTheFrontWindow) {
    QWidget* back = NewWindow(QStringLiteral("back"));
    QWidget* front = NewWindow(QStringLiteral("front"));
    EXPECT_EQ(RunScript("Close\rPrint Title", QStringLiteral("Window")).result, QStringLiteral("back"));
    // NewWindow does not set WA_DeleteOnClose, so a closed window is only hidden and the pointer
    // can still be read.
    EXPECT_FALSE(front->isVisible());
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(RunScript("Close\rPrint \"[\" + Title + \"]\" + Str(Window_Count)", QStringLiteral("Window")).result,
              QStringLiteral("[]0"));
    EXPECT_FALSE(back->isVisible());
}

// A Window script run from the scripting window closes that very window: it
// goes once the Run handler has returned, and the script goes on with the
// window behind it.
TEST_F(ContextTest, AScriptClosesTheScriptingWindowItRunsFrom) {
    QWidget* other = NewWindow(QStringLiteral("other"));
    QPointer<KavioScriptWindow> window = KavioScriptWindow::Shared();
    window->activateWindow();
    WindowList::BringToFront(window);
    // The entry is chosen before the text is set, because the entry's change handler replaces the
    // text.
    window->PopupMenu1()->setCurrentIndex(3);
    window->EditField1()->setPlainText(QStringLiteral("KS_MsgBox(Title)\nClose\nKS_MsgBox(Title)\nTitle = \"after\""));
    window->PushButton1()->click();
    // The same Title expression names the scripting window before Close and the window behind it
    // afterwards.
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("KavioZBScript"), QStringLiteral("other")}));
    EXPECT_EQ(other->windowTitle(), QStringLiteral("after"));
    FlushDeletes();
    EXPECT_FALSE(window);
    EXPECT_EQ(KavioScriptWindow::Instance(), nullptr);
}

TEST_F(ContextTest, ScreensByIndex) {
    // Each screen is its full rectangle, its available rectangle and its depth. The second lies
    // right of the first and above it, so a negative top is covered too.
    ScopedScreens screens({Screens::Screen{{0, 0, 1440, 900}, {0, 23, 1440, 877}, 24},
                           Screens::Screen{{1440, -100, 1024, 768}, {1440, -100, 1024, 740}, 30}});
    const char* readers = "Str(Left) + \",\" + Str(Top) + \",\" + Str(Width) + \",\" + Str(Height) + \"/\" + "
                          "Str(AvailableLeft) + \",\" + Str(AvailableTop) + \",\" + Str(AvailableWidth) + \",\" + "
                          "Str(AvailableHeight) + \"/\" + Str(Depth)";
    // Each %1 is replaced by the same reader expression, giving four readings: the screen a fresh
    // context starts with, index 1, index 2 (past the end, so all zeros) and index 0, which equals
    // the first reading.
    EXPECT_EQ(RunScript(QStringLiteral("Dim s As String\rs = Str(Screen_Count) + \"|\" + %1\r"
                                       "Screen_SelectAtIndex(1)\rs = s + \"|\" + %1\r"
                                       "Screen_SelectAtIndex(2)\rs = s + \"|\" + %1\r"
                                       "Screen_SelectAtIndex(0)\rPrint s + \"|\" + %1")
                            .arg(QString::fromUtf8(readers)),
                        QStringLiteral("Screen"))
                  .result,
              QStringLiteral("2|0,0,1440,900/0,23,1440,877/24|1440,-100,1024,768/1440,-100,1024,740/30|"
                             "0,0,0,0/0,0,0,0/0|0,0,1440,900/0,23,1440,877/24"));
}

TEST_F(ContextTest, TheRuntimeContextWalksTheStatistics) {
    const char* walk = "Dim i As Integer\rDim s As String\rs = Str(ObjectCount) + \":\"\r"
                       "For i = 0 To ObjectCount - 1\r  s = s + ObjectClass(i) + \"/\" + Str(ObjectRefs(i)) + \"/\" + Str(ObjectID(i)) + \" \"\rNext\r"
                       "Print s + Str(MemoryUsed)";
    // Without a source (start-up, which ScriptingSetup::Install stands for
    // in other tests, sets the program's own).
    KSRuntimeContext::SetStatsSource(nullptr);
    // With a count of 0 the loop runs from 0 to -1 and makes no pass, leaving "0:" followed by a
    // memory figure of 0.
    EXPECT_EQ(RunScript(QString::fromUtf8(walk), QStringLiteral("Runtime")).result, QStringLiteral("0:0"));

    auto stats = std::make_shared<KSRuntimeContext::StatsSource>();
    const QStringList classes{QStringLiteral("KavioFile"), QStringLiteral("Picture")};
    // This function and the next hold classes by reference, so the source must be taken out again
    // before the test returns.
    stats->count = [&] { return int64_t(classes.size()); };
    stats->className = [&](int64_t i) { return i >= 0 && i < classes.size() ? classes[i] : QString(); };
    stats->references = [](int64_t i) { return i + 1; };
    stats->identifier = [](int64_t i) { return 100 + i; };
    stats->memoryUsed = [] { return int64_t(4096); };
    KSRuntimeContext::SetStatsSource(stats);
    // Index 0 gives references 0 + 1 and identifier 100 + 0, index 1 gives 2 and 101; each entry
    // ends in a space, and the 4096 follows.
    EXPECT_EQ(RunScript(QString::fromUtf8(walk), QStringLiteral("Runtime")).result,
              QStringLiteral("2:KavioFile/1/100 Picture/2/101 4096"));
    KSRuntimeContext::SetStatsSource(nullptr);
}

// The scripting window: one instance; the entries load a sample or empty the
// text; Clear keeps the entry; Run hands the entry's name and the text over;
// closed and opened again it starts afresh.
TEST_F(ContextTest, TheScriptingWindow) {
    ScopedScreens screens({ScopedScreens::kLaptop, ScopedScreens::kLaptop});
    KavioScriptWindow* window = KavioScriptWindow::Shared();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KavioZBScript"));
    EXPECT_EQ(window->size(), QSize(607, 514));
    // The first label's text ends before the pop-up beside it begins.
    EXPECT_LE(QFontMetrics(window->StaticText1()->font()).horizontalAdvance(window->StaticText1()->text()),
              window->PopupMenu1()->x() - window->StaticText1()->x());
    const QString folderSample = KavioScriptWindow::FolderViewerSample();
    // The counts pin the sample texts: adding or removing a line in a sample means changing the
    // number here.
    EXPECT_EQ(folderSample.count(QLatin1Char('\r')), 15);
    EXPECT_EQ(KavioScriptWindow::GraphicsSample().count(QLatin1Char('\r')), 53);
    // The edit field returns line feeds while the samples use carriage returns, so they are
    // converted before comparing. The window variable is captured by reference, so after it is
    // reassigned below this reads the new window.
    const auto text = [&] { return window->EditField1()->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r')); };
    EXPECT_EQ(window->PopupMenu1()->currentText(), QStringLiteral("FolderViewer"));
    EXPECT_EQ(text(), folderSample);

    window->EditField1()->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(KavioScriptWindow::Shared(), window);
    EXPECT_EQ(text(), QStringLiteral("typed"));

    for (int i = 0; i < window->PopupMenu1()->count(); ++i) {
        SCOPED_TRACE(i);
        window->PopupMenu1()->setCurrentIndex(i);
        // The handler is called directly, so the check does not rest on a change of index made in
        // code reaching it.
        window->PopupMenu1_Change(i);
        EXPECT_EQ(text(), i == 0 ? folderSample : i == 1 ? KavioScriptWindow::GraphicsSample() : QString());
    }
    EXPECT_EQ(window->PopupMenu1()->itemText(5), QStringLiteral("KavioScriptGlobalContext"));

    // Select All takes the whole text, Japanese included.
    window->PopupMenu1_Change(0);
    ASSERT_TRUE(MenuWindow::Find(window)->Handlers.Run(QStringLiteral("EditSelectAll"), 0).value_or(false));
    // Only the sizes are compared: selectedText marks a paragraph break with U+2029 instead of a
    // carriage return, but each is one character.
    EXPECT_EQ(window->EditField1()->textCursor().selectedText().size(), folderSample.size());

    window->PopupMenu1()->setCurrentIndex(4);
    window->PushButton2_Action();
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(window->PopupMenu1()->currentText(), QStringLiteral("Screen"));
    window->EditField1()->setPlainText(QStringLiteral("KS_MsgBox(Str(Screen_Count))"));
    window->PushButton1()->click();
    // The 2 is the number of screens set up at the top of this test.
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("2")});

    ASSERT_TRUE(MenuWindow::Find(window)->Handlers.Run(QStringLiteral("FileClose"), 0).value_or(false));
    FlushDeletes();
    EXPECT_EQ(KavioScriptWindow::Instance(), nullptr);
    window = KavioScriptWindow::Shared();
    EXPECT_EQ(window->PopupMenu1()->currentIndex(), 0);
    EXPECT_EQ(text(), folderSample);
}

// What the user typed is lost when the window closes: it asks first, and
// Cancel keeps it. A sample, an entry's text or Clear asks nothing.
TEST_F(ContextTest, ClosingTheScriptingWindowAsksOnlyForTypedText) {
    // Closes through the menu command and tells whether the window is gone. The command's true
    // means it was handled, not that the window closed: it is expected even where Cancel keeps the
    // window. After the flush the pointer may dangle, so the answer comes from Instance().
    const auto closeNow = [](KavioScriptWindow* window) {
        EXPECT_TRUE(MenuWindow::Find(window)->Handlers.Run(QStringLiteral("FileClose"), 0).value_or(false));
        FlushDeletes();
        return KavioScriptWindow::Instance() == nullptr;
    };
    const std::function<void(KavioScriptWindow*)> untyped[] = {
        [](KavioScriptWindow*) {},
        [](KavioScriptWindow* w) { w->PopupMenu1_Change(1); },
        [](KavioScriptWindow* w) { w->PopupMenu1_Change(3); },
        [](KavioScriptWindow* w) {
            // Real key events count as typing; Clear then removes the text, so nothing is left to
            // lose.
            QTest::keyClicks(w->EditField1(), QStringLiteral("x"));
            w->PushButton2_Action();
        },
    };
    for (const auto& step : untyped) {
        // The previous pass closed its window, so Shared() opens a fresh one for each step.
        step(KavioScriptWindow::Shared());
        EXPECT_TRUE(closeNow(KavioScriptWindow::Instance()));
    }
    EXPECT_TRUE(prompter->Messages().empty());

    KavioScriptWindow* window = KavioScriptWindow::Shared();
    QTest::keyClicks(window->EditField1(), QStringLiteral("Print 1"));
    // The answer is queued first, because the question comes up during the close call itself.
    prompter->AnswerMessage(MessageButton::Cancel);
    EXPECT_FALSE(closeNow(window));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_TRUE(window->isVisible());
    // The keys go into the sample already loaded, so the text contains the typed part rather than
    // equalling it.
    EXPECT_TRUE(window->EditField1()->toPlainText().contains(QStringLiteral("Print 1")));
    // The window's close button asks as well.
    prompter->AnswerMessage(MessageButton::Action);
    window->close();
    FlushDeletes();
    EXPECT_EQ(KavioScriptWindow::Instance(), nullptr);
    // One question came from the menu command and one from the close button.
    EXPECT_EQ(prompter->Messages().size(), 2u);
}

} // namespace
} // namespace kavio::test
