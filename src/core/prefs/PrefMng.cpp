/*
 * Holds settings in a dictionary, loads them from one archive file and writes them back whole.
 * InitWithFolderItem comes first: it sets the path, has SavePref create a missing file, and loads
 * through PrLoadPref. Until then there is no dictionary, and reading or setting a preference
 * reports an error. SetPref and DelItem change memory only, so their changes reach the file at the
 * next SavePref. Prefix queries walk the dictionary by index, and messages leave through
 * PrefMng_OutLink, where a sink can take them over.
 */
#include "core/prefs/PrefMng.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SafeSave.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <mutex>

namespace kavio {

namespace PrefMng_OutLink {

namespace {
// Guards g_sink, which SetSink may replace while another thread is reporting.
std::mutex g_sinkMutex;
std::function<void(Kind, const QString&)> g_sink;

// Returns false when no sink is set, which tells the caller to use the normal destination.
bool ToSink(Kind kind, const QString& message) {
    std::function<void(Kind, const QString&)> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        // The sink is copied under the lock and called after its release, so a sink that itself
        // logs or calls SetSink cannot deadlock. A sink just replaced may still receive a message
        // already under way.
        sink = g_sink;
    }
    if (!sink) return false;
    sink(kind, message);
    return true;
}
} // namespace

void PrefMng_Log(const QString& message) {
    if (!ToSink(Kind::Log, message)) LogMng::AddToLog(QStringLiteral("PrefM"), message);
}

void PrefMng_Error(const QString& message, bool serious) {
    if (ToSink(serious ? Kind::SeriousError : Kind::Error, message)) return;
    if (serious) {
        ErrMng::Error(message);
    } else {
        ErrMng::LogError(QStringLiteral("PrefM"), message);
    }
}

void SetSink(std::function<void(Kind kind, const QString& message)> sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

} // namespace PrefMng_OutLink

namespace {

using PrefMng_OutLink::PrefMng_Error;
using PrefMng_OutLink::PrefMng_Log;

QString PrefMngFileName(const QString& path) { return QFileInfo(path).fileName(); }

QString MessageOf(const std::exception& e) {
    // A RuntimeException carries its message as a QString; other exceptions offer only 8-bit text,
    // which is decoded with the local encoding.
    if (const auto* re = dynamic_cast<const RuntimeException*>(&e)) return re->Message();
    return QString::fromLocal8Bit(e.what());
}

// Key matching: the key's first characters, as many as the prefix has, equal
// the prefix, letter case aside.
bool MatchesPrefix(const QString& key, const QString& prefix) {
    // This compares characters, not levels: "class:p" matches "Class:PVTPref".
    return key.startsWith(prefix, Qt::CaseInsensitive);
}

// The number of ":"-separated fields; the empty text has none.
int64_t FieldCount(const QString& text) { return text.isEmpty() ? 0 : text.count(QLatin1Char(':')) + 1; }

// A value as text: texts unchanged, numbers and other plain values in their
// runtime text form, objects (dictionaries) and absent values empty.
QString ValueText(const Variant& value) {
    if (value.IsNil() || value.IsObject()) return QString();
    return value.StringValue();
}

} // namespace

bool PrefMng::InitWithFolderItem(const QString& file) {
    try {
        // Returns before any member changes, so an earlier binding stays in force.
        if (file.isEmpty()) {
            PrefMng_Log(QStringLiteral("ディレクトリが存在しません。初期化を中止します。"));
            return true;
        }
        prefF_ = file;
        // Both members are reset before SavePref can run below: it archives colPref_, and it would
        // refuse to write if protectFile_ were still set from an earlier file.
        colPref_ = Dictionary::Create();
        protectFile_ = false;
        const QFileInfo info(file);
        // exists() follows links, so a link leading nowhere counts as absent there. The
        // isSymLink() test keeps such a link from being taken for a missing file; PrLoadPref then
        // leaves the dictionary empty.
        if (!info.exists() && !info.isSymLink()) {
            PrefMng_Log(PrefMngFileName(file) + QStringLiteral("は存在しません。新規に作成します。"));
            SavePref();
        }
        PrLoadPref();
        PrefMng_Log(PrefMngFileName(file) + QStringLiteral("を展開します。"));
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:InitWithFolderItem"), true);
    }
    return false;
}

void PrefMng::PrLoadPref() {
    try {
        QFile file(prefF_);
        // A file that is not there is not a damaged one: the empty dictionary stays and nothing is
        // reported.
        if (prefF_.isEmpty() || !file.exists()) return;
        if (!file.open(QIODevice::ReadOnly)) {
            PrKeepDamagedFile(QStringLiteral("cannot be read: ") + file.errorString());
            return;
        }
        const QByteArray bytes = file.readAll();
        // readAll() may return only part of the content when reading fails, and only error()
        // reveals it. Such bytes must not be parsed as if they were the whole archive.
        if (file.error() != QFileDevice::NoError) {
            PrKeepDamagedFile(QStringLiteral("cannot be read: ") + file.errorString());
            return;
        }
        file.close();
        // The archive is read into a local first, and colPref_ changes only once a dictionary is
        // there. The inner catch sends a damaged archive to PrKeepDamagedFile; the outer one
        // merely reports.
        DictionaryRef read;
        try {
            // One setting that cannot be restored costs only itself.
            read = DictionaryServices::Dictionary_InitDictSkippingBadObjects(bytes);
        } catch (const std::exception& e) {
            PrKeepDamagedFile(QStringLiteral("is damaged: ") + MessageOf(e));
            return;
        }
        if (!read) {
            PrKeepDamagedFile(QStringLiteral("does not hold a dictionary"));
            return;
        }
        colPref_ = read;
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:LoadPref"), true);
    }
}

// A settings file that could not be read is never replaced by an empty one:
// it is moved aside (or, failing that, protected from saving) and the store
// goes on from an empty dictionary.
void PrefMng::PrKeepDamagedFile(const QString& reason) {
    colPref_ = Dictionary::Create();
    const QString aside = SafeSave::KeepAside(prefF_);
    QString message = QStringLiteral("PrefMng:LoadPref\r") + PrefMngFileName(prefF_) + QLatin1Char(' ') + reason + QLatin1Char('\r');
    // An empty name means the file could not be moved. SavePref then refuses to write until
    // InitWithFolderItem binds the store again. After a successful move prefF_ is unchanged, so
    // the next save makes a new file at the old path.
    if (aside.isEmpty()) {
        protectFile_ = true;
        message += QStringLiteral("It is left in place and will not be overwritten; the settings of this run will not be saved.");
    } else {
        message += QStringLiteral("It was kept as ") + aside + QStringLiteral("; starting from the default settings.");
    }
    PrefMng_Error(message, true);
}

QString PrefMng::GetPrefF() {
    try {
        return prefF_;
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:GetPrefF"), true);
        return QString();
    }
}

Variant PrefMng::GetPref(const QString& key) {
    try {
        // Thrown only to reach the catch below, so an unbound store is reported and gives Nil. An
        // absent key gives Nil without a report.
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        return colPref_->Lookup(key, Variant());
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:GetPref"), false);
        return Variant();
    }
}

void PrefMng::SetPref(const QString& key, const Variant& value) {
    try {
        if (key.isEmpty()) return;
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        // GetPref answers Nil for an absent key, so the space keeps a key that was set apart from
        // one that never was.
        colPref_->SetValue(key, value.IsNil() ? Variant(QStringLiteral(" ")) : value);
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:SetPref"), false);
    }
}

// Goes through the virtual overload, so a subclass that overrides SavePref(bool) changes both
// forms.
bool PrefMng::SavePref() { return SavePref(true); }

bool PrefMng::SavePref(bool) {
    try {
        if (prefF_.isEmpty()) return false;
        if (protectFile_) {
            PrefMng_Error(QStringLiteral(" PrefMng:SavePref\r") + PrefMngFileName(prefF_) +
                              QStringLiteral(" could not be read and is kept unchanged: the settings were not saved."),
                          true);
            return false;
        }
        // The whole archive is built in memory first; if that throws, the file has not been
        // touched.
        const QByteArray bytes = DictionaryServices::Dictionary_Description(colPref_);
        QString why;
        if (!SafeSave::WriteFileAtomically(prefF_, bytes, &why)) {
            // The file stays as it was; the user is told once, by the save
            // round (SettingsSaveRound), with the other files not saved.
            PrefMng_Error(QStringLiteral(" PrefMng:SavePref\r") + why, false);
            return false;
        }
        PrefMng_Log(PrefMngFileName(prefF_) + QStringLiteral("を保存しました。"));
        return true;
    } catch (const std::exception& e) {
        PrefMng_Error(QStringLiteral(" PrefMng:SavePref\r") + MessageOf(e), true);
        return false;
    }
}

int64_t PrefMng::GetItemCount(const QString& prefix) {
    try {
        const int64_t all = PrGetAllItemCount();
        if (prefix.isEmpty()) return all;
        int64_t count = 0;
        for (int64_t i = 0; i < all; ++i) {
            if (MatchesPrefix(PrGetKeyWordAtIndex(i), prefix)) ++count;
        }
        return count;
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:GetItemCount"), false);
        return 0;
    }
}

int64_t PrefMng::GetPrefCount(const QString& prefix) {
    // For "Class:" the cut prefix has one field, so depth is 2: "Class:PVTPref" counts and
    // "Class:PVTPref:Size", with three fields, does not. An empty prefix gives depth 1, the keys
    // without ":". The match itself uses the uncut prefix, so "Class" without its ":" would also
    // count "ClassB:X".
    const int64_t depth = FieldCount(PrCutLastCoron(prefix)) + 1;
    const int64_t all = PrGetAllItemCount();
    int64_t count = 0;
    for (int64_t i = 0; i < all; ++i) {
        const QString key = PrGetKeyWordAtIndex(i);
        if (MatchesPrefix(key, prefix) && FieldCount(key) == depth) ++count;
    }
    return count;
}

QString PrefMng::GetItemAtIndex(const QString& prefix, int64_t n) {
    try {
        // Without a prefix n is the dictionary index itself, and PrGetPrefAtIndex checks its
        // range.
        if (prefix.isEmpty()) return PrGetPrefAtIndex(n);
        if (n < 0) return QString();
        const int64_t all = PrGetAllItemCount();
        int64_t seen = 0;
        for (int64_t i = 0; i < all; ++i) {
            if (!MatchesPrefix(PrGetKeyWordAtIndex(i), prefix)) continue;
            // seen counts matching keys only. With the keys "A:1", "B:1", "A:2", the prefix "A:"
            // and n = 1, the value of "A:2" at index 2 is returned.
            if (seen == n) return PrGetPrefAtIndex(i);
            ++seen;
        }
        return QString();
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:GetItemAtIndex"), false);
        return QString();
    }
}

QString PrefMng::Ex_GetKeyWordAtIndex(int64_t index) {
    try {
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        if (index < 0 || index >= colPref_->Count()) return QString();
        return colPref_->Key(index).StringValue();
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:GetKeyAtIndex"), false);
        return QString();
    }
}

void PrefMng::DelItem(const QString& prefix) {
    try {
        if (PrGetAllItemCount() == 0) return;
        int64_t i = 0;
        int64_t count = PrGetAllItemCount();
        // After a removal i stays, because another key may now stand at that index; stepping on
        // would skip it. With "A1", "A2", "B" and the prefix "A", index 0 is removed twice, then
        // "B" is passed over.
        while (i < count) {
            if (MatchesPrefix(PrGetKeyWordAtIndex(i), prefix)) {
                PrRemoveItemAtIndex(i);
                // PrRemoveItemAtIndex catches its own exceptions and returns nothing, so only the
                // new count shows whether a key went.
                const int64_t after = PrGetAllItemCount();
                if (after == count) ++i; // not removed: never loop on it
                count = after;
            } else {
                ++i;
            }
        }
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:DelItem"), false);
    }
}

int64_t PrefMng::PrGetAllItemCount() {
    try {
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        return colPref_->Count();
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetAllItemCount"), false);
        // Zero makes the loops of the callers end at once when the store is unbound.
        return 0;
    }
}

QString PrefMng::PrGetKeyWordAtIndex(int64_t index) {
    try {
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        if (index < 0 || index >= colPref_->Count()) return QString();
        return colPref_->Key(index).StringValue();
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetKeyWordAtIndex"), false);
        return QString();
    }
}

QString PrefMng::PrGetPrefAtIndex(int64_t index) {
    try {
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        if (index < 0 || index >= colPref_->Count()) return QString();
        // A stored dictionary comes out as an empty text here; GetPref returns the value itself.
        return ValueText(colPref_->ValueAt(index));
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:PrGetPrefAtIndex"), false);
        return QString();
    }
}

QString PrefMng::PrCutLastCoron(const QString& text) {
    // Cuts a single ":" only: "A:B:" becomes "A:B", and "A::" becomes "A:".
    return text.endsWith(QLatin1Char(':')) ? text.left(text.size() - 1) : text;
}

void PrefMng::PrRemoveItemAtIndex(int64_t index) {
    try {
        if (!colPref_) throw NilObjectException(QStringLiteral("PrefMng: no dictionary"));
        // Removal goes by key, so the index is turned into its key first. The index is not checked
        // here; DelItem keeps it below the count.
        colPref_->Remove(colPref_->Key(index));
    } catch (const std::exception&) {
        PrefMng_Error(QStringLiteral("PrefMng:PrRemoveItemAtIndex"), false);
    }
}

} // namespace kavio
