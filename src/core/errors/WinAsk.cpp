/*
 * Asks the user for one line of text in a modal dialog that is kept and reused between questions.
 * Shared() finds or builds the dialog, SetFocus() fills it and blocks in exec(), and the caller
 * then reads the answer from the field. OK leaves the typed text in place, while every path
 * through reject() empties it first.
 */
#include "core/errors/WinAsk.h"

#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {
QPointer<WinAsk>& instance() {
    // A QPointer turns null when its dialog is deleted, for instance along with the parent window
    // SetFocus gave it, so Shared() then builds a new one.
    static QPointer<WinAsk> w;
    return w;
}
} // namespace

WinAsk* WinAsk::Shared() {
    if (!instance()) instance() = new WinAsk();
    return instance().data();
}

WinAsk::WinAsk() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(MC::EnterValue());
    setFixedSize(308, 123);

    stMsg1_ = PlainText::NewLabel(QStringLiteral("Prompt:"), this);
    stMsg1_->setGeometry(20, 31, 89, 20);
    ef1_ = new QLineEdit(this);
    ef1_->setGeometry(104, 30, 158, 22);
    ef1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont fieldFont = QApplication::font();
    fieldFont.setPointSize(12);
    ef1_->setFont(fieldFont);
    stMsg2_ = PlainText::NewLabel(QStringLiteral("%"), this);
    stMsg2_->setGeometry(267, 31, 29, 20);
    pushButton2_ = new QPushButton(MC::Cancel(), this);
    pushButton2_->setGeometry(127, 79, 80, 20);
    // An auto-default button becomes the dialog's default while it has focus, and Enter would then
    // cancel.
    pushButton2_->setAutoDefault(false);
    pushButton1_ = new QPushButton(MC::OK(), this);
    pushButton1_->setGeometry(219, 79, 69, 20);
    pushButton1_->setDefault(true);

    // Escape and the cancel button both go through reject().
    connect(pushButton1_, &QPushButton::clicked, this, &WinAsk::PushButton1_Action);
    connect(pushButton2_, &QPushButton::clicked, this, &WinAsk::PushButton2_Action);
}

WinAsk::~WinAsk() = default;

void WinAsk::PushButton1_Action() { accept(); }

void WinAsk::PushButton2_Action() { reject(); }

void WinAsk::reject() {
    // Cancel empties the field, so the answer is an empty text.
    ef1_->clear();
    QDialog::reject();
}

void WinAsk::SetFocus(const QString& defaultValue, const QString& prompt, const QString& unit, QWidget* parent) {
    stMsg1_->setText(prompt);
    stMsg2_->setText(unit);
    ef1_->setText(defaultValue);
    ef1_->selectAll();
    ef1_->setFocus();
    // Both branches pass windowFlags() back in, because setParent without flags would turn the
    // dialog into an embedded child widget.
    if (parent) {
        // A sheet: modal to its parent window only.
        setParent(parent->window(), windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setParent(nullptr, windowFlags());
        setWindowModality(Qt::ApplicationModal);
    }
    exec();
}

} // namespace kavio
