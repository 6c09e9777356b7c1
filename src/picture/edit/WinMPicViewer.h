// WinMPicViewer: the developer's window "Picture memory status". It lists the
// managed pictures (MPicMng's live references and, with "ShowReleased" on,
// the released ones): ID, "Alive" or "Released", when made and released,
// width, height and depth; the number of live entries ("Count :"), an
// estimate of their pixel memory ("Momory :", width × height × depth ÷ 8
// bytes each, shown in KB) and a preview of the selected row's picture,
// centred and shrunk to fit, never enlarged. A missing entry is a row
// reading "Nil" that counts and adds nothing.
//
// The list is rebuilt by UpdateView: when the window opens, on "UpdateNow",
// and every 3000 ms while "AutoUpdate" is on; the selected reference stays
// selected while it is listed. "ShowReleased" is read at the next refresh.
// The window keeps references, never pictures: the preview asks its row's
// reference for the picture only while it paints.
//
// One window at a time (Shared); closing it deletes it, and the next Shared
// makes a new one with the initial states. Main thread only; nothing raises.
#pragma once

#include "picture/edit/MPicMng.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kavio {

class WinMPicViewer : public QWidget {
    Q_OBJECT
public:
    // The open window, or a new one (filled, not shown yet: callers show it).
    static WinMPicViewer* Shared();
    // The open window, or nullptr.
    static WinMPicViewer* Instance();
    ~WinMPicViewer() override;

    // Where the rows come from; MPicMng's tables unless replaced (tests).
    struct Tables {
        std::function<void()> update;
        std::function<std::vector<MPictureRefPtr>()> live;
        std::function<std::vector<MPictureRefPtr>()> released;
    };
    void SetTables(Tables tables);

    // Refreshes the list, the count, the total and the preview.
    void UpdateView();
    // Appends the reference's row (a "Nil" row for nullptr).
    void AddRow(const MPictureRefPtr& ref);
    // The selected row's reference; nullptr when none is selected or the row
    // holds none.
    MPictureRefPtr GetFocusRef() const;

    QTableWidget* LBRefs() const { return lbRefs_; }
    QLabel* LaCount() const { return laCount_; }
    QLabel* LaMem() const { return laMem_; }
    QCheckBox* CBShowReleased() const { return cbShowReleased_; }
    QCheckBox* CBAutoUpdate() const { return cbAutoUpdate_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QWidget* CaView() const { return caView_; }
    QTimer* TUpdate() const { return tUpdate_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PreviewCanvas;
    WinMPicViewer();
    void SelectRow(int row);

    Tables tables_;
    std::vector<MPictureRefPtr> rowRefs_; // one per row of the list
    QTableWidget* lbRefs_ = nullptr;
    QLabel* laCount_ = nullptr;
    QLabel* laMem_ = nullptr;
    QCheckBox* cbShowReleased_ = nullptr;
    QCheckBox* cbAutoUpdate_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QWidget* caView_ = nullptr;
    QTimer* tUpdate_ = nullptr;
};

} // namespace kavio
