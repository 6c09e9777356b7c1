// MivoTabDragging: the bar under a point, insertion places and the view modes.
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/MivoTabDragging.h"
#include "picture/edit/MPicMng.h"
#include "widgets/tween/MivoTweenContainer.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>

namespace kavio {

namespace {
constexpr double kResizeMs = 500;
constexpr int kMivoTabDraggingViewTweenStepMs = 50;
const QColor kFrameColour(0xAA, 0xAA, 0xAA);
} // namespace

QRect MivoTabDragging::WindowRect(QWidget* window) const {
    if (desktop_.WindowRect) return desktop_.WindowRect(window);
    // A top-level widget's geometry is its content area on the screen.
    return window ? window->geometry() : QRect();
}

MivoTabBar* MivoTabDragging::TabBarForPoint(int x, int y) const {
    if (!targetParent_) return nullptr;
    QHash<QWidget*, MivoTabBar*> byWindow;
    for (MivoTabBar* bar : MivoTabBar::GetInstances(targetParent_->TabGroup)) {
        QWidget* w = bar->window();
        const QRect r = WindowRect(w);
        // Both edges inclusive.
        if (r.left() <= x && x <= r.left() + r.width() && r.top() <= y && y <= r.top() + r.height())
            byWindow.insert(w, bar);
    }
    if (byWindow.isEmpty()) return nullptr;
    const QList<QWidget*> order = desktop_.FrontToBack ? desktop_.FrontToBack() : WindowList::FrontToBack();
    for (QWidget* w : order) {
        if (MivoTabBar* bar = byWindow.value(w)) return bar;
    }
    return nullptr;
}

Coordinates::sPoint MivoTabDragging::ToBarLocal(int x, int y, MivoTabBar* bar) const {
    if (!bar) bar = targetParent_.data();
    if (!bar) return {x, y};
    QWidget* w = bar->window();
    const QRect r = WindowRect(w);
    const QPoint at = bar->mapTo(w, QPoint(0, 0));
    return {int64_t(x) - at.x() - r.left(), int64_t(y) - at.y() - r.top()};
}

int MivoTabDragging::InsIndexInBarForPoint(int x, int y, MivoTabBar* bar) const {
    if (!bar) bar = targetParent_.data();
    if (!bar) return 0;
    const sPoint p = ToBarLocal(x, y, bar);
    const int i = bar->TabIndexAtPoint(int(p.x), true);
    return i == -1 ? bar->TabCount() : i;
}

Picture MivoTabDragging::Composite() const {
    const int tw = tabImg_->Width(), th = tabImg_->Height();
    const int cw = contThumbImg_->Width(), ch = contThumbImg_->Height();
    const Picture out = MPicMng::NewMPicture(cw, ch + th, 32, 1, 1);
    QImage& image = out->Image();
    // Seen only over the tab and the content; a narrower tab leaves the rest
    // of its row clear, a wider one is cut at the content's width.
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.fillRect(QRect(0, 0, tw, th), Qt::white);
    g.drawImage(QPoint(0, 0), tabImg_->Image());
    g.fillRect(QRect(0, th, cw, ch), Qt::white);
    g.drawImage(QPoint(0, th), contThumbImg_->Image());
    g.setPen(kFrameColour);
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRect(0, th, cw - 1, ch - 1));
    return out;
}

void MivoTabDragging::SetViewMode(int mode) {
    if (mode == lastViewMode_) return;
    lastViewMode_ = mode;
    QSize target;
    if (mode == 1) {
        // The backdrop stays: after mode 2 its top-left part is the tab.
        if (tabImg_) target = tabImg_->Image().size();
    } else if (mode == 2 && tabImg_ && contThumbImg_) {
        backdrop_ = Composite();
        target = backdrop_->Image().size();
        update();
    }
    if (target.isEmpty() || target == size() || !twc_) return;
    twc_->TweenFor(this, QStringLiteral("Width"))->StartTween(width(), target.width(), kResizeMs);
    twc_->TweenFor(this, QStringLiteral("Height"))->StartTween(height(), target.height(), kResizeMs);
    twc_->Start(kMivoTabDraggingViewTweenStepMs);
}

} // namespace kavio
