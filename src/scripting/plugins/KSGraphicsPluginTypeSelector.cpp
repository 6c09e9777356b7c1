#include "scripting/plugins/KSGraphicsPluginTypeSelector.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

QLabel* TypeSelectorLabel(QWidget* parent, const QString& text, const QRect& rect, int points) {
    auto* label = new QLabel(text, parent);
    // 0: the system font as it is; otherwise that many points smaller than
    // the system's usual 12 (a hint line).
    if (points > 0 && points < 12) {
        QFont font = label->font();
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - (12 - points)));
        label->setFont(font);
    }
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(rect);
    return label;
}

} // namespace

KSGraphicsPluginTypeSelector::KSGraphicsPluginTypeSelector(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("名称未設定"));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setFixedSize(323, 159);

    TypeSelectorLabel(this, QStringLiteral("Type："), QRect(10, 14, 72, 20), 0);
    popup_ = new QComboBox(this);
    popup_->addItems({QStringLiteral("Slider"), QStringLiteral("EditField"), QStringLiteral("PopupMenu"),
                      QStringLiteral("ColorWell"), QStringLiteral("FileSelector")});
    popup_->setCurrentIndex(0);
    popup_->setGeometry(92, 14, 210, 20);
    TypeSelectorLabel(this, QStringLiteral("Name："), QRect(10, 49, 72, 20), 0);
    name_ = new QLineEdit(this);
    name_->setGeometry(94, 48, 208, 22);
    hint_ = TypeSelectorLabel(this, QStringLiteral("Nameは変数名として利用可能な英文字列を指定します"),
                              QRect(46, 74, 256, 20), 10);

    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setGeometry(75, 119, 80, 20);
    cancel_->setAutoDefault(false);
    create_ = new QPushButton(QStringLiteral("作成"), this);
    create_->setGeometry(167, 119, 80, 20);
    create_->setDefault(true);
    connect(create_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    name_->setFocus();
}

void KSGraphicsPluginTypeSelector::ShowModalWithin() {
    if (const ModalRunner runner = ModalHook::Get()) {
        show();
        runner(*this);
        hide();
    } else {
        exec();
    }
}

QString KSGraphicsPluginTypeSelector::AnsType() const { return UserSelectOK ? popup_->currentText() : QString(); }

QString KSGraphicsPluginTypeSelector::AnsName() const { return UserSelectOK ? name_->text() : QString(); }

void KSGraphicsPluginTypeSelector::PushButton1_Action() {
    UserSelectOK = true;
    done(QDialog::Accepted);
}

void KSGraphicsPluginTypeSelector::PushButton2_Action() { done(QDialog::Rejected); }

// Escape and the window manager's close count as Cancel.
void KSGraphicsPluginTypeSelector::reject() { PushButton2_Action(); }

} // namespace kavio
