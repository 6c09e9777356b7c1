// ZbCoreImage::ZbCIFilter: one Core Image filter bound by its Core Image name
// ("CIGammaAdjust"), with a record of every input set through it: a tagged
// settings dictionary ("class:" + the object's own full type name = True,
// "FilterName", "DisplayName", and one entry per recorded input) that is the
// filter's archive. Points may be relative to the input image's size; they
// are worked out again against the current input before every output.
//
// It is the base of the filter classes (ColorFilters.h, GeometryFilters.h,
// and those added later), of the chain ZbCICustom and of the transitions.
// Adding a filter class is a small, regular step:
//   class ZbCIFoo : public ZbCoreImage::ZbCIFilter {
//   public:
//       static constexpr const char* kFullTypeName = "ZbCIFoo";
//       ZbCIFoo() : ZbCIFilter(kFullTypeName, QStringLiteral("CIFoo"), MC::Act_Foo()) {}
//       void inputRadius(float v) { SetValueForKey(double(v), QStringLiteral("inputRadius")); }
//   };
// then one line in FilterClasses.cpp (so archives can rebuild it) and the
// filter's definition and kernel in platform/imaging (CIBuiltInFilters.h).
//
// Threads: a filter holds no lock and serves one thread at a time (the
// dialogs on the main thread, an edit task on its worker); only the tiles of
// a render run in parallel, on images that no longer refer to the filter.
//
// Failures: nothing is caught except by GetOutputPicture (logged, nullptr).
// Before a Core Image filter is bound every setter, SetDefaults,
// SetInputCIImage, GetOutputCIImage and PlotOutputAtPoint raise
// NilObjectException. InitWithFilterName with a name Core Image lacks raises
// ZbCocoaUtil::CocoaException (FilterName already holds the new name, the
// rest is kept). A key the bound filter lacks, or a value of another kind
// than its input takes, raises from the setter before anything is recorded.
// InitWithArchive: see there.
//
// Ownership: the filter owns its Core Image filter, its input image and its
// settings; it is shared by reference (ZbCIFilterRef) between the applier,
// a chain, a dialog and a task, any of which may change its inputs.
#pragma once

#include "coreimage/filters/PointVector.h"
#include "platform/imaging/CoreImage.h"
#include "platform/imaging/CoreImageFilter.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <memory>

namespace kavio::ZbCoreImage {

class ZbCIFilter : public Object, public Archivable {
public:
    static constexpr const char* kFullTypeName = "ZbCoreImage.ZbCIFilter";

    // Unbound: the settings hold only the class entry.
    ZbCIFilter();
    ~ZbCIFilter() override = default;

    QString FullTypeName() const override { return typeName_; }

    // The settings dictionary in the binary dictionary archive: the class
    // entry as a Boolean, names and text inputs as Strings, numbers as
    // Doubles, colours as Colors, points as objects (type name, ":", the
    // 17-byte record). Platform objects and the input image are not kept.
    QByteArray Archive() const override;
    // Restores from an archive of this very class. An empty text, one that is
    // not a dictionary, or an archive of another class (a subclass or the
    // base included) changes nothing. A damaged text raises what the archive
    // reader raises, a missing "FilterName" or "DisplayName"
    // KeyNotFoundException, both before anything changes. Then binds the
    // archived filter name and sets each recorded input again in the
    // archive's order: Doubles, Strings, Colors and points; other kinds are
    // skipped, and so is a refused point. An input the bound filter refuses
    // (an unknown key, a value of the wrong kind) is logged under
    // "ZbCoreImage.ZbCIFilter.InitWithArchive" and skipped.
    void InitWithArchive(const QByteArray& archive) override;

    // Renders the output into a new picture of the output's size (fractions
    // cut off), 32 bits, 72 dpi, made white and drawn over. nullptr for no
    // output, an extent wider than 32000 or without area, or any error (logged).
    virtual Picture GetOutputPicture();
    // Binds a new Core Image filter at its defaults and records both names;
    // earlier entries are kept but not given to the new filter, which has no
    // input image.
    virtual void InitWithFilterName(const QString& name, const QString& displayName);
    // The setters: value first, key second. An empty key does nothing. The
    // number, colour, text and point setters record their value under the
    // key (the point itself, not a copy); the platform-object setter passes
    // the value on without recording it.
    virtual void SetValueForKey(double value, const QString& key);
    virtual void SetValueForKey(Color value, const QString& key);
    virtual void SetValueForKey(const QString& value, const QString& key);
    virtual void SetValueForKey(const CocoaLibMod::CIValue& object, const QString& key);
    virtual void SetValueForKey(const PointVectorRef& point, const QString& key);
    // Nothing for a null picture; else its pixels become the input image.
    virtual void SetInputPicture(const Picture& picture);
    // Gives "inputImage" and keeps the image. NilObjectException for nullptr.
    virtual void SetInputCIImage(const CocoaLibMod::CIImageRef& image);
    // Works relative points out again, then asks for the output; nullptr
    // when Core Image gives none (no input image, for one).
    virtual CocoaLibMod::CIImageRef GetOutputCIImage();
    // Draws the whole output with the output's own (0, 0) at (x, y) of the
    // context. Nothing for no output or an extent wider than 32000 or
    // narrower or lower than 1 pixel.
    virtual void PlotOutputAtPoint(const CocoaLibMod::CIContextRef& context, int64_t x, int64_t y);
    // Core Image's defaults for every input of the bound filter; the
    // settings and the input image stay.
    virtual void SetDefaults();
    virtual QString GetFilterName() const { return FilterName; }

    // The bound Core Image filter (nullptr while unbound): what reached Core
    // Image can be read from it.
    const CocoaLibMod::CIFilterRef& GetCIFilter() const { return Filter; }
    // The settings dictionary itself (not a copy).
    const DictionaryRef& GetSettings() const { return Settings; }

    // The user-visible name given to InitWithFilterName.
    QString DisplayName;

protected:
    // For subclasses: the settings are tagged with `fullTypeName`.
    explicit ZbCIFilter(const char* fullTypeName);
    // A filter class: tagged with its name and bound at once.
    ZbCIFilter(const char* fullTypeName, const QString& filterName, const QString& displayName);

    // (x, y) as stored for an absolute point; for a relative one x times the
    // input's width and y times its height (the extent's origin not added;
    // (0, 0) without an input). NilObjectException for nullptr.
    virtual CocoaLibMod::CIVector PointVectorToCIVector(const PointVectorRef& point);
    // Gives every recorded relative point to the filter again.
    virtual void UpdatePointVector();
    // The bound filter; NilObjectException while unbound.
    CocoaLibMod::CIFilter& Bound() const;

    QString FilterName;
    CocoaLibMod::CIFilterRef Filter;
    CocoaLibMod::CIImageRef InputCIImage;
    DictionaryRef Settings;

private:
    // Sets one archived entry through the setter of its kind.
    void RestoreEntry(const Variant& key, const Variant& value);

    QString typeName_;
};

using ZbCIFilterRef = std::shared_ptr<ZbCIFilter>;

} // namespace kavio::ZbCoreImage
