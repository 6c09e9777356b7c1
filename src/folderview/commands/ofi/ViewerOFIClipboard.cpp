// The clipboard commands (the first selected picture, one field of each
// selected item as text) and the renewal of stored previews.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/threads/PictureFromWorker.h"
#include "core/threads/WaitForWorker.h"
#include "model/KFList.h"
#include "model/KavioFolder.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

using ClipInfoKey = KavioFolderMng::KavioFolderSortKey;

// A date and time in the system's long forms, joined by one space.
QString LongDateTimeText(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    return locale.toString(moment.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::LongFormat);
}

// The field of the item the sort key asks for; the display name for keys
// without a field of their own.
QString InfoFieldOf(const FolderItem& item, ClipInfoKey key) {
    switch (key) {
    case ClipInfoKey::Ext: return BasicFileInfo::FInfo_GetFileNameExtension(item);
    case ClipInfoKey::Size: return QString::number(item.Length());
    case ClipInfoKey::CDate: return LongDateTimeText(item.CreationDate());
    case ClipInfoKey::ModfDate: return LongDateTimeText(item.ModificationDate());
    case ClipInfoKey::Dir: return item.ShellPath();
    default: return item.DisplayName();
    }
}

} // namespace

bool ViewerOFI_CopyFirstImgToClipboard(const ViewerInterfaceRef& viewer) {
    if (!viewer) return false;
    // Read on a worker while the windows go on answering.
    const PictureLaterRef later = OpenFirstPictureLater(viewer);
    if (!WaitForPicture(later)) return false;
    const Picture picture = later->Get();
    if (!picture) return false;
    QGuiApplication::clipboard()->setImage(picture->Image());
    return true;
}

void ViewerOFI_CopyInfoToClipboard(const ViewerInterfaceRef& viewer, KavioFolderMng::KavioFolderSortKey key) {
    if (!viewer) return;
    KFList items;
    items.AddList(viewer->Selection());
    // Nothing selected: the text is about the shown folder.
    if (items.Count() == 0) items.AddFile(viewer->Folder());
    std::vector<KavioFileRef> files;
    for (int i = 0; i < items.Count(); ++i)
        if (KavioFileRef file = items.GetFileAtIndex(i)) files.push_back(std::move(file));
    // Read on a worker (where each item is, its size and dates ask its
    // disk) while the windows go on answering; `files` keeps the items here.
    const std::optional<QStringList> fields = WaitForWorker<QStringList>("kavio-copyinfo", [files, key] {
        QStringList read;
        for (const KavioFileRef& file : files)
            if (file->Exists()) read << InfoFieldOf(file->GetFolderItem(), key);
        return read;
    });
    if (fields) QGuiApplication::clipboard()->setText(fields->join(QLatin1Char('\t')));
}

bool ViewerOFI_CreatePreview(const ViewerInterfaceRef& viewer) {
    if (!viewer) return false;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return false;
    for (int i = 0; i < selection->Count(); ++i) {
        if (const KavioFileRef file = selection->GetFileAtIndex(i)) file->UpdatePICTResource(nullptr);
    }
    return true;
}

} // namespace kavio::ViewerOptionalFuncsInterface
