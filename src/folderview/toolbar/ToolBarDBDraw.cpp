// ToolBarDB: laying the row out and drawing it into the bars.
#include "folderview/toolbar/ToolBarDB.h"

#include "core/errors/ErrMng.h"
#include "folderview/toolbar/ToolBarAnimater.h"
#include "picture/edit/MPicMng.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QPainter>

namespace kavio {

void ToolBarDB::OrderItems() {
    int64_t x = 0;
    for (const ToolBarItemRef& item : Items) {
        if (!item) continue;
        item->Left = x;
        x += item->Width + kGap;
    }
}

void ToolBarDB::Update(ToolBarViewIF* bar) {
    if (!HasBars()) return;
    if (ShouldOrderAuto) OrderItems();
    if (!bar) return;
    QWidget* widget = bar->BarWidget();
    if (!widget) return;
    if (bar->PlotDirect()) {
        bar->SetImg(nullptr);
        widget->update();
        return;
    }
    DrawPicture(bar, widget);
}

void ToolBarDB::DrawPicture(ToolBarViewIF* bar, QWidget* widget) {
    const int64_t width = widget->width(), height = widget->height();
    // A bar not laid out yet has nothing to show.
    if (width < 1 || height < 1) return;
    const Picture picture = MPicMng::NewMPicture(width, height, 32, 1, 1);
    if (!picture) {
        ErrMng::LogError(QStringLiteral("ToolBarDB"), QStringLiteral("メモリが不足しています"));
        return;
    }
    const int64_t left = bar->MarginLeft(), right = bar->MarginRight();
    {
        QPainter g(&picture->Image());
        styleGraphics_->FillRect(g, 0, 0, width, height);
        // Only items that fit whole left of the right margin.
        for (const ToolBarItemRef& item : Items)
            if (item && item->Left + item->Width + left < width - right) item->DrawImg(*styleGraphics_, g, left + item->Left, 0);
    }
    bar->SetImg(picture);
}

void ToolBarDB::UpdatePlot(QPainter& g, int64_t marginLeft, int64_t marginRight) {
    if (!HasBars()) return;
    if (ShouldOrderAuto) OrderItems();
    const QPaintDevice* device = g.device();
    if (!device) return;
    const int64_t width = device->width(), height = device->height();
    styleGraphics_->FillRect(g, 0, 0, width, height);
    // Here the left edge alone decides: the last item may show in part.
    for (const ToolBarItemRef& item : Items)
        if (item && marginLeft + item->Left < width - marginRight)
            item->DrawImg(*styleGraphics_, g, marginLeft + item->Left, 0);
}

void ToolBarDB::UpdateWithAnimation(ToolBarViewIF* bar) {
    if (animater_) animater_->Close();
    animater_ = std::make_shared<ToolBarAnimater>(this, clock_);
    animater_->SetStart();
    OrderItems();
    animater_->SetFinish();
    animater_->Run(bar);
}

} // namespace kavio
