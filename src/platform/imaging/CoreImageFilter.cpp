/*
 * Looks up image filters by name, checks their typed inputs and runs the function that makes the
 * output image. A process-wide table maps each name to an immutable, shared definition; a mutex
 * guards the table, while a filter reads its own definition without locking. A filter copies the
 * definition's defaults into its own table of values, and setting a value checks its kind against
 * the definition. Asking for the output hands those values to the definition's function through a
 * view that raises on unknown keys, unset inputs and wrong kinds.
 */
#include "platform/imaging/CoreImageFilter.h"

#include "platform/imaging/CIBuiltInFilters.h"

#include "platform/cocoa/ZbCocoaUtil.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QSet>
#include <algorithm>
#include <map>
#include <mutex>

namespace kavio::CocoaLibMod {

// ---- CIValue ---------------------------------------------------------------

CIValue::CIValue(CIImageRef image) {
    // A null pointer leaves the variant empty, so the value reports Nil instead of an Image
    // holding null, and setting it on a filter clears the input.
    if (image) v_ = std::move(image);
}

namespace {

// Being noreturn lets the typed getters end in this call without a return of their own.
[[noreturn]] void WrongKind(CIValue::Kind wanted, CIValue::Kind actual) {
    throw TypeMismatchException(QStringLiteral("CIValue: a %1 was asked for, the value is %2")
                                    .arg(CIValue::KindName(wanted), CIValue::KindName(actual)));
}

} // namespace

QString CIValue::KindName(Kind kind) {
    switch (kind) {
    case Kind::Nil: return QStringLiteral("nothing");
    case Kind::Number: return QStringLiteral("number");
    case Kind::String: return QStringLiteral("text");
    case Kind::Vector: return QStringLiteral("vector");
    case Kind::Color: return QStringLiteral("colour");
    case Kind::Image: return QStringLiteral("image");
    case Kind::Transform: return QStringLiteral("affine transform");
    }
    return QStringLiteral("unknown");
}

NSNumber CIValue::AsNumber() const {
    if (const auto* v = std::get_if<NSNumber>(&v_)) return *v;
    WrongKind(Kind::Number, kind());
}

NSString CIValue::AsString() const {
    if (const auto* v = std::get_if<NSString>(&v_)) return *v;
    WrongKind(Kind::String, kind());
}

CIVector CIValue::AsVector() const {
    if (const auto* v = std::get_if<CIVector>(&v_)) return *v;
    WrongKind(Kind::Vector, kind());
}

CIColor CIValue::AsColor() const {
    if (const auto* v = std::get_if<CIColor>(&v_)) return *v;
    WrongKind(Kind::Color, kind());
}

CIImageRef CIValue::AsImage() const {
    // Tested first because an empty value holds no image alternative and would otherwise raise as
    // a wrong kind.
    if (IsNil()) return nullptr;
    if (const auto* v = std::get_if<CIImageRef>(&v_)) return *v;
    WrongKind(Kind::Image, kind());
}

NSAffinTransform CIValue::AsTransform() const {
    if (const auto* v = std::get_if<NSAffinTransform>(&v_)) return *v;
    WrongKind(Kind::Transform, kind());
}

// ---- CIFilterArguments -----------------------------------------------------

const CIValue& CIFilterArguments::Value(const QString& key) const {
    // The filter stores an entry for each declared input, even an unset one, so a missing entry
    // means the key is not declared. The reference returned points into the filter's own table.
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        throw InvalidArgumentException(QStringLiteral("%1 has no input \"%2\"").arg(filterName_, key));
    return it.value();
}

const CIValue& CIFilterArguments::Required(const QString& key) const {
    const CIValue& value = Value(key);
    if (value.IsNil()) throw NilObjectException(QStringLiteral("%1: \"%2\" is not set").arg(filterName_, key));
    return value;
}

double CIFilterArguments::Number(const QString& key) const {
    return Required(key).AsNumber().doubleValue();
}

QString CIFilterArguments::String(const QString& key) const {
    return Required(key).AsString().ZbString();
}

CIVector CIFilterArguments::Vector(const QString& key) const {
    return Required(key).AsVector();
}

CIColor CIFilterArguments::Color(const QString& key) const {
    return Required(key).AsColor();
}

CIImageRef CIFilterArguments::Image(const QString& key) const {
    // Goes through Value rather than Required, so an unset image comes back as nullptr and the
    // output function can answer that there is no output yet.
    return Value(key).AsImage();
}

NSAffinTransform CIFilterArguments::Transform(const QString& key) const {
    return Required(key).AsTransform();
}

// ---- CIFilterRegistry ------------------------------------------------------

namespace {

// The map's ordering by name is what makes the name lists come out sorted.
struct Registry {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const CIFilterDefinition>> definitions;
};

void Validate(const CIFilterDefinition& d);

Registry& TheRegistry() {
    // Never destroyed: filters may be looked up while static objects go.
    // The built-in filters are there from the first use on.
    static Registry* registry = [] {
        // The static's initialiser runs once even when threads race to it, so the table is filled
        // without the mutex. If a definition is refused, the exception leaves the static unset and
        // the next call tries again.
        auto* r = new Registry;
        for (CIFilterDefinition& d : BuiltInFilterDefinitions()) {
            Validate(d);
            // Copied first, since the definition, name included, is moved from in the next
            // statement.
            const QString name = d.name;
            r->definitions.emplace(name, std::make_shared<const CIFilterDefinition>(std::move(d)));
        }
        return r;
    }();
    return *registry;
}

// Raises at the first rule broken; each check relies on refuse never returning.
void Validate(const CIFilterDefinition& d) {
    auto refuse = [&](const QString& why) {
        throw InvalidArgumentException(QStringLiteral("CIFilterRegistry: filter \"%1\": %2").arg(d.name, why));
    };
    if (d.name.isEmpty()) refuse(QStringLiteral("no name"));
    if (!d.output) refuse(QStringLiteral("no output function"));
    QSet<QString> keys;
    for (const CIFilterInput& input : d.inputs) {
        if (input.key.isEmpty()) refuse(QStringLiteral("an input without a key"));
        if (keys.contains(input.key)) refuse(QStringLiteral("input \"%1\" given twice").arg(input.key));
        keys.insert(input.key);
        if (input.kind == CIValue::Kind::Nil) refuse(QStringLiteral("input \"%1\" takes nothing").arg(input.key));
        // Filters copy defaults without checking them again, so a mismatch must be caught here: a
        // Number input with a vector default is refused as "takes a number but its default is a
        // vector".
        if (!input.defaultValue.IsNil() && input.defaultValue.kind() != input.kind)
            refuse(QStringLiteral("input \"%1\" takes a %2 but its default is a %3")
                       .arg(input.key, CIValue::KindName(input.kind), CIValue::KindName(input.defaultValue.kind())));
    }
}

} // namespace

void CIFilterRegistry::Register(CIFilterDefinition definition) {
    Validate(definition);
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The test and the insertion share one lock, so two threads adding the same name cannot both
    // succeed.
    if (r.definitions.count(definition.name))
        throw InvalidArgumentException(
            QStringLiteral("CIFilterRegistry: filter \"%1\" is registered already").arg(definition.name));
    const QString name = definition.name;
    r.definitions.emplace(name, std::make_shared<const CIFilterDefinition>(std::move(definition)));
}

bool CIFilterRegistry::Unregister(const QString& name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // This drops only the registry's share of the definition; existing filters hold their own.
    return r.definitions.erase(name) > 0;
}

std::shared_ptr<const CIFilterDefinition> CIFilterRegistry::Find(const QString& name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.definitions.find(name);
    // The shared pointer is copied under the lock, so the definition outlives a later Unregister.
    return it == r.definitions.end() ? nullptr : it->second;
}

QStringList CIFilterRegistry::FilterNames() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto& [name, d] : r.definitions) names << name;
    return names;
}

QStringList CIFilterRegistry::FilterNamesInCategory(const QString& category) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    QStringList names;
    for (const auto& [name, d] : r.definitions)
        if (d->categories.contains(category)) names << name;
    return names;
}

// ---- CIFilter --------------------------------------------------------------

CIFilter::CIFilter(std::shared_ptr<const CIFilterDefinition> definition) : definition_(std::move(definition)) {
    // Reads definition_, as the parameter has been moved from. Inputs without a default get a Nil
    // entry too, which lets lookups tell unset from unknown.
    for (const CIFilterInput& input : definition_->inputs) values_.insert(input.key, input.defaultValue);
}

CIFilterRef CIFilter::filterWithName(const QString& name) {
    auto definition = CIFilterRegistry::Find(name);
    if (!definition)
        throw ZbCocoaUtil::CocoaException(QStringLiteral("CIFilter.filterWithName: no filter \"%1\"").arg(name));
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    return CIFilterRef(new CIFilter(std::move(definition)));
}

QStringList CIFilter::inputKeys() const {
    QStringList keys;
    for (const CIFilterInput& input : definition_->inputs) keys << input.key;
    return keys;
}

QStringList CIFilter::inputKeysScalingWithImage() const {
    QStringList keys;
    for (const CIFilterInput& input : definition_->inputs)
        if (input.scalesWithImage) keys << input.key;
    return keys;
}

const CIFilterInput& CIFilter::InputFor(const QString& key) const {
    for (const CIFilterInput& input : definition_->inputs)
        if (input.key == key) return input;
    throw InvalidArgumentException(QStringLiteral("%1 has no input \"%2\"").arg(definition_->name, key));
}

void CIFilter::setDefaults() {
    for (const CIFilterInput& input : definition_->inputs)
        if (!input.defaultValue.IsNil()) values_[input.key] = input.defaultValue;
}

void CIFilter::setValueForKey(const CIValue& value, const QString& key) {
    const CIFilterInput& input = InputFor(key);
    // Nil passes for an input of any kind, which is how an input is cleared.
    if (!value.IsNil() && value.kind() != input.kind)
        throw TypeMismatchException(QStringLiteral("%1: \"%2\" takes a %3, not a %4")
                                        .arg(definition_->name, key, CIValue::KindName(input.kind),
                                             CIValue::KindName(value.kind())));
    // Written only after both checks, so a refused value leaves the old one in place.
    values_[key] = value;
}

CIValue CIFilter::valueForKey(const QString& key) const {
    // Handled before the key check because the output is not a declared input; a null output
    // becomes Nil.
    if (key == QLatin1String("outputImage")) return CIValue(outputImage());
    // Called only to raise for an unknown key, which the lookup below would answer with Nil.
    InputFor(key);
    return values_.value(key);
}

CIImageRef CIFilter::outputImage() const {
    // The arguments object only refers to this filter's name and values and lives just for this
    // call. Nothing is cached: each call runs the function again.
    return definition_->output(CIFilterArguments(definition_->name, values_));
}

} // namespace kavio::CocoaLibMod
