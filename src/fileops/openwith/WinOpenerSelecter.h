// WinOpenerSelecter: the modal chooser of an application. Lists the
// applications it is given (the first marked as the default, each with its
// icon) and answers the one the user chose, or nothing. It only chooses; the
// caller starts the application. Main thread only.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "platform/corefoundation/LaunchServices.h"

#include <QtCore/QList>
#include <QtWidgets/QDialog>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace kavio {

class WinOpenerSelecter : public QDialog {
    Q_OBJECT
public:
    explicit WinOpenerSelecter(QWidget* parent = nullptr);

    // Shows the list modally: over `window` when given, else over the whole
    // application. The chosen application, or nullopt when the user cancelled,
    // closed the window or no row was selected.
    // `infos`: each application's name and icon, learnt already (on a
    // worker); where not given, the registry is asked.
    std::optional<CocoaLibMod::NSURL> ShowDialogWithApplications(
        const QList<CocoaLibMod::NSURL>& applications, QWidget* window,
        const QList<std::optional<OSLib::LaunchServices::ApplicationInfo>>& infos = {});

    // Why the program does not show the file itself, said above the list;
    // empty hides it.
    void SetReason(const QString& why);

    QListWidget* LBApps() const { return list_; }
    QLabel* Reason() const { return reason_; }
    QPushButton* PBOpen() const { return open_; }
    QPushButton* PushButton2() const { return cancel_; }

private:
    void SetList();
    std::optional<CocoaLibMod::NSURL> GetResult() const;

    QList<CocoaLibMod::NSURL> apps_;
    QList<std::optional<OSLib::LaunchServices::ApplicationInfo>> infos_; // beside apps_, or empty
    bool isOk_ = false;
    QLabel* reason_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kavio
