// ToolBarViewIF: what the toolbar item store needs of one bar that shows its
// items (the folder window's toolbar implements it; tests use a small test
// widget). ToolBarBarRef: the store's and the animation's hold on a bar,
// which notices when the bar's widget is gone, so a bar destroyed without
// releasing itself is skipped instead of touched.
//
// A bar registers with the store (ToolBarDB::RegistView) when it opens and
// releases itself (ReleaseView) when it closes; the store never owns it.
// Main thread only.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <cstdint>

namespace kavio {

class ToolBarViewIF {
public:
    virtual ~ToolBarViewIF() = default;
    // The bar's widget: its size is the bar's size, update() repaints it.
    virtual QWidget* BarWidget() = 0;
    // True: the bar paints itself through ToolBarDB::UpdatePlot in its paint
    // event. False: it shows the picture the store hands it with SetImg.
    virtual bool PlotDirect() const = 0;
    // Room kept free left and right of the row of items, in pixels.
    virtual int64_t MarginLeft() const = 0;
    virtual int64_t MarginRight() const = 0;
    // The picture the bar shows; nullptr in direct mode.
    virtual void SetImg(const Picture& picture) = 0;
};

class ToolBarBarRef {
public:
    ToolBarBarRef() = default;
    explicit ToolBarBarRef(ToolBarViewIF* bar) : bar_(bar), widget_(bar ? bar->BarWidget() : nullptr) {}
    // The bar while its widget lives; nullptr after that, and for none.
    ToolBarViewIF* Get() const { return widget_ ? bar_ : nullptr; }
    // The bar given, alive or not (for comparing only).
    ToolBarViewIF* Raw() const { return bar_; }

private:
    ToolBarViewIF* bar_ = nullptr;
    QPointer<QWidget> widget_;
};

} // namespace kavio
