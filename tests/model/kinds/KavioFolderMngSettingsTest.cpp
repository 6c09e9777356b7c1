/*
 * Covers the folder manager's settings: how they are read from the preferences dictionary, how
 * they are written back, and what the loader type and thread count turn into when used. The
 * settings live behind free functions and not in an object, so the fixture resets them before and
 * after each test. Loading goes through AppPref, which holds the dictionary between
 * InitKavioFolderMng() and SaveKavioFolderMng().
 */
#include "model/KavioFolderMng.h"

#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kavio;
namespace FM = kavio::KavioFolderMng;

namespace {

class KavioFolderMngSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
        FM::ReadPreviewSettings(nullptr);
        FM::SetLoaderType("");
    }
    void TearDown() override {
        FM::ReadPreviewSettings(nullptr);
        FM::SetLoaderType("");
        SpFolders::ResetForTesting();
    }
    test::ScopedXdgHome xdg;
};

TEST_F(KavioFolderMngSettingsTest, ReadingTheStore) {
    // First start: no dictionary.
    FM::InitKavioFolderMng();
    EXPECT_EQ(FM::PICTResourcePreviewSize(), 128);
    EXPECT_TRUE(FM::ShouldCreatePICTResouce());
    EXPECT_EQ(FM::LoadPreviewWithGCDMinSize(), 32768);
    EXPECT_EQ(FM::LoadPreviewWithGCDMaxThread(), 8);

    // Ignored as a whole: no marker, no version, a newer version.
    for (const char* what : {"marker", "version", "newer"}) {
        // "marker" gets version 100 but no class key, "version" gets the class key alone, and
        // "newer" gets both with 101, one above the 100 that is accepted later.
        const DictionaryRef d = Dictionary::Create();
        if (QByteArray(what) != "marker") d->SetValue("Class:KavioFolder", true);
        if (QByteArray(what) == "newer") d->SetValue("Info:LeastVer", 101);
        else if (QByteArray(what) != "version") d->SetValue("Info:LeastVer", 100);
        // Valid, non-default values, so a dictionary that was read in part would show up as "img"
        // or 12.
        d->SetValue("LoaderType", "img");
        d->SetValue("LoadPreviewWithGCDMaxThread", 12);
        AppPref::AppPref_SetDict("Class:KavioFolder", d);
        FM::InitKavioFolderMng();
        EXPECT_EQ(FM::LoaderType(), "") << what;
        EXPECT_EQ(FM::LoadPreviewWithGCDMaxThread(), 8) << what;
    }

    // A current dictionary without the settings: their fallbacks. The minimum
    // size falls back to 32 KiB, not 32 bytes.
    const DictionaryRef bare = Dictionary::Create();
    // The key is in lower case here and the dictionary is still accepted, so the marker is matched
    // without regard to case.
    bare->SetValue("class:kaviofolder", true);
    bare->SetValue("Info:LeastVer", 100);
    AppPref::AppPref_SetDict("Class:KavioFolder", bare);
    FM::InitKavioFolderMng();
    EXPECT_EQ(FM::LoadPreviewWithGCDMinSize(), 32768);
    // 6 is the fallback for a key absent from an accepted dictionary; 8 is the value when no
    // dictionary is taken. Getting 6 therefore also proves that this one was read.
    EXPECT_EQ(FM::LoadPreviewWithGCDMaxThread(), 6);
    EXPECT_TRUE(FM::LoadPreviewWithGCD());
    EXPECT_EQ(FM::PICTResourcePreviewSize(), 128);
}

TEST_F(KavioFolderMngSettingsTest, SettingsSurviveASaveAndALoad) {
    FM::SetPICTResourcePreviewSize(256);
    FM::SetShouldCreatePICTResouce(false);
    FM::SetShouldCreateResourceForkAutomaticaly(false);
    FM::SetLoaderType("");
    FM::SetLoadPreviewWithGCD(false);
    // Zero is a real setting and must come back as 0, not be taken for a missing value and
    // replaced by 32768.
    FM::SetLoadPreviewWithGCDMinSize(0);
    FM::SetLoadPreviewWithGCDMaxThread(16);
    FM::SaveKavioFolderMng();
    const DictionaryRef d = AppPref::AppPref_GetDict("Class:KavioFolder");
    ASSERT_TRUE(d);
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // List equality is sensitive to order, so this fixes the sequence of the keys as well as their
    // names.
    EXPECT_EQ(keys, QStringList({"Class:KavioFolder", "Info:LeastVer", "Info:Version", "PICTResourcePreviewSize",
                                 "ShouldCreatePICTResouce", "ShouldCreateResourceForkAutomaticaly", "LoaderType",
                                 "LoadPreviewWithGCD", "LoadPreviewWithGCDMinSize", "LoadPreviewWithGCDMaxThread"}));
    ASSERT_TRUE(AppPref::SaveAppPref());

    // Moves the values in memory away from the saved ones; otherwise the checks below could pass
    // without anything being loaded.
    FM::ReadPreviewSettings(nullptr);
    FM::SetLoaderType("img");
    AppPref::InitAppPref(); // the next start
    FM::InitKavioFolderMng();
    EXPECT_EQ(FM::PICTResourcePreviewSize(), 256);
    EXPECT_FALSE(FM::ShouldCreatePICTResouce());
    EXPECT_FALSE(FM::ShouldCreateResourceForkAutomaticaly());
    EXPECT_EQ(FM::LoaderType(), "");
    EXPECT_FALSE(FM::LoadPreviewWithGCD());
    EXPECT_EQ(FM::LoadPreviewWithGCDMinSize(), 0);
    EXPECT_EQ(FM::LoadPreviewWithGCDMaxThread(), 16);
}

TEST_F(KavioFolderMngSettingsTest, LoaderTypesAndWorkerCounts) {
    struct Case {
        const char* type;
        bool recursive, ridFolder, ridNoImg, ridInvisible, ridDot;
    };
    // Type names are matched in any case ("RECURSIVE", "File"), and an unknown one such as "other"
    // gives the same flags as "default".
    const Case cases[] = {
        {"RECURSIVE", true, true, true, true, true},   {"img", false, true, true, true, true},
        {"File", false, true, false, true, true},      {"imgandfolder", false, false, true, true, true},
        {"invisible", false, false, false, false, false}, {"default", false, false, false, true, true},
        {"", false, false, false, true, true},          {"other", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        FM::SetLoaderType(c.type);
        const KavioFolderLoaderRef l = FM::NewLoaderForMainView();
        EXPECT_EQ(l->IsRecursive, c.recursive) << c.type;
        EXPECT_EQ(l->IsRidFolder, c.ridFolder) << c.type;
        EXPECT_EQ(l->IsRidNoImgFile, c.ridNoImg) << c.type;
        EXPECT_EQ(l->IsRidInvisible, c.ridInvisible) << c.type;
        EXPECT_EQ(l->IsRidDotFile, c.ridDot) << c.type;
    }
    // Counts from 1 to 16 are used as they are, and a count outside that range becomes 4 instead
    // of the nearest limit: 17 gives 4, not 16. The first pair names its type because the bare
    // braces after it cannot be deduced.
    for (auto [threads, workers] : {std::pair{0, 4}, {17, 4}, {16, 16}, {1, 1}, {-3, 4}}) {
        FM::SetLoadPreviewWithGCDMaxThread(threads);
        EXPECT_EQ(FM::PreviewWorkerCount(), workers) << threads;
    }
}

} // namespace
