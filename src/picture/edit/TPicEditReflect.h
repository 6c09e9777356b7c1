// TPicEditReflect: the edit that flips a picture upside down (ParamH: row y
// of the result is row H − 1 − y), left to right (ParamV: column x is column
// W − 1 − x), or both (a half turn). It answers a new picture and leaves the
// one it is given unchanged; no settings dialog.
//
// Run: takes the constructor's picture, else the run's; none gives nullptr
// and no error. Neither flag gives a plain copy. Progress counts rows in the
// upside-down pass and columns in the left-to-right pass (each half of the
// work when both are set); a cancel request is seen before the next row or
// column and answers nullptr. After a successful run the picture is
// forgotten, so the task can run again. Error code 5 when the result cannot
// be had. Archive: "Class:TPicEditReflect", "ParamH", "ParamV",
// "ArchiveInfoText" (class number 2003).
//
// Threads: as PicEditTask; the flags are set before the task is queued.
#pragma once

#include "picture/edit/PicEditTask.h"

namespace kavio {

class TPicEditReflect : public PicEditTask, public NOTAttachParam {
public:
    TPicEditReflect() : TPicEditReflect(nullptr, false, false) {}
    TPicEditReflect(const Picture& picture, bool h, bool v);

    QString FullTypeName() const override { return QStringLiteral("TPicEditReflect"); }

    bool ParamH() const { return paramH_.load(std::memory_order_relaxed); }
    bool ParamV() const { return paramV_.load(std::memory_order_relaxed); }
    Picture ParamImg() const { return paramImg_.Get(); }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture&) override { return true; }
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    Picture Reflect(const Picture& source);

    std::atomic<bool> paramH_{false};
    std::atomic<bool> paramV_{false};
    HeldPicture paramImg_;
};

} // namespace kavio
