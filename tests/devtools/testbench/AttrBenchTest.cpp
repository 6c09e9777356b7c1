// The metadata-attribute bench: a JPEG with an EXIF camera maker listed
// row by row and as text, display names, cancel and a missing file.
#include "devtools/testbench/WinDebugSandBox_Attr.h"

#include "core/errors/LogMng.h"
#include "platform/imaging/Spotlight.h"
#include "runtime/OpenDialog.h"
#include "support/ExifJpeg.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// A small JPEG whose EXIF block names the camera maker ("Make").
QByteArray AttrBenchExifJpeg(const QByteArray& make) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    return test::ExifJpeg(image, make);
}

class AttrBenchTest : public ::testing::Test {
protected:
    void TearDown() override { delete WinDebugSandBox_Attr::Instance(); }
    void Pick(const QString& path) {
        OpenDialog::ScopedRunner choose([&](const OpenDialog&) { return FolderItem(path); });
        bench->PushButton1_Action();
    }
    QStringList Rows() const {
        QStringList out;
        for (int i = 0; i < bench->LB1()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = bench->LB1()->topLevelItem(i);
            out << row->text(0) + QStringLiteral(" = ") + row->text(1);
        }
        return out;
    }

    QTemporaryDir tmp;
    WinDebugSandBox_Attr* bench = WinDebugSandBox_Attr::Shared();
};

TEST_F(AttrBenchTest, ListsEveryAttributeInTheItemsOrderAsRowsAndLines) {
    const QString path = tmp.filePath(QStringLiteral("shot.jpg"));
    ASSERT_TRUE(test::WriteAll(path, AttrBenchExifJpeg("KavioCam")));
    Pick(path);

    // The item's own keys in its order (values are compared through the text:
    // dates such as the last use may move on between two reads).
    const DictionaryRef expected = OSLib::MDItem(FolderItem(path)).ZbGetAllAttributes(false);
    ASSERT_GT(expected->Count(), 3);
    QStringList expectedKeys, keys;
    for (int64_t i = 0; i < expected->Count(); ++i) expectedKeys << expected->Key(i).StringValue();
    for (int i = 0; i < bench->LB1()->topLevelItemCount(); ++i) keys << bench->LB1()->topLevelItem(i)->text(0);
    EXPECT_EQ(keys, expectedKeys);
    const QStringList lines = Rows();
    EXPECT_TRUE(lines.contains(QStringLiteral("kMDItemAcquisitionMake = KavioCam"))) << lines.join('\n').toStdString();
    // A value of several lines (the content type tree) keeps its breaks: as
    // they are in the list cell, as the text area's carriage returns there.
    EXPECT_TRUE(lines.join(QString()).contains(QLatin1Char('\n')));
    QString expectedText = lines.join(QLatin1Char('\r')) + QLatin1Char('\r');
    expectedText.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    EXPECT_EQ(bench->TA1Text().toStdString(), expectedText.toStdString());

    // Picking it again lists the same rows, not twice as many.
    Pick(path);
    EXPECT_EQ(bench->LB1()->topLevelItemCount(), lines.size());

    // Display names: keys from the schema, equal names merged into one row.
    bench->CBDispName()->setChecked(true);
    Pick(path);
    const DictionaryRef named = OSLib::MDItem(FolderItem(path)).ZbGetAllAttributes(true);
    EXPECT_EQ(bench->LB1()->topLevelItemCount(), named->Count());
    keys.clear();
    for (int i = 0; i < bench->LB1()->topLevelItemCount(); ++i) keys << bench->LB1()->topLevelItem(i)->text(0);
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    EXPECT_LE(named->Count(), expected->Count());
    EXPECT_TRUE(keys.contains(QStringLiteral("Device make")) || keys.contains(QStringLiteral("デバイスメーカー")))
        << keys.join('|').toStdString();

    // Cancel keeps the listing.
    const QStringList before = Rows();
    const QString text = bench->TA1Text();
    {
        OpenDialog::ScopedRunner cancel([](const OpenDialog&) { return FolderItem(); });
        bench->PushButton1_Action();
    }
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(bench->TA1Text(), text);
}

TEST_F(AttrBenchTest, AMissingFileEmptiesTheListingAndIsLogged) {
    const QString path = tmp.filePath(QStringLiteral("shot.jpg"));
    ASSERT_TRUE(test::WriteAll(path, AttrBenchExifJpeg("KavioCam")));
    Pick(path);
    ASSERT_GT(bench->LB1()->topLevelItemCount(), 0);

    const QString gone = tmp.filePath(QStringLiteral("gone.jpg"));
    Pick(gone);
    EXPECT_EQ(bench->LB1()->topLevelItemCount(), 0);
    EXPECT_TRUE(bench->TA1Text().isEmpty());
    EXPECT_EQ(LogMng::LastErrLog(), QStringLiteral("MDItem,MDItemCreate fail -- path = file://") + gone);
}

} // namespace
} // namespace kavio
