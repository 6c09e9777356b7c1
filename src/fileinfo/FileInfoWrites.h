// FileInfoWrites: the writes of one file-information window (its item's
// comment, its hidden-extension flag, a rename), made one after another on a
// worker of their own in the order they were asked, so that a disk that does
// not answer holds that worker alone and never a window.
//
// A comment for an item replaces the comment of the same item still waiting
// (never one being written): the last text typed is always the one written
// last. A rename that succeeds moves the writes waiting behind it for the
// old name to the new one, and those asked for the old name until its answer
// has come. Each answer comes back on the main thread, and is
// dropped once the FileInfoWrites is gone (its window closed); the writes
// themselves go on. While writes wait or run they hold the quit
// (AppQuitLocker), as a save does: a quit writes what is waiting on a disk
// that answers, and gives up after the quit's time limit on one that does
// not.
//
// Failures: a comment or a flag that cannot be written is logged (by
// BasicFileInfo); a rename tells the user as FileAction::SetFileNameWithUI
// does. The calls are the main thread's; the writes run on the worker.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace kavio {

class FileInfoWrites {
public:
    FileInfoWrites();
    // Drops the answers still to come; the writes go on.
    ~FileInfoWrites();
    FileInfoWrites(const FileInfoWrites&) = delete;
    FileInfoWrites& operator=(const FileInfoWrites&) = delete;

    // Stores `text` as the item's comment, when it differs from the stored one.
    void Comment(const FolderItem& item, const QString& text);
    // Shows or hides the item's extension; `then` learns whether it was written.
    void ExtensionVisible(const FolderItem& item, bool visible, std::function<void(bool written)> then);
    // Renames the item through FileAction::SetFileNameWithUI; `then` learns
    // its code and the item under its new name (null when not renamed).
    void Rename(const FolderItem& item, const QString& name,
                std::function<void(int code, const FolderItem& renamed)> then);

    // A write of this owner's is waiting or under way.
    bool Busy() const;
    // The writes waiting or under way, of every owner (those gone included).
    static int Waiting();

    struct State;

private:
    std::shared_ptr<State> state_;
    // Answers run only while it lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kavio
