// LazyShared: one shared object made on first use, which the program or a
// test can replace; safe from any thread. A replaced object lives on for as
// long as callers that took it before hold it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace kavio {

template <class T>
class LazyShared {
public:
    constexpr LazyShared() = default;
    LazyShared(const LazyShared&) = delete;
    LazyShared& operator=(const LazyShared&) = delete;

    // The object, made by make() (a shared_ptr to T or to a kind of T) if
    // none is set.
    template <class Make>
    std::shared_ptr<T> Get(Make make) {
        std::lock_guard lock(mutex_);
        if (!object_) object_ = make();
        return object_;
    }

    // Replaces the object; nullptr has the next Get make one again.
    void Set(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        object_ = std::move(object);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> object_;
};

} // namespace kavio
