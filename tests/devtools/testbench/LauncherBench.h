// A bench behind a button of the developer launcher: the button is enabled
// (its opener registered), the first press opens the bench's one window,
// visible, with its title and size and without a maximise button, and a
// second press brings up the same window. The window's class tells its own
// name, which the memory monitor lists (not a Qt base class's).
#pragma once

#include "devtools/WinDebugSandBox.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kavio::test {

struct LauncherBench {
    const char* caption;
    std::function<QWidget*()> open; // the bench's open window, or null
    const char* title;
    QSize size;
};

inline void ExpectOpensOnce(const LauncherBench& b) {
    SCOPED_TRACE(b.caption);
    QPushButton* button = WinDebugSandBox::Shared()->Button(QString::fromLatin1(b.caption));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(b.open());
    button->click();
    QWidget* window = b.open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(b.title));
    EXPECT_EQ(window->size(), b.size);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(QByteArray(window->metaObject()->className()).startsWith("kavio::WinDebugSandBox"))
        << window->metaObject()->className();
    button->click();
    EXPECT_EQ(b.open(), window);
}

} // namespace kavio::test
