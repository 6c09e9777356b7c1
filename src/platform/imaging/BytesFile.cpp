/*
 * Opens a path and settles, in the constructor, which device callers will read: the file itself or
 * a buffer holding a cleaned SVG. A failure leaves its reason in error_ and file_ not open, and
 * Device() works out its answer from svg_ and that open state alone.
 */
#include "platform/imaging/BytesFile.h"

#include "core/errors/LogMng.h"
#include "messages/MC.h"
#include "platform/imaging/SvgReferences.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <cerrno>
#include <cstring>

namespace kavio::imaging {

namespace {

// Whether a reader other than SVG's takes the content.
bool OtherReaderTakes(QIODevice* device) {
    QByteArray format;
    {
        QImageReader reader(device);
        reader.setDecideFormatFromContent(true);
        format = reader.format();
    }
    // Probing may have moved the position, and TakeSvg's readAll or the caller's reader must start
    // at the first byte.
    device->seek(0);
    return !format.isEmpty() && format != "svg" && format != "svgz";
}

} // namespace

BytesFile::BytesFile(const QByteArray& pathBytes) {
    const int fd = OpenRegularForReading(pathBytes, &kind_);
    if (fd < 0) {
        const QString special = SpecialKindReason(kind_);
        error_ = !special.isEmpty() ? special : QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (!file_.OpenFd(fd, QIODevice::ReadOnly)) {
        error_ = file_.errorString();
        return;
    }
    // peek leaves the position at the start. The second probe runs only for a file named as SVG
    // whose first 1024 bytes don't look like one.
    if (LooksLikeSvg(file_.peek(1024)) || (NamedSvg(pathBytes) && !OtherReaderTakes(&file_))) TakeSvg(pathBytes);
}

void BytesFile::TakeSvg(const QByteArray& pathBytes) {
    const auto refuse = [&](const QString& fault) {
        error_ = MC::FillMsg(MC::ReadWhy_SvgNotRead(), fault);
        file_.CloseFd();
    };
    if (file_.size() > kMaxSvgBytes) {
        refuse(QStringLiteral("more than %1 MiB").arg(kMaxSvgBytes >> 20));
        return;
    }
    const QByteArray document = file_.readAll();
    // readAll returns whatever it got before a failure, so without this check a cut-off document
    // would go on to be cleaned.
    if (file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        file_.CloseFd();
        return;
    }
    const CleanedSvg clean = WithoutOutsideReferences(document);
    if (clean.bytes.isEmpty()) {
        refuse(clean.fault);
        return;
    }
    file_.CloseFd();
    if (clean.removed > 0)
        LogMng::AddToLog(QStringLiteral("BytesFile"), QStringLiteral("%1 references to other files left out of ")
                                                          .arg(clean.removed) +
                                                          QFile::decodeName(pathBytes));
    // QBuffer ignores setData while it is open, so the bytes go in first.
    cleaned_.setData(clean.bytes);
    cleaned_.open(QIODevice::ReadOnly);
    svg_ = true;
}

QIODevice* BytesFile::Device() {
    if (svg_) return &cleaned_;
    return file_.isOpen() ? &file_ : nullptr;
}

} // namespace kavio::imaging
