// DictionaryServices: the binary archive of values and dictionaries.
//
// A record is a 6-byte header (UInt32 total length, headers included; UInt16
// type code) and a payload, little-endian:
//   2 Integer (int64, 14 bytes)      5 Double (14)      8 String (6+n: its
//       bytes as they are, text as UTF-8; read back byte for byte, so an
//       archive nested in a String comes back unchanged)
//   11 Boolean (7)                   16 Colour (r g b a, 10)
//   900 Dictionary: a body of key record + value record pairs, in the
//       dictionary's order; keys are Integer, Double or String records
//   1000..1006, 2000..2008 an object of a numbered class: its Archive() bytes
//   32767 any other archivable object in ArchiveService's type-name form.
// A complete archive of a dictionary is one 900 record.
//
// Tagged dictionaries carry one marker entry set to True: "class:" + an
// object's full type name, or "sig:" + a word.
//
// Reading checks every length and bounds the nesting (kMaxNesting dictionary
// levels, objects' own archives included); malformed input raises
// OutOfBoundsException. Writing drops, with a log line, what could not be read
// back: unsupported values and keys, a dictionary inside itself, and nesting
// deeper than the reader accepts.
#pragma once

#include "runtime/Object.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::DictionaryServices {

// Record type codes.
constexpr int kTypeInteger = 2;
constexpr int kTypeDouble = 5;
constexpr int kTypeString = 8;
constexpr int kTypeBoolean = 11;
constexpr int kTypeColor = 16;
constexpr int kTypeDictionary = 900;
constexpr int kTypeObjectByName = 32767;

// The deepest nesting of dictionary bodies the writer writes and the reader
// reads (the top-level dictionary is level 1).
constexpr int kMaxNesting = 100;

// The dictionary's type-900 record; empty for nullptr.
QByteArray Dictionary_Description(const DictionaryRef& dictionary);
QByteArray Description(const DictionaryRef& dictionary);
// One record for a value; empty when the value is not stored (Nil and other
// unsupported kinds are logged, objects that are not Archivable are not).
QByteArray ArchiveAParm(const Variant& value);

// Reads a complete archive: empty bytes give an empty dictionary, a first
// record of another type than 900 gives nullptr, bytes after the first
// record are ignored. Raises OutOfBoundsException on malformed input.
DictionaryRef Dictionary_InitDictWithArchive(const QByteArray& archive);
DictionaryRef CreateWithDescription(const QByteArray& archive);
// The same, except that an object whose restore raises (its InitWithArchive,
// or the making of its class) costs only its own entry: the entry is left out
// with an error line under "DictServices" and the rest is read. For stores of
// many unrelated settings, where one bad entry must not lose the others.
DictionaryRef Dictionary_InitDictSkippingBadObjects(const QByteArray& archive);
// Reads a dictionary body (the payload of a 900 record) into a Variant
// holding a new Dictionary.
Variant InitAParmWithArchive(const QByteArray& body);

// The value under the key, else the default. Raises NilObjectException for a
// nullptr dictionary.
Variant GetValue(const DictionaryRef& dictionary, const Variant& key, const Variant& defaultValue);

// Tagged dictionaries.
DictionaryRef CreateSignedDict(const Object& object);
DictionaryRef CreateSignedDict(const QString& word);
// True when the marker key is present (its value is not looked at). Raise
// NilObjectException for a nullptr dictionary.
bool CheckSignedDict(const DictionaryRef& dictionary, const Object& object);
bool CheckSignedDict(const DictionaryRef& dictionary, const QString& word);
// Reads a complete archive and requires the object's "class:" marker in it:
// nullptr when the archive is not a dictionary record, TypeMismatchException
// when the marker is missing (the empty archive included).
DictionaryRef InitSignedDictWithArchive(const Object& object, const QByteArray& archive);

// The record type code of an archivable object: its registered class number,
// 32767 for any other archivable object, 0 for an object that is not
// Archivable.
int GetClassIDByObject(const Object& object);
// A fresh object of the numbered class (state not restored). nullptr for
// numbers with no class: silently for 1005, 1100, 1110, 2001 and 32767 when
// they are not registered, with a log line for any other.
ObjectRef GetObjectByClassID(int classNumber);

} // namespace kavio::DictionaryServices
