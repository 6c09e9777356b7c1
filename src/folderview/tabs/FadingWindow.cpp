/*
 * Runs a window's life as two flags around Qt's events: isShown_ tells whether a fade-in has been
 * dealt with and a fade-out is still due, and opened_ lets Open run once. Show and closeEvent are
 * each entered twice in a fade, and the flag set on the first pass sends the second down the plain
 * path.
 */
#include "folderview/tabs/FadingWindow.h"

#include "folderview/tabs/ZbExWinMng.h"
#include "runtime/AppQuitting.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QWindow>

namespace kavio {

FadingWindow::FadingWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void FadingWindow::Show() {
    if (isShown_) {
        show();
        return;
    }
    isShown_ = true;
    // Comes back here to show the window: the plain path, IsShown being set.
    ZbExWinMng::AppearWindow(this);
}

void FadingWindow::Hide() {
    isShown_ = false;
    hide();
}

void FadingWindow::ShowModal() {
    isShown_ = true;
    RunModal(Qt::ApplicationModal);
}

void FadingWindow::ShowModalWinIn(QWidget* parent) {
    isShown_ = true;
    if (parent) {
        create();
        if (QWindow* handle = windowHandle()) handle->setTransientParent(parent->window()->windowHandle());
    }
    RunModal(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

void FadingWindow::RunModal(Qt::WindowModality modality) {
    // Qt applies a changed modality only when a window is next shown, so it is set before show().
    if (!isVisible()) setWindowModality(modality);
    // The window may be deleted while the loop runs; self then turns null and the members are left
    // alone.
    QPointer<FadingWindow> self(this);
    QEventLoop loop;
    connect(this, &FadingWindow::Gone, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    // A window already gone has raised Gone before the loop started, and exec would then wait for
    // a quit that had passed.
    if (self && isVisible()) loop.exec(QEventLoop::DialogExec);
    if (self) setWindowModality(Qt::NonModal);
}

void FadingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // Shown by a path that did not fade: the opening fades it in.
    if (!isShown_) Show();
    Open();
}

void FadingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT Gone();
}

void FadingWindow::closeEvent(QCloseEvent* event) {
    if (CancelClose()) {
        event->ignore();
        return;
    }
    if (isShown_ && !AppQuitting::IsQuitting()) {
        isShown_ = false;
        ZbExWinMng::DisappearWindow(this);
        event->ignore();
        return;
    }
    event->accept();
    isClosed_ = true;
    Close();
    Q_EMIT Gone();
}

} // namespace kavio
