// ItemStatus: what one viewer tab shows at one step of its history (which
// folder or picture, and how), and ItemStatusProvider: the factory of new
// statuses of one kind. The folder tabs' ViewerStatus and the picture tabs'
// status implement them; histories and tab tables work through these
// interfaces only and never need to know the kind.
//
// Statuses are shared by reference: a caller that obtained a status may keep
// it and change it. Main thread only.
#pragma once

#include "runtime/Object.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <memory>

namespace kavio {

class ItemStatus;
using ItemStatusRef = std::shared_ptr<ItemStatus>;

// Every status is also Archivable: Archive gives the status as a byte
// string, InitWithArchive restores it, logging what it cannot read (it never
// raises).
class ItemStatus : public Object, public Archivable {
public:
    // A one-line text about the status for the developer log.
    virtual QString GetDebugString() const = 0;
    // The picture that stands for the tab; may be nullptr.
    virtual Picture GetThumbnail() const = 0;
    // Takes over display settings from `other`, the status that was current
    // when this one was made; nullptr or a status of another kind is ignored.
    virtual void InitAppearance(const ItemStatusRef& other) = 0;
    virtual void SetThumbnail(const Picture& picture) = 0;
    // Makes this status's display settings the shared defaults of its kind.
    virtual void ToDefault() = 0;
    // The name shown in tabs, window titles and menus.
    virtual QString GetDisplayName() const = 0;
    // An extra text shown after the name; empty when there is none.
    virtual QString GetInfoText() const = 0;
};

class ItemStatusProvider {
public:
    virtual ~ItemStatusProvider() = default;
    // A new status of the provider's kind in its default state (the kind's
    // shared defaults applied, nothing shown yet). Never nullptr.
    virtual ItemStatusRef NewStatus() const = 0;
};
using ItemStatusProviderRef = std::shared_ptr<const ItemStatusProvider>;

// The developer-log text of a history or a table:
// "[<kind> \r<list>:<items joined by \r,\r>\rIndex:<index>]" (\r: CR).
inline QString ItemStatusDebugText(const QString& kind, const QString& list, const QStringList& items, int64_t index) {
    const QString cr(QChar(13));
    return QLatin1Char('[') + kind + QLatin1Char(' ') + cr + list + QLatin1Char(':') +
           items.join(cr + QLatin1Char(',') + cr) + cr + QStringLiteral("Index:") + QString::number(index) +
           QLatin1Char(']');
}

} // namespace kavio
