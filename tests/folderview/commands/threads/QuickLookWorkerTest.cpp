// The quick preview's read on its worker against the window on the main
// thread: a preview given another item, or ended, while its read waits on
// the disk. Run under ThreadSanitizer too.
#include "folderview/commands/quicklook/KavioQuickLookMng.h"
#include "folderview/commands/quicklook/QuickLookWindow.h"
#include "support/StatWatch.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace kavio {
namespace {

class QuickLookWorkerTest : public ::testing::Test {
protected:
    QString Picture(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = home.Root() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QByteArray Root() const { return QFile::encodeName(home.Root()); }

    test::ScopedXdgHome home;
};

TEST_F(QuickLookWorkerTest, AnItemGivenWhileTheReadWaitsReplacesItAndAnEndedPreviewTakesNoAnswer) {
    const QString first = Picture(QStringLiteral("first.png"), QSize(600, 400));
    const QString second = Picture(QStringLiteral("second.png"), QSize(500, 300));
    {
        QuickLookWindow window;
        test::StatWatch disk(Root(), /*hold=*/true);
        window.SetItem(FolderItem(first));
        ASSERT_TRUE(disk.WaitHeld());
        // The first read waits; the second item is shown, and only its.
        window.SetItem(FolderItem(second));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("second.png"));
        disk.Release();
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.IsLoading(); }, 10000));
        EXPECT_EQ(window.Item(), FolderItem(second));
        EXPECT_TRUE(window.ShowsPicture());
        EXPECT_EQ(window.size(), QSize(500, 300)) << "the first item's picture was shown";
    }
    // Ended while its read waits, then the read answers: nothing shows.
    test::StatWatch disk(Root(), /*hold=*/true);
    KavioQuickLookMng::Show(FolderItem(first));
    ASSERT_TRUE(disk.WaitHeld());
    KavioQuickLookMng::Hide();
    disk.Release();
    EXPECT_FALSE(QTest::qWaitFor([] { return KavioQuickLookMng::IsShown(); }, 300));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->objectName() == QStringLiteral("KavioQuickLook") && widget->isVisible());
}

} // namespace
} // namespace kavio
