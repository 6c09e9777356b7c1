/*
 * Feeds dictionaries to ReadPreviewSettings, checks the three values KavioFolderMng then reports,
 * and writes them out again. The values are shared by the whole process, so each read replaces
 * those of the case before.
 */
#include "model/previews/PreviewSettings.h"

#include <gtest/gtest.h>

using namespace kavio;

TEST(PreviewSettings, StoredValuesAndDefaults) {
    struct Case {
        const char* what;
        DictionaryRef dict;
        bool gcd;
        int64_t minSize, maxThread;
    };
    const DictionaryRef empty = Dictionary::Create();
    empty->SetValue("Info:LeastVer", 100);
    const DictionaryRef stored = Dictionary::Create();
    stored->SetValue("loadpreviewwithgcd", false); // keys ignore case
    // Zero is a valid stored size and must not be taken for a missing key.
    stored->SetValue("LoadPreviewWithGCDMinSize", 0);
    stored->SetValue("LoadPreviewWithGCDMaxThread", 16);
    // No dictionary gives 8 threads, but one without the keys gives 6, so the two defaults must
    // stay apart.
    const Case cases[] = {
        {"first start", nullptr, true, 32768, 8},
        // Older settings read 32 here, meaning 32 KiB: taken as 32768 bytes.
        {"stored without the keys", empty, true, 32768, 6},
        {"stored values", stored, false, 0, 16},
    };
    for (const Case& c : cases) {
        KavioFolderMng::ReadPreviewSettings(c.dict);
        EXPECT_EQ(KavioFolderMng::LoadPreviewWithGCD(), c.gcd) << c.what;
        EXPECT_EQ(KavioFolderMng::LoadPreviewWithGCDMinSize(), c.minSize) << c.what;
        EXPECT_EQ(KavioFolderMng::LoadPreviewWithGCDMaxThread(), c.maxThread) << c.what;
    }
    const DictionaryRef written = Dictionary::Create();
    KavioFolderMng::WritePreviewSettings(written);
    EXPECT_EQ(written->Value("LoadPreviewWithGCDMaxThread").IntegerValue(), 16);
    EXPECT_FALSE(written->Value("LoadPreviewWithGCD").BooleanValue());
    // Puts the first-start values back, so that later tests do not inherit 0 and 16.
    KavioFolderMng::ReadPreviewSettings(nullptr);
}
