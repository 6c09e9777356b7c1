// What the application object sets up as it starts, seen where a user meets
// it: a script run as "Runtime" reads the program's own statistics, and
// Edit Plug-in's chooser offers the plug-in settings files by their type.
#include "ShellFixture.h"

#include "runtime/OpenDialog.h"
#include "runtime/Picture.h"
#include "runtime/RuntimeStats.h"
#include "scripting/KavioZBScript.h"
#include "scripting/plugins/KSGraphicsPluginMng.h"

namespace kavio {
namespace {

using test::ShellTest;

QString RunRuntimeScript(const QString& source) {
    KavioZBScript runner(QStringLiteral("Runtime"));
    runner.SetSource(source);
    runner.Run();
    return runner.GetResult();
}

TEST_F(ShellTest, TheRuntimeContextReportsTheProgramsObjectsAndMemory) {
    std::vector<Picture> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(PictureObject::Create(4, 4));
    const QStringList figures =
        RunRuntimeScript(QStringLiteral("Dim i, n As Integer\r"
                                        "For i = 0 To ObjectCount - 1\r"
                                        "  If ObjectClass(i) = \"PictureObject\" And ObjectRefs(i) = 1 Then n = n + 1\r"
                                        "Next\r"
                                        "Print Str(ObjectCount) + \" \" + Str(n) + \" \" + Str(MemoryUsed) + \" \" + "
                                        "ObjectClass(ObjectCount)"))
            .split(QLatin1Char(' '));
    ASSERT_EQ(figures.size(), 4) << figures.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(figures[0].toLongLong(), 3);
    EXPECT_GE(figures[1].toLongLong(), 3) << "the pictures, each by its class";
    // The allocator's figure; sanitizer builds have none.
    if (RuntimeStats::MemoryInUse() > 0) {
        EXPECT_GT(figures[2].toLongLong(), 0);
    }
    EXPECT_EQ(figures[3], QString()) << "past the end: no class";
}

TEST_F(ShellTest, EditPlugInOffersThePlugInSettingsFiles) {
    QStringList offered;
    bool asked = false;
    OpenDialog::ScopedRunner chooser([&](const OpenDialog& dialog) {
        asked = true;
        offered = dialog.NameFilters();
        return FolderItem();
    });
    // What Image > Plug-ins > Edit Plug-in runs.
    KSGraphicsPluginMng::OpenPlugInToEdit(FolderItem());
    EXPECT_TRUE(asked);
    EXPECT_EQ(offered, QStringList{QStringLiteral("PlanePref (*.ppref)")});
}

} // namespace
} // namespace kavio
