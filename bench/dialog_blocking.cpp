// deps: kavio_coreimage_dialogs kavio_folderview_panels kavio_devtools kavio_scripting_plugins kavio_scripting kavio_folderview_toolbar kavio_folderview_commands kavio_folderview_tabs kavio_viewers kavio_model kavio_widgets kavio_picture_edit kavio_runtime_menus kavio_core kavio_messages kavio_platform kavio_runtime_script
// What a user feels while dragging a slider in a settings window: the
// longest time the main thread kept its event loop waiting, as a
// UIBlockingRecorder ticking every 5 ms records it (goal: at most 100 ms).
// Each window runs its own modal loop, as in the program:
// - every Core Image setting window over the viewer's picture view with the
//   24 MP photo fitted (its preview in the view): each slider in turn is
//   dragged from where it stands to the end of its range in 20 moves 40 ms
//   apart (a hand's 25 moves a second), then the previews settle for 0.5 s;
// - a graphics plug-in's settings window whose preview takes longer as its
//   slider grows (up to about a second a run): the same drag.
// The counter "longest_block_ms" is the figure; the time is the drag's.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "devtools/UIBlockingRecorder.h"
#include "scripting/ScriptingSetup.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"

#include "BenchMain.h"
#include "FilterDialogBench.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kavio;
using namespace kavio::ZbCoreImage;

constexpr int kMoves = 20;
constexpr int kMoveMs = 40;
constexpr int kSettleMs = 500;
constexpr int kRecorderPeriodMs = 5;
constexpr int kRecorderCount = 20000;

// Drags the sliders one after the other while the window's modal loop runs,
// with the recorder ticking; `done` gets the longest block once the last
// drag's previews had their time to settle.
class SliderDrags : public QObject {
public:
    SliderDrags(std::vector<QSlider*> sliders, std::function<void(double)> done)
        : sliders_(std::move(sliders)), done_(std::move(done)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Move(); });
        timer_.setInterval(kMoveMs);
    }
    void Start() {
        recorder_.Start(kRecorderPeriodMs, kRecorderCount);
        timer_.start();
    }

private:
    void Move() {
        if (index_ == sliders_.size()) {
            timer_.stop();
            QTimer::singleShot(kSettleMs, this, [this] {
                recorder_.Stop();
                done_(recorder_.LongestMs());
            });
            return;
        }
        QSlider* slider = sliders_[index_];
        if (move_ == 0) {
            from_ = slider->value();
            slider->setSliderDown(true);
        }
        ++move_;
        slider->setSliderPosition(from_ + int64_t(slider->maximum() - from_) * move_ / kMoves);
        if (move_ == kMoves) {
            slider->setSliderDown(false);
            move_ = 0;
            ++index_;
        }
    }

    std::vector<QSlider*> sliders_;
    std::function<void(double)> done_;
    QTimer timer_;
    UIBlockingRecorder recorder_;
    size_t index_ = 0;
    int move_ = 0;
    int from_ = 0;
};

template <class W, class F>
void BM_DragFilter(benchmark::State& state) {
    bench::FittedView fitted(bench::PhotoOf(24));
    MivoImgViewEdit& view = fitted.view;
    for (auto _ : state) {
        W window;
        double longest = 0;
        QElapsedTimer clock;
        std::unique_ptr<SliderDrags> drags;
        QTimer::singleShot(0, &window, [&] {
            const QList<QSlider*> sliders = window.template findChildren<QSlider*>();
            drags = std::make_unique<SliderDrags>(std::vector<QSlider*>(sliders.begin(), sliders.end()),
                                                  [&](double ms) {
                                                      longest = ms;
                                                      window.hide();
                                                  });
            clock.start();
            drags->Start();
        });
        window.ShowModalWithFilter(std::make_shared<F>(), view.GetPreviewSource(), view.GetPreviewOut(),
                                   [&] { view.OnPreviewUpdate(false); }, false);
        view.OnPreviewEnd();
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["longest_block_ms"] = longest;
    }
}

#define DRAG(W, F) BENCHMARK_TEMPLATE(BM_DragFilter, W, F)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
KAVIO_CORE_IMAGE_DIALOGS(DRAG)

// A plug-in whose preview fills its square Level × 20 times.
void BM_DragPluginPreview(benchmark::State& state) {
    ScriptingSetup::RegisterClasses();
    // A box (a compile or run-time error) is recorded, not shown.
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    for (auto _ : state) {
        KSGraphicsPluginWindow window;
        window.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 10, 0, 255);
        double longest = 0;
        QElapsedTimer clock;
        std::unique_ptr<SliderDrags> drags;
        QTimer::singleShot(0, &window, [&] {
            drags = std::make_unique<SliderDrags>(std::vector<QSlider*>{window.Item_Slider(1)}, [&](double ms) {
                longest = ms;
                window.PushButton2_Action();
            });
            clock.start();
            drags->Start();
        });
        window.InitWithScript(QStringLiteral("Dim i As Integer\r"
                                             "For i = 1 To Level * 20\r"
                                             "ForeColor = RGB(Level, i Mod 256, 0)\r"
                                             "FillRect 0, 0, 200, 200\r"
                                             "Next"),
                              QStringLiteral("slow"), QString(), bench::Photo().photo, FolderItem());
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["longest_block_ms"] = longest;
    }
    if (!prompter->Messages().empty()) state.SkipWithError(qPrintable(prompter->Messages().front().message));
}
BENCHMARK(BM_DragPluginPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
