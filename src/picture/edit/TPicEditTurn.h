// TPicEditTurn: the edit that turns a picture a quarter turn, clockwise or
// counter-clockwise (ParamDirection 1; any other value is clockwise). It
// answers a new picture, H wide and W high, and leaves the one it is given
// unchanged; no settings dialog.
//
// Run: takes the constructor's picture, else the run's; none gives error
// code 4 and nullptr. Progress before source column i is trunc(i ÷ W × 100),
// then 100; a cancel request is seen before the next source column and
// answers nullptr, the picture kept. After a successful run the picture is
// forgotten, so the task can run again. Archive: "Class:TPicEditTurn",
// "ParamDirection" (class number 2006); the parameterless constructor turns
// counter-clockwise.
//
// Threads: as PicEditTask; the direction is set before the task is queued.
#pragma once

#include "picture/edit/PicEditTask.h"

namespace kavio {

class TPicEditTurn : public PicEditTask, public NOTAttachParam {
public:
    static constexpr int CounterClockwise = 1;

    TPicEditTurn() : TPicEditTurn(nullptr, false) {}
    TPicEditTurn(const Picture& picture, bool clockwise);

    QString FullTypeName() const override { return QStringLiteral("TPicEditTurn"); }

    int ParamDirection() const { return paramDirection_.load(std::memory_order_relaxed); }
    Picture ParamImg() const { return paramImg_.Get(); }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture&) override { return true; }
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    Picture Turn(const Picture& source);

    std::atomic<int> paramDirection_{0};
    HeldPicture paramImg_;
};

} // namespace kavio
