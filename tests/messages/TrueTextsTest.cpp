// The texts tell what this program does, in both languages: no text names
// the parts of another system (its file manager, previewer, decoders and
// thread library, its versions) or an account that is not the program's, and
// the texts of the start-up options and of the settings reset say what the
// program does.
#include "messages/MC.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

TEST(TrueTexts, NoTextNamesAnotherSystemOrAnAccountThatIsNotTheProgramsOwn) {
    const QRegularExpression other(
        QStringLiteral("Finder|Quick ?Look|クイックルック|QuickTime|CoreGraphics|Core Graphics|\\bGCD\\b|\\bMac\\b|MacOS|"
                       "Mac OS|OS ?10\\.|Snow ?Le|Twitter|social media|@kavio_app"),
        QRegularExpression::CaseInsensitiveOption);
    for (const char* language : {"en", "ja"}) {
        test::ScopedLanguage scope(QString::fromLatin1(language));
        QStringList found;
        for (const MC::CatalogueEntry& entry : MC::Entries()) {
            const QString key = QString::fromLatin1(entry.key);
            const QString text = MC::TextOf(key);
            if (other.match(text).hasMatch()) found << key + QStringLiteral(": ") + text;
        }
        EXPECT_TRUE(found.isEmpty()) << language << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TrueTexts, StartUpOptionsAndTheSettingsResetSayWhatHappens) {
    struct Claim {
        QString (*text)(const QString&);
        const char* language;
        const char* says;    // must be in the text
        const char* saysNot; // must not be
    };
    const Claim claims[] = {
        // Opened by the command line as well as by a key held at start.
        {&MC::Msg_InitOption_SelectAction_c, "en", "startup options", "Space"},
        {&MC::Msg_InitOption_SelectAction_c, "ja", "起動オプション", "スペース"},
        // Only the settings go to the Trash; the program stays installed.
        {&MC::UninstallKavioAndQuit, "en", "Trash", "Delete"},
        {&MC::UninstallKavioAndQuit, "ja", "ゴミ箱", "削除"},
        {&MC::Msg_App_DeletePrefs, "en", "Trash", "deleted"},
        {&MC::Msg_App_DeletePrefs, "ja", "ゴミ箱", "削除"},
        {&MC::Msg_App_DeletePrefsDet, "en", "is not removed", "plug-ins"},
        {&MC::Msg_App_DeletePrefsDet, "ja", "削除されません", "プラグイン"},
        {&MC::Msg_App_DeleteFinished, "en", "Trash", "Uninstall"},
        {&MC::Msg_App_DeleteFinished, "ja", "ゴミ箱", "Finish"},
    };
    for (const Claim& c : claims) {
        test::ScopedLanguage scope(QString::fromLatin1(c.language));
        const QString text = c.text(QString());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << c.language << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.saysNot))) << c.language << ": " << text.toStdString();
    }
}

// Counts in both languages: the singular where the language has one, and a
// label set apart from its count.
TEST(TrueTexts, CountsTakeTheirNumberAndLabelsStandApart) {
    struct Case {
        const char* language;
        qint64 count;
        const char* items;
        const char* marked;
        const char* labelled;
    };
    const Case cases[] = {
        {"en", 1, "1 item", "1 file is marked for the Trash.", "Items: 1 item"},
        {"en", 3, "3 items", "3 files are marked for the Trash.", "Items: 3 items"},
        {"en", 0, "0 items", "0 files are marked for the Trash.", "Items: 0 items"},
        {"ja", 1, "1項目", "ゴミ箱チェックのつけられたファイルが1項目あります", "対象項目：1項目"},
        {"ja", 3, "3項目", "ゴミ箱チェックのつけられたファイルが3項目あります", "対象項目：3項目"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage scope(QString::fromLatin1(c.language));
        const QString items = MC::FillCount(MC::NItems(), MC::NItems_One(), c.count);
        EXPECT_EQ(items, QString::fromUtf8(c.items));
        EXPECT_EQ(MC::FillCount(MC::Msg_Slideshow_HasTashMark(), MC::Msg_Slideshow_HasTashMark_One(), c.count),
                  QString::fromUtf8(c.marked));
        EXPECT_EQ(MC::LabelAndValue(MC::TargetItem_c(), items), QString::fromUtf8(c.labelled));
    }
    EXPECT_EQ(MC::LabelAndValue(QStringLiteral("Items:"), QString()), QStringLiteral("Items:"));
}

} // namespace
