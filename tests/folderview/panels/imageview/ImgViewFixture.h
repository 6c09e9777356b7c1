// Fixture of the picture view tests: a view with scripted keys, mouse and
// backing scale factor, counters of its events, solid test pictures, and
// mouse events sent as the window system would.
#pragma once

#include "core/input/KeyState.h"
#include "core/input/MouseState.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "runtime/Picture.h"
#include "support/CoordinatesPrint.h"
#include "support/Pixels.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>

namespace kavio::test {

// The view with its protected parts open to the tests, its repaint requests
// counted, and a copy maker that can be told to fail.
class TestView : public MivoImgView {
public:
    using MivoImgView::BackgroundArea;
    using MivoImgView::ImageArea;
    using MivoImgView::ImageSourceArea;
    using MivoImgView::ImageSourceRect;
    using MivoImgView::SelSizeArea;
    using MivoImgView::UpdateGrid;

    enum class CopyFailure { kNone, kNullImage, kThrows };

    void Redraw() override {
        ++redraws;
        MivoImgView::Redraw();
    }
    bool Event_MouseDown(int64_t x, int64_t y) override {
        lastPress = MivoImgView::Event_MouseDown(x, y);
        return *lastPress;
    }

    int redraws = 0;
    std::optional<bool> lastPress;
    CopyFailure copyFailure = CopyFailure::kNone;

protected:
    QImage ScaleForCopy(const QImage& source, int width, int height) const override {
        if (copyFailure == CopyFailure::kNullImage) return {};
        if (copyFailure == CopyFailure::kThrows) throw std::bad_alloc();
        return MivoImgView::ScaleForCopy(source, width, height);
    }
};

// The colour of the tests' plain pictures.
inline const QColor kPictureGrey(200, 200, 200);

// Public: the table rows of the tests drive it from outside.
class ImgViewFixture : public ::testing::Test {
public:
    void SetUp() override { Fresh(); }

    // A new view: keys, mouse and backing scale scripted, events counted.
    void Fresh() {
        view = std::make_unique<TestView>();
        view->SetKeyState(keys);
        view->SetMouseState(mouse);
        view->SetBackingScaleSource([this] { return ratio; });
        scaleChanged = scrollChanged = selChanged = paints = 0;
        QObject::connect(view.get(), &MivoImgView::ScaleChanged, [this] { ++scaleChanged; });
        QObject::connect(view.get(), &MivoImgView::ScrollChanged, [this] { ++scrollChanged; });
        QObject::connect(view.get(), &MivoImgView::SelChanged, [this] { ++selChanged; });
        QObject::connect(view.get(), &MivoImgView::Paint, [this](QPainter&) { ++paints; });
    }

    // The view at vw x vh showing a solid w x h picture (none for w = 0) at
    // the zoom; counters reset.
    void Show(int vw, int vh, int w, int h, double zoom = 1.0) {
        view->resize(vw, vh);
        if (w > 0) view->SetImage(OpaquePicture(w, h, kPictureGrey));
        view->SetResizeScale(zoom);
        ResetCounts();
    }

    void ResetCounts() {
        scaleChanged = scrollChanged = selChanged = paints = 0;
        view->redraws = 0;
    }

    // Mouse events as the window system sends them, the left button held
    // from press to release.
    void Press(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, m);
    }
    void Drag(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton, m);
    }
    void Release(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, m);
    }
    void Click(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Press(x, y, m);
        Release(x, y, m);
    }
    void Move(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Send(QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton, m);
    }

    std::shared_ptr<ScriptedKeyState> keys = std::make_shared<ScriptedKeyState>();
    std::shared_ptr<ScriptedMouseState> mouse = std::make_shared<ScriptedMouseState>();
    double ratio = 1.0;
    std::unique_ptr<TestView> view;
    int scaleChanged = 0, scrollChanged = 0, selChanged = 0, paints = 0;

private:
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers m) {
        const QPointF local(x, y);
        QMouseEvent event(type, local, view->mapToGlobal(local), button, buttons, m);
        QApplication::sendEvent(view.get(), &event);
    }
};

} // namespace kavio::test
