// WinDebugSandBox_SavePanel: the save panel with image save options writing
// the about picture in the format the user picks, the life of the URL the
// panel gives, and the same options inside an alert. One window at a time
// (Shared).
#pragma once

#include "platform/cocoa/Foundation.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <memory>

namespace kavio {

class WinDebugSandBox_SavePanel : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_SavePanel* Shared();
    static WinDebugSandBox_SavePanel* Instance();

    WinDebugSandBox_SavePanel();

    // "OpenPanel": asks where to save with the options of the name's type,
    // then writes the about picture there as the options say.
    void BOpenSavePanel_Action();
    // "GetUrl": the last accepted URL in a message box.
    void BOpenSavePanel1_Action();
    // "ReleaseUrl": the URL's holders counted in a message box, then dropped.
    void BReleaseURL_Action();
    // "Alert with IKSaveOptions": the JPEG options shown inside an alert.
    void PushButton1_Action();

    QLineEdit* TFName() const { return tfName_; }
    // Shared by its holders: the window, and whoever else took it.
    std::shared_ptr<CocoaLibMod::NSURL> ResultURL() const { return resultURL_; }

private:
    QLineEdit* tfName_ = nullptr;
    std::shared_ptr<CocoaLibMod::NSURL> resultURL_;
};

} // namespace kavio
