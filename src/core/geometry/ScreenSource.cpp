#include "core/geometry/ScreenSource.h"

#include "runtime/LazyShared.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <algorithm>

namespace kavio::Screens {

namespace {

Coordinates::sRect FromQRect(const QRect& r) { return Coordinates::sRect{r.x(), r.y(), r.width(), r.height()}; }

class QtScreens : public ScreenSource {
public:
    std::vector<Screen> List() const override {
        std::vector<Screen> out;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
        QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary) {
            // Removed before it is put in front, so that the primary screen leads the list without
            // appearing twice.
            screens.removeAll(primary);
            screens.prepend(primary);
        }
        for (const QScreen* s : screens) out.push_back(Screen{FromQRect(s->geometry()), FromQRect(s->availableGeometry()), s->depth()});
        return out;
    }
};

LazyShared<const ScreenSource> gSource;

int64_t SharedArea(const Coordinates::sRect& a, const Coordinates::sRect& b) {
    const Coordinates::sRect c = Coordinates::sRectAnd(a, b);
    return c.w * c.h;
}

} // namespace

void SetSource(ScreenSourceRef source) {
    gSource.Set(std::move(source));
}

ScreenSourceRef Source() {
    return gSource.Get([] { return std::make_shared<QtScreens>(); });
}

std::vector<Screen> List() {
    std::vector<Screen> screens = Source()->List();
    if (screens.empty()) {
        const Coordinates::sRect whole{0, 0, 1024, 768};
        screens.push_back(Screen{whole, whole});
    }
    return screens;
}

Screen Main() { return List().front(); }

Screen Holding(const Coordinates::sRect& rect) {
    const std::vector<Screen> screens = List();
    const Screen* best = &screens.front();
    int64_t bestArea = 0;
    for (const Screen& s : screens) {
        const int64_t area = SharedArea(s.available, rect);
        // Strictly greater, so of equal shares the earlier screen wins, and a rectangle that meets
        // none leaves the primary.
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    return *best;
}

Coordinates::sRect MoveInside(const Coordinates::sRect& content, const FrameMargins& frame,
                              const Coordinates::sRect& area) {
    // The outer max lets the left edge win. In an area 0 to 1000 with 5-pixel borders, content 300
    // wide at 900 moves to 695; content 1200 wide would give -205 and is held at 5.
    const int64_t left = std::max(area.x + frame.left, std::min(content.x, area.x + area.w - frame.right - content.w));
    const int64_t top = std::max(area.y + frame.top, std::min(content.y, area.y + area.h - frame.bottom - content.h));
    return {left, top, content.w, content.h};
}

Coordinates::sRect FitInside(const Coordinates::sRect& content, const FrameMargins& frame,
                             const Coordinates::sRect& area, int64_t minWidth, int64_t minHeight) {
    const int64_t roomW = area.w - frame.left - frame.right;
    const int64_t roomH = area.h - frame.top - frame.bottom;
    // The minimum outranks the room: with room for 500 and a minimum of 600 the width is 600, and
    // the content runs over on the right.
    const int64_t w = std::max({int64_t(1), minWidth, std::min(content.w, roomW)});
    const int64_t h = std::max({int64_t(1), minHeight, std::min(content.h, roomH)});
    return MoveInside({content.x, content.y, w, h}, frame, area);
}

} // namespace kavio::Screens
