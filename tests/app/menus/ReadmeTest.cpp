// What README.md tells a user about the program stays true of it: the way
// to the scripting window (the item's caption, the menu it is in and its
// shortcut; AppMenuEnablingTest shows that Alt or Shift held shows it) and
// the setting that brings folder windows back, named as the English
// interface names them.
#include "AppMenuFixture.h"
#include "messages/MC.h"
#include "runtime/DataPaths.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace kavio {
namespace {

QString Readme() {
    QFile f(DataPaths::SharedDataPath(QStringLiteral("../README.md")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // One paragraph per line: the sentences are searched across line ends.
    return QString::fromUtf8(f.readAll()).simplified();
}

TEST(Readme, TellsTheWayToTheScriptingWindowAsTheMenuOffersIt) {
    const QString readme = Readme();
    test::ScopedLanguage english(QStringLiteral("en"));
    Menus::ResetForTesting();
    Menu menu;
    Menus::SetMenuBar(&menu);
    MenuItem* item = menu.Find(QStringLiteral("OptionKavioScript"));
    ASSERT_NE(item, nullptr);
    const QString keys = item->shortcut().toString(QKeySequence::PortableText);
    EXPECT_TRUE(readme.contains(QStringLiteral("press its shortcut, ") + keys)) << keys.toStdString();
    EXPECT_TRUE(readme.contains(QStringLiteral("choose ") + MC::ShowDebugKavioScriptPrompt()));
    EXPECT_TRUE(readme.contains(QStringLiteral("opening the ") + MC::Option() + QStringLiteral(" menu")));
    EXPECT_TRUE(readme.contains(QStringLiteral("hold Alt while opening")));
    EXPECT_TRUE(readme.contains(QStringLiteral("hold Shift instead")));
    Menus::ResetForTesting();
}

TEST(Readme, NamesTheSettingThatBringsFolderWindowsBackAndSaysPictureWindowsDoNot) {
    const QString readme = Readme();
    test::ScopedLanguage english(QStringLiteral("en"));
    EXPECT_TRUE(readme.contains(MC::FolderView() + QStringLiteral(" > \"") + MC::SaveStatusOnQuit() + QLatin1Char('"')));
    EXPECT_TRUE(readme.contains(QStringLiteral("picture windows and the other windows do not")));
    EXPECT_FALSE(readme.contains(QStringLiteral("The windows of the last run come back")));
}

} // namespace
} // namespace kavio
