// Base of every object that a Variant can hold by reference.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <memory>

namespace kavio {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // The dotted full type name, module path included ("ErrMng.KavioException",
    // "ViewerWindowStatus"). Archives and tagged dictionaries store it.
    virtual QString FullTypeName() const = 0;
};

using ObjectRef = std::shared_ptr<Object>;

// Objects that can be stored: Archive() returns the object's state as a byte
// string, InitWithArchive() restores it into a fresh object.
class Archivable {
public:
    virtual ~Archivable() = default;
    virtual QByteArray Archive() const = 0;
    virtual void InitWithArchive(const QByteArray& archive) = 0;
};

} // namespace kavio
