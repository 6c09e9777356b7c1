// WinAboutKavio: the about box, which is also the start-up splash after the
// program was updated (or on its first start). A frameless 524 x 506 window
// on the about artwork, dragged by any point of it: the program's name, the
// version text, two links (the author's social-media page and the home page,
// from the settings "App:SocialWebAddress" and "App:HelpWebAddress"; a label
// without an address is no link and opens nothing), the box that decides
// whether error reports start ticked (KavioSystemReport's
// ShouldSendErrAsDefault), the waiting label and OK (Return).
//
// One shared instance: Shared() answers the live one or builds a new hidden
// one; closing the window ends it (it is deleted). States:
//  - hidden, as built: the version text; the box enabled with the setting;
//  - splash (ShowWithVerInfo): a welcome or "updated" text, waiting label
//    shown, no OK, the box disabled;
//  - about (AppInited, ShowAsNormalAbout): waiting label hidden, OK shown;
//    AppInited enables the box and reloads it from the setting (loaded by
//    then), ShowAsNormalAbout shows the window and leaves the box as it is.
// OK stores a changed box in the setting and writes the preference file;
// File > Close (Ctrl+W) closes without storing.
//
// A link opens (in the web browser, http and https addresses only) on a
// release inside its label after a press on it.
//
// The box floats (FloatingWindow): above the program's windows while the
// program is in front, among them while a modal dialog is up, so that a
// question asked during the splash is never hidden under it.
//
// Main thread only. Nothing is caught here: what the setting or the
// preference store raise passes to the caller.
#pragma once

#include "widgets/windows/TransparentWindow.h"

#include <QtCore/QUrl>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kavio {

class DragableCanvas;

class WinAboutKavio : public TransparentWindow {
    Q_OBJECT
public:
    // The live instance, or a new hidden one.
    static WinAboutKavio* Shared();
    // The live instance; nullptr when there is none.
    static WinAboutKavio* Live();

    // lastVersion: major x 100 + minor x 10 + bug of the previous run, 0 for
    // none.
    void ShowWithVerInfo(int64_t lastVersion);
    void AppInited();
    void ShowAsNormalAbout();

    // The texts the window shows.
    static QString VersionText();
    static QString SplashText(int64_t lastVersion);
    // What each link opens; empty when its setting holds no web address.
    static QUrl HomePageUrl();
    static QUrl SocialPageUrl();

    DragableCanvas* Canvas1() const { return canvas_; }
    QLabel* StaticText8() const { return name_; }
    QLabel* STVerInfo() const { return verInfo_; }
    QLabel* STTwitter() const { return twitter_; }
    QLabel* StaticText5() const { return homePage_; }
    QCheckBox* CBSendErrReport() const { return sendErr_; }
    QLabel* Label1() const { return note_; }
    QLabel* STWait() const { return wait_; }
    QPushButton* PBClose() const { return close_; }

    bool _FileClose_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WinAboutKavio();

    void CreateControls();
    void AddMenuHandlers();
    void PBClose_Action();
    void SaveSetting();

    DragableCanvas* canvas_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* verInfo_ = nullptr;
    QLabel* twitter_ = nullptr;
    QLabel* homePage_ = nullptr;
    QCheckBox* sendErr_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* wait_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace kavio
