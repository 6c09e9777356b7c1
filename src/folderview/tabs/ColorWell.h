// ColorWell: a colour swatch that opens the colour picker when clicked and
// reports the outcome. A press inside arms it; dragging out disarms it and
// coming back (edges included) arms it again; a release while armed opens the
// picker (OpenSelector). The picker starts at SelColor with the prompt
// MsgAtSelectColor; SelColor takes the chosen colour (unchanged after a
// cancel) and Change is raised after every use, a cancel included.
//
// Painting: a 1-pixel frame around the control, black when enabled, grey
// (128, 128, 128) when disabled, and SelColor inside (2, 2, W - 4, H - 4). A
// disabled well ignores the mouse.
//
// The picker is QColorDialog unless one is set for the whole program or for
// this well (tests and scripted runs answer without a dialog). Main thread
// only; the picker is modal.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

namespace kavio {

class ColorWell : public QWidget {
    Q_OBJECT

public:
    // Shows the picker starting at colour; true with the chosen colour in
    // colour when the user confirmed.
    using Picker = std::function<bool(QColor& colour, const QString& prompt, QWidget* parent)>;

    explicit ColorWell(QWidget* parent = nullptr);

    // The program's picker; empty restores QColorDialog.
    static void SetDefaultPicker(Picker picker);
    // This well's picker; empty uses the program's.
    void SetPicker(Picker picker);

    QColor SelColor{0, 0, 0};
    bool IsInRect = false;
    QString MsgAtSelectColor;

    // Opens the picker now.
    virtual void OpenSelector();

Q_SIGNALS:
    void Change();

protected:
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_Paint(QPainter& g);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Picker picker_;
};

} // namespace kavio
