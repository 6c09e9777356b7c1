/*
 * Builds a small fixed-size progress window that shows itself from its constructor, and supplies
 * the centring step that other windows call before they show.
 */
#include "reports/WinVerCheckChecking.h"

#include "core/geometry/ScreenSource.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "widgets/windows/WindowList.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

namespace kavio {

void CentreOnFrontScreen(QWidget* window) {
    Screens::Screen screen = Screens::Main();
    for (QWidget* front : WindowList::FrontToBack()) {
        // The window to be placed is passed over; the first other window in front order decides
        // the screen.
        if (front == window) continue;
        const QRect g = front->frameGeometry();
        screen = Screens::Holding({g.x(), g.y(), g.width(), g.height()});
        break;
    }
    const auto& area = screen.available;
    const QSize size = window->size();
    // On a 1920 x 1080 area at the origin, a window of 393 x 77 goes to (763, 501).
    window->move(int(area.x + (area.w - size.width()) / 2), int(area.y + (area.h - size.height()) / 2));
}

WinVerCheckChecking::WinVerCheckChecking() : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::Kavio());
    setFixedSize(393, 77);
    text_ = PlainText::NewLabel(MC::Msg_VerCheck_Checking(), this);
    text_->setGeometry(20, 14, 253, 20);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(70, 46, 252, 12);
    // No maximum: a running bar without a known end.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    // Centring reads the window's size, so it has to follow setFixedSize.
    CentreOnFrontScreen(this);
    show();
}

} // namespace kavio
