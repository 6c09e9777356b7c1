// RenamerUI_ScriptLibWindow: removes named scripts from the renamer's script
// library. The file-list window hands it the live library and shows it
// modally; every deletion takes effect in the library at once, without
// confirmation, and there is no cancel. Main thread only; the window deletes
// itself when closed.
#pragma once

#include "runtime/Variant.h"

#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

namespace kavio {

class RenamerUI_ScriptLibWindow : public QDialog {
public:
    explicit RenamerUI_ScriptLibWindow(QWidget* parent = nullptr);

    // Fills the list with the library's names, in its order, and keeps it;
    // a nil library closes the window.
    void InitWithLibDict(const DictionaryRef& library);

    void LBScripts_Change();
    void PBDel_Action();
    void PushButton1_Action();

    const DictionaryRef& LibDict() const { return libDict_; }
    QListWidget* LBScripts() const { return lbScripts_; }
    QPushButton* PBDel() const { return pbDel_; }
    QPushButton* PushButton1() const { return pushButton1_; }

private:
    DictionaryRef libDict_;
    QListWidget* lbScripts_ = nullptr;
    QPushButton* pbDel_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
};

} // namespace kavio
