// ArchiveService: the registry of archivable classes and the type-name text
// form of archived objects ("<full type name>:<archive text>").
//
// Every class that can come back from an archive is registered at start-up by
// the subsystem that owns it: its class number (the record type code of the
// numbered classes, 1000..1004, 1006, 2000, 2002, 2003 and 2005..2008, or
// 32767 for classes stored by type name), its stable full type name, and a
// factory that makes a fresh instance with default state and does no file or
// network I/O. Reading an archive makes objects only through this registry:
// nothing in a file's content can make any other class.
#pragma once

#include "runtime/Object.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace kavio::ArchiveService {

// The record type code of objects stored in the type-name text form.
constexpr int kTypeNameClassNumber = 32767;

using Factory = std::function<std::shared_ptr<Object>()>;
// True when the object is an instance of the class or of a subclass.
using InstanceTest = std::function<bool(const Object&)>;

// Registers a class. The factory's objects must implement Archivable.
// Registering the same number and name again replaces the factory. Raises
// InvalidArgumentException for a number other than 1000..1004, 1006, 2000,
// 2002, 2003, 2005..2008 and 32767, an empty name or one holding ":", a name already registered under
// another number, or a class number already taken by another name.
// Thread-safe.
void RegisterClass(int classNumber, const QString& fullTypeName, Factory factory);
// As above; `isInstance` also lets unregistered subclasses of a numbered
// class be written under its number (they come back as the base class).
void RegisterClass(int classNumber, const QString& fullTypeName, Factory factory, InstanceTest isInstance);

// Registers T (an Object and Archivable with a default constructor).
template <class T>
void RegisterClass(int classNumber, const QString& fullTypeName) {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Archivable, T>,
                  "an archivable class derives from Object and Archivable");
    RegisterClass(
        classNumber, fullTypeName, [] { return std::shared_ptr<Object>(std::make_shared<T>()); },
        [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

// True when a class of that full type name is registered.
bool IsRegistered(const QString& fullTypeName);

// The type-name text form: full type name + ":" + the object's Archive().
// Raises TypeMismatchException when the object is not Archivable, and
// InvalidArgumentException when its type name is empty or holds ":".
QByteArray ArchiveObj(const Object& object);

// A new object of the named class with its state restored from the archive
// text; nullptr when the text has no ":" or names no registered class (a log
// line says which). Raises TypeMismatchException when the registered factory
// gives no Archivable object; exceptions of InitWithArchive pass through.
ObjectRef ObjByArchive(const QByteArray& text);

// A fresh instance of the registered class of that name (state not restored).
// A name holding "." is matched against full type names, any other name
// against the last part of them; letter case is ignored. nullptr and a log
// line under "ArchiveService.NewObject" when none matches.
ObjectRef NewObjectByTypeName(const QString& typeName);

// NewObjectByTypeName with constructor arguments. Registered classes are
// made without arguments, so any argument gives nullptr.
ObjectRef NewObject(const QString& typeName, const std::vector<Variant>& arguments);

} // namespace kavio::ArchiveService
