/*
 * Draws a folder tree in the theme's colours and shows a preview balloon for the folder under the
 * pointer. Entering the viewport starts a watcher whose callback is ShowBallon; from then on every
 * mouse move goes through UpdateBallon, until leaving cancels the watcher and resets the state.
 * FocusRowIndex_ links the two halves: the pointer code sets it and the backdrop painting frames
 * that row. LastPreviewItem keeps moves within one row from loading the preview again.
 */
#include "folderview/tabs/FolderViewerDirTree.h"

#include "runtime/PlainText.h"
#include "style/KavioStyleGraphics.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QPointer>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace kavio {

namespace {

// The file-preview balloon of the widgets, closed (and so deleted) with the
// tree's window at the latest.
class ViewerBalloon : public DirTreeBalloon {
public:
    // Closing deletes the viewer, and so does the end of its owner window. The QPointer then turns
    // null, which makes later calls, the destructor's Close included, do nothing.
    explicit ViewerBalloon(QWidget* owner) : viewer_(new BallonViewer(owner)) {
        viewer_->setAttribute(Qt::WA_DeleteOnClose);
    }
    ~ViewerBalloon() override { Close(); }
    void SetPoint(const Coordinates::sRect& row, bool autoSide) override {
        if (viewer_) viewer_->SetPoint(row, autoSide);
    }
    void ShowPreview(const KavioFileRef& file) override {
        if (viewer_) viewer_->ShowPreview(file);
    }
    void Close() override {
        if (viewer_) viewer_->close();
    }

private:
    QPointer<BallonViewer> viewer_;
};

} // namespace

FolderViewerDirTree::FolderViewerDirTree(QWidget* parent) : MivoDirTree(parent) {
    // Without tracking, Qt sends moves only while a button is down, and the balloon couldn't
    // follow a hovering pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    SetMouseState(nullptr);
    SetWatcherStarter(nullptr);
    SetBalloonMaker(nullptr);
}

FolderViewerDirTree::~FolderViewerDirTree() {
    // The watcher's callback targets this tree, so it is cancelled before the members go.
    if (MouseStopWatcher) MouseStopWatcher->Cancel();
    CloseBallon();
}

void FolderViewerDirTree::SetMouseState(std::shared_ptr<const MouseState> mouse) {
    mouse_ = mouse ? std::move(mouse) : SystemMouseState();
}

void FolderViewerDirTree::SetWatcherStarter(WatcherStarter starter) {
    if (!starter) {
        starter = [this](const MivoCallbackRef& onRest) {
            // mouse_ is read when a watcher starts, not when this default is installed, so a later
            // SetMouseState serves the next entry.
            return MouseWatcher::Start(QStringLiteral("mousestop"), onRest, 10000, nullptr, 250, {}, mouse_);
        };
    }
    startWatcher_ = std::move(starter);
}

void FolderViewerDirTree::SetBalloonMaker(BalloonMaker maker) {
    // window() is asked when a balloon is made, so a tree moved to another window gets its balloon
    // there.
    if (!maker) maker = [this] { return std::make_unique<ViewerBalloon>(window()); };
    makeBalloon_ = std::move(maker);
}

// ---------------------------------------------------------------- look

KavioStyleGraphics& FolderViewerDirTree::StyleGraphics() {
    if (!SG) SG = std::make_unique<KavioStyleGraphics>(QString::fromLatin1(kPackage));
    return *SG;
}

void FolderViewerDirTree::RaiseOpen() {
    const KavioStyleRef style = StyleGraphics().Style();
    if (style) {
        FillColor_ = style->PropColor(QStringLiteral("fillColor")).ToQColor();
        const int64_t textSize = style->PropInteger(QStringLiteral("textSize"));
        QFont font(KavioStyleGraphics::FontFamily(style->PropString(QStringLiteral("textFont"))));
        // A size of zero or less keeps the font's default, as Qt accepts only positive point
        // sizes.
        if (textSize > 0) font.setPointSize(int(textSize));
        setFont(font);
        TextColor_ = style->PropColor(QStringLiteral("textColor")).ToQColor();
    }
    // Rows are repainted over their old pixels; a translucent fill would let the previous frame or
    // text show through.
    FillColor_.setAlpha(255);
    TextColor_.setAlpha(255);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, FillColor_);
    colours.setColor(QPalette::Text, TextColor_);
    setPalette(colours);
    MivoDirTree::RaiseOpen();
}

QColor FolderViewerDirTree::FrameColor(const QColor& fill, const QColor& text) {
    // Four fifths fill and one fifth text: white fill with black text gives 204 on each channel, a
    // light grey line.
    const auto mix = [](int f, int t) { return int(0.8 * f + 0.2 * t); };
    return QColor(mix(fill.red(), text.red()), mix(fill.green(), text.green()), mix(fill.blue(), text.blue()));
}

bool FolderViewerDirTree::Event_CellBackDropPaint(QPainter& g, const QSize& cell, int row, int) {
    if (row == ListIndex()) return false; // the list box's selection background
    g.fillRect(QRect(QPoint(0, 0), cell), FillColor_);
    // The row under the pointer, set by UpdateBallon; a selected row has returned above and gets
    // no frame.
    if (row == FocusRowIndex_) {
        g.setPen(QPen(FrameColor(FillColor_, TextColor_), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRect(0, 0, cell.width() - 1, cell.height() - 1));
    }
    return true;
}

bool FolderViewerDirTree::Event_CellTextPaint(QPainter& g, const QSize& cell, int row, int column, int x, int y) {
    g.setFont(font());
    const MivoTreeListItemRef item = GetItemForRow(row);
    const Picture icon = item ? item->RowIcon() : nullptr;
    int captionX = x;
    if (icon && !icon->Image().isNull()) {
        g.save();
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRectF(x, (cell.height() - kIconEdge) * 0.5, kIconEdge, kIconEdge), icon->Image());
        g.restore();
        // The caption starts 4 pixels after the icon; a row without one starts at x, so its text
        // isn't indented.
        captionX = x + 4 + kIconEdge;
    }
    const bool selected = row == ListIndex();
    g.setPen(selected ? palette().color(QPalette::HighlightedText) : TextColor_);
    const QTreeWidgetItem* rowItem = RowItem(row);
    g.drawText(captionX, y + 1, rowItem ? PlainText::OneLine(rowItem->text(column)) : QString());
    if (hasFocus() && rowItem && rowItem == currentItem()) {
        g.save();
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setBrush(Qt::NoBrush);
        // On a selected row the ring takes the text's colour, since the highlight colour would
        // vanish against the selection.
        g.setPen(QPen(palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Highlight), 1,
                      Qt::DashLine));
        // The half pixel centres the 1-pixel pen on whole pixels, leaving one pixel free on every
        // side of the cell.
        g.drawRoundedRect(QRectF(1.5, 1.5, cell.width() - 3, cell.height() - 3), 3, 3);
        g.restore();
    }
    return true;
}

// The list framed while it has the keys (the rows draw their own ring).
void FolderViewerDirTree::paintEvent(QPaintEvent* event) {
    // The base must finish first: its painter has to be closed before another opens on the
    // viewport, and its rows would cover the frame.
    MivoDirTree::paintEvent(event);
    if (!hasFocus()) return;
    QPainter g(viewport());
    g.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    g.setBrush(Qt::NoBrush);
    // A 2-pixel pen reaches 1 pixel to either side of its line, so moving the line in by 1 keeps
    // it whole: in a width of 100 it covers 0 to 2 and 98 to 100.
    g.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

void FolderViewerDirTree::focusInEvent(QFocusEvent* event) {
    MivoDirTree::focusInEvent(event);
    // The frame and the current row's ring both depend on the focus, so the whole viewport is
    // repainted.
    viewport()->update();
}

void FolderViewerDirTree::focusOutEvent(QFocusEvent* event) {
    MivoDirTree::focusOutEvent(event);
    viewport()->update();
}

// A scroll moves the pixels shown, the frame's among them: painted anew.
void FolderViewerDirTree::scrollContentsBy(int dx, int dy) {
    MivoDirTree::scrollContentsBy(dx, dy);
    if (hasFocus()) viewport()->update();
}

// ---------------------------------------------------------------- pointer

bool FolderViewerDirTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Enter) Event_MouseEnter();
    if (event->type() == QEvent::Leave) Event_MouseExit();
    return MivoDirTree::viewportEvent(event);
}

void FolderViewerDirTree::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Event_MouseMove(at.x(), at.y());
    MivoDirTree::mouseMoveEvent(event);
}

void FolderViewerDirTree::Event_MouseEnter() {
    if (MouseStopWatcher) MouseStopWatcher->Cancel();
    MouseStopWatcher.reset();
    // Moves show nothing until ShowBallon sets this again, so each entry waits for the pointer
    // anew.
    ShouldShowBallon_ = false;
    MouseStopWatcher = startWatcher_(MivoCallback::New(this, QStringLiteral("ShowBallon"), {}, true));
}

void FolderViewerDirTree::Event_MouseMove(int x, int y) {
    if (ShouldShowBallon_) UpdateBallon(x, y);
}

void FolderViewerDirTree::Event_MouseExit() {
    if (MouseStopWatcher) MouseStopWatcher->Cancel();
    MouseStopWatcher.reset();
    CloseBallon();
    // Forgotten so that coming back to the same row shows its preview again.
    LastPreviewItem.reset();
    ShouldShowBallon_ = false;
    // The old row is kept because RepaintRow needs it after the index is cleared; otherwise its
    // frame would stay on the screen.
    const int old = FocusRowIndex_;
    FocusRowIndex_ = -1;
    RepaintRow(old);
}

void FolderViewerDirTree::ShowBallon() {
    ShouldShowBallon_ = true;
    // The callback brings no position, so the pointer is read now and mapped to the viewport, as
    // the mouse events' points are.
    const Coordinates::sPoint screen = mouse_->Position();
    const QPoint local = viewport()->mapFromGlobal(QPoint(int(screen.x), int(screen.y)));
    UpdateBallon(local.x(), local.y());
}

void FolderViewerDirTree::UpdateBallon(int x, int y) {
    const int row = RowAtPoint(QPoint(x, y));
    // From row 3 to row 5 both are repainted, one to lose the frame and one to gain it. This comes
    // before the folder checks, so rows without a preview are framed too.
    if (row != FocusRowIndex_) {
        const int old = FocusRowIndex_;
        FocusRowIndex_ = row;
        RepaintRow(old);
        RepaintRow(row);
    }
    const MivoFolderTreeListItemRef node = row >= 0 ? NodeForRow(row) : nullptr;
    if (!node || node->GetFolderItem().IsNull()) {
        // Remembering this row, or null off the rows, makes a return to the previous folder count
        // as a change and show its balloon again.
        LastPreviewItem = row >= 0 ? GetItemForRow(row) : nullptr;
        CloseBallon();
        return;
    }
    if (node == LastPreviewItem) return; // the balloon shows it already
    LastPreviewItem = node;
    // The folder as its listing saw it: the balloon's own look reads the rest.
    const KavioFileRef file = node->KnownFile();
    // One balloon is moved from folder to folder; a new one is made only after CloseBallon has
    // dropped it.
    if (!PreviewBallon_) PreviewBallon_ = makeBalloon_();
    PreviewBallon_->SetPoint(RowScreenRect(row), true);
    PreviewBallon_->ShowPreview(file);
}

void FolderViewerDirTree::CloseBallon() {
    if (!PreviewBallon_) return;
    PreviewBallon_->Close();
    PreviewBallon_.reset();
}

void FolderViewerDirTree::RepaintRow(int row) {
    // Row -1 and rows that have gone have no item and are skipped, so callers needn't check.
    if (const QTreeWidgetItem* item = RowItem(row)) viewport()->update(visualItemRect(item));
}

Coordinates::sRect FolderViewerDirTree::RowScreenRect(int row) const {
    const QRect cell = visualItemRect(RowItem(row));
    const QPoint top = viewport()->mapToGlobal(cell.topLeft());
    const QPoint left = mapToGlobal(QPoint(0, 0));
    // The row's height and top with the tree's full width, so the balloon sits beside the tree and
    // not beside the indented cell. A tree at x 200, 180 wide, with a 20-high row at y 340 gives
    // (200, 340, 180, 20).
    return Coordinates::sRect{left.x(), top.y(), width(), cell.height()};
}

} // namespace kavio
