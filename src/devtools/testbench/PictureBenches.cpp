/*
 * Connects launcher captions to the picture benches, so that the launcher itself needs no
 * knowledge of their window classes.
 */
#include "devtools/testbench/PictureBenches.h"

#include "devtools/WinDebugSandBox.h"
#include "devtools/testbench/PictureBenchSupport.h"
#include "devtools/testbench/WinDebugSandBox_KFView.h"
#include "devtools/testbench/WinDebugSandBox_OpenPicture.h"
#include "devtools/testbench/WinDebugSandBox_Picture.h"
#include "devtools/testbench/WinDebugSandBox_Rect.h"
#include "devtools/testbench/WinDebugSandbox_PicResizer.h"

namespace kavio::TestBenches {

// Creates no window: each Shared call sits inside its lambda and runs only when the opener is
// called. The captions are lookup keys and must equal the button captions exactly, or the button
// stays disabled.
void InstallPictureBenches() {
    using PictureBench::BringUp;
    WinDebugSandBox::SetOpener(QStringLiteral("Rect"), [] { BringUp(WinDebugSandBox_Rect::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("Picture"), [] { BringUp(WinDebugSandBox_Picture::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("KFView"), [] { BringUp(WinDebugSandBox_KFView::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("PictureResizer"),
                               [] { BringUp(WinDebugSandbox_PicResizer::Shared()); });
    WinDebugSandBox::SetOpener(QStringLiteral("OpenPicture"), [] { BringUp(WinDebugSandBox_OpenPicture::Shared()); });
}

} // namespace kavio::TestBenches
