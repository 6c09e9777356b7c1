// The command hooks of the viewer side: each hook reached on its own (several
// share a function type), answers passed on, and a missing hook logged and
// answered as not done.
#include "viewers/ViewerCommandHooks.h"

#include "support/DevLogCapture.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using namespace ViewerCommandHooks;

// Checks that the viewer command functions reach the hook set for them and hand its answer back.
// The hooks are lambdas that note their call in `calls`, so one list shows which hooks ran and in
// what order. Hooks stay set beyond a test and hold a pointer to its fixture, so TearDown must
// clear each one a test sets.
class CommandHooksTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetSetViewTypeHook(nullptr);
        SetCreateFolderHook(nullptr);
        SetExchangeToHook(nullptr);
        SetCopyInfoHook(nullptr);
        SetViewerHook(ViewerCommand::TrashAll, nullptr);
        SetViewerHook(ViewerCommand::QuickLook, nullptr);
    }
    QStringList calls;
};

TEST_F(CommandHooksTest, HooksOfTheSameShapeStayApart) {
    SetSetViewTypeHook([this](const ViewerRef&, const QString& text) {
        calls << "view:" + text;
        return true;
    });
    SetCreateFolderHook([this](const ViewerRef&, const QString& text) {
        calls << "folder:" + text;
        // Answers false where its neighbours answer true, so a mixed-up hook or a fixed answer
        // shows.
        return false;
    });
    SetExchangeToHook([this](const ViewerRef&, const QString& text) {
        calls << "exchange:" + text;
        return true;
    });
    // This hook returns nothing; the command answers true once it has run.
    SetCopyInfoHook([this](const ViewerRef&, KavioFolderMng::KavioFolderSortKey key) {
        calls << QStringLiteral("info:%1").arg(int(key));
    });
    EXPECT_TRUE(ViewerOFI_SetViewType(nullptr, QStringLiteral("single")));
    EXPECT_FALSE(ViewerOFI_CreateFolder(nullptr, QStringLiteral("new")));
    EXPECT_TRUE(ViewerOFI_ExchangeTo(nullptr, QStringLiteral("PNGf")));
    EXPECT_TRUE(ViewerOFI_CopyInfoToClipboard(nullptr, KavioFolderMng::KavioFolderSortKey::Dir));
    // The 9 is the numeric value of KavioFolderSortKey::Dir.
    EXPECT_EQ(calls, (QStringList{"view:single", "folder:new", "exchange:PNGf", "info:9"}));
}

TEST_F(CommandHooksTest, ViewerCommandsByNameAndMissingOnesLogged) {
    SetViewerHook(ViewerCommand::TrashAll, [this](const ViewerRef&) {
        calls << "trash";
        return false;
    });
    SetViewerHook(ViewerCommand::QuickLook, [this](const ViewerRef&) {
        calls << "look";
        return true;
    });
    EXPECT_FALSE(RunCommand(ViewerCommand::TrashAll, nullptr));
    EXPECT_TRUE(RunCommand(ViewerCommand::QuickLook, nullptr));
    EXPECT_EQ(calls, (QStringList{"trash", "look"}));

    test::DevLogCapture log;
    // Neither this command nor the paste below has a hook in this fixture.
    EXPECT_FALSE(RunCommand(ViewerCommand::PrintSelection, nullptr));
    EXPECT_FALSE(ViewerOFI_PasteImg(nullptr, true));
    // Waits for the later of the two messages, so the earlier one can then be counted without a
    // wait.
    EXPECT_TRUE(log.WaitFor("ViewerOptionalFuncsInterface|ViewerOFI_PasteImg: not available, nothing done"));
    EXPECT_EQ(log.CountOf("ViewerOptionalFuncsInterface|ViewerOFI_PrintSelection: not available, nothing done"), 1);
}

} // namespace
} // namespace kavio
