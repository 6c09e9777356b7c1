/*
 * Computes a new window's top-left corner from the pointer, so that the grip point of its bar lies
 * under it, then has the result moved inside the available area of the drop's screen.
 */
#include "folderview/tabs/TornOffPlace.h"

#include "core/geometry/ScreenSource.h"
#include "folderview/tabs/MivoTabBar.h"

#include <QtGui/QCursor>
#include <QtGui/QWindow>

namespace kavio::TornOffPlace {

Coordinates::sPoint Position(const MivoTabBar& bar, QSize size) {
    const QPoint drop = QCursor::pos();
    const QWidget* window = bar.window();
    // With the bar at (10, 30) in its window and 24 high, the grip is (50, 42); a drop at (500,
    // 300) then asks for the corner (450, 258).
    const QPoint grip = bar.mapTo(window, QPoint(kGrip, bar.height() / 2));
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const Coordinates::sRect placed =
        Screens::MoveInside({drop.x() - grip.x(), drop.y() - grip.y(), size.width(), size.height()},
                            {frame.left(), frame.top(), frame.right(), frame.bottom()},
                            Screens::Holding({drop.x(), drop.y(), 1, 1}).available);
    return {placed.x, placed.y};
}

} // namespace kavio::TornOffPlace
