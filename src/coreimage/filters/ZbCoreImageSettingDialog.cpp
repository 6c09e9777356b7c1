#include "coreimage/filters/ZbCoreImageSettingDialog.h"

#include "core/errors/ErrMng.h"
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

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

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
    : QDialog(parent), previewTimer_(new QTimer(this)) {
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    connect(previewTimer_, &QTimer::timeout, this, [this] { UpdatePreview(); });
}

ZbCoreImageSettingDialog::~ZbCoreImageSettingDialog() = default;

ZbCIFilterApplierRef ZbCoreImageSettingDialog::ShowModalWithFilter(const ZbCIFilterRef& filter, const Picture& in,
                                                                   const Picture& out,
                                                                   std::function<void()> previewCallback,
                                                                   bool openPreviewWindow) {
    filterApp_ = std::make_shared<ZbCIFilterApplier>(in, std::vector<ZbCIFilterRef>{filter});
    previewIn_ = in;
    previewOut_ = out;
    previewCb_ = std::move(previewCallback);
    if (!previewOut_ && openPreviewWindow) previewOut_ = OpenPreviewOutput(previewIn_);
    if (previewOut_ && previewIn_ && previewIn_->Width() > 0 && previewIn_->Height() > 0) {
        // The larger quotient: the result covers the preview picture.
        previewScale_ = float(std::max(double(previewOut_->Width()) / double(previewIn_->Width()),
                                       double(previewOut_->Height()) / double(previewIn_->Height())));
    }
    Init(filter);
    isInitted_ = true;
    UpdatePreview();
    setModal(true);
    exec();
    return isOk_ ? filterApp_ : nullptr;
}

void ZbCoreImageSettingDialog::RaiseUpdateFilter() {
    if (filterApp_ && !filterApp_->Filters().empty()) UpdateFilter(filterApp_->Filters().front());
}

void ZbCoreImageSettingDialog::UpdatePreview() {
    if (!isInitted_ || !previewIn_ || !previewOut_ || !filterApp_) return;
    RaiseUpdateFilter();
    // The render draws over what the picture holds: an earlier preview's
    // translucent edges would show through a blur's.
    previewOut_->Image().fill(Qt::transparent);
    std::optional<Picture> result = RenderFromScaledCopy();
    if (!result) result = filterApp_->ExecuteFilter(previewScale_, previewOut_, true);
    if (*result != previewOut_) return;
    if (previewCb_) {
        try {
            previewCb_();
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("ZbCoreImageSettingDialog.UpdatePreview"), e);
        }
    }
    if (previewBox_) previewBox_->RedrawPreview();
}

void ZbCoreImageSettingDialog::RequestPreview() {
    if (!previewTimer_->isActive()) previewTimer_->start();
}

std::optional<Picture> ZbCoreImageSettingDialog::RenderFromScaledCopy() {
    if (!(previewScale_ < 1.0f) || filterApp_->Filters().empty()) return std::nullopt;
    const ZbCIFilterRef copy = ZbCoreImage::PreviewCopy(*filterApp_->Filters().front(), previewScale_);
    if (!copy) return std::nullopt;
    if (!scaledApp_) {
        // The size the full render would have once scaled (a hair of float
        // error is not a pixel more).
        const double scale = previewScale_;
        const QSize size(std::max(1, int(std::ceil(double(previewIn_->Width()) * scale - 1e-3))),
                         std::max(1, int(std::ceil(double(previewIn_->Height()) * scale - 1e-3))));
        scaledIn_ = PictureObject::FromImage(imaging::AreaReduce(previewIn_->Image(), size));
        scaledApp_ = std::make_shared<ZbCIFilterApplier>(scaledIn_, copy);
    } else {
        scaledApp_->Filters() = {copy};
    }
    return scaledApp_->ExecuteFilter(previewOut_, true);
}

Picture ZbCoreImageSettingDialog::OpenPreviewOutput(const Picture& picture) {
    if (!picture) return nullptr;
    previewBox_ = new WinCIFilterPreview(this);
    MivoImgViewEdit* view = previewBox_->SetPicture(picture);
    return view ? view->GetPreviewOut() : nullptr;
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

void ZbCoreImageSettingDialog::closeEvent(QCloseEvent* event) {
    if (previewBox_) {
        previewBox_->close();
        delete previewBox_.data();
    }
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
