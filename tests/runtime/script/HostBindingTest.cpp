// Host classes: descriptors made from member pointers, calls through them,
// the marshalling of each type, inherited and overridden members, and the
// registry that finds an object's class.
#include "fakes/FakeViewerContexts.h"
#include "support/QtPrinters.h"

#include "runtime/RuntimeException.h"
#include "runtime/script/Builtins.h"
#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::script;
using kavio::test::FakeFolderViewerContext;
using kavio::test::FakeGlobalContext;
using kavio::test::FakeGraphicsContext;
using kavio::test::FakeOpener;

namespace {

// The member of that signature ("Vof(ByRef Color, Double)").
const HostMember& MemberOf(const HostClass& c, const QString& signature) {
    // Cuts the signature at the bracket and then at the first space, because a field has no
    // bracket: "TextSize As Integer" must give "TextSize", just as "Vof(Color) As Double" gives
    // "Vof".
    for (const HostMember* m : c.Named(signature.section(u'(', 0, 0).section(u' ', 0, 0))) {
        // Overloads share a name, so the full signature decides. This comparison is exact,
        // including case and spacing, unlike the lookup by name.
        if (m->Signature() == signature) return *m;
    }
    // The function returns a reference, so the fallback has to outlive the call.
    static const HostMember none;
    // Marks the test as failed without stopping it, which is why something must still be returned.
    ADD_FAILURE() << "no member " << signature.toStdString();
    return none;
}

// Takes the arguments by reference so that a test can look at its own vector afterwards and see
// what a ByRef parameter wrote there. The member gets a bare pointer without a count, so the
// vector must hold as many values as the member has parameters.
Value Call(const HostMember& m, Object* self, std::vector<Value>& args) {
    Value result;
    // A member without a callable, such as the fallback of MemberOf, is skipped and yields a
    // default Value. Exceptions thrown by the member pass straight through.
    if (m.invoke) m.invoke(self, args.data(), result);
    return result;
}

// Lets a test write its arguments as a braced list, which cannot bind to the other overload.
// Inside, the named parameter is an lvalue, so the call goes to that overload and does not
// recurse. Anything written back is lost with the temporary vector.
Value Call(const HostMember& m, Object* self, std::vector<Value>&& args) {
    return Call(m, self, args);
}

// Reads up to the terminating zero, so it cannot make a text that contains a zero byte; tests of
// raw bytes build their array with an explicit length.
Value Text(const char* utf8) {
    return Value::OfString(QByteArray(utf8));
}

} // namespace

TEST(HostBinding, MembersCarryTheirScriptTypes) {
    const HostClass& g = FakeGraphicsContext::ScriptClass();
    QStringList vof;
    // The odd spelling shows that names are found without regard to case, while signatures keep
    // the registered spelling.
    for (const HostMember* m : g.Named("vOF")) vof.append(m->Signature());
    EXPECT_EQ(vof, QStringList({"Vof(Integer, Integer, Double)", "Vof(Integer, Integer) As Double", "Vof(Color) As Double",
                                "Vof(ByRef Color, Double)", "Vof(String, Integer, Integer) As Double"}));
    // The form that takes the new value as its last parameter and returns nothing is the target of
    // an assignment, told apart from the reading forms by its kind.
    EXPECT_EQ(MemberOf(g, "Vof(Integer, Integer, Double)").kind, MemberKind::Assign);
    EXPECT_EQ(MemberOf(g, "TextSize As Integer").kind, MemberKind::Field);
    // The second argument of Type marks an array, written as "Integer()" in a signature.
    EXPECT_EQ(MemberOf(g, "DrawPolygon(Integer())").params[0].type, Type(TypeKind::Integer, true));
    // An inherited member is found through the derived class but still names the class that
    // registered it as its owner.
    EXPECT_EQ(MemberOf(g, "KS_GetObjectPref(String) As Object").owner, &FakeGlobalContext::ScriptClass());
    // An unknown name gives an empty list, not an error.
    EXPECT_TRUE(g.Named("Sharpen").empty());
}

TEST(HostBinding, InheritedMembersCallTheOverride) {
    const HostClass& g = FakeGraphicsContext::ScriptClass();
    FakeGraphicsContext graphics;
    // Registered once by the global context, run as the graphics context
    // replaced it; the one-argument form calls it through its slot.
    EXPECT_EQ(Call(MemberOf(g, "KS_RunScript(String, String) As String"), &graphics, {Text("a"), Text("")}).String(),
              "graphics run");
    EXPECT_EQ(Call(MemberOf(g, "KS_RunScript(String) As String"), &graphics, {Text("b")}).String(), "graphics run");
    FakeGlobalContext global;
    // The descriptor is the one looked up in the graphics class, yet the global version runs: the
    // object passed in decides, not the class used for the lookup.
    EXPECT_EQ(Call(MemberOf(g, "KS_RunScript(String) As String"), &global, {Text("c")}).String(), "global run");
    // The second entry shows that the one-argument form supplies an empty text as the missing
    // argument. The global run is absent because each object records its own calls.
    EXPECT_EQ(graphics.calls, QStringList({R"(Graphics.KS_RunScript("a", ""))", R"(Graphics.KS_RunScript("b", ""))"}));
}

TEST(HostBinding, DerivedMembersHideBaseMembersOfTheSameSignature) {
    class Base : public Object {
    public:
        QString FullTypeName() const override { return "Base"; }
        int64_t Size() { return 1; }
        // Has a C++ name of its own but is registered as "Size", so script overloads need not be
        // C++ overloads. The returned numbers play no part here; no member of these classes is
        // called.
        int64_t SizeOf(int64_t) { return 2; }
    };
    class Derived : public Base {
    public:
        QString FullTypeName() const override { return "Derived"; }
        int64_t BigSize() { return 10; }
    };
    static const auto base = HostClassBuilder<Base>("Base").Method<&Base::Size>("Size").Method<&Base::SizeOf>("Size").Build();
    // Registered as "size" in lower case to show that hiding ignores case as well. The descriptor
    // is given a pointer to its base, so the base is built first and, being an earlier static, is
    // destroyed later.
    static const auto derived = HostClassBuilder<Derived>("Derived", base.get()).Method<&Derived::BigSize>("size").Build();
    const auto& sizes = derived->Named("Size");
    // Three members were registered and two remain: the derived one replaces the form without
    // parameters, while the Integer form differs in its parameters and survives.
    ASSERT_EQ(sizes.size(), 2u);
    // The class's own members come before the inherited ones.
    EXPECT_EQ(sizes[0]->owner, derived.get());
    EXPECT_EQ(sizes[1]->Signature(), "Size(Integer) As Integer");
    // Counts the steps up to the root class, here one.
    EXPECT_EQ(derived->Depth(), 1);
}

TEST(HostBinding, TextsAndBytes) {
    const HostClass& f = FakeFolderViewerContext::ScriptClass();
    FakeFolderViewerContext viewer;
    // Text arrives decoded from UTF-8 and leaves encoded.
    Call(MemberOf(f, "KS_MsgBox(String)"), &viewer, {Text("フォルダ「/pics」を開きました")});
    EXPECT_EQ(viewer.calls.last(), QStringLiteral("KS_MsgBox(\"フォルダ「/pics」を開きました\")"));
    viewer.folder = QStringLiteral("/写真");
    EXPECT_EQ(Call(MemberOf(f, "Folder() As String"), &viewer, {}).String(), QStringLiteral("/写真").toUtf8());
    // Raw bytes pass unchanged both ways, also bytes that are no UTF-8.
    const QByteArray raw("\x00\xff\xfe\x80zz", 6);
    viewer.archive = raw;
    const Value archive = Call(MemberOf(f, "Archive() As String"), &viewer, {});
    // The six bytes include a zero and sequences that decoding to text and encoding again would
    // alter, so equality shows that neither a text conversion nor a cut at the zero took place.
    EXPECT_EQ(archive.String(), raw);
    std::vector<Value> args{archive};
    Call(MemberOf(f, "SetArchive(String)"), &viewer, args);
    // The fake records raw bytes in hexadecimal; the closing 7a7a is the "zz" of the sample.
    EXPECT_EQ(viewer.calls.last(), "SetArchive(bytes 00fffe807a7a)");
}

TEST(HostBinding, ColoursConvertTheirAlpha) {
    // Script colours count alpha 0 as opaque, the runtime's 255.
    EXPECT_EQ(ScriptColorOf(Color{0x12, 0x34, 0x56, 255}).argb, 0x00123456u);
    EXPECT_EQ(ScriptColorOf(Color{1, 2, 3, 0}).argb, 0xff010203u);
    // Alpha is mirrored, not copied: 0x40 becomes 255 - 64 = 191. The other three bytes are red,
    // green and blue from high to low.
    EXPECT_EQ(RuntimeColorOf(ScriptColor{0x40a0b0c0}), (Color{0xa0, 0xb0, 0xc0, 255 - 0x40}));
    // Both directions use the same mirroring, so a round trip must restore the extremes as well as
    // a value in between.
    for (uint32_t argb : {0u, 0xffffffffu, 0x7f102030u}) EXPECT_EQ(ScriptColorOf(RuntimeColorOf(ScriptColor{argb})).argb, argb);

    const HostClass& g = FakeGraphicsContext::ScriptClass();
    FakeGraphicsContext graphics(2, 1);
    Call(MemberOf(g, "Pixel(Integer, Integer, Color)"), &graphics,
         {Value::OfInteger(1), Value::OfInteger(0), Value::OfColor({0x00ff8000})});
    // The image is two pixels wide and one high, so this is its last pixel. The script's opaque
    // alpha 0 has become 0xff in the image, and the read below turns it back into 0.
    EXPECT_EQ(graphics.image.pixel(1, 0), 0xffff8000u);
    EXPECT_EQ(Call(MemberOf(g, "Pixel(Integer, Integer) As Color"), &graphics, {Value::OfInteger(1), Value::OfInteger(0)})
                  .Color()
                  .argb,
              0x00ff8000u);
}

TEST(HostBinding, ByReferenceParametersAreWrittenBack) {
    const HostClass& g = FakeGraphicsContext::ScriptClass();
    FakeGraphicsContext graphics;
    // Kept in a named vector because the result is read from the argument itself, not from a
    // return value.
    std::vector<Value> args{Value::OfColor({0x00ff0000}), Value::OfDouble(0.5)};
    Call(MemberOf(g, "Vof(ByRef Color, Double)"), &graphics, args);
    // Full red set to 0.5 gives 255 * 0.5 = 127.5, stored as 0x80.
    EXPECT_EQ(args[0].Color().argb, 0x00800000u);
    std::vector<Value> assign{Value::OfColor({0x00102030}), Value::OfInteger(0xab)};
    Call(MemberOf(g, "Rof(ByRef Color, Integer)"), &graphics, assign);
    // Just the red byte changes, from 0x10 to 0xab; 0x20 and 0x30 stay.
    EXPECT_EQ(assign[0].Color().argb, 0x00ab2030u);
    // A by-value argument stays as it was.
    std::vector<Value> read{Value::OfColor({0x00102030})};
    EXPECT_EQ(Call(MemberOf(g, "Gof(Color) As Integer"), &graphics, read).Integer(), 0x20);
    EXPECT_EQ(read[0].Color().argb, 0x00102030u);
}

TEST(HostBinding, ObjectsOfARegisteredClassAreCheckedAtTheCall) {
    const HostClass& g = FakeGlobalContext::ScriptClass();
    FakeGlobalContext global;
    const HostMember& setOpener = MemberOf(g, "SetOpener(Object)");
    auto opener = std::make_shared<FakeOpener>();
    Call(setOpener, &global, {Value::OfObject(opener)});
    // Pointer equality: the host receives the very object the script held, not a copy.
    EXPECT_EQ(global.opener, opener);
    // A null object passes the class check and clears the host's pointer.
    Call(setOpener, &global, {Value::OfObject(nullptr)});
    EXPECT_EQ(global.opener, nullptr);
    // The signature says no more than Object, so a wrong class cannot be told from it and shows up
    // when the argument is converted, as an exception.
    EXPECT_THROW(Call(setOpener, &global, {Value::OfObject(std::make_shared<FakeGlobalContext>())}), TypeMismatchException);
    // Any object where the parameter is any object.
    Call(MemberOf(g, "KS_SetObjectPref(String, Object)"), &global, {Text("k"), Value::OfObject(opener)});
    EXPECT_EQ(global.calls.last(), R"(KS_SetObjectPref("k", FakeOpener))");
}

TEST(HostBinding, IntegerArraysPassTheirElements) {
    const HostClass& g = FakeGraphicsContext::ScriptClass();
    FakeGraphicsContext graphics;
    auto points = std::make_shared<ArrayValue>(TypeKind::Integer, 4);
    for (int i = 0; i < 4; ++i) points->Items()[size_t(i)] = Value::OfInteger(i * 10);
    Call(MemberOf(g, "FillPolygon(Integer())"), &graphics, {Value::OfArray(points)});
    // A null array reaches the host as an empty list, so the member needs no null case of its own.
    Call(MemberOf(g, "DrawPolygon(Integer())"), &graphics, {Value::OfArray(nullptr)});
    EXPECT_EQ(graphics.calls, QStringList({"FillPolygon([0 10 20 30])", "DrawPolygon([])"}));
    // Uses the converter directly to cover the way out, from a C++ vector to a script array.
    const Value out = Marshal<std::vector<int64_t>>::Out({3, -1});
    // Fatal, because the lines below dereference the array.
    ASSERT_TRUE(out.Array());
    EXPECT_EQ(out.Array()->Element(), TypeKind::Integer);
    EXPECT_EQ(out.Array()->Items()[1].Integer(), -1);
}

TEST(HostBinding, FieldsAreBoundLive) {
    const HostMember& textSize = MemberOf(FakeGraphicsContext::ScriptClass(), "TextSize As Integer");
    FakeGraphicsContext graphics;
    Value v;
    // Reading a field takes no arguments, hence the null pointer.
    textSize.invoke(&graphics, nullptr, v);
    EXPECT_EQ(v.Integer(), 12);
    graphics.maskTextSize = 30;
    graphics.Graphics_FocusMask(); // the host changes its field
    // The same descriptor gives 12 before and 30 now, so it reads the object at the time of the
    // call and holds no copy.
    textSize.invoke(&graphics, nullptr, v);
    EXPECT_EQ(v.Integer(), 30);
    std::vector<Value> args{Value::OfInteger(160)};
    // Writing goes through a second callable, which takes the new value as its first argument. The
    // check below looks at the C++ field itself, so it does not depend on the read path.
    textSize.store(&graphics, args.data(), v);
    EXPECT_EQ(graphics.TextSize, 160);
}

TEST(HostBinding, MemberExceptionsReachTheCaller) {
    class Failing : public Object {
    public:
        QString FullTypeName() const override { return "Failing"; }
        void Explode() { throw IOException("disk gone"); }
    };
    static const auto c = HostClassBuilder<Failing>("Failing").Method<&Failing::Explode>("Explode").Build();
    Failing f;
    // Written out instead of using EXPECT_THROW so that the message can be checked too. An
    // exception of another type would not be caught here and would fail the test.
    try {
        Call(*c->Named("Explode")[0], &f, {});
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(e.Message(), "disk gone");
    }
}

TEST(HostBinding, BuiltinChrAndRGB) {
    const HostClass& b = BuiltinFunctions();
    const HostMember& chr = *b.Named("Chr")[0];
    // Built-in functions belong to no object, so they are called with a null self.
    EXPECT_EQ(Call(chr, nullptr, {Value::OfInteger(13)}).String(), QByteArray("\r"));
    EXPECT_EQ(Call(chr, nullptr, {Value::OfInteger(0x9234)}).String(), QString(QChar(0x9234)).toUtf8());
    // Lies above 0xFFFF, where UTF-16 needs two units; the result must be one four-byte UTF-8
    // sequence, not two encoded halves.
    EXPECT_EQ(Call(chr, nullptr, {Value::OfInteger(0x1F600)}).String(), QByteArray("\xF0\x9F\x98\x80"));
    // Code 0 gives a text of one zero byte, which is not the same as an empty text.
    EXPECT_EQ(Call(chr, nullptr, {Value::OfInteger(0)}).String(), QByteArray(1, '\0'));
    // A negative code, a surrogate and the first number past the Unicode range all give U+FFFD.
    // INT64_MIN has 32 zero low bits, so narrowing it before the range check would wrongly turn it
    // into the valid code 0.
    for (int64_t bad : {int64_t(-1), int64_t(0xD800), int64_t(0x110000), INT64_MIN})
        EXPECT_EQ(Call(chr, nullptr, {Value::OfInteger(bad)}).String(), QByteArray("\xEF\xBF\xBD")) << bad;
    const HostMember& rgb = *b.Named("RGB")[0];
    EXPECT_EQ(Call(rgb, nullptr, {Value::OfInteger(120), Value::OfInteger(128), Value::OfInteger(0)}).Color().argb,
              0x00788000u);
    // Components keep their low eight bits: 257 becomes 0x01, -1 becomes 0xff and 0x1ff becomes
    // 0xff. Clamping would have given 0xff, 0x00 and 0xff.
    EXPECT_EQ(Call(rgb, nullptr, {Value::OfInteger(256 + 1), Value::OfInteger(-1), Value::OfInteger(0x1ff)}).Color().argb,
              0x0001ffffu);
}

TEST(HostBinding, TheRegistryFindsTheMostDerivedRegisteredClass) {
    // The registry is shared by the whole process, so this must work whether or not another test
    // has registered the fakes before.
    kavio::test::RegisterFakeContexts();
    HostRegistry& r = HostRegistry::Global();
    EXPECT_EQ(r.ClassOf(FakeGraphicsContext()), &FakeGraphicsContext::ScriptClass());
    EXPECT_EQ(r.ClassOf(FakeGlobalContext()), &FakeGlobalContext::ScriptClass());
    // A class never registered is served by its registered base.
    EXPECT_EQ(r.ClassOf(kavio::test::FakeUnregisteredGraphics()), &FakeGraphicsContext::ScriptClass());
    // An object with no registered class anywhere in its ancestry gives null, so callers must be
    // ready for that.
    EXPECT_EQ(r.ClassOf(FakeOpener()), nullptr);
    EXPECT_EQ(r.Named("fakewindowcontext"), &kavio::test::FakeWindowContext::ScriptClass());
    // Registering again is harmless; another class under a taken name is refused.
    EXPECT_TRUE(r.Register(FakeGraphicsContext::ScriptClass()));
    // Differs from the taken name in case alone, which is enough to clash.
    static const auto impostor = HostClassBuilder<FakeOpener>("FAKEGRAPHICSCONTEXT").Build();
    EXPECT_FALSE(r.Register(*impostor));
    // The refused class must leave no trace, neither under its name nor for its objects.
    EXPECT_EQ(r.ClassOf(FakeOpener()), nullptr);
}

TEST(HostBinding, ValuesReadAsTheirKindOrItsZero) {
    // Reading as another kind does not convert: 2.5 gives 0, not 2.
    EXPECT_EQ(Value::OfDouble(2.5).Integer(), 0);
    EXPECT_EQ(Value().String(), QByteArray());
    EXPECT_EQ(Value::ZeroOf(Type(TypeKind::String)).String(), QByteArray());
    EXPECT_FALSE(Value::ZeroOf(Type(TypeKind::Object)).Object());
    const Value array = Value::ZeroOf(Type(TypeKind::Double, true));
    // The zero of an array type is a real array without elements, whereas the zero of Object above
    // is null.
    ASSERT_TRUE(array.Array());
    EXPECT_EQ(array.Array()->Element(), TypeKind::Double);
    EXPECT_TRUE(array.Array()->Items().empty());
    // A new array is filled with the zero of its element kind, so its elements can be read before
    // anything is stored.
    EXPECT_EQ(ArrayValue(TypeKind::Color, 3).Items()[2].Color(), ScriptColor{});
}
