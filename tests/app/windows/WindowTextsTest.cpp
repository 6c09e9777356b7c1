// Every window and dialog of the program, opened in English and in Japanese:
// no label, check box or button has a text that needs more room than it has
// (a cut text cannot be read), and the English windows show no Japanese.
// Windows whose texts change with what they show are also looked at in the
// state with their longest texts.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/errors/WinAsk.h"
#include "core/errors/WinKavioLog.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/PlanePrefsViewer.h"
#include "core/prefs/SpFolders.h"
#include "coreimage/dialogs/WinCIBloom.h"
#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIColorPosterize.h"
#include "coreimage/dialogs/WinCICrystallize.h"
#include "coreimage/dialogs/WinCIEdgeWork.h"
#include "coreimage/dialogs/WinCIEdges.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCIGaussianBlur.h"
#include "coreimage/dialogs/WinCIGloom.h"
#include "coreimage/dialogs/WinCIKaleidoscope.h"
#include "coreimage/dialogs/WinCIMotionBlur.h"
#include "coreimage/dialogs/WinCINoiseReduction.h"
#include "coreimage/dialogs/WinCIPixellate.h"
#include "coreimage/dialogs/WinCIPointillize.h"
#include "coreimage/dialogs/WinCISepiaTone.h"
#include "coreimage/dialogs/WinCITriangleTile.h"
#include "coreimage/dialogs/WinCIUnsharpMask.h"
#include "coreimage/dialogs/WinCIZoomBlur.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "devtools/WinDebugSandBox.h"
#include "devtools/WinDebugSandBox_CheckUIBlocking.h"
#include "devtools/WinMemChecker.h"
#include "devtools/testbench/WinDebugSandBox_Alias.h"
#include "devtools/testbench/WinDebugSandBox_Attr.h"
#include "devtools/testbench/WinDebugSandBox_BallonWindow.h"
#include "devtools/testbench/WinDebugSandBox_CoreImage.h"
#include "devtools/testbench/WinDebugSandBox_HisSearch.h"
#include "devtools/testbench/WinDebugSandBox_NSWindow.h"
#include "devtools/testbench/WinDebugSandBox_OpenPicture.h"
#include "devtools/testbench/WinDebugSandBox_Picture.h"
#include "devtools/testbench/WinDebugSandBox_Rect.h"
#include "devtools/testbench/WinDebugSandBox_Report.h"
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"
#include "devtools/testbench/WinDebugSandBox_Style.h"
#include "devtools/testbench/WinDebugSandBox_Tween.h"
#include "devtools/testbench/WinDebugSandBox_VerCheck.h"
#include "devtools/testbench/WinDebugSandBox_Work.h"
#include "devtools/testbench/WinDebugSandbox_PicResizer.h"
#include "export/convert/WinExchangeFormat.h"
#include "export/print/WinKavioPrinting.h"
#include "export/settings/WinKavioGraphicsExporterSettimgsWithResizer.h"
#include "fileinfo/WinInfoViewer.h"
#include "fileops/WinFileNameEdit.h"
#include "fileops/copymove/WinCopyMoveActionCollisionResolver.h"
#include "fileops/icons/WinCreateIcon.h"
#include "fileops/openwith/WinOpenerSelecter.h"
#include "messages/MC.h"
#include "picture/dialogs/WinFilterCustom.h"
#include "picture/dialogs/WinPicEdit_HSV.h"
#include "picture/dialogs/WinPicEdit_Resizer.h"
#include "picture/dialogs/WinPicEdit_Turn.h"
#include "picture/viewer/WinClipboard.h"
#include "picture/viewer/WinSelectionSize.h"
#include "prefs/WinAppPref.h"
#include "renamer/ui/RenamerUI_Editor.h"
#include "renamer/ui/RenamerUI_FileListWindow.h"
#include "renamer/ui/RenamerUI_ScriptLibWindow.h"
#include "reports/AppVerChecker.h"
#include "reports/WinAboutKavio.h"
#include "reports/WinAppErrReport.h"
#include "reports/WinCommentReport.h"
#include "reports/WinKavioOpeningOption.h"
#include "reports/WinVerCheckChecking.h"
#include "reports/WinVerCheckResp.h"
#include "scripting/KSErrListWindow.h"
#include "scripting/KSGraphicsTestWindow.h"
#include "scripting/KavioScriptWindow.h"
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"
#include "scripting/plugins/KSGraphicsPluginSettingEditor.h"
#include "scripting/plugins/KSGraphicsPluginTypeSelector.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "search/WinHisSearch.h"
#include "search/WinHisSearchSheet.h"
#include "slideshow/WinMivoSlideSetting.h"
#include "slideshow/WinMivoSlideshowController.h"
#include "support/JapaneseText.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"
#include "tasks/WinTaskViewer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// One window in one state. The name appears in the failure messages and in the file names of the
// pictures, so it should be unique and fit for a file name. ForEachWindow calls `open`, shows the
// window, applies `state` and deletes the window afterwards.
struct WindowCase {
    const char* name;
    // The caller deletes what this returns, a shared window too, so each call has to yield a live
    // window. `host` is the parent for windows that want one; the others ignore it.
    std::function<QWidget*(QWidget* host)> open; // the window, made (shown or not)
    // May be empty, in which case the window is looked at as it opens. Otherwise it runs on the
    // window once that is shown, and may cast it to the class that `open` made.
    std::function<void(QWidget*)> state = {};    // brings it to the state looked at
    // Such a case is passed over for any language but "ja".
    bool japaneseOnly = false;                   // opened by the Japanese interface only
};

// For windows that are made without a parent and can be made anew each time.
template <class W>
WindowCase Made(const char* name, std::function<void(QWidget*)> state = {}) {
    return {name, [](QWidget*) -> QWidget* { return new W(); }, std::move(state)};
}
// For windows whose constructor takes a parent. There is no parameter for a state, so a child
// window that needs one, like the rename sheet with a long name, is written out as a full entry in
// the table.
template <class W>
WindowCase Child(const char* name) {
    return {name, [](QWidget* host) -> QWidget* { return new W(host); }};
}
// For windows of which the class hands out one instance.
template <class W>
WindowCase Shared(const char* name, std::function<void(QWidget*)> state = {}) {
    // Shared() is called when the case is opened, not when the table is built. The window before
    // it was deleted by then, so this relies on Shared() making a new one, as for the preferences,
    // which are opened four times in a row.
    return {name, [](QWidget*) -> QWidget* { return W::Shared(); }, std::move(state)};
}

// The pages of the preferences lie in one stack, and the search for Japanese passes over labels
// that are not shown. Each page is therefore a case of its own; a new page needs a new entry.
WindowCase PreferencesPage(const char* name, int page) {
    return Shared<WinAppPref>(name, [page](QWidget* w) { static_cast<WinAppPref*>(w)->PPConts()->setCurrentIndex(page); });
}

// The table is built once and serves both languages, so its entries hold functions rather than
// windows or translated texts. Anything that depends on the language has to be made inside `open`
// or `state`, which run while the language under test is set.
const std::vector<WindowCase>& Windows() {
    static const std::vector<WindowCase> windows = {
        // Reports, version check, about.
        Made<WinAppErrReport>("error report"),
        Made<WinAppErrReport>("error report, details open",
                              [](QWidget* w) { static_cast<WinAppErrReport*>(w)->SetDetailVisible(true); }),
        Made<WinCommentReport>("comment window"),
        Shared<WinAboutKavio>("about window", [](QWidget* w) { static_cast<WinAboutKavio*>(w)->ShowAsNormalAbout(); }),
        Made<WinKavioOpeningOption>("start-up options"),
        Made<WinVerCheckChecking>("version check in progress"),
        Made<WinVerCheckResp>("update window"),
        // Preferences.
        PreferencesPage("preferences, folder windows", 0),
        PreferencesPage("preferences, picture viewer", 1),
        PreferencesPage("preferences, pick-ups", 2),
        PreferencesPage("preferences, advanced", 3),
        // Folders and files.
        Child<WinHisSearchSheet>("go to folder"),
        Made<WinHisSearch>("history search"),
        Child<WinFileNameEdit>("rename"),
        {"rename, a long name",
         [](QWidget* host) -> QWidget* { return new WinFileNameEdit(host); },
         [](QWidget* w) {
             // The heading is put together here, at the time of the look, so it has the wording of
             // the current language around the long file name.
             static_cast<WinFileNameEdit*>(w)->SetHeading(MC::FillMsg(
                 MC::NewNameOf(), QStringLiteral("2024-07-15 Holiday at the lake with the whole family, day three "
                                                 "(edited, final version).jpg")));
         }},
        Made<WinCopyMoveActionCollisionResolver>("copy and move collision"),
        Shared<WinCreateIcon>("custom icon"),
        Made<WinOpenerSelecter>("open with"),
        Made<WinInfoViewer>("file information"),
        Made<WinTaskViewer>("tasks"),
        // Export, conversion, printing, slideshows.
        Made<WinKavioGraphicsExporterSettimgsWithResizer>("export"),
        Made<WinExchangeFormat>("convert format"),
        Made<WinKavioPrinting>("print"),
        Made<WinMivoSlideSetting>("slideshow settings"),
        Made<WinMivoSlideshowController>("slideshow controls"),
        // Picture edits.
        Made<WinFilterCustom>("custom filter"),
        Made<WinPicEdit_HSV>("adjust colour"),
        Made<WinPicEdit_Resizer>("resize"),
        Made<WinPicEdit_Turn>("rotate"),
        Made<WinSelectionSize>("selection size"),
        Shared<WinClipboard>("clipboard"),
        Made<WinCIBloom>("bloom"),
        Made<WinCICHueAdjust>("hue adjust"),
        Made<WinCIColorControls>("colour controls"),
        Made<WinCIColorPosterize>("posterize"),
        Made<WinCICrystallize>("crystallize"),
        Made<WinCIEdgeWork>("edge work"),
        Made<WinCIEdges>("edges"),
        Made<WinCIExposureAdjust>("exposure"),
        Made<WinCIGammaAdjust>("gamma"),
        Made<WinCIGaussianBlur>("gaussian blur"),
        Made<WinCIGloom>("gloom"),
        Made<WinCIKaleidoscope>("kaleidoscope"),
        Made<WinCIMotionBlur>("motion blur"),
        Made<WinCINoiseReduction>("noise reduction"),
        Made<WinCIPixellate>("pixellate"),
        Made<WinCIPointillize>("pointillize"),
        Made<WinCISepiaTone>("sepia"),
        Made<WinCITriangleTile>("triangle tile"),
        Made<WinCIUnsharpMask>("unsharp mask"),
        Made<WinCIZoomBlur>("zoom blur"),
        Made<WinCustomCIHSVAdjust>("HSV adjust"),
        // Scripts and plug-ins.
        Shared<KavioScriptWindow>("scripting window"),
        Shared<KSErrListWindow>("compile errors"),
        Made<KSGraphicsPluginWindow>("plug-in"),
        Made<KSGraphicsPluginSettingEditor>("plug-in settings editor"),
        Child<KSGraphicsPluginCodeEditor>("plug-in code editor"),
        Made<KSGraphicsTestWindow>("script graphics window"),
        Child<KSGraphicsPluginTypeSelector>("plug-in item type"),
        // The renamer: the Japanese interface only.
        {"renamer file list",
         [](QWidget*) -> QWidget* { return new RenamerUI_FileListWindow(); },
         [](QWidget* w) {
             auto* list = static_cast<RenamerUI_FileListWindow*>(w);
             // A script of two lines (the label shows two), and the longest
             // summary of a run.
             list->STScript()->setText(QStringLiteral("[ファイル名]を置換(\"IMG_\",\"写真_\")"
                                                      "[連番(3)]を追加[拡張子]を小文字に"));
             // The window's own function makes the text, so a reworded summary is measured without
             // a change here.
             list->STErr()->setText(RenamerUI_FileListWindow::Summary(3, 128));
         },
         true},
        {"renamer editor, a script in error",
         [](QWidget*) -> QWidget* { return new RenamerUI_Editor(); },
         [](QWidget* w) {
             // Text outside the brackets: the longest of the status line's texts.
             static_cast<RenamerUI_Editor*>(w)->EFScript()->setPlainText(QStringLiteral("写真[ファイル名]"));
         },
         true},
        {"renamer editor, a sound script",
         [](QWidget*) -> QWidget* { return new RenamerUI_Editor(); },
         [](QWidget* w) { static_cast<RenamerUI_Editor*>(w)->EFScript()->setPlainText(QStringLiteral("[ファイル名]")); },
         true},
        {"renamer script library", [](QWidget*) -> QWidget* { return new RenamerUI_ScriptLibWindow(); }, {}, true},
        // The program's own small windows.
        Shared<WinAsk>("input"),
        Shared<WinKavioLog>("developer log"),
        Made<PlanePrefsViewer>("settings document"),
        // Developer tools.
        Shared<WinDebugSandBox>("debug menu"),
        Shared<WinMemChecker>("memory monitor"),
        Shared<WinDebugSandBox_CheckUIBlocking>("UI latency"),
        Shared<WinDebugSandBox_Alias>("bench: aliases"),
        Shared<WinDebugSandBox_Attr>("bench: attributes"),
        Shared<WinDebugSandBox_BallonWindow>("bench: balloons"),
        Shared<WinDebugSandBox_CoreImage>("bench: Core Image"),
        Shared<WinDebugSandBox_HisSearch>("bench: history search"),
        Shared<WinDebugSandBox_NSWindow>("bench: native windows"),
        Shared<WinDebugSandBox_OpenPicture>("bench: open picture"),
        Shared<WinDebugSandBox_Picture>("bench: pictures"),
        Shared<WinDebugSandbox_PicResizer>("bench: resizer"),
        Shared<WinDebugSandBox_Rect>("bench: rectangles"),
        Shared<WinDebugSandBox_Report>("bench: reports"),
        Shared<WinDebugSandBox_SavePanel>("bench: save panels"),
        Shared<WinDebugSandBox_Style>("bench: styles"),
        Shared<WinDebugSandBox_Tween>("bench: tweens"),
        Shared<WinDebugSandBox_Tween2>("bench: tweens 2"),
        Shared<WinDebugSandBox_VerCheck>("bench: version check"),
        Shared<WinDebugSandBox_Work>("bench: background work"),
    };
    return windows;
}

// The window's title and the texts of its shown labels and buttons that
// hold Japanese.
QStringList JapaneseTexts(QWidget* window) {
    // Looks at the title, at labels and at everything derived from QAbstractButton, which takes in
    // check boxes and radio buttons. Texts in line edits, lists and combo boxes are not looked at.
    QStringList found;
    if (test::HasJapanese(window->windowTitle())) found << QStringLiteral("title \"%1\"").arg(window->windowTitle());
    // isVisibleTo asks whether the label would show if the window did, so labels on a hidden page
    // or in a closed section are left out. The search goes through all levels of children.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && test::HasJapanese(label->text())) found << label->text();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window) && test::HasJapanese(button->text())) found << button->text();
    return found;
}

// The parameter is the language code. Each test sets the language itself with a ScopedLanguage
// before it opens a window, so the fixture only provides the preferences and the prompter.
class WindowTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Folders looked up by an earlier test are dropped before the preferences are initialised,
        // so that they are looked up again under this test's home.
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
    }
    // Members are destroyed only after TearDown, so `xdg` is still in force here, and no folder of
    // this test's home stays behind for the next test.
    void TearDown() override { SpFolders::ResetForTesting(); }

    // Being a member, it is set up before SetUp runs, which the first look-up of the folders
    // needs.
    test::ScopedXdgHome xdg;
    // A window that asks something as it closes (the plug-in code editor
    // about its unsaved script) gets Cancel instead of a box nobody answers.
    ModMessage::ScopedPrompter prompter{std::make_shared<ScriptedPrompter>()};
};

// Opens every window of the language in turn, in the state looked at, and
// hands it to `look` before closing it.
void ForEachWindow(const QString& language, const std::function<void(const WindowCase&, QWidget*)>& look) {
    // Parent of the Child windows. It outlives each of them, since every window is deleted inside
    // the loop, and it is never shown itself.
    QWidget host;
    for (const WindowCase& c : Windows()) {
        if (c.japaneseOnly && language != QLatin1String("ja")) continue;
        // Closing may already delete the window. The QPointer then turns null, and the delete
        // further down does nothing instead of deleting twice.
        QPointer<QWidget> window = c.open(&host);
        // A failure leaves this function only: the windows after it are not opened, but the
        // calling test goes on and still reports what it gathered.
        ASSERT_TRUE(window) << c.name;
        // Some windows may show themselves as they are made; the rest are shown here, because
        // sizes are settled only for a shown window.
        if (!window->isVisible()) window->show();
        // Lets the window be laid out before its state is changed, as it would be for a user.
        QApplication::processEvents();
        if (c.state) c.state(window);
        // A second round, since `state` may have changed texts or opened a section. Without it
        // `look` could measure the new text against the old layout.
        QApplication::processEvents();
        look(c, window);
        // Goes through the window's own closing, which may ask a question; the fixture's prompter
        // answers it.
        window->close();
        // Closing may only hide a window or be refused. Deleting makes sure it is gone, so the
        // next case starts with a new one.
        delete window.data();
        // Handles what closing and deleting have posted before the next window opens.
        QApplication::processEvents();
    }
}

TEST_P(WindowTexts, EveryTextFitsItsControl) {
    const QString language = QString::fromLatin1(GetParam());
    test::ScopedLanguage scope(language);
    // Findings are gathered over all windows and checked once at the end, so a single run lists
    // every text to be mended and not just the first.
    QString cut, japanese;
    ForEachWindow(language, [&](const WindowCase& c, QWidget* window) {
        // KAVIO_WINDOW_SHOTS=<folder>: a picture of each window, to look at.
        if (const QString shots = qEnvironmentVariable("KAVIO_WINDOW_SHOTS"); !shots.isEmpty())
            window->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, language, QString::fromLatin1(c.name)));
        // Runs after the state was applied and laid out, so it measures the texts as they then
        // stand. Nothing is added for a window whose texts all fit, which is why an empty string
        // means success.
        cut += test::Describe(QString::fromLatin1(c.name), test::TextsThatDoNotFit(window));
        // Japanese is expected in the Japanese interface, so only the English run looks for it.
        if (language == QLatin1String("en")) {
            for (const QString& text : JapaneseTexts(window))
                japanese += QStringLiteral("%1: \"%2\"\n").arg(QString::fromLatin1(c.name), text);
        }
    });
    // An expectation rather than an assertion, so the list of Japanese texts below is reported
    // even when texts are cut.
    EXPECT_TRUE(cut.isEmpty()) << "texts that do not fit:\n" << cut.toStdString();
    EXPECT_TRUE(japanese.isEmpty()) << "Japanese in the English windows:\n" << japanese.toStdString();
}

// Names, paths, scripts' texts and servers' replies reach labels of every
// kind: every label of every window shows its text as written (plain text,
// no link opened), whatever it holds now; only a picture's label is left.
TEST_P(WindowTexts, EveryLabelShowsItsTextAsWritten) {
    const QString language = QString::fromLatin1(GetParam());
    // Set before any window is made, because the windows are opened within its scope, and put back
    // when the test ends.
    test::ScopedLanguage scope(language);
    // One line for each offending label, for all windows together.
    QString guessing;
    ForEachWindow(language, [&](const WindowCase& c, QWidget* window) {
        // Hidden labels are included here, unlike in the search for Japanese: a label that is not
        // shown now may get a foreign text later.
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) continue;
            // Both conditions count. A QLabel starts as Qt::AutoText, which guesses from the
            // content: a file named "<b>a</b>.jpg" would appear as a bold "a" followed by ".jpg".
            // A label therefore passes only if plain text was set for it, even when it is empty or
            // its present text looks harmless.
            if (label->textFormat() == Qt::PlainText && !label->openExternalLinks()) continue;
            guessing += QStringLiteral("%1: %2 %3 \"%4\"\n")
                            .arg(QString::fromLatin1(c.name), QString::fromLatin1(label->metaObject()->className()),
                                 label->objectName(), label->text());
        }
    });
    // Each line names the window, the label's class, its object name and its text, which is enough
    // to find the label in the code.
    EXPECT_TRUE(guessing.isEmpty()) << "labels that may read their text as markup:\n" << guessing.toStdString();
}

// Each test runs once per language. The renamer's windows are opened in the "ja" run only, so a
// fault in them never shows up under "en".
INSTANTIATE_TEST_SUITE_P(Languages, WindowTexts, ::testing::Values("en", "ja"));

} // namespace
} // namespace kavio
