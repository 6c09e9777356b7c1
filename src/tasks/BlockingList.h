// BlockingList: an ordered list of shared objects that several threads may
// change; every operation runs under the list's own lock, held for that one
// operation only. No operation waits for items: taking from an empty list
// answers nullptr at once. The lock is not re-entrant, so nothing called under
// it calls back into the list.
//
// TaskList: a task manager's queue on it, kept in descending priority, first
// in first out among equal priorities.
#pragma once

#include "tasks/Task.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

template <class T>
class BlockingList {
public:
    using Item = std::shared_ptr<T>;

    BlockingList() = default;
    virtual ~BlockingList() = default;
    BlockingList(const BlockingList&) = delete;
    BlockingList& operator=(const BlockingList&) = delete;

    // Appends at the end.
    void Push(Item item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    void Append(Item item) { Push(std::move(item)); }
    // Inserts at the front.
    void Unshift(Item item) {
        std::lock_guard lock(mutex_);
        items_.insert(items_.begin(), std::move(item));
    }
    // Removes and returns the last item; nullptr when empty.
    Item Pop() { return GetAndRemove(true); }
    // Removes and returns the first item; nullptr when empty.
    Item Shift() { return GetAndRemove(false); }

    int Length() const {
        std::lock_guard lock(mutex_);
        return int(items_.size());
    }
    void Clear() {
        std::deque<Item> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(items_);
        }
        // The items are released outside the lock (a destructor may use lists).
    }
    // A new plain list with the same items in the same order.
    std::unique_ptr<BlockingList<T>> Clone() const {
        auto copy = std::make_unique<BlockingList<T>>();
        std::lock_guard lock(mutex_);
        copy->items_ = items_;
        return copy;
    }
    // Removes the first position holding this very object (identity) and
    // returns it; nullptr when the object is not in the list.
    Item Remove(const Item& item) {
        std::lock_guard lock(mutex_);
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return nullptr;
        Item removed = std::move(*it);
        items_.erase(it);
        return removed;
    }
    // Moves every item into a new plain list in one locked step.
    std::unique_ptr<BlockingList<T>> CloneAndClear() {
        auto copy = std::make_unique<BlockingList<T>>();
        std::lock_guard lock(mutex_);
        copy->items_.swap(items_);
        return copy;
    }
    // The items in order, copied under the lock.
    std::vector<Item> Items() const {
        std::lock_guard lock(mutex_);
        return std::vector<Item>(items_.begin(), items_.end());
    }

protected:
    Item GetAndRemove(bool last) {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return nullptr;
        Item item;
        if (last) {
            item = std::move(items_.back());
            items_.pop_back();
        } else {
            item = std::move(items_.front());
            items_.pop_front();
        }
        return item;
    }

    mutable std::mutex mutex_;
    std::deque<Item> items_;
};

class TaskList : public BlockingList<Task> {
public:
    // Inserts behind every queued task of the same or a higher priority and
    // before every task of a lower one; nullptr is skipped.
    void AddTask(const TaskRef& task) {
        std::lock_guard lock(mutex_);
        AddTaskNoSignal(task);
    }
    // The whole list under one hold of the lock, in list order.
    void AddTasks(const std::vector<TaskRef>& tasks) {
        std::lock_guard lock(mutex_);
        for (const TaskRef& task : tasks) AddTaskNoSignal(task);
    }
    // The highest-priority, oldest task, removed; nullptr when empty.
    TaskRef NextTask() { return Shift(); }

private:
    // Caller holds the lock.
    void AddTaskNoSignal(const TaskRef& task) {
        if (!task) return;
        const int priority = task->TaskPriority();
        size_t at = items_.size();
        while (at > 0 && items_[at - 1]->TaskPriority() < priority) --at;
        items_.insert(items_.begin() + std::ptrdiff_t(at), task);
    }
};

} // namespace kavio
