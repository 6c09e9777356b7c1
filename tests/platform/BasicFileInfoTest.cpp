/*
 * Checks the questions asked about a single file or folder: the parts of its name, its place in
 * name order, whether it is an image, how much a folder holds, and its comment and label. The name
 * tests work on plain strings and paths and need nothing on disk, while the folder tests build
 * small trees in a temporary directory. Comments and labels are stored as extended attributes, so
 * their round trip is skipped where the file system refuses these. Labels are also read and
 * written through the desktop tag functions, to show that both sides agree on the stored text.
 */
#include "platform/files/BasicFileInfo.h"

#include "platform/desktop/XdgAttributes.h"
#include "platform/files/NameSort.h"

#include <QtCore/QCollator>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

using namespace kavio;
using namespace kavio::BasicFileInfo;

namespace {

// WriteOnly empties a file that is already there. A failed ASSERT leaves only this helper, so the
// calling test goes on without the file.
void Touch(const FolderItem& f, const QByteArray& bytes = "x") {
    QFile file(f.NativePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Whether the file system under `folder` takes user extended attributes.
bool UserAttributesWork(const FolderItem& folder) {
    FolderItem probe = folder.Child(QStringLiteral(".xattr-probe"));
    Touch(probe);
    // The value is one byte, without the closing zero. Flag 0 creates the attribute or replaces
    // it, so a leftover probe does no harm.
    bool ok = setxattr(probe.PathBytes().constData(), "user.kavio.probe", "1", 1, 0) == 0;
    // Removed before returning, so that the probe does not turn up in what the test lists or
    // counts.
    probe.Delete();
    return ok;
}

} // namespace

// The extension starts after the last dot, unless that dot is the first or the last character of
// the name. So "..x" splits at index 1 into "." and "x", while ".profile" and "photo." stay whole
// as the body and have no extension.
TEST(BasicFileInfoNames, BodyAndExtensionTable) {
    struct Case {
        const char* name;
        const char* ext;
        const char* body;
    } cases[] = {
        {"photo.jpg", "jpg", "photo"}, {"a.b.c", "c", "a.b"}, {"..x", "x", "."},
        {".profile", "", ".profile"},  {"README", "", "README"}, {"photo.", "", "photo."},
        {".a.b", "b", ".a"},           {"", "", ""},             {"写真.JPEG", "JPEG", "写真"},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(FInfo_GetNameExtension(name), QString::fromUtf8(c.ext)) << c.name;
        EXPECT_EQ(FInfo_GetNameBody(name), QString::fromUtf8(c.body)) << c.name;
        // The overloads for raw bytes have to split at the same place, also when the name holds
        // multi-byte UTF-8 characters.
        EXPECT_EQ(FInfo_GetNameExtension(QByteArray(c.name)), QByteArray(c.ext)) << c.name;
        EXPECT_EQ(FInfo_GetNameBody(QByteArray(c.name)), QByteArray(c.body)) << c.name;
    }
    EXPECT_EQ(FInfo_GetFileNameExtension(FolderItem()), QString());
    // Only the last extension is taken off, and the folders in front of the name are left out.
    EXPECT_EQ(FInfo_GetFileNameBody(FolderItem(QStringLiteral("/x/a.tar.gz"))), QStringLiteral("a.tar"));
}

// A backslash is dropped and the character after it kept as it is, so a doubled one leaves a
// single backslash. One at the very end has nothing to protect and just disappears.
TEST(BasicFileInfoNames, ShellPathUnescaping) {
    EXPECT_EQ(UnescapeShellPath("/Users/a\\ b/c"), QByteArray("/Users/a b/c"));
    EXPECT_EQ(UnescapeShellPath("/a\\\\b"), QByteArray("/a\\b"));
    EXPECT_EQ(UnescapeShellPath("/plain/path"), QByteArray("/plain/path"));
    EXPECT_EQ(UnescapeShellPath("/end\\"), QByteArray("/end"));
    // Despite the name, the path comes back without shell escapes: the space and the brackets stay
    // bare.
    EXPECT_EQ(PrGetShellPathAsUTF8(FolderItem(QStringLiteral("/a b/(c).jpg"))), QStringLiteral("/a b/(c).jpg"));
    EXPECT_EQ(PrGetShellPathAsUTF8(FolderItem()), QString());
}

// Names of printable ASCII are put in order without the collator: the
// answers must be the collator's, on names that bring out its rules
// (punctuation before digits before letters, case, prefixes, spaces) and on
// many random ones.
TEST(BasicFileInfoNames, AsciiOrderAnswersAsTheCollator) {
    const BasicFileInfo::AsciiNameOrder* order = BasicFileInfo::AsciiNameOrder::Get();
    if (!order) GTEST_SKIP() << "the collator of this language joins or ignores letters";
    QCollator& collator = BasicFileInfo::NameCollator();
    // Comparison results are reduced to -1, 0 or 1, because only their sign has a meaning and the
    // two sides may differ in size.
    const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    QStringList names{QStringLiteral("IMG_0001.jpg"), QStringLiteral("img_0001.JPG"), QStringLiteral("IMG-0001.jpg"),
                      QStringLiteral("IMG 0001.jpg"), QStringLiteral("IMG_10.jpg"),   QStringLiteral("IMG_9.jpg"),
                      QStringLiteral("a"),            QStringLiteral("A"),            QStringLiteral("ab"),
                      QStringLiteral("a b"),          QStringLiteral("a-b"),          QStringLiteral("a_b"),
                      QStringLiteral("a.b"),          QStringLiteral("~a"),           QStringLiteral("#1"),
                      QStringLiteral("(1)"),          QStringLiteral("[x]"),          QStringLiteral("x'y"),
                      QStringLiteral("Zeta"),         QStringLiteral("zeta "),        QString()};
    // A fixed seed gives the same names on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t x = 12345;
    for (int i = 0; i < 600; ++i) {
        QString random;
        // The top four bits give a length from 0 to 15, so empty names can occur among the random
        // ones.
        const int length = int((x = x * 1103515245u + 12345u) >> 28);
        // The remainder runs from 0 to 94, which gives 0x20 (space) to 0x7E (tilde): exactly the
        // printable ASCII range that Covers accepts. The upper bits are used because the low bits
        // of such a generator repeat quickly.
        for (int k = 0; k < length; ++k) random += QChar(char16_t(0x20 + ((x = x * 1103515245u + 12345u) >> 16) % 95));
        names << random;
    }
    // The rank keys compare as the names do (memcmp, the shorter first).
    const auto keyOf = [&](const QString& name) {
        const QByteArray bytes = name.toLatin1();
        // The key has one byte for each character, so its length is that of the name and an empty
        // name has an empty key.
        std::vector<uint8_t> key(size_t(bytes.size()));
        order->RankKey(bytes.constData(), key.size(), key.data());
        return key;
    };
    // Each name meets each other one in both orders, and itself, so asymmetry and wrong ties show
    // too. ASSERT stops at the first mismatch; with 621 names there are over 385,000 pairs that
    // could otherwise report.
    for (const QString& a : names) {
        ASSERT_TRUE(BasicFileInfo::AsciiNameOrder::Covers(a)) << a.toStdString();
        const std::vector<uint8_t> ka = keyOf(a);
        for (const QString& b : names) {
            ASSERT_EQ(sign(order->Compare(a, b)), sign(collator.compare(a, b))) << a.toStdString() << " / " << b.toStdString();
            const std::vector<uint8_t> kb = keyOf(b);
            // Vectors compare byte by byte as unsigned values, and a prefix comes before the
            // longer key. That is the order of memcmp with the shorter first.
            ASSERT_EQ(ka < kb, order->Compare(a, b) < 0) << a.toStdString() << " / " << b.toStdString();
        }
    }
    // A single byte above 0x7E is enough to put a name outside the fast order.
    const QByteArray bytes("caf\xe9");
    EXPECT_FALSE(BasicFileInfo::AsciiNameOrder::Covers(bytes.constData(), size_t(bytes.size())));
    EXPECT_FALSE(BasicFileInfo::AsciiNameOrder::Covers(QStringLiteral("写真")));
    // A tab is ASCII but not printable, so it is not covered either.
    EXPECT_FALSE(BasicFileInfo::AsciiNameOrder::Covers(QStringLiteral("tab\there")));
}

TEST(BasicFileInfoImages, BuiltInExtensionTestAndRegisteredOne) {
    EXPECT_TRUE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.JPG"))));
    EXPECT_TRUE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.gif"))));
    // Passing true narrows the set: GIF drops out while TIFF stays in.
    EXPECT_FALSE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.gif")), true));
    EXPECT_TRUE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.tiff")), true));
    EXPECT_FALSE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.txt"))));
    // A file called just "jpg" has no dot, hence no extension, and does not count as an image.
    EXPECT_FALSE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/jpg"))));
    // The registered test replaces the built-in one entirely: a.jpg is refused while it is in
    // place.
    SetImageFileTest([](const FolderItem& item, bool) { return item.Name() == QLatin1String("only.this"); });
    EXPECT_TRUE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/only.this"))));
    EXPECT_FALSE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.jpg"))));
    // The registered test outlives this case, so it has to be taken out again or later tests would
    // use it. The checks above are EXPECTs, which do not return early, so this line is reached.
    SetImageFileTest(nullptr);
    EXPECT_TRUE(FInfo_IsImageFile(FolderItem(QStringLiteral("/x/a.jpg"))));
}

class BasicFileInfoFolder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

// True means the item cannot be used: a null item and a missing one give true, an existing folder
// or file false.
TEST_F(BasicFileInfoFolder, UsabilityCheck) {
    EXPECT_TRUE(CheckBasicalFileErr(FolderItem()));
    EXPECT_TRUE(CheckBasicalFileErr(root.Child(QStringLiteral("missing"))));
    EXPECT_FALSE(CheckBasicalFileErr(root));
    FolderItem f = root.Child(QStringLiteral("f"));
    Touch(f);
    EXPECT_FALSE(CheckBasicalFileErr(f));
}

TEST_F(BasicFileInfoFolder, BoundedCountNeverFollowsLinks) {
    FolderItem file = root.Child(QStringLiteral("plain"));
    Touch(file);
    // Only what lies inside a folder is counted. A plain file, a missing item and an empty folder
    // all give 0.
    EXPECT_EQ(FInfo_CountFile(file, 100), 0);
    EXPECT_EQ(FInfo_CountFile(root.Child(QStringLiteral("missing")), 100), 0);
    FolderItem empty = root.Child(QStringLiteral("empty"));
    empty.CreateAsFolder();
    EXPECT_EQ(FInfo_CountFile(empty, 100), 0);

    // holder/sub/{1,2}: the sub-folder counts itself and its two files.
    FolderItem holder = root.Child(QStringLiteral("holder"));
    holder.CreateAsFolder();
    FolderItem sub = holder.Child(QStringLiteral("sub"));
    sub.CreateAsFolder();
    Touch(sub.Child(QStringLiteral("1")));
    Touch(sub.Child(QStringLiteral("2")));
    EXPECT_EQ(FInfo_CountFile(holder, 100), 3);
    // The second argument is a ceiling: three items are there, but the count ends at 2.
    EXPECT_EQ(FInfo_CountFile(holder, 2), 2);
    EXPECT_EQ(FInfo_CountFile(holder, 0), 0);

    // A link to a big folder counts as one item, and a loop ends.
    QTemporaryDir big;
    // These files lie outside the counted tree, so they could enter the count only through the
    // link made next.
    for (int i = 0; i < 20; ++i) Touch(FolderItem(big.path()).Child(QString::number(i)));
    symlink(big.path().toUtf8().constData(), holder.Child(QStringLiteral("big")).PathBytes().constData());
    // Read from sub, ".." is holder, so following this link would lead round in a circle.
    symlink("..", sub.Child(QStringLiteral("loop")).PathBytes().constData());
    // The three items from before plus the two links: sub, 1, 2, big and loop.
    EXPECT_EQ(FInfo_CountFile(holder, 100), 5);
}

TEST_F(BasicFileInfoFolder, ChildrenSortedByNameWithAliasesAsThemselves) {
    EXPECT_TRUE(FInfo_GetChildren(root).isEmpty());
    // Created out of order, so the sorting has to come from FInfo_GetChildren.
    for (const char* n : {"b.jpg", "C.jpg", "a.jpg", "A2.jpg"}) Touch(root.Child(QString::fromUtf8(n)));
    FolderItem sub = root.Child(QStringLiteral("d"));
    sub.CreateAsFolder();
    symlink("d", root.Child(QStringLiteral("e-link")).PathBytes().constData());
    QStringList names;
    for (const FolderItem& f : FInfo_GetChildren(root)) names << f.Name();
    // Case does not separate the names, or A2.jpg and C.jpg would come first. a.jpg precedes
    // A2.jpg because the dot sorts before the digit.
    EXPECT_EQ(names, (QStringList{"a.jpg", "A2.jpg", "b.jpg", "C.jpg", "d", "e-link"}));
    QList<FolderItem> children = FInfo_GetChildren(root);
    // The link is listed under its own name and still as an alias, not replaced by the folder d it
    // points to.
    EXPECT_TRUE(children.last().IsAlias());
    EXPECT_LT(NameComp(root.Child(QStringLiteral("a")), root.Child(QStringLiteral("B"))), 0);
    EXPECT_GT(NameComp(root.Child(QStringLiteral("b")), root.Child(QStringLiteral("A"))), 0);
    EXPECT_EQ(NameComp(root.Child(QStringLiteral("a")), root.Child(QStringLiteral("a"))), 0);
}

TEST_F(BasicFileInfoFolder, CommentAndLabelRoundTrips) {
    if (!UserAttributesWork(root)) GTEST_SKIP() << "no user extended attributes here";
    FolderItem f = root.Child(QStringLiteral("photo.jpg"));
    Touch(f);
    EXPECT_EQ(FInfo_GetFileComment(f), QString());
    EXPECT_TRUE(FInfo_SetFileComment(f, QStringLiteral("海辺で, at noon")));
    EXPECT_EQ(FInfo_GetFileComment(f), QStringLiteral("海辺で, at noon"));
    EXPECT_TRUE(FInfo_SetFileComment(f, QString()));
    EXPECT_EQ(FInfo_GetFileComment(f), QString());
    EXPECT_FALSE(FInfo_SetFileComment(root.Child(QStringLiteral("missing")), QStringLiteral("x")));

    // Labels live among other tags, which are kept.
    EXPECT_EQ(FInfo_GetFileLabel(f), 0);
    ASSERT_EQ(desktop::WriteTags(f.PathBytes(), {QStringLiteral("holiday"), QStringLiteral("beach")}), 0);
    EXPECT_TRUE(FInfo_SetFileLabel(f, 3));
    EXPECT_EQ(FInfo_GetFileLabel(f), 3);
    // The label is stored as a tag with the colour's name, added after the tags already there.
    EXPECT_EQ(desktop::ReadTags(f.PathBytes()), (QStringList{"holiday", "beach", "Purple"}));
    EXPECT_TRUE(FInfo_SetFileLabel(f, 6));
    // A new label takes the place of the old one: Purple goes, so a file does not gather several
    // label tags.
    EXPECT_EQ(desktop::ReadTags(f.PathBytes()), (QStringList{"holiday", "beach", "Red"}));
    EXPECT_TRUE(FInfo_SetFileLabel(f, 0));
    EXPECT_EQ(FInfo_GetFileLabel(f), 0);
    EXPECT_EQ(desktop::ReadTags(f.PathBytes()), (QStringList{"holiday", "beach"}));

    // A tag another program wrote in its own case still reads as the label.
    ASSERT_EQ(desktop::WriteTags(f.PathBytes(), {QStringLiteral("green")}), 0);
    EXPECT_EQ(FInfo_GetFileLabel(f), 2);
    std::string raw(64, '\0');
    ssize_t n = getxattr(f.PathBytes().constData(), "user.xdg.tags", raw.data(), raw.size());
    // The attribute has no closing zero, so the text is cut to the length returned. This shows
    // that reading the label left the lower-case tag as it was written. If the read fails, n is
    // -1, the cut keeps all 64 zero bytes and the comparison fails.
    EXPECT_EQ(raw.substr(0, size_t(n)), "green");
}

TEST(BasicFileInfoAttributes, RefusedAttributesReportFailure) {
    // Symbolic links take no user attributes on Linux: the refusal is reported.
    QTemporaryDir tmp;
    FolderItem link = FolderItem(tmp.path()).Child(QStringLiteral("link"));
    // The link's target is never created, so there is no file behind it that could take the
    // attribute instead.
    symlink("target", link.PathBytes().constData());
    EXPECT_FALSE(FInfo_SetFileComment(link, QStringLiteral("x")));
    EXPECT_FALSE(FInfo_SetFileLabel(link, 2));
    EXPECT_EQ(FInfo_GetFileLabel(link), 0);
}

TEST(BasicFileInfoAttributes, TagTextAndLabelRules) {
    // Spaces around a tag are trimmed, and the empty piece between two commas is dropped.
    EXPECT_EQ(desktop::ParseTags(" a, b ,,c"), (QStringList{"a", "b", "c"}));
    // The comma separates tags in the stored text, so one inside a tag is removed: "b,c" becomes
    // "bc" rather than two tags. A blank tag is left out.
    EXPECT_EQ(desktop::FormatTags({"a", "b,c", " "}), QByteArray("a,bc"));
    // With several label tags the first in the list decides: Blue, label 4, wins over Red, label
    // 6.
    EXPECT_EQ(desktop::LabelFromTags({"x", "Blue", "Red"}), 4);
    // The old label tag is removed whatever its case, and the new one goes to the end.
    EXPECT_EQ(desktop::TagsWithLabel({"x", "RED", "y"}, 7), (QStringList{"x", "y", "Orange"}));
    // A number with no label adds no tag and leaves the other tags alone.
    EXPECT_EQ(desktop::TagsWithLabel({"x"}, 99), (QStringList{"x"}));
    EXPECT_EQ(desktop::LabelNames().size(), desktop::LabelColors().size());
}
