// Shared by the edit dialogs' tests: a private settings folder with a fresh
// edit-settings table and the real dialogs registered, a way to act on a
// modal dialog once its run has started, and typing into a field.
#pragma once

#include "picture/dialogs/PictureEditDialogs.h"
#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace kavio::test {

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() {
        PicEditPrefCenter::ResetForTesting();
        RegisterPictureEditDialogs();
    }
    ~DialogFixture() override {
        PicEditPrefCenter::ResetForTesting();
        PicEditDialogs::SetTurnDialogFactory(nullptr);
        PicEditDialogs::SetFilterDialogFactory(nullptr);
        PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::ChangeColorHSV(), nullptr);
        PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::PictureResizer(), nullptr);
    }

    ScopedXdgHome home;
};

// Runs `action` on the modal dialog of type Dialog once it shows (polled on
// the event loop, so it runs inside the dialog's modal run).
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

// Makes the dialog the active window, so that keyboard focus counts (a
// modal run shows it; activation follows a little later).
inline bool Activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Clicks a check box or radio button on its box (a click on the middle of a
// wide button may miss a short caption).
inline void ClickBox(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Replaces the field's text by typing, key by key.
inline void TypeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        return;
    }
    QTest::keyClicks(field, text);
}

} // namespace kavio::test
