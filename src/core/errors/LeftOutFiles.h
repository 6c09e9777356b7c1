// LeftOutFiles: the files a command left out and why, gathered while it runs
// (on any thread) and told to the user when it ends: one line per file,
// "name: reason", in the order they were left out.
//
// Threads: Add and the readers may be called from any thread (a mutex).
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <mutex>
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
    };

    // How many lines the message lists; the rest are counted.
    static constexpr int kShownLines = 20;

    void Add(const QString& displayName, Why why);
    // A file that gave no picture: gone, empty, too large (tooLarge) or not
    // a picture, judged from its length.
    void AddUnopened(const FolderItem& file, bool tooLarge) { Add(file.DisplayName(), WhyUnopened(file, tooLarge)); }
    static Why WhyUnopened(const FolderItem& file, bool tooLarge);

    int Count() const;
    int Count(Why why) const;
    bool IsEmpty() const { return Count() == 0; }
    // The names in the order they were left out.
    QStringList Names() const;

    // "name: reason" lines joined by CR, at most kShownLines, then
    // "and N more".
    QString Lines() const;
    // The reason's text in the active language.
    static QString Reason(Why why);

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<QString, Why>> files_;
};

} // namespace kavio
