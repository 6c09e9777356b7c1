// TPicEditFilter: the edit that applies a user convolution filter
// (PictureFilter) to a picture, in place: it answers the picture it worked
// on, changed (no NOTAttachParam: callers that chain edits put a copy before
// it).
//
// Its filter (ParamFilter) is always its own: the constructor copies the
// filter it is given (settings only), so tasks started from one saved filter
// never share progress or stop requests. Without a filter it holds the 3 × 3
// identity with divisor 0 (which divides by 1), mode 0, Alpher 0.
//
// Settings step (main thread): the custom filter dialog ("FilterCustom" in
// PicEditDialogs) previews on the picture; OK replaces the filter with the
// one read from "FilterString" and keeps the dialog's preview as the
// preview of the result. A Nil picture, Cancel or no dialog registered
// answers false and changes nothing. Failures of the dialog or of its
// settings (a missing "FilterString") reach the caller.
//
// Run: the constructor's picture, else the run's (which is not kept: a later
// run of this object works on its own picture); neither gives error code 4
// and nullptr. A cancel request before the run answers nullptr at once; one
// during the run stops the filter at its next row, the picture unchanged,
// and answers nullptr. Progress is the filter's (rows started, 0 to 99).
//
// Archive: "Class:TPicEditFilter" and "ParamFilter" (the filter's text);
// class number 2002. Reading a dictionary without the class key changes
// nothing; one with it but without "ParamFilter" raises KeyNotFoundException.
//
// Threads: as PicEditTask. The filter is replaced on the main thread before
// the task is queued; a cancel request may come from any thread during a run.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureFilter.h"

namespace kavio {

class TPicEditFilter : public PicEditTask {
public:
    TPicEditFilter() : TPicEditFilter(nullptr, nullptr) {}
    // Either may be nullptr; the filter is copied.
    TPicEditFilter(const Picture& picture, const PictureFilter* filter);

    QString FullTypeName() const override { return QStringLiteral("TPicEditFilter"); }

    int GetProgress() const override;

    Picture ParamImg() const { return paramImg_.Get(); }
    // The task's own filter.
    PictureFilterRef ParamFilter() const;

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;
    void TaskCanceledEdit() override;

private:
    void SetParamFilter(PictureFilterRef filter);

    HeldPicture paramImg_;
    mutable std::mutex mutex_; // guards paramFilter_
    PictureFilterRef paramFilter_;
};

} // namespace kavio
