// FileAction: the file operations the whole program shares: recursive
// deletion, the free-name rule that keeps every copy, move, rename and trash
// from overwriting (its candidates are in FreeName.h), recursive copying,
// moving to the trash, renaming with the refusals the user sees, and
// whole-file text reading and writing.
//
// Result codes of the Integer operations: 0 done, 1 item missing, 2 failed,
// 6 locked, 1000 an error was caught. A failure the system reports is a
// failure here too: no operation answers 0 while its item is still in place.
#pragma once

#include "platform/files/ItemPermissions.h"
#include "runtime/FolderItem.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringConverter>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace kavio {
class FileSys;
}

namespace kavio::FileAction {

enum Code : int { Done = 0, Missing = 1, Failed = 2, Locked = 6, Caught = 1000 };

// A free name in the folder for the name and extension: the first candidate
// that names nothing in the folder (a dangling link counts as taken). Empty
// for a nil, missing or non-folder folder, or when no name fits. The answer
// is only a proposal: code that then creates or renames must do so without
// replacing (the name may be taken in between) and try the next candidate.
QString FindName(const FolderItem& folder, const QString& name, const QString& extension);
QByteArray FindNameBytes(const FolderItem& folder, const QByteArray& name, const QByteArray& extension);

// True when the item cannot be changed: it or its folder is immutable or not
// writable for us. (What renaming or moving it needs is its folder's
// permission: ItemPermissions.)
bool IsItemLocked(const FolderItem& item);

// Deletes the item and, for a folder, everything inside it; links are deleted
// as themselves, never followed. 1 for a missing item, 6 when a locked item
// was met (it stays, and so do the folders holding it), 2 when the system
// refused a deletion. With stopAtFirstFailure the walk ends at the first
// failure.
int DeleteFolder(const FolderItem& item, bool stopAtFirstFailure);

// Copies the source into the destination folder under its own name, or, when
// the destination is not a folder, to the destination itself; a folder is
// copied with everything inside it, into an existing folder of that name if
// there is one. Never replaces a file: a name already taken fails (2).
int CopyFolderTo(const FolderItem& source, const FolderItem& destination);

// Copies the item (a folder with everything in it) into the folder under the
// name that `freeName` proposes (FindName's answer, say), never replacing
// anything: when another program takes that name before the copy is in
// place, freeName is asked again, a few times at most. Answers the copy, or
// nil with *error (an errno value) set; a failed copy leaves nothing, and a
// copy whose flush to disk fails is removed again, but only while the item
// under its name is still the one made here. sys: the system calls (null:
// the kernel's).
FolderItem CopyUnderFreeName(const FolderItem& item, const FolderItem& folder,
                             const std::function<QByteArray()>& freeName, int* error = nullptr,
                             FileSys* sys = nullptr);

// Why one item stayed where it was when it was to go to the trash.
struct TrashFailure {
    explicit TrashFailure(FolderItem stayed, int why = Failed, int errorNumber = 0, bool withoutTrash = false,
                          bool withoutName = false)
        : item(std::move(stayed)), code(why), error(errorNumber), noTrash(withoutTrash), noFreeName(withoutName) {}
    FolderItem item;
    int code = Failed;       // Locked, or Failed
    int error = 0;           // the errno value of what failed; 0 for none
    bool noTrash = false;    // no trash can take it (the root, a volume without one)
    bool noFreeName = false; // no name in the trash could be had for it
    bool readOnlyDisk = false; // its disk is mounted read-only
    // What the system refuses by the item's and its folder's facts (Locked).
    ItemPermissions::Refusal refusal = ItemPermissions::Refusal::None;
};
// The reason, in the user's words ("its disk is read-only", ...).
QString TrashFailureReason(const TrashFailure& failure);

// Moves the items to the trash (the home trash, or the trash of the item's
// own volume). Missing items are skipped. 2 for an empty list; otherwise 0
// when every existing item went, else the code of the first that stayed (6
// when the system would refuse to move it out of its folder, 2 refused or
// without a folder), 1000 when an error was caught.
// failures, when given, receives why each item that stayed did.
int MoveFilesToTrash(const QList<FolderItem>& items, QList<TrashFailure>* failures = nullptr);

// Renames the item as the user typed. 2 for a missing item, an empty name or
// a refused one (leading ".", ":", "/", NUL; the user is told with a stop
// message through ModMessage); 6 when the system refuses to rename it (its
// folder's permission, the sticky rule, an immutable item, a read-only disk:
// the user is told which, with a stop message), 2 when the system refused
// for another reason (also told). A name taken by
// another item becomes its first free variant; a change of case only renames
// without a counter unless another item holds that exact name. `renamed`
// receives the item under its new name. An item of the trash keeps its trash
// entry (desktop::TrashItemMoved).
int SetFileNameWithUI(const FolderItem& item, const QString& newName, FolderItem* renamed = nullptr);


// --- text files

// A whole file read for text. Reading stops at `maximum` bytes: a longer file
// is refused (logged, empty). maximum 0 reads any size.
QByteArray ReadTextFileBytes(const FolderItem& file, int64_t maximum);
QString ReadTextFile(const FolderItem& file, std::optional<QStringConverter::Encoding> encoding, int64_t maximum);

// Writes the whole file atomically: the old file, or none, stays until the
// new one is complete. With keep set an existing file is left alone (False),
// also one that appears while writing. True when the file exists afterwards.
bool WriteTextFile(const FolderItem& file, const QByteArray& bytes, bool keep);
bool WriteTextFile(const FolderItem& file, const QString& text, bool keep);

class TextInputStream {
public:
    explicit TextInputStream(std::unique_ptr<QFile> file);
    ~TextInputStream();
    QByteArray ReadAll();
    // At most maxBytes further bytes.
    QByteArray Read(int64_t maxBytes);
    // One line without its end (LF, CR LF or CR).
    QByteArray ReadLine();
    bool EndOfFile() const;
    void Close();

private:
    std::unique_ptr<QFile> file_;
};

// Writes to a new file of ours beside the target (files::NewFile), every
// write checked; Close() puts it in place of the target (one step) once
// every write succeeded and the data is synced, then syncs the folder.
// Dropped without Close(), or after a failed write, the target stays as it
// was and the new file is removed. The new file has the permission bits and
// user attributes of the file it replaces.
class TextOutputStream {
public:
    // `file` is open beside the target whose name it is to take.
    explicit TextOutputStream(std::unique_ptr<files::NewFile> file);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;
    bool Write(const QByteArray& bytes);
    bool Write(const QString& text);           // UTF-8
    bool WriteLine(const QString& text);       // adds "\n"
    // True when the file was put in place.
    bool Close();
    // The errno value of the call that failed (ENOSPC for a full disk); 0.
    int Error() const { return error_; }

private:
    std::unique_ptr<files::NewFile> file_;
    int error_ = 0;
};

// A stream on an existing file; nil for a nil or missing item or when opening
// fails (not logged).
std::unique_ptr<TextInputStream> OpenTextFile(const FolderItem& file);
// A stream that replaces the file (the file a link leads to) when closed;
// nil when it cannot be made, with the errno value in *error when given.
std::unique_ptr<TextOutputStream> CreateTextFile(const FolderItem& file, int* error = nullptr);

} // namespace kavio::FileAction
