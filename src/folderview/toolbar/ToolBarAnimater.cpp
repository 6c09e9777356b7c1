/*
 * Glides toolbar items between two recorded layouts. The owner calls SetStart, lays the items out,
 * calls SetFinish and then Run; each timer step writes interpolated left edges into the store's
 * items and asks the store to redraw the bar. Automatic layout in the store is off from Run until
 * Close.
 */
#include "folderview/toolbar/ToolBarAnimater.h"

#include "folderview/toolbar/ToolBarDB.h"

#include <algorithm>
#include <cmath>

namespace kavio {

ToolBarAnimater::ToolBarAnimater(ToolBarDB* store, ClockFn clock) : DB(store), clock_(std::move(clock)) {
    timer_.setInterval(kPeriodMs);
    timer_.setSingleShot(false);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Event_Action(); });
}

ToolBarAnimater::~ToolBarAnimater() { timer_.stop(); }

std::shared_ptr<ToolBarAnimater::Positions> ToolBarAnimater::Record() const {
    auto positions = std::make_shared<Positions>();
    if (!DB) return positions;
    for (const ToolBarItemRef& item : DB->Items)
        if (item) (*positions)[item] = item->Left;
    return positions;
}

void ToolBarAnimater::SetStart() { StartP = Record(); }

void ToolBarAnimater::SetFinish() { FinishP = Record(); }

void ToolBarAnimater::Run(ToolBarViewIF* bar) {
    const ToolBarBarRef view(bar);
    if (!view.Get() || !StartP || !FinishP || !DB) return;
    View = view;
    // With automatic layout on, each redraw would pack the items again and overwrite the
    // interpolated edges.
    DB->ShouldOrderAuto = false;
    StartMS = clock_();
    FinishMS = StartMS + kDurationUs;
    timer_.start();
}

void ToolBarAnimater::Event_Action() {
    ToolBarViewIF* bar = View.Get();
    if (!bar || !StartP || !FinishP || !DB) return;
    // The store may replace this animation while it redraws.
    const std::shared_ptr<ToolBarAnimater> keep = weak_from_this().lock();
    // Capped at exactly 1, which the closing test below relies on. For example, 50 ms into the 200
    // ms gives 0.25, and an item going from 0 to 100 stands at 25.
    const float rate = std::min(1.0f, float((clock_() - StartMS) / (FinishMS - StartMS)));
    const double r = double(rate);
    for (const ToolBarItemRef& item : DB->Items) {
        if (!item) continue;
        const auto start = StartP->find(item);
        const auto finish = FinishP->find(item);
        // An item added after either record was made has no path to follow and keeps its edge.
        if (start == StartP->end() || finish == FinishP->end()) continue;
        item->Left = int64_t(std::trunc((1.0 - r) * double(start->second) + r * double(finish->second)));
    }
    DB->Update(bar);
    // Closing follows the redraw because Close drops the store pointer and allows automatic layout
    // again.
    if (rate == 1.0f) Close();
}

void ToolBarAnimater::Close() {
    timer_.stop();
    if (DB) DB->ShouldOrderAuto = true;
    View = ToolBarBarRef();
    DB = nullptr;
    StartP.reset();
    FinishP.reset();
}

} // namespace kavio
