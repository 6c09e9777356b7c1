// The preferences window's tests: private settings folders, the modules at
// their first-start values, a recording version check and prompter, and a
// round trip of every module through kavio5.pref.
#pragma once

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickupMng.h"
#include "prefs/VerCheckAccess.h"
#include "prefs/WinAppPref.h"
#include "support/TestSupport.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace kavio::test {

// The version check as the window sees it.
struct FakeVerCheck {
    // Days between automatic checks. Clearing the window's check box stores 0 here, and ticking it
    // again stores the interval still shown in the field, such as 7.
    int64_t interval = 7;
    // Seconds since 1904 on the local wall clock; 0 means no check has been made yet.
    double lastCheck = 0;
    // The two flags of each check asked for, in call order; a click on the check-now button adds
    // {true, true}.
    std::vector<std::pair<bool, bool>> checks;
};

class AppPrefTest : public ::testing::Test {
protected:
    // The prompter and the version check are in place before a test can open the window, so
    // notices raised while it opens are recorded too.
    void SetUp() override {
        MC::SetLanguage("ja");
        KavioFileView::RegisterFactory();
        prompter = std::make_shared<ScriptedPrompter>();
        scope = std::make_unique<ModMessage::ScopedPrompter>(prompter);
        InstallVerCheck();
        FirstStart();
    }
    // The window goes first, while the version check and prompter it may use are still installed.
    // Install({}) then drops the callbacks, which hold this fixture's address and must not outlive
    // it.
    void TearDown() override {
        CloseWindow();
        VerCheckAccess::Install({});
        scope.reset();
    }

    // The callbacks capture the fixture, not a copy of ver, so a value a test sets after the
    // window has opened is what the next call reads.
    void InstallVerCheck() {
        VerCheckAccess::Install({[this] { return ver.interval; }, [this](int64_t days) { ver.interval = days; },
                                 [this] { return ver.lastCheck; },
                                 [this](bool a, bool b) { ver.checks.emplace_back(a, b); }});
    }

    // Every module as a first start leaves it: an empty kavio5.pref read.
    void FirstStart() {
        // The store is read before the modules are set up, the same order SaveAndReload keeps.
        AppPref::InitAppPref();
        KavioFolderMng::SetLoaderType(QString());
        KavioFolderMng::ReadPreviewSettings(nullptr);
        KavioFolderMng::InitKavioFolderMng();
        FolderViewerMng::ResetForTesting();
        FolderViewerMng::InitFolderViewerMng(false);
        PictureViewerSettings::ResetForTesting();
        PictureViewerSettings::InitPictureViewerSettings();
        KavioPickupMng::InitKavioPickupMng();
        ver = FakeVerCheck{};
    }

    // Saves every module into kavio5.pref, puts what is in memory back to
    // first-start values and reads the file into a fresh store.
    void SaveAndReload() {
        FolderViewerMng::SaveFolderViewerMng();
        KavioFolderMng::SaveKavioFolderMng();
        PictureViewerSettings::SavePictureViewerSettings();
        KavioPickupMng::SaveKavioPickupMng();
        // SaveAppPref writes the file, so it must follow the four module saves. On failure the
        // assertion leaves only this helper: the reload is skipped, but the calling test runs on.
        ASSERT_TRUE(AppPref::SaveAppPref());
        KavioFolderMng::SetLoaderType(QString());
        KavioFolderMng::ReadPreviewSettings(nullptr);
        FolderViewerMng::ResetForTesting();
        PictureViewerSettings::ResetForTesting();
        // The pickup values are put back by hand to 7, 0 and false. Without this, a value that
        // never reached the file would still be in memory and pass as reloaded.
        KavioPickupMng::SetAutoSavingTerms(7);
        KavioPickupMng::SetOldPickupRemovingMethod(0);
        KavioPickupMng::SetIsEnablePickupItemDragging(false);
        AppPref::InitAppPref();
        KavioFolderMng::InitKavioFolderMng();
        FolderViewerMng::InitFolderViewerMng(false);
        PictureViewerSettings::InitPictureViewerSettings();
        KavioPickupMng::InitKavioPickupMng();
    }

    WinAppPref* Open() { return WinAppPref::Shared(); }
    // Does nothing when no window exists. Closing leaves the deletion as a posted event, so it is
    // delivered here; otherwise the next Open could still find the old window.
    void CloseWindow() {
        if (WinAppPref* w = WinAppPref::Instance()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Pointers to the old window and its controls are dead afterwards; use the returned one.
    WinAppPref* Reopen() {
        CloseWindow();
        return Open();
    }

    // Every setting the window touches, as text, for before/after checks.
    static QStringList Snapshot() {
        namespace F = FolderViewerMng;
        namespace K = KavioFolderMng;
        namespace P = PictureViewerSettings;
        namespace U = KavioPickupMng;
        auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
        auto n = [](int64_t v) { return QString::number(v); };
        // The entries carry no names, so a mismatch is traced by its position. A setting missing
        // from this list could change without the before/after checks noticing.
        return {F::ViewerMng_HomeFolder().NativePath(), K::LoaderType(), b(F::ShouldUseSingleViewOnOpen()),
                b(F::ShouldLoadPreviewFolder()), b(F::ShouldSkipViewNonImgThumb()), b(F::ShouldUseSpringFolder()),
                b(F::ShouldSaveViewerStates()), b(P::ShouldUseTab()), n(P::MaxTabCountPerWindow()), n(P::TabSize()),
                b(P::ShouldHidePanelWhenTabCountIs1()), n(P::MaxUndoCount()), n(U::AutoSavingTerms()),
                n(U::OldPickupRemovingMethod()), b(U::IsEnablePickupItemDragging()),
                b(P::ShouldUseDefaultOpenAsPicture()), b(K::LoadPreviewWithGCD()), n(K::LoadPreviewWithGCDMinSize()),
                n(K::LoadPreviewWithGCDMaxThread()), b(P::ShouldEnableEdit()), b(P::ShouldEnableOverWriteExifPhoto()),
                b(P::ShouldModifyExif()), b(P::ShouldUseMultiThread()), b(F::ShouldLoadPDF()),
                n(F::OpeningAnimationType()), b(F::ShouldCreatePreviewResource()),
                b(F::ShouldLoadPreviewFromDataFork()), n(K::PICTResourcePreviewSize())};
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ScopedXdgHome xdg;
    FakeVerCheck ver;
    std::shared_ptr<ScriptedPrompter> prompter;
    // Held by pointer so that SetUp can begin the scope and TearDown can end it before the members
    // are destroyed.
    std::unique_ptr<ModMessage::ScopedPrompter> scope;
};

} // namespace kavio::test
