// PictureViewerInterface: the facade of one picture window, the one object
// through which the rest of the program handles it. It owns the window's
// status (PictureWindowStatus: geometry and a tab table of
// PictureViewerStatus histories) and its window (a WinPictureViewer).
// Every change reaches the window the same way: change the status, then
// Redraw, and the window applies the whole status.
//
// Life: New makes the status and the window (shown), registers the viewer
// with PictureViewerMng and shows the file in its one tab. Close(false)
// unregisters it, lets go of the window and closes it, and clears the tab
// table; Close(true) first asks the window about the whole window and then
// about each tab, the last first (CloseTab), stopping at the first refusal.
// A closed facade is never opened again.
//
// Redraw(full) from a worker logs "バックグラウンドタスクから再描画が要求されま
// した。メインスレッドに処理を依頼します" under "ViewerInterface" and hands
// itself to the main thread, holding the facade weakly. On the main thread it
// applies the status (full: and raises the full redraw), timed: "Redraw:" and
// the milliseconds ("####.0#": "12.5", ".25") under "PVI", to the developer
// log, or as an error entry above 100 ms. A nested full redraw logs
// "再描画要求がネストしています"; a failure logs "再描画に失敗しました".
//
// Main thread only, but Redraw. Operations other than Redraw and Files pass
// errors on.
#pragma once

#include "picture/viewer/PictureViewerBaseWindow.h"
#include "runtime/Clock.h"
#include "viewers/PictureViewerIF.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>

namespace kavio {

class PictureViewerInterface : public PictureViewerIF {
public:
    // A new viewer (see above); file may be nullptr (one tab without a file).
    static std::shared_ptr<PictureViewerInterface> New(const KavioFileRef& file);
    // Writes "VIF Closed" under "PVIF" to the developer log.
    ~PictureViewerInterface() override;

    QString FullTypeName() const override { return QStringLiteral("PictureViewerInterface"); }

    bool Close(bool askUser) override;
    void Redraw(bool full) override;
    using PictureViewerIF::Redraw;
    bool OpenTab(const KavioFileRef& file) override;
    // Closes one tab (negative: the current one) after the window's tab
    // question; the last tab closes the viewer. False for an index past the
    // tabs and when the question kept the tab.
    bool CloseTab(int64_t index);
    bool Show() override;
    void Reflesh() override;
    PictureWindowStatusRef Status() const override { return status_; }
    QWidget* ViewerWindow() const override;
    PictureViewerBaseWindow* View() const { return view_; }
    bool IsClosed() const override;
    KavioFileRef File() const override;
    std::vector<KavioFileRef> Files() const override;

    // The status's archive (with the tabs when asked) and its restore; the
    // restore redraws and answers true while the window is open.
    DictionaryRef GetArchiveViewer(bool withTabs) const;
    bool SetArchiveViewer(const DictionaryRef& archive);

    // The clock the redraws are timed with (microseconds); an empty one
    // restores the system clock. Tests.
    static void SetRedrawClock(ClockFn clock);
    // What makes the window (a WinPictureViewer); an empty maker restores
    // it. Tests.
    using WindowMaker = std::function<PictureViewerBaseWindow*()>;
    static void SetWindowMaker(WindowMaker maker);

    PictureViewerInterface(); // use New

protected:
    // Shows the file in the current tab and redraws.
    bool Open(const KavioFileRef& file);

private:
    void PrMakeWindow();
    std::shared_ptr<PictureViewerInterface> Self();

    PictureWindowStatusRef status_;
    QPointer<PictureViewerBaseWindow> view_;
    bool isRedrawNow_ = false;
};

} // namespace kavio
