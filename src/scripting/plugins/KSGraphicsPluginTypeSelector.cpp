/*
 * Asks for an element type and a name in a small fixed-size dialog, and keeps the answer in its
 * own controls. Both buttons end the modal run through done(), but only the create button first
 * sets UserSelectOK, and the two answer methods read the controls only when that flag is set. A
 * caller therefore runs ShowModalWithin first and reads the answers while the selector still
 * exists.
 */
#include "scripting/plugins/KSGraphicsPluginTypeSelector.h"

#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "scripting/plugins/PluginDialogLabel.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// The selector's labels stand right-aligned before their fields.
QLabel* TypeSelectorLabel(QWidget* parent, const QString& text, const QRect& rect, int points) {
    return PluginDialogLabel(parent, text, rect, points, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

KSGraphicsPluginTypeSelector::KSGraphicsPluginTypeSelector(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(MC::DefaultFileName());
    // Window modality blocks the parent's window, so without a parent the selector has to block
    // the whole application instead.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setFixedSize(323, 159);

    TypeSelectorLabel(this, MC::Plugin_Type_c(), QRect(10, 14, 72, 20), 0);
    popup_ = new QComboBox(this);
    popup_->addItems({QStringLiteral("Slider"), QStringLiteral("EditField"), QStringLiteral("PopupMenu"),
                      QStringLiteral("ColorWell"), QStringLiteral("FileSelector")});
    popup_->setCurrentIndex(0);
    popup_->setGeometry(92, 14, 210, 20);
    TypeSelectorLabel(this, MC::Plugin_Name_c(), QRect(10, 49, 72, 20), 0);
    name_ = new QLineEdit(this);
    name_->setGeometry(94, 48, 208, 22);
    hint_ = TypeSelectorLabel(this, MC::Plugin_NameHint(),
                              QRect(46, 74, 256, 20), 10);
    // A longer hint than the layout's starts further left, under the captions.
    TextRoom::WidenLeft(hint_, 10);

    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setGeometry(75, 119, 80, 20);
    // Push buttons in a dialog are auto-default unless told otherwise. Turned off here, Return
    // still presses Create while Cancel has the focus.
    cancel_->setAutoDefault(false);
    create_ = new QPushButton(MC::Create(), this);
    create_->setGeometry(167, 119, 80, 20);
    create_->setDefault(true);
    connect(create_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    name_->setFocus();
}

void KSGraphicsPluginTypeSelector::ShowModalWithin() {
    ModalHook::ShowModal(*this);
}

QString KSGraphicsPluginTypeSelector::AnsType() const { return UserSelectOK ? popup_->currentText() : QString(); }

QString KSGraphicsPluginTypeSelector::AnsName() const { return UserSelectOK ? name_->text() : QString(); }

void KSGraphicsPluginTypeSelector::PushButton1_Action() {
    // Set before done(), because the caller reads the answers as soon as the modal run returns.
    UserSelectOK = true;
    done(QDialog::Accepted);
}

// Leaves UserSelectOK as it is, so a selector never confirmed answers two empty texts.
void KSGraphicsPluginTypeSelector::PushButton2_Action() { done(QDialog::Rejected); }

// Escape and the window manager's close count as Cancel.
void KSGraphicsPluginTypeSelector::reject() { PushButton2_Action(); }

} // namespace kavio
