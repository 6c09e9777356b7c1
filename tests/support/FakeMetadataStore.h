// FakeMetadataStore: GIO's per-file metadata as tests see it: values kept in
// a map by (path, key), an empty value removing one; with `supported` false
// every write is refused, as on a file system without metadata. Install it
// with NSWorkSpace::SetMetadataStore. Guarded: icon tasks write from workers.
#pragma once

#include "platform/desktop/DesktopBridges.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace kavio::test {

class FakeMetadataStore : public desktop::FileMetadataStore {
public:
    bool supported = true;

    bool SetString(const QByteArray& path, const QByteArray& key, const QString& value) override {
        std::lock_guard lock(mutex_);
        if (!supported) return false;
        if (value.isEmpty())
            values_.erase({path, key});
        else
            values_[{path, key}] = value;
        return true;
    }
    std::optional<QString> GetString(const QByteArray& path, const QByteArray& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find({path, key});
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QByteArray, QByteArray>, QString> values_;
};

} // namespace kavio::test
