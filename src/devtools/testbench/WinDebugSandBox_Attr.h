// WinDebugSandBox_Attr: lists every metadata attribute of a chosen file,
// by name or by display name, in a list and as "name = value" lines. One
// window at a time (Shared).
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>

namespace kavio {

class WinDebugSandBox_Attr : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Attr* Shared();
    static WinDebugSandBox_Attr* Instance();

    WinDebugSandBox_Attr();

    // "Select": the chosen file's attributes listed; Cancel keeps the listing.
    void PushButton1_Action();

    QCheckBox* CBDispName() const { return cbDispName_; }
    QTreeWidget* LB1() const { return lb1_; }
    // The text area's text, its lines ended by carriage returns.
    QString TA1Text() const;

private:
    QCheckBox* cbDispName_ = nullptr;
    QTreeWidget* lb1_ = nullptr;
    QPlainTextEdit* ta1_ = nullptr;
};

} // namespace kavio
