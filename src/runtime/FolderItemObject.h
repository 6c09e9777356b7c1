// FolderItemObject: a file item where an object is wanted: inside a Variant,
// as the parameter and the result that a task hands to the next task of its
// group ("the parameter holds an object that is a file item").
//
// Immutable once made; shared freely between threads.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Object.h"
#include "runtime/Variant.h"

namespace kavio {

class FolderItemObject : public Object {
public:
    explicit FolderItemObject(FolderItem item) : item_(std::move(item)) {}
    QString FullTypeName() const override { return QStringLiteral("FolderItem"); }
    const FolderItem& Item() const { return item_; }

    // A Variant holding the item; Nil for the nil item.
    static Variant ToVariant(const FolderItem& item);
    // The item a Variant holds; nil when it holds no file item.
    static FolderItem FromVariant(const Variant& value);

private:
    FolderItem item_;
};

} // namespace kavio
