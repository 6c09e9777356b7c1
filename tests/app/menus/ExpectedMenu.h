// The expected rows of a menu of the program's bar and the check of a built
// menu against them.
#pragma once

#include "app/menus/MIThemeItem.h"
#include "runtime/menus/MenuItem.h"

#include <QtCore/QList>
#include <QtGui/QKeySequence>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace kavio::test {

// One row of the expected menus: depth (0 the menu's own items, 1 inside a
// submenu), name, caption, Linux shortcut, auto-enable, index.
struct Expected {
    int depth;
    const char* name;
    const char* caption;
    const char* keys;
    bool autoEnable;
    int index;
};

// The rows of a built menu, depth first, as the expected rows show them.
inline void Flatten(MenuItem* menu, int depth, QList<std::pair<int, MenuItem*>>& out) {
    for (int64_t i = 0; i < menu->Count(); ++i) {
        MenuItem* item = menu->Child(i);
        out.append({depth, item});
        // The theme item's submenu is filled by its class, not by the table.
        if (item->Count() > 0 && !dynamic_cast<MIThemeItem*>(item)) Flatten(item, depth + 1, out);
    }
}

template <size_t N>
void ExpectMenu(MenuItem* title, const char* titleName, const char* titleCaption, const Expected (&rows)[N],
                bool titleAutoEnable = false) {
    ASSERT_NE(title, nullptr) << titleName;
    EXPECT_EQ(title->Name(), QString::fromLatin1(titleName));
    EXPECT_EQ(title->Caption(), QString::fromUtf8(titleCaption));
    EXPECT_EQ(title->AutoEnable, titleAutoEnable) << titleName;
    QList<std::pair<int, MenuItem*>> built;
    Flatten(title, 0, built);
    ASSERT_EQ(built.size(), qsizetype(N)) << titleName;
    for (size_t i = 0; i < N; ++i) {
        const Expected& e = rows[i];
        const auto [depth, item] = built.at(qsizetype(i));
        ASSERT_NE(item, nullptr) << titleName << " row " << i;
        const std::string where =
            QStringLiteral("%1 row %2 %3").arg(QLatin1String(titleName)).arg(i + 1).arg(QLatin1String(e.name)).toStdString();
        EXPECT_EQ(depth, e.depth) << where;
        EXPECT_EQ(item->Name(), QString::fromLatin1(e.name)) << where;
        EXPECT_EQ(item->Caption(), QString::fromUtf8(e.caption)) << where;
        EXPECT_EQ(item->isSeparator(), QString::fromUtf8(e.caption) == QLatin1String("-")) << where;
        EXPECT_EQ(item->shortcut(), QKeySequence::fromString(QString::fromLatin1(e.keys), QKeySequence::PortableText))
            << where << " has " << item->shortcut().toString().toStdString();
        EXPECT_EQ(item->AutoEnable, e.autoEnable) << where;
        EXPECT_EQ(item->Index, e.index) << where;
        EXPECT_TRUE(item->isVisible()) << where;
        EXPECT_FALSE(item->isChecked()) << where;
        EXPECT_TRUE(item->icon().isNull()) << where;
    }
}

} // namespace kavio::test
