// The picture window's answers to what the user does: tab bar, picture
// view, scroll bars, keys, zoom control and the closing questions.

#include "core/errors/ModMessage.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "folderview/tabs/TornOffPlace.h"
#include "messages/MC.h"
#include "picture/viewer/AdjustableSlider.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewerTabBar.h"
#include "picture/viewer/WinPictureViewer.h"
#include "viewers/PictureViewerMng.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kavio {

namespace {

// Reports the pointer leaving the view and presses on the zoom label.
class PictureWindowInputWatcher : public QObject {
public:
    // The watcher is a child of the window and is deleted with it, which is why window_ can be a
    // plain pointer. One object filters both widgets, and eventFilter tells them apart by address.
    PictureWindowInputWatcher(WinPictureViewer* window, QWidget* view, QWidget* label)
        : QObject(window), window_(window), view_(view), label_(label) {
        view->installEventFilter(this);
        label->installEventFilter(this);
    }

protected:
    // Returning false hands the event on, so the view still gets its own Leave. For a left press
    // the answer comes from LbScale_MouseDown, which runs the zoom prompt before the label has
    // seen the press.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::Leave) {
            window_->MView_MouseExit();
        } else if (watched == label_ && event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            return window_->LbScale_MouseDown();
        }
        return false;
    }

private:
    WinPictureViewer* window_;
    QWidget* view_;
    QWidget* label_;
};

// The number a typed text starts with (blanks skipped); 0 when it starts
// with none.
double LeadingNumberOf(const QString& text) {
    // The pattern is anchored at the start of the text: "150 %" gives 150, ".5" gives 0.5, "1e2x"
    // gives 100 and "x5" gives 0. Only a point separates decimals, so "12,5" gives 12.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// A tab holds edits its file lacks. A picture never read holds none.
bool IsTabEdited(const ItemStatusStackRef& stack) {
    if (!stack) return false;
    // A current status of another type turns into null here and counts as not edited.
    const auto status = std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus());
    if (!status) return false;
    const EditablePictureRef img = status->Img();
    return img && img->IsEditted();
}

// Saves the tab over its file (or under a name the user chooses when that
// is refused or the file is gone) and waits, serving events, until the
// picture is written; false when nothing was written.
bool SaveTabAndWait(const PictureViewerStatusRef& status) {
    struct Outcome {
        bool ended = false;
        bool written = false;
    };
    // Shared with the callback instead of living on the stack, so a callback that runs late still
    // writes to live memory.
    const auto outcome = std::make_shared<Outcome>();
    // Held by the callback only: gone when the save is dropped unrun.
    auto alive = std::make_shared<char>();
    // The weak pointer tells whether a copy of the callback still exists without keeping one alive
    // itself.
    const std::weak_ptr<char> watch = alive;
    const bool started =
        PictureViewerMng::SavePicture(status, true, [outcome, alive](const FolderItem& written) {
            // Set on failure too: a null item ends the wait with written still false.
            outcome->ended = true;
            outcome->written = !written.IsNull();
        });
    // Without this reset the local copy would keep watch from expiring, and a save dropped without
    // calling back would leave the loop below turning forever.
    alive.reset();
    if (!started) return false;
    // Each round serves events for about 20 ms and then looks again, so the end of the save, or
    // the loss of its callback, is noticed in roughly that time. Events served here can reach the
    // window again, which is why Event_ViewerCancelCloseTab raises waitingForSave_ around the
    // call.
    while (!outcome->ended && !watch.expired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcome->written;
}

} // namespace

// Call this once per window: a second call would connect the signals again and install another
// watcher, so the handlers would run twice.
void WinPictureViewer::ConnectUserEvents() {
    connect(mView_, &MivoImgView::SelChanged, this, &WinPictureViewer::MView_SelChanged);
    connect(mView_, &MivoImgView::ScaleChanged, this, &WinPictureViewer::MView_ScaleChanged);
    connect(mView_, &MivoImgView::MouseMove, this,
            [this](qint64 x, qint64 y) { MView_MouseMove(int64_t(x), int64_t(y)); });
    mView_->SetInputValueHandler(
        [this](const QString& name, int64_t value) { return MView_InputValue(name, value); });
    // valueChanged fires for values set by code as well as by the user, hence the IsUpdating()
    // test in the handlers.
    connect(sbx_, &QScrollBar::valueChanged, this, &WinPictureViewer::SBX_ValueChanged);
    connect(sby_, &QScrollBar::valueChanged, this, &WinPictureViewer::SBY_ValueChanged);
    connect(mScale_, &QSlider::valueChanged, this, &WinPictureViewer::MScale_ValueChanged);
    lbScale_->setCursor(Qt::PointingHandCursor);
    new PictureWindowInputWatcher(this, mView_, lbScale_);
}

// ---------------------------------------------------------------- keys

bool WinPictureViewer::Event_KeyDown(int key) {
    // False makes keyPressEvent pass the key to the base class. With an interface present the
    // answer is true for any key, even one that moves nothing.
    if (!VIF()) return false;
    const ItemStatusTableRef table = VIF()->Status()->StatusTable();
    const int64_t n = table->StackCount();
    if (n < 2) return true;
    const int64_t i = table->CrIndex();
    int64_t next = i;
    if (key == Qt::Key_Left) next = i - 1;
    if (key == Qt::Key_Right) next = i + 1;
    // n is added first because % keeps a negative sign in C++: with three tabs, Left on tab 0
    // gives (3 - 1) % 3 = 2 and Right on tab 2 gives (3 + 3) % 3 = 0. Other keys leave next equal
    // to i and end below without a redraw.
    next = (n + next) % n;
    if (next == i) return true;
    table->ChangeStack(next);
    VIF()->Redraw();
    return true;
}

void WinPictureViewer::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(event->key()))
        event->accept();
    else
        PictureViewerBaseWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------- tab drags

void WinPictureViewer::MTab_TabTearoff(MivoTabItem*, int index, MivoTabBar* target, int targetIndex) {
    // Holding the shared pointer keeps the interface alive through its own Close further down,
    // after which IsClosed is still asked.
    const std::shared_ptr<PictureViewerInterface> source = VIF();
    if (!source) return;
    std::shared_ptr<PictureViewerInterface> receiver;
    bool isNew = false;
    if (target) {
        // A target bar in some other kind of window leaves receiver null, and the move ends below
        // with the source unchanged.
        if (const auto* window = dynamic_cast<const PictureViewerBaseWindow*>(target->window())) receiver = window->VIF();
    } else {
        receiver = PictureViewerInterface::New(nullptr);
        isNew = true;
    }
    const ItemStatusTableRef table = source->Status()->StatusTable();
    // This reference keeps the stack alive while it is in neither table, between leaving the
    // source and entering the receiver.
    const ItemStatusStackRef stack = table->GetAt(index);
    if (!stack || !receiver) {
        if (isNew) receiver->Close(false);
        return;
    }
    // Where the tab was dropped, measured while this window still stands.
    if (isNew) {
        const PictureWindowStatusRef placed = receiver->Status();
        const Coordinates::sPoint at = TornOffPlace::Position(
            *mTab_, QSize(int(placed->ContainerWidth()), int(placed->ContainerHeight()) + MenuBarHeight()));
        placed->ContainerLeft = at.x;
        placed->ContainerTop = at.y;
    }
    if (table->StackCount() < 2) {
        // The window goes with its only tab. Refused (the user kept the
        // tab), the move is off: one history never lives in two windows.
        if (!source->Close(true) || !source->IsClosed()) {
            if (isNew) receiver->Close(false);
            return;
        }
    } else {
        // The stack leaves the source table before it enters the receiver's, so the two never hold
        // it together.
        table->RemoveStack(index);
        source->Redraw();
    }
    // A new interface gets the stack in place of its entry 0, so its table does not grow; an
    // existing window gains an entry at targetIndex.
    if (isNew)
        receiver->Status()->StatusTable()->ReplaceStack(0, stack);
    else
        receiver->Status()->StatusTable()->InsertStack(stack, true, targetIndex);
    receiver->Redraw();
}

void WinPictureViewer::MTab_TabDragStarted(MivoTabItem* item) {
    if (!item || !VIF()) return;
    const ItemStatusStackRef stack = VIF()->Status()->StatusTable()->GetAt(mTab_->IndexOf(item));
    if (!stack) return;
    const auto status = std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus());
    if (!status) return;
    // Only the tab on show has its thumbnail drawn afresh; any other goes with the one its status
    // already holds.
    if (status == CurrentStatus()) DrawThumbnailInto(status->GetThumbnail());
    item->Thumbnail = status->GetThumbnail();
}

// ---------------------------------------------------------------- the view

void WinPictureViewer::MView_SelChanged() {
    // Signals raised during an update are dropped, so they neither change the status nor start
    // another Redraw from inside it. The scale, scroll bar and zoom handlers use the same guard.
    if (IsUpdating() || !VIF()) return;
    if (const PictureViewerStatusRef status = VIF()->Status()->GetStatus()) {
        status->Selection = mView_->Selection();
        VIF()->Redraw();
    }
}

void WinPictureViewer::MView_ScaleChanged() {
    if (IsUpdating() || !VIF()) return;
    if (const PictureViewerStatusRef status = VIF()->Status()->GetStatus()) {
        status->Scale = mView_->ResizeScale();
        VIF()->Redraw();
    }
}

int64_t WinPictureViewer::MView_InputValue(const QString& name, int64_t) {
    using Member = Coordinates::RectMember;
    // The name picks the field that gets the focus: "w" the width, "h" the height, anything else
    // the left edge. The value passed in is not used, since the dialog reads the selection from
    // the view.
    OpenSelectionInput(int64_t(name == QLatin1String("w")   ? Member::W
                               : name == QLatin1String("h") ? Member::H
                                                            : Member::X));
    return 0;
}

void WinPictureViewer::MView_MouseMove(int64_t x, int64_t y) {
    // The strip is two bar widths deep: in a view 600 wide with a bar of 16, x must pass 568.
    // Either edge brings up both bars, but a bar with nothing to scroll (maximum 0) stays hidden.
    const bool near = x > mView_->width() - 2 * sby_->width() || y > mView_->height() - 2 * sbx_->height();
    sbx_->setVisible(near && sbx_->isEnabled() && sbx_->maximum() > 0);
    sby_->setVisible(near && sby_->isEnabled() && sby_->maximum() > 0);
}

void WinPictureViewer::MView_MouseExit() {
    sbx_->setVisible(false);
    sby_->setVisible(false);
}

// ---------------------------------------------------------------- scroll bars

void WinPictureViewer::SBX_ValueChanged() {
    if (IsUpdating() || !VIF()) return;
    const PictureViewerStatusRef status = CurrentStatus();
    // An unchanged position ends here, which saves a redraw when the bar only repeats what the
    // status holds.
    if (status->ScrollPosition.x == sbx_->value()) return;
    status->ScrollPosition.x = sbx_->value();
    VIF()->Redraw();
}

void WinPictureViewer::SBY_ValueChanged() {
    if (IsUpdating() || !VIF()) return;
    const PictureViewerStatusRef status = CurrentStatus();
    if (status->ScrollPosition.y == sby_->value()) return;
    status->ScrollPosition.y = sby_->value();
    VIF()->Redraw();
}

// ---------------------------------------------------------------- zoom control

void WinPictureViewer::MScale_ValueChanged() {
    if (IsUpdating() || !VIF()) return;
    const PictureViewerStatusRef status = CurrentStatus();
    const double adjusted = mScale_->AdjustedValue();
    // Small differences between slider and status are ignored, so an exact scale is not replaced
    // by a near one: at 1.0 a slider value of 1.005 changes nothing, while 1.02 is taken.
    if (std::abs(status->Scale - adjusted) < 0.01) return;
    status->Scale = adjusted;
    VIF()->Redraw();
}

bool WinPictureViewer::LbScale_MouseDown() {
    if (!VIF()) return false;
    const QString answer = ModMessage::Msg_GetUserInputValue(
        QString::number(std::llround(100 * CurrentStatus()->Scale)), MC::ViewScale(), QStringLiteral("%"), this);
    // The interface is tested again because it may have gone while the prompt was open. An empty
    // answer leaves the scale alone.
    if (answer.isEmpty() || !VIF()) return false;
    // The answer is a percentage held between 10 and 400: "150" gives 1.5, "900" gives 4.0, and
    // text without a number reads 0 and gives 0.1.
    CurrentStatus()->Scale = std::clamp(LeadingNumberOf(answer) / 100.0, 0.1, 4.0);
    VIF()->Redraw();
    return false;
}

// ---------------------------------------------------------------- closing questions

bool WinPictureViewer::Event_ViewerCancelCloseAllTabs() {
    // True means that the close is called off, here and in Event_ViewerCancelCloseTab.
    if (!VIF()) return false;
    if (waitingForSave_) return true;
    const ItemStatusTableRef table = VIF()->Status()->StatusTable();
    const int64_t n = table->StackCount();
    bool edited = false;
    // The search stops at the first edited tab, as the result only chooses between the two
    // explanations.
    for (int64_t i = 0; i < n && !edited; ++i) edited = IsTabEdited(table->GetAt(i));
    if (n < 2) return false;
    const QString message = MC::FillMsg(MC::Msg_PVT_BeforeClosing(), QStringList{QString::number(n)});
    const QString explanation =
        edited ? MC::Msg_PVT_BreforeClosing_DetEditing() : MC::Msg_PVT_BreforeClosing_DetNotEditing();
    return !ModMessage::Msg_ShowMessage(message, explanation, MC::OK(), MC::Cancel(), 1);
}

bool WinPictureViewer::Event_ViewerCancelCloseTab(const ItemStatusStackRef& stack) {
    if (!stack) return false;
    // A close asked for while a save waits (the close box again) is
    // refused: the first one decides once the save has ended.
    if (waitingForSave_) return true;
    const auto status = std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus());
    // Past this line status is not null: IsTabEdited made the same cast and returns false when it
    // fails.
    if (!IsTabEdited(stack)) return false;
    const QString message =
        MC::FillMsg(MC::Msg_SaveBeforeClose_q(), QStringList{MC::Img(), status->GetDisplayName()});
    const QString explanation = MC::FillMsg(MC::Msg_IfNotSave(), QStringList{MC::Img()});
    switch (ModMessage::Msg_ShowMessage_3_Button(message, explanation, MC::Save(), MC::Cancel(), MC::DoNotSave(), 2)) {
    case MessageButton::Action: {
        const bool wasWaiting = std::exchange(waitingForSave_, true);
        // The wait serves events, so the window may be deleted before it ends; the flag is put
        // back only if the window still exists.
        const QPointer<WinPictureViewer> self(this);
        const bool written = SaveTabAndWait(status);
        if (self) waitingForSave_ = wasWaiting;
        // A save that wrote nothing calls off the close, so the edits stay in the tab.
        return !written;
    }
    case MessageButton::Alternate: return false;
    case MessageButton::Cancel: return true;
    case MessageButton::None: break;
    }
    // No answer (the dialog could not be shown): the tab stays.
    return true;
}

} // namespace kavio
