#include "platform/imaging/HugePageImage.h"

#include <sys/mman.h>

#include <cstdint>

namespace kavio::imaging {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

struct Mapping {
    void* base;
    size_t length;
};

void Unmap(void* info) {
    const auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

} // namespace

QImage HugePageImage(QSize size, QImage::Format format) {
    if (size.isEmpty() || format == QImage::Format_Invalid) return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4; // as QImage aligns its rows
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < kHugePageImageMinBytes) return {};
    // One huge page more than needed, so that the pixels can start on a
    // huge page's boundary.
    const size_t length = size_t(bytes) + kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    auto* pixels = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    madvise(pixels, size_t(bytes), MADV_HUGEPAGE); // only advice: without huge pages the image still works
    auto* mapping = new Mapping{base, length};
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, Unmap, mapping);
    if (image.isNull()) Unmap(mapping);
    return image;
}

} // namespace kavio::imaging
