/*
 * Builds the modal start-up choice and turns the way it is closed into one number. The OK handler
 * stores the checked button's id before accept(), so the result is in place once the dialog is
 * closed, while every rejection ends in -1.
 */
#include "app/shell/WinKavioOpeningOption.h"

#include "messages/MC.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace kavio {

WinKavioOpeningOption::WinKavioOpeningOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::KavioInitOption());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(MC::Msg_InitOption_SelectAction_c(), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    choices_ = new QButtonGroup(this);
    const QString captions[] = {MC::LaunchNomally(), MC::ResetSettingsAndLaunch(), MC::UninstallKavioAndQuit(),
                                MC::LaunchWithDebugTools()};
    for (int i = 0; i < 4; ++i) {
        // The loop index becomes the button's id, and OK hands that id out as the result, so the
        // order of the captions fixes what 0 to 3 mean.
        auto* radio = new QRadioButton(captions[i], this);
        choices_->addButton(radio, i);
        layout->addWidget(radio);
    }
    // With one button checked from the start, checkedId() cannot give -1, the value that means
    // quit.
    choices_->button(0)->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* quit = buttons->addButton(MC::Quit(), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(MC::OK(), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        result_ = choices_->checkedId();
        accept();
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        result_ = -1;
        reject();
    });
    // Closing the window as a window quits too.
    connect(this, &QDialog::rejected, this, [this] { result_ = -1; });
}

} // namespace kavio
