// AppQuitLocker: keeps the application from finishing its shut-down while a
// piece of background work that must not be cut off still runs. The lock lasts
// exactly as long as the object lives; the quit sequence waits (within its
// time limit) until Count() is 0. Lockers are made and dropped on any thread.
#pragma once

#include "runtime/Object.h"

#include <QtCore/QString>
#include <memory>

namespace kavio {

class AppQuitLocker : public Object {
public:
    explicit AppQuitLocker(const QString& name = QString());
    ~AppQuitLocker() override;
    AppQuitLocker(const AppQuitLocker&) = delete;
    AppQuitLocker& operator=(const AppQuitLocker&) = delete;

    QString FullTypeName() const override { return QStringLiteral("AppQuitLocker"); }
    // What holds the lock; for the reader of a debugger, not read by the program.
    const QString& Name() const { return name_; }

    // Prepares the count; the start-up sequence runs it first. Repeating it
    // changes nothing, and lockers work without it.
    static void Init();
    // The number of live lockers.
    static int Count();
    // A locker with an empty name; hold it as long as the lock must hold.
    static std::shared_ptr<AppQuitLocker> Create();

private:
    const QString name_;
};

} // namespace kavio
