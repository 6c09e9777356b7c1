// An image for a decoder to write into, its pixels in memory the kernel may
// back by 2 MB pages (transparent huge pages, asked by madvise). A picture of
// 24 megapixels in fresh 4 KB pages costs some 24,000 page faults as the
// decoder first touches them, which on a virtual machine takes longer than
// the decode itself; in 2 MB pages it costs about fifty.
//
// Any thread. Never raises: a null image when the size is empty or the
// memory cannot be mapped (the decoder then allocates its own, as Qt does).
// The image owns its memory: it is unmapped when the last copy goes.
#pragma once

#include <QtGui/QImage>

namespace kavio::imaging {

// Below this many bytes of pixels an image is allocated the usual way.
inline constexpr qsizetype kHugePageImageMinBytes = 8 * 1024 * 1024;

// An uninitialised image of `size` and `format`, or null (see above and
// when its pixels take fewer than kHugePageImageMinBytes).
QImage HugePageImage(QSize size, QImage::Format format);

} // namespace kavio::imaging
