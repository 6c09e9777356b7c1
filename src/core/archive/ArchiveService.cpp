/*
 * Keeps the process-wide table of the classes an archive may create, and uses it to turn objects
 * into text and numbers and back. Registration checks number, name and factory before an entry
 * goes in; lookups go by number, full name or short name and hand out copies, so factories and
 * instance tests run with no registry lock held. Reading makes a fresh object from a factory and
 * then lets it restore itself from the archive text. The class-number functions of
 * DictionaryServices are defined here too, because they need the same table.
 */
#include "core/archive/ArchiveService.h"

#include "core/archive/ArchiveLog.h"
#include "core/archive/DictionaryServices.h"
#include "core/archive/WritePath.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <iterator>
#include <shared_mutex>

namespace kavio {

namespace {

struct ClassEntry {
    int number = 0;
    QString name;      // full type name
    QString shortName; // the part after the last "."
    ArchiveService::Factory factory;
    ArchiveService::InstanceTest isInstance;
};

// The numbered classes are tested in this order when an object's own type
// name is not registered, so that subclasses come before their bases.
constexpr int kSubclassTestOrder[] = {1004, 1003, 1002, 1001, 1000, 1006, 2000,
                                      2002, 2003, 2005, 2006, 2007, 2008};

class Registry {
public:
    static Registry& Instance() {
        static Registry registry;
        return registry;
    }

    // The first entry that matches by name or number decides. Names compare without letter case:
    // after "A.B" as 1000, "a.b" as 1000 replaces the entry, "a.b" as 1001 raises, and "C.D" as
    // 1000 raises. kTypeNameClassNumber is exempt from the number test because many classes share
    // it. A throw leaves the table as it was.
    void Add(ClassEntry entry) {
        std::unique_lock lock(mutex_);
        for (auto& e : entries_) {
            const bool sameName = SameName(e.name, entry.name);
            const bool sameNumber = e.number == entry.number && entry.number != ArchiveService::kTypeNameClassNumber;
            if (sameName && e.number == entry.number) {
                e = std::move(entry);
                return;
            }
            if (sameName) {
                throw InvalidArgumentException(QStringLiteral("ArchiveService: %1 is already registered as class %2")
                                                   .arg(e.name)
                                                   .arg(e.number));
            }
            if (sameNumber) {
                throw InvalidArgumentException(QStringLiteral("ArchiveService: class number %1 is already taken by %2")
                                                   .arg(e.number)
                                                   .arg(e.name));
            }
        }
        entries_.push_back(std::move(entry));
    }

    // Returns a copy, so the caller can use the entry after the lock is gone, even if the class is
    // registered again meanwhile.
    std::optional<ClassEntry> ByNumber(int number) const {
        std::shared_lock lock(mutex_);
        for (const auto& e : entries_) {
            if (e.number == number) return e;
        }
        return std::nullopt;
    }

    std::optional<ClassEntry> ByFullName(const QString& name) const {
        std::shared_lock lock(mutex_);
        for (const auto& e : entries_) {
            if (SameName(e.name, name)) return e;
        }
        return std::nullopt;
    }

    // A name with "." matches full names, any other name the short ones.
    std::optional<ClassEntry> ByName(const QString& name) const {
        if (name.isEmpty()) return std::nullopt;
        const bool dotted = name.contains(QLatin1Char('.'));
        std::shared_lock lock(mutex_);
        // Short names need not be unique, and the entry registered first wins: with "X.Item" and
        // then "Y.Item" in the table, "item" finds "X.Item". Only the dotted form reaches the
        // second one.
        for (const auto& e : entries_) {
            if (SameName(dotted ? e.name : e.shortName, name)) return e;
        }
        return std::nullopt;
    }

    std::vector<ClassEntry> Numbered() const {
        std::vector<ClassEntry> out;
        std::shared_lock lock(mutex_);
        for (const auto& e : entries_) {
            if (e.number != ArchiveService::kTypeNameClassNumber) out.push_back(e);
        }
        return out;
    }

    static bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

private:
    mutable std::shared_mutex mutex_;
    std::vector<ClassEntry> entries_;
};

// The numbers that name a class. 1005, 2001 and 2004 belong to no class:
// records of those numbers always read as Nil.
bool IsRegistrableNumber(int n) {
    return std::find(std::begin(kSubclassTestOrder), std::end(kSubclassTestOrder), n) != std::end(kSubclassTestOrder) ||
           n == ArchiveService::kTypeNameClassNumber;
}

// Numbers for which GetObjectByClassID returns null without a log line. 2004 is not among them, so
// a record of that number is logged.
bool IsSilentNumber(int n) {
    return n == 1005 || n == 1100 || n == 1110 || n == 2001 || n == ArchiveService::kTypeNameClassNumber;
}

} // namespace

namespace ArchiveService {

void RegisterClass(int classNumber, const QString& fullTypeName, Factory factory) {
    RegisterClass(classNumber, fullTypeName, std::move(factory), nullptr);
}

void RegisterClass(int classNumber, const QString& fullTypeName, Factory factory, InstanceTest isInstance) {
    if (!IsRegistrableNumber(classNumber)) {
        throw InvalidArgumentException(QStringLiteral("ArchiveService: class number %1 is not allowed").arg(classNumber));
    }
    // ":" ends the type name in the text form, so a name holding one could not be split off again.
    // A trailing "." would leave the short name empty.
    if (fullTypeName.isEmpty() || fullTypeName.contains(QLatin1Char(':')) || fullTypeName.endsWith(QLatin1Char('.'))) {
        throw InvalidArgumentException(QStringLiteral("ArchiveService: bad type name \"%1\"").arg(fullTypeName));
    }
    if (!factory) throw InvalidArgumentException(QStringLiteral("ArchiveService: no factory for %1").arg(fullTypeName));
    ClassEntry e;
    e.number = classNumber;
    e.name = fullTypeName;
    // "X.Y.Item" gives "Item". Without a "." lastIndexOf returns -1, so mid(0) keeps the whole
    // name.
    e.shortName = fullTypeName.mid(fullTypeName.lastIndexOf(QLatin1Char('.')) + 1);
    e.factory = std::move(factory);
    e.isInstance = std::move(isInstance);
    Registry::Instance().Add(std::move(e));
}

bool IsRegistered(const QString& fullTypeName) {
    return Registry::Instance().ByFullName(fullTypeName).has_value();
}

QByteArray ArchiveObj(const Object& object) {
    const auto* archivable = dynamic_cast<const Archivable*>(&object);
    if (!archivable) {
        throw TypeMismatchException(QStringLiteral("ArchiveService.ArchiveObj: %1 is not archivable").arg(object.FullTypeName()));
    }
    const QString name = object.FullTypeName();
    if (name.isEmpty() || name.contains(QLatin1Char(':'))) {
        throw InvalidArgumentException(QStringLiteral("ArchiveService.ArchiveObj: bad type name \"%1\"").arg(name));
    }
    // An object that reaches itself again through its own Archive() would recurse without end. The
    // check must come before the Scope below, which puts this object on the path and would make
    // the check fail for every object.
    if (ArchiveWritePath::Contains(&object)) {
        throw InvalidArgumentException(QStringLiteral("ArchiveService.ArchiveObj: %1 archived inside itself").arg(name));
    }
    ArchiveWritePath::Scope onPath(&object);
    return name.toUtf8() + ':' + archivable->Archive();
}

ObjectRef NewObjectByTypeName(const QString& typeName) {
    const auto entry = Registry::Instance().ByName(typeName);
    if (!entry) {
        ArchiveLog::LogError(QStringLiteral("ArchiveService.NewObject"),
                             QStringLiteral("fail to create object: can't find Class for Name=") + typeName);
        return nullptr;
    }
    // Only a RuntimeException from the factory becomes a log line and null; other exceptions pass
    // through to the caller.
    try {
        return entry->factory();
    } catch (const RuntimeException& e) {
        ArchiveLog::LogError(QStringLiteral("ArchiveService.NewObject"), QStringLiteral("Exception:") + e.FullTypeName() +
                                                                             QLatin1Char(';') + e.Message());
        return nullptr;
    }
}

ObjectRef NewObject(const QString& typeName, const std::vector<Variant>& arguments) {
    if (!arguments.empty()) return nullptr;
    return NewObjectByTypeName(typeName);
}

ObjectRef ObjByArchive(const QByteArray& text) {
    // The first ":" is the separator and later ones belong to the archive: "X.Item:a:b" gives the
    // name "X.Item" and the archive "a:b".
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        ArchiveLog::LogError(QStringLiteral("ArchiveService.ObjByArchive"), QStringLiteral("no type name in the archive text"));
        return nullptr;
    }
    const QString name = QString::fromUtf8(text.constData(), colon);
    ObjectRef object = NewObjectByTypeName(name);
    if (!object) return nullptr;
    auto* archivable = dynamic_cast<Archivable*>(object.get());
    if (!archivable) {
        throw TypeMismatchException(QStringLiteral("ArchiveService.ObjByArchive: %1 is not archivable").arg(name));
    }
    archivable->InitWithArchive(text.mid(colon + 1));
    return object;
}

} // namespace ArchiveService

namespace DictionaryServices {

// Chooses the record type for an object: 0 when it is not archivable, else the number registered
// under its exact type name, else the first numbered class whose instance test accepts it, else
// the by-name number. The order of kSubclassTestOrder decides, not the order of registration: an
// object accepted by the tests of both 1000 and 1004 gets 1004. Entries registered without an
// instance test are passed over here.
int GetClassIDByObject(const Object& object) {
    if (!dynamic_cast<const Archivable*>(&object)) return 0;
    if (const auto entry = Registry::Instance().ByFullName(object.FullTypeName())) return entry->number;
    const auto numbered = Registry::Instance().Numbered();
    for (const int number : kSubclassTestOrder) {
        for (const auto& e : numbered) {
            if (e.number == number && e.isInstance && e.isInstance(object)) return number;
        }
    }
    return ArchiveService::kTypeNameClassNumber;
}

ObjectRef GetObjectByClassID(int classNumber) {
    // The by-name number is shared by many classes, so looking it up would give an arbitrary one;
    // such objects are made by ObjByArchive from the name in their text.
    const auto entry =
        classNumber == ArchiveService::kTypeNameClassNumber ? std::nullopt : Registry::Instance().ByNumber(classNumber);
    if (!entry) {
        if (!IsSilentNumber(classNumber)) {
            ArchiveLog::LogError(QStringLiteral("DictServices"),
                                 QStringLiteral("fail to create object: can't find Class for ID=") + QString::number(classNumber));
        }
        return nullptr;
    }
    // Unlike in NewObjectByTypeName, an exception from the factory is not caught here and reaches
    // the caller.
    ObjectRef object = entry->factory();
    if (!object || !dynamic_cast<Archivable*>(object.get())) {
        ArchiveLog::LogError(QStringLiteral("DictServices"),
                             QStringLiteral("fail to create object: no archivable object for ID=") + QString::number(classNumber));
        return nullptr;
    }
    return object;
}

} // namespace DictionaryServices

} // namespace kavio
