#include "model/KavioFile.h"

#include "ModelTestUtil.h"
#include "platform/files/BasicFileInfo.h"

#include <QtGui/QTransform>
#include <mutex>
#include <set>

using namespace kavio;

namespace {

class FolderPreview : public test::ModelFixture {
protected:
    QString MakeFolder(const QString& name) {
        const QString path = Path(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
};

constexpr int S = 256;

// A point of the composition, given in the frame of the j-th print (turned
// j × 20 degrees about the centre, the same sense as the icons).
QPoint InPrint(int j, double dx, double dy) {
    const QPointF p = QTransform().translate(S * 0.5, S * 0.5).rotate(j * 20).map(QPointF(dx, dy));
    return p.toPoint();
}

QColor At(const Picture& p, QPoint pt) { return p->Image().pixelColor(pt); }

} // namespace

TEST_F(FolderPreview, EmptyFolderShowsOnlyItsIconAtTheLowerLeft) {
    auto folder = KavioFile::New(FolderItem(MakeFolder("empty")));
    // Invisible items never appear.
    test::WriteImage(MakeFolder("empty") + "/.hidden.png", test::Filled(400, 400, Qt::red));
    const Picture p = folder->PreviewFolder(S, S);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Image().size(), QSize(S, S));
    EXPECT_EQ(At(p, {S / 2 + 40, S / 2 - 40}).alpha(), 0) << "nothing in the middle";
    EXPECT_EQ(At(p, {S - 5, 5}).alpha(), 0);
    // The folder icon: 0.4 S wide, its top left corner at (0.1 S, 0.5 S).
    int opaque = 0;
    for (int y = int(S * 0.5); y < int(S * 0.9); ++y)
        for (int x = int(S * 0.1); x < int(S * 0.5); ++x) opaque += At(p, {x, y}).alpha() > 0;
    EXPECT_GT(opaque, 100);
}

TEST_F(FolderPreview, FourPicturesAreStackedFirstOnTopOnWhiteFrames) {
    const QString dir = MakeFolder("photos");
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
    for (int i = 0; i < 6; ++i) {
        test::WriteImage(dir + QStringLiteral("/p%1.png").arg(i), test::Filled(400, 400, colours[i]));
    }
    test::WriteText(dir + "/readme.txt", "not shown: there are pictures enough");
    // The listing order decides which four are shown, and in which order.
    QList<QColor> order;
    for (const QByteArray& name : test::ListingOrder(dir)) {
        if (name.endsWith(".png")) order.append(colours[name.mid(1, 1).toInt()]);
    }
    ASSERT_EQ(order.size(), 6);

    auto folder = KavioFile::New(FolderItem(dir));
    const Picture p = folder->PreviewFolder(S, S);
    ASSERT_NE(p, nullptr);
    // The prints are 0.7 S (179 px) squares: the first unturned on top.
    const double half = int(S * 0.7) / 2.0;
    EXPECT_TRUE(test::NearWithAlpha(At(p, InPrint(0, half - 20, -half + 20)), order[0]));
    // Each lower print shows at a corner that sticks out from those above it.
    for (int j = 1; j < 4; ++j) {
        const QPoint corner = InPrint(j, half - 8, half - 8);
        EXPECT_TRUE(test::NearWithAlpha(At(p, corner), order[j])) << "print " << j << " at " << corner.x() << "," << corner.y();
    }
    // The frame: white just outside the top print's edge.
    const double m = S * 0.02;
    EXPECT_TRUE(test::NearWithAlpha(At(p, InPrint(0, half + m * 0.5, 0)), Qt::white));
    // The fifth and sixth pictures are nowhere.
    for (int y = 0; y < S; y += 2)
        for (int x = 0; x < S; x += 2) {
            const QColor c = At(p, {x, y});
            const bool inFolderIcon = x >= S * 0.1 && x < S * 0.5 && y >= S * 0.5 && y < S * 0.9;
            if (c.alpha() < 250 || inFolderIcon) continue;
            EXPECT_FALSE(test::NearWithAlpha(c, order[4], 10) || test::NearWithAlpha(c, order[5], 10)) << x << "," << y;
        }
}

TEST_F(FolderPreview, OtherItemsFillTheStackAsIcons) {
    const QString dir = MakeFolder("mixed");
    test::WriteText(dir + "/a.txt", "x");
    MakeFolder("mixed/sub");
    auto folder = KavioFile::New(FolderItem(dir));
    const Picture icons = folder->PreviewFolder(S, S);
    ASSERT_NE(icons, nullptr);
    // Icons of 0.7 S, centred: something drawn in the upper right quarter of
    // the middle, where the folder's own icon does not reach; no white frame.
    int drawn = 0;
    for (int y = int(S * 0.2); y < int(S * 0.5); ++y)
        for (int x = int(S * 0.5); x < int(S * 0.8); ++x) drawn += At(icons, {x, y}).alpha() > 0;
    EXPECT_GT(drawn, 200);

    // With a picture among them, the picture comes first, on top.
    test::WriteImage(dir + "/only.png", test::Filled(400, 400, Qt::red));
    const Picture p = folder->PreviewFolder(S, S);
    ASSERT_NE(p, nullptr);
    const double half = int(S * 0.7) / 2.0;
    EXPECT_TRUE(test::NearWithAlpha(At(p, InPrint(0, half - 20, -half + 20)), Qt::red)) << "the picture first, on top";
}

TEST_F(FolderPreview, OnlyRealFoldersHaveOne) {
    const QString dir = MakeFolder("real");
    const FolderItem link(Path("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir).constData(), link.PathBytes().constData()), 0);
    EXPECT_EQ(KavioFile::New(link)->PreviewFolder(S, S), nullptr);
    EXPECT_EQ(KavioFile::New(test::WriteText(Path("f.txt"), "x"))->PreviewFolder(S, S), nullptr);
    auto gone = KavioFile::New(FolderItem(MakeFolder("gone")));
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    EXPECT_EQ(gone->PreviewFolder(S, S), nullptr);
    EXPECT_EQ(gone->PreviewFolder(true, 1.0), nullptr);
}

TEST_F(FolderPreview, KeepStoresItAsThePreview) {
    auto folder = KavioFile::New(FolderItem(MakeFolder("keep")));
    const Picture loose = folder->PreviewFolder(false, 1.0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Image().size(), QSize(256, 256));
    EXPECT_FALSE(folder->IsPreviewLoaded());
    const Picture kept = folder->PreviewFolder(true, 1.0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(folder->IsPreviewLoaded(256, 256, false));
    EXPECT_NE(folder->PreviewFolder(true, 1.0), kept) << "composed anew on every call";
}

TEST_F(FolderPreview, AHugeFolderIsLookedAtForItsFirst2000EntriesOnly) {
    const QString dir = MakeFolder("huge");
    for (int i = 0; i < 2100; ++i) {
        QFile f(dir + QStringLiteral("/note%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::mutex mutex;
    std::set<QByteArray> asked; // the entries asked whether they are pictures
    BasicFileInfo::SetImageFileTest([&](const FolderItem& item, bool) {
        std::lock_guard lock(mutex);
        if (item.Parent().PathBytes() == QFile::encodeName(dir)) asked.insert(item.NameBytes());
        return false;
    });
    const Picture p = KavioFile::New(FolderItem(dir))->PreviewFolder(S, S);
    BasicFileInfo::SetImageFileTest(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(asked.size(), 2000u);
}
