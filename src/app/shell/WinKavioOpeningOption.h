// WinKavioOpeningOption: the start-up options, a modal dialog shown before
// anything else is initialised: launch as usual (0, chosen when it opens),
// reset the settings and launch (1), uninstall and quit (2), launch with the
// developer tools (3), or quit at once (the Quit button, -1). OK is the
// default button.
//
// Main thread only.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>

class QButtonGroup;

namespace kavio {

class WinKavioOpeningOption : public QDialog {
    Q_OBJECT
public:
    explicit WinKavioOpeningOption(QWidget* parent = nullptr);

    // The choice once the dialog closed (see the file comment).
    int64_t GetResult() const { return result_; }

    // The radio buttons 0 to 3, for tests.
    QButtonGroup* Choices() const { return choices_; }

private:
    QButtonGroup* choices_ = nullptr;
    int64_t result_ = 0;
};

} // namespace kavio
