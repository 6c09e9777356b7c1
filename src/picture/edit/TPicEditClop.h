// TPicEditClop: the crop edit: a new picture of the rectangle ParamSel (x, y,
// w, h in pixels of the input) at one-to-one scale. The input is left
// unchanged; no settings dialog.
//
// Run: nullptr for no input or a width or height below 1 (no error code).
// The rectangle is not clamped: where it reaches outside the input the new
// picture keeps its white, and the input is never read outside its bounds.
// A picture that cannot be made ends the run with 10000 (PicEditTask).
//
// Archive: the tag "class:TPicEditClop" and "ParamSel", the rectangle's 32
// little-endian bytes (x, y, w, h as signed 64-bit). Only a dictionary with
// this tag is read. Stored by type name.
//
// Threads: as PicEditTask; the rectangle is set before the task is queued.
#pragma once

#include "core/geometry/Coordinates.h"
#include "picture/edit/PicEditTask.h"

namespace kavio {

class TPicEditClop : public PicEditTask, public NOTAttachParam {
public:
    TPicEditClop() : TPicEditClop(Coordinates::sRect{}) {}
    explicit TPicEditClop(const Coordinates::sRect& rect);

    QString FullTypeName() const override { return QStringLiteral("TPicEditClop"); }

    Coordinates::sRect ParamSel() const;

protected:
    Picture RunPictureTask(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    mutable std::mutex mutex_;
    Coordinates::sRect paramSel_;
};

} // namespace kavio
