// The developer launcher: one window at a time, the key-code field, the
// profiling pair, the object count, the label reader and the openers that
// enable their buttons.
#include "devtools/WinDebugSandBox.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/util/DebugStopwatch.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/CountedObject.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/RuntimeStats.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kavio {
namespace {

// Each test drives one launcher window: Shared() opens it or returns the open one, Instance()
// gives it or null, and Button() finds a button by its caption. Presses act through static hooks
// that the tests replace: a ScriptedPrompter collects the messages, a scoped runner answers the
// file chooser, and a sink takes the profiling texts. Openers are static as well and outlive a
// launcher, so the fixture has to clear them between tests. The empty type declared here only
// raises the live-object count, by one for each instance.
struct SandBoxCounted : private CountedObject<SandBoxCounted> {};

// The launcher is deleted in TearDown, before the members go, so the language and the prompter are
// still in place while it is destroyed.
class SandBoxTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // Openers and the sink are static, and the lambdas given to them hold references to locals of
    // a test body that has already returned. Clearing them keeps a later test from calling into
    // dead variables. Deleting a null Instance() is harmless when a test closed its launcher.
    void TearDown() override {
        for (const char* caption : {"Rect", "Tween"}) WinDebugSandBox::SetOpener(QString::fromLatin1(caption), nullptr);
        delete WinDebugSandBox::Instance();
        DebugStopwatch::SetMessageSink(nullptr);
    }
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    // Built from prompter, so it must be declared after it.
    ModMessage::ScopedPrompter scope{prompter};
};

TEST_F(SandBoxTest, OneLauncherAtATimeAndAClosedOneStartsAfresh) {
    WinDebugSandBox* first = WinDebugSandBox::Shared();
    first->show();
    EXPECT_EQ(WinDebugSandBox::Shared(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("デバッグメニュー"));
    EXPECT_EQ(first->size(), QSize(408, 533));
    // Without a modifier the key arrives as a lower-case "a", hence 97 and not 65.
    QTest::keyClick(first->TextField1(), Qt::Key_A);
    EXPECT_EQ(first->LbKey()->text(), QStringLiteral("97"));

    first->close();
    // Gone at once, though Qt deletes it later.
    EXPECT_EQ(WinDebugSandBox::Instance(), nullptr);
    // No event loop has run since close(), so the first window still holds its memory and the
    // second cannot land on the same address. That makes comparing the two pointers meaningful.
    WinDebugSandBox* second = WinDebugSandBox::Shared();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->LbKey()->text(), QStringLiteral("-"));
    EXPECT_TRUE(second->TextField1()->text().isEmpty());
}

TEST_F(SandBoxTest, TheKeyFieldShowsEachKeysCodeAndKeepsWhatWasTyped) {
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    box->show();
    QLineEdit* field = box->TextField1();
    struct Case {
        const char* label;
        Qt::Key key; // or a character, as typed
        char typedChar;
        const char* shown;
        const char* typed;
    };
    // The rows build on each other, because the field is never cleared: "a" then "B" gives "aB".
    // Return shows 13, its carriage return, and adds nothing. Shift carries no text, so the label
    // still shows the 13 of the row before; moving that row would change what it expects.
    const Case cases[] = {
        {"a lower-case a", Qt::Key_unknown, 'a', "97", "a"},
        {"an upper-case B", Qt::Key_unknown, 'B', "66", "aB"},
        {"Return", Qt::Key_Return, 0, "13", "aB"},
        {"Shift alone types nothing and leaves the number", Qt::Key_Shift, 0, "13", "aB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A zero typedChar selects the key overload; in the other rows Qt::Key_unknown is a
        // placeholder that is never sent.
        if (c.typedChar)
            QTest::keyClick(field, c.typedChar);
        else
            QTest::keyClick(field, c.key);
        EXPECT_EQ(box->LbKey()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
    }
}

TEST_F(SandBoxTest, ProfilingObjectCountAndLabelActInPlace) {
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    QStringList profiled;
    DebugStopwatch::SetMessageSink([&](const QString& text) { profiled << text; });
    box->Button("Start")->click();
    box->Button("Stop")->click();
    ASSERT_EQ(profiled.size(), 2);
    EXPECT_EQ(profiled[0], QStringLiteral("DebugStopwatch : Start Profiling"));

    // The live objects: digits alone, and 1,000 more with 1,000 counted ones.
    box->Button("Rumtime.ObjectCount")->click();
    // The vector constructs its 1000 elements in place and lives to the end of the test, so all of
    // them are still counted at the second press.
    std::vector<SandBoxCounted> made(1000);
    box->Button("Rumtime.ObjectCount")->click();
    ASSERT_EQ(prompter->Messages().size(), 2u);
    const QString before = prompter->Messages()[0].message, after = prompter->Messages()[1].message;
    // Digits alone also matter to the subtraction below: toLongLong() gives 0 for a text with
    // group separators.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(before).hasMatch()) << before.toStdString();
    // Only the window's own objects may come or go in between: none did.
    EXPECT_EQ(after.toLongLong() - before.toLongLong(), 1000);

    // "Label": a cancelled chooser shows nothing; a tagged file its number.
    {
        // The inner block ends this runner before the next one is installed, so the two never
        // overlap.
        OpenDialog::ScopedRunner cancel([](const OpenDialog&) { return FolderItem(); });
        box->Button("Label")->click();
    }
    EXPECT_EQ(prompter->Messages().size(), 2u);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    ASSERT_TRUE(test::WriteAll(path));
    const FolderItem file(path);
    // Labels need support from the file system of the temporary directory. The skip ends the test
    // here, after the profiling and count checks have run.
    if (!BasicFileInfo::FInfo_SetFileLabel(file, 2)) GTEST_SKIP() << "no user attributes here";
    OpenDialog::ScopedRunner choose([&](const OpenDialog& d) {
        EXPECT_TRUE(d.Filter.isEmpty());
        return file;
    });
    box->Button("Label")->click();
    ASSERT_EQ(prompter->Messages().size(), 3u);
    EXPECT_EQ(prompter->Messages()[2].message, QStringLiteral("Label : 2"));
}

// A window of a later part, opened through its opener.
class SandBoxBench : public QWidget {};

TEST_F(SandBoxTest, AnOpenerEnablesItsButtonAndTwoPressesLeaveOneWindow) {
    WinDebugSandBox* box = WinDebugSandBox::Shared();
    EXPECT_FALSE(box->Button("Rect")->isEnabled()) << "nothing opens it yet";
    EXPECT_TRUE(box->Button("Start")->isEnabled());
    EXPECT_TRUE(box->Button("Label")->isEnabled());
    EXPECT_TRUE(box->Button("PictureViewer")->isEnabled());
    EXPECT_TRUE(box->Button("SlideShow")->isEnabled());

    int made = 0;
    // The factory inside Get() runs only while no bench exists, so the second press merely shows
    // and raises the first one and made stays 1.
    WinDebugSandBox::SetOpener(QStringLiteral("Rect"), [&] {
        SandBoxBench* bench = ImplicitInstance<SandBoxBench>::Get([&] {
            ++made;
            return new SandBoxBench;
        });
        bench->show();
        bench->raise();
    });
    EXPECT_TRUE(box->Button("Rect")->isEnabled()) << "an open launcher follows at once";
    box->Button("Rect")->click();
    box->Button("Rect")->click();
    EXPECT_EQ(made, 1);
    ASSERT_NE(ImplicitInstance<SandBoxBench>::Open(), nullptr);
    EXPECT_TRUE(ImplicitInstance<SandBoxBench>::Open()->isVisible());
    EXPECT_FALSE(box->Button("Tween")->isEnabled()) << "each button has its own opener";

    // Closing the launcher leaves the bench open.
    box->close();
    EXPECT_TRUE(ImplicitInstance<SandBoxBench>::Open()->isVisible());
    // The fixture deletes only the launcher, so the test must delete the bench itself.
    delete ImplicitInstance<SandBoxBench>::Open();
    // A new launcher knows the opener.
    EXPECT_TRUE(WinDebugSandBox::Shared()->Button("Rect")->isEnabled());
}

} // namespace
} // namespace kavio
