// The fixture of the folder window's menu pass: the program's real menu bar,
// a front window that serves every command of the bar (so the pass's own
// rules decide), and helpers that preset and read item states.
#pragma once

#include "OfiFixture.h"
#include "app/menus/AppMenuFixture.h"
#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"
#include "runtime/menus/MenuWindow.h"
#include "viewers/KavioViewersMng.h"

#include <QtWidgets/QWidget>

namespace kavio::commands_test {

class MenuStateFixture : public OfiFixture {
protected:
    void SetUp() override {
        OfiFixture::SetUp();
        KavioViewersMng::ResetForTesting();
        ViewerOFIMenuFacts::Forget();
        Menus::SetFrontWindowSource([this] { return front.get(); });
        ServeEverything();
    }
    void TearDown() override {
        ViewerOFIMenuFacts::Forget();
        OfiFixture::TearDown();
    }

    // The front window answers every named item of the bar.
    void ServeEverything() {
        MenuHandlers& handlers = MenuWindow::For(front.get())->Handlers;
        for (MenuItem* item : app.menu.AllItems()) {
            if (!item->Name().isEmpty()) handlers.Add(item->Name(), [] { return true; });
        }
    }
    void ServeNothing() { MenuWindow::For(front.get())->Handlers.Clear(); }

    // Every item of the bar enabled or not, with or without its mark.
    void PresetAll(bool enabled, bool checked = false) {
        for (MenuItem* item : app.menu.AllItems()) {
            item->setEnabled(enabled);
            item->SetChecked(checked);
        }
    }
    static MenuItem& At(const char* name) {
        MenuItem* item = Menus::Item(QString::fromLatin1(name));
        if (!item) throw NilObjectException(QString::fromLatin1(name));
        return *item;
    }
    static MenuItem& At(const char* name, int64_t index) {
        MenuItem* item = Menus::Item(QString::fromLatin1(name), index);
        if (!item) throw NilObjectException(QString::fromLatin1(name));
        return *item;
    }
    static bool On(const char* name) { return At(name).isEnabled(); }
    // The names among these whose enabled state is not `on`.
    static QStringList NotInState(std::initializer_list<const char*> names, bool on) {
        QStringList out;
        for (const char* name : names) {
            if (At(name).isEnabled() != on) out << QString::fromLatin1(name);
        }
        return out;
    }

    // Runs the pass for the controller the way the menu framework does not:
    // directly, so that only its own changes show.
    static void Pass(const ViewerInterfaceRef& viewer) { OFI::ViewerOFI_SetMenu(viewer); }

    test::AppMenu app;
    std::unique_ptr<QWidget> front = std::make_unique<QWidget>();
};

// The items every selection-dependent rule addresses, by the rule's kind.
inline constexpr std::initializer_list<const char*> kNeedSelection = {
    "FileOpen", "FileDuplicate", "FileAddtoFavorite", "FileQuickLook", "FileTrash", "FileExportPic",
    "EditCopy", "EditSelectNone", "OptionRenamer", "MOptionOpenWith"};
inline constexpr std::initializer_list<const char*> kPictureMenu = {
    "MPicRefH", "MPicRefV", "MPicResize", "MPicRotateWithAngle", "MPicTurnL", "MPicTurnR", "MPicCICrystallize",
    "MPicCIBloom", "MPicCIColorControls", "MPicCIEdges", "MPicCIExposureAdjust", "MPicCIGammaAdjust",
    "MPicCIGaussianBlur", "MPicCIGloom", "MPicCIKaleidoscope", "MPicCIMotionBlur", "MPicCINoiseReduction",
    "MPicCIPixellate", "MPicCIPointillize", "MPicCIUnsharpMask", "MPicCIZoomBlur", "MPicCustomCIHSVAdjust",
    "MPicColorHSV", "MPicFilterEdit"};
inline constexpr std::initializer_list<const char*> kSortItems = {
    "ViewSort", "ViewSortCDate", "ViewSortExt", "ViewSortLabel", "ViewSortModfDate", "ViewSortName", "ViewSortSize",
    "ViewSortRnd"};

} // namespace kavio::commands_test
