// KavioApplication: the program's application object. No exception escapes an
// event handler into the event loop: notify hands it to the error report
// (ErrMng::Error with the exception) and the program goes on or quits as the
// user chooses.
#pragma once

#include <QtWidgets/QApplication>

namespace kavio {

class KavioApplication : public QApplication {
    Q_OBJECT
public:
    KavioApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Gives the label menu's items 1 to 7 their names and colour dots
    // (AppLabelMenu). Raises when the menu bar lacks one of them.
    void InitLabelMenu();
};

} // namespace kavio
