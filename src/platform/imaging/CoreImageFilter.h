// Filters by their Core Image names ("CIGaussianBlur") with typed inputs by
// their input keys ("inputImage", "inputRadius"). The registry holds one
// definition per name: its inputs with their kinds and default values and
// the function that makes the output image. The filters themselves register
// their definitions; this layer answers names, checks and carries inputs,
// and asks the definition for the output.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "platform/imaging/CoreImage.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kavio::CocoaLibMod {

// One input value: a number, a text, a vector, a colour, an image or an
// affine transform; or nothing.
class CIValue {
public:
    enum class Kind { Nil, Number, String, Vector, Color, Image, Transform };

    CIValue() = default;
    CIValue(const NSNumber& number) : v_(number) {}
    CIValue(double number) : v_(NSNumber::numberWithDouble(number)) {}
    CIValue(const NSString& text) : v_(text) {}
    CIValue(const CIVector& vector) : v_(vector) {}
    CIValue(const CIColor& color) : v_(color) {}
    // A null image is nothing.
    CIValue(CIImageRef image);
    CIValue(const NSAffinTransform& transform) : v_(transform) {}

    Kind kind() const { return Kind(v_.index()); }
    bool IsNil() const { return kind() == Kind::Nil; }

    // The value as its kind; TypeMismatchException for another kind.
    NSNumber AsNumber() const;
    NSString AsString() const;
    CIVector AsVector() const;
    CIColor AsColor() const;
    CIImageRef AsImage() const; // nullptr for nothing
    NSAffinTransform AsTransform() const;

    // "number", "text", "vector", ...
    static QString KindName(Kind kind);

private:
    // Alternatives in the order of Kind.
    std::variant<std::monostate, NSNumber, NSString, CIVector, CIColor, CIImageRef, NSAffinTransform> v_;
};

struct CIFilterInput {
    QString key;               // "inputRadius"
    CIValue::Kind kind = CIValue::Kind::Number;
    CIValue defaultValue;      // nothing: no default (setDefaults leaves the input alone)
    // A length or a place in the input's pixels (a radius, a cell size, a
    // centre): on the input scaled by s, the input scaled by s gives the
    // result scaled by s. Shares, angles, counts and strengths are not.
    bool scalesWithImage = false;
};

// The inputs a filter's output is made from. The typed getters raise
// NilObjectException for an input that holds nothing (images excepted: they
// give nullptr) and InvalidArgumentException for a key the filter lacks.
class CIFilterArguments {
public:
    CIFilterArguments(const QString& filterName, const QHash<QString, CIValue>& values)
        : filterName_(filterName), values_(values) {}

    const CIValue& Value(const QString& key) const;
    double Number(const QString& key) const;
    QString String(const QString& key) const;
    CIVector Vector(const QString& key) const;
    CIColor Color(const QString& key) const;
    CIImageRef Image(const QString& key) const;
    NSAffinTransform Transform(const QString& key) const;

private:
    const CIValue& Required(const QString& key) const;
    const QString& filterName_;
    const QHash<QString, CIValue>& values_;
};

struct CIFilterDefinition {
    QString name;           // "CIGaussianBlur"
    QStringList categories; // "CICategoryBlur", ...
    std::vector<CIFilterInput> inputs;
    // The output image for the inputs as they are now, or nullptr when there
    // is none (no input image yet). The image must not refer to the
    // arguments after returning: the filter's inputs may change while the
    // image is still in use. Raising is allowed and reaches the caller.
    std::function<CIImageRef(const CIFilterArguments& arguments)> output;
};

// The registry holds the built-in filters (CIBuiltInFilters.h) from its first
// use on; tests and later code may add their own.
namespace CIFilterRegistry {
// Adds a definition. InvalidArgumentException when the name is empty or
// taken, the output function is missing, an input key is empty or given
// twice, an input kind is Nil, or a default is of another kind than its
// input. Safe from any thread.
void Register(CIFilterDefinition definition);
// Removes a definition; filters made from it keep working. False when the
// name was not registered.
bool Unregister(const QString& name);
// nullptr for a name nobody registered (names are exact, letter case counts).
std::shared_ptr<const CIFilterDefinition> Find(const QString& name);
// Every registered name, sorted.
QStringList FilterNames();
// The registered names listed under a category, sorted.
QStringList FilterNamesInCategory(const QString& category);
} // namespace CIFilterRegistry

class CIFilter;
using CIFilterRef = std::shared_ptr<CIFilter>;

// One filter with its current inputs. Used by one thread at a time.
class CIFilter {
public:
    // A new filter of a registered name, every input at its default.
    // Raises ZbCocoaUtil::CocoaException for a name nobody registered.
    static CIFilterRef filterWithName(const QString& name);
    static QStringList FilterNamesInCategory(const QString& category) {
        return CIFilterRegistry::FilterNamesInCategory(category);
    }

    QString name() const { return definition_->name; }
    // The input keys in the definition's order.
    QStringList inputKeys() const;
    // Those of them that scale with the input image (CIFilterInput).
    QStringList inputKeysScalingWithImage() const;

    // Every input that has a default goes back to it; the others (images)
    // keep their values.
    void setDefaults();
    // Sets an input. Nothing clears it. A key the filter lacks raises
    // InvalidArgumentException; a value of another kind than the input takes
    // raises TypeMismatchException; either way nothing changes.
    void setValueForKey(const CIValue& value, const QString& key);
    // An input's value, or for "outputImage" the output image (nothing when
    // there is none). A key the filter lacks raises InvalidArgumentException.
    CIValue valueForKey(const QString& key) const;
    // The output image for the current inputs; nullptr when there is none.
    CIImageRef outputImage() const;

private:
    explicit CIFilter(std::shared_ptr<const CIFilterDefinition> definition);
    const CIFilterInput& InputFor(const QString& key) const;

    std::shared_ptr<const CIFilterDefinition> definition_;
    QHash<QString, CIValue> values_;
};

} // namespace kavio::CocoaLibMod
