// WinDebugSandBox: the developer's launcher ("デバッグメニュー"), two
// columns of buttons. Most buttons open a window through an opener that a
// higher part registers under the button's caption ("Rect", "Tween",
// "CreateIcon", ...); a button without an opener stays disabled. The others
// act in place:
//   "Start" / "Stop"        a profiling run (DebugStopwatch);
//   "Rumtime.ObjectCount"   the number of live objects, digits only;
//   "Label"                 the label number of a chosen file, in a box;
//   "PictureViewer"         a new picture viewer on a chosen file on every
//                           press (an empty one after a cancel);
//   "SlideShow"             a new slideshow of the front folder window's
//                           selection, at the show's initial settings
//                           ("No FolderViewer" / "No Img Selected" else);
//   the key field           shows the code point of each typed key in LbKey
//                           and lets the field take the key as usual.
//
// One launcher at a time (Shared: ImplicitInstance); closing it ends it and
// the next one starts with "-" and an empty field. Nothing is caught: what a
// button's work raises goes to the application's handling of unhandled
// exceptions. Main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtWidgets/QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class WinDebugSandBox : public QWidget {
    Q_OBJECT
public:
    // The open launcher, or a new one (not shown yet: callers show it).
    static WinDebugSandBox* Shared();
    static WinDebugSandBox* Instance();

    WinDebugSandBox();

    // The window a button opens, by the button's caption; an empty opener
    // removes it. An open launcher enables or disables that button at once.
    using Opener = std::function<void()>;
    static void SetOpener(const QString& caption, Opener opener);
    static bool HasOpener(const QString& caption);

    // The button of that caption; nullptr when there is none.
    QPushButton* Button(const QString& caption) const;
    QLineEdit* TextField1() const { return textField1_; }
    QLabel* LbKey() const { return lbKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QPushButton* AddButton(const QString& caption, int left, int top, int width, int height);
    void RefreshOpeners();
    void Pressed(const QString& caption);
    void PushButton1_Action();
    void BevelButton15_Action();
    void BevelButton17_Action();
    void BevelButton25_Action();

    QHash<QString, QPushButton*> buttons_;
    QLineEdit* textField1_ = nullptr;
    QLabel* lbKey_ = nullptr;
};

} // namespace kavio
