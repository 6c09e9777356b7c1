/*
 * Serves theme properties by name from a cache held for each package path. A typed getter calls
 * Prop, which first drops values of an outdated theme, then looks in PropDic, and only on a miss
 * asks KavioStyleMng; the getter then converts the variant or falls back to an empty value. The
 * table of style objects and the caches have no lock.
 */
#include "style/KavioStyle.h"

#include "runtime/RuntimeException.h"
#include "style/KavioStyleMng.h"

#include <map>

namespace kavio {

namespace {

// Every style object ever made, by case-folded package path.
std::map<QString, KavioStyleRef>& Instances() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised. Entries are not removed, which keeps each style alive to the end of the run.
    static std::map<QString, KavioStyleRef> instances;
    return instances;
}

// Gives the fallback for Nil and for a conversion that raises RuntimeException; other exceptions
// pass through.
template <class T, class F>
T Converted(const Variant& value, T empty, F convert) {
    if (value.IsNil()) return empty;
    try {
        return convert(value);
    } catch (const RuntimeException&) {
        return empty;
    }
}

} // namespace

KavioStyleRef KavioStyle::StyleForPackage(const QString& packagePath) {
    auto& instances = Instances();
    // Only the key is folded. After a first request for "App/Button", "app/button" finds the same
    // object, which goes on using "App/Button" for its lookups.
    const QString key = packagePath.toCaseFolded();
    auto it = instances.find(key);
    if (it != instances.end()) return it->second;
    // The constructor is protected, so std::make_shared could not call it.
    KavioStyleRef style(new KavioStyle(packagePath));
    instances.emplace(key, style);
    return style;
}

KavioStyle::KavioStyle(const QString& packagePath)
    : StyleName(KavioStyleMng::GetStyleName()),
      PropDic(Dictionary::Create()),
      PackageName_(packagePath),
      StyleSerial_(KavioStyleMng::GetStyleSerial()) {}

void KavioStyle::BringUpToDate() {
    const QString current = KavioStyleMng::GetStyleName();
    const uint64_t serial = KavioStyleMng::GetStyleSerial();
    // The name alone would miss a theme loaded again under the same name; the serial shows that
    // case.
    if (StyleName.compare(current, Qt::CaseInsensitive) != 0 || StyleSerial_ != serial) {
        PropDic->RemoveAll();
        StyleName = current;
        StyleSerial_ = serial;
    }
}

// The type matters only on a miss, since a cached value is returned whatever its kind. Nil is not
// stored, so a property the theme lacks is looked up again on every request.
Variant KavioStyle::Prop(const QString& name, int type) {
    BringUpToDate();
    if (PropDic->HasKey(name)) return PropDic->Value(name);
    Variant value = KavioStyleMng::GetProp(PackageName_, name, type);
    if (!value.IsNil()) PropDic->SetValue(name, value);
    return value;
}

QString KavioStyle::PropString(const QString& name) {
    return Converted(Prop(name, KavioStyleMng::TypeString), QString(),
                     [](const Variant& v) { return v.StringValue(); });
}

int64_t KavioStyle::PropInteger(const QString& name) {
    return Converted(Prop(name, KavioStyleMng::TypeInteger), int64_t(0),
                     [](const Variant& v) { return v.IntegerValue(); });
}

double KavioStyle::PropDouble(const QString& name) {
    return Converted(Prop(name, KavioStyleMng::TypeDouble), 0.0, [](const Variant& v) { return v.DoubleValue(); });
}

bool KavioStyle::PropBoolean(const QString& name) {
    return Converted(Prop(name, KavioStyleMng::TypeBoolean), false,
                     [](const Variant& v) { return v.BooleanValue(); });
}

Color KavioStyle::PropColor(const QString& name) {
    const Variant value = Prop(name, KavioStyleMng::TypeColor);
    // A colour is opaque black unless the theme gives one; an object cached
    // under the name (a picture) has no colour.
    if (value.VarType() == Variant::TypeObject) return Color{0, 0, 0, 255};
    return Converted(value, Color{0, 0, 0, 255}, [](const Variant& v) { return v.ColorValue(); });
}

Picture KavioStyle::PropImg(const QString& name) {
    const Variant value = Prop(name, KavioStyleMng::TypePicture);
    // Text or numbers cached under this name stop at IsObject, and ObjectAs sorts out objects of
    // another class. The pattern and template getters work the same way.
    return value.IsObject() ? value.ObjectAs<PictureObject>() : nullptr;
}

ImagePattRef KavioStyle::PropImgPatt(const QString& name) {
    const Variant value = Prop(name, KavioStyleMng::TypePattern);
    return value.IsObject() ? value.ObjectAs<ImagePatt>() : nullptr;
}

ImageTemplateRef KavioStyle::PropImgTemplate(const QString& name) {
    const Variant value = Prop(name, KavioStyleMng::TypeTemplate);
    return value.IsObject() ? value.ObjectAs<ImageTemplate>() : nullptr;
}

QString KavioStyle::GetStyleName() {
    BringUpToDate();
    return StyleName;
}

uint64_t KavioStyle::GetStyleSerial() {
    BringUpToDate();
    return StyleSerial_;
}

} // namespace kavio
