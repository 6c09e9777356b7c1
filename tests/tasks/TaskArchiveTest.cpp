// Archives of tasks and Copy through the registry of archivable classes.
#include "TaskTestUtil.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "tasks/Task.h"
#include "tasks/TaskGroup.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

// A configured edit: its settings go under "Param" keys, as picture edits
// store theirs; the name is archived too, to show that only what the class
// stores reaches the copy.
class ArchivingTask : public Task {
public:
    QString FullTypeName() const override { return QStringLiteral("TaskTest.Archiving"); }
    double angle = 0;
    QString mode;
    int restored = 0;

protected:
    DictionaryRef ArchiveTask() const override {
        auto d = Dictionary::Create();
        d->SetValue(Variant("ParamAngle"), Variant(angle));
        d->SetValue(Variant("ParamMode"), Variant(mode));
        return d;
    }
    void InitTaskWithArchive(const DictionaryRef& settings) override {
        ++restored;
        angle = settings->Lookup(Variant("ParamAngle"), Variant(0.0)).DoubleValue();
        mode = settings->Lookup(Variant("ParamMode"), Variant("")).StringValue();
    }
};

// The same under a class number of the picture edits.
class NumberedTask : public ArchivingTask {
public:
    QString FullTypeName() const override { return QStringLiteral("TaskTest.Numbered"); }
};

// Archivable, but never registered.
class UnregisteredTask : public ArchivingTask {
public:
    QString FullTypeName() const override { return QStringLiteral("TaskTest.Unregistered"); }
};

class TaskArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ArchiveService::RegisterClass<ArchivingTask>(ArchiveService::kTypeNameClassNumber,
                                                     QStringLiteral("TaskTest.Archiving"));
        ArchiveService::RegisterClass<NumberedTask>(2005, QStringLiteral("TaskTest.Numbered"));
    }
};

TEST_F(TaskArchive, ArchiveIsTheSubclassesDictionaryOrEmpty) {
    EXPECT_TRUE(Task().Archive().isEmpty());
    EXPECT_TRUE(TaskGroup().Archive().isEmpty());

    ArchivingTask task;
    task.angle = 90.5;
    task.mode = QStringLiteral("rgb");
    const QByteArray archive = task.Archive();
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Count(), 2);
    EXPECT_EQ(d->Value(Variant("ParamAngle")).DoubleValue(), 90.5);

    ArchivingTask other;
    other.InitWithArchive(archive);
    EXPECT_EQ(other.angle, 90.5);
    EXPECT_EQ(other.mode, QStringLiteral("rgb"));

    // Bytes that are no archive are refused, and the task is left as it was.
    ArchivingTask broken;
    EXPECT_THROW(broken.InitWithArchive(QByteArray("\xff\xff\xff\x7f\x84\x03", 6)), OutOfBoundsException);
    EXPECT_EQ(broken.restored, 0);
}

TEST_F(TaskArchive, CopyRebuildsTheSameClassWithOnlyWhatItStores) {
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered class" : "class by type name");
        std::shared_ptr<ArchivingTask> task =
            numbered ? std::make_shared<NumberedTask>() : std::make_shared<ArchivingTask>();
        task->angle = 12.25;
        task->mode = QStringLiteral("hsv");
        task->SetTaskName(QStringLiteral("Rotate"));
        task->SetTaskPriority(7);
        task->SetVisible(false);
        task->SetOnFinish([] {});
        task->ReqCancel();

        const TaskRef copy = task->Copy();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), task.get());
        EXPECT_EQ(copy->FullTypeName(), task->FullTypeName());
        auto same = std::dynamic_pointer_cast<ArchivingTask>(copy);
        ASSERT_TRUE(same);
        EXPECT_EQ(same->angle, 12.25);
        EXPECT_EQ(same->mode, QStringLiteral("hsv"));
        EXPECT_EQ(same->restored, 1);
        // The rest starts afresh.
        EXPECT_TRUE(copy->TaskName().isEmpty());
        EXPECT_EQ(copy->TaskPriority(), 0);
        EXPECT_TRUE(copy->Visible());
        EXPECT_FALSE(copy->HasOnFinish());
        EXPECT_FALSE(copy->IsCanceled());
        EXPECT_FALSE(copy->HasError());
        EXPECT_EQ(copy->GetStates(), Task().GetStates());
    }
}

TEST_F(TaskArchive, CopyOfTheBaseClassesAndOfAnUnregisteredClass) {
    // A task without archive hooks copies to a fresh one of its class.
    auto plain = std::make_shared<Task>();
    plain->SetTaskName(QStringLiteral("plain"));
    TaskRef copy = plain->Copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FullTypeName(), QStringLiteral("Task"));
    EXPECT_TRUE(copy->TaskName().isEmpty());

    // A TCall copies to one with no call.
    int calls = 0;
    auto call = std::make_shared<TCall>([&calls] { ++calls; }, QStringLiteral("call"));
    copy = call->Copy();
    ASSERT_TRUE(std::dynamic_pointer_cast<TCall>(copy));
    EXPECT_TRUE(copy->Run().IsNil());
    EXPECT_EQ(calls, 0);

    // A group copies to a new empty group.
    auto group = std::make_shared<TaskGroup>();
    group->AddTaskToGroup(test::NewProbe("member"));
    copy = group->Copy();
    auto groupCopy = std::dynamic_pointer_cast<TaskGroup>(copy);
    ASSERT_TRUE(groupCopy);
    EXPECT_TRUE(groupCopy->Members().empty());
    EXPECT_EQ(group->Members().size(), 1u);

    // A class the registry does not know cannot be rebuilt.
    auto unknown = std::make_shared<UnregisteredTask>();
    EXPECT_EQ(unknown->Copy(), nullptr);
    EXPECT_EQ(test::NewProbe("probe")->Copy(), nullptr);

    // A task not owned by a shared pointer copies as well.
    ArchivingTask onStack;
    onStack.angle = 3;
    auto fromStack = std::dynamic_pointer_cast<ArchivingTask>(onStack.Copy());
    ASSERT_TRUE(fromStack);
    EXPECT_EQ(fromStack->angle, 3);
}

} // namespace
} // namespace kavio
