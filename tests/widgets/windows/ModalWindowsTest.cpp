// A modal window never stays minimized while it holds the program: it comes
// back, in front, with the windows it belongs to; windows it does not hold
// stay as the user put them.
#include "widgets/windows/ModalWindows.h"

#include "core/errors/Prompter.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <functional>

namespace kavio {
namespace {

void Minimize(QWidget* window) { window->setWindowState(window->windowState() | Qt::WindowMinimized); }

// Runs `body` once a modal window holds the program, with that window; then
// closes it. `run` shows the modal window and returns when it has closed.
void WhileModal(const std::function<void()>& run, const std::function<void(QWidget* modal)>& body) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        QWidget* modal = QApplication::activeModalWidget();
        // The window manager's window exists once it shows.
        ASSERT_TRUE(test::WaitUntil([&] { return modal->isVisible() && modal->windowHandle(); }, 5000));
        body(modal);
        ran = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    run();
    EXPECT_TRUE(ran);
}

class ModalWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModalWindows::Install();
        for (QWidget* w : {&owner, &other}) {
            w->resize(240, 160);
            w->show();
        }
        other.setWindowTitle(QStringLiteral("other"));
    }

    QWidget owner;
    QWidget other;
};

TEST_F(ModalWindowsTest, AModalWindowAndTheWindowsItBelongsToComeBackInFront) {
    enum Minimized { kModal = 1, kOwner = 2 };
    struct Case {
        const char* what;
        Qt::WindowModality modality;
        bool belongsToOwner;
        int minimized;
    };
    const Case cases[] = {
        {"a plain message box, minimized", Qt::ApplicationModal, false, kModal},
        {"a dialog minimized with its window, as a window manager minimizes transients", Qt::ApplicationModal, true,
         kModal | kOwner},
        {"the window of a dialog minimized alone", Qt::ApplicationModal, true, kOwner},
        {"a sheet minimized while its window shows", Qt::WindowModal, true, kModal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.showNormal();
        QDialog dialog(c.belongsToOwner ? &owner : nullptr);
        dialog.setWindowModality(c.modality);
        const auto run = c.belongsToOwner ? std::function<void()>([&] { dialog.exec(); }) : [] {
            MessageRequest request;
            request.message = QStringLiteral("A message");
            request.action = QStringLiteral("OK");
            QtPrompter()->ShowMessage(request);
        };
        WhileModal(run, [&](QWidget* modal) {
            if (c.minimized & kModal) Minimize(modal);
            if (c.minimized & kOwner) Minimize(&owner);
            EXPECT_TRUE(test::WaitUntil(
                [&] { return !modal->isMinimized() && !owner.isMinimized() && QApplication::activeWindow() == modal; },
                5000))
                << "modal minimized " << modal->isMinimized() << ", its window " << owner.isMinimized();
            EXPECT_FALSE(other.isMinimized());
        });
    }
}

// A question asked by a dialog: minimizing the dialog beneath it (with its
// window, as a window manager minimizes a tree of windows) brings them all
// back, and the question, which holds the program now, is the one in front.
TEST_F(ModalWindowsTest, OfNestedModalWindowsTheLastOpenedComesBackInFront) {
    QDialog dialog(&owner);
    WhileModal([&] { dialog.exec(); }, [&](QWidget* outer) {
        QDialog question(outer);
        WhileModal([&] { question.exec(); }, [&](QWidget* inner) {
            ASSERT_EQ(inner, &question);
            Minimize(outer);
            Minimize(&owner);
            EXPECT_TRUE(test::WaitUntil(
                [&] { return !outer->isMinimized() && !owner.isMinimized() && QApplication::activeWindow() == inner; },
                5000))
                << "dialog minimized " << outer->isMinimized() << ", active "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        });
    });
}

// A sheet minimized while a later modal window runs: a sheet over another
// window is not the one the user minimized, the minimized sheet comes back in
// front; a window that holds the whole program stays in front of it.
TEST_F(ModalWindowsTest, TheModalWindowInFrontIsTheOneThatHoldsTheProgram) {
    struct Case {
        const char* what;
        Qt::WindowModality later;
        bool sheetInFront;
    };
    const Case cases[] = {
        {"a later sheet over another window", Qt::WindowModal, true},
        {"a later dialog of the whole program", Qt::ApplicationModal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog sheet(&owner);
        sheet.setWindowModality(Qt::WindowModal);
        WhileModal([&] { sheet.exec(); }, [&](QWidget*) {
            QDialog later(&other);
            later.setWindowModality(c.later);
            WhileModal([&] { later.exec(); }, [&](QWidget* last) {
                ASSERT_EQ(last, &later);
                Minimize(&sheet);
                QWidget* front = c.sheetInFront ? static_cast<QWidget*>(&sheet) : &later;
                EXPECT_TRUE(test::WaitUntil(
                    [&] { return !sheet.isMinimized() && QApplication::activeWindow() == front; }, 5000))
                    << "minimized " << sheet.isMinimized() << ", the sheet active "
                    << (QApplication::activeWindow() == &sheet);
            });
        });
    }
}

TEST_F(ModalWindowsTest, WindowsNoModalWindowHoldsStayAsTheUserPutThem) {
    struct Case {
        const char* what;
        Qt::WindowModality modality;
        std::function<QList<QWidget*>(QWidget* modal)> minimized;
    };
    const Case cases[] = {
        {"another window, while a dialog holds the program", Qt::ApplicationModal,
         [&](QWidget*) { return QList<QWidget*>{&other}; }},
        {"a sheet put away with its window", Qt::WindowModal,
         [&](QWidget* modal) { return QList<QWidget*>{modal, &owner}; }},
        {"another window, while a sheet holds its own", Qt::WindowModal,
         [&](QWidget*) { return QList<QWidget*>{&other}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(&owner);
        dialog.setWindowModality(c.modality);
        WhileModal([&] { dialog.exec(); }, [&](QWidget* modal) {
            const QList<QWidget*> minimized = c.minimized(modal);
            for (QWidget* w : minimized) Minimize(w);
            QTest::qWait(50);
            for (QWidget* w : minimized) EXPECT_TRUE(w->isMinimized()) << w->windowTitle().toStdString();
        });
        for (QWidget* w : {&owner, &other}) w->showNormal();
    }
    // Once the dialog has closed, its window is the user's again.
    {
        QDialog dialog(&owner);
        WhileModal([&] { dialog.exec(); }, [](QWidget*) {});
        Minimize(&owner);
        QTest::qWait(50);
        EXPECT_TRUE(owner.isMinimized());
    }
}

} // namespace
} // namespace kavio
