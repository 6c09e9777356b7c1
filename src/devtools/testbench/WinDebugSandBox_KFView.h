// WinDebugSandBox_KFView: the file-cell bench ("KFView"). "Open" asks for a
// file, makes a file item for it (an item without a file when the chooser
// was cancelled), takes the item's cell view and sets the cell's picture
// size to 70 % of the canvas's smaller side, fraction dropped. The item is
// kept until the next press, and its cell is drawn centred on the canvas at
// the dots per inch typed in EFRes ("72"; read as a number, held to 1-288),
// so the bench shows what it prepared (drawn once into a picture at that
// resolution and kept until the next press or a new resolution).
//
// One window at a time (Shared); closing it ends it and releases the item.
// What making the item raises (a file that went away) goes to the
// application's handling of unhandled exceptions. Main thread.
#pragma once

#include "devtools/testbench/PictureBenchSupport.h"
#include "model/KavioFile.h"
#include "runtime/Picture.h"

#include <QtWidgets/QWidget>

class QLineEdit;
class QPainter;
class QPushButton;

namespace kavio {

class WinDebugSandBox_KFView : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_KFView* Shared();
    static WinDebugSandBox_KFView* Instance();

    WinDebugSandBox_KFView();

    QLineEdit* EFRes() const { return efRes_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    PictureBench::Canvas* Canvas1() const { return canvas1_; }

    // The item of the last press; nullptr before the first.
    const KavioFileRef& Item() const { return item_; }
    // The dots per inch the cell is drawn at: EFRes read as a number.
    int64_t Resolution() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PushButton1_Action();
    void Canvas1_Paint(QPainter& g);
    Picture CellPicture();

    PictureBench::Anchors anchors_{QSize(483, 311)};
    QLineEdit* efRes_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    PictureBench::Canvas* canvas1_ = nullptr;
    KavioFileRef item_;
    Picture cellPicture_;
    QSize cellSize_;
};

} // namespace kavio
