#include "reports/WinKavioOpeningOption.h"

#include "messages/MC.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>

namespace kavio {

namespace {

constexpr int kOptionWidth = 369;
constexpr int kOptionHeight = 234;
// Where the first choice stands; the text above may not reach it.
constexpr int kOptionChoicesTop = 64;

void OptionFont(QWidget* control) {
    QFont font = control->font();
    font.setPixelSize(12);
    control->setFont(font);
}

} // namespace

WinKavioOpeningOption::WinKavioOpeningOption(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(MC::KavioInitOption());
    setModal(true);

    text_ = new QLabel(MC::Msg_InitOption_SelectAction_c(), this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    OptionFont(text_);
    text_->setGeometry(20, 14, 328, 39);
    // A text longer than its place pushes the controls below down rather
    // than losing its last lines.
    const int textHeight = std::max(39, text_->heightForWidth(328));
    text_->resize(328, textHeight);
    const int dy = std::max(0, 14 + textHeight + 4 - kOptionChoicesTop);

    choices_ = new QButtonGroup(this);
    struct Choice {
        int index;
        QString caption;
        int top;
    };
    // The developer tools stand second, though their index is 3.
    const Choice rows[] = {
        {0, MC::LaunchNomally(), 64},
        {3, MC::LaunchWithDebugTools(), 88},
        {1, MC::ResetSettingsAndLaunch(), 113},
        {2, MC::UninstallKavioAndQuit(), 137},
    };
    for (const Choice& row : rows) {
        auto* radio = new QRadioButton(row.caption, this);
        radio->setObjectName(QStringLiteral("RBOp"));
        OptionFont(radio);
        // To the window's right margin, for the longer captions of other
        // languages.
        radio->setGeometry(44, row.top + dy, kOptionWidth - 44 - 20, 20);
        choices_->addButton(radio, row.index);
    }
    RBOp(0)->setChecked(true);
    connect(choices_, &QButtonGroup::idClicked, this, [this](int index) { RBOp_Action(index); });

    quit_ = new QPushButton(MC::Quit(), this);
    OptionFont(quit_);
    quit_->setGeometry(198, 186 + dy, 69, 20);
    quit_->setAutoDefault(false);
    ok_ = new QPushButton(MC::OK(), this);
    OptionFont(ok_);
    ok_->setGeometry(279, 186 + dy, 69, 20);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(quit_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    setTabOrder(RBOp(0), RBOp(1));
    setTabOrder(RBOp(1), RBOp(2));
    setTabOrder(RBOp(2), ok_);
    setTabOrder(ok_, quit_);
    setTabOrder(quit_, RBOp(3));
    setFixedSize(kOptionWidth, kOptionHeight + dy);
}

QRadioButton* WinKavioOpeningOption::RBOp(int index) const {
    return qobject_cast<QRadioButton*>(choices_->button(index));
}

void WinKavioOpeningOption::RBOp_Action(int index) { result_ = index; }

void WinKavioOpeningOption::PushButton1_Action() {
    answered_ = true;
    accept();
}

void WinKavioOpeningOption::PushButton2_Action() {
    result_ = -1;
    answered_ = true;
    reject();
}

void WinKavioOpeningOption::keyPressEvent(QKeyEvent* event) {
    // Neither button is a cancel button: Escape leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WinKavioOpeningOption::closeEvent(QCloseEvent* event) {
    // Only a close forced from outside gets here while no button answered.
    if (!answered_) result_ = -1;
    answered_ = true;
    QDialog::closeEvent(event);
}

} // namespace kavio
