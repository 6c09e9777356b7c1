// LeftOutFiles: the files a command left out and why, gathered while it runs
// (on any thread) and told to the user when it ends in one message: a title
// with the action and the count ("1 file", "3 files"), then one line per
// file, "name: reason", in the order they were left out. Every batch
// (conversion, batch edit, export, gallery, printing) tells its files this
// way.
//
// Threads: Add and the readers may be called from any thread (a mutex).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <mutex>
#include <optional>
#include <vector>

namespace kavio {

class LeftOutFiles {
public:
    enum class Why {
        Empty,          // a file of 0 bytes
        NotAPicture,    // it does not decode as a picture
        TooLarge,       // larger than a picture may be
        NotAPictureFile, // its type is not a picture type
        Vanished,       // moved or deleted while the command ran
        NotWritten,     // what it was to give could not be written
        NotReached,     // the run stopped at an earlier file
        Folder,         // a folder, whatever its name says
        NoPermission,   // we may not read it
        NotWritable,    // the file or its folder is locked or read-only
        Changed,        // another program changed it since it was read
        NotWrittenOver, // the new form could not be written: the file is as it was
        NotTrashed,     // converted, but the original could not go to the Trash
        EditFailed,     // the edit could not be made on its picture
        NoBackup,       // the backup copy could not be made: the file is as it was
    };

    // How many lines the message lists; the rest are counted.
    static constexpr int kShownLines = 20;

    void Add(const QString& displayName, Why why);
    // The same with the reason in words of the caller's (the system's
    // reason for a failed write: a full disk as a full disk), shown in
    // place of the reason's own text; an empty detail shows that text.
    void Add(const QString& displayName, Why why, const QString& detail);
    // A file that gave no picture: too large (tooLarge), else what keeps it
    // from being read (WhyUnreadable), else not a picture.
    void AddUnopened(const FolderItem& file, bool tooLarge) { Add(file.DisplayName(), WhyUnopened(file, tooLarge)); }
    static Why WhyUnopened(const FolderItem& file, bool tooLarge);
    // What keeps the file from being read as a picture at all, judged from
    // what stands at its path now (links followed): gone, a folder, no plain
    // file, no permission to read it, or empty. Nothing when it may be read.
    static std::optional<Why> WhyUnreadable(const FolderItem& file);

    int Count() const;
    int Count(Why why) const;
    bool IsEmpty() const { return Count() == 0; }
    // The names in the order they were left out.
    QStringList Names() const;

    // "name: reason" lines joined by CR (a break in a name shows as its
    // mark), at most kShownLines, then "and N more".
    QString Lines() const;
    // "<action>: N files were left out." (one file: "1 file was").
    QString Title(const QString& action) const;
    // The message: the title, the lines and, after a blank line, `more`
    // when given; a stop icon and OK. Nothing when no file was left out.
    // Main thread.
    void Tell(const QString& action, const QString& more = QString()) const;
    // The reason's text in the active language.
    static QString Reason(Why why);

private:
    mutable std::mutex mutex_;
    struct Entry {
        QString name;
        Why why;
        QString detail;
    };
    std::vector<Entry> files_;
};

} // namespace kavio
