/*
 * Tries out image save options in a save panel and in an alert. The panel's path runs from the
 * typed file name to a starting image type, then through the user's choices to an image file on
 * disk. The URL accepted last stays in resultURL_, which the other two URL buttons read or drop;
 * until a panel has been accepted they do nothing. The alert is separate and touches none of that
 * state.
 */
#include "devtools/testbench/WinDebugSandBox_SavePanel.h"

#include "devtools/testbench/PlatformBenchSupport.h"
#include "export/types/FileTypeMng.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "picture/edit/PicEditServices.h"
#include "platform/cocoa/ImageKit.h"
#include "platform/cocoa/Panels.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/RuntimeException.h"

#include <QtWidgets/QPushButton>

namespace kavio {

WinDebugSandBox_SavePanel* WinDebugSandBox_SavePanel::Shared() {
    return ImplicitInstance<WinDebugSandBox_SavePanel>::Get();
}
WinDebugSandBox_SavePanel* WinDebugSandBox_SavePanel::Instance() {
    return ImplicitInstance<WinDebugSandBox_SavePanel>::Open();
}

WinDebugSandBox_SavePanel::WinDebugSandBox_SavePanel() {
    platformbench::SetUpBenchWindow(this, MC::DefaultFileName(), 419, 372);
    // Gives each button its caption, object name and place; the height is 20 for all of them. The
    // window is the parent and so deletes them.
    auto button = [this](const QString& caption, const char* name, int x, int y, int w) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 20);
        return b;
    };
    connect(button(QStringLiteral("OpenPanel"), "BOpenSavePanel", 35, 24, 135), &QPushButton::clicked, this,
            [this] { BOpenSavePanel_Action(); });
    connect(button(QStringLiteral("GetUrl"), "BOpenSavePanel1", 35, 56, 135), &QPushButton::clicked, this,
            [this] { BOpenSavePanel1_Action(); });
    connect(button(QStringLiteral("ReleaseUrl"), "BReleaseURL", 188, 56, 135), &QPushButton::clicked, this,
            [this] { BReleaseURL_Action(); });
    tfName_ = new QLineEdit(this);
    tfName_->setObjectName(QStringLiteral("TFName"));
    tfName_->setGeometry(101, 97, 222, 22);
    connect(button(QStringLiteral("Alert with IKSaveOptions"), "PushButton1", 43, 145, 181), &QPushButton::clicked,
            this, [this] { PushButton1_Action(); });
    // Does nothing when clicked.
    button(QStringLiteral("CustomeSaveDialog"), "PushButton2", 43, 246, 152);
}

void WinDebugSandBox_SavePanel::BOpenSavePanel_Action() {
    using namespace CocoaLibMod;
    NSSavePanel panel = NSSavePanel::savePanel();
    // The extension of the typed name picks the type the options start with; the panel itself gets
    // the whole name.
    const QString uti =
        FileTypeMng::GetImgUTIForExtension(BasicFileInfo::FInfo_GetNameExtension(tfName_->text()));
    panel.setNameFieldStringValue(tfName_->text());
    ImageKit::IKSaveOptions options(uti);
    // Must come before runModal, which blocks until the panel closes; the options have to be in
    // the panel while the user can still change them.
    options.addSaveOptionsAccessoryViewToSavePanel(panel);
    // Any answer but OK leaves here, before resultURL_ is touched, so an earlier URL survives a
    // cancel.
    if (panel.runModal() != NSSavePanel::kModalResponseOK) {
        platformbench::ShowBenchMessage(QStringLiteral("Canceled"));
        return;
    }
    platformbench::ShowBenchMessage(QStringLiteral("Selected OK!"));
    const std::optional<NSURL> chosen = panel.URL();
    if (!chosen) throw NilObjectException(QStringLiteral("the save panel gave no URL"));
    // A new shared object replaces the window's old one; whoever took the old one through
    // ResultURL keeps it unchanged. It is set before the writing starts, so the URL stays
    // available even if a later step throws.
    resultURL_ = std::make_shared<NSURL>(*chosen);

    // The type and properties the options hold now that the panel is closed.
    const DictionaryRef properties = options.imageProperties();
    // Uses the type held by the options, not uti from above, since the user may have picked
    // another format in the panel.
    const std::unique_ptr<OSLib::CGImageDestination> destination =
        OSLib::CGImageDestination::CGImageDestinationCreateWithURL(*resultURL_, options.imageUTType());
    if (!destination) throw NilObjectException(QStringLiteral("no image destination for the type \"") +
                                               options.imageUTType() + QStringLiteral("\""));
    if (!properties) throw NilObjectException(QStringLiteral("the save options hold no image properties"));
    const Picture picture = PicEditServices::CopyPicture(PicAbout(), false);
    if (!picture) throw NilObjectException(QStringLiteral("the about picture could not be copied"));
    destination->CGImageDestinationAddImage(picture->Image(), properties);
    // The image added above counts as written only once this succeeds; a failure is raised with
    // the URL and the destination's own error text.
    if (!destination->CGImageDestinationFinalize())
        throw IOException(QStringLiteral("could not write ") + resultURL_->absoluteString() + QStringLiteral(": ") +
                          destination->ErrorString());
}

void WinDebugSandBox_SavePanel::BOpenSavePanel1_Action() {
    if (!resultURL_) return;
    platformbench::ShowBenchMessage(resultURL_->absoluteString());
}

void WinDebugSandBox_SavePanel::BReleaseURL_Action() {
    if (!resultURL_) return;
    // Counted before the reset, so the window's own share is included: 1 when nobody else holds
    // the URL, 2 when one other holder took it.
    platformbench::ShowBenchMessage(QStringLiteral("Retain count = ") + QString::number(resultURL_.use_count()));
    // Drops only the window's share; the URL object itself goes when its last holder lets go.
    resultURL_.reset();
}

void WinDebugSandBox_SavePanel::PushButton1_Action() {
    using namespace CocoaLibMod;
    NSAlert alert(MC::Bench_SaveOptionsTest(), QStringLiteral("OK"),
                  QStringLiteral("Cancel"), QString(), QString());
    // 400 × 180 is only a starting size; the frame is replaced below once the options have put
    // their controls in.
    NSView view(NSRect{0, 0, 400, 180});
    alert.setAccessoryView(view.Widget());
    ImageKit::IKSaveOptions options(QStringLiteral("public.jpeg"));
    options.addSaveOptionsToView(view);
    const std::vector<QWidget*> subviews = view.subviews();
    // With no subview to measure, the view keeps its starting size.
    if (!subviews.empty() && subviews.front()) {
        NSView first(subviews.front(), false);
        // The accessory view takes over the frame of its first subview, before the alert is shown.
        view.setFrame(first.frame());
    }
    // The answer is not read: OK and Cancel both just end the test.
    alert.runModal();
}

} // namespace kavio
