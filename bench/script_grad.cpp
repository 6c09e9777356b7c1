// deps: kavio_scripting kavio_core kavio_runtime_script
// The script engine on the Graphics sample's gradient loop (Sub Grad: every
// pixel's red and green set through two assignment-form members) through a
// bench host over a QImage, next to the same loop in plain C++ calling the
// same host members, and through the program's own graphics context on a
// picture (pixels read and written as script colours), in the same run:
// - 4000 x 3000 pixels (12 megapixels, each written twice), the compiled
//   script run again;
// - 200 x 200 pixels with a new engine each time, compiling included, as the
//   plug-in settings dialog's preview runs it on every slider move.
// The counter ns_per_pixel gives the time per pixel.
// Goals: the script within 30 x of the C++ loop; the graphics context within
// 1.5 x of the bench host.
#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"
#include "runtime/script/ScriptEngine.h"
#include "scripting/KSGraphicsContext.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/KavioZBScript.h"
#include "scripting/ScriptingSetup.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

// The members the sample's loop calls, as a graphics context has them: the
// picture's size, and one channel of a pixel set (outside the picture
// ignored). Not inlined, as a context's members in another library are not.
class BenchGraphics : public kavio::Object {
public:
    BenchGraphics(int width, int height) : image_(width, height, QImage::Format_ARGB32_Premultiplied) {
        image_.fill(Qt::black);
        bits_ = image_.bits();
        stride_ = image_.bytesPerLine();
    }
    QString FullTypeName() const override { return QStringLiteral("BenchGraphics"); }

    [[gnu::noinline]] int64_t Width() { return image_.width(); }
    [[gnu::noinline]] int64_t Height() { return image_.height(); }
    [[gnu::noinline]] void SetRofAt(int64_t x, int64_t y, int64_t v) { SetChannel(x, y, 16, v); }
    [[gnu::noinline]] void SetGofAt(int64_t x, int64_t y, int64_t v) { SetChannel(x, y, 8, v); }

    static const kavio::script::HostClass& ScriptClass() {
        using C = BenchGraphics;
        static const auto c = kavio::script::HostClassBuilder<C>(QStringLiteral("BenchGraphics"))
                                  .Method<&C::Width>(QStringLiteral("Width"))
                                  .Method<&C::Height>(QStringLiteral("Height"))
                                  .Assign<&C::SetRofAt>(QStringLiteral("Rof"))
                                  .Assign<&C::SetGofAt>(QStringLiteral("Gof"))
                                  .Build();
        return *c;
    }

    QRgb Pixel(int x, int y) const { return image_.pixel(x, y); }

private:
    void SetChannel(int64_t x, int64_t y, int shift, int64_t v) {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
        auto* pixel = reinterpret_cast<uint32_t*>(bits_ + y * stride_) + x;
        *pixel = (*pixel & ~(0xffu << shift)) | uint32_t(v & 0xff) << shift;
    }

    QImage image_;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
};

// Sub Grad of the scripting window's Graphics sample, and its call.
const QString kGrad = QStringLiteral(
    "Sub Grad()\r"
    "Dim X,Y,W,H as Integer\r"
    "\r"
    "W = Width\r"
    "H = Height\r"
    "For Y = 0 to H - 1\r"
    "  For X = 0 to W - 1\r"
    "\r"
    "    Rof(X,Y) = (X / W) * 255\r"
    "    Gof(X,Y) = (Y / H) * 255\r"
    "\r"
    "  Next\r"
    "Next\r"
    "End Sub\r"
    "Grad");

class BenchEngine : public kavio::ScriptEngine {
public:
    void CompilerError(int, int, const QString&) override { std::abort(); }
    void RuntimeError(int, const kavio::RuntimeException&) override { std::abort(); }
};

std::shared_ptr<BenchGraphics> NewHost(int width, int height) {
    static const bool registered = kavio::script::HostRegistry::Global().Register(BenchGraphics::ScriptClass());
    if (!registered) std::abort();
    return std::make_shared<BenchGraphics>(width, height);
}

void CppGrad(BenchGraphics& host) {
    const int64_t w = host.Width();
    const int64_t h = host.Height();
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            host.SetRofAt(x, y, int64_t(double(x) / double(w) * 255));
            host.SetGofAt(x, y, int64_t(double(y) / double(h) * 255));
        }
    }
}

void Count(benchmark::State& state, int width, int height) {
    const double pixels = double(width) * height;
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Check(const BenchGraphics& host, int width, int height) {
    const QRgb last = host.Pixel(width - 1, height - 1);
    if (qRed(last) != (width - 1) * 255 / width || qGreen(last) != (height - 1) * 255 / height) std::abort();
}

void BM_GradScript(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto host = NewHost(w, h);
    BenchEngine engine;
    engine.SetContext(host);
    engine.SetSource(kGrad);
    engine.Run(); // compiled once
    for (auto _ : state) engine.Run();
    Check(*host, w, h);
    Count(state, w, h);
}

void BM_GradCpp(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto host = NewHost(w, h);
    for (auto _ : state) CppGrad(*host);
    Check(*host, w, h);
    Count(state, w, h);
}

// As the preview does: a new engine, compiled, run once.
void BM_GradScriptPreview(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto host = NewHost(w, h);
    for (auto _ : state) {
        BenchEngine engine;
        engine.SetContext(host);
        engine.SetSource(kGrad);
        engine.Run();
    }
    Check(*host, w, h);
    Count(state, w, h);
}

// The context the runner makes for "Graphics", on a picture.
std::shared_ptr<kavio::KSGraphicsContext> NewContext(const kavio::Picture& picture) {
    kavio::ScriptingSetup::RegisterClasses();
    auto context = std::make_shared<kavio::KSGraphicsContext>();
    context->Constructor(picture);
    return context;
}

void CheckPicture(const kavio::Picture& picture, int width, int height) {
    const QRgb last = picture->Image().pixel(width - 1, height - 1);
    if (qRed(last) != (width - 1) * 255 / width || qGreen(last) != (height - 1) * 255 / height) std::abort();
}

void BM_GradGraphicsContext(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const kavio::Picture picture = kavio::PictureObject::Create(w, h);
    BenchEngine engine;
    engine.SetContext(NewContext(picture));
    engine.SetSource(kGrad);
    engine.Run(); // compiled once
    for (auto _ : state) engine.Run();
    CheckPicture(picture, w, h);
    Count(state, w, h);
}

// The preview's path: a new runner (and context) on the picture, compiled
// and run.
void BM_GradGraphicsPreview(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const kavio::Picture picture = kavio::PictureObject::Create(w, h);
    for (auto _ : state) {
        const kavio::KavioScriptMng::ScopedTargetPicture target(picture);
        kavio::KavioZBScript runner(QStringLiteral("Graphics"));
        runner.SetSource(kGrad);
        runner.Run();
        if (runner.Failed()) std::abort();
    }
    CheckPicture(picture, w, h);
    Count(state, w, h);
}

} // namespace

BENCHMARK(BM_GradGraphicsContext)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GradGraphicsPreview)->Args({200, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradScript)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GradCpp)->Args({4000, 3000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GradScriptPreview)->Args({200, 200})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradCpp)->Args({200, 200})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The runner's reports and the icons want an application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
