/*
 * Finds the text of a message key in a language and fills values into it. The generated key
 * functions and TextOf both end in Lookup, which asks TableFor for the language's table and falls
 * back to the built-in default when the table or the key is absent. Tables are read on first use
 * and kept in one mutex-guarded state; they are handed out as shared pointers to const, so a
 * lookup can finish with its table while ReloadTables clears the map. MCEntries.inc is included
 * twice here under different MC_ENTRY macros, once to define the functions and once to build
 * Entries.
 */
#include "messages/MC.h"

#include "runtime/DataPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <map>
#include <memory>
#include <mutex>

namespace kavio::MC {

namespace {

using Table = QHash<QString, QString>; // lookup key "MC.x" -> text

// The mutex guards both other fields. A null pointer in tables is a remembered failure: neither
// the language's file nor the English one could be opened.
struct State {
    std::mutex mutex;
    QString language; // as set; empty = the user's locale
    std::map<QString, std::shared_ptr<const Table>> tables;
};

// Built on the first call, which C++ makes thread-safe, so a lookup from another file's static
// initialiser already finds it ready.
State& state() {
    static State s;
    return s;
}

// Each known pair is consumed whole, so two backslashes followed by n give one backslash and the
// letter n, not a line break. An unknown pair such as \x and a lone backslash at the end stay as
// written.
QString Unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == 'r') { out += QChar('\r'); ++i; continue; }
            if (n == 'n') { out += QChar('\n'); ++i; continue; }
            if (n == 't') { out += QChar('\t'); ++i; continue; }
            if (n == '\\') { out += QChar('\\'); ++i; continue; }
        }
        out += text[i];
    }
    return out;
}

// A table file: UTF-8 lines "key<TAB>text", '#' comments; the key may carry the
// "MC." prefix or not. A malformed line is skipped.
std::shared_ptr<const Table> LoadTable(const QString& language) {
    auto table = std::make_shared<Table>();
    QFile f(DataPaths::SharedDataPath(QStringLiteral("messages/%1.tsv").arg(language)));
    // Null means no file, which lets TableFor try English. A file without usable lines gives an
    // empty table instead, and its lookups end in the Japanese defaults.
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith('#')) continue;
        const int tab = line.indexOf('\t');
        // Skips lines with no tab (-1) and with an empty key (0). Only the first tab separates;
        // later ones belong to the text.
        if (tab <= 0) continue;
        QString key = QString::fromUtf8(line.left(tab));
        if (!key.startsWith(QLatin1String("MC."))) key.prepend(QLatin1String("MC."));
        // When a key occurs twice, the later line replaces the earlier one.
        table->insert(key, Unescape(QString::fromUtf8(line.mid(tab + 1))));
    }
    return table;
}

QString ResolveLanguage(const QString& requested) {
    QString lang = requested;
    if (lang.isEmpty()) lang = QLocale::system().name();
    // Keeps the language part only: "de_AT" and "de-AT" both become "de", and the locale name "C"
    // becomes "c", which the next line turns into English.
    lang = lang.section('_', 0, 0).section('-', 0, 0).toLower();
    if (lang.isEmpty() || lang == QLatin1String("c") || lang == QLatin1String("posix")) lang = QStringLiteral("en");
    return lang;
}

// The table for a language, nullptr for the Japanese defaults.
std::shared_ptr<const Table> TableFor(const QString& requested) {
    State& s = state();
    // Held while the file is read, so threads asking for the same language load it once. The mutex
    // is not recursive: calling SetLanguage or ActiveLanguage from in here would deadlock.
    std::lock_guard lock(s.mutex);
    const QString lang = ResolveLanguage(requested.isEmpty() ? s.language : requested);
    if (lang == QLatin1String("ja")) return nullptr;
    auto it = s.tables.find(lang);
    if (it == s.tables.end()) {
        auto table = LoadTable(lang);
        // No table for this language: English reads better than Japanese for
        // most users who do not read Japanese.
        if (!table && lang != QLatin1String("en")) table = LoadTable(QStringLiteral("en"));
        // Stored under the language asked for, even when it is the English table or null, so the
        // disk is not tried again for it until ReloadTables.
        it = s.tables.emplace(lang, table).first;
    }
    return it->second;
}

} // namespace

QString Lookup(const char* key, const char* defaultText, const QString& language) {
    const auto table = TableFor(language);
    if (table) {
        const auto it = table->constFind(QLatin1String("MC.") + QLatin1String(key));
        if (it != table->constEnd()) return *it;
    }
    return QString::fromUtf8(defaultText);
}

void SetLanguage(const QString& language) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Kept as given and resolved at each use; texts already returned do not change.
    s.language = language;
}

QString ActiveLanguage() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return ResolveLanguage(s.language);
}

QString ShownLanguage() {
    const QString lang = ActiveLanguage();
    if (lang == QLatin1String("ja") || lang == QLatin1String("en")) return lang;
    // Mirrors the fallback in TableFor, but looks at the disk on every call and not at the loaded
    // tables.
    return QFile::exists(DataPaths::SharedDataPath(QStringLiteral("messages/%1.tsv").arg(lang))) ? lang
                                                                                                : QStringLiteral("en");
}

QStringList Languages() {
    QStringList languages{QStringLiteral("ja")};
    const QDir tables(DataPaths::SharedDataPath(QStringLiteral("messages")));
    for (const QString& file : tables.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        const QString language = file.chopped(4);
        // The file catalogue.tsv is not taken for a language, and a ja.tsv does not list "ja" a
        // second time.
        if (language != QLatin1String("catalogue") && !languages.contains(language)) languages << language;
    }
    return languages;
}

void ReloadTables() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.tables.clear();
}

// An entry with the key Quit becomes a function Quit(language) that calls Lookup("Quit", text,
// language).
#define MC_ENTRY(key, text) \
    QString key(const QString& language) { return Lookup(#key, text, language); }
#include "messages/MCEntries.inc"
#undef MC_ENTRY

const std::vector<CatalogueEntry>& Entries() {
    static const std::vector<CatalogueEntry> entries = {
#define MC_ENTRY(key, text) {#key, text},
#include "messages/MCEntries.inc"
#undef MC_ENTRY
    };
    return entries;
}

QString TextOf(const QString& key, const QString& language) {
    // Points into the vector behind Entries(), which is static and const, so the addresses hold
    // for the life of the program.
    static const QHash<QString, const CatalogueEntry*> byKey = [] {
        QHash<QString, const CatalogueEntry*> index;
        for (const CatalogueEntry& e : Entries()) index.insert(QString::fromLatin1(e.key), &e);
        return index;
    }();
    const CatalogueEntry* entry = byKey.value(key);
    return entry ? Lookup(entry->key, entry->defaultText, language) : QString();
}

QString FillCount(const QString& many, const QString& one, qint64 count) {
    // Only exactly 1 takes the singular; 0 and negative counts take `many`.
    return FillMsg(count == 1 ? one : many, QString::number(count));
}

QString LabelAndValue(const QString& label, const QString& value) {
    if (label.endsWith(QLatin1Char(':')) && !value.isEmpty()) return label + QLatin1Char(' ') + value;
    return label + value;
}

// With "3" as the only argument, "<1:num> items" is read so: the digits stop at the colon at index
// 2, the label closes at index 6, argument 0 is appended and reading goes on at index 7, giving "3
// items".
QString FillMsg(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == '<') {
            // "<" digits ":" label ">"  or  "<" ":" label ">"
            qsizetype j = i + 1;
            while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
            if (j < n && text[j] == ':') {
                const qsizetype close = text.indexOf('>', j + 1);
                if (close >= 0) {
                    const QStringView digits = QStringView(text).mid(i + 1, j - i - 1);
                    if (digits.isEmpty()) { // unnumbered: removed
                        i = close + 1;
                        continue;
                    }
                    // Numbers are written without leading zeros: "<01:x>" is not
                    // placeholder 1.
                    bool ok = false;
                    const long num = digits.toLong(&ok);
                    // Numbers count from 1, args from 0. With two arguments "<3:x>" fails the
                    // range check and is copied as it stands, as is a number too large for toLong.
                    if (ok && digits[0] != '0' && num >= 1 && num <= args.size()) {
                        out += args[num - 1];
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Copies just this one character, so a placeholder after a stray "<" is still found:
        // "<a<1:x>" keeps "<a" and fills the rest.
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace kavio::MC
