// Helpers of the folder-model tests: captured error lines and small trees of
// files on disk.
#pragma once

#include "core/errors/ErrMng.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <mutex>

namespace kavio::test {

// Collects the system-log lines written while it lives ("[err] sender=...").
class FolderLogCapture {
public:
    FolderLogCapture();
    ~FolderLogCapture();
    QStringList Lines() const;
    bool Contains(const QString& text) const;
    int CountOf(const QString& text) const;

private:
    struct Store {
        std::mutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    ErrMng::SyslogSink old_;
};

// Writes a file (and its missing parent folders); true on success.
bool WriteFile(const FolderItem& file, const QByteArray& content = QByteArray("x"));
// Makes a folder and its missing parents.
bool MakeFolder(const FolderItem& folder);
// Sets the modification time, seconds since the epoch.
bool SetModified(const FolderItem& item, qint64 secondsSinceEpoch);
// The names of the items, in order.
QStringList Names(const QList<FolderItem>& items);

} // namespace kavio::test
