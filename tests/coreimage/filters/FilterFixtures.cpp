/*
 * Shared helpers for the filter tests: they generate pictures, make filters with known behaviour
 * and take a filter through a render or through its archive. The two scoped filters enter the Core
 * Image registry in their constructors and leave it in their destructors, under fixed names, so
 * such an object has to be alive while its name is in use. TaskTileFilter needs no registration:
 * it wraps its input in an image whose tile callback runs the test's step and then draws the
 * source. Render sends a filter through a new applier, so no chain is carried from one call to the
 * next.
 */
#include "FilterFixtures.h"

#include "core/archive/ArchiveService.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "platform/imaging/CoreImageFilter.h"
#include "runtime/RuntimeException.h"

namespace kavio::test {

using namespace CocoaLibMod;

Picture NoisyPicture(int w, int h, uint32_t seed, bool alpha) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The unsigned product wraps modulo 2^32, so a seed gives the same sequence on every
            // platform. The seed runs on from row to row, so a change of width changes the pixels
            // from the second row on.
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the low eight bits, which repeat after at most 256 steps in a
            // generator of this kind.
            const QRgb c = seed >> 8 | 0xff000000u;
            // Rows 0, 3, 6 and so on take their alpha from the low byte. The image format stores
            // premultiplied colour, so these pixels are converted; opaque ones are the same in
            // both forms.
            line[x] = alpha && y % 3 == 0 ? qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), int(seed & 0xff))) : c;
        }
    }
    return PictureObject::FromImage(image);
}

TaskTileFilter::TaskTileFilter(TileStep onTile) : ZbCIFilter("TaskTileFilter"), onTile_(std::move(onTile)) {}

void TaskTileFilter::SetInputCIImage(const CIImageRef& image) { input_ = image; }

CIImageRef TaskTileFilter::GetOutputCIImage() {
    // The renderer captures these copies and not the filter, so an image already handed out keeps
    // its source and counter when the filter gets another input or is destroyed. The input must be
    // set first, as its extent is read here.
    auto source = input_;
    auto count = tiles;
    auto owner = task;
    auto step = onTile_;
    return CIImage::imageWithTileRenderer(source->extent(), [=](const QRect& r, QImage& into) {
        // fetch_add returns the count before the increment, so the first tile gets 0, and tiles
        // that begin on several threads at once still get different numbers. A step that throws
        // keeps its tile from being drawn.
        step(count->fetch_add(1), owner);
        source->RenderRegionInto(r, into);
    });
}

const QString ScopedCenterFilter::kName = QStringLiteral("KVTestCenter");

ScopedCenterFilter::ScopedCenterFilter() {
    CIFilterDefinition d;
    d.name = kName;
    d.inputs = {{QStringLiteral("inputImage"), CIValue::Kind::Image, CIValue()},
                {QStringLiteral("inputCenter"), CIValue::Kind::Vector, CIVector::vectorWithXY(150, 150)},
                {QStringLiteral("inputRadius"), CIValue::Kind::Number, 10.0}};
    d.output = [](const CIFilterArguments& a) { return a.Image(QStringLiteral("inputImage")); };
    CIFilterRegistry::Register(std::move(d));
}

ScopedCenterFilter::~ScopedCenterFilter() { CIFilterRegistry::Unregister(kName); }

const QString ScopedFailingFilter::kName = QStringLiteral("KVTestFailing");

ScopedFailingFilter::ScopedFailingFilter() {
    CIFilterDefinition d;
    d.name = kName;
    d.inputs = {{QStringLiteral("inputImage"), CIValue::Kind::Image, CIValue()}};
    d.output = [](const CIFilterArguments& a) -> CIImageRef {
        const CIImageRef input = a.Image(QStringLiteral("inputImage"));
        if (!input) return nullptr;
        // The exception waits in the tile callback, so taking the output and linking the chain
        // succeed and the failure comes in the middle of a render.
        return CIImage::imageWithTileRenderer(input->extent(), [](const QRect&, QImage&) {
            throw RuntimeException(QStringLiteral("kernel failed"));
        });
    };
    CIFilterRegistry::Register(std::move(d));
}

ScopedFailingFilter::~ScopedFailingFilter() { CIFilterRegistry::Unregister(kName); }

ZbCoreImage::ZbCIFilterRef Bound(const QString& filterName) {
    auto f = std::make_shared<ZbCoreImage::ZbCIFilter>();
    f->InitWithFilterName(filterName, filterName);
    return f;
}

QImage Render(const ZbCoreImage::ZbCIFilterRef& filter, const Picture& picture) {
    ZbCoreImage::ZbCIFilterApplier applier(picture, filter);
    // The null picture asks for a new one to render into, and true relinks the chain first.
    const Picture out = applier.ExecuteFilter(Picture(), true);
    // No result becomes a null image, which callers can test with isNull.
    return out ? out->Image() : QImage();
}

ZbCoreImage::ZbCIFilterRef Rebuilt(const ZbCoreImage::ZbCIFilter& filter) {
    // The class name goes before the colon and the archive after it. The result is null if the
    // object that comes back is no ZbCIFilter.
    return std::dynamic_pointer_cast<ZbCoreImage::ZbCIFilter>(
        ArchiveService::ObjByArchive(filter.FullTypeName().toUtf8() + ':' + filter.Archive()));
}

} // namespace kavio::test
