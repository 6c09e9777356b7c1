// KavioPanelBase: the widget base of the thumbnail grid. It answers
// KavioPanelBaseIF with neutral values (no size, no counts, an empty range,
// no preview), keeps the folder, the first visible item and the controller
// of the window, and turns three moments into hooks for its subclass:
//   FolderReleased  at the start of every SetFolder, the old folder still
//                   set; and when the control closes, after the folder has
//                   been dropped;
//   FolderChanged   right after SetFolder has stored the new folder;
//   Close           when the control closes, after FolderReleased.
// Keys, typed into the focused panel or forwarded by the window through
// PostKeyEvent, reach the subclass as PostKey with the key character of
// KeyTranslator; the panel accepts every key event it receives, used or not,
// so that no key goes on to the window, which forwards keys to its panel.
//
// Closing: the control closes when close() is called on it (the folder
// window does so from its own close handling) or, at the latest, when the
// most derived panel is destroyed (its destructor calls CloseOnce). The
// close handling runs once.
//
// SetFolder records an existing folder in the visited-folder history
// (HistorySearchHook). SetFolder(nullptr) raises both hooks and leaves the
// panel without folder; CrFolder then logs "無効なフォルダ要求です（エラーは
// 回避されます）" under "KFVP" on every call and answers a new empty folder.
//
// Main thread only. Nothing here catches: an error of a hook reaches the
// caller of the operation that raised it.
#pragma once

#include "folderview/panels/KavioPanelBaseIF.h"

#include <QtWidgets/QWidget>

namespace kavio {

class KavioPanelBase : public QWidget, public KavioPanelBaseIF {
    Q_OBJECT

public:
    explicit KavioPanelBase(QWidget* parent = nullptr);
    ~KavioPanelBase() override;

    // --- KavioPanelBaseIF, neutral answers unless said otherwise
    void ChangeSize(int64_t size) override;
    void ClosePanel() override;
    // The folder's count (listing it on first use); 0, silently, without one.
    int64_t Count() override;
    KavioFolderRef CrFolder() override;
    int64_t GetImgSize() override;
    int64_t GetXCount() override;
    int64_t GetYCount() override;
    // Raises PostKey and answers its result.
    bool PostKeyEvent(const QString& key) override;
    // Invalidates the whole control.
    void Redraw() override;
    void SetFolder(const KavioFolderRef& folder) override;
    Coordinates::sRange ViewRange() override;
    ViewerRef ViewerSelfInterface() override { return viewer_; }
    void SetViewerSelfInterface(const ViewerRef& viewer) override { viewer_ = viewer; }
    int64_t FirstNum() override { return firstNum_; }
    void SetFirstNum(int64_t num) override { firstNum_ = num; }
    QWidget* ViewObject() override { return this; }
    Picture GetPreview() override;

    // True once the close handling has run.
    bool IsPanelClosed() const { return closed_; }

protected:
    // Hooks for the subclass (see above).
    virtual void FolderReleased() {}
    virtual bool PostKey(const QString& /*key*/) { return false; }
    virtual void FolderChanged() {}
    virtual void Close() {}

    // The control's own key and close handling.
    virtual bool Event_KeyDown(const QString& key);
    virtual void Event_Close();
    // Runs Event_Close unless it has run.
    void CloseOnce();

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ViewerRef viewer_;
    KavioFolderRef folder_;
    int64_t firstNum_ = 0;
    bool closed_ = false;
};

} // namespace kavio
