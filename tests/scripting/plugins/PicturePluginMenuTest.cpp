#include "scripting/plugins/GraphicsPlugin.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// A plug-in item whose own share of the pass enables it.
class EnablingPluginItem : public PicturePluginMenu {
protected:
    void EnableMenuHook() override { setEnabled(true); }
};

TEST(PicturePluginMenu, HiddenAndEmptyUntilBoundToAPluginFolder) {
    EnablingPluginItem item;
    item.SetCaption(QStringLiteral("(Plugin)"));
    item.EnableMenu();
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.GetPluginObj(), nullptr);

    // Nil and missing folders are ignored.
    QTemporaryDir tmp;
    item.SetPluginFile(FolderItem());
    item.SetPluginFile(FolderItem(tmp.filePath(QStringLiteral("gone"))));
    EXPECT_TRUE(item.PluginFile.IsNull());
    EXPECT_EQ(item.Caption(), QStringLiteral("(Plugin)"));

    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("Sepia tone")));
    const FolderItem folder(tmp.filePath(QStringLiteral("Sepia tone")));
    item.SetPluginFile(folder);
    EXPECT_EQ(item.PluginFile, folder.Child(QStringLiteral("pluginsetting.ppref")));
    EXPECT_EQ(item.Caption(), QStringLiteral("Sepia tone"));
    item.EnableMenu();
    EXPECT_TRUE(item.isVisible());
    EXPECT_TRUE(item.isEnabled());
    // No document yet: nothing to make a plug-in from.
    EXPECT_EQ(item.GetPluginObj(), nullptr);
    ASSERT_TRUE(test::WriteAll(tmp.filePath(QStringLiteral("Sepia tone/pluginsetting.ppref")), "!Format=[PlanePrefs]\n"));
    const auto plugin = item.GetPluginObj();
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->IsValid()); // a document without a script

    // Without a subclass's share a bound item shows but waits for a window to
    // enable it.
    PicturePluginMenu plain;
    plain.setEnabled(true);
    plain.SetPluginFile(folder);
    plain.EnableMenu();
    EXPECT_TRUE(plain.isVisible());
    EXPECT_FALSE(plain.isEnabled());
}

} // namespace
} // namespace kavio
