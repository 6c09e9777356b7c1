/*
 * Checks that InitLabelMenu gives label items 1 to 7 their names and coloured dots, and that
 * LabelDot draws such a dot for a given colour. Expected names and colours are read from
 * MacSysInfoMng while the test runs, so no label text is fixed here. ExpectDot samples pixels both
 * of the icons in the menu and of pictures made directly. The last test removes one item to show
 * how far the filling gets before it throws.
 */
#include "app/menus/AppLabelMenu.h"
#include "AppMenuFixture.h"
#include "app/menus/Menu.h"
#include "core/util/MacSysInfoMng.h"
#include "runtime/menus/Menus.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::AppMenu;

// The dot's corners show nothing; inside the circle the label's colour shows
// whole.
void ExpectDot(const QImage& image, const Color& color, const std::string& where) {
    ASSERT_EQ(image.size(), QSize(16, 16)) << where;
    // Measured from the middle of the image at (8, 8), the centre of pixel (1, 1) is about 9.2
    // away and that of (12, 12) about 6.4, so the edge of a centred circle has to pass between
    // them.
    for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15), QPoint(1, 1)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << where << " corner " << corner.x() << "," << corner.y();
    }
    for (const QPoint inside : {QPoint(8, 8), QPoint(3, 8), QPoint(8, 2), QPoint(12, 12)}) {
        EXPECT_EQ(image.pixelColor(inside), color.ToQColor()) << where << " at " << inside.x() << "," << inside.y();
    }
}

TEST(LabelMenu, ItemsOneToSevenGetTheLabelsNamesAndDots) {
    AppMenu app;
    AppLabelMenu::InitLabelMenu();
    for (int64_t index = 1; index <= 7; ++index) {
        MenuItem* item = Menus::Item(QStringLiteral("FileLabelItem"), index);
        const std::string where = "label " + std::to_string(index);
        const QString name = MacSysInfoMng::MacSys_GetLabelStrAtIndex(index);
        EXPECT_FALSE(name.isEmpty()) << where;
        EXPECT_EQ(item->text(), name) << where;
        ASSERT_FALSE(item->icon().isNull()) << where;
        ExpectDot(item->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), 
                  MacSysInfoMng::MacSys_GetLabelColorAtIndex(index), where);
    }
    // The no-label item is not touched; the names follow the menu's order.
    EXPECT_EQ(Menus::Item(QStringLiteral("FileLabelItem"), 0)->text(), QStringLiteral("なし"));
    EXPECT_TRUE(Menus::Item(QStringLiteral("FileLabelItem"), 0)->icon().isNull());
    MenuItem* label = Menus::Item(QStringLiteral("FileLabel"));
    // Child 0 is the no-label item and child 1 a separator, so position p holds label 9 - p:
    // position 2 gives 7 and position 8 gives 1.
    EXPECT_EQ(label->Child(2)->text(), MacSysInfoMng::MacSys_GetLabelStrAtIndex(7));
    EXPECT_EQ(label->Child(8)->text(), MacSysInfoMng::MacSys_GetLabelStrAtIndex(1));
}

TEST(LabelMenu, DotOfAnyColour) {
    for (const Color color : {Color{0, 0, 0, 255}, Color{0xF2, 0x64, 0x5A, 255}, Color{255, 255, 255, 255}}) {
        const Picture dot = AppLabelMenu::LabelDot(color);
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->HorizontalResolution(), 72.0);
        ExpectDot(dot->Image().convertToFormat(QImage::Format_ARGB32), color, "colour");
    }
}

TEST(LabelMenu, AMissingItemStopsAtItsIndex) {
    AppMenu app;
    delete Menus::Item(QStringLiteral("FileLabelItem"), 4);
    // InitLabelMenu works upwards and undoes nothing when it throws at 4: labels 1 to 3 keep their
    // new names, 5 to 7 the placeholder captions they were built with.
    EXPECT_THROW(AppLabelMenu::InitLabelMenu(), NilObjectException);
    for (int64_t index : {1, 2, 3}) {
        EXPECT_EQ(Menus::Item(QStringLiteral("FileLabelItem"), index)->text(),
                  MacSysInfoMng::MacSys_GetLabelStrAtIndex(index));
    }
    for (int64_t index : {5, 6, 7}) {
        EXPECT_EQ(Menus::Item(QStringLiteral("FileLabelItem"), index)->text(), QStringLiteral("(Label %1)").arg(index));
        EXPECT_TRUE(Menus::Item(QStringLiteral("FileLabelItem"), index)->icon().isNull());
    }
}

} // namespace
} // namespace kavio
