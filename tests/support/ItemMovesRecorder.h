// Records the moves told to ItemMoves while it lives, as "from -> to" with
// the paths relative to a root folder (the whole path outside it).
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/files/ItemMoves.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <mutex>

namespace kavio::test {

class ItemMovesRecorder {
public:
    explicit ItemMovesRecorder(FolderItem root = FolderItem()) : root_(std::move(root)) {
        id_ = ItemMoves::Listen([this](const FolderItem& from, const FolderItem& to) {
            std::lock_guard lock(mutex_);
            told_ << Shown(from) + QStringLiteral(" -> ") + Shown(to);
        });
    }
    ~ItemMovesRecorder() { ItemMoves::StopListening(id_); }
    ItemMovesRecorder(const ItemMovesRecorder&) = delete;
    ItemMovesRecorder& operator=(const ItemMovesRecorder&) = delete;

    QStringList Told() const {
        std::lock_guard lock(mutex_);
        return told_;
    }

private:
    QString Shown(const FolderItem& item) const {
        const QByteArray prefix = root_.PathBytes() + '/';
        const QByteArray path = item.PathBytes();
        return QFile::decodeName(!root_.IsNull() && path.startsWith(prefix) ? path.mid(prefix.size()) : path);
    }

    FolderItem root_;
    int id_ = 0;
    mutable std::mutex mutex_;
    QStringList told_;
};

} // namespace kavio::test
