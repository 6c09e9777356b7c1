/*
 * Pins down the byte format of dictionary archives and the behaviour of its writer and reader. A
 * record is a 4-byte length that counts its own 6-byte header, a 2-byte type code and the payload,
 * low bytes first; a dictionary's payload is key and value records in turn. The tests compare
 * written bytes with fixed hex, read them back, and feed the reader hand-made bodies wrapped by a
 * small helper. The writer drops what it cannot store, while the reader skips unknown value kinds
 * but throws on lengths that do not fit. Nesting limits and tagged dictionaries build on the same
 * calls.
 */
#include "ArchiveTestSupport.h"

#include "core/archive/DictionaryServices.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kavio;
using namespace kavio::archive_test;
namespace DS = kavio::DictionaryServices;
using test::FromHex;
using test::Hex;

namespace {

QString Describe(const DictionaryRef& d) { return Hex(DS::Dictionary_Description(d)); }

// A complete archive around a body given in hex.
QByteArray Archive(const QString& bodyHex) {
    const QByteArray body = FromHex(bodyHex);
    MemoryUtil::StreamMemoryBlock s(6 + body.size());
    // The outer length is computed from the body, so it is right even when the body is malformed.
    // A test that expects a failure therefore hits the fault in the body and not one in the
    // header.
    s.WriteUInt32Value(6 + body.size());
    s.WriteUInt16Value(900);
    s.WriteBytesValue(body);
    return s.Data();
}

// Length 7 is the 6-byte header plus one byte of text; type 8 is a string.
const char* kKeyA = "07 00 00 00 08 00 41";       // "A"
const char* kKeyB = "07 00 00 00 08 00 42";       // "B"
// Length 0x0E is 14: the header plus an 8-byte integer, type 2.
const char* kInt1 = "0E 00 00 00 02 00 01 00 00 00 00 00 00 00";

} // namespace

TEST(DictionaryServices, GoldenBytes) {
    // Even an empty dictionary has a header: length 6 and type 900, which is 0x0384 and so stored
    // as 84 03.
    EXPECT_EQ(Describe(Dictionary::Create()), "06 00 00 00 84 03");

    auto version = Dictionary::Create();
    version->SetValue("Version", 2);
    // The length 0x21 is 33: 6 for the header, 13 for the key (6 + 7 letters) and 14 for the
    // integer.
    EXPECT_EQ(Describe(version), "21 00 00 00 84 03 "
                                 "0D 00 00 00 08 00 56 65 72 73 69 6F 6E "
                                 "0E 00 00 00 02 00 02 00 00 00 00 00 00 00");

    auto inner = Dictionary::Create();
    inner->SetValue("B", true);
    auto outer = Dictionary::Create();
    outer->SetValue("A", inner);
    // A nested dictionary is stored as a plain dictionary record in the value's place. The inner
    // one takes 6 + 7 + 7 = 20 bytes (0x14) and the outer one 6 + 7 + 20 = 33 (0x21).
    const QString nested = "21 00 00 00 84 03 07 00 00 00 08 00 41 "
                           "14 00 00 00 84 03 07 00 00 00 08 00 42 07 00 00 00 0B 00 01";
    EXPECT_EQ(Describe(outer), nested);

    // And back.
    auto back = DS::Dictionary_InitDictWithArchive(FromHex(nested));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 1);
    // Asked for as "a" although stored as "A": keys are matched without regard to case.
    auto backInner = back->Value("a").DictionaryValue();
    ASSERT_TRUE(backInner);
    EXPECT_EQ(backInner->Value("B").VarType(), Variant::TypeBoolean);
    EXPECT_TRUE(backInner->Value("B").BooleanValue());
    EXPECT_EQ(DS::Dictionary_InitDictWithArchive(FromHex("06 00 00 00 84 03"))->Count(), 0);

    // The other fixed-width kinds, with the colour as red, green, blue, alpha.
    EXPECT_EQ(Hex(DS::ArchiveAParm(-1.25)), "0E 00 00 00 05 00 00 00 00 00 00 00 F4 BF");
    EXPECT_EQ(Hex(DS::ArchiveAParm(Color{0x10, 0x20, 0x30, 0xFF})), "0A 00 00 00 10 00 10 20 30 FF");
    // Negative integers are 8-byte two's complement, so -2 is FE followed by seven FF bytes.
    EXPECT_EQ(Hex(DS::ArchiveAParm(-2)), "0E 00 00 00 02 00 FE FF FF FF FF FF FF FF");
    // Japanese text: the length counts UTF-8 bytes (3 characters, 9 bytes).
    EXPECT_EQ(Hex(DS::ArchiveAParm(QStringLiteral("日本語"))), "0F 00 00 00 08 00 E6 97 A5 E6 9C AC E8 AA 9E");
}

TEST(DictionaryServices, AnArchiveNestedInAStringComesBackByteForByte) {
    // The inner archive: {"B": True}, whose bytes are not UTF-8 (84 03).
    auto inner = Dictionary::Create();
    inner->SetValue("B", true);
    const QByteArray innerBytes = DS::Dictionary_Description(inner);
    auto outer = Dictionary::Create();
    outer->SetValue(int64_t(0), Variant::FromBytes(innerBytes));
    // The length 3 is given because the bytes contain a zero, at which a plain C string would end.
    // FF and C3 are not valid UTF-8 here, so a trip through text would change them.
    outer->SetValue("Odd", Variant::FromBytes(QByteArray("\xFF\x00\xC3", 3)));

    // The String record holds exactly the inner archive's 20 bytes.
    const QString golden = "40 00 00 00 84 03 "
                           "0E 00 00 00 02 00 00 00 00 00 00 00 00 00 "
                           "1A 00 00 00 08 00 14 00 00 00 84 03 07 00 00 00 08 00 42 07 00 00 00 0B 00 01 "
                           "09 00 00 00 08 00 4F 64 64 09 00 00 00 08 00 FF 00 C3";
    EXPECT_EQ(Describe(outer), golden);

    auto back = DS::Dictionary_InitDictWithArchive(FromHex(golden));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Value(int64_t(0)).ToBytes(), innerBytes);
    EXPECT_EQ(back->Value("Odd").ToBytes(), QByteArray("\xFF\x00\xC3", 3));
    // Written again, the same bytes.
    EXPECT_EQ(Describe(back), golden);
    auto innerBack = DS::Dictionary_InitDictWithArchive(back->Value(int64_t(0)).ToBytes());
    ASSERT_TRUE(innerBack);
    EXPECT_TRUE(innerBack->Value("B").BooleanValue());
}

TEST(DictionaryServices, NilAndEmptyAreDistinct) {
    // A null dictionary writes no bytes, while an empty one writes its 6-byte header. Reading no
    // bytes gives an empty dictionary and not null; null is kept for a well-formed record of
    // another kind.
    EXPECT_TRUE(DS::Dictionary_Description(nullptr).isEmpty());
    auto empty = DS::Dictionary_InitDictWithArchive(QByteArray());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);
    // A first record of another kind is not a dictionary archive.
    EXPECT_EQ(DS::Dictionary_InitDictWithArchive(FromHex("07 00 00 00 08 00 41")), nullptr);
    EXPECT_EQ(DS::CreateWithDescription(FromHex("0E 00 00 00 02 00 01 00 00 00 00 00 00 00")), nullptr);
    // Bytes after the first record are not read.
    EXPECT_EQ(DS::Dictionary_InitDictWithArchive(FromHex("06 00 00 00 84 03 FF FF"))->Count(), 0);
}

TEST(DictionaryServices, ValuesAndKeysKeepTheirKinds) {
    auto d = Dictionary::Create();
    d->SetValue("neg", int64_t(-5));
    d->SetValue("min", INT64_MIN);
    d->SetValue("max", INT64_MAX);
    d->SetValue("half", 0.5);
    d->SetValue("minus", -1.25);
    d->SetValue("huge", 1e300);
    d->SetValue("empty", "");
    d->SetValue(QStringLiteral("日本語キー"), QStringLiteral("値です"));
    d->SetValue("yes", true);
    d->SetValue("no", false);
    d->SetValue("colour", Color{1, 2, 3, 128});
    d->SetValue(0, "zero");
    d->SetValue(1, "one");
    d->SetValue(2, "two");
    d->SetValue(-7, "minus seven");
    d->SetValue(2.5, "two and a half");

    const QByteArray bytes = DS::Dictionary_Description(d);
    auto back = DS::Dictionary_InitDictWithArchive(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), d->Count());
    // Comparing by index checks the order of the entries as well as their contents. The type is
    // compared on its own so that a value that came back equal but as another kind would still
    // fail.
    for (int64_t i = 0; i < d->Count(); ++i) {
        SCOPED_TRACE(d->Key(i).StringValue().toStdString());
        EXPECT_EQ(back->Key(i).VarType(), d->Key(i).VarType());
        EXPECT_TRUE(back->Key(i).Equals(d->Key(i)));
        EXPECT_EQ(back->ValueAt(i).VarType(), d->ValueAt(i).VarType());
        EXPECT_TRUE(back->ValueAt(i).Equals(d->ValueAt(i)));
    }
    EXPECT_EQ(back->Value("min").IntegerValue(), INT64_MIN);
    EXPECT_EQ(back->Value("MINUS").DoubleValue(), -1.25);
    EXPECT_EQ(back->Value(2.5).StringValue(), "two and a half");
    EXPECT_EQ(back->Value(QStringLiteral("日本語キー")).StringValue(), QStringLiteral("値です"));
    EXPECT_EQ(back->Value("colour").ColorValue(), (Color{1, 2, 3, 128}));
    // Writing what was read gives the same bytes.
    EXPECT_EQ(DS::Dictionary_Description(back), bytes);
}

TEST(DictionaryServices, UnstorableEntriesAreDroppedWithALogLine) {
    LogCapture log;
    auto d = Dictionary::Create();
    d->SetValue("a", 1);
    d->SetValue("nil", Variant());
    d->SetValue("date", QDateTime::fromSecsSinceEpoch(0));
    d->SetValue("plain", std::make_shared<Plain>()); // not archivable: dropped silently
    d->SetValue(true, "boolean key");                 // a kind the reader cannot read as a key
    d->SetValue("b", 2);

    auto expected = Dictionary::Create();
    expected->SetValue("a", 1);
    expected->SetValue("b", 2);
    // An entry that cannot be stored goes as a whole: a key left without its value would put the
    // reader out of step. The bytes therefore match those of a dictionary that never had the
    // entry.
    EXPECT_EQ(DS::Dictionary_Description(d), DS::Dictionary_Description(expected));
    // Four entries were dropped but three lines are expected, in entry order, since the object
    // that is not archivable leaves no line. The numbers are the variant types: 0 for Nil, 7 for
    // the date and 11 for the boolean key.
    EXPECT_EQ(log.Lines(), QStringList({"DictionaryService:ArchiveAParam|Unsupported data type:0",
                                        "DictionaryService:ArchiveAParam|Unsupported data type:7",
                                        "DictionaryService:Dictionary_Description|Unsupported key type:11"}));

    EXPECT_TRUE(DS::ArchiveAParm(Variant()).isEmpty());
    EXPECT_TRUE(DS::ArchiveAParm(Variant(Dictionary::Create())).isEmpty()); // only as an entry's value
}

TEST(DictionaryServices, RecordsOfUnknownKindsAreSkippedByTheirLength) {
    LogCapture log;
    // "A" -> a record of type 3 (8 payload bytes), "B" -> 1, "C" -> a 2001
    // record (no class, nothing logged), "A" again -> 1 (the later one wins).
    const QString body = QStringLiteral("%1 0E 00 00 00 03 00 01 02 03 04 05 06 07 08 %2 %3 "
                                        "07 00 00 00 08 00 43 09 00 00 00 D1 07 78 79 7A %4 %3")
                             .arg(kKeyA, kKeyB, kInt1, "07 00 00 00 08 00 61");
    auto d = DS::Dictionary_InitDictWithArchive(Archive(body));
    ASSERT_TRUE(d);
    // "a" replaces the value of "A" without adding an entry, and the key keeps its first place and
    // spelling. "C" stays as a key with a Nil value, which the writer itself would have left out.
    ASSERT_EQ(d->Count(), 3);
    EXPECT_EQ(d->Key(0).StringValue(), "A");
    EXPECT_EQ(d->Value("A").IntegerValue(), 1);
    EXPECT_EQ(d->Value("B").IntegerValue(), 1);
    EXPECT_TRUE(d->HasKey("C"));
    EXPECT_TRUE(d->Value("C").IsNil());
    EXPECT_EQ(log.Lines(), QStringList({"DictServices|fail to create object: can't find Class for ID=3"}));
}

TEST(DictionaryServices, DuplicateKeysKeepTheLaterValue) {
    // The body says "A" is 1 and then "a" is 2; both spellings name one entry.
    const QString body = QStringLiteral("%1 %2 07 00 00 00 08 00 61 0E 00 00 00 02 00 02 00 00 00 00 00 00 00").arg(kKeyA, kInt1);
    auto d = DS::Dictionary_InitDictWithArchive(Archive(body));
    ASSERT_EQ(d->Count(), 1);
    EXPECT_EQ(d->Value("A").IntegerValue(), 2);
}

TEST(DictionaryServices, MalformedInputRaisesOutOfBounds) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // 0xFFFFFFFF is 4294967295 unsigned but -1 as a signed 32-bit number, so the check has to hold
    // for a length of that size against only 8 bytes of data.
    const QString hugeLength = "FF FF FF FF 84 03";
    // Each case breaks one rule: a length below 6 or past the end, a missing value, a key kind
    // that cannot be read, or a fixed-width payload of the wrong size. In the last one the nested
    // record starts at byte 13 and claims 14 bytes, ending at 27; the file has 40 bytes but the
    // parent ends at 19.
    std::vector<Case> cases = {
        {"header cut off", FromHex("06 00 00")},
        {"top record shorter than its header", FromHex("05 00 00 00 84 03")},
        {"top record runs past the end", FromHex("07 00 00 00 84 03")},
        {"top record length near 4 GB", FromHex(hugeLength + " 00 00")},
        {"key header cut off", Archive("07 00 00")},
        {"key shorter than its header", Archive("03 00 00 00 08 00 41")},
        {"key without a value", Archive(kKeyA)},
        {"key runs past the end", Archive("FF 00 00 00 08 00 41")},
        {"key of an unreadable kind", Archive(QStringLiteral("07 00 00 00 0B 00 01 %1").arg(kInt1))},
        {"dictionary as a key", Archive(QStringLiteral("06 00 00 00 84 03 %1").arg(kInt1))},
        {"integer key of 4 bytes", Archive(QStringLiteral("0A 00 00 00 02 00 01 00 00 00 %1").arg(kInt1))},
        {"string value runs past the end", Archive(QStringLiteral("%1 10 00 00 00 08 00 41 42").arg(kKeyA))},
        {"integer value of 7 bytes", Archive(QStringLiteral("%1 0D 00 00 00 02 00 01 00 00 00 00 00 00").arg(kKeyA))},
        {"integer value of 9 bytes", Archive(QStringLiteral("%1 0F 00 00 00 02 00 01 00 00 00 00 00 00 00 00").arg(kKeyA))},
        {"double value of 4 bytes", Archive(QStringLiteral("%1 0A 00 00 00 05 00 00 00 E0 3F").arg(kKeyA))},
        {"boolean value of 2 bytes", Archive(QStringLiteral("%1 08 00 00 00 0B 00 01 01").arg(kKeyA))},
        {"colour value of 3 bytes", Archive(QStringLiteral("%1 09 00 00 00 10 00 01 02 03").arg(kKeyA))},
        {"value shorter than its header", Archive(QStringLiteral("%1 00 00 00 00 0B 00").arg(kKeyA))},
        {"object record runs past the end", Archive(QStringLiteral("%1 20 00 00 00 E8 03 2F").arg(kKeyA))},
        // The nested record fits the file but not its parent's body.
        {"nested dictionary overruns its parent",
         Archive(QStringLiteral("%1 0E 00 00 00 84 03").arg(kKeyA)) + FromHex(QString(kKeyB) + " " + kInt1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DS::Dictionary_InitDictWithArchive(c.bytes), OutOfBoundsException);
    }
    // A body read on its own is checked the same way.
    EXPECT_THROW(DS::InitAParmWithArchive(FromHex(kKeyA)), OutOfBoundsException);
}

namespace {
// `levels` dictionaries, each the value of "d" in the one around it.
DictionaryRef Chain(int levels) {
    auto top = Dictionary::Create();
    auto d = top;
    // Counting starts at 1 because top is itself a level: Chain(1) is top with only the leaf, and
    // Chain(3) adds two dictionaries below it.
    for (int i = 1; i < levels; ++i) {
        auto inner = Dictionary::Create();
        d->SetValue("d", inner);
        d = inner;
    }
    d->SetValue("leaf", 1);
    return top;
}
int Depth(DictionaryRef d) {
    int n = 0;
    // The innermost dictionary has no "d", so the Nil default yields a null dictionary and the
    // loop ends. A null argument gives 0, and Depth of Chain(n) is n.
    for (; d; d = d->Lookup("d", Variant()).DictionaryValue()) ++n;
    return n;
}
} // namespace

TEST(DictionaryServices, NestingIsBounded) {
    // The deepest nesting the writer writes reads back whole.
    const QByteArray deepest = DS::Dictionary_Description(Chain(DS::kMaxNesting));
    EXPECT_EQ(Depth(DS::Dictionary_InitDictWithArchive(deepest)), DS::kMaxNesting);

    // One level more: the writer drops the innermost dictionary, so that what
    // it writes can be read.
    {
        LogCapture log;
        const QByteArray tooDeep = DS::Dictionary_Description(Chain(DS::kMaxNesting + 1));
        EXPECT_EQ(Depth(DS::Dictionary_InitDictWithArchive(tooDeep)), DS::kMaxNesting);
        // A single line is logged, for the one dictionary beyond the bound; its leaf goes with it.
        EXPECT_EQ(log.Lines().size(), 1);
        EXPECT_TRUE(log.Lines().value(0).contains("nested deeper"));
    }

    // A crafted file nested far deeper (a recursive reader would run out of
    // stack) is refused.
    const int levels = 100000;
    // Each level but the innermost takes 13 bytes, a 6-byte header and the 7-byte key "d"; the
    // innermost is a bare header. For 100000 levels that makes 6 + 99999 * 13 = 1299993.
    const int64_t size = 6 + int64_t(levels - 1) * 13;
    MemoryUtil::StreamMemoryBlock s(size);
    for (int i = 0; i < levels; ++i) {
        // Each record runs to the end of the block, so its length is whatever remains: 1299993 for
        // the first, 13 less for the next, and 6 for the last. The lengths are thus all valid and
        // only the depth can be refused.
        s.WriteUInt32Value(size - s.Position());
        s.WriteUInt16Value(900);
        if (i + 1 < levels) s.WriteBytesValue(FromHex("07 00 00 00 08 00 64")); // "d"
    }
    ASSERT_EQ(s.Position(), size);
    EXPECT_THROW(DS::Dictionary_InitDictWithArchive(s.Data()), OutOfBoundsException);
    // Exactly the bound still reads.
    EXPECT_EQ(Depth(DS::Dictionary_InitDictWithArchive(s.Data().right(6 + (DS::kMaxNesting - 1) * 13))),
              DS::kMaxNesting);
}

TEST(DictionaryServices, ADictionaryInsideItselfIsNotFollowed) {
    LogCapture log;
    auto d = Dictionary::Create();
    d->SetValue("a", 1);
    d->SetValue("self", d);
    auto e = Dictionary::Create();
    e->SetValue("back", d);
    d->SetValue("e", e);

    auto back = DS::Dictionary_InitDictWithArchive(DS::Dictionary_Description(d));
    ASSERT_TRUE(back);
    // Only "a" and "e" remain. "self" leads straight back to d, and "back" does so by way of e, so
    // both are dropped with a line each and e is stored empty.
    EXPECT_EQ(back->Count(), 2);
    EXPECT_FALSE(back->HasKey("self"));
    EXPECT_EQ(back->Value("e").DictionaryValue()->Count(), 0);
    EXPECT_EQ(log.Lines().size(), 2);

    d->RemoveAll(); // break the cycle so the test does not leak
    e->RemoveAll();
}

TEST(DictionaryServices, GetValueFallsBackToTheDefault) {
    auto d = Dictionary::Create();
    d->SetValue("Key", 3);
    EXPECT_EQ(DS::GetValue(d, "KEY", 9).IntegerValue(), 3);
    EXPECT_EQ(DS::GetValue(d, "other", 9).IntegerValue(), 9);
    // The default stands in for a missing key only; a null dictionary is an error.
    EXPECT_THROW(DS::GetValue(nullptr, "Key", 9), NilObjectException);
}

TEST(DictionaryServices, TaggedDictionaries) {
    RegisterTestClasses();
    const Note note;
    const Rotate rotate;

    auto tagged = DS::CreateSignedDict(note);
    ASSERT_EQ(tagged->Count(), 1);
    // The tag is an ordinary entry: a key made of "class:" and the full type name, with the value
    // True. It is written and read like the others and counts as one.
    EXPECT_EQ(tagged->Key(0).StringValue(), "class:ArchiveTest.Note");
    EXPECT_TRUE(tagged->ValueAt(0).BooleanValue());
    EXPECT_TRUE(DS::CheckSignedDict(tagged, note));
    EXPECT_FALSE(DS::CheckSignedDict(tagged, rotate));

    const QByteArray bytes = DS::Dictionary_Description(tagged);
    EXPECT_TRUE(DS::CheckSignedDict(DS::Dictionary_InitDictWithArchive(bytes), note));
    EXPECT_EQ(DS::InitSignedDictWithArchive(note, bytes)->Count(), 1);
    EXPECT_THROW(DS::InitSignedDictWithArchive(rotate, bytes), TypeMismatchException);
    // No bytes read as an empty dictionary, which lacks the tag, so this throws like a wrong tag
    // does. Bytes that hold no dictionary at all give null instead, as the next line shows.
    EXPECT_THROW(DS::InitSignedDictWithArchive(rotate, QByteArray()), TypeMismatchException);
    EXPECT_EQ(DS::InitSignedDictWithArchive(note, FromHex(kInt1)), nullptr);

    // A word used as the tag gets the prefix "sig:" where an object gets "class:", so the two
    // kinds of tag cannot be taken for each other.
    auto signedWord = DS::CreateSignedDict(QStringLiteral("PVTPref"));
    EXPECT_TRUE(signedWord->HasKey("sig:PVTPref"));
    EXPECT_TRUE(DS::CheckSignedDict(signedWord, QStringLiteral("pvtpref"))); // keys ignore case
    EXPECT_FALSE(DS::CheckSignedDict(signedWord, QStringLiteral("Other")));
    EXPECT_THROW(DS::CheckSignedDict(nullptr, QStringLiteral("PVTPref")), NilObjectException);
    EXPECT_THROW(DS::CheckSignedDict(nullptr, note), NilObjectException);
}
