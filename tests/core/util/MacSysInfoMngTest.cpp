/*
 * Checks the table of label colours and names at both ends of its range, and the answers about the
 * system the tests run on. Names follow the language active at the call, so the label test
 * switches MC's language and puts back the one it found.
 */
#include "core/util/MacSysInfoMng.h"
#include "messages/MC.h"

#include <QtCore/QSysInfo>
#include <gtest/gtest.h>

using namespace kavio;

TEST(MacSysInfoMng, LabelTableBounds) {
    const Color black{0, 0, 0, 255};
    // -1 and 8 lie just outside the table: they give black and an empty name rather than an error.
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelColorAtIndex(-1), black);
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelColorAtIndex(8), black);
    EXPECT_NE(MacSysInfoMng::MacSys_GetLabelColorAtIndex(7), black);
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelStrAtIndex(-1), "");
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelStrAtIndex(8), "");

    const QString previous = MC::ActiveLanguage();
    MC::SetLanguage("en");
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelStrAtIndex(1), "Gray");
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelStrAtIndex(7), "Orange");
    MC::SetLanguage("ja");
    EXPECT_EQ(MacSysInfoMng::MacSys_GetLabelStrAtIndex(6), QString::fromUtf8("レッド"));
    MC::SetLanguage(previous);

    // Seven distinct colours for labels 1 to 7.
    for (int i = 1; i <= 7; ++i)
        for (int j = i + 1; j <= 7; ++j)
            EXPECT_NE(MacSysInfoMng::MacSys_GetLabelColorAtIndex(i), MacSysInfoMng::MacSys_GetLabelColorAtIndex(j));
}

TEST(MacSysInfoMng, AnswersForTheRunningSystem) {
    const QString version = MacSysInfoMng::MacSys_GetSysVersion();
    EXPECT_FALSE(version.isEmpty());
    EXPECT_TRUE(version.contains(QSysInfo::kernelVersion()));
    // A second call must give the same text.
    EXPECT_EQ(MacSysInfoMng::MacSys_GetSysVersion(), version);
    EXPECT_TRUE(MacSysInfoMng::MacSys_IsRunningOnMacOSX());
    EXPECT_TRUE(MacSysInfoMng::MacSys_IsOS10_6After());
}
