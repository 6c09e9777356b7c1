/*
 * Paints samples of style packages so that a loaded theme can be judged by eye. Selecting a folder
 * loads its style document into KavioStyleMng, and the Paint button then asks the canvases to
 * redraw. Each canvas calls back into PaintForPkg with its package path, directly or, for the tab
 * canvas, through ViewTab_Paint, which layers several packages. The drawing objects are made on
 * first use and kept by path in SGDic for later paints.
 */
#include "devtools/testbench/WinDebugSandBox_Style.h"

#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"
#include "runtime/SelectFolderDialog.h"
#include "style/KavioStyleMng.h"

namespace kavio {

WinDebugSandBox_Style* WinDebugSandBox_Style::Shared() { return ImplicitInstance<WinDebugSandBox_Style>::Get(); }
WinDebugSandBox_Style* WinDebugSandBox_Style::Instance() { return ImplicitInstance<WinDebugSandBox_Style>::Open(); }

WinDebugSandBox_Style::WinDebugSandBox_Style() {
    platformbench::SetUpBenchWindow(this, QStringLiteral("Test for KavioStyle"), 377, 466);
    auto* open = new QPushButton(QStringLiteral("Select"), this);
    open->setObjectName(QStringLiteral("PBOpenStyle"));
    open->setGeometry(20, 14, 80, 20);
    connect(open, &QPushButton::clicked, this, [this] { PBOpenStyle_Action(); });
    stStyleName_ = PlainText::NewLabel(QStringLiteral("(none)"), this);
    stStyleName_->setObjectName(QStringLiteral("STStyleName"));
    stStyleName_->setGeometry(111, 17, 158, 20);
    auto* paint = new QPushButton(QStringLiteral("Paint"), this);
    paint->setObjectName(QStringLiteral("PBPaint"));
    paint->setGeometry(266, 41, 80, 20);
    connect(paint, &QPushButton::clicked, this, [this] { PBPaint_Action(); });

    // Makes a canvas painter for one package. The path is captured by value as p, so the returned
    // function does not depend on this lambda's argument when a paint comes much later.
    auto package = [this](const char* path) {
        const QString p = QString::fromLatin1(path);
        return [this, p](QPainter& g, int w, int h) { PaintForPkg(p, g, w, h); };
    };
    AddCanvas(QStringLiteral("app"), QStringLiteral("ViewApp"), 32, 92, 147, 62)->SetPainter(package("app"));
    AddCanvas(QStringLiteral("tool"), QStringLiteral("ViewTool"), 199, 92, 147, 62)
        ->SetPainter(package("app.folderView.tool"));
    AddCanvas(QStringLiteral("tab"), QStringLiteral("ViewTab"), 32, 185, 314, 62)
        ->SetPainter([this](QPainter& g, int w, int h) { ViewTab_Paint(g, w, h); });
    AddCanvas(QStringLiteral("dir"), QStringLiteral("ViewDir"), 32, 278, 147, 62)
        ->SetPainter(package("app.folderView.dirList"));
    AddCanvas(QStringLiteral("panel"), QStringLiteral("ViewPanel"), 199, 278, 147, 155)
        ->SetPainter(package("app.folderView.panel"));
    AddCanvas(QStringLiteral("preview"), QStringLiteral("ViewPreview"), 32, 371, 147, 62)
        ->SetPainter(package("app.folderView.preview"));
}

platformbench::BenchCanvas* WinDebugSandBox_Style::AddCanvas(const QString& caption, const QString& name, int left,
                                                             int top, int width, int height) {
    auto* label = PlainText::NewLabel(caption, this);
    // The caption sits just above its canvas: for a canvas at top 92 it starts at 73.
    label->setGeometry(left, top - 19, 76, 20);
    auto* canvas = new platformbench::BenchCanvas(this);
    canvas->setObjectName(name);
    canvas->setGeometry(left, top, width, height);
    // Registered under the object name, which is the key Canvas looks up; a second canvas of the
    // same name would take the first one's place in the map.
    canvases_[name] = canvas;
    return canvas;
}

platformbench::BenchCanvas* WinDebugSandBox_Style::Canvas(const QString& name) const {
    auto it = canvases_.find(name);
    // An unknown name gives null.
    return it == canvases_.end() ? nullptr : it->second;
}

void WinDebugSandBox_Style::PBOpenStyle_Action() {
    SelectFolderDialog dialog;
    const FolderItem folder = dialog.ShowModal();
    // No folder chosen: the current style and the shown name stay as they are.
    if (folder.IsNull()) return;
    const FolderItem doc = folder.Child(QStringLiteral("style.ppref"));
    if (doc.IsNull() || !doc.Exists()) {
        platformbench::ShowBenchMessage(MC::Bench_NoStylePpref());
        return;
    }
    // The message appears only if loading succeeded, but the name below is read again either way,
    // so the label shows what the manager holds now. The canvases are not asked to repaint here;
    // that is left to the Paint button.
    if (KavioStyleMng::LoadStyle(doc)) platformbench::ShowBenchMessage(MC::Bench_StyleChanged());
    const QString name = KavioStyleMng::GetStyleName();
    stStyleName_->setText(name.isEmpty() ? QStringLiteral("(none)") : name);
}

void WinDebugSandBox_Style::PBPaint_Action() {
    // These names must match the ones given to AddCanvas in the constructor, because the looked-up
    // canvas is used without a null test.
    for (const char* name : {"ViewApp", "ViewTool", "ViewTab", "ViewDir", "ViewPreview", "ViewPanel"})
        Canvas(QString::fromLatin1(name))->update();
}

void WinDebugSandBox_Style::PaintForPkg(const QString& packagePath, QPainter& g, int width, int height) {
    if (!SGDic) SGDic.emplace();
    // Looking up a new path inserts an empty slot, and the next line fills it through the
    // reference. Each path is therefore built once; after all six canvases have painted, the map
    // holds nine entries, four of them from the tab canvas.
    std::unique_ptr<KavioStyleGraphics>& slot = (*SGDic)[packagePath];
    if (!slot) slot = std::make_unique<KavioStyleGraphics>(packagePath);
    KavioStyleGraphics& s = *slot;
    // Clears what the last paint left, so that a fill which does not cover everything shows the
    // background and not old pixels.
    g.eraseRect(0, 0, width, height);
    s.FillRect(g, 0, 0, width, height);
    s.DrawRect(g, 0, 0, width, height);
    s.DrawLine(g, 0, 0, width, height);
    // Starting at 10 with a width reduced by 20 leaves 10 pixels on either side: 127 for a canvas
    // 147 wide.
    s.DrawString(g, packagePath, 10, 20, width - 20, true);
}

void WinDebugSandBox_Style::ViewTab_Paint(QPainter& g, int width, int height) {
    PaintForPkg(QStringLiteral("app.folderView.tab"), g, width, height);
    // A clip: the painter moved to the rectangle's corner and limited to it,
    // the rectangle's size standing for the surface's.
    auto clip = [&](const QString& path, int x, int y, int w, int h) {
        // Save and restore keep the move and the clip from adding up from one call to the next.
        g.save();
        // The move comes first, so the clip below starts at (0, 0) in the shifted coordinates.
        g.translate(x, y);
        g.setClipRect(0, 0, w, h, Qt::IntersectClip);
        PaintForPkg(path, g, w, h);
        g.restore();
    };
    // Drawn over the background package painted above. On a canvas 62 high the tabs start at y =
    // 39 and end at 59, where the 3-pixel bar begins; the active tab covers x 20 to 140 and the
    // inactive one starts at 141.
    clip(QStringLiteral("app.folderView.tab.active"), 20, height - 23, 120, 20);
    clip(QStringLiteral("app.folderView.tab.inactive"), 141, height - 23, 120, 20);
    clip(QStringLiteral("app.folderView.tab.bar"), 20, height - 3, width, 3);
}

} // namespace kavio
