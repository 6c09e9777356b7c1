// deps: kavio_platform
// The readers of outside text in the file services: the mount table, bookmark
// records (".alias" files) and tag lists. The first byte picks the reader.
#include "platform/desktop/MountTable.h"
#include "platform/desktop/XdgAttributes.h"
#include "platform/files/AliasMng.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    QByteArray text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        auto all = kavio::desktop::ParseMountInfo(text);
        auto visible = kavio::desktop::VisibleMounts(all, "/home/u");
        (void)kavio::desktop::MountPointOf(all, "/home/u/a");
        (void)visible;
        break;
    }
    case 1: {
        kavio::AliasMng::BookmarkRecord record;
        if (kavio::AliasMng::DecodeBookmark(text, &record)) (void)record.path.size();
        break;
    }
    default:
        (void)kavio::desktop::FormatTags(kavio::desktop::ParseTags(text));
        break;
    }
    return 0;
}
