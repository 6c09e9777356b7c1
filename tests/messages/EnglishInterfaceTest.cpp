// Every text the English interface can show is English: each key of the
// message table has an English text without Japanese in it, and no user
// text is written into the program outside the table (a source that holds
// one in Japanese fails here with its file and line).
#include "messages/MC.h"
#include "runtime/DataPaths.h"
#include "support/JapaneseText.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

struct TableRow {
    QString text;
    QSet<int> subsystems; // the catalogue's "used by" column
};

// A table file: "key TAB text [TAB subsystems]" lines, '#' comments.
QHash<QString, TableRow> ReadRows(const QString& relative) {
    QHash<QString, TableRow> rows;
    QFile f(DataPaths::SharedDataPath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#')) continue;
        const QStringList cols = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        TableRow row{cols.value(1), {}};
        for (const QString& n : cols.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) row.subsystems.insert(n.toInt());
        rows.insert(cols.value(0), row);
    }
    return rows;
}

// Subsystems whose windows only the Japanese interface opens: the batch
// renamer (its menu item is hidden in every other language).
const QSet<int> kJapaneseOnlySubsystems = {24};
// Keys whose English keeps Japanese on purpose: the file-information
// template keeps its language's keywords ("[サイズ]") around English captions.
const QSet<QString> kKeywordKeys = {QStringLiteral("FInfo_DefaultTemplate")};

} // namespace

TEST(EnglishInterface, EveryKeyTheEnglishInterfaceCanShowHasAnEnglishText) {
    const auto catalogue = ReadRows(QStringLiteral("messages/catalogue.tsv"));
    const auto english = ReadRows(QStringLiteral("messages/en.tsv"));
    ASSERT_GT(catalogue.size(), 500);
    QStringList missing;
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
        const bool shownInEnglish = !it->subsystems.isEmpty() && !(it->subsystems - kJapaneseOnlySubsystems).isEmpty();
        if (!shownInEnglish) continue;
        const QString text = english.value(it.key()).text;
        if (text.isEmpty() || (test::HasJapanese(text) && !kKeywordKeys.contains(it.key())))
            missing << it.key() + QStringLiteral(": ") + text;
    }
    EXPECT_TRUE(missing.isEmpty()) << "keys without an English text:\n" << missing.join('\n').toStdString();
    // And the lookup gives it: the English interface reads the table.
    MC::SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(MC::Msg_Report_ErrSendFailed().left(35), QStringLiteral("The error report could not be sent."));
    EXPECT_EQ(MC::TextOf(QStringLiteral("ScriptErrList_1")), QStringLiteral("1 : Unknown syntax"));
    EXPECT_TRUE(MC::TextOf(QStringLiteral("NoSuchKey")).isEmpty());
    MC::SetLanguage(QString());
}

namespace {

// A C++ source with its comments blanked (string and character literals
// kept), and its string literals with their offsets.
struct ScannedSource {
    QString code;
    QList<QPair<QString, qsizetype>> literals;
};

ScannedSource Scan(const QString& src) {
    ScannedSource out;
    out.code = src;
    const qsizetype n = src.size();
    const auto skipQuoted = [&](qsizetype i, QChar quote) {
        qsizetype j = i + 1;
        while (j < n && src[j] != quote) j += src[j] == QLatin1Char('\\') ? 2 : 1;
        return std::min(j, n - 1);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (src.mid(i, 2) == QLatin1String("//")) {
            qsizetype j = src.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            for (qsizetype k = i; k < j; ++k) out.code[k] = QLatin1Char(' ');
            i = j;
        } else if (src.mid(i, 2) == QLatin1String("/*")) {
            qsizetype j = src.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            for (qsizetype k = i; k < j; ++k)
                if (src[k] != QLatin1Char('\n')) out.code[k] = QLatin1Char(' ');
            i = j - 1;
        } else if (src[i] == QLatin1Char('\'')) {
            i = skipQuoted(i, QLatin1Char('\''));
        } else if (src[i] == QLatin1Char('"')) {
            const qsizetype j = skipQuoted(i, QLatin1Char('"'));
            out.literals.append({src.mid(i + 1, j - i - 1), i});
            i = j;
        }
    }
    return out;
}

// Texts for the developer log are the log's own, whatever the language.
const QRegularExpression kLogCall(QStringLiteral("AddToLog|LogError|LogCaught|PrefMng_Log"));

// Files that may hold Japanese, and why.
const QStringList kJapaneseSources = {
    // The batch renamer and its rule language are Japanese; only the
    // Japanese interface opens it.
    QStringLiteral("renamer/"),
    // The file-information template language: Japanese keywords; its
    // reader's complaints go to the log.
    QStringLiteral("fileinfo/KavioScriptFInfoCodeReader.cpp"),
    // The script engine's own messages; the scripting windows show them by
    // number in the user's language.
    QStringLiteral("runtime/script/CompileError.cpp"),
    // Each metadata name in Japanese and in English side by side.
    QStringLiteral("platform/imaging/Spotlight.cpp"),
    // Refusals of calls the program never makes (a programmer's error).
    QStringLiteral("model/kinds/KavioPickUpFolder.cpp"),
    // Lines for the developer log kept in tables and helpers.
    QStringLiteral("app/shell/AppManagers.h"),
    QStringLiteral("folderview/window/WinTabFolderViewSidebar.cpp"),
    QStringLiteral("picture/viewer/document/EditablePicture.cpp"),
};

} // namespace

TEST(EnglishInterface, NoJapaneseUserTextIsWrittenIntoTheProgram) {
    const QString root = QDir::cleanPath(DataPaths::SharedDataPath(QStringLiteral("../src")));
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/messages/MC.h"))) << root.toStdString();
    QStringList found;
    int files = 0;
    for (QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        ++files;
        if (std::any_of(kJapaneseSources.begin(), kJapaneseSources.end(),
                        [&](const QString& allowed) { return relative.startsWith(allowed); }))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString src = QString::fromUtf8(f.readAll());
        const ScannedSource scanned = Scan(src);
        for (const auto& [literal, at] : scanned.literals) {
            if (!test::HasJapanese(literal)) continue;
            // The statement the literal belongs to.
            qsizetype start = at;
            while (start > 0 && !QStringLiteral(";{}").contains(scanned.code[start - 1])) --start;
            if (kLogCall.match(QStringView(scanned.code).mid(start, at - start)).hasMatch()) continue;
            found << QStringLiteral("%1:%2: \"%3\"").arg(relative).arg(src.left(at).count(QLatin1Char('\n')) + 1).arg(literal);
        }
    }
    EXPECT_GT(files, 500);
    EXPECT_TRUE(found.isEmpty()) << "Japanese texts outside the message table (make each a key of "
                                    "data/messages/catalogue.tsv with its English in en.tsv):\n"
                                 << found.join('\n').toStdString();
}
