/*
 * Runs several filter bindings as if they were one. AppendFilter keeps three things in step: the
 * Filters list, the numbered entry in Settings and, for the first member, the inherited Filter.
 * SetInputCIImage starts the flow of images: UpdateFilterChain hands each further member the
 * output of the one before, and GetOutputCIImage then asks the last. An input can be set only once
 * the chain has a member.
 */
#include "coreimage/filters/ZbCICustom.h"

#include "core/archive/DictionaryServices.h"
#include "runtime/RuntimeException.h"

namespace kavio {

using namespace ZbCoreImage;
using namespace CocoaLibMod;

namespace {

// Appending, removing and restoring share this key form; changed here, it would no longer find the
// entries of existing archives.
QString MemberKey(size_t index) { return QStringLiteral("Filters.") + QString::number(index); }

} // namespace

ZbCICustom::ZbCICustom() : ZbCICustom(kFullTypeName, QString()) {}

ZbCICustom::ZbCICustom(const QString& displayName) : ZbCICustom(kFullTypeName, displayName) {}

ZbCICustom::ZbCICustom(const char* fullTypeName, const QString& displayName) : ZbCIFilter(fullTypeName) {
    DisplayName = displayName;
}

ZbCIFilter& ZbCICustom::Member(int64_t index) const {
    // The index is signed so that an empty chain's last index, 0 - 1 = -1, is caught here; cast to
    // size_t first, it would become a huge number.
    if (index < 0 || index >= int64_t(Filters.size()))
        throw OutOfBoundsException(QStringLiteral("%1: no member %2 in a chain of %3")
                                       .arg(FullTypeName())
                                       .arg(index)
                                       .arg(Filters.size()));
    return *Filters[size_t(index)];
}

void ZbCICustom::SetValueForKey(double value, const QString& key, int64_t index) { Member(index).SetValueForKey(value, key); }
void ZbCICustom::SetValueForKey(Color value, const QString& key, int64_t index) { Member(index).SetValueForKey(value, key); }
void ZbCICustom::SetValueForKey(const QString& value, const QString& key, int64_t index) {
    Member(index).SetValueForKey(value, key);
}
void ZbCICustom::SetValueForKey(const CIValue& object, const QString& key, int64_t index) {
    Member(index).SetValueForKey(object, key);
}
void ZbCICustom::SetValueForKey(const PointVectorRef& point, const QString& key, int64_t index) {
    Member(index).SetValueForKey(point, key);
}

void ZbCICustom::SetValueForKey(double value, const QString& key) { SetValueForKey(value, key, 0); }
void ZbCICustom::SetValueForKey(Color value, const QString& key) { SetValueForKey(value, key, 0); }
void ZbCICustom::SetValueForKey(const QString& value, const QString& key) { SetValueForKey(value, key, 0); }
void ZbCICustom::SetValueForKey(const CIValue& object, const QString& key) { SetValueForKey(object, key, 0); }
void ZbCICustom::SetValueForKey(const PointVectorRef& point, const QString& key) { SetValueForKey(point, key, 0); }

void ZbCICustom::InitWithFilterName(const QString& name) { AppendWithFilterName(name); }

void ZbCICustom::AppendWithFilterName(const QString& name) {
    auto member = std::make_shared<ZbCIFilter>();
    // Bound before it is appended, so a name that raises leaves the chain as it was.
    member->InitWithFilterName(name, name);
    AppendFilter(member);
}

void ZbCICustom::AppendFilter(const ZbCIFilterRef& filter) {
    if (!filter) throw NilObjectException(QStringLiteral("%1.AppendFilter: no filter").arg(FullTypeName()));
    // Later members leave Filter alone, so inherited methods that go through Bound() keep working
    // on the first member.
    if (!Filter) Filter = filter->GetCIFilter();
    Filters.push_back(filter);
    Settings->SetValue(MemberKey(Filters.size() - 1), Variant(ObjectRef(filter)));
}

void ZbCICustom::RemoveAllMembers() {
    // The keys are counted from Filters, so this has to run before the list is cleared.
    for (size_t i = 0; i < Filters.size(); ++i) Settings->Remove(MemberKey(i));
    Filters.clear();
    // Left set, it would keep AppendFilter from taking the filter of the next first member.
    Filter.reset();
}

void ZbCICustom::UpdateFilterChain() {
    if (!InputCIImage || Filters.empty()) return;
    Filters.front()->SetInputCIImage(InputCIImage);
    // Ascending order is needed: member 2 takes the output of member 1, which must already have
    // its own input from member 0.
    for (size_t i = 1; i < Filters.size(); ++i) {
        const CIImageRef previous = Filters[i - 1]->GetOutputCIImage();
        if (!previous)
            throw NilObjectException(QStringLiteral("%1: member %2 gave no output image").arg(FullTypeName()).arg(i - 1));
        Filters[i]->SetInputCIImage(previous);
    }
}

void ZbCICustom::SetInputCIImage(const CIImageRef& image) {
    // Called for its check alone: front() on an empty vector is undefined.
    Member(0);
    if (!image) throw NilObjectException(QStringLiteral("%1.SetInputCIImage: no image").arg(FullTypeName()));
    Filters.front()->SetValueForKey(CIValue(image), QStringLiteral("inputImage"));
    // Kept after the first member took the image, so a refusal leaves the old input, but before
    // UpdateFilterChain, which returns at once without it.
    InputCIImage = image;
    UpdateFilterChain();
}

CIImageRef ZbCICustom::GetOutputCIImage() { return Member(int64_t(Filters.size()) - 1).GetOutputCIImage(); }

QByteArray ZbCICustom::Archive() const { return DictionaryServices::Dictionary_Description(Settings); }

void ZbCICustom::InitWithArchive(const QByteArray& archive) {
    const DictionaryRef dict = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    if (!dict || !DictionaryServices::CheckSignedDict(dict, *this)) return;
    // Collected apart from Filters, so an exception while reading leaves the present members in
    // place.
    std::vector<ZbCIFilterRef> members;
    for (size_t i = 0; dict->HasKey(MemberKey(i)); ++i) {
        const Variant value = dict->Value(MemberKey(i));
        if (!value.IsObject()) continue;
        if (auto member = value.ObjectAs<ZbCIFilter>()) members.push_back(std::move(member));
    }
    // Restoring replaces what the chain held (the HSV chain's constructor
    // made two members already), so a restored chain is the archived one.
    RemoveAllMembers();
    // Members are numbered afresh: if entry 1 was skipped, the archived "Filters.2" becomes
    // "Filters.1".
    for (const ZbCIFilterRef& member : members) AppendFilter(member);
}

} // namespace kavio
