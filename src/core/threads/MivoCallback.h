// MivoCallback: "later, call this method of that object with these
// arguments". The method is named as text and found through Qt's meta-object
// system, so the executor never needs to know the target's class: the
// target's class declares the method Q_INVOKABLE (or as a slot), in any
// access section.
//
// Lookup happens once, when the callback is made: every method of that name
// with exactly as many parameters as there are arguments, in the order the
// meta-object lists them (base classes first). Each execution tries them in
// that order; the first whose parameters accept the arguments runs. An
// argument that does not convert (IllegalCastException) moves on to the next
// overload; any other exception ends the execution.
//
// The target is always held weakly, so a pending callback never keeps a
// window or viewer alive; unless made weak-only, the callback also holds it
// strongly, which is possible for targets owned by a std::shared_ptr (given as
// one, or deriving from kavio::Object and owned by a shared_ptr). A target
// owned by a QObject parent is held weakly only. Once a weakly held target has
// been destroyed, executing does nothing.
//
// A target that may be destroyed on another thread than the one executing
// should be owned by a shared_ptr: its weak hold is then thread-safe (a
// QPointer alone is only reliable on the target's own thread).
//
// Argument conversion (Variant -> parameter type):
// - kavio::Variant and QVariant parameters take any value.
// - QString takes any non-object value.
// - bool, the integer types, double and float take Nil, numbers, Booleans
//   and Colors, and texts that are wholly a number ("12", "-1.5", "true" and
//   "false" for bool); other texts, dates and objects do not convert.
// - QColor and kavio::Color take Colors, Integers (&hAARRGGBB) and Nil.
// - QDateTime takes Dates and Nil.
// - Pointers to QObject classes take Nil or an object of that class (or a
//   subclass); std::shared_ptr<T> of a registered T (see RegisterObjectType;
//   kavio::Object and kavio::Dictionary come registered) takes Nil or an object
//   of that class.
// - Coordinates records take a Variant holding that record under its type name.
// Results convert back the same way (void and unknown types give Nil).
#pragma once

#include "runtime/Object.h"
#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace kavio {

class MivoCallback;
using MivoCallbackRef = std::shared_ptr<MivoCallback>;

// The object a callback calls: a QObject, together with its shared owner
// when it has one (needed for the strong hold and the thread-safe weak hold).
class CallbackTarget {
public:
    CallbackTarget() = default;
    CallbackTarget(std::nullptr_t) {}
    // A plain QObject. When it is also a kavio::Object owned by a shared_ptr,
    // that owner is found and used.
    CallbackTarget(QObject* object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<QObject, T>>>
    CallbackTarget(const std::shared_ptr<T>& owner) : object_(owner.get()), shared_(owner) {}

    QObject* Get() const { return object_; }
    const std::shared_ptr<QObject>& Shared() const { return shared_; }

private:
    QObject* object_ = nullptr;
    std::shared_ptr<QObject> shared_;
};

class MivoCallback : public Object {
public:
    // The argument list, shared with the caller: changing an element after
    // the callback was made changes what later executions pass.
    using ArgList = std::shared_ptr<std::vector<Variant>>;

    // Raises NilObjectException for a missing target and KeyNotFoundException
    // when no method of that name takes exactly args.size() parameters.
    MivoCallback(CallbackTarget target, const QString& methodName, ArgList args, bool weakOnly = false);
    MivoCallback(CallbackTarget target, const QString& methodName, std::initializer_list<Variant> args = {},
                 bool weakOnly = false);
    ~MivoCallback() override;

    // Shared-pointer makers (std::make_shared cannot forward a braced list).
    static MivoCallbackRef New(CallbackTarget target, const QString& methodName,
                               std::initializer_list<Variant> args = {}, bool weakOnly = false);
    static MivoCallbackRef New(CallbackTarget target, const QString& methodName, ArgList args, bool weakOnly = false);

    // Whether a callback with these values could be made.
    static bool HasMethod(const CallbackTarget& target, const QString& methodName, int argCount);
    static bool HasMethod(const CallbackTarget& target, const QString& methodName, const ArgList& args);
    // A weak-only callback, or nullptr when HasMethod answers false. Never raises.
    static MivoCallbackRef Create(CallbackTarget target, const QString& methodName, ArgList args);
    static MivoCallbackRef Create(CallbackTarget target, const QString& methodName,
                                  std::initializer_list<Variant> args = {});

    // Calls the method on the stored target, or on overrideTarget when given.
    // With raiseErrors false an exception of the call is dropped; with true it
    // reaches the caller. Nothing is logged.
    void Execute(bool raiseErrors = false, QObject* overrideTarget = nullptr);

    // The result of the last execution in which an overload accepted the
    // arguments and returned. Safe to read from any thread.
    Variant ReturnValue() const;

    const ArgList& Args() const { return args_; }
    QString MethodName() const { return methodName_; }
    // True while the target is alive (false once a weakly held target died).
    bool TargetAlive() const;

    QString FullTypeName() const override { return QStringLiteral("MivoCallback"); }

    // Lets std::shared_ptr<T> parameters and results travel as object Variants.
    template <class T>
    static void RegisterObjectType() {
        static_assert(std::is_base_of_v<kavio::Object, T>, "only kavio::Object classes travel in a Variant");
        RegisterArgumentType(
            QMetaType::fromType<std::shared_ptr<T>>(),
            [](const Variant& v, void* out) {
                if (!v.IsNil() && !v.IsObject()) return false;
                const ObjectRef o = v.ObjectValue();
                auto t = std::dynamic_pointer_cast<T>(o);
                if (o && !t) return false;
                *static_cast<std::shared_ptr<T>*>(out) = std::move(t);
                return true;
            },
            [](const void* in) {
                return Variant(ObjectRef(*static_cast<const std::shared_ptr<T>*>(in)));
            });
    }
    // toParameter fills the parameter's storage and answers false when the
    // value does not convert; toResult turns a returned value into a Variant.
    static void RegisterArgumentType(QMetaType type, std::function<bool(const Variant&, void*)> toParameter,
                                     std::function<Variant(const void*)> toResult);

private:
    // Calls one listed method; raises IllegalCastException when an argument
    // does not convert to its parameter.
    Variant Invoke(QObject* target, const QMetaMethod& method) const;

    std::vector<QMetaMethod> callbackInfo_;
    QString methodName_;
    QPointer<QObject> targetRef_;
    std::weak_ptr<QObject> targetShared_;
    bool hasSharedOwner_ = false;
    ArgList args_;
    std::shared_ptr<QObject> targetHardRef_;

    mutable std::mutex resultMutex_;
    Variant returnValue_;
};

} // namespace kavio
