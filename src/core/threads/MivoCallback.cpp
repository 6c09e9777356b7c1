/*
 * Calls a method of a QObject by name, with Variant arguments, through Qt's meta-object system,
 * and keeps the result as a Variant. The constructor collects the overloads that match the name
 * and the argument count; Execute pins the target and hands them to Invoke one after another until
 * one accepts the arguments. Invoke turns each Variant into typed storage with ToStorage, makes
 * the call and reads the result back with FromStorage. Both conversions ask a process-wide,
 * mutex-guarded registry first and fall back to Qt's built-in types. References to targets are let
 * go through ReleaseTarget, which passes a last release on to the main thread where needed.
 */
#include "core/threads/MivoCallback.h"

#include "core/geometry/Coordinates.h"
#include "core/threads/MainThreadCallbackExecutor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <optional>
#include <unordered_map>

namespace kavio {

namespace {

// toParameter assigns to a value of the type that already exists at the given address and answers
// false when the Variant does not fit; toResult reads such a value and makes a Variant of it.
struct Converter {
    std::function<bool(const Variant&, void*)> toParameter;
    std::function<Variant(const void*)> toResult;
};

// Conversions for parameter types beyond Qt's built-in ones.
class ConverterRegistry {
public:
    ConverterRegistry() {
        Add<Object>();
        Add<Dictionary>();
        AddRecord<Coordinates::sRect>();
        AddRecord<Coordinates::sPoint>();
        AddRecord<Coordinates::sSize>();
        AddRecord<Coordinates::sRange>();
        Set(QMetaType::fromType<Variant>(),
            {[](const Variant& v, void* out) {
                 *static_cast<Variant*>(out) = v;
                 return true;
             },
             [](const void* in) { return *static_cast<const Variant*>(in); }});
        Set(QMetaType::fromType<Color>(),
            {[](const Variant& v, void* out) {
                 // Texts, doubles and objects are refused rather than turned into some color, so
                 // that another overload can take them.
                 const int t = v.VarType();
                 if (t != Variant::TypeColor && t != Variant::TypeInteger && t != Variant::TypeNil) return false;
                 *static_cast<Color*>(out) = v.ColorValue();
                 return true;
             },
             [](const void* in) { return Variant(*static_cast<const Color*>(in)); }});
    }

    // A second registration for the same type replaces the first.
    void Set(QMetaType type, Converter c) {
        std::lock_guard lock(mutex_);
        map_[type.id()] = std::move(c);
    }

    // Answers a copy, so the converter runs after the lock is released: the mutex is not
    // recursive, and a converter may itself come back to the registry.
    std::optional<Converter> Find(QMetaType type) {
        std::lock_guard lock(mutex_);
        const auto it = map_.find(type.id());
        if (it == map_.end()) return std::nullopt;
        return it->second;
    }

private:
    template <class T>
    void Add() {
        Set(QMetaType::fromType<std::shared_ptr<T>>(),
            {[](const Variant& v, void* out) {
                 if (!v.IsNil() && !v.IsObject()) return false;
                 const ObjectRef o = v.ObjectValue();
                 auto t = std::dynamic_pointer_cast<T>(o);
                 // An empty reference passes as an empty pointer; only an existing object of
                 // another class is refused.
                 if (o && !t) return false;
                 *static_cast<std::shared_ptr<T>*>(out) = std::move(t);
                 return true;
             },
             [](const void* in) { return Variant(ObjectRef(*static_cast<const std::shared_ptr<T>*>(in))); }});
    }

    template <class Record>
    void AddRecord() {
        Set(QMetaType::fromType<Record>(),
            {[](const Variant& v, void* out) { return Coordinates::FromVariant(v, *static_cast<Record*>(out)); },
             [](const void* in) { return Coordinates::ToVariant(*static_cast<const Record*>(in)); }});
    }

    std::mutex mutex_;
    // Keyed by the QMetaType id.
    std::unordered_map<int, Converter> map_;
};

// Built at first use, so a registration made during static initialization already finds it
// complete.
ConverterRegistry& MivoCallbackRegistry() {
    static ConverterRegistry registry;
    return registry;
}

// The value as a number for a numeric parameter; nothing when it does not
// convert (dates, objects, texts that are not wholly a number).
std::optional<Variant> AsNumber(const Variant& v) {
    switch (v.VarType()) {
    case Variant::TypeNil: return Variant(int64_t(0));
    case Variant::TypeInteger:
    case Variant::TypeDouble: return v;
    case Variant::TypeBoolean: return Variant(int64_t(v.BooleanValue() ? 1 : 0));
    case Variant::TypeColor: return Variant(v.IntegerValue());
    case Variant::TypeString: {
        const QString t = v.StringValue().trimmed();
        bool ok = false;
        // Whole numbers are tried before doubles because a double cannot hold every 64-bit
        // integer: 9007199254740993 stays exact this way. " 12 " becomes the integer 12, "1.5"
        // fails here and becomes a double, "abc" becomes nothing.
        const qlonglong i = t.toLongLong(&ok);
        if (ok) return Variant(int64_t(i));
        const double d = t.toDouble(&ok);
        if (ok) return Variant(d);
        if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
            // The parse only checks that all that follows the prefix is hexadecimal, as in "&hFF";
            // the value itself comes from the Variant's own conversion.
            t.mid(2).toULongLong(&ok, 16);
            if (ok) return Variant(v.IntegerValue());
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Stricter than a number's test for text: only "true" and "false" count, in any case and with
// blanks around them, so "1" or "yes" does not convert. Colors, dates and objects do not convert
// either, while Nil is false.
std::optional<bool> AsBoolean(const Variant& v) {
    switch (v.VarType()) {
    case Variant::TypeNil: return false;
    case Variant::TypeBoolean:
    case Variant::TypeInteger:
    case Variant::TypeDouble: return v.BooleanValue();
    case Variant::TypeString: {
        const QString t = v.StringValue().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// For parameters declared as QVariant, which take any Variant: Nil and kinds not listed become an
// invalid QVariant. Text that holds raw bytes travels as a QByteArray, so it is not decoded on the
// way.
QVariant ToQVariant(const Variant& v) {
    switch (v.VarType()) {
    case Variant::TypeInteger: return QVariant(qlonglong(v.IntegerValue()));
    case Variant::TypeDouble: return QVariant(v.DoubleValue());
    case Variant::TypeString: return v.HoldsRawBytes() ? QVariant(v.ToBytes()) : QVariant(v.StringValue());
    case Variant::TypeBoolean: return QVariant(v.BooleanValue());
    case Variant::TypeColor: return QVariant(v.ColorValue().ToQColor());
    case Variant::TypeDate: return QVariant(v.DateValue());
    case Variant::TypeObject: return QVariant::fromValue(v.ObjectValue());
    }
    return QVariant();
}

Variant FromQObject(QObject* o) {
    // Only objects owned by a shared_ptr can travel in a Variant.
    auto* obj = dynamic_cast<Object*>(o);
    if (!obj) return Variant();
    // lock() gives an empty reference for an object that no shared_ptr owns, where
    // shared_from_this would throw.
    return Variant(obj->weak_from_this().lock());
}

// Declared ahead because the two functions call each other: a QVariant result is unwrapped and its
// content converted by its own type.
Variant FromStorage(QMetaType type, const void* data);

Variant FromQVariant(const QVariant& q) {
    if (!q.isValid()) return Variant();
    return FromStorage(q.metaType(), q.constData());
}

// T must be exactly the type that lives at `out`, since the cast is unchecked. That is why the
// callers write int(...), ushort(...) or name QObject* for a null pointer, which would otherwise
// be deduced as nullptr_t.
template <class T>
void MivoCallbackPut(void* out, T value) {
    *static_cast<T*>(out) = value;
}

// Fills the storage of a parameter of `type` from `v`; false when the value
// does not convert.
bool ToStorage(const Variant& v, QMetaType type, void* out) {
    // The registry comes first, so a registered converter also takes precedence over the built-in
    // handling of a Qt type below.
    if (auto c = MivoCallbackRegistry().Find(type)) return c->toParameter(v, out);
    if (type.flags() & QMetaType::PointerToQObject) {
        if (v.IsNil()) {
            MivoCallbackPut<QObject*>(out, nullptr);
            return true;
        }
        if (!v.IsObject()) return false;
        // The object must be a QObject as well and belong to the class the parameter names. The
        // slot receives a plain pointer that owns nothing; moc requires QObject to be the first
        // base, so the pointer also serves as one to the derived class.
        auto* q = dynamic_cast<QObject*>(v.ObjectValue().get());
        if (!q || !type.metaObject() || !q->metaObject()->inherits(type.metaObject())) return false;
        MivoCallbackPut<QObject*>(out, q);
        return true;
    }
    switch (type.id()) {
    case QMetaType::QVariant: MivoCallbackPut(out, ToQVariant(v)); return true;
    case QMetaType::QString:
        // Only objects are refused, so a QString parameter accepts nearly everything. If
        // f(QString) is listed before f(int), it takes the integer 5 as text and f(int) is never
        // tried.
        if (v.IsObject()) return false;
        MivoCallbackPut(out, v.StringValue());
        return true;
    case QMetaType::QByteArray:
        if (v.IsObject()) return false;
        MivoCallbackPut(out, v.ToBytes());
        return true;
    case QMetaType::Bool: {
        const auto b = AsBoolean(v);
        if (!b) return false;
        MivoCallbackPut(out, *b);
        return true;
    }
    case QMetaType::QColor: {
        const int t = v.VarType();
        if (t != Variant::TypeColor && t != Variant::TypeInteger && t != Variant::TypeNil) return false;
        MivoCallbackPut(out, v.ColorValue().ToQColor());
        return true;
    }
    case QMetaType::QDateTime:
        if (v.VarType() != Variant::TypeDate && !v.IsNil()) return false;
        MivoCallbackPut(out, v.DateValue());
        return true;
    default: break;
    }
    // Worked out once for all numeric types below. A parameter type named in neither switch ends
    // in false, even when the value is a number.
    const auto n = AsNumber(v);
    switch (type.id()) {
    case QMetaType::Int: if (!n) return false; MivoCallbackPut(out, int(n->IntegerValue())); return true;
    case QMetaType::UInt: if (!n) return false; MivoCallbackPut(out, uint(n->IntegerValue())); return true;
    case QMetaType::Long: if (!n) return false; MivoCallbackPut(out, long(n->IntegerValue())); return true;
    case QMetaType::ULong: if (!n) return false; MivoCallbackPut(out, ulong(n->IntegerValue())); return true;
    case QMetaType::LongLong: if (!n) return false; MivoCallbackPut(out, qlonglong(n->IntegerValue())); return true;
    case QMetaType::ULongLong: if (!n) return false; MivoCallbackPut(out, qulonglong(n->IntegerValue())); return true;
    case QMetaType::Short: if (!n) return false; MivoCallbackPut(out, short(n->IntegerValue())); return true;
    case QMetaType::UShort: if (!n) return false; MivoCallbackPut(out, ushort(n->IntegerValue())); return true;
    case QMetaType::Double: if (!n) return false; MivoCallbackPut(out, n->DoubleValue()); return true;
    case QMetaType::Float: if (!n) return false; MivoCallbackPut(out, float(n->DoubleValue())); return true;
    default: break;
    }
    return false;
}

// The way back from ToStorage, in the same order: registry, QObject pointers, built-in types. A
// type that none of them knows gives Nil and no error, so the call still counts as done.
Variant FromStorage(QMetaType type, const void* data) {
    if (!data) return Variant();
    if (auto c = MivoCallbackRegistry().Find(type)) return c->toResult(data);
    if (type.flags() & QMetaType::PointerToQObject) return FromQObject(*static_cast<QObject* const*>(data));
    switch (type.id()) {
    case QMetaType::Bool: return Variant(*static_cast<const bool*>(data));
    case QMetaType::Int: return Variant(*static_cast<const int*>(data));
    case QMetaType::UInt: return Variant(*static_cast<const uint*>(data));
    case QMetaType::Long: return Variant(*static_cast<const long*>(data));
    case QMetaType::ULong: return Variant(*static_cast<const ulong*>(data));
    case QMetaType::LongLong: return Variant(*static_cast<const qlonglong*>(data));
    case QMetaType::ULongLong: return Variant(*static_cast<const qulonglong*>(data));
    case QMetaType::Short: return Variant(int(*static_cast<const short*>(data)));
    case QMetaType::UShort: return Variant(int(*static_cast<const ushort*>(data)));
    case QMetaType::Double: return Variant(*static_cast<const double*>(data));
    case QMetaType::Float: return Variant(*static_cast<const float*>(data));
    case QMetaType::QString: return Variant(*static_cast<const QString*>(data));
    case QMetaType::QByteArray: return Variant::FromBytes(*static_cast<const QByteArray*>(data));
    case QMetaType::QColor: return Variant(Color::FromQColor(*static_cast<const QColor*>(data)));
    case QMetaType::QDateTime: return Variant(*static_cast<const QDateTime*>(data));
    case QMetaType::QVariant: return FromQVariant(*static_cast<const QVariant*>(data));
    default: break;
    }
    return Variant();
}

// Signals pass as well as slots and invokable methods, so a callback can emit a signal.
bool IsCallable(const QMetaMethod& m) {
    return m.methodType() != QMetaMethod::Constructor;
}

// Goes through the methods in Qt's index order, base classes first, and Execute later tries them
// in that order. Names must match exactly, case included. moc lists a method with default
// arguments once for each count it can take, so f(int, int = 0) is found with one argument and
// with two.
std::vector<QMetaMethod> FindMethods(const QObject* target, const QString& name, int argCount, bool firstOnly) {
    std::vector<QMetaMethod> found;
    const QByteArray wanted = name.toUtf8();
    const QMetaObject* mo = target->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (!IsCallable(m) || m.name() != wanted || m.parameterCount() != argCount) continue;
        found.push_back(m);
        if (firstOnly) break;
    }
    return found;
}

// A missing list means no arguments.
int ArgCount(const MivoCallback::ArgList& args) { return args ? int(args->size()) : 0; }

// Drops an execution's or a callback's own reference to its target. When
// that may be the last reference to an object of the main thread and we are
// on a worker, the release happens on the main thread instead.
void ReleaseTarget(std::shared_ptr<QObject> ref) {
    if (!ref) return;
    // With a count above one another holder remains and the last release falls to it, so dropping
    // ours here destroys nothing.
    if (ref.use_count() == 1 && !MainThreadCallbackExecutor::IsMainThread()) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && ref->thread() == app->thread()) {
            // The queued function now owns the reference, and the object dies when the main thread
            // runs it. An object that lives on another thread is released right here instead.
            MainThreadCallbackExecutor::Post([held = std::move(ref)]() mutable { held.reset(); });
            return;
        }
    }
    ref.reset();
}

} // namespace

// The aliasing shared_ptr shares ownership with the Object part but points at the QObject part.
// shared_ stays empty for a plain QObject, and also for an object still inside its own
// constructor, because no shared_ptr has taken charge of it yet.
CallbackTarget::CallbackTarget(QObject* object) : object_(object) {
    if (auto* obj = dynamic_cast<kavio::Object*>(object)) {
        if (auto owner = obj->weak_from_this().lock()) shared_ = std::shared_ptr<QObject>(owner, object);
    }
}

MivoCallback::MivoCallback(CallbackTarget target, const QString& methodName, ArgList args, bool weakOnly)
    : methodName_(methodName) {
    QObject* object = target.Get();
    if (!object) throw NilObjectException(QStringLiteral("MivoCallback: no target for %1").arg(methodName));
    // Only the name and the count can be matched now; the types are tested at each execution. With
    // one argument both f(int) and f(QString) are kept.
    callbackInfo_ = FindMethods(object, methodName, ArgCount(args), false);
    // Failing here means that every constructed callback has at least one method to try.
    if (callbackInfo_.empty()) {
        throw KeyNotFoundException(QStringLiteral("MivoCallback: %1 has no method %2 taking %3 parameters")
                                       .arg(QString::fromLatin1(object->metaObject()->className()), methodName)
                                       .arg(ArgCount(args)));
    }
    targetRef_ = object;
    if (target.Shared()) {
        // Remembered apart from the weak reference, because an empty weak_ptr cannot tell a target
        // that never had an owner from one whose owners are gone.
        hasSharedOwner_ = true;
        targetShared_ = target.Shared();
        // Without weakOnly the callback keeps its target alive. A target that stores a callback to
        // itself therefore needs weakOnly, or the two hold each other forever.
        if (!weakOnly) targetHardRef_ = target.Shared();
    }
    args_ = std::move(args);
}

MivoCallback::MivoCallback(CallbackTarget target, const QString& methodName, std::initializer_list<Variant> args,
                           bool weakOnly)
    : MivoCallback(std::move(target), methodName,
                   args.size() ? std::make_shared<std::vector<Variant>>(args) : nullptr, weakOnly) {}

// The last reference to a callback may go on a worker, and the target must not be destroyed there
// with it.
MivoCallback::~MivoCallback() {
    ReleaseTarget(std::move(targetHardRef_));
}

MivoCallbackRef MivoCallback::New(CallbackTarget target, const QString& methodName,
                                  std::initializer_list<Variant> args, bool weakOnly) {
    return std::make_shared<MivoCallback>(std::move(target), methodName,
                                          args.size() ? std::make_shared<std::vector<Variant>>(args) : nullptr,
                                          weakOnly);
}

MivoCallbackRef MivoCallback::New(CallbackTarget target, const QString& methodName, ArgList args, bool weakOnly) {
    return std::make_shared<MivoCallback>(std::move(target), methodName, std::move(args), weakOnly);
}

bool MivoCallback::HasMethod(const CallbackTarget& target, const QString& methodName, int argCount) {
    if (!target.Get()) return false;
    return !FindMethods(target.Get(), methodName, argCount, true).empty();
}

bool MivoCallback::HasMethod(const CallbackTarget& target, const QString& methodName, const ArgList& args) {
    return HasMethod(target, methodName, ArgCount(args));
}

// Answers null where the constructor would throw, for a missing target as well as for a missing
// method. The callback is weak-only, so it never prolongs the target's life.
MivoCallbackRef MivoCallback::Create(CallbackTarget target, const QString& methodName, ArgList args) {
    if (!HasMethod(target, methodName, args)) return nullptr;
    return New(std::move(target), methodName, std::move(args), true);
}

MivoCallbackRef MivoCallback::Create(CallbackTarget target, const QString& methodName,
                                     std::initializer_list<Variant> args) {
    return Create(std::move(target), methodName,
                  args.size() ? std::make_shared<std::vector<Variant>>(args) : nullptr);
}

// Only a snapshot: another thread may drop the target right after. Execute does not rely on it and
// takes its own reference.
bool MivoCallback::TargetAlive() const {
    if (hasSharedOwner_) return !targetShared_.expired();
    return !targetRef_.isNull();
}

Variant MivoCallback::ReturnValue() const {
    // Execute may be storing a new result on another thread, so the copy is made under the lock.
    std::lock_guard lock(resultMutex_);
    return returnValue_;
}

// Holds for the whole process, callbacks that already exist included, because the converter is
// looked up anew at each call.
void MivoCallback::RegisterArgumentType(QMetaType type, std::function<bool(const Variant&, void*)> toParameter,
                                        std::function<Variant(const void*)> toResult) {
    MivoCallbackRegistry().Set(type, Converter{std::move(toParameter), std::move(toResult)});
}

Variant MivoCallback::Invoke(QObject* target, const QMetaMethod& listed) const {
    // The method was found on the stored target's class; another target
    // (an override) must have one of the same signature.
    QMetaMethod method = listed;
    const QMetaObject* mo = target->metaObject();
    // A method's index stays valid in derived classes, so the listed method is used as it is. For
    // an unrelated class the index would mean some other method; there the full signature, such as
    // "add(int)", is looked up.
    if (listed.enclosingMetaObject() && !mo->inherits(listed.enclosingMetaObject())) {
        const int index = mo->indexOfMethod(listed.methodSignature().constData());
        if (index < 0) {
            throw IllegalCastException(QStringLiteral("%1 has no method %2")
                                           .arg(QString::fromLatin1(mo->className()),
                                                QString::fromLatin1(listed.methodSignature())));
        }
        method = mo->method(index);
    }

    static const std::vector<Variant> kNoArgs;
    const std::vector<Variant>& args = args_ ? *args_ : kNoArgs;
    const int n = method.parameterCount();
    // The constructor matched the count once; this check keeps the loop below inside the list
    // should its length have changed since.
    if (int(args.size()) != n) {
        throw IllegalCastException(QStringLiteral("%1 takes %2 parameters, %3 given")
                                       .arg(methodName_)
                                       .arg(n)
                                       .arg(args.size()));
    }

    // Laid out as the metacall expects: slot 0 for the result, slots 1 to n for the arguments, so
    // f(int, QString) needs three. Both vectors get their full size at once, since argv points
    // into the QVariants and a reallocation would move them.
    std::vector<QVariant> storage(size_t(n) + 1);
    std::vector<void*> argv(size_t(n) + 1, nullptr);
    for (int i = 0; i < n; ++i) {
        const QMetaType type = method.parameterMetaType(i);
        if (!type.isValid()) {
            throw IllegalCastException(QStringLiteral("%1: parameter %2 has an unknown type").arg(methodName_).arg(i + 1));
        }
        QVariant& slot = storage[size_t(i) + 1];
        // Creates a default value of the parameter's type, because the converters assign to an
        // existing object and do not construct one.
        slot = QVariant(type);
        if (!ToStorage(args[size_t(i)], type, slot.data())) {
            throw IllegalCastException(QStringLiteral("%1: argument %2 does not convert to %3")
                                           .arg(methodName_)
                                           .arg(i + 1)
                                           .arg(QString::fromLatin1(type.name())));
        }
        argv[size_t(i) + 1] = slot.data();
    }
    const QMetaType returnType = method.returnMetaType();
    // For a void method argv[0] stays null, which tells Qt to discard the result.
    const bool hasResult = returnType.isValid() && returnType.id() != QMetaType::Void;
    if (hasResult) {
        storage[0] = QVariant(returnType);
        argv[0] = storage[0].data();
    }
    // A direct call on the current thread, whatever thread the target belongs to;
    // MainThreadCallbackExecutor is the way to get it onto the main thread.
    QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, method.methodIndex(), argv.data());
    return hasResult ? FromStorage(returnType, storage[0].constData()) : Variant();
}

// An override target replaces the stored one for this call only. It is not pinned, so the caller
// must keep it alive until the call returns.
void MivoCallback::Execute(bool raiseErrors, QObject* overrideTarget) {
    std::shared_ptr<QObject> keep;
    QObject* target = overrideTarget;
    if (!target) {
        if (hasSharedOwner_) {
            // The strong reference lasts for the whole call, so the target survives even if the
            // method makes its other owners let go.
            keep = targetShared_.lock();
            target = keep.get();
        } else {
            target = targetRef_.data();
        }
        if (!target) return; // the target has been destroyed
    }
    try {
        // The first overload that takes the arguments wins. With f(int) listed before f(QString),
        // the text "12" goes to f(int), while "abc" is refused there by AsNumber and goes to
        // f(QString).
        for (const QMetaMethod& method : callbackInfo_) {
            try {
                Variant result = Invoke(target, method);
                // Locked only after the method has returned, so the method itself may read this
                // callback's ReturnValue.
                std::lock_guard lock(resultMutex_);
                returnValue_ = std::move(result);
                break;
            } catch (const IllegalCastException&) {
                continue; // this overload does not take these arguments
            }
        }
    } catch (...) {
        // Released before the rethrow: plain unwinding would drop what may be the last reference
        // on this thread, past the hand-over to the main thread.
        ReleaseTarget(std::move(keep));
        if (raiseErrors) throw;
        return;
    }
    ReleaseTarget(std::move(keep));
}

} // namespace kavio
