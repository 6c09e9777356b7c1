// The back/forward history of one tab.
#include "StatusFixture.h"

#include "runtime/RuntimeException.h"
#include "viewers/status/ItemStatusStack.h"

#include <functional>

namespace kavio {
namespace {

using status_test::LetterProvider;
using status_test::NamedStatus;
using status_test::NameOf;

// A history of `entries` statuses A, B, C, ... standing at `position`.
ItemStatusStackRef History(int entries, int64_t position) {
    // The stack starts with one entry, so the loop adds only entries - 1 more. Jump comes last
    // because NewStatus drops everything newer than the current position: History(3, 0) builds A,
    // B, C at index 2 and then goes back to 0.
    auto stack = std::make_shared<ItemStatusStack>(std::make_shared<LetterProvider>());
    for (int i = 1; i < entries; ++i) stack->NewStatus();
    stack->Jump(position);
    return stack;
}

// Lists the entries from oldest to newest, whatever the current position.
QString Entries(const ItemStatusStack& stack) {
    QStringList names;
    for (const ItemStatusRef& s : stack.GetStatusArr()) names << NameOf(s);
    return names.join(QLatin1Char(','));
}

// Each row builds a history, applies one operation and checks the whole state. Back is possible
// while the index is above 0, prev while it is below the last. The provider keeps counting, so
// NewStatus at 0 of A,B,C drops B and C but creates D, not a second B.
TEST(ItemStatusStack, EdgeCases) {
    struct Case {
        const char* label;
        int entries;
        int64_t position;
        std::function<void(ItemStatusStack&)> op;
        const char* history;
        int64_t index;
        bool back, prev;
    } const cases[] = {
        {"new: one entry", 1, 0, [](ItemStatusStack&) {}, "A", 0, false, false},
        {"Back at 0 changes nothing", 3, 0, [](ItemStatusStack& s) { s.Back(); }, "A,B,C", 0, false, true},
        {"Prev at the end changes nothing", 3, 2, [](ItemStatusStack& s) { s.Prev(); }, "A,B,C", 2, true, false},
        {"Back steps to the older entry", 3, 2, [](ItemStatusStack& s) { s.Back(); }, "A,B,C", 1, true, true},
        {"Prev steps to the newer entry", 3, 0, [](ItemStatusStack& s) { s.Prev(); }, "A,B,C", 1, true, true},
        {"Jump(-5) clamps to 0", 3, 1, [](ItemStatusStack& s) { s.Jump(-5); }, "A,B,C", 0, false, true},
        {"Jump(1000) clamps to the last", 3, 0, [](ItemStatusStack& s) { s.Jump(1000); }, "A,B,C", 2, true, false},
        {"NewStatus at 0 drops the newer ones", 3, 0, [](ItemStatusStack& s) { s.NewStatus(); }, "A,D", 1, true, false},
        {"NewStatus at the end appends", 3, 2, [](ItemStatusStack& s) { s.NewStatus(); }, "A,B,C,D", 3, true, false},
        {"ClearHistory keeps the current one", 3, 1, [](ItemStatusStack& s) { s.ClearHistory(); }, "B", 0, false, false},
    };
    for (const Case& c : cases) {
        const ItemStatusStackRef stack = History(c.entries, c.position);
        c.op(*stack);
        EXPECT_EQ(Entries(*stack), QString(c.history)) << c.label;
        EXPECT_EQ(stack->CrIndex(), c.index) << c.label;
        // The expected name is taken from the history text itself: for "A,D" and index 1 it is D.
        EXPECT_EQ(NameOf(stack->CrStatus()), QString(c.history).split(',')[int(c.index)]) << c.label;
        EXPECT_EQ(stack->IsEnableBack(), c.back) << c.label;
        EXPECT_EQ(stack->IsEnablePrev(), c.prev) << c.label;
    }
}

TEST(ItemStatusStack, NamesJoinTheInfoTextWhenThereIsOne) {
    const ItemStatusStackRef stack = History(3, 2);
    std::static_pointer_cast<NamedStatus>(stack->CrStatus())->info = QStringLiteral("12 items");
    // -1 means the current entry; other values are positions from the oldest. Positions outside
    // the history, here 7 and -2, give an empty text instead of raising.
    EXPECT_EQ(stack->Name(-1), "C - 12 items");
    EXPECT_EQ(stack->Name(1), "B");
    EXPECT_EQ(stack->Name(7), "");
    EXPECT_EQ(stack->Name(-2), "");
    EXPECT_EQ(stack->Names(), (QStringList{"A", "B", "C - 12 items"}));
    EXPECT_EQ(stack->DebugString(), "[ItemStatusStack \rStatusArr:<A>\r,\r<B>\r,\r<C>\rIndex:2]");
}

TEST(ItemStatusStack, OnlyTheCurrentEntryIsStoredAndRestored) {
    const ItemStatusStackRef stack = History(3, 2);
    const QByteArray archive = stack->Archive();
    EXPECT_EQ(archive, QByteArray("C"));

    // Starts with two entries, A and B, so the check shows that restoring replaces the whole
    // history rather than adding to it.
    const ItemStatusStackRef restored = History(2, 0);
    restored->InitWithArchive(archive);
    EXPECT_EQ(Entries(*restored), "C");
    EXPECT_EQ(restored->CrIndex(), 0);
    EXPECT_FALSE(restored->IsEnableBack());
    EXPECT_FALSE(restored->IsEnablePrev());
}

TEST(ItemStatusStack, AnEntryThatStopsBeingCurrentDropsItsThumbnail) {
    const ItemStatusStackRef stack = History(2, 1);
    // Looks the current entry up again on each call, so it follows every Back or NewStatus.
    auto shown = [&] { return std::static_pointer_cast<NamedStatus>(stack->CrStatus()); };
    const Picture picture = PictureObject::Create(4, 4);
    shown()->SetThumbnail(picture);
    // Keeps the entry at hand after it stops being current, when shown() would already return
    // another one.
    const auto b = shown();

    stack->Jump(1); // still current: kept
    EXPECT_EQ(b->thumbnail, picture);
    stack->Back();
    EXPECT_EQ(b->thumbnail, nullptr);

    shown()->SetThumbnail(picture); // A
    const auto a = shown();
    // A stays in the history and merely stops being current, which is enough to drop its
    // thumbnail. Jump(1) above did not change the current entry, so there the picture had to stay.
    stack->NewStatus();
    EXPECT_EQ(a->thumbnail, nullptr);
}

TEST(ItemStatusStack, NeedsAProvider) {
    EXPECT_THROW(ItemStatusStack(nullptr), NilObjectException);
}

} // namespace
} // namespace kavio
