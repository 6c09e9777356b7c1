// What a benchmark that opens picture windows sets up before its
// application object: the program's own heap settings (ThumbnailMaker keeps
// decode buffers this way, so a 96 MB picture is given fresh pages each
// time), the offscreen platform, and settings, previews and thumbnails in a
// folder of the run's own; and after it, the picture windows at the size
// given. Settle and CloseAll end a measured step the same way everywhere.
#pragma once

#include "picture/viewer/PictureViewers.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <malloc.h>

namespace kavio::bench {

inline void PrepareViewerProcess(const QTemporaryDir& home) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qputenv(v, home.path().toUtf8());
}

inline void InstallPictureViewers(int width, int height) {
    PictureViewers::Install();
    PictureViewerSettings::SetDefaultWindowWidth(width);
    PictureViewerSettings::SetDefaultWindowHeight(height);
}

// Lets posted work and deferred deletes run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Closes every picture window without questions.
inline void CloseAll() {
    for (int64_t i = PictureViewerMng::CountViewer() - 1; i >= 0; --i)
        if (const PictureViewerRef v = PictureViewerMng::GetViewerAtIndex(i)) v->Close(false);
    Settle();
}

} // namespace kavio::bench
