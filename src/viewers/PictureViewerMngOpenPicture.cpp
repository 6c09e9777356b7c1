// PictureViewerMng: reading a picture file for a picture tab.
#include "viewers/PictureViewerMng.h"

#include "core/errors/LogMng.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/RuntimeException.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio::PictureViewerMng {

// The setting is read at each call, so a change of it counts from the next picture read through
// the overload that takes the item alone.
PictureFileReading PictureReading() {
    return PictureViewerSettings::ShouldUseDefaultOpenAsPicture() ? PictureFileReading::AsStored
                                                                  : PictureFileReading::Upright;
}

Picture OpenPicture(const FolderItem& item) { return OpenPicture(item, PictureReading()); }

// The empty request and the null pointer ask for the picture alone, without a copy.
Picture OpenPicture(const FolderItem& item, PictureFileReading reading) { return OpenPicture(item, reading, {}, nullptr); }

// A null item raises before anything is read, while a file that gives no picture comes back as an
// empty Picture with a log line, so callers must check the result. `copy` is passed on only when
// the request names a size.
Picture OpenPicture(const FolderItem& item, PictureFileReading reading, const PictureCopyRequest& request,
                    Picture* copy, bool* damaged) {
    if (item.IsNull()) throw NilObjectException(QStringLiteral("PictureViewerMng.OpenPicture: no file"));
    QString whyNot;
    // Through the row decoders, copy or not: a file cut short shows what
    // could be read.
    const Picture picture = OSLib::OpenAsPictureWithCopy(item, reading, request, request.size ? copy : nullptr,
                                                         &whyNot, damaged);
    // A damaged file still returns the part that was read. This log line needs a caller that
    // passed `damaged`; with a null pointer the partial picture is returned without it.
    if (picture && damaged && *damaged) {
        LogMng::AddToLog(QStringLiteral("PictureViewerMng"),
                         QStringLiteral("OpenPicture: damaged, part of it read: ") + item.NativePath() +
                             (whyNot.isEmpty() ? QString() : QStringLiteral(": ") + whyNot));
    }
    if (!picture) {
        // A blank tab must leave a trace.
        LogMng::AddToLog(QStringLiteral("PictureViewerMng"),
                         QStringLiteral("OpenPicture: no picture from ") + item.NativePath() +
                             (whyNot.isEmpty() ? QString() : QStringLiteral(": ") + whyNot));
    }
    return picture;
}

} // namespace kavio::PictureViewerMng
