// Graphics plug-ins read from their settings documents: which documents make
// a plug-in, where its script comes from, the elements the settings dialog
// gets, the colour values, and the menu items that stand for plug-ins.
#include "../ScriptingFixture.h"

#include "folderview/tabs/ColorWell.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/plugins/GraphicsPlugin.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "scripting/plugins/PicturePluginMenu.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using GraphicsPluginDoc = ScriptingTest;

// A plug-in folder "<dir>/<name>" with the document's lines after the header.
FolderItem WritePlugin(const QTemporaryDir& dir, const QString& name, const QString& header, const QStringList& lines,
                       const QList<QPair<QString, QByteArray>>& files = {}) {
    // The folder is made relative to the temporary directory, so the name passed in becomes the
    // plug-in folder's name. The tests later compare that same name with DisplayName and with menu
    // captions.
    QDir(dir.path()).mkpath(name);
    const QString folder = dir.path() + QLatin1Char('/') + name;
    // The header is joined on as it stands, so it has to end with its own line feed. Without one,
    // the first entry would run into the last header line.
    QByteArray text = "!Format=[PlanePrefs]\n" + header.toUtf8();
    for (const QString& line : lines) text += line.toUtf8() + '\n';
    WriteAll(folder + QStringLiteral("/pluginsetting.ppref"), text);
    for (const auto& [file, bytes] : files) WriteAll(folder + QLatin1Char('/') + file, bytes);
    return FolderItem(folder + QStringLiteral("/pluginsetting.ppref"));
}

// Both versions are 100 here. The rows below that probe other versions or class names bring their
// own header instead.
const QString kPluginHeader = QStringLiteral("!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[100]\n");

// Each row writes one plug-in folder, loads it, and checks validity, the setting step, the source
// on offer and the script file. The setting step withholds the source: "lowertrue" is valid and
// has a script file, yet GetSource is empty because no dialog has been accepted.
TEST_F(GraphicsPluginDoc, WhichDocumentsMakeAPluginAndWhereItsScriptComesFrom) {
    QTemporaryDir dir;
    // This folder lies beside the plug-in folders, so "../outside/x.zbs" in the "parent" row names
    // a real script with text in it. The row is therefore refused for its path, not because the
    // file is missing or empty.
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    WriteAll(dir.path() + QStringLiteral("/outside/x.zbs"), "Print \"outside\"");
    // source is what GetSource returns straight after loading, and scriptFile tells whether
    // GetScriptFile is set. An inline script gives a source without a script file, so the two are
    // expected separately.
    struct Case {
        const char* name;
        QString header;
        QStringList lines;
        QList<QPair<QString, QByteArray>> files;
        bool valid;
        bool hasSetting;
        const char* source;
        bool scriptFile;
    };
    const QByteArray script = "Print \"file\"";
    // "true" in lower case counts as a setting step, while "yes" does not. Script wins over
    // ScriptFile when both are given. "casename" has no CompVersion line and still loads, so that
    // line may be absent; "version150" lacks it too and is refused for its DocumentVersion.
    const Case cases[] = {
        {"file", kPluginHeader, {"ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, false, "Print \"file\"", true},
        {"lowertrue", kPluginHeader, {"HasSetting=[true]", "ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, true, "", true},
        {"false", kPluginHeader, {"HasSetting=[False]", "ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, false, "Print \"file\"", true},
        {"yes", kPluginHeader, {"HasSetting=[yes]", "ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, false, "Print \"file\"", true},
        {"inline", kPluginHeader, {"Script=[Print \"inline\"]", "ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, false, "Print \"inline\"", false},
        {"capitals", kPluginHeader, {"ScriptFile=[SCRIPT.ZBS]"}, {{"SCRIPT.ZBS", script}}, true, false, "Print \"file\"", true},
        {"txt", kPluginHeader, {"ScriptFile=[script.txt]"}, {{"script.txt", script}}, false, false, "", false},
        {"empty", kPluginHeader, {"ScriptFile=[script.zbs]"}, {{"script.zbs", ""}}, false, false, "", false},
        {"missing", kPluginHeader, {"ScriptFile=[script.zbs]"}, {}, false, false, "", false},
        {"noscript", kPluginHeader, {"HasSetting=[True]"}, {}, false, false, "", false},
        {"parent", kPluginHeader, {"ScriptFile=[../outside/x.zbs]"}, {}, false, false, "", false},
        {"dotdot", kPluginHeader, {"ScriptFile=[..]"}, {}, false, false, "", false},
        {"comp101", QStringLiteral("!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[101]\n"),
         {"ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, false, false, "", false},
        {"version150", QStringLiteral("!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[150]\n"),
         {"ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, false, false, "", false},
        {"othername", QStringLiteral("!DocumentName=[Class:Theme]\n!DocumentVersion=[100]\n"),
         {"ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, false, false, "", false},
        {"casename", QStringLiteral("!DocumentName=[class:graphicsplugin]\n!DocumentVersion=[100]\n"),
         {"ScriptFile=[script.zbs]"}, {{"script.zbs", script}}, true, false, "Print \"file\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one temporary directory, so each name must be unique. If "missing" reused
        // the folder of "file", it would find the script left there and become valid.
        const FolderItem file = WritePlugin(dir, QString::fromLatin1(c.name), c.header, c.lines, c.files);
        GraphicsPlugin plugin(file);
        EXPECT_EQ(plugin.IsValid(), c.valid);
        EXPECT_EQ(plugin.HasSettingStep(), c.hasSetting);
        EXPECT_EQ(plugin.GetSource(), QString::fromUtf8(c.source));
        EXPECT_EQ(!plugin.GetScriptFile().IsNull(), c.scriptFile);
        // Name and folder are checked only for plug-ins that load. An invalid one must answer
        // false from OpenSettingWindow at once; no modal runner is in place here to close a
        // dialog.
        if (c.valid) {
            EXPECT_EQ(plugin.DisplayName(), QString::fromLatin1(c.name));
            EXPECT_EQ(plugin.GetPluginDirectory(), file.Parent());
        } else {
            EXPECT_FALSE(plugin.OpenSettingWindow(nullptr));
        }
    }
    // A link named like the script is no plain file of the folder.
    const FolderItem linked = WritePlugin(dir, QStringLiteral("linked"), kPluginHeader, {"ScriptFile=[script.zbs]"});
    // The link points to an existing script with text, so the refusal below can only come from its
    // being a link. The assertion matters: if linking failed, the script would be missing and the
    // plug-in invalid for another reason.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/outside/x.zbs"), dir.path() + QStringLiteral("/linked/script.zbs")));
    EXPECT_FALSE(GraphicsPlugin(linked).IsValid());
    EXPECT_FALSE(GraphicsPlugin(FolderItem(dir.path() + QStringLiteral("/none/pluginsetting.ppref"))).IsValid());
}

// QColor's comparison also looks at the colour model, so DecodeColor has to hand back an RGB
// colour even for CMY and HSV input.
TEST_F(GraphicsPluginDoc, ColourValues) {
    struct Case {
        const char* value;
        QColor colour;
    };
    // Missing parts count as 0, and a missing closing bracket is tolerated. Out-of-range parts are
    // clamped: RGB(300,-4,12) becomes 255, 0, 12. CMY(0,1,1) takes nothing from red and all of
    // green and blue, giving 255, 0, 0. A hue of 0.5 is half the circle, which is cyan. An unknown
    // model or an empty text gives black.
    const Case cases[] = {
        {"RGB(255,0,0)", QColor(255, 0, 0)},   {"rgb(255,0,0)", QColor(255, 0, 0)}, {"RGB(255,0,0", QColor(255, 0, 0)},
        {"RGB(255)", QColor(255, 0, 0)},       {"XYZ(1,2,3)", QColor(0, 0, 0)},     {"CMY(0,1,1)", QColor(255, 0, 0)},
        {"HSV(0.5,1,1)", QColor(0, 255, 255)}, {"RGB(300,-4,12)", QColor(255, 0, 12)}, {"", QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GraphicsPlugin::DecodeColor(QString::fromLatin1(c.value)), c.colour);
    }
}

// The same plug-in object goes through the dialog twice, first cancelled and then accepted, to
// show that only acceptance yields a source.
TEST_F(GraphicsPluginDoc, TheSettingsStepShowsTheDocumentsElementsAndHandsBackTheScript) {
    QTemporaryDir dir;
    // Only the first three elements can appear. NoCaption lacks a caption, Odd has a type the
    // dialog does not know, and Never is complete but lies behind the gap at Item(5).
    const FolderItem file = WritePlugin(
        dir, QStringLiteral("Soft"), kPluginHeader,
        {"HasSetting=[True]", "ScriptFile=[script.zbs]", "PluginInfo=[Softens the picture]", "Item(0)=[Radius]",
         "Radius.Type=[Slider]", "Radius.Caption=[Radius]", "Radius.Value=[150]", "Item(1)=[Low]", "Low.Type=[Slider]",
         "Low.Caption=[Low]", "Low.Value=[-20]", "Item(2)=[Frac]", "Frac.Type=[Slider]", "Frac.Caption=[Frac]",
         "Frac.Value=[7.9]", "Frac.Minimum=[1]", "Frac.Maximum=[50]", "Item(3)=[NoCaption]", "NoCaption.Type=[EditField]",
         "NoCaption.Value=[x]", "Item(4)=[Odd]", "Odd.Type=[Knob]", "Odd.Caption=[Odd]", "Odd.Value=[1]",
         "Item(6)=[Never]", "Never.Type=[EditField]", "Never.Caption=[Never]", "Never.Value=[x]"},
        {{"script.zbs", "Print \"ran\""}});
    GraphicsPlugin plugin(file);
    ASSERT_TRUE(plugin.IsValid());
    QStringList names;
    std::vector<std::pair<int, int>> ranges;
    QStringList values;
    QString title, info;
    {
        // The enclosing block ends this runner before the accepting one is set up further down, so
        // the two never overlap.
        const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& w) {
            names = w.ItemNameList;
            // Sliders are counted from 1, and the null returned past the last one ends the loop.
            for (int i = 1; w.Item_Slider(i); ++i) {
                ranges.emplace_back(w.Item_Slider(i)->minimum(), w.Item_Slider(i)->maximum());
                values << w.Item_SliderVal(i)->text();
            }
            title = w.windowTitle();
            info = w.STPluginInfo()->text();
            w.PushButton2_Action();
        });
        // PushButton2 cancels, so the call answers false and the source stays empty although the
        // script was loaded.
        EXPECT_FALSE(plugin.OpenSettingWindow(nullptr));
    }
    EXPECT_EQ(plugin.GetSource(), QString());
    EXPECT_EQ(names, (QStringList{"Radius", "Low", "Frac"}));
    // Without stated limits the range is 0 to 100, widened to take in the value: 150 gives 0 to
    // 150, and -20 gives -20 to 100. Frac keeps its stated 1 to 50, and its value 7.9 is cut to 7,
    // not rounded to 8.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 150}, {-20, 100}, {1, 50}}));
    EXPECT_EQ(values, (QStringList{"150", "-20", "7"}));
    EXPECT_EQ(title, QStringLiteral("Soft"));
    EXPECT_EQ(info, QStringLiteral("Softens the picture"));

    const KSGraphicsPluginWindow::ScopedModalRunner ok([](KSGraphicsPluginWindow& w) { w.PushButton1_Action(); });
    EXPECT_TRUE(plugin.OpenSettingWindow(nullptr));
    // The accepted source is built in order: the declarations, one assignment for each element,
    // two empty lines, then the script. Lines are parted by carriage returns, and the assignments
    // carry the sliders' values, hence Frac = 7.
    EXPECT_TRUE(plugin.GetSource().startsWith(QStringLiteral("Dim IsPreviewRun as Boolean\rDim Radius as Integer\r")));
    EXPECT_TRUE(plugin.GetSource().endsWith(QStringLiteral("\rFrac = 7\r\r\rPrint \"ran\"")));
    // The generated lines go into GetSource only; the stored script stays as it was read.
    EXPECT_EQ(plugin.StoredSource(), QStringLiteral("Print \"ran\""));
}

TEST_F(GraphicsPluginDoc, AnInlineScriptPreviewsInItsPluginFolder) {
    QTemporaryDir dir;
    const FolderItem file = WritePlugin(
        dir, QStringLiteral("Stamp"), kPluginHeader,
        {"HasSetting=[True]",
         "Script=[If Graphics_OpenImgFile(\"mark.png\", \"m\") Then KS_SetPref(\"kvtest.stamp\", \"found \" + Str(Width))]"});
    // The picture is 10 pixels wide, and the script writes that width into the preference. "found
    // 10" therefore proves that this very file was opened.
    QImage mark(10, 10, QImage::Format_RGB32);
    mark.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(mark.save(dir.path() + QStringLiteral("/Stamp/mark.png")));
    GraphicsPlugin plugin(file);
    ASSERT_TRUE(plugin.IsValid());
    EXPECT_TRUE(plugin.GetScriptFile().IsNull());
    // Cleared first, so that a value already stored under this key cannot pass for the script's
    // own result.
    KavioScriptMng::SetPref(QStringLiteral("kvtest.stamp"), Variant());
    // The preview has to finish before the dialog closes, or the script might not have run yet.
    // Cancelling is enough, since the preference is written by the preview and not by accepting.
    const KSGraphicsPluginWindow::ScopedModalRunner runner([](KSGraphicsPluginWindow& w) {
        EXPECT_TRUE(WaitUntil([&] { return !w.PreviewPending(); }));
        w.PushButton2_Action();
    });
    plugin.OpenSettingWindow(nullptr);
    // The preview found the file named without a folder beside the document.
    EXPECT_EQ(KavioScriptMng::GetPref(QStringLiteral("kvtest.stamp")).StringValue(), QStringLiteral("found 10"));
    EXPECT_EQ(Boxes(), QStringList());
}

TEST_F(GraphicsPluginDoc, MenuItemsBindFoldersAndDocumentsAndTheTemplateNeverShows) {
    QTemporaryDir dir;
    const FolderItem document = WritePlugin(dir, QStringLiteral("Sepia tone"), kPluginHeader, {"Script=[Print 1]"});
    const FolderItem folder = document.Parent();
    // Despite its name this folder gets a text file; what it lacks is a settings document.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Empty")));
    WriteAll(dir.path() + QStringLiteral("/Empty/notes.txt"));

    // An item that was never bound is hidden and disabled by EnableMenu, even though it was
    // enabled just before.
    PicturePluginMenu tmpl;
    tmpl.SetCaption(QStringLiteral("(Plugin)"));
    tmpl.setEnabled(true);
    tmpl.EnableMenu();
    EXPECT_FALSE(tmpl.isVisible());
    EXPECT_FALSE(tmpl.isEnabled());
    EXPECT_EQ(tmpl.GetPluginObj(), nullptr);

    struct Case {
        const char* what;
        FolderItem item;
        const char* caption;
        FolderItem pluginFile;
        bool plugin;
    };
    // A folder binds to the document's path without that document having to exist, so "Empty"
    // shows but makes no plug-in. The text file changes the caption to its folder's name yet binds
    // nothing. A missing path changes neither caption nor binding.
    const Case cases[] = {
        {"folder", folder, "Sepia tone", document, true},
        {"document", document, "Sepia tone", document, true},
        {"folder without document", FolderItem(dir.path() + QStringLiteral("/Empty")), "Empty",
         FolderItem(dir.path() + QStringLiteral("/Empty/pluginsetting.ppref")), false},
        {"txt", FolderItem(dir.path() + QStringLiteral("/Empty/notes.txt")), "Empty", FolderItem(), false},
        {"missing", FolderItem(dir.path() + QStringLiteral("/gone")), "(Plugin)", FolderItem(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PicturePluginMenu item;
        // A known starting caption makes it visible when SetPluginFile leaves the caption alone,
        // as in the "missing" row.
        item.SetCaption(QStringLiteral("(Plugin)"));
        item.SetPluginFile(c.item);
        EXPECT_EQ(item.Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(item.PluginFile, c.pluginFile);
        item.EnableMenu();
        EXPECT_EQ(item.isVisible(), !c.pluginFile.IsNull());
        // Held until the end of the turn on purpose: while this object lives, a second one cannot
        // get its address, so the inequality below really means a new object.
        const std::shared_ptr<GraphicsPlugin> plugin = item.GetPluginObj();
        EXPECT_EQ(plugin != nullptr, c.plugin);
        if (plugin) {
            EXPECT_TRUE(plugin->IsValid());
            EXPECT_NE(item.GetPluginObj(), plugin); // made anew at every choice
        }
    }
}

} // namespace
} // namespace kavio::test
