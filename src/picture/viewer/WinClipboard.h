// WinClipboard: the clipboard viewer, one document window that shows what
// the system clipboard holds on one of three pages: a picture (page 0,
// shrunk to fit and centred, never enlarged, with its pixel size and scale
// in the title), a text (page 1, editable; edits go back to the clipboard)
// or a message that it holds neither (page 2). A picture wins over text.
//
// At most one window: Shared() answers the open one or makes a new one,
// which shows itself and reads the clipboard at once. A closed window is
// gone; the next Shared() makes a fresh one (with no task manager yet).
//
// Following the clipboard: the window reads it as it opens, after every
// resize and on every tick of Timer1 (1 s). A tick reads the clipboard again
// only when it changed since the last read (QClipboard::dataChanged):
// fetching another program's large picture every second would stall the
// main thread. Timer1 is off while the window is being resized (until
// ~150 ms after the last resize step, which refreshes) and while the mouse
// button is down on the picture, by which the window is dragged.
//
// The text page. The view's text is replaced by the clipboard's whenever
// the two differ at all (letter case included), so a later edit cannot write
// an older text back. A change the user makes to the text is written to the
// clipboard at once, but only while the clipboard still holds what the view
// last read or wrote: another program's newer content (a picture, another
// text, nothing) is never overwritten, and the next refresh shows it. Keys
// that change nothing (arrows, selection) write nothing.
//
// Picture edits. The Picture menu's commands build an edit and hand it to
// PostImgTask, which posts a task group (read the clipboard's picture, copy
// it unless the edit leaves its input alone, edit, put the result back) on
// the window's own task manager: one worker, priority 5, progress window
// on, made by the first edit. Closing the window neither waits for nor
// cancels posted groups.
//
// Menus: the window's handlers and its enabling step go through
// MenuWindow::For; with the application's bar the window shows the bar
// above the pages, which then are kContentWidth × kContentHeight.
//
// Main thread only. Handlers catch nothing: errors reach the caller (the
// menu dispatch, the event loop's guard).
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QPainter;
class QPlainTextEdit;
class QStackedWidget;

namespace kavio {

class DragableCanvas;
class PicEditTask;
class Task;
class TaskMng;

class WinClipboard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kContentWidth = 509;
    static constexpr int kContentHeight = 383;
    static constexpr int kResizeSettleMs = 150;
    static constexpr int kTimerPeriodMs = 1000;

    // The open window, or a new one (shown, the clipboard read).
    static WinClipboard* Shared();
    // The open window; nullptr when none.
    static WinClipboard* Current();

    ~WinClipboard() override;

    // The page shown: 0 picture, 1 text, 2 nothing.
    int64_t ContentType() const;
    // Reads the clipboard and shows what it holds (see the file comment).
    void UpdateContents();
    // Paints the picture page into the canvas's painter; with none, asks
    // the canvas to repaint (which comes back here).
    void Redraw(QPainter* g);
    // Posts the edit (configured, holding no picture) as a clipboard edit
    // group; answers the group posted (nullptr for no task).
    std::shared_ptr<Task> PostImgTask(const std::shared_ptr<PicEditTask>& task);

    // The picture read by the last refresh; nullptr for none.
    Picture ClipImg() const { return clipImg_; }
    // The window's task manager; nullptr before the first edit.
    std::shared_ptr<TaskMng> TM() const { return tm_; }

    QStackedWidget* PPContType() const { return ppContType_; }
    QPlainTextEdit* EFTextView() const { return efTextView_; }
    QLabel* StaticText1() const { return staticText1_; }
    DragableCanvas* CanImg() const { return canImg_; }
    QTimer* Timer1() { return &timer1_; }

    // A resize is under way (Timer1 is off until it settles).
    bool IsResizeSettling() const { return resizeSettle_.isActive(); }
    // Ends a pending resize now, as the settle timer does.
    void FinishResize();

    // ---- the control handlers (public for the events' glue and tests)
    bool EFTextView_KeyDown();
    void EFTextView_TextChange();
    bool CanImg_MouseDown(int x, int y);
    void CanImg_MouseUp(int x, int y);
    void Timer1_Action();

    // ---- menu handlers; the answer tells the menu dispatch whether the
    // command counts as handled.
    bool _MPicColorHSV_Action();
    bool _MPicFilterItem_Action(int64_t index);
    bool _MPicFilterEdit_Action();
    bool _MPicRefH_Action();
    bool _MpicRefV_Action();
    bool _MPicResize_Action();
    bool _MPicRotateWithAngle_Action();
    bool _MPicTurnL_Action();
    bool _MPicTurnR_Action();
    bool _FileSaveSeve_Action();
    bool _FileClose_Action();
    bool _MPicPluginItem_Action(int64_t index);
    bool _EditCopy_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinClipboard();
    void CreateControls();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    void Event_Resizing();
    void Event_Resized();
    void ShowPage(int page);
    void ShowClipboardText(const QString& text);
    // Posts the edit after its settings dialog (given ClipImg) was confirmed;
    // false when the dialog answered false.
    bool PostAfterSettings(const std::shared_ptr<PicEditTask>& task);
    bool ClipboardStillHoldsLastText() const;

    static QPointer<WinClipboard>& Instance();

    QStackedWidget* ppContType_ = nullptr;
    DragableCanvas* canImg_ = nullptr;
    QPlainTextEdit* efTextView_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QTimer timer1_;
    QTimer resizeSettle_;

    Picture clipImg_;
    std::shared_ptr<TaskMng> tm_;
    // The text the view last read from the clipboard or wrote to it; null
    // when the last read found no text.
    QString lastText_;
    // The clipboard changed since the last read.
    bool clipChanged_ = true;
    // The view's text is being set by a refresh (not the user's change).
    bool settingText_ = false;
};

} // namespace kavio
