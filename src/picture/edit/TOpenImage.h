// TOpenImage: the task that reads one image file into a picture, at the head
// of the batch-edit and conversion chains (open, edit, save) and alone where a
// panel loads the picture it shows.
//
// Run: the file given to the constructor, or, when that one is missing or
// gone, a file item the run's parameter holds (FolderItemObject). No usable
// file: error code 102, nullptr, progress 0. The picture is read with the
// platform reader (upright by its EXIF orientation), or with the runtime's
// own reader (as stored) when OpenPictureSetting says so (read at each run),
// unless the constructor was given the way to read it: a chain that writes
// the picture back decides once how it was read. No picture:
// error code 100. Progress ends at 100. An exception of a reader (a picture
// too large to make) ends the run as Task does.
//
// Archive: "Class:TOpenImage" and "ParamF", the file's path; a task without
// a file archives nothing. Stored by type name.
//
// Threads: made on the main thread, run once on a worker.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/PictureFileReading.h"
#include "tasks/Task.h"

#include <mutex>
#include <optional>

namespace kavio {

class TOpenImage : public Task {
public:
    static constexpr int ErrorNoPicture = 100;
    static constexpr int ErrorNoFile = 102;

    TOpenImage() : TOpenImage(FolderItem()) {}
    explicit TOpenImage(const FolderItem& file, std::optional<PictureFileReading> reading = std::nullopt);

    QString FullTypeName() const override { return QStringLiteral("TOpenImage"); }

    FolderItem ParamF() const;

protected:
    Variant RunTask(const Variant& param) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    mutable std::mutex mutex_;
    FolderItem paramF_;
    const std::optional<PictureFileReading> reading_;
};

} // namespace kavio
