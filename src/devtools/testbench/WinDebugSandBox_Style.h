// WinDebugSandBox_Style: loads a theme folder's style document and paints
// nine style packages of the folder window on six canvases (fill, outline,
// diagonal and the package path), so that a theme's settings can be
// compared side by side. One window at a time (Shared).
#pragma once

#include "devtools/testbench/PlatformBenchSupport.h"
#include "style/KavioStyleGraphics.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <map>
#include <memory>
#include <optional>

namespace kavio {

class WinDebugSandBox_Style : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Style* Shared();
    static WinDebugSandBox_Style* Instance();

    WinDebugSandBox_Style();

    // "Select": a theme folder's "style.ppref" made the current style.
    void PBOpenStyle_Action();
    // "Paint": the six canvases repainted.
    void PBPaint_Action();

    // One package painted over a surface of that size: cleared, filled,
    // outlined, a diagonal, the path written at (10, 20).
    void PaintForPkg(const QString& packagePath, QPainter& g, int width, int height);

    QLabel* STStyleName() const { return stStyleName_; }
    platformbench::BenchCanvas* Canvas(const QString& name) const;
    // The drawing objects made so far (none before the first paint).
    int StyleGraphicsCount() const { return SGDic ? int(SGDic->size()) : 0; }

private:
    platformbench::BenchCanvas* AddCanvas(const QString& caption, const QString& name, int left, int top,
                                          int width, int height);
    void ViewTab_Paint(QPainter& g, int width, int height);

    QLabel* stStyleName_ = nullptr;
    std::map<QString, platformbench::BenchCanvas*> canvases_;
    std::optional<std::map<QString, std::unique_ptr<KavioStyleGraphics>>> SGDic;
};

} // namespace kavio
