// MC: the catalogue of every user-visible text. Each entry is a function named
// after its key (MC::Quit(), MC::Msg_Fail()) returning the text in the user's
// language, or the built-in Japanese default.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

namespace kavio::MC {

#define MC_ENTRY(key, text) QString key(const QString& language = QString());
#include "messages/MCEntries.inc"
#undef MC_ENTRY

struct CatalogueEntry {
    const char* key;         // "Quit"
    const char* defaultText; // UTF-8 Japanese default
};
// Every entry in catalogue order.
const std::vector<CatalogueEntry>& Entries();

// The text of a key named at run time ("ScriptErrList_12"), as its function
// gives it; empty when the catalogue has no such key.
QString TextOf(const QString& key, const QString& language = QString());

// Looks up "MC." + key in the active language's table; the default when the
// table has no text for it. Never fails.
QString Lookup(const char* key, const char* defaultText, const QString& language = QString());

// The active language: "ja" uses the built-in defaults; another language uses
// its table from the shipped data folder (messages/<lang>.tsv), or English when
// there is none. Empty selects the user's locale.
void SetLanguage(const QString& language);
QString ActiveLanguage();
// The language of the texts shown: the active language, or "en" when it has
// no table of its own (its texts are then English).
QString ShownLanguage();
// Every language the texts come in: "ja" (the built-in defaults) and each
// shipped table's.
QStringList Languages();
// Drops loaded tables (after the data folder changed).
void ReloadTables();

// Fills numbered placeholders "<n:label>" with the n-th argument, in one pass
// over the template: an argument is inserted literally, so "\1", "$1" or
// "<2:x>" inside it stay as they are. Placeholders without an argument stay;
// unnumbered ones ("<:label>") are removed.
QString FillMsg(const QString& text, const QStringList& args);
template <class... A>
QString FillMsg(const QString& text, const A&... args) {
    return FillMsg(text, QStringList{QString(args)...});
}
// A count put into its text: `one` (the singular, "<1:num> item") for a
// count of 1, else `many` ("<1:num> items"); languages without a singular
// give both keys the same text.
QString FillCount(const QString& many, const QString& one, qint64 count);
// A label and its value on one line: a blank after a label that ends in a
// plain colon ("Items: 3 items"); a label ending in the full-width colon
// ("対象項目：3項目") has its room in the colon itself.
QString LabelAndValue(const QString& label, const QString& value);

} // namespace kavio::MC
