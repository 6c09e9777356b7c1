// Help > Check for Updates: installed with the program's managers, it asks
// the server set in the preferences and shows the outcome.
#include "ShellFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "reports/VerCheckMng.h"
#include "runtime/menus/Menus.h"
#include "support/ScopedLanguage.h"

#include <QtNetwork/QTcpServer>
#include <QtWidgets/QApplication>

namespace kavio {
namespace {

using test::ShellTest;

TEST_F(ShellTest, CheckForUpdatesAsksTheConfiguredServerAndShowsTheOutcome) {
    AppManagers::InstallDefaults();
    App()->_ApplicationAddMenuHandlers();
    for (const char* name : {"InitVerCheckMng", "SaveVerCheckMng", "AppleVerCheck"})
        EXPECT_TRUE(AppManagers::Has(QString::fromLatin1(name))) << name;
    MenuHandlers& handlers = Menus::ApplicationHandlers();
    ASSERT_TRUE(handlers.Has(QStringLiteral("AppleVerCheck")));

    // A loopback port nobody listens on: the check fails, and says so.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    AppPref::InitAppPref();
    AppPref::AppPref_SetPref(QString::fromLatin1(VerCheckMng::kServerAddressKey),
                             QStringLiteral("http://127.0.0.1:%1/cgi/ver_kavio/vercheck.cgi").arg(port));
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    test::ScopedLanguage japanese; // the text compared is the Japanese one
    prompter->AnswerMessage(MessageButton::Action);
    EXPECT_EQ(handlers.Run(QStringLiteral("AppleVerCheck"), 0), std::optional<bool>(true));
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 1; }));
    EXPECT_TRUE(prompter->Messages()[0].message.endsWith(QStringLiteral("(エラーコード=1)")));

    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    VerCheckMng::ResetForTesting();
}

} // namespace
} // namespace kavio
