// WinVerCheckChecking: the progress window of an interactive version check,
// a floating window (393 x 77, title "鈴舟") with the text
// "最新バージョンを問い合わせています..." and a running (indeterminate)
// progress bar, centred on the screen of the front window. It shows itself
// when made and is deleted when closed; the user may close it early, which
// does not stop the request. Main thread only.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;

namespace kavio {

class WinVerCheckChecking : public QWidget {
    Q_OBJECT
public:
    WinVerCheckChecking();

    QLabel* StaticText1() const { return text_; }
    QProgressBar* ProgressBar1() const { return bar_; }

private:
    QLabel* text_;
    QProgressBar* bar_;
};

// Centres the window on the available area of the screen that holds the
// front window (the main screen without one). Shared by the version-check
// windows.
void CentreOnFrontScreen(QWidget* window);

} // namespace kavio
