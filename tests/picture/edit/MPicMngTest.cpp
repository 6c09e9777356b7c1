// The picture factory, the monitor's weak references and the safe counter.
#include "picture/edit/MPicMng.h"

#include "core/errors/ErrMng.h"

#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

// Checks how pictures are made, how weak references to them are tracked and how a shared counter
// behaves. NewMPicture either returns a white picture of the size asked for or throws, and it
// registers nothing itself. A reference enters the table through Register and leaves it when its
// picture's death is noticed, either by a query on the reference or by Update. The tables and the
// debug switch belong to MPicMng as a whole, so the order of the steps in the reference test
// matters.
TEST(MPicMngTest, SizesAndResolution) {
    struct Row {
        int64_t w, h, depth, scale;
        double dpi;
    };
    for (const Row& r : {Row{100, 50, 32, 1, 72}, Row{100, 50, 32, 2, 144}, Row{1, 1, 24, 1, 72},
                         Row{3, 7, 8, 3, 216}}) {
        const Picture p = MPicMng::NewMPicture(r.w, r.h, r.depth, r.scale, r.scale);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Width(), r.w);
        EXPECT_EQ(p->Height(), r.h);
        EXPECT_EQ(p->Depth(), r.depth);
        EXPECT_EQ(p->HorizontalResolution(), r.dpi);
        EXPECT_EQ(p->VerticalResolution(), r.dpi);
        EXPECT_EQ(p->Image().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(p->Image().pixelColor(0, 0), QColor(Qt::white));
    }
    // The two scales act on their own axes, each times 72: 2 gives 144 across and 1 gives 72 down.
    const Picture wide = MPicMng::NewMPicture(10, 10, 32, 2, 1);
    EXPECT_EQ(wide->HorizontalResolution(), 144.0);
    EXPECT_EQ(wide->VerticalResolution(), 72.0);
}

TEST(MPicMngTest, RefusedPictureRaisesWithTheSizeAskedFor) {
    struct Row {
        int64_t w, h, depth;
    };
    // One row for each kind of refusal: an empty side, a negative side, 100000 × 100000 = 10^10
    // pixels, and a depth of 7 with a size that is otherwise ordinary.
    for (const Row& r : {Row{0, 10, 32}, Row{10, -1, 32}, Row{100000, 100000, 32}, Row{5000, 4000, 7}}) {
        try {
            MPicMng::NewMPicture(r.w, r.h, r.depth, 1, 1);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining rows are still tried.
            ADD_FAILURE() << r.w << " x " << r.h << " depth " << r.depth << " was made";
        } catch (const ErrMng::KavioException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=%3")
                                       .arg(r.w)
                                       .arg(r.h)
                                       .arg(r.depth));
            EXPECT_EQ(e.ErrorNumber(), 0);
            // The raised exception wraps the runtime's own one. This is asserted because the next
            // line dereferences the cause.
            ASSERT_TRUE(e.CauseAsRuntime());
            EXPECT_EQ(e.CauseAsRuntime()->FullTypeName(), QStringLiteral("InvalidArgumentException"));
            EXPECT_EQ(e.FullTypeName(), QStringLiteral("ErrMng.KavioException"));
        }
    }
}

TEST(MPicMngTest, FactoryRegistersNothingAndReferencesAreReleasedOnce) {
    for (int i = 0; i < 5; ++i) MPicMng::NewMPicture(4, 4, 32, 1, 1);
    MPicMng::Update();
    EXPECT_TRUE(MPicMng::GetPictures().empty());
    EXPECT_TRUE(MPicMng::GetReleased().empty());

    Picture a = MPicMng::NewMPicture(4, 3, 32, 1, 1);
    auto first = std::make_shared<MPictureRef>(a);
    auto second = std::make_shared<MPictureRef>(a);
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    EXPECT_EQ(first->Width, 4);
    EXPECT_EQ(first->Height, 3);
    EXPECT_EQ(first->Depth, 32);
    EXPECT_TRUE(first->ConstructDate.isValid());
    MPicMng::Register(first);
    MPicMng::Register(second);
    ASSERT_EQ(MPicMng::GetPictures().size(), 2u);
    EXPECT_EQ(first->Value(), a);

    MPicMng::Update(); // both alive: nothing moves
    EXPECT_EQ(MPicMng::GetPictures().size(), 2u);

    // Without debug mode a released reference is in neither table.
    a.reset();
    // The query itself notices the death: it fixes the destruct date and takes this reference out
    // of the table. The second reference has not been asked yet, which is why one entry remains
    // below.
    EXPECT_FALSE(first->IsAlive());
    const QDateTime gone = first->DestructDate();
    EXPECT_TRUE(gone.isValid());
    EXPECT_FALSE(first->IsAlive());
    // Asking again must not move the date that the first query set.
    EXPECT_EQ(first->DestructDate(), gone);
    EXPECT_EQ(MPicMng::GetPictures().size(), 1u);
    EXPECT_TRUE(MPicMng::GetReleased().empty());

    // In debug mode Update moves it to the released table.
    MPicMng::SetDebug();
    EXPECT_TRUE(MPicMng::IsDebug());
    MPicMng::Update();
    EXPECT_TRUE(MPicMng::GetPictures().empty());
    ASSERT_EQ(MPicMng::GetReleased().size(), 1u);
    // Only the second reference shows up here. The first had left the table before debug mode was
    // switched on, so it was not recorded.
    EXPECT_EQ(MPicMng::GetReleased()[0], second);
    EXPECT_FALSE(second->Value());
    MPicMng::Released(12345678); // unknown: nothing changes
    EXPECT_EQ(MPicMng::GetReleased().size(), 1u);
}

TEST(MPicMngTest, SafeCounter) {
    SafeCounter c(0);
    EXPECT_EQ(c.Up(), 1);
    EXPECT_EQ(c.Up(), 2);
    EXPECT_EQ(c.Down(), 1);
    EXPECT_EQ(c.Add(5), 6);
    c.SetValue(10);
    EXPECT_EQ(c.GetValue(), 10);

    SafeCounter shared(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) shared.Up();
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads × 1000 calls. If two increments could overlap and one were lost, the sum would
    // fall short of 4000.
    EXPECT_EQ(shared.GetValue(), 4000);
}

} // namespace
} // namespace kavio
