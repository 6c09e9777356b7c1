// KavioStyle: the look properties of one package path in the current theme,
// typed and cached. There is one style object per package path for the whole
// run (StyleForPackage; paths match ignoring letter case). Before every
// answer the object compares the theme it cached under with the current one
// (name and load count of KavioStyleMng) and empties its cache when they
// differ, so a theme change, or the same theme edited and applied again,
// reaches it without any notification.
//
// Values are cached by property name alone: the first value found for a name
// serves every later request for it until the theme changes. A cached value
// of another kind than the one asked for converts as a variant converts
// (text, numbers, Boolean, colour); where that cannot be done, and for
// pictures, patterns and frames of the wrong kind, the answer is the empty
// one (empty text, 0, False, black, Nil), never an error in paint code.
//
// Main thread only.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>

namespace kavio {

class KavioStyle;
using KavioStyleRef = std::shared_ptr<KavioStyle>;

class KavioStyle {
public:
    virtual ~KavioStyle() = default;

    // The style object of the path, made on the first request.
    static KavioStyleRef StyleForPackage(const QString& packagePath);

    virtual QString PropString(const QString& name);
    virtual int64_t PropInteger(const QString& name);
    virtual double PropDouble(const QString& name);
    virtual bool PropBoolean(const QString& name);
    virtual Color PropColor(const QString& name);
    virtual Picture PropImg(const QString& name);
    virtual ImagePattRef PropImgPatt(const QString& name);
    virtual ImageTemplateRef PropImgTemplate(const QString& name);
    // The theme the cache belongs to, after bringing the cache up to date.
    virtual QString GetStyleName();
    // The load count of the theme the cache belongs to (see KavioStyleMng).
    uint64_t GetStyleSerial();

    QString PackageName() const { return PackageName_; }

protected:
    explicit KavioStyle(const QString& packagePath);
    // The cached value of the name, else the lookup's answer (cached unless Nil).
    virtual Variant Prop(const QString& name, int type);

    QString StyleName;
    DictionaryRef PropDic;

private:
    void BringUpToDate();

    QString PackageName_;
    uint64_t StyleSerial_ = 0;
};

} // namespace kavio
