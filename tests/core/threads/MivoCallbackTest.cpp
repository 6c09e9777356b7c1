/*
 * Checks calling Qt meta methods by name with Variant arguments: which overload is chosen, when a
 * call is quietly skipped, who keeps the target alive and on which thread it runs. Making a
 * callback checks the name and the number of arguments; Execute matches the argument types anew
 * each time and stores the result. A skipped call leaves the previous result in place, and many
 * checks use that to show that nothing ran. The last tests hand callbacks to the main thread,
 * which is the test's own thread and must process events for queued work to run.
 */
#include "core/geometry/Coordinates.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"
#include "support/TestSupport.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace kavio;

namespace {

// An object that is no QObject, so it can reach a method only as a shared pointer of a registered
// type.
class Pic : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Picture"); }
};
using PicRef = std::shared_ptr<Pic>;

class Other : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Other"); }
};

} // namespace

// A target whose String overload comes before its picture overload.
class StringFirst : public QObject, public Object {
    Q_OBJECT
public:
    QString FullTypeName() const override { return QStringLiteral("StringFirst"); }

    // The order of declaration matters: moc lists methods in this order, and a search that took
    // the first Show would always find the text one here.
    Q_INVOKABLE QString Show(const QString& text) { return QStringLiteral("text:") + text; }
    Q_INVOKABLE QString Show(PicRef pic) { return pic ? QStringLiteral("picture") : QStringLiteral("nil picture"); }

    Q_INVOKABLE void Redraw(bool all) {
        ++redraws;
        lastAll = all;
    }
    Q_INVOKABLE int Answer() const { return 42; }
    Q_INVOKABLE qint64 Sum(qint64 a, double b) { return a + qint64(b * 10); }
    Q_INVOKABLE void Fail(int code) { throw InvalidArgumentException(QStringLiteral("failed"), code); }
    Q_INVOKABLE Coordinates::sRect Grow(Coordinates::sRect r) {
        r.w += 1;
        return r;
    }
    Q_INVOKABLE bool OnMain() const { return MainThreadCallbackExecutor::IsMainThread(); }

    int redraws = 0;
    bool lastAll = false;
    int loads = 0;

private:
    // Private on purpose: Q_INVOKABLE puts it into the meta object all the same, where it is found
    // by name.
    Q_INVOKABLE void PrLoad(int n) { loads += n; }
};

// The same overloads the other way round.
class PictureFirst : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString Show(PicRef pic) { return pic ? QStringLiteral("picture") : QStringLiteral("nil picture"); }
    Q_INVOKABLE QString Show(const QString& text) { return QStringLiteral("text:") + text; }
    // A StringFirst fits both overloads of Take; the test expects this one, which names the
    // narrower class.
    Q_INVOKABLE QString Take(StringFirst* t) { return t ? QStringLiteral("StringFirst") : QStringLiteral("none"); }
    Q_INVOKABLE QString Take(QObject* o) { return o ? QStringLiteral("QObject") : QStringLiteral("none"); }
};

class MivoCallbackTest : public ::testing::Test {
protected:
    // Lets a Variant that holds a Pic be passed to a PicRef parameter. The MainThreadExecute tests
    // pass no picture and do without this fixture.
    static void SetUpTestSuite() { MivoCallback::RegisterObjectType<Pic>(); }
};

TEST_F(MivoCallbackTest, LookupByNameAndArgumentCount) {
    StringFirst t;
    auto cb = MivoCallback::New(&t, QStringLiteral("Redraw"), {true});
    cb->Execute();
    EXPECT_EQ(t.redraws, 1);
    EXPECT_TRUE(t.lastAll);

    // A null list counts as no arguments and the other list holds two, while Redraw takes one, so
    // both miss.
    for (auto args : {MivoCallback::ArgList(), std::make_shared<std::vector<Variant>>(2, Variant(true))}) {
        // The same miss shows in three ways: the constructor raises, HasMethod answers false and
        // Create gives null. A null target behaves alike further down, but raises
        // NilObjectException.
        EXPECT_THROW(MivoCallback(&t, QStringLiteral("Redraw"), args), KeyNotFoundException);
        EXPECT_FALSE(MivoCallback::HasMethod(&t, QStringLiteral("Redraw"), args));
        EXPECT_EQ(MivoCallback::Create(&t, QStringLiteral("Redraw"), args), nullptr);
    }
    EXPECT_THROW(MivoCallback(&t, QStringLiteral("NoSuchMethod")), KeyNotFoundException);

    // Non-public methods are found too.
    MivoCallback::New(&t, QStringLiteral("PrLoad"), {3})->Execute(true);
    EXPECT_EQ(t.loads, 3);

    EXPECT_THROW(MivoCallback(nullptr, QStringLiteral("Redraw"), {true}), NilObjectException);
    EXPECT_FALSE(MivoCallback::HasMethod(nullptr, QStringLiteral("Redraw"), 1));
    EXPECT_EQ(MivoCallback::Create(nullptr, QStringLiteral("Redraw"), {true}), nullptr);
}

TEST_F(MivoCallbackTest, OverloadChosenByArgumentTypeInEitherOrder) {
    StringFirst a;
    PictureFirst b;
    const Variant pic(std::make_shared<Pic>());
    // Running both classes shows that the choice follows the argument's type and not the order of
    // declaration.
    for (QObject* target : {static_cast<QObject*>(&a), static_cast<QObject*>(&b)}) {
        SCOPED_TRACE(target->metaObject()->className());
        auto withPic = MivoCallback::New(target, QStringLiteral("Show"), {pic});
        withPic->Execute(true);
        EXPECT_EQ(withPic->ReturnValue().StringValue(), "picture");

        auto withText = MivoCallback::New(target, QStringLiteral("Show"), {Variant("abc")});
        withText->Execute(true);
        EXPECT_EQ(withText->ReturnValue().StringValue(), "text:abc");

        // An object of an unrelated class fits neither overload: nothing runs,
        // nothing is raised, the previous result stays.
        withText->Args()->at(0) = Variant(std::make_shared<Other>());
        EXPECT_NO_THROW(withText->Execute(true));
        EXPECT_EQ(withText->ReturnValue().StringValue(), "text:abc");
    }
    // QObject pointer parameters are matched by class.
    auto take = MivoCallback::New(&b, QStringLiteral("Take"), {Variant(std::make_shared<Other>())});
    // True asks for errors of the called method to be raised; arguments that fit no overload are
    // not such an error.
    take->Execute(true);
    EXPECT_TRUE(take->ReturnValue().IsNil()); // Other is no QObject
    auto target = std::make_shared<StringFirst>();
    // The callback shares its argument list, so changing an entry is enough for the next execution
    // to choose again.
    take->Args()->at(0) = Variant(target);
    take->Execute(true);
    EXPECT_EQ(take->ReturnValue().StringValue(), "StringFirst");
}

TEST_F(MivoCallbackTest, ArgumentsConvertAndAreSharedWithTheCaller) {
    StringFirst t;
    auto args = std::make_shared<std::vector<Variant>>(std::vector<Variant>{Variant("7"), Variant(0.5)});
    auto cb = MivoCallback::New(&t, QStringLiteral("Sum"), args);
    // The text "7" is converted to a number: 7 + 0.5 * 10 = 12.
    cb->Execute(true);
    EXPECT_EQ(cb->ReturnValue().IntegerValue(), 12);
    (*args)[0] = Variant(100); // later executions pass the changed array
    // 100 + 5 = 105, from the same callback without a new lookup by the caller.
    cb->Execute(true);
    EXPECT_EQ(cb->ReturnValue().IntegerValue(), 105);
    (*args)[0] = Variant("seven"); // not a number: no overload accepts it
    cb->Execute(true);
    EXPECT_EQ(cb->ReturnValue().IntegerValue(), 105);

    // Records travel under their type name, both ways.
    auto grow = MivoCallback::New(&t, QStringLiteral("Grow"), {Coordinates::ToVariant(Coordinates::sRect{1, 2, 3, 4})});
    grow->Execute(true);
    Coordinates::sRect out;
    ASSERT_TRUE(Coordinates::FromVariant(grow->ReturnValue(), out));
    // Only the width changes, from 3 to 4, so the record came through whole in both directions.
    EXPECT_EQ(out, (Coordinates::sRect{1, 2, 4, 4}));
    grow->Args()->at(0) = Coordinates::ToVariant(Coordinates::sPoint{1, 2}); // wrong record type
    grow->Execute(true);
    // Reading an sRect still succeeds because the result of the first execution was kept.
    EXPECT_TRUE(Coordinates::FromVariant(grow->ReturnValue(), out)); // unchanged result
}

TEST_F(MivoCallbackTest, ErrorsOfTheCalledMethodAreDroppedOrRaised) {
    StringFirst t;
    auto cb = MivoCallback::New(&t, QStringLiteral("Fail"), {5});
    EXPECT_NO_THROW(cb->Execute(false));
    try {
        cb->Execute(true);
        FAIL() << "expected the method's exception";
    } catch (const InvalidArgumentException& e) {
        // The number passed as the argument comes back in the exception, so it is the method's own
        // and its type survived the call.
        EXPECT_EQ(e.ErrorNumber(), 5);
    }
}

TEST_F(MivoCallbackTest, WeakOnlyTargetThatDiedIsNotCalled) {
    // A target owned by a QObject parent: held through a QPointer.
    auto* plain = new PictureFirst;
    // The last argument makes the callback weak-only: it does not keep the target alive.
    auto cb = MivoCallback::New(plain, QStringLiteral("Show"), {Variant("x")}, true);
    cb->Execute();
    EXPECT_EQ(cb->ReturnValue().StringValue(), "text:x");
    delete plain;
    EXPECT_FALSE(cb->TargetAlive());
    // A dead target is no error even when errors are to be raised; the call is skipped.
    EXPECT_NO_THROW(cb->Execute(true));
    EXPECT_EQ(cb->ReturnValue().StringValue(), "text:x");

    // A target owned by a shared_ptr: Create makes weak-only callbacks.
    auto owned = std::make_shared<StringFirst>();
    auto weak = MivoCallback::Create(owned.get(), QStringLiteral("Answer"));
    ASSERT_NE(weak, nullptr);
    std::weak_ptr<StringFirst> watch = owned;
    owned.reset();
    // The callback held no share, so resetting the only owner destroyed the object.
    EXPECT_TRUE(watch.expired());
    weak->Execute(true);
    // Nothing ever ran through this callback, so there is no earlier result to keep.
    EXPECT_TRUE(weak->ReturnValue().IsNil());
}

TEST_F(MivoCallbackTest, StrongTargetLivesAsLongAsTheCallback) {
    auto owned = std::make_shared<StringFirst>();
    std::weak_ptr<StringFirst> watch = owned;
    // Found as the shared owner of a plain pointer, and given as shared_ptr.
    auto viaPointer = MivoCallback::New(owned.get(), QStringLiteral("Answer"));
    auto viaOwner = MivoCallback::New(owned, QStringLiteral("Answer"));
    owned.reset();
    // Both callbacks now share ownership, although the first was given only a plain pointer.
    EXPECT_FALSE(watch.expired());
    viaPointer->Execute(true);
    EXPECT_EQ(viaPointer->ReturnValue().IntegerValue(), 42);
    viaPointer.reset();
    // Each callback holds a share of its own; the target goes with the last of them.
    EXPECT_FALSE(watch.expired());
    viaOwner.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(MivoCallbackTest, OverrideTargetIsCalledInstead) {
    StringFirst stored, other;
    auto cb = MivoCallback::New(&stored, QStringLiteral("Redraw"), {false});
    // The given target takes the place of the stored one, whose counter stays at 0.
    cb->Execute(true, &other);
    EXPECT_EQ(stored.redraws, 0);
    EXPECT_EQ(other.redraws, 1);
    // A target of another class with the same signature works as well.
    PictureFirst pf;
    auto show = MivoCallback::New(&stored, QStringLiteral("Show"), {Variant("y")});
    // The text overload is the first Show in StringFirst but the second in PictureFirst. Using the
    // stored method's position would call the picture overload, so the method has to be found
    // again in the other class.
    show->Execute(true, &pf);
    EXPECT_EQ(show->ReturnValue().StringValue(), "text:y");
}

TEST(MainThreadExecute, NeverRunsInsideTheCallAndSurvivesItsPoster) {
    StringFirst t;
    MainThreadCallbackExecutor::Execute(MivoCallback::New(&t, QStringLiteral("Redraw"), {true}));
    // Still 0 although the caller is on the main thread: the call is queued even there.
    EXPECT_EQ(t.redraws, 0);
    EXPECT_TRUE(test::WaitUntil([&] { return t.redraws == 1; }));

    // Posted from a worker that ends at once; the queue holds the callback.
    std::thread([&] { MainThreadCallbackExecutor::Execute(MivoCallback::New(&t, QStringLiteral("PrLoad"), {2})); })
        .join();
    EXPECT_TRUE(test::WaitUntil([&] { return t.loads == 2; }));
    // A null callback is ignored here, while ExecuteSync raises for one.
    EXPECT_NO_THROW(MainThreadCallbackExecutor::Execute(nullptr));
}

TEST(MainThreadExecute, SyncReturnsValueComputedOnTheMainThread) {
    auto target = std::make_shared<StringFirst>();
    auto onMain = MivoCallback::New(target, QStringLiteral("OnMain"));
    auto answer = MivoCallback::New(target, QStringLiteral("Answer"));
    auto fail = MivoCallback::New(target, QStringLiteral("Fail"), {1});
    std::atomic<bool> finished{false};
    Variant ranOnMain, value, failed;
    bool nilRaised = false;
    std::thread worker([&] {
        // Blocks the worker until the main thread has run the method, which happens inside the
        // WaitUntil below.
        ranOnMain = MainThreadCallbackExecutor::ExecuteSync(onMain);
        value = MainThreadCallbackExecutor::ExecuteSync(answer);
        failed = MainThreadCallbackExecutor::ExecuteSync(fail); // error dropped, previous (empty) result
        try {
            MainThreadCallbackExecutor::ExecuteSync(nullptr);
        } catch (const NilObjectException&) {
            nilRaised = true;
        }
        finished = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain.BooleanValue());
    EXPECT_EQ(value.IntegerValue(), 42);
    // Fail never produced a result, so the dropped error leaves an empty value.
    EXPECT_TRUE(failed.IsNil());
    EXPECT_TRUE(nilRaised);

    // On the main thread it runs at once instead of waiting for itself.
    EXPECT_TRUE(MainThreadCallbackExecutor::ExecuteSync(onMain).BooleanValue());
}

// Closing a viewer on a worker: the method drops the owner's reference, so
// the execution holds the last one. That release happens on the main thread.
class SelfClosing : public QObject {
    Q_OBJECT
public:
    // Records the thread of destruction through a pointer, so the flag has to outlive the object.
    ~SelfClosing() override { *destroyedOnMain = MainThreadCallbackExecutor::IsMainThread() ? 1 : 0; }
    // Drops the owner's reference while the method is still running; only the reference held by
    // the execution keeps the object alive until it returns.
    Q_INVOKABLE void Close() { owner->reset(); }
    std::shared_ptr<SelfClosing>* owner = nullptr;
    std::atomic<int>* destroyedOnMain = nullptr;
};

TEST(MainThreadExecute, LastReferenceDroppedOnAWorkerIsReleasedOnTheMainThread) {
    std::atomic<int> destroyedOnMain{-1};
    auto owner = std::make_shared<SelfClosing>();
    owner->owner = &owner;
    owner->destroyedOnMain = &destroyedOnMain;
    // Weak-only, because a callback that shared ownership would keep the object alive after Close
    // and its destructor would not run here.
    auto cb = MivoCallback::New(owner, QStringLiteral("Close"), {}, true);
    // Joining without processing events works because Execute runs on the worker itself and does
    // not wait for the main thread.
    std::thread([&] { cb->Execute(true); }).join();
    EXPECT_EQ(owner, nullptr);
    // The release is queued, so events must be processed before it happens. The flag stays -1
    // until then and becomes 1 on the main thread or 0 on another.
    EXPECT_TRUE(test::WaitUntil([&] { return destroyedOnMain.load() != -1; }));
    EXPECT_EQ(destroyedOnMain.load(), 1);
}

#include "MivoCallbackTest.moc"
