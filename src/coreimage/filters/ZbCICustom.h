// ZbCICustom: a filter binding whose work is an ordered chain of bindings:
// the first member takes the chain's input image, each further member the
// output of the one before, and the chain's output is the last member's. It
// stands wherever a single filter can (the applier, the edit task, archives).
//
// The chain's own settings hold its tag and one entry per member, "Filters."
// + its index from 0, the member itself; each member records its own inputs.
// Its archive is that dictionary's archive text, members stored by type name.
// `Filter` is the first member's Core Image filter (so SetDefaults reaches the
// first member only); FilterName stays empty.
//
// Threads: one thread at a time, as every binding; no locks.
// Failures: nothing is caught. An index outside the chain raises
// OutOfBoundsException before anything is set; SetInputCIImage on an empty
// chain OutOfBoundsException, with nullptr NilObjectException;
// GetOutputCIImage on an empty chain OutOfBoundsException.
// Ownership: the chain holds its members strongly; they may be shared.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

#include <vector>

namespace kavio {

class ZbCICustom : public ZbCoreImage::ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCICustom";

    // An empty chain with an empty display name (as archives make it).
    ZbCICustom();
    // An empty chain with that display name.
    explicit ZbCICustom(const QString& displayName);

    // The dictionary archive of the chain's settings.
    QByteArray Archive() const override;
    // Refuses (silently) what is not a tagged dictionary of this class.
    // Otherwise the chain is emptied, then the archived members "Filters.0",
    // "Filters.1", ... are appended up to the first missing index; a value
    // that is no filter binding is skipped. DisplayName stays.
    void InitWithArchive(const QByteArray& archive) override;

    // The member at index 0 receives the value.
    void SetValueForKey(double value, const QString& key) override;
    void SetValueForKey(Color value, const QString& key) override;
    void SetValueForKey(const QString& value, const QString& key) override;
    void SetValueForKey(const CocoaLibMod::CIValue& object, const QString& key) override;
    void SetValueForKey(const ZbCoreImage::PointVectorRef& point, const QString& key) override;
    // The member at `index` receives the value through its own setter.
    void SetValueForKey(double value, const QString& key, int64_t index);
    void SetValueForKey(Color value, const QString& key, int64_t index);
    void SetValueForKey(const QString& value, const QString& key, int64_t index);
    void SetValueForKey(const CocoaLibMod::CIValue& object, const QString& key, int64_t index);
    void SetValueForKey(const ZbCoreImage::PointVectorRef& point, const QString& key, int64_t index);

    // Member 0 takes the image, the chain keeps it and links its members.
    void SetInputCIImage(const CocoaLibMod::CIImageRef& image) override;
    // The last member's output.
    CocoaLibMod::CIImageRef GetOutputCIImage() override;

    using ZbCIFilter::InitWithFilterName;
    // Appends a plain binding of that Core Image filter (AppendWithFilterName).
    void InitWithFilterName(const QString& name);
    // Appends a plain ZbCoreImage::ZbCIFilter bound to `name` at its defaults,
    // `name` also its display name.
    void AppendWithFilterName(const QString& name);

    // The members in order of application.
    const std::vector<ZbCoreImage::ZbCIFilterRef>& Members() const { return Filters; }

protected:
    ZbCICustom(const char* fullTypeName, const QString& displayName);

    // Adds a member at the end and records it under "Filters." + its index.
    void AppendFilter(const ZbCoreImage::ZbCIFilterRef& filter);
    // Links the members to the input and to each other (nothing rendered).
    void UpdateFilterChain();

    std::vector<ZbCoreImage::ZbCIFilterRef> Filters;

private:
    ZbCoreImage::ZbCIFilter& Member(int64_t index) const;
    void RemoveAllMembers();
};

} // namespace kavio
