// Collects the lines written to the system log ("[err] sender=...") while it
// lives, from any thread, and puts the previous sink back afterwards.
#pragma once

#include "core/errors/ErrMng.h"

#include <QtCore/QStringList>
#include <memory>
#include <mutex>

namespace kavio::test {

class SyslogCapture {
public:
    SyslogCapture() {
        auto store = store_;
        old_ = ErrMng::SetSyslogSink([store](int, const QString& text) {
            std::lock_guard<std::mutex> lock(store->mutex);
            store->lines << text;
        });
    }
    ~SyslogCapture() { ErrMng::SetSyslogSink(old_); }
    SyslogCapture(const SyslogCapture&) = delete;
    SyslogCapture& operator=(const SyslogCapture&) = delete;

    QStringList Lines() const {
        std::lock_guard<std::mutex> lock(store_->mutex);
        return store_->lines;
    }
    // How many lines hold the text.
    int CountOf(const QString& text) const {
        int n = 0;
        for (const QString& line : Lines())
            if (line.contains(text)) ++n;
        return n;
    }
    bool Contains(const QString& text) const { return CountOf(text) > 0; }
    void Clear() {
        std::lock_guard<std::mutex> lock(store_->mutex);
        store_->lines.clear();
    }

private:
    struct Store {
        std::mutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    ErrMng::SyslogSink old_;
};

} // namespace kavio::test
