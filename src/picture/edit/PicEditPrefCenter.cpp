/*
 * Keeps one in-memory table of dictionaries, backed by one archive file, in a single static state.
 * A lookup loads the table from the file when there is none yet; a store works on the table alone,
 * and a save writes the whole table back. When a successful lookup comes first, the entries
 * already in the file are in the table and are saved along with the new one. The settings folder
 * is asked for again on each use until it is found.
 */
#include "picture/edit/PicEditPrefCenter.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SafeSave.h"
#include "picture/edit/PicEditOutLink.h"
#include "runtime/FolderItem.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QFile>

namespace kavio::PicEditPrefCenter {

namespace {

const QString kPicEditPrefCenterSender = QStringLiteral("PicEditPrefCenter");

struct State {
    DictionaryRef dicPref; // the table; nullptr until loaded or set
    FolderItem prefF;      // the file; nil until first resolved
    bool damageReported = false;
};

State& TheState() {
    static State s;
    return s;
}

// The settings file, resolved once; nil without a settings folder.
FolderItem PrefFile() {
    State& s = TheState();
    if (s.prefF.IsNull()) {
        const FolderItem folder = PicEditOutLink::PrefFolder();
        if (folder.IsNull()) return FolderItem();
        s.prefF = folder.Child(QString::fromLatin1(kFileName));
    }
    return s.prefF;
}

// The table the file holds; nullptr when it cannot be read or does not parse.
DictionaryRef ReadTable(const FolderItem& file) {
    QFile f(file.NativePath());
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = f.readAll();
    // readAll reports a read error only through error(); without this test a partly read file
    // would be parsed as if it were whole.
    if (f.error() != QFileDevice::NoError) return nullptr;
    return PicEditOutLink::InitDict(bytes);
}

} // namespace

DictionaryRef GetDict(const QString& name) {
    State& s = TheState();
    const FolderItem file = PrefFile();
    if (file.IsNull()) return nullptr;
    if (!s.dicPref) {
        s.dicPref = ReadTable(file);
        if (!s.dicPref) {
            // A file that does not exist yet is no damage, so it is not logged.
            if (file.Exists() && !s.damageReported) {
                s.damageReported = true;
                ErrMng::LogError(kPicEditPrefCenterSender, QStringLiteral("GetDict: ") + QString::fromLatin1(kFileName) +
                                              QStringLiteral(" could not be read; the edit dialogs start from "
                                                             "their defaults and the file is kept"));
            }
            return nullptr;
        }
    }
    return s.dicPref->Lookup(name, Variant()).DictionaryValue();
}

void SetDict(const QString& name, const DictionaryRef& dict) {
    State& s = TheState();
    if (!s.dicPref) s.dicPref = Dictionary::Create();
    if (dict) s.dicPref->SetValue(name, Variant(dict));
}

DictionaryRef CreateDict(const QString& name) {
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("EditFunctionName"), name);
    return d;
}

void Save() {
    State& s = TheState();
    if (!s.dicPref) return; // no dialog used the table: the file stays as it is
    const FolderItem file = PrefFile();
    if (file.IsNull()) return;
    const QString path = file.NativePath();
    const QString fileName = QString::fromLatin1(kFileName);
    // The file is parsed again here because the table may come from SetDict alone, after a load
    // that failed or was never tried. An existing file that does not parse must be out of the way
    // before the write below; if it cannot be moved, the throw comes before anything is written.
    if (file.Exists() && !ReadTable(file)) {
        const QString aside = SafeSave::KeepAside(path);
        if (aside.isEmpty()) {
            throw IOException(fileName + QStringLiteral(" could not be read and could not be moved aside: it is "
                                                        "kept unchanged and the edit settings are not saved"));
        }
        ErrMng::LogError(kPicEditPrefCenterSender, QStringLiteral("Save: ") + fileName +
                                      QStringLiteral(" could not be read and was kept as ") + aside);
    }
    QString why;
    if (!SafeSave::WriteFileAtomically(path, PicEditOutLink::ArchiveDict(s.dicPref), &why)) {
        throw IOException(fileName + QStringLiteral(" could not be written: ") + why);
    }
    LogMng::AddToLog(kPicEditPrefCenterSender, QStringLiteral("Save :") + fileName);
}

void SavePicEditPrefCenter() { Save(); }

// Also clears the once-only damage flag and the resolved file, so the next use asks for the
// settings folder again.
void ResetForTesting() { TheState() = State(); }

} // namespace kavio::PicEditPrefCenter
