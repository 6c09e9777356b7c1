#include "messages/MC.h"

#include "runtime/DataPaths.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>

using namespace kavio;

namespace {
struct LanguageGuard {
    explicit LanguageGuard(const QString& lang) { MC::SetLanguage(lang); }
    ~LanguageGuard() { MC::SetLanguage(QString()); }
};

QHash<QString, QString> ReadTable(const QString& path) {
    QHash<QString, QString> table;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#')) continue;
        const QList<QByteArray> cols = raw.split('\t');
        EXPECT_FALSE(table.contains(QString::fromUtf8(cols[0]))) << "duplicate key " << cols[0].toStdString();
        table.insert(QString::fromUtf8(cols[0]), QString::fromUtf8(cols.value(1)));
    }
    return table;
}
} // namespace

TEST(MC, JapaneseDefaultsByteForByte) {
    LanguageGuard ja(QStringLiteral("ja"));
    EXPECT_EQ(MC::OK(), "OK");
    EXPECT_EQ(MC::Quit(), QString::fromUtf8("終了"));
    EXPECT_EQ(MC::CopyOf(), QString::fromUtf8("<1:name>のコピー"));
    EXPECT_EQ(MC::Msg_ErrMng_ExceptionMsg().toUtf8(),
              QByteArray("想定外の問題が発生しました。継続することも可能ですが一旦終了することを推薦します。\r"
                         "繰り返し発生する場合開発者に報告して下さい。"));
    EXPECT_TRUE(MC::Msg_FileAction_CannotMoveInternal().contains('\n'));
    EXPECT_EQ(MC::DefautlFolderName(), QString::fromUtf8("新規フォルダ"));
    EXPECT_EQ(MC::LANG(), "ja");
}

TEST(MC, EnglishTableReplacesDefaultsAndMissingKeysFallBack) {
    LanguageGuard en(QStringLiteral("en"));
    EXPECT_EQ(MC::LANG(), "en");
    EXPECT_EQ(MC::Quit(), "Quit");
    // A language without a table reads English, not Japanese.
    EXPECT_EQ(MC::Quit(QStringLiteral("fr")), "Quit");
    EXPECT_EQ(MC::Quit(QStringLiteral("ja")), QString::fromUtf8("終了"));
    // A key the table lacks gives the built-in default.
    EXPECT_EQ(MC::Lookup("NoSuchKey", "既定"), QString::fromUtf8("既定"));
}

TEST(MC, CatalogueFollowsItsNamingConventions) {
    const auto& entries = MC::Entries();
    EXPECT_EQ(entries.size(), 807u); // 515 texts, the singular of two counts, a count of bytes and its singular,
                                     // the note of a report on its way, the names of the eight file labels, the full-disk text,
                                     // the picture types a save can write, the conversion's unwritten copies,
                                     // a script stopped by its time budget, a source a move left behind,
                                     // a Trash entry a move out of the Trash left,
                                     // the print layout of one picture a page, the files a command left out
                                     // (the message and its singular, its lines, sixteen reasons), the
                                     // batches' questions about lost pages and originals without a trash
                                     // (and its button), the conversion options' note, a refused gallery folder,
                                     // why a picture was not saved (a read-only disk, a reason of the
                                     // system's, a format not written, a file changed on disk) and Save As,
                                     // Save's question before a file's other pages are lost (and its detail),
                                     // the Stop button of a script's
                                     // boxes and its window's close question, the welcome's note without a
                                     // report server, the plug-in element editor's quit question, the Help menu's
                                     // website not set or not usable, three reasons a move to the Trash failed,
                                     // six reasons the system refuses a change of an item and two such changes,
                                     // the settings not saved (and the files left as they were), the report
                                     // windows' quit question (and what is lost), an item opened that is no
                                     // file (its message, its explanation, three kinds), a file the viewer
                                     // cannot show (no decoder, not readable, a content not read here) and one no application opens,
                                     // a folder whose contents cannot be shown (no permission), a picture
                                     // not shown or shown in part (too large, damaged), a start that runs on
                                     // its own beside one that hangs (and its detail), an SVG drawing not
                                     // read, a custom icon not given, the Help menu's title, the title of
                                     // a script's boxes;
                                     // and 205 texts once
                                     // written into the windows and boxes themselves
                                     // (reports, version check, server settings, edit and plug-in dialogs,
                                     // script errors and samples' words, developer windows)
    QSet<QString> keys;
    const QRegularExpression placeholder(QStringLiteral("<(\\d*):[^>]*>"));
    for (const auto& e : entries) {
        const QString key = QString::fromLatin1(e.key);
        const QString text = QString::fromUtf8(e.defaultText);
        EXPECT_FALSE(keys.contains(key)) << e.key;
        keys.insert(key);
        if (key.endsWith(QLatin1String("_r"))) {
            EXPECT_TRUE(text.endsWith(QLatin1String("..."))) << e.key;
        }
        if (key.endsWith(QLatin1String("_c"))) {
            EXPECT_TRUE(text.endsWith(QString::fromUtf8("："))) << e.key;
        }
        if (key.endsWith(QLatin1String("_q"))) {
            EXPECT_TRUE(text.endsWith(QString::fromUtf8("？"))) << e.key;
        }
        EXPECT_FALSE(text.contains('\t') || text.contains('"') || text.contains('\\')) << e.key;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) {
            const QString n = it.next().captured(1);
            EXPECT_TRUE(n == "1" || n == "2") << e.key;
        }
    }
}

TEST(MC, EveryTranslationTableCoversTheCatalogueWithTheSamePlaceholders) {
    const auto en = ReadTable(DataPaths::SharedDataPath(QStringLiteral("messages/en.tsv")));
    const QRegularExpression placeholder(QStringLiteral("<\\d*:[^>]*>"));
    auto placeholders = [&](const QString& t) {
        QStringList out;
        for (auto it = placeholder.globalMatch(t); it.hasNext();) out << it.next().captured(0);
        out.sort();
        return out;
    };
    for (const auto& e : MC::Entries()) {
        const QString key = QString::fromLatin1(e.key);
        ASSERT_TRUE(en.contains(key)) << e.key;
        EXPECT_EQ(placeholders(en[key]), placeholders(QString::fromUtf8(e.defaultText))) << e.key;
        if (key.endsWith(QLatin1String("_r"))) {
            EXPECT_TRUE(en[key].endsWith(QLatin1String("..."))) << e.key;
        }
    }
    EXPECT_EQ(en.size(), qsizetype(MC::Entries().size()));
}

TEST(MCFillMsg, PlaceholderTable) {
    struct Case {
        const char* text;
        QStringList args;
        const char* expected;
    };
    const Case cases[] = {
        {"<1:name>のコピー", {"a.jpg"}, "a.jpgのコピー"},
        {"<1:a> and <2:b>", {"x"}, "x and <2:b>"},
        {"no placeholder", {"x", "y"}, "no placeholder"},
        {"<1:n>-<1:n>", {"x"}, "x-x"},
        {"<10:ten> <01:zero> <1:one>", {"x"}, "<10:ten> <01:zero> x"},
        {"[<1:gone>]", {""}, "[]"},
        {"[<1:>]", {"e"}, "[e]"},
        {"a<:label>b", {}, "ab"},
        {"<1:multi\nline>", {"x"}, "x"},
        {"<2:b><1:a>", {"1", "2"}, "21"},
        {"<1:a", {"x"}, "<1:a"},
        {"<1:a> <3:c>", {"x", "y", "z"}, "x z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MC::FillMsg(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(MCFillMsg, ArgumentsAreInsertedLiterally) {
    // A file name never fills or removes other placeholders, and regular
    // expression references inside it stay as written.
    EXPECT_EQ(MC::FillMsg("<1:a> / <2:b>", QStringList{"<2:x>", "B"}), "<2:x> / B");
    EXPECT_EQ(MC::FillMsg("<1:a>", QStringList{"<:gone>"}), "<:gone>");
    EXPECT_EQ(MC::FillMsg("<1:a>", QStringList{"\\1 $1 $& \\0"}), "\\1 $1 $& \\0");
    EXPECT_EQ(MC::FillMsg(MC::CopyOf(QStringLiteral("ja")), QStringLiteral("写真.jpg")),
              QString::fromUtf8("写真.jpgのコピー"));
}
