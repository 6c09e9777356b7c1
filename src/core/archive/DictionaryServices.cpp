/*
 * Writes dictionaries as nested binary records and reads them back. A record is a length, a type
 * and a payload; a dictionary's payload is a run of key and value records in turn. Writing goes
 * down through Dictionary_Description and ArchiveAParm, which answer with empty bytes for what
 * they do not store, and a per-thread path of the items being written stops cycles and excessive
 * depth. Reading goes from ReadArchive to ReadBody, which calls itself through ReadValue for
 * nested dictionaries, checks each length before using it and counts its own depth per thread.
 */
#include "core/archive/DictionaryServices.h"

#include "core/archive/ArchiveLog.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/StreamMemoryBlock.h"
#include "core/archive/WritePath.h"
#include "runtime/RuntimeException.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kavio::DictionaryServices {

using MemoryUtil::StreamMemoryBlock;

namespace {

// Four bytes of length and two of type. The length counts the header too, so an integer record is
// 6 + 8 = 14 bytes long.
constexpr int64_t kHeaderSize = 6;
const QString kSenderArchiveParam = QStringLiteral("DictionaryService:ArchiveAParam");
const QString kSenderDescription = QStringLiteral("DictionaryService:Dictionary_Description");

// Dictionary bodies this thread is reading right now, objects' own archives
// included.
thread_local int tReadDepth = 0;

// Holds one level of nesting for as long as a body is being read. The test comes before the
// increment because a constructor that throws gets no destructor call, so the count stays right
// after a refusal.
class ReadLevel {
public:
    ReadLevel() {
        if (tReadDepth >= kMaxNesting) {
            throw OutOfBoundsException(
                QStringLiteral("Archive: dictionaries nested deeper than %1 levels").arg(kMaxNesting));
        }
        ++tReadDepth;
    }
    ~ReadLevel() { --tReadDepth; }
    ReadLevel(const ReadLevel&) = delete;
    ReadLevel& operator=(const ReadLevel&) = delete;
};

// Puts the header before the payload: 3 payload bytes give a record of length 9. The length field
// has 32 bits, so a longer record is refused rather than written with a wrapped length.
QByteArray Record(int type, const QByteArray& payload) {
    const int64_t length = kHeaderSize + payload.size();
    if (length > int64_t(UINT32_MAX)) {
        throw OutOfBoundsException(QStringLiteral("Archive: a record of %1 bytes is too long").arg(length));
    }
    StreamMemoryBlock s(length);
    s.WriteUInt32Value(length);
    s.WriteUInt16Value(type);
    s.WriteBytesValue(payload);
    return s.Data();
}

struct Header {
    int type = 0;
    int64_t payload = 0; // payload length
};

// Reads a record header and checks that the payload lies inside the stream.
Header ReadHeader(StreamMemoryBlock& s) {
    if (s.Remaining() < kHeaderSize) {
        throw OutOfBoundsException(QStringLiteral("Archive: a record header is cut off at byte %1 of %2")
                                       .arg(s.Position())
                                       .arg(s.Size()));
    }
    const int64_t at = s.Position();
    const int64_t length = s.ReadUInt32Value();
    Header h;
    h.type = int(s.ReadUInt16Value());
    // A shorter length would make the payload negative, and a negative size would pass the test
    // against the remaining bytes below.
    if (length < kHeaderSize) {
        throw OutOfBoundsException(
            QStringLiteral("Archive: the record at byte %1 has the length %2, shorter than its header").arg(at).arg(length));
    }
    h.payload = length - kHeaderSize;
    // The header has been consumed by now, so only the payload is compared. In a 20-byte stream, a
    // record at byte 0 with the length 30 has a payload of 24, more than the 14 bytes left, and
    // raises.
    if (h.payload > s.Remaining()) {
        throw OutOfBoundsException(QStringLiteral("Archive: the record at byte %1 (%2 bytes) runs past the end (%3)")
                                       .arg(at)
                                       .arg(length)
                                       .arg(s.Size()));
    }
    return h;
}

// Fixed-width values must fill their payload exactly. Otherwise the read would stop short of the
// next record's header or run into it, and everything after would be misread.
void RequirePayload(const Header& h, int64_t width) {
    if (h.payload != width) {
        throw OutOfBoundsException(QStringLiteral("Archive: a record of type %1 has %2 payload bytes, not %3")
                                       .arg(h.type)
                                       .arg(h.payload)
                                       .arg(width));
    }
}

// What a reader does with an object whose restore raises: pass the
// exception on (the whole archive fails), or drop that entry with a log line.
enum class BadObjects { Raise, Skip };

DictionaryRef ReadBody(StreamMemoryBlock& s, BadObjects badObjects);

// Accepts the same three kinds that IsKeyKind lets the writer store. Any other type raises even
// with BadObjects::Skip, which covers only the restoring of objects.
Variant ReadKey(StreamMemoryBlock& s) {
    const Header h = ReadHeader(s);
    switch (h.type) {
    case kTypeInteger: RequirePayload(h, 8); return Variant(s.ReadInt64Value());
    case kTypeDouble: RequirePayload(h, 8); return Variant(s.ReadDoubleValue());
    case kTypeString: return Variant::FromBytes(s.ReadBytesValue(h.payload));
    }
    throw OutOfBoundsException(QStringLiteral("Archive: a key record of type %1 is not supported").arg(h.type));
}

Variant ReadObject(int type, const QByteArray& text) {
    if (type == kTypeObjectByName) return Variant(ArchiveService::ObjByArchive(text));
    // A code without a class is skipped by its length and leaves Nil.
    ObjectRef object = GetObjectByClassID(type);
    if (!object) return Variant();
    // The reference cast cannot fail here, since GetObjectByClassID returns null for an object
    // that is not Archivable.
    dynamic_cast<Archivable&>(*object).InitWithArchive(text);
    return Variant(object);
}

// The value record at the stream's position. With BadObjects::Skip an object
// whose restore raises gives no value (nullopt): the record itself lies
// inside its checked length, so the rest of the body reads on.
std::optional<Variant> ReadValue(StreamMemoryBlock& s, const Variant& key, BadObjects badObjects) {
    const Header h = ReadHeader(s);
    switch (h.type) {
    case kTypeInteger: RequirePayload(h, 8); return Variant(s.ReadInt64Value());
    case kTypeDouble: RequirePayload(h, 8); return Variant(s.ReadDoubleValue());
    case kTypeString: return Variant::FromBytes(s.ReadBytesValue(h.payload));
    case kTypeBoolean: RequirePayload(h, 1); return Variant(s.ReadBooleanValue());
    case kTypeColor: RequirePayload(h, 4); return Variant(s.ReadColorValue());
    case kTypeDictionary: {
        // The nested body gets a stream of its own, so its records cannot reach past this payload
        // into the parent's. Its structural errors still raise under BadObjects::Skip; only object
        // restores inside it are skipped.
        StreamMemoryBlock body = s.ReadSubBlock(h.payload);
        return Variant(ReadBody(body, badObjects));
    }
    }
    // The whole payload is taken before the restore starts, so the stream already stands at the
    // next record whatever the object does with its bytes.
    const QByteArray text = s.ReadBytesValue(h.payload);
    if (badObjects == BadObjects::Raise) return ReadObject(h.type, text);
    try {
        return ReadObject(h.type, text);
    } catch (const std::exception& e) {
        const auto* re = dynamic_cast<const RuntimeException*>(&e);
        ArchiveLog::LogError(QStringLiteral("DictServices"),
                             QStringLiteral("entry skipped: the object under the key \"%1\" (class %2) cannot be restored: %3")
                                 .arg(key.StringValue())
                                 .arg(h.type)
                                 .arg(re ? re->FullTypeName() + QLatin1Char(';') + re->Message()
                                         : QString::fromLocal8Bit(e.what())));
        return std::nullopt;
    }
}

// Reads key and value in turn until the block is used up. A value of nullopt drops the pair,
// whereas a Nil value, as from a class number without a class, is stored under its key.
DictionaryRef ReadBody(StreamMemoryBlock& s, BadObjects badObjects) {
    ReadLevel level;
    auto dictionary = Dictionary::Create();
    while (s.Position() < s.Size()) {
        const Variant key = ReadKey(s);
        const std::optional<Variant> value = ReadValue(s, key, badObjects);
        if (value) dictionary->SetValue(key, *value);
    }
    return dictionary;
}

// Must stay in step with ReadKey: a key of another kind would be written without trouble and then
// make the whole archive unreadable.
bool IsKeyKind(int varType) {
    return varType == Variant::TypeInteger || varType == Variant::TypeDouble || varType == Variant::TypeString;
}

// The two prefixes keep class names and free words apart: an object of type "X.Item" gives
// "class:X.Item", the word "X.Item" gives "sig:X.Item".
QString Marker(const Object& object) { return QStringLiteral("class:") + object.FullTypeName(); }
QString Marker(const QString& word) { return QStringLiteral("sig:") + word; }

} // namespace

// Makes one complete record for a value. Empty bytes mean "not stored", which cannot be mistaken
// for a record because even an empty string yields the 6 header bytes. The literal lengths are the
// header plus the fixed width: 14 = 6 + 8, 7 = 6 + 1 and 10 = 6 + 4, and they must match what
// RequirePayload expects on reading.
QByteArray ArchiveAParm(const Variant& value) {
    const int type = value.VarType();
    switch (type) {
    case Variant::TypeString: return Record(kTypeString, value.ToBytes());
    case Variant::TypeInteger: {
        StreamMemoryBlock s(14);
        s.WriteUInt32Value(14);
        s.WriteUInt16Value(kTypeInteger);
        s.WriteInt64Value(value.IntegerValue());
        return s.Data();
    }
    case Variant::TypeDouble: {
        StreamMemoryBlock s(14);
        s.WriteUInt32Value(14);
        s.WriteUInt16Value(kTypeDouble);
        s.WriteDoubleValue(value.DoubleValue());
        return s.Data();
    }
    case Variant::TypeBoolean: {
        StreamMemoryBlock s(7);
        s.WriteUInt32Value(7);
        s.WriteUInt16Value(kTypeBoolean);
        s.WriteBooleanValue(value.BooleanValue());
        return s.Data();
    }
    case Variant::TypeColor: {
        StreamMemoryBlock s(10);
        s.WriteUInt32Value(10);
        s.WriteUInt16Value(kTypeColor);
        s.WriteColorValue(value.ColorValue());
        return s.Data();
    }
    case Variant::TypeObject: {
        const ObjectRef object = value.ObjectValue();
        const auto* archivable = dynamic_cast<const Archivable*>(object.get());
        // Also taken for a null object, as the cast of a null pointer gives null.
        if (!archivable) return {};
        if (ArchiveWritePath::Contains(object.get())) {
            ArchiveLog::LogError(kSenderArchiveParam,
                                 QStringLiteral("Object archived inside itself, not stored:") + object->FullTypeName());
            return {};
        }
        const int number = GetClassIDByObject(*object);
        // ArchiveObj puts the object on the write path itself. Entering it here first would make
        // that function's own check raise for every object stored by name.
        if (number == kTypeObjectByName) return Record(number, ArchiveService::ArchiveObj(*object));
        ArchiveWritePath::Scope onPath(object.get());
        return Record(number, archivable->Archive());
    }
    }
    ArchiveLog::LogError(kSenderArchiveParam, QStringLiteral("Unsupported data type:") + QString::number(type));
    return {};
}

// Stores what it can and leaves out the rest, so one unsupported entry does not cost the whole
// dictionary. A null dictionary, one inside itself or one too deep gives empty bytes, while an
// empty dictionary gives a bare 6-byte header.
QByteArray Dictionary_Description(const DictionaryRef& dictionary) {
    if (!dictionary) return {};
    if (ArchiveWritePath::Contains(dictionary.get())) {
        ArchiveLog::LogError(kSenderDescription, QStringLiteral("Dictionary inside itself, not stored"));
        return {};
    }
    // The same limit as ReadLevel has, so that nesting the reader would refuse is not written.
    // Dictionaries written from inside an object's Archive() count too, because the path belongs
    // to the thread.
    if (ArchiveWritePath::DictionaryDepth() >= kMaxNesting) {
        ArchiveLog::LogError(kSenderDescription,
                             QStringLiteral("Dictionaries nested deeper than %1 levels, not stored").arg(kMaxNesting));
        return {};
    }
    ArchiveWritePath::Scope onPath(dictionary.get(), true);

    QByteArray body;
    for (int64_t i = 0; i < dictionary->Count(); ++i) {
        const Variant key = dictionary->Key(i);
        const Variant value = dictionary->ValueAt(i);
        const int keyType = key.VarType();
        if (!IsKeyKind(keyType)) {
            if (keyType == Variant::TypeBoolean || keyType == Variant::TypeColor || keyType == Variant::TypeObject) {
                // Storable as a value, but not readable as a key.
                ArchiveLog::LogError(kSenderDescription, QStringLiteral("Unsupported key type:") + QString::number(keyType));
            } else {
                ArchiveAParm(key); // logs the unsupported kind
            }
            continue;
        }
        QByteArray valueRecord;
        if (value.IsObject()) {
            // Dictionaries are tried first, so that they become nested dictionary records and not
            // object records.
            if (const DictionaryRef nested = value.DictionaryValue()) {
                valueRecord = Dictionary_Description(nested);
            } else if (dynamic_cast<const Archivable*>(value.ObjectValue().get())) {
                valueRecord = ArchiveAParm(value);
            } else {
                continue; // neither a dictionary nor archivable: dropped silently
            }
        } else {
            valueRecord = ArchiveAParm(value);
        }
        // The key is written only once its value has a record. A key on its own would make the
        // reader take the next key as its value and shift every pair after it.
        if (valueRecord.isEmpty()) continue;
        body += ArchiveAParm(key);
        body += valueRecord;
    }
    return Record(kTypeDictionary, body);
}

QByteArray Description(const DictionaryRef& dictionary) { return Dictionary_Description(dictionary); }

namespace {

DictionaryRef ReadArchive(const QByteArray& archive, BadObjects badObjects) {
    // No bytes at all stand for an empty dictionary, 1 to 5 bytes raise, and a first record of
    // another type gives null. Callers have to tell these three apart.
    if (archive.isEmpty()) return Dictionary::Create();
    StreamMemoryBlock s(archive);
    if (s.Size() < kHeaderSize) {
        throw OutOfBoundsException(QStringLiteral("Archive: %1 bytes are too few for a record header").arg(s.Size()));
    }
    // Only a dictionary record is an archive of a dictionary; its length is
    // checked once the type says it is one.
    s.SetPosition(4);
    if (s.ReadUInt16Value() != kTypeDictionary) return nullptr;
    s.SetPosition(0);
    const Header h = ReadHeader(s);
    // Only the first record's payload is read; bytes that follow it are ignored.
    StreamMemoryBlock body = s.ReadSubBlock(h.payload);
    return ReadBody(body, badObjects);
}

} // namespace

DictionaryRef Dictionary_InitDictWithArchive(const QByteArray& archive) {
    return ReadArchive(archive, BadObjects::Raise);
}

// Drops entries whose object fails to restore and keeps the rest. Cut-off headers, wrong lengths,
// unsupported key types and too deep nesting of plain dictionaries still raise.
DictionaryRef Dictionary_InitDictSkippingBadObjects(const QByteArray& archive) {
    return ReadArchive(archive, BadObjects::Skip);
}

DictionaryRef CreateWithDescription(const QByteArray& archive) { return Dictionary_InitDictWithArchive(archive); }

// Expects the payload of a dictionary record without its 6-byte header. Given a complete archive,
// it would take the outer header for a key record and raise.
Variant InitAParmWithArchive(const QByteArray& body) {
    StreamMemoryBlock s(body);
    return Variant(ReadBody(s, BadObjects::Raise));
}

Variant GetValue(const DictionaryRef& dictionary, const Variant& key, const Variant& defaultValue) {
    if (!dictionary) throw NilObjectException(QStringLiteral("DictionaryServices.GetValue: no dictionary"));
    return dictionary->Lookup(key, defaultValue);
}

DictionaryRef CreateSignedDict(const Object& object) {
    auto d = Dictionary::Create();
    // The mark lies in the key alone; the checks below ask for its presence and do not look at the
    // value.
    d->SetValue(Marker(object), true);
    return d;
}

DictionaryRef CreateSignedDict(const QString& word) {
    auto d = Dictionary::Create();
    d->SetValue(Marker(word), true);
    return d;
}

bool CheckSignedDict(const DictionaryRef& dictionary, const Object& object) {
    if (!dictionary) throw NilObjectException(QStringLiteral("DictionaryServices.CheckSignedDict: no dictionary"));
    return dictionary->HasKey(Marker(object));
}

bool CheckSignedDict(const DictionaryRef& dictionary, const QString& word) {
    if (!dictionary) throw NilObjectException(QStringLiteral("DictionaryServices.CheckSignedDict: no dictionary"));
    return dictionary->HasKey(Marker(word));
}

// Null means the bytes are no dictionary record. A dictionary without the marker raises, and so
// does an empty archive, which reads as an empty dictionary. The marker holds the object's full
// type name, so renaming a class makes its earlier archives fail here.
DictionaryRef InitSignedDictWithArchive(const Object& object, const QByteArray& archive) {
    DictionaryRef d = Dictionary_InitDictWithArchive(archive);
    if (!d) return nullptr;
    if (!d->HasKey(Marker(object))) throw TypeMismatchException();
    return d;
}

} // namespace kavio::DictionaryServices

namespace kavio::ArchiveWritePath {

namespace {
// The chain of items being written at this moment, outermost first, with the number of
// dictionaries among them. The pointers are not owned, so an item must outlive its Scope.
struct Path {
    std::vector<const Object*> items;
    int dictionaries = 0;
};
// One path per thread: threads writing at the same time do not see each other's items, and no lock
// is needed.
thread_local Path tPath;
} // namespace

// Compares addresses, not contents. An item leaves the path when its Scope ends, so the same
// object may be stored twice side by side; only an object within itself is found.
bool Contains(const Object* item) { return std::find(tPath.items.begin(), tPath.items.end(), item) != tPath.items.end(); }

int DictionaryDepth() { return tPath.dictionaries; }

Scope::Scope(const Object* item, bool isDictionary) : isDictionary_(isDictionary) {
    tPath.items.push_back(item);
    if (isDictionary_) ++tPath.dictionaries;
}

// Removes the last item without checking that it is its own, so Scopes must end in the reverse
// order of their creation, as local variables do.
Scope::~Scope() {
    tPath.items.pop_back();
    if (isDictionary_) --tPath.dictionaries;
}

} // namespace kavio::ArchiveWritePath
