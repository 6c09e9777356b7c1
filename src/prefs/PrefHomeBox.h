// PrefHomeBox: the preferences window's home-folder box: draws a picture
// (the home folder as a grid cell draws it) as its backdrop and takes drops
// of local items while the drag carries a folder; a drop hands the dragged
// items, in drag order, to its owner.
//
// Main thread only.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>
#include <functional>

namespace kavio {

class PrefHomeBox : public QWidget {
public:
    explicit PrefHomeBox(QWidget* parent);

    // The backdrop; nullptr for none. Pixels are taken at `scale` per point.
    void SetBackdrop(const Picture& picture, double scale);
    const Picture& Backdrop() const { return backdrop_; }
    // Whether drops are taken at all (set by the owner's opening).
    void AcceptFolderDrops(bool on) { setAcceptDrops(on); }

    std::function<void(const QList<FolderItem>& items)> DropObject;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Picture backdrop_;
    double scale_ = 1.0;
};

} // namespace kavio
