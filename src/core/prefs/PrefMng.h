// PrefMng: the preference store. One store holds one dictionary of settings in
// memory, bound to one file that holds nothing but the binary archive of that
// dictionary; it is read when the store is bound and written back whole when
// asked. Keys name a setting with its levels joined by ":"
// ("AppPref:LastOpenVer", "Class:PVTPref") and are matched ignoring letter
// case; values are anything the archive holds, dictionaries included (held by
// reference: later changes of a stored dictionary are saved with it).
//
// Saving is atomic. A file that cannot be read, or whose archive is not a
// dictionary, is reported, moved aside ("kavio5.pref.damaged-<time>") and the
// store starts from an empty dictionary; when it cannot be moved aside the
// store never writes over it.
//
// A store is used from one thread at a time (the main thread for the
// application preferences).
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

namespace kavio {

class PrefMng {
public:
    PrefMng() = default;
    virtual ~PrefMng() = default;

    // The bound file (absolute path); empty while unbound.
    virtual QString GetPrefF();
    // The value under the key; Nil when absent.
    virtual Variant GetPref(const QString& key);
    // Binds the store to the file and loads it; a missing file is created at
    // once holding the empty dictionary. True only when the path is empty and
    // binding was abandoned.
    virtual bool InitWithFolderItem(const QString& file);
    // With an empty prefix the number of keys, else the number of keys that
    // begin with the prefix (letter case aside).
    virtual int64_t GetItemCount(const QString& prefix);
    // The number of keys one level below the prefix: keys that begin with it
    // and have one ":"-separated field more than the prefix without its
    // trailing ":" (the empty prefix has no field).
    virtual int64_t GetPrefCount(const QString& prefix);
    // The text of the value of the n-th key (from 0) among those that begin
    // with the prefix; empty when there is none.
    virtual QString GetItemAtIndex(const QString& prefix, int64_t n);
    // Removes every key that begins with the prefix; the empty prefix removes
    // all.
    virtual void DelItem(const QString& prefix);
    // The key at the index; empty outside 0 .. count - 1.
    virtual QString Ex_GetKeyWordAtIndex(int64_t index);
    // Stores the value under the key in memory. An empty key is ignored; Nil
    // is stored as " " (one space).
    virtual void SetPref(const QString& key, const Variant& value);
    // Writes the whole dictionary to the bound file. True when written; a
    // failure is reported and leaves the old file as it was.
    virtual bool SavePref();
    virtual bool SavePref(bool flag); // the flag has no effect

    // The settings; nullptr while unbound.
    DictionaryRef ColPref() const { return colPref_; }
    // Declared for the file's format; nothing reads it.
    int64_t FileFormat = 0;

protected:
    virtual void AboutMethods() {}

    QString prefF_;

private:
    void PrLoadPref();
    void PrKeepDamagedFile(const QString& reason);
    QString PrGetPrefAtIndex(int64_t index);
    int64_t PrGetAllItemCount();
    QString PrGetKeyWordAtIndex(int64_t index);
    static QString PrCutLastCoron(const QString& text);
    void PrRemoveItemAtIndex(int64_t index);

    DictionaryRef colPref_;
    // The file at prefF_ could not be read and could not be moved aside:
    // saving must not replace it.
    bool protectFile_ = false;
};

// The store's only link to the rest of the program: its log lines go to the
// developer log, its failures to error reporting, with the sender "PrefM".
namespace PrefMng_OutLink {
void PrefMng_Log(const QString& message);
// Serious: ErrMng::Error (the quit-or-continue question); otherwise
// ErrMng::LogError("PrefM", message).
void PrefMng_Error(const QString& message, bool serious);

enum class Kind { Log, Error, SeriousError };
// Replaces the destinations above (tests record what the store reports
// without asking anybody); an empty function restores them.
void SetSink(std::function<void(Kind kind, const QString& message)> sink);
} // namespace PrefMng_OutLink

} // namespace kavio
