// KSGraphicsPluginTypeSelector: the small window in which a plug-in's author
// picks the type and the name of a new settings element. Window-modal over
// the element editor; Create ("作成", the default button) or Cancel
// ("キャンセル", also Escape and the window's close) hide it and end its
// modal run. AnsType and AnsName answer the choice after Create and empty
// texts otherwise; the name is answered exactly as typed (the element
// editor decides what it accepts).
//
// Main thread only.
#pragma once

#include "runtime/DialogRunner.h"

#include <QtWidgets/QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class KSGraphicsPluginTypeSelector : public QDialog {
public:
    // Replaces the modal wait of ShowModalWithin (tests fill in the window
    // and press its buttons); empty restores exec().
    using ModalHook = DialogRunner<KSGraphicsPluginTypeSelector, void, KSGraphicsPluginTypeSelector&>;
    using ModalRunner = ModalHook::Runner;
    using ScopedModalRunner = ModalHook::Scoped;

    explicit KSGraphicsPluginTypeSelector(QWidget* parent);

    // Shows the selector modally over its parent window; returns when a
    // button hid it.
    void ShowModalWithin();

    QString AnsType() const;
    QString AnsName() const;

    void PushButton1_Action();
    void PushButton2_Action();

    QComboBox* PopupMenu1() const { return popup_; }
    QLineEdit* EditField1() const { return name_; }
    QPushButton* PushButton1() const { return create_; }
    QPushButton* PushButton2() const { return cancel_; }
    QLabel* StaticText3() const { return hint_; }

    bool UserSelectOK = false;

protected:
    void reject() override;

private:
    QComboBox* popup_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* hint_ = nullptr;
};

} // namespace kavio
