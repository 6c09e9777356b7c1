/*
 * Applies a picture window's status to its controls and turns tab bar events back into status
 * changes. A refresh enters at Event_ViewerStatusChanged, which places the controls first, then
 * starts the read of the current picture, then fills the tabs, the view, the scroll bars and the
 * zoom slider, each step relying on what earlier ones left in the view. Tab events go the other
 * way: they change the stack table and ask the facade for a redraw, and the IsUpdating checks keep
 * a refresh from feeding itself. When the current tab changes, the view's picture is painted into
 * the old tab's thumbnail before that tab's picture is released.
 */
#include "picture/viewer/WinPictureViewer.h"

#include "core/util/Helpers.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "picture/edit/PicEditServices.h"
#include "picture/viewer/AdjustableSlider.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewerTabBar.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"
#include "widgets/windows/EventProvideWindow.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

// The status a step works on; a missing one ends the refresh.
template <class T>
const std::shared_ptr<T>& Need(const std::shared_ptr<T>& object, const char* what) {
    // Hands back the very reference it was given, so the result is good only while the argument
    // lives. The callers here pass named pointers or vector elements.
    if (!object) throw NilObjectException(QStringLiteral("WinPictureViewer: no ") + QLatin1String(what));
    return object;
}

// Keeps the scroll bars along the view's bottom and right edges.
class ScrollBarPlacer : public QObject {
public:
    // Being a child of the view, the placer is deleted with it and nobody has to keep a pointer.
    // The first Place() is needed because the view may already have its size and send no resize
    // event.
    ScrollBarPlacer(QWidget* view, QWidget* sbx, QWidget* sby) : QObject(view), view_(view), sbx_(sbx), sby_(sby) {
        view->installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The view already has its new size when the resize event arrives, so Place() can read it.
        // Returning false lets the view handle the event as well.
        if (watched == view_ && event->type() == QEvent::Resize) Place();
        return false;
    }

private:
    void Place() {
        const int w = view_->width(), h = view_->height();
        // For a view of 600 by 422 the horizontal bar gets 0, 406, 586, 16 and the vertical one
        // 585, 0, 16, 407. The max with 0 keeps the lengths from going negative in a tiny view.
        sbx_->setGeometry(0, h - 16, std::max(0, w - 14), 16);
        sby_->setGeometry(w - 15, 0, 16, std::max(0, h - 15));
    }

    QWidget* view_;
    QWidget* sbx_;
    QWidget* sby_;
};

// The range and steps are only starting values; MUpdateScroll replaces them at each refresh.
// Without focus the bars leave the keyboard to the view.
void SetupScrollBar(DefaultScrollBar* bar) {
    bar->hide();
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::NoFocus);
}

QString SizeText(int64_t w, int64_t h) { return QString::number(w) + QLatin1Char('*') + QString::number(h); }

// The notice over the view: its text size, and the band behind it over a
// picture.
constexpr int kNoticeTextSize = 13;
// Out of 255, so about 59 % opaque: the picture still shows through the band.
constexpr int kNoticeBandAlpha = 150;

// The zoom that fits a picture of `picture` pixels into `view`, never above
// 100 %.
double FitZoom(QSize view, QSize picture) {
    // The smaller ratio wins, so both sides fit: 1200 by 800 in a 600 by 422 view gives min(0.5,
    // 0.5275) = 0.5, while 300 by 200 would give 2.0 and is held at 1.0. The picture must not be
    // empty, since its sides are the divisors.
    return std::min(1.0, std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height()));
}

} // namespace

WinPictureViewer::WinPictureViewer(QWidget* parent) : PictureViewerBaseWindow(parent) {
    // The control pointers are null until CreateControls has run, so nothing that touches a
    // control may come before it.
    Layout();
    CreateControls();
    AddMenuHandlers();
}

WinPictureViewer::~WinPictureViewer() = default;

void WinPictureViewer::Layout() {
    setWindowTitle(MC::Kavio());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // 500 is the height the design rectangles need: the view starts at 78 and is 422 high. The
    // menu bar comes on top of that.
    resize(600, 500 + MenuBarHeight());
}

void WinPictureViewer::CreateControls() {
    QWidget* contents = Contents();

    mTab_ = new PictureViewerTabBar(contents);
    mTab_->setObjectName(QStringLiteral("MTab"));
    mTab_->setGeometry(0, 43, 600, 36);
    mTab_->setFocusPolicy(Qt::NoFocus);
    mTab_->Event_Open();

    mView_ = new MivoImgViewEdit(contents);
    mView_->setObjectName(QStringLiteral("MView"));
    // The tab bar reaches down to 43 + 36 = 79, so the two share one pixel row; the view is made
    // later and therefore lies in front there.
    mView_->setGeometry(0, 78, 600, 422);
    mView_->EnableModeSelect = true;
    mView_->EnableModeScroll = true;
    mView_->EnableModeZoom = true;
    mView_->SetShowGuideAlways(false);
    mView_->GuideX = -1;
    mView_->GuideY = -1;
    mView_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    mView_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    mView_->setFocusPolicy(Qt::StrongFocus);
    mView_->setAttribute(Qt::WA_MacShowFocusRect, false);

    // The painter is passed by reference, so the slot has to run directly while the view paints.
    // The window as context ends the connection when the window goes.
    connect(mView_, &MivoImgView::Paint, this, [this](QPainter& g) { DrawNotice(g); });

    // Both bars are children of the view: their positions count from the view's corner and they
    // lie over the picture instead of taking room from it.
    sbx_ = new DefaultScrollBar(Qt::Horizontal, mView_);
    sbx_->setObjectName(QStringLiteral("SBX"));
    SetupScrollBar(sbx_);
    sby_ = new DefaultScrollBar(Qt::Vertical, mView_);
    sby_->setObjectName(QStringLiteral("SBY"));
    SetupScrollBar(sby_);
    new ScrollBarPlacer(mView_, sbx_, sby_);

    mToolBar_ = new QWidget(contents);
    mToolBar_->setObjectName(QStringLiteral("MToolBar"));
    mToolBar_->setGeometry(0, 0, 600, 43);
    mToolBar_->setFocusPolicy(Qt::NoFocus);
    mToolBar_->raise();

    mScale_ = new AdjustableSlider(mToolBar_);
    mScale_->setObjectName(QStringLiteral("MScale"));
    mScale_->setGeometry(14, 8, 151, 23);
    // These are positions, not percentages. The two mapping functions read the range from the
    // slider on each call, so changing it here changes the mapping too; position 100 stands for a
    // zoom of about 0.53.
    mScale_->setRange(10, 400);
    mScale_->setValue(100);
    mScale_->setSingleStep(1);
    mScale_->setPageStep(20);
    mScale_->setTickPosition(QSlider::NoTicks);
    mScale_->setTracking(true);
    mScale_->setFocusPolicy(Qt::NoFocus);
    mScale_->ValueToAdjustedValue = [this](int position) { return MScale_ValueToAdjustedValue(position); };
    mScale_->AdjustedValueToValue = [this](double factor) { return MScale_AdjustedValueToValue(factor); };

    lbScale_ = PlainText::NewLabel(QStringLiteral("0"), mToolBar_);
    lbScale_->setObjectName(QStringLiteral("LbScale"));
    lbScale_->setGeometry(14, 29, 151, 14);
    QFont font = lbScale_->font();
    font.setPointSize(9);
    lbScale_->setFont(font);
    lbScale_->setAlignment(Qt::AlignCenter);
    // The label starts at 29 while the slider ends at 8 + 23 = 31. Made later, the label lies in
    // front, and its filled background covers the two shared rows.
    lbScale_->setAutoFillBackground(true);
    QPalette palette = lbScale_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    lbScale_->setPalette(palette);

    connect(mTab_, &MivoTabBar::TabChanged, this, &WinPictureViewer::MTab_TabChanged);
    connect(mTab_, &MivoTabBar::TabRemoved, this, &WinPictureViewer::MTab_TabRemoved);
    connect(mTab_, &MivoTabBar::TabReordered, this, &WinPictureViewer::MTab_TabReordered);
    connect(mTab_, qOverload<MivoTabItem*, int, MivoTabBar*, int>(&MivoTabBar::TabTearoff), this,
            &WinPictureViewer::MTab_TabTearoff);
    connect(mTab_, &MivoTabBar::TabDragStarted, this, &WinPictureViewer::MTab_TabDragStarted);
    // A handler rather than a signal, because the bar needs the answer: true keeps the tab, false
    // lets the removal go on.
    mTab_->SetTabRemovingHandler([this](MivoTabItem* item, int) { return MTab_TabRemoving(item); });
    ConnectUserEvents();
}

// ---------------------------------------------------------------- refresh

void WinPictureViewer::Event_ViewerStatusChanged(const PictureWindowStatusRef& status) {
    // The order matters. Positions come first because the zoom that fits is worked out from the
    // view's size; reading starts before MUpdatePanel asks whether the tab is being read; and
    // MUpdatePanel comes before the last two steps because they use the zoom and the scroll limits
    // it leaves behind.
    bool toolBarMoved = false, tabBarMoved = false, panelMoved = false;
    MBeforeUpdateMemberPos(status, toolBarMoved, tabBarMoved, panelMoved);
    MStartReading(status->GetStatus());
    MUpdateTab(status);
    MUpdatePanel(status->GetStatus(), status);
    MUpdateScroll(status->GetStatus());
    MUpdateScaleSlider(status->GetStatus());
}

void WinPictureViewer::Event_CurrentStackSwitched(const ItemStatusStackRef& oldStack) { TabSelectChanged(oldStack); }

bool WinPictureViewer::SetControlRect(QWidget* control, const Coordinates::sRect& rect) {
    // A hidden control keeps its old geometry; the new one is set only once a rectangle of at
    // least 1 by 1 arrives. isHidden is the control's own flag: isVisible would also be false
    // while the window itself is not shown, and each refresh would then report a change.
    if (rect.w < 1 || rect.h < 1) {
        if (control->isHidden()) return false;
        control->hide();
        return true;
    }
    bool changed = false;
    if (control->isHidden()) {
        control->show();
        changed = true;
    }
    const QRect target(int(rect.x), int(rect.y), int(rect.w), int(rect.h));
    if (control->geometry() == target) return changed;
    control->setGeometry(target);
    return true;
}

void WinPictureViewer::MBeforeUpdateMemberPos(const PictureWindowStatusRef& status, bool& toolBarMoved,
                                              bool& tabBarMoved, bool& panelMoved) {
    toolBarMoved = SetControlRect(mToolBar_, status->GetToolbarRect());
    tabBarMoved = SetControlRect(mTab_, status->GetTabbarRect());
    panelMoved = SetControlRect(mView_, status->GetPanelRect());
}

void WinPictureViewer::MUpdateTab(const PictureWindowStatusRef& status) {
    const std::vector<ItemStatusStackRef> stacks = status->StatusTable()->GetStackArr();
    // Tabs are matched to stacks by index alone. The count is evened out at the end of the bar and
    // each item is then rewritten: when B of A, B, C is closed, the third item is removed and the
    // second one takes C's title, text and icon.
    const int n = int(stacks.size());
    while (mTab_->TabCount() > n) mTab_->RemoveTab(mTab_->TabCount() - 1);
    while (mTab_->TabCount() < n) mTab_->InsertNewTab(false, mTab_->TabCount());
    const std::vector<MivoTabItemRef> items = mTab_->GetTabArr();
    const bool large = status->IsTabSizeLarge();
    for (int i = 0; i < n; ++i) {
        MivoTabItem& item = *Need(items.at(size_t(i)), "tab item");
        // A stack whose current status is of another type casts to null, and the Need below then
        // ends the refresh just as a missing one does.
        const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(Need(stacks[size_t(i)], "tab")->CrStatus());
        Need(tab, "tab status");
        const QString title = tab->GetDisplayName();
        if (!StringUtil::Equals(item.Title, title)) item.Title = title;
        if (large) {
            const QString text = MakeStatusInfoText(tab);
            if (!item.IsShowInfo) item.IsShowInfo = true;
            if (!StringUtil::Equals(item.InfoText, text)) item.InfoText = text;
        } else {
            item.InfoText = QString();
            if (item.IsShowInfo) item.IsShowInfo = false;
        }
        const Picture thumbnail = tab->GetThumbnail();
        if (item.Icon != thumbnail) item.Icon = thumbnail;
    }
    // Any TabChanged raised by this call finds IsUpdating true and is ignored by MTab_TabChanged,
    // so the index is not written back into the table.
    if (mTab_->CrIndex() != status->StatusTable()->CrIndex()) mTab_->ChangeTab(int(status->StatusTable()->CrIndex()));
    mTab_->Paint();
}

QString WinPictureViewer::MakeStatusInfoText(const PictureViewerStatusRef& tab) const {
    if (!tab) return QString();
    if (!tab->InfoText.isEmpty()) return tab->InfoText;
    // A selection counts only when both sides are at least 1; a bare line or point falls through
    // to the picture's size.
    if (tab->Selection.w >= 1 && tab->Selection.h >= 1) {
        return MC::mSelect() + QLatin1Char(':') + SizeText(tab->Selection.w, tab->Selection.h);
    }
    // A picture not read yet (or that gave none): its size from the file's
    // header, so that tabs not shown keep no decoded picture.
    Coordinates::sSize size;
    if (const EditablePictureRef img = tab->Img(); img && img->Width() > 0) {
        size = {img->Width(), img->Height()};
    } else {
        const QSize header = tab->HeaderSize();
        size = {header.width(), header.height()};
    }
    // Nothing while the worker learns it, nor for a header that cannot be read.
    if (size.w < 1 || size.h < 1) return QString();
    QString text = SizeText(size.w, size.h);
    // Rounded to whole percent, so a zoom of 0.336 reads "@34%". A zoom not set yet is left out.
    if (tab->Scale > 0) text += QLatin1Char('@') + QString::number(std::llround(tab->Scale * 100)) + QLatin1Char('%');
    return text;
}

double WinPictureViewer::ReadingZoom(const PictureViewerStatusRef& tab) const {
    const QSize full = tab->ReadingSize();
    // Checking for an empty size first keeps FitZoom from dividing by zero.
    return full.isEmpty() ? 0 : FitZoom(mView_->size(), full);
}

void WinPictureViewer::MStartReading(const PictureViewerStatusRef& tab) {
    if (!tab || !tab->File) return;
    const QSize view = mView_->size();
    const double ratio = mView_->BackingScaleFactor();
    PictureCopyRequest copy;
    // The picture's size is not known yet, so a function goes along instead of a size. It holds
    // copies of the view's size and ratio, so it needs no access to the widget when it is called
    // later.
    copy.size = [view, ratio](QSize picture) {
        return picture.isEmpty() ? QSize() : MivoImgView::CopySize(picture, FitZoom(view, picture), ratio);
    };
    // What is not decoded yet looks like the view's background.
    copy.pending = mView_->BackgroundColor.rgba();
    // Held weakly because the read may outlast the viewer: lock() then gives null and the redraw
    // is dropped. A strong pointer would keep the facade alive until the read ends.
    const std::weak_ptr<PictureViewerInterface> vif = VIF();
    tab->StartReading(std::move(copy), [vif] {
        if (const auto viewer = vif.lock()) viewer->Redraw(true);
    });
}

bool WinPictureViewer::MUpdateWhileReading(const PictureViewerStatusRef& tab, const PictureWindowStatusRef& status) {
    // True tells MUpdatePanel to stop there, so the tab's zoom stays unset during the read, and
    // selection and scroll position wait until the picture itself is shown.
    if (!tab->IsReading()) return false;
    // The copy as far as it has come, drawn where the picture will be, its
    // own zoomed copy; nothing before the first part is decoded.
    const Picture grown = tab->StandIn();
    // Until the first part is decoded the window says the picture is coming.
    bool redraw = MUpdateNotice(grown ? QString() : MC::Loading_r());
    if (mView_->Image() != grown) {
        if (grown) {
            const double ratio = mView_->BackingScaleFactor();
            const QSize full = tab->ReadingSize().isEmpty() ? grown->Image().size() : tab->ReadingSize();
            // Turns the zoom of the full picture into a zoom of the smaller copy. A 2400 by 1600
            // picture in a 600 by 422 view fits at 0.25; if its copy is 1200 wide, the copy's zoom
            // is 0.25 * 2400 / 1200 = 0.5. With a backing ratio of 2 that is exactly one copy
            // pixel per screen pixel, and the check below removes the tiny rounding error that
            // would spoil it.
            double zoom = FitZoom(mView_->size(), full) * full.width() / grown->Width();
            // Made at the size it takes on screen: pixel for pixel.
            if (std::abs(zoom * ratio - 1.0) < 1e-6) zoom = 1.0 / ratio;
            mView_->SetResizeScale(zoom);
        }
        // Given twice: as the picture and as its ready drawing copy. A null one takes the previous
        // picture off the view until the first part is decoded.
        mView_->SetImage(grown, grown);
        mView_->SetScrollXY(0, 0);
        redraw = true;
    }
    if (status->GuideVisible() != mView_->ShowGuideAlways()) {
        mView_->SetShowGuideAlways(status->GuideVisible());
        redraw = true;
    }
    if (redraw) mView_->Redraw();
    return true;
}

void WinPictureViewer::MUpdatePanel(const PictureViewerStatusRef& tab, const PictureWindowStatusRef& status) {
    // Each step below compares before it sets and only notes that something changed, so a refresh
    // asks the view for one redraw at most.
    Need(tab, "current tab status");
    if (MUpdateWhileReading(tab, status)) return;
    bool redraw = false;
    bool thumbnail = false;
    // The picture as the loading worker left it: read, or brought back into
    // memory (MStartReading). A read that gave nothing, or a step that could
    // not be had again, is not tried again on every refresh.
    const EditablePictureRef img = tab->Img();
    // Null whenever there is nothing in memory to show, which clears the view instead of leaving
    // the last tab's picture in it.
    const Picture picture =
        !img || tab->ReadGaveNoPicture() || !img->PictureInMemory() ? nullptr : img->Picture(false);
    if (mView_->Image() != picture) {
        // The zoom before the picture: the view makes its drawing copy at
        // the zoom it has when it takes the picture (or takes the one made
        // with a picture read in the background).
        if (picture) {
            const double zoom = tab->Scale > 0 ? tab->Scale : FitZoom(mView_->size(), picture->Image().size());
            mView_->SetResizeScale(zoom);
        }
        mView_->SetImage(picture, tab->TakePictureCopy());
        redraw = true;
        thumbnail = true;
    }
    if (tab->ScrollPosition.x != mView_->ScrollX() || tab->ScrollPosition.y != mView_->ScrollY()) {
        mView_->SetScrollX(tab->ScrollPosition.x);
        mView_->SetScrollY(tab->ScrollPosition.y);
        redraw = true;
    }
    if (tab->Selection != mView_->Selection()) {
        mView_->SelectRect(tab->Selection);
        redraw = true;
    }
    if (tab->Scale > 0) {
        if (tab->Scale != mView_->ResizeScale()) {
            mView_->SetResizeScale(tab->Scale);
            redraw = true;
        }
    } else {
        // Fitted into the view, never above 100 %, centred; the one change
        // a refresh makes to the status.
        // (SetScalAuto's result without dropping the zoomed copy the view
        // made when it took the picture at this very zoom.)
        const double old = mView_->ResizeScale();
        if (const Picture& shown = mView_->Image()) {
            const double fit = std::min(double(mView_->width()) / shown->Width(),
                                        double(mView_->height()) / shown->Height());
            mView_->SetResizeScale(std::min(1.0, fit));
            mView_->SetScrollXY(0, 0);
        }
        // Read back from the view, not taken from the computed fit, so that the comparison with
        // ResizeScale on the next refresh finds them equal. With no picture shown, the view's
        // present zoom is taken as it is.
        tab->Scale = mView_->ResizeScale();
        if (tab->Scale != old) redraw = true;
    }
    if (status->GuideVisible() != mView_->ShowGuideAlways()) {
        mView_->SetShowGuideAlways(status->GuideVisible());
        redraw = true;
    }
    if (MUpdateNotice(tab->ReadFaultText())) redraw = true;
    if (redraw) mView_->Redraw();
    // Only after a new picture, and only once the view has it, because the thumbnail is painted
    // from the view's picture.
    if (thumbnail) DrawThumbnailInto(tab->GetThumbnail());
}

// Only stores the text. The caller owes the redraw when this returns true, since DrawNotice reads
// the text at the view's next paint.
bool WinPictureViewer::MUpdateNotice(const QString& notice) {
    if (notice == notice_) return false;
    notice_ = notice;
    return true;
}

void WinPictureViewer::DrawNotice(QPainter& g) const {
    if (notice_.isEmpty()) return;
    // The painter belongs to the view's own painting, so font and pen are put back at the end.
    g.save();
    QFont font = g.font();
    font.setPixelSize(kNoticeTextSize);
    g.setFont(font);
    constexpr int kMargin = 12;
    const QRect area = mView_->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Text drawn this way takes no markup: a file's name stays as it is.
    if (mView_->Image()) {
        // Over the part that could be read.
        const QRect text = g.fontMetrics().boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, notice_);
        // The text is measured with the same area and wrapping as it is drawn, so the band grows
        // with the number of lines: 30 pixels of text starting at 12 end at row 41, and the band
        // is 41 + 6 = 47 high.
        g.fillRect(QRect(0, 0, mView_->width(), text.bottom() + kMargin / 2), QColor(0, 0, 0, kNoticeBandAlpha));
        g.setPen(Qt::white);
        g.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice_);
    } else {
        g.setPen(Qt::white);
        g.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, notice_);
    }
    g.restore();
}

void WinPictureViewer::MUpdateScroll(const PictureViewerStatusRef& tab) {
    Need(tab, "current tab status");
    // The limits are set before the values at the end: a Qt slider cuts a value to its current
    // range, so a position beyond the old maximum would otherwise be lost.
    if (sbx_->maximum() != mView_->ScrollXMaximum()) sbx_->setMaximum(int(mView_->ScrollXMaximum()));
    if (sby_->maximum() != mView_->ScrollYMaximum()) sby_->setMaximum(int(mView_->ScrollYMaximum()));
    if (sbx_->minimum() != mView_->ScrollXMinimum()) sbx_->setMinimum(int(mView_->ScrollXMinimum()));
    if (sby_->minimum() != mView_->ScrollYMinimum()) sby_->setMinimum(int(mView_->ScrollYMinimum()));
    sbx_->setEnabled(sbx_->maximum() > 0);
    sby_->setEnabled(sby_->maximum() > 0);
    const Coordinates::sRect shown = mView_->ToSourceRect({0, 0, mView_->width(), mView_->height()});
    // A page is the part of the picture now visible, so it shrinks as the zoom grows.
    sbx_->setPageStep(int(std::max<int64_t>(0, shown.w)));
    sby_->setPageStep(int(std::max<int64_t>(0, shown.h)));
    // About five view pixels; a zoom not set yet (no picture) steps by 1.
    const int step = tab->Scale > 0 ? int(std::max(1.0, std::trunc(5.0 / tab->Scale + 0.5))) : 1;
    // At a zoom of 0.5 the step is trunc(10.5) = 10; at 4.0 it is trunc(1.75) = 1. The lower bound
    // of 1 keeps the bars moving at still higher zooms.
    if (sbx_->singleStep() != step) sbx_->setSingleStep(step);
    if (sby_->singleStep() != step) sby_->setSingleStep(step);
    if (sbx_->value() != tab->ScrollPosition.x) sbx_->setValue(int(tab->ScrollPosition.x));
    if (sby_->value() != tab->ScrollPosition.y) sby_->setValue(int(tab->ScrollPosition.y));
}

void WinPictureViewer::MUpdateScaleSlider(const PictureViewerStatusRef& tab) {
    if (VIF()) {
        // While the picture is read, the zoom it will be shown at.
        const double zoom = tab && tab->Scale <= 0 && tab->IsReading() ? ReadingZoom(tab) : CurrentStatus()->Scale;
        // Slider positions are whole numbers and cannot hold every zoom: 0.5 maps to position 94,
        // which maps back to about 0.498. The tolerance keeps such a difference from setting the
        // slider again.
        if (std::abs(zoom - mScale_->AdjustedValue()) >= 0.01) mScale_->SetAdjustedValue(zoom);
    }
    // Taken from the slider, not from the status, so the label and the handle agree.
    const QString text = QString::number(std::llround(mScale_->AdjustedValue() * 100)) + QLatin1Char('%');
    if (lbScale_->text() != text) lbScale_->setText(text);
}

void WinPictureViewer::TabSelectChanged(const ItemStatusStackRef& stack) {
    // A missing stack or one of another type is passed over quietly here, whereas the refresh
    // steps throw.
    if (!stack) return;
    const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus());
    if (!tab) return;
    // The view still shows the tab being left.
    if (const Picture thumbnail = tab->GetThumbnail()) DrawThumbnailInto(thumbnail);
    // Must stay after the drawing above.
    tab->ReleaseImg();
}

void WinPictureViewer::DrawThumbnailInto(const Picture& thumbnail) const {
    if (!thumbnail) return;
    // Paints into the thumbnail's own image, so nothing has to be handed back to the tab.
    QPainter g(&thumbnail->Image());
    DrawThumbnail(g, thumbnail->Image().size());
}

void WinPictureViewer::DrawThumbnail(QPainter& g, QSize size) const {
    g.save();
    // Wipes the earlier drawing first; the colour remains around the picture where it does not
    // fill the thumbnail.
    g.fillRect(QRect(QPoint(0, 0), size), mView_->BackgroundColor);
    if (const Picture& picture = mView_->Image()) PicEditServices::PaintPicture(&g, picture, 1.0);
    g.restore();
}

// ---------------------------------------------------------------- the slider's mapping

double WinPictureViewer::MScale_ValueToAdjustedValue(int position) const {
    // Two straight lines that meet at 1.0 in the middle. For 10 to 400 the middle is 200: position
    // 105 gives 0.1 + 95 * 0.9 / 190 = 0.55, and 300 gives 1 + 3 * 100 / 200 = 2.5. The minimum
    // must lie below the middle and the maximum above it, or a divisor becomes zero.
    const double min = mScale_->minimum(), max = mScale_->maximum();
    const double mid = std::trunc(max * 0.5);
    const double minS = min / 100.0, maxS = max / 100.0;
    if (position < mid) return minS + ((position - min) * (1.0 - minS)) / (mid - min);
    return 1.0 + ((maxS - 1.0) * (position - mid)) / (max - mid);
}

int WinPictureViewer::MScale_AdjustedValueToValue(double factor) const {
    // The inverse of the mapping above: 2.5 gives 200 + 200 * 1.5 / 3 = 300. Nothing is clamped
    // here, so a factor outside the range gives a position outside it; 5.0 gives 466 when the
    // maximum is 400.
    const double min = mScale_->minimum(), max = mScale_->maximum();
    const double mid = std::trunc(max * 0.5);
    const double minS = min / 100.0, maxS = max / 100.0;
    const double position = factor >= 1.0 ? mid + (max - mid) * ((factor - 1.0) / (maxS - 1.0))
                                          : min + (mid - min) * ((factor - minS) / (1.0 - minS));
    return int(std::trunc(position));
}

// ---------------------------------------------------------------- control events

void WinPictureViewer::MTab_TabChanged(MivoTabItem*, MivoTabItem* current) {
    // Without the IsUpdating check, the refresh's own ChangeTab would write to the table and ask
    // for another redraw from inside the refresh.
    if (IsUpdating() || !VIF()) return;
    VIF()->Status()->StatusTable()->ChangeStack(mTab_->IndexOf(current));
    VIF()->Redraw();
}

// Tells a user's close from the refresh's own removal by counting. With three tabs and three
// stacks, 2 < 3 means the user is closing one, and CloseTab decides. Once the table has dropped a
// stack, 2 < 2 fails and MUpdateTab's RemoveTab goes through.
bool WinPictureViewer::MTab_TabRemoving(MivoTabItem* item) {
    if (!VIF()) return false;
    // The table still has a stack for every tab: the user closes this one.
    // The bar keeps its item; the redraw that follows removes it.
    if (mTab_->TabCount() - 1 < VIF()->Status()->StatusTable()->StackCount()) {
        VIF()->CloseTab(mTab_->IndexOf(item));
        return true;
    }
    // The refresh is removing a tab the table has dropped.
    return false;
}

void WinPictureViewer::MTab_TabReordered(MivoTabItem*, int from, int to) {
    if (!VIF()) return;
    // The table has to follow the bar's new order, because MUpdateTab and the other handlers pair
    // tabs and stacks by index.
    VIF()->Status()->StatusTable()->Order(from, to);
    VIF()->Redraw();
}

void WinPictureViewer::MTab_TabRemoved(MivoTabItem*) {
    // During a refresh the removal comes from MUpdateTab, and a redraw from here would start a
    // second refresh inside the first.
    if (!IsUpdating() && VIF()) VIF()->Redraw();
}

} // namespace kavio
