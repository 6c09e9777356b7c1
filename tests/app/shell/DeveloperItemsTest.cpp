// The developer items of the Option menu as the application installs them:
// the launcher, one at a time and in front, a fresh one after closing; the
// memory monitor; the icon-maker dialog through the launcher.
#include "ShellFixture.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/WinMemChecker.h"
#include "fileops/icons/WinCreateIcon.h"
#include "runtime/menus/Menus.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {
namespace {

using test::ShellTest;

TEST_F(ShellTest, TheDeveloperItemsOpenTheLauncherAndTheMemoryMonitor) {
    AppManagers::InstallDefaults();
    App()->_ApplicationAddMenuHandlers();
    MenuHandlers& handlers = Menus::ApplicationHandlers();
    ASSERT_TRUE(handlers.Has(QStringLiteral("OptionOpenSandbox")));
    ASSERT_TRUE(handlers.Has(QStringLiteral("ShowMemWin")));

    EXPECT_EQ(handlers.Run(QStringLiteral("OptionOpenSandbox"), 0), std::optional<bool>(true));
    WinDebugSandBox* launcher = WinDebugSandBox::Instance();
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->isVisible());
    QTest::keyClick(launcher->TextField1(), Qt::Key_A);
    handlers.Run(QStringLiteral("OptionOpenSandbox"), 0);
    EXPECT_EQ(WinDebugSandBox::Instance(), launcher) << "one launcher, brought forward";
    EXPECT_EQ(launcher->LbKey()->text(), QStringLiteral("97"));

    // The icon maker, as a plain window with no files: one for two presses.
    QPushButton* createIcon = launcher->Button(QStringLiteral("CreateIcon"));
    ASSERT_TRUE(createIcon->isEnabled());
    createIcon->click();
    WinCreateIcon* icons = WinCreateIcon::Instance();
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(icons->isVisible());
    EXPECT_FALSE(icons->isModal());
    createIcon->click();
    EXPECT_EQ(WinCreateIcon::Instance(), icons);
    icons->close();

    launcher->close();
    handlers.Run(QStringLiteral("OptionOpenSandbox"), 0);
    ASSERT_NE(WinDebugSandBox::Instance(), nullptr);
    EXPECT_NE(WinDebugSandBox::Instance(), launcher);
    EXPECT_EQ(WinDebugSandBox::Instance()->LbKey()->text(), QStringLiteral("-"));
    WinDebugSandBox::Instance()->close();

    EXPECT_EQ(handlers.Run(QStringLiteral("ShowMemWin"), 0), std::optional<bool>(true));
    WinMemChecker* monitor = WinMemChecker::Instance();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->UpdateCount(), 0) << "nothing sampled until asked";
    monitor->close();
}

} // namespace
} // namespace kavio
