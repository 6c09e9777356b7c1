// The picture viewers' settings as the application installs them: read at
// start-up, written at quit under "Class:PVTPref", and asked by picture
// editing when it reads files.
#include "ShellFixture.h"

#include "picture/edit/OpenPictureSetting.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio {
namespace {

using test::ShellTest;

TEST_F(ShellTest, PictureViewerSettingsAreReadWrittenAndAskedByPictureReading) {
    AppManagers::InstallDefaults();
    AppPref::InitAppPref();
    ASSERT_TRUE(AppManagers::Run(QStringLiteral("InitPictureViewerSettings")));
    EXPECT_EQ(PictureViewerSettings::MaxTabCountPerWindow(), 20);

    EXPECT_FALSE(OpenPictureSetting::ShouldUseDefaultOpenAsPicture());
    PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(true);
    EXPECT_TRUE(OpenPictureSetting::ShouldUseDefaultOpenAsPicture());

    ASSERT_TRUE(AppManagers::Run(QStringLiteral("SavePictureViewerSettings")));
    const DictionaryRef saved = AppPref::AppPref_GetDict(QStringLiteral("Class:PVTPref"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->Value(QStringLiteral("ShouldUseDefaultOpenAsPicture")).BooleanValue());

    OpenPictureSetting::SetShouldUseDefaultOpenAsPictureProvider(nullptr);
    PictureViewerSettings::ResetForTesting();
}

} // namespace
} // namespace kavio
