#include "coreimage/filters/ZbCoreImageSettingDialog.h"

#include "core/errors/ErrMng.h"
#include "core/threads/PreviewWorker.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/PreviewCopy.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PictureFactory.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <utility>

namespace kavio {

using ZbCoreImage::ZbCIFilter;
using ZbCoreImage::ZbCIFilterApplier;
using ZbCoreImage::ZbCIFilterApplierRef;
using ZbCoreImage::ZbCIFilterRef;

namespace {

template <class T>
ZbCoreImageSettingDialog::TableRow Row(const char* dialogClass) {
    return {QString::fromLatin1(T::kFullTypeName),
            [](const ZbCIFilter& f) { return dynamic_cast<const T*>(&f) != nullptr; },
            QString::fromLatin1(dialogClass)};
}

std::map<QString, ZbCoreImageSettingDialog::Factory>& Registry() {
    static std::map<QString, ZbCoreImageSettingDialog::Factory> registry;
    return registry;
}

} // namespace

// The worker's side of a dialog's previews. Made on the main thread before
// the first request; then used by the worker's computations only, one at a
// time.
struct ZbCoreImageSettingDialog::Renderer {
    Picture in;
    float scale = 1;
    QSize outSize;
    uint32_t ground = 0; // previewGround_
    ZbCIFilterApplierRef applier; // over `in`, reduced below a scale of 1

    // The preview copy's result over the input, in a new picture of the
    // output's size over the ground; incomplete once the stop is raised.
    QImage Render(const ZbCIFilterRef& copy, const PreviewStop& stop) {
        if (!applier) {
            applier = std::make_shared<ZbCIFilterApplier>(scale < 1 ? Reduced() : in, copy);
        } else {
            applier->Filters() = {copy};
        }
        const Picture out = PictureObject::CreateWithAlpha(outSize.width(), outSize.height());
        if (ground != 0) out->Image().fill(ground);
        applier->SetCancelFlag(&stop.Flag());
        struct Unset {
            ZbCIFilterApplier& applier;
            ~Unset() { applier.SetCancelFlag(nullptr); }
        } unset{*applier};
        if (scale < 1)
            applier->ExecuteFilter(out, true);
        else
            applier->ExecuteFilter(scale, out, true);
        return out->Image();
    }

    // The input reduced to the size the full render would have once scaled
    // (a hair of float error is not a pixel more).
    Picture Reduced() const {
        const double s = scale;
        const QSize size(std::max(1, int(std::ceil(double(in->Width()) * s - 1e-3))),
                         std::max(1, int(std::ceil(double(in->Height()) * s - 1e-3))));
        return PictureObject::FromImage(imaging::AreaReduce(in->Image(), size));
    }
};

const std::vector<ZbCoreImageSettingDialog::TableRow>& ZbCoreImageSettingDialog::DialogTable() {
    static const std::vector<TableRow> table{
        Row<ZbCIHueAdjust>("WinCICHueAdjust"),
        Row<ZbCICrystallize>("WinCICrystallize"),
        Row<ZbCIColorControls>("WinCIColorControls"),
        Row<ZbCIExposureAdjust>("WinCIExposureAdjust"),
        Row<ZbCIGammaAdjust>("WinCIGammaAdjust"),
        Row<ZbCustomCIHSVAdjust>("WinCustomCIHSVAdjust"),
        Row<ZbCIBloom>("WinCIBloom"),
        Row<ZbCIGloom>("WinCIGloom"),
        Row<ZbCIEdgeWork>("WinCIEdgeWork"),
        Row<ZbCIEdges>("WinCIEdges"),
        Row<ZbCIPixellate>("WinCIPixellate"),
        Row<ZbCIPointillize>("WinCIPointillize"),
        Row<ZbCISepiaTone>("WinCISepiaTone"),
        Row<ZbCIColorPosterize>("WinCIColorPosterize"),
        Row<ZbCIKaleidoscope>("WinCIKaleidoscope"),
        Row<ZbCITriangleTile>("WinCITriangleTile"),
        Row<ZbCIUnsharpMask>("WinCIUnsharpMask"),
        Row<ZbCIGaussianBlur>("WinCIGaussianBlur"),
        Row<ZbCIMotionBlur>("WinCIMotionBlur"),
        Row<ZbCINoiseReduction>("WinCINoiseReduction"),
        Row<ZbCIZoomBlur>("WinCIZoomBlur"),
    };
    return table;
}

void ZbCoreImageSettingDialog::RegisterDialogClass(const QString& dialogClass, Factory factory) {
    if (factory)
        Registry()[dialogClass] = std::move(factory);
    else
        Registry().erase(dialogClass);
}

ZbCoreImageSettingDialog::DialogRef ZbCoreImageSettingDialog::NewDialogForFilter(const ZbCIFilterRef& filter) {
    if (!filter) return nullptr;
    const auto& table = DialogTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const TableRow& r) { return r.matches(*filter); });
    if (row == table.end()) return nullptr;
    const auto found = Registry().find(row->dialogClass);
    if (found == Registry().end()) {
        ErrMng::LogError(QStringLiteral("ZbCoreImageSettingDialog"),
                         QStringLiteral("NewDialogForFilter: no dialog registered as ") + row->dialogClass);
        return nullptr;
    }
    return found->second();
}

ZbCoreImageSettingDialog::ZbCoreImageSettingDialog(QWidget* parent)
    : QDialog(parent), previewTimer_(new QTimer(this)), previewWorker_(std::make_unique<PreviewWorker>()) {
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    connect(previewTimer_, &QTimer::timeout, this, [this] { UpdatePreview(); });
}

// No preview is shown into a dialog that goes, and none runs on.
ZbCoreImageSettingDialog::~ZbCoreImageSettingDialog() { previewWorker_->Close(); }

bool ZbCoreImageSettingDialog::PreviewPending() const {
    return previewTimer_->isActive() || previewWorker_->Busy();
}

ZbCIFilterApplierRef ZbCoreImageSettingDialog::ShowModalWithFilter(const ZbCIFilterRef& filter, const Picture& in,
                                                                   const Picture& out,
                                                                   std::function<void()> previewCallback,
                                                                   bool openPreviewWindow) {
    Begin(filter, out, std::move(previewCallback));
    if (!previewOut_ && openPreviewWindow) previewOut_ = OpenPreviewOutput(in);
    TakeInput(in);
    Init(filter);
    isInitted_ = true;
    UpdatePreview();
    return RunModal();
}

ZbCIFilterApplierRef ZbCoreImageSettingDialog::ShowModalWithFilterWhileReading(const ZbCIFilterRef& filter,
                                                                               const PictureLaterRef& in) {
    if (!in || in->Came()) return ShowModalWithFilter(filter, in ? in->Get() : nullptr, nullptr, nullptr, true);
    Begin(filter, nullptr, nullptr);
    previewBox_ = new WinCIFilterPreview(this);
    StackAbovePreview();
    previewBox_->ShowLoading();
    Init(filter);
    isInitted_ = true;
    in->WhenCame(this, [this](const Picture& picture) {
        // The run is over: the dialog closes its window itself.
        if (!isVisible() || !previewBox_) return;
        MivoImgViewEdit* view = previewBox_->SetPicture(picture);
        if (!view) {
            DropPreviewBox();
            return;
        }
        previewOut_ = view->GetPreviewOut();
        TakeInput(picture);
        UpdatePreview();
    });
    return RunModal();
}

void ZbCoreImageSettingDialog::Begin(const ZbCIFilterRef& filter, const Picture& out,
                                     std::function<void()> previewCallback) {
    filterApp_ = std::make_shared<ZbCIFilterApplier>(nullptr, std::vector<ZbCIFilterRef>{filter});
    // Each run previews its own input on a worker of its own.
    renderer_.reset();
    previewWorker_ = std::make_unique<PreviewWorker>();
    previewIn_ = nullptr;
    previewOut_ = out;
    previewCb_ = std::move(previewCallback);
}

void ZbCoreImageSettingDialog::TakeInput(const Picture& in) {
    if (in) filterApp_->SetInputPicture(in);
    previewIn_ = in;
    if (previewOut_ && previewIn_ && previewIn_->Width() > 0 && previewIn_->Height() > 0) {
        // The larger quotient: the result covers the preview picture.
        previewScale_ = float(std::max(double(previewOut_->Width()) / double(previewIn_->Width()),
                                       double(previewOut_->Height()) / double(previewIn_->Height())));
    }
    previewGround_ = imaging::ShowsTransparency(previewIn_) ? 0xffffffffu : 0u;
    // Until the first preview is ready the picture under it shows.
    if (previewOut_) previewOut_->Image().fill(Qt::transparent);
}

ZbCIFilterApplierRef ZbCoreImageSettingDialog::RunModal() {
    setModal(true);
    exec();
    // No preview after the run: the caller ends the view's.
    previewTimer_->stop();
    previewWorker_->Close();
    return isOk_ ? filterApp_ : nullptr;
}

void ZbCoreImageSettingDialog::RaiseUpdateFilter() {
    if (filterApp_ && !filterApp_->Filters().empty()) UpdateFilter(filterApp_->Filters().front());
}

void ZbCoreImageSettingDialog::UpdatePreview() {
    if (!isInitted_ || !previewIn_ || !previewOut_ || !filterApp_) return;
    RaiseUpdateFilter();
    if (!RequestRender()) RenderHere();
}

void ZbCoreImageSettingDialog::RequestPreview() {
    if (!previewTimer_->isActive()) previewTimer_->start();
}

bool ZbCoreImageSettingDialog::RequestRender() {
    if (filterApp_->Filters().empty()) return false;
    const ZbCIFilterRef copy =
        ZbCoreImage::PreviewCopy(*filterApp_->Filters().front(), std::min(previewScale_, 1.0f));
    if (!copy) return false;
    if (!renderer_) {
        renderer_ = std::make_shared<Renderer>();
        renderer_->in = previewIn_;
        renderer_->scale = previewScale_;
        renderer_->outSize = previewOut_->Image().size();
        renderer_->ground = previewGround_;
    }
    // The show runs only while the worker is open, which ends before the
    // dialog does.
    previewWorker_->Request([this, renderer = renderer_, copy](PreviewStop& stop) -> PreviewWorker::Show {
        QImage pixels = renderer->Render(copy, stop);
        if (stop.Requested()) return nullptr;
        return [this, pixels = std::move(pixels)]() mutable {
            previewOut_->Image() = std::move(pixels);
            PreviewShown();
        };
    });
    return true;
}

void ZbCoreImageSettingDialog::RenderHere() {
    // The render draws over what the picture holds: an earlier preview's
    // translucent edges would show through a blur's.
    previewOut_->Image().fill(previewGround_);
    if (filterApp_->ExecuteFilter(previewScale_, previewOut_, true) == previewOut_) PreviewShown();
}

void ZbCoreImageSettingDialog::PreviewShown() {
    if (previewCb_) {
        try {
            previewCb_();
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("ZbCoreImageSettingDialog.UpdatePreview"), e);
        }
    }
    if (previewBox_) previewBox_->RedrawPreview();
}

Picture ZbCoreImageSettingDialog::OpenPreviewOutput(const Picture& picture) {
    if (!picture) return nullptr;
    previewBox_ = new WinCIFilterPreview(this);
    StackAbovePreview();
    MivoImgViewEdit* view = previewBox_->SetPicture(picture);
    return view ? view->GetPreviewOut() : nullptr;
}

void ZbCoreImageSettingDialog::StackAbovePreview() {
    // A window manager keeps a window above the one it is transient for, and
    // a click raises a window with those above it. Were the preview
    // transient for the dialog, a click on it would bury the modal dialog,
    // and with it the program's only way on. So the preview belongs to the
    // window the dialog belongs to, and the dialog to the preview: the
    // dialog stays above its preview whatever is clicked. Both native
    // windows are made now, before either shows.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    previewBox_->winId();
    if (owner) owner->winId();
    winId();
    previewBox_->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    windowHandle()->setTransientParent(previewBox_->windowHandle());
}

void ZbCoreImageSettingDialog::ChooseCancelButton() {
    const QString caption = MC::Cancel();
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() != caption) continue;
        cancelButton_ = button;
        return;
    }
}

void ZbCoreImageSettingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!cancelButton_) ChooseCancelButton();
}

void ZbCoreImageSettingDialog::DropPreviewBox() {
    if (!previewBox_) return;
    // Back to the window the dialog belongs to.
    if (QWindow* own = windowHandle()) {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        own->setTransientParent(owner ? owner->windowHandle() : nullptr);
    }
    previewBox_->close();
    delete previewBox_.data();
}

void ZbCoreImageSettingDialog::closeEvent(QCloseEvent* event) {
    DropPreviewBox();
    QDialog::closeEvent(event);
}

void ZbCoreImageSettingDialog::hideEvent(QHideEvent* event) {
    // The modal run is over: no preview after it.
    previewTimer_->stop();
    QDialog::hideEvent(event);
}

void ZbCoreImageSettingDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancelButton_) {
        cancelButton_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kavio
