// Making host class descriptors (HostClass.h) from C++ member pointers, and
// the marshalling of values between scripts and C++.
//
//   const HostClass& FakeWindow::ScriptClass() {
//       static const auto c = HostClassBuilder<FakeWindow>("FakeWindow", &FakeGlobal::ScriptClass())
//           .Method<&FakeWindow::Width>("Width")
//           .Assign<&FakeWindow::SetWidthByAssignment>("Width")
//           .Method<&FakeWindow::SetWidth>("SetWidth")
//           .Field<&FakeWindow::Title>("Title")
//           .Build();
//       return *c;
//   }
//
// C++ types and the script types they carry:
//   int64_t                     Integer
//   double                      Double
//   bool                        Boolean
//   QString                     String, its text decoded from UTF-8
//   QByteArray                  String, its bytes unchanged (raw archives)
//   Color                       Color (alpha converted, see ScriptValue.h)
//   ObjectRef                   Object of any class
//   std::shared_ptr<T>          Object of class T: another class is refused
//                               at the call with TypeMismatchException
//   std::vector<int64_t>        Integer array (a copy)
//   ScriptColor                 Color, as the script holds it (alpha 0 opaque)
//   ScriptArray<K>              the script's own array of element type K,
//                               shared: changes reach the script (built-ins)
// A parameter of a non-const lvalue reference type (int64_t&, Color&, ...) is
// passed by reference: the script passes a variable and sees it changed.
// Other parameters (by value or const reference) are passed by value.
//
// The generated functions call the member through its pointer, so a virtual
// member runs the override of the object's class. Built at start-up (any
// thread); the descriptor is immutable afterwards.
#pragma once

#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"
#include "runtime/script/HostClass.h"
#include "runtime/script/ScriptValue.h"

#include <QtCore/QString>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavio::script {

// Marshal<T>: the script type of the C++ type T and the conversions both ways.
template <class T> struct Marshal;

template <> struct Marshal<int64_t> {
    static constexpr Type kType{TypeKind::Integer};
    static int64_t In(const Value& v) { return v.Integer(); }
    static Value Out(int64_t x) { return Value::OfInteger(x); }
};
template <> struct Marshal<double> {
    static constexpr Type kType{TypeKind::Double};
    static double In(const Value& v) { return v.Double(); }
    static Value Out(double x) { return Value::OfDouble(x); }
};
template <> struct Marshal<bool> {
    static constexpr Type kType{TypeKind::Boolean};
    static bool In(const Value& v) { return v.Boolean(); }
    static Value Out(bool x) { return Value::OfBoolean(x); }
};
template <> struct Marshal<QString> {
    static constexpr Type kType{TypeKind::String};
    static QString In(const Value& v) { return QString::fromUtf8(v.String()); }
    static Value Out(const QString& x) { return Value::OfString(x.toUtf8()); }
};
template <> struct Marshal<QByteArray> {
    static constexpr Type kType{TypeKind::String};
    static QByteArray In(const Value& v) { return v.String(); }
    // A const reference parameter gets the script's bytes themselves.
    static const QByteArray& Ref(const Value& v) { return v.String(); }
    static Value Out(QByteArray x) { return Value::OfString(std::move(x)); }
};
template <> struct Marshal<Color> {
    static constexpr Type kType{TypeKind::Color};
    static Color In(const Value& v) { return RuntimeColorOf(v.Color()); }
    static Value Out(Color x) { return Value::OfColor(ScriptColorOf(x)); }
};
template <> struct Marshal<ObjectRef> {
    static constexpr Type kType{TypeKind::Object};
    static ObjectRef In(const Value& v) { return v.Object(); }
    static Value Out(ObjectRef x) { return Value::OfObject(std::move(x)); }
};
template <class T> struct Marshal<std::shared_ptr<T>> {
    static_assert(std::is_base_of_v<Object, T>, "objects passed to scripts derive from kavio::Object");
    static constexpr Type kType{TypeKind::Object};
    static std::shared_ptr<T> In(const Value& v) {
        const ObjectRef& o = v.Object();
        if (!o) return nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(o);
        if (!typed) throw TypeMismatchException(QStringLiteral("An object of class %1 was passed where another class is wanted").arg(o->FullTypeName()));
        return typed;
    }
    static Value Out(std::shared_ptr<T> x) { return Value::OfObject(std::move(x)); }
};
template <> struct Marshal<std::vector<int64_t>> {
    static constexpr Type kType{TypeKind::Integer, true};
    static std::vector<int64_t> In(const Value& v);
    static Value Out(const std::vector<int64_t>& x);
};

// A script's array handed over as it is, not copied.
template <TypeKind K> struct ScriptArray {
    ArrayRef array; // never null when it comes from a script
};

template <> struct Marshal<ScriptColor> {
    static constexpr Type kType{TypeKind::Color};
    static ScriptColor In(const Value& v) { return v.Color(); }
    static Value Out(ScriptColor x) { return Value::OfColor(x); }
};
template <TypeKind K> struct Marshal<ScriptArray<K>> {
    static constexpr Type kType{K, true};
    static ScriptArray<K> In(const Value& v) { return {v.Array()}; }
    static Value Out(ScriptArray<K> x) { return Value::OfArray(std::move(x.array)); }
};

namespace binding {

template <class P> using Bare = std::remove_cvref_t<P>;

// A parameter passed by reference: a non-const lvalue reference.
template <class P>
inline constexpr bool kByRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P> HostParam ParamOf() {
    static_assert(!kByRef<P> || !Marshal<Bare<P>>::kType.array, "arrays are passed by value");
    return HostParam{Marshal<Bare<P>>::kType, kByRef<P>};
}

// The parameter list and result of a function type.
template <class R, class... A> struct SignatureOf {
    using Result = R;
    static std::vector<HostParam> Params() { return {ParamOf<A>()...}; }
    static Type ResultType() {
        if constexpr (std::is_void_v<R>) {
            return Type();
        } else {
            return Marshal<Bare<R>>::kType;
        }
    }
};

template <class M> struct Traits;
template <class R, class C, class... A> struct Traits<R (C::*)(A...)> : SignatureOf<R, A...> {
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A> struct Traits<R (C::*)(A...) const> : Traits<R (C::*)(A...)> {};
template <class R, class C, class... A> struct Traits<R (C::*)(A...) noexcept> : Traits<R (C::*)(A...)> {};
template <class R, class C, class... A> struct Traits<R (C::*)(A...) const noexcept> : Traits<R (C::*)(A...)> {};
template <class R, class... A> struct Traits<R (*)(A...)> : SignatureOf<R, A...> {
    using Args = std::tuple<A...>;
};
template <class R, class... A> struct Traits<R (*)(A...) noexcept> : Traits<R (*)(A...)> {};

// Hands a converted argument to the member: by reference where the member
// takes a reference, else moved.
template <class P, class T> decltype(auto) Pass(T& value) {
    if constexpr (std::is_lvalue_reference_v<P>) {
        return static_cast<T&>(value);
    } else {
        return std::move(value);
    }
}

template <class P, class T> void WriteBack(Value& slot, const T& value) {
    if constexpr (kByRef<P>) slot = Marshal<Bare<P>>::Out(value);
}

// Whether a parameter is handed the argument's own value, uncopied: a const
// reference to a type whose Marshal gives one (Ref).
template <class P, class = void> inline constexpr bool kByConstRef = false;
template <class P>
inline constexpr bool kByConstRef<P, std::void_t<decltype(Marshal<Bare<P>>::Ref(std::declval<const Value&>()))>> =
    std::is_lvalue_reference_v<P> && std::is_const_v<std::remove_reference_t<P>>;

// What the call keeps of an argument: a reference to the value for such a
// parameter, else the converted value.
template <class P> using Held = std::conditional_t<kByConstRef<P>, const Bare<P>&, Bare<P>>;

template <class P> Held<P> Get(const Value& v) {
    if constexpr (kByConstRef<P>) {
        return Marshal<Bare<P>>::Ref(v);
    } else {
        return Marshal<Bare<P>>::In(v);
    }
}

// Converts the arguments, calls, stores the result, writes back by-reference
// arguments. The values in args outlive the call.
template <class R, class... A, class Call, size_t... I>
void CallWith(Call&& call, Value* args, Value& result, std::tuple<A...>*, std::index_sequence<I...>) {
    std::tuple<Held<A>...> in{Get<A>(args[I])...};
    if constexpr (std::is_void_v<R>) {
        call(Pass<A>(std::get<I>(in))...);
    } else {
        result = Marshal<Bare<R>>::Out(call(Pass<A>(std::get<I>(in))...));
    }
    (WriteBack<A>(args[I], std::get<I>(in)), ...);
}

template <class T, auto M> void InvokeMember(Object* self, Value* args, Value& result) {
    using Tr = Traits<decltype(M)>;
    using Args = typename Tr::Args;
    T& object = static_cast<T&>(*self);
    CallWith<typename Tr::Result>([&](auto&&... a) -> decltype(auto) { return (object.*M)(std::forward<decltype(a)>(a)...); },
                                  args, result, static_cast<Args*>(nullptr),
                                  std::make_index_sequence<std::tuple_size_v<Args>>());
}

template <auto F> void InvokeFunction(Object*, Value* args, Value& result) {
    using Tr = Traits<decltype(F)>;
    using Args = typename Tr::Args;
    CallWith<typename Tr::Result>([](auto&&... a) -> decltype(auto) { return F(std::forward<decltype(a)>(a)...); },
                                  args, result, static_cast<Args*>(nullptr),
                                  std::make_index_sequence<std::tuple_size_v<Args>>());
}

// A function whose first parameter, S&, is the object it is called with
// (not a parameter of the script's).
template <class F> struct ScopedTraits;
template <class R, class S, class... A> struct ScopedTraits<R (*)(S&, A...)> : SignatureOf<R, A...> {
    using Scope = S;
    using Args = std::tuple<A...>;
};

template <auto F> void InvokeScoped(Object* self, Value* args, Value& result) {
    using Tr = ScopedTraits<decltype(F)>;
    using Args = typename Tr::Args;
    auto* scope = dynamic_cast<typename Tr::Scope*>(self);
    if (!scope) throw UnsupportedOperationException(QStringLiteral("A built-in function was called outside a run"));
    CallWith<typename Tr::Result>([scope](auto&&... a) -> decltype(auto) { return F(*scope, std::forward<decltype(a)>(a)...); },
                                  args, result, static_cast<Args*>(nullptr),
                                  std::make_index_sequence<std::tuple_size_v<Args>>());
}

template <class M> struct FieldTraits;
template <class F, class C> struct FieldTraits<F C::*> {
    using Field = F;
    using Class = C;
};

template <class T, auto F> void ReadField(Object* self, Value*, Value& result) {
    result = Marshal<typename FieldTraits<decltype(F)>::Field>::Out(static_cast<T&>(*self).*F);
}

template <class T, auto F> void StoreField(Object* self, Value* args, Value&) {
    static_cast<T&>(*self).*F = Marshal<typename FieldTraits<decltype(F)>::Field>::In(args[0]);
}

template <class T> bool IsInstance(const Object& o) {
    return dynamic_cast<const T*>(&o) != nullptr;
}

} // namespace binding

// Builds the descriptor of the C++ class T (derived from Object), or with T
// = void a table of functions called without an object (the built-ins).
template <class T> class HostClassBuilder {
public:
    explicit HostClassBuilder(QString name, const HostClass* base = nullptr)
        : class_(new HostClass(std::move(name), base, InstanceTest())) {}

    // A method: a member function of T or of one of its bases.
    template <auto M> HostClassBuilder& Method(const QString& name) {
        using Tr = binding::Traits<decltype(M)>;
        static_assert(std::is_base_of_v<typename Tr::Class, T>, "a member of the class or of a base");
        return Add(name, MemberKind::Method, Tr::Params(), Tr::ResultType(), &binding::InvokeMember<T, M>);
    }

    // An assignment form: its last parameter is the value assigned.
    template <auto M> HostClassBuilder& Assign(const QString& name) {
        using Tr = binding::Traits<decltype(M)>;
        static_assert(std::is_base_of_v<typename Tr::Class, T>, "a member of the class or of a base");
        static_assert(std::is_void_v<typename Tr::Result>, "an assignment form gives no result");
        static_assert(std::tuple_size_v<typename Tr::Args> >= 1, "an assignment form takes the value");
        return Add(name, MemberKind::Assign, Tr::Params(), Type(), &binding::InvokeMember<T, M>);
    }

    // A public data member, bound live.
    template <auto F> HostClassBuilder& Field(const QString& name) {
        using Ft = binding::FieldTraits<decltype(F)>;
        static_assert(std::is_base_of_v<typename Ft::Class, T>, "a member of the class or of a base");
        const Type type = Marshal<typename Ft::Field>::kType;
        Add(name, MemberKind::Field, {}, type, &binding::ReadField<T, F>);
        class_->members_.back().store = &binding::StoreField<T, F>;
        return *this;
    }

    // A function called without an object (built-ins).
    template <auto F> HostClassBuilder& Function(const QString& name) {
        using Tr = binding::Traits<decltype(F)>;
        return Add(name, MemberKind::Method, Tr::Params(), Tr::ResultType(), &binding::InvokeFunction<F>);
    }

    // A function called with the object its caller hands over (the built-ins
    // that need the run: its limits, its random numbers, its input), given as
    // its first parameter S&; another object, or none, is refused with
    // UnsupportedOperationException.
    template <auto F> HostClassBuilder& ScopedFunction(const QString& name) {
        using Tr = binding::ScopedTraits<decltype(F)>;
        static_assert(std::is_base_of_v<Object, typename Tr::Scope>, "the scope is an Object");
        return Add(name, MemberKind::Method, Tr::Params(), Tr::ResultType(), &binding::InvokeScoped<F>);
    }

    std::unique_ptr<const HostClass> Build() {
        for (HostMember& m : class_->members_) m.owner = class_.get();
        class_->Seal();
        return std::move(class_);
    }

private:
    static HostClass::InstanceTest InstanceTest() {
        if constexpr (std::is_void_v<T>) {
            return nullptr;
        } else {
            static_assert(std::is_base_of_v<Object, T>, "host classes derive from kavio::Object");
            return &binding::IsInstance<T>;
        }
    }

    HostClassBuilder& Add(const QString& name, MemberKind kind, std::vector<HostParam> params, Type result,
                          HostInvoker invoke) {
        HostMember m;
        m.name = name;
        m.kind = kind;
        m.params = std::move(params);
        m.result = result;
        m.invoke = invoke;
        class_->members_.push_back(std::move(m));
        return *this;
    }

    std::unique_ptr<HostClass> class_;
};

} // namespace kavio::script
