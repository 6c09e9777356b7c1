// HistorySearch: the history of the folders that folder windows have shown,
// newest first, kept across runs in "ViewerHistory.pref" in the settings
// folder, and searched by a part of a folder's name or path.
//
// The state lives in one FolderHistory object; the module's functions work on
// the program's one object (Shared), which tests replace with their own.
//
// Paths are kept exactly as the file system gives them (bytes, so a name that
// is not UTF-8 still names its folder; in the file as a String of those
// bytes) and compared exactly: two folders whose paths differ only in letter
// case or in the Unicode form of a name are two entries. Names are kept as
// given. Only matching uses folded forms (canonical decomposition, then case
// folding), made once per entry, so "photo" finds "Photos" and a typed "é"
// finds a folder whose name holds either form of it.
//
// Loading happens on first use. A history file whose "CompVer" is newer than
// this program understands is not read and never written over; one that
// could be read only in part keeps the entries before the damage, logs the
// failure, and is moved aside (SafeSave::KeepAside) before the next save
// replaces it. A run that never used the history saves nothing.
//
// Main thread only, but for the searches SearchLater hands out (any thread).
// Loading catches and logs its failures; Add, Search and the others pass
// theirs on (Add raises NilObjectException for the nil item).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kavio {

class PrefMng;

class FolderHistory {
public:
    // The history bound to "ViewerHistory.pref" in this folder; an empty
    // folder means the program's settings folder (SpFolders::AppPrefFolder),
    // asked for when the history is first used.
    explicit FolderHistory(QString settingsFolder = {});
    virtual ~FolderHistory();
    FolderHistory(const FolderHistory&) = delete;
    FolderHistory& operator=(const FolderHistory&) = delete;

    // Loads the file (once per object; later calls do nothing).
    void InitHistorySearch();
    // Writes the history to its file; nothing when it was never loaded, when
    // the file is too new for us, or when a partly read file could not be
    // moved aside first.
    void SaveHistorySearch();
    // Records the folder as the newest entry; an entry of the same path is
    // taken out first. A trash folder is recorded under MC::Trash.
    void Add(const FolderItem& folder);
    // The paths of existing folders whose name ("name"), path ("path"), or
    // name and, when no existing folder's name matched, path ("auto")
    // contains the query, oldest entry first. Empty for an empty query or
    // another mode. A limit above 0 stops the scan at that many hits.
    // Asks the disk whether each match exists: a worker's call (SearchLater's
    // search, run here).
    QList<QByteArray> Search(const QString& query, const QString& mode, int64_t limit = 0);
    // The same search in two steps, for a search that must not hold the
    // main thread on a disk: the call (main thread; loads the history, asks
    // no disk) copies the entries, and the search it answers runs on any
    // thread, keeping no reference to this object. Virtual for the tests,
    // whose histories see folders go between the search and its use.
    using Later = std::function<QList<QByteArray>()>;
    virtual Later SearchLater(const QString& query, const QString& mode, int64_t limit = 0);
    int64_t Count();
    // The path of the entry (0 = newest); empty out of range.
    QByteArray GetPathAtIndex(int64_t index);
    // The stored name of the entry; empty out of range.
    QString GetNameAtIndex(int64_t index);
    // Keeps the `count` newest entries.
    void CutTo(int64_t count);

    // The history file's path; empty before loading or without a settings folder.
    QString FilePath() const;

private:
    struct Entry {
        QByteArray path;
        QString name;
        QString foldedName;
        QString foldedPath;
    };
    static Entry MakeEntry(QByteArray path, QString name);
    void Load();
    void EnsureLoaded();

    QString settingsFolder_;
    std::vector<Entry> entries_; // index 0 is the newest
    bool initted_ = false;
    bool tooNew_ = false;        // the file asks for a newer reader: never written
    bool readPartly_ = false;    // loading failed part-way: moved aside before saving
    std::shared_ptr<PrefMng> pm_;
};

namespace HistorySearch {

// The program's history; made on first use.
std::shared_ptr<FolderHistory> Shared();
// Replaces the program's history (tests); nullptr makes a fresh one on the
// next use.
void SetShared(std::shared_ptr<FolderHistory> history);

void InitHistorySearch();
void SaveHistorySearch();
void Add(const FolderItem& folder);
QList<QByteArray> Search(const QString& query, const QString& mode);
int64_t Count();
QByteArray GetPathAtIndex(int64_t index);
// The canonical decomposition of the text; the text itself when that is empty.
QString Normalize(const QString& text);
// The form in which names, paths and queries are matched: decomposed and
// case-folded.
QString Fold(const QString& text);

// The go-to-folder dialog: loads the history, keeps its 1001 newest entries,
// and asks for a folder. With a window, a sheet on it that completes typed
// paths from baseFolder; without one, an application-modal dialog that
// searches the history only. `text` is not used: the field starts empty.
// The chosen folder, or nil when the dialog was cancelled or closed.
FolderItem OpenSelector(const QString& text, QWidget* window, const FolderItem& baseFolder);

} // namespace HistorySearch

} // namespace kavio
