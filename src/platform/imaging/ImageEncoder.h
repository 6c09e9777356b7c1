// Encoding an image into a file, safely: the bytes go to a temporary file in
// the target's folder that is renamed over the target only when the encoder
// succeeded, so a failed write leaves the old file as it was.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace kavio::imaging {

// Whether an encoder for the Qt format name ("png", "jpeg", "bmp", "tiff",
// "gif", ...) is installed.
bool CanEncode(const QByteArray& qtFormat);

// Writes `image` to `path` in the Qt format with a quality of 0-100, or -1 for
// the encoder's default. Answers false with `error` set when the quality is
// out of range, there is no encoder, the encoder fails, or the file cannot be
// written; the target is then untouched.
bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    QString* error = nullptr);

} // namespace kavio::imaging
