// The preview picture of a folder: up to four of its items stacked like
// prints fanned out on a table, each turned 20 degrees further than the one
// above it, with the folder's own icon over the lower left.
#include "model/KavioFile.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/GraphicsUtil.h"
#include "platform/files/BasicFileInfo.h"

#include <QtGui/QPainter>
#include <dirent.h>

namespace kavio {

namespace {

// At most this many entries of a folder are looked at for its preview: a
// huge folder without pictures near its start shows what was found so far.
constexpr int kMaxScannedChildren = 2000;

struct FolderSample {
    QList<FolderItem> pictures; // image files first, then other items
};

// Up to four image files in listing order; other visible items fill the rest.
FolderSample SampleFolder(const FolderItem& folder) {
    FolderSample sample;
    QList<FolderItem> others;
    DIR* dir = ::opendir(folder.PathBytes().constData());
    if (dir) {
        int scanned = 0;
        while (scanned < kMaxScannedChildren) {
            const dirent* entry = ::readdir(dir);
            if (!entry) break;
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
            ++scanned;
            const FolderItem child = folder.ChildBytes(name);
            if (child.IsNull() || !child.IsVisible()) continue;
            if (BasicFileInfo::FInfo_IsImageFile(child)) {
                sample.pictures.append(child);
                if (sample.pictures.size() >= 4) break;
            } else if (others.size() < 4) {
                others.append(child);
            }
        }
        ::closedir(dir);
    }
    for (const FolderItem& other : others) {
        if (sample.pictures.size() >= 4) break;
        sample.pictures.append(other);
    }
    return sample;
}

} // namespace

Picture KavioFile::PreviewFolder(int width, int height) {
    try {
        const FolderItem item = GetFolderItem();
        // A real folder only (a link to one is no folder here).
        if (item.IsNull() || !item.IsFolder()) return nullptr;
        Picture composition;
        try {
            composition = PictureObject::CreateWithAlpha(width, height);
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("KavioFile.PreviewFolder"),
                             QStringLiteral("failed to create Picture:") + ErrMng::MessageOf(e));
            return nullptr;
        }
        const FolderSample sample = SampleFolder(item);
        const double W = width, H = height;
        const double m = std::min(W, H) * 0.02;
        {
            QPainter painter(&composition->Image());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            GraphicsUtil::ShadowPainter shadow(painter);
            for (qsizetype j = sample.pictures.size() - 1; j >= 0; --j) {
                const FolderItem& child = sample.pictures[j];
                const int turn = int(j) * 20;
                KavioFileRef file;
                try {
                    file = KavioFile::New(child);
                } catch (const std::exception&) {
                    continue; // gone since the scan
                }
                Picture print;
                if (BasicFileInfo::FInfo_IsImageFile(child)) {
                    const Picture thumb = file->Preview(int(W * 0.7), int(H * 0.7), false);
                    if (thumb) {
                        print = PictureObject::Create(thumb->Width(), thumb->Height(), 32);
                        QPainter p(&print->Image());
                        p.fillRect(print->Image().rect(), Qt::white);
                        p.drawImage(0, 0, thumb->Image());
                    }
                }
                if (print) {
                    const double pw = print->Width(), ph = print->Height();
                    // The white frame casts the shadow; the print lies on it.
                    GraphicsUtil::SetShadow(shadow, 0, -1, 20);
                    {
                        QPainter& g = shadow.Painter();
                        g.save();
                        g.translate(W * 0.5, H * 0.5);
                        g.rotate(turn);
                        g.fillRect(QRectF(-pw * 0.5 - m, -ph * 0.5 - m, pw + 2 * m, ph + 2 * m), Qt::white);
                        g.restore();
                    }
                    GraphicsUtil::DisableShadow(shadow);
                    QPainter& g = shadow.Painter();
                    g.save();
                    g.translate(W * 0.5, H * 0.5);
                    g.rotate(turn);
                    g.drawImage(QRectF(-pw * 0.5, -ph * 0.5, pw, ph), print->Image());
                    g.restore();
                } else {
                    const int s = int(std::min(W, H) * 0.7);
                    file->PlotIcon(shadow.Painter(), int((W - s) * 0.5), int((H - s) * 0.5), s, 0, turn);
                }
            }
            PlotIcon(shadow.Painter(), int(W * 0.1), int(H * 0.5), int(W * 0.4), 0, 0);
        }
        return composition;
    } catch (...) {
        ErrMng::LogCaught(QStringLiteral("KavioFile"), QStringLiteral("PreviewFolder"));
        return nullptr;
    }
}

Picture KavioFile::PreviewFolder(bool keep, double scale) {
    if (!Exists()) return nullptr;
    const int size = PreviewEdge(scale);
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    Picture result = PreviewFolder(size, size);
    if (result && keep) StoreIfCurrent(&KavioFile::picPreview_, result, generation);
    return result;
}

} // namespace kavio
