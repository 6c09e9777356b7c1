// PictureViewerMng: reading a picture file for a picture tab.
#include "viewers/PictureViewerMng.h"

#include "core/errors/LogMng.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/RuntimeException.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio::PictureViewerMng {

Picture OpenPicture(const FolderItem& item) {
    if (item.IsNull()) throw NilObjectException(QStringLiteral("PictureViewerMng.OpenPicture: no file"));
    const QString path = item.NativePath();
    QString whyNot;
    const Picture picture = PictureViewerSettings::ShouldUseDefaultOpenAsPicture()
                                ? OSLib::OpenAsPictureAsStored(path, &whyNot)
                                : OSLib::OpenAsPictureByCoreGraphics(path, &whyNot);
    if (!picture) {
        // A blank tab must leave a trace.
        LogMng::AddToLog(QStringLiteral("PictureViewerMng"),
                         QStringLiteral("OpenPicture: no picture from ") + path +
                             (whyNot.isEmpty() ? QString() : QStringLiteral(": ") + whyNot));
    }
    return picture;
}

} // namespace kavio::PictureViewerMng
