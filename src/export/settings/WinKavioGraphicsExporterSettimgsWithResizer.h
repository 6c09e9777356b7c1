// WinKavioGraphicsExporterSettimgsWithResizer: the settings dialog of one
// picture writer: output format, JPEG quality and an optional maximum size,
// beside two views of a sample picture: the part shown unchanged (PVOrg) and
// the same part encoded with the current settings and decoded again
// (PVComp); below them an estimate of the size of the whole sample's file.
//
// The dialog never touches the caller's writer while it is open: it edits a
// working copy made from the writer's settings string, and OK alone copies
// format, quality, maximum size and the limit switch back. The writer's two
// dialog flags decide whether the format can be changed
// (IsFormatChangableInSettingsDialog) and whether the size controls show
// (IsSizeChangableInSettingsDialog; without them the quality row moves up
// beside the format and the window is 36 pixels lower). The quality shown
// before the user touches the slider is the one a run writes, after OK as
// after Cancel: a writer at the encoder's default (-1) shows that default
// (KavioGraphicsExporter::QualityWritten); a format without a quality shows
// "-".
//
// Encodes are made and read back in memory: the dialog asks no disk
// anything (one that does not answer would hold it). The estimate encodes the sample whole up to 90,000 pixels, else
// a 192 x 192 sample of random 8 x 8 blocks (the random source is seedable),
// made again only when the size limit changes.
//
// A sample still being read (PictureLater) leaves the original's view empty
// under "Loading..." and the size estimate hidden; the controls, OK and
// Cancel answer meanwhile, and the views and the estimate are made when the
// sample comes. One that comes after the dialog closed is dropped.
//
// A writer that carries a note (KavioGraphicsExporter::SettingsNote) has it
// shown below the two views, in two lines of room the window grows by.
//
// Main thread only; one dialog serves one request (RequestSettings makes
// it). Errors of the writer while the dialog is filled reach the caller; a
// preview that cannot be decoded is logged and the old one stays.
#pragma once

#include "export/settings/KavioGraphicsSettingBase.h"
#include "runtime/Picture.h"
#include "runtime/PictureLater.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>
#include <random>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kavio {

class KavioGraphicsExporter;
class MivoImgView;

class WinKavioGraphicsExporterSettimgsWithResizer : public QDialog, public KavioGraphicsSettingBase {
public:
    explicit WinKavioGraphicsExporterSettimgsWithResizer(QWidget* parent = nullptr);
    ~WinKavioGraphicsExporterSettimgsWithResizer() override;

    // The writer's entry: a new dialog for the writer, within the window
    // when one is given; true when confirmed. Installed as the writer's
    // settings requester at start-up.
    static bool RequestSettings(KavioGraphicsExporter& exporter, const PictureLaterRef& sample, QWidget* parent);

    // KavioGraphicsSettingBase.
    bool ShowModal(const PictureLaterRef& sample, KavioGraphicsExporter& exporter) override;
    bool ShowModalWithIn(QWidget* parent, const PictureLaterRef& sample, KavioGraphicsExporter& exporter) override;
    bool ShowModalWithin(QWidget* parent, const PictureLaterRef& sample, KavioGraphicsExporter& exporter) {
        return ShowModalWithIn(parent, sample, exporter);
    }

    // Fills the dialog from the writer (kept by reference until the dialog
    // closes); the sample may be nil, or still coming.
    void Init(const Picture& sample, KavioGraphicsExporter& exporter);
    void InitWhileReading(const PictureLaterRef& sample, KavioGraphicsExporter& exporter);
    void UpdatePreview();

    // The random source of the block sample (tests seed it).
    void SetRandomSeed(uint64_t seed) { random_.seed(seed); }

    // The sample the estimate is computed from: the picture itself up to
    // 90,000 pixels, else 192 x 192 pixels of random 8 x 8 blocks of it; nil
    // for no picture, a scale of 0 or less, or a picture that cannot be made.
    Picture CreateCompSamplePicture(const Picture& picture, double scale);
    // The estimate in bytes for a picture of `pixels` pixels whose sample of
    // `samplePixels` pixels encoded to `sampleBytes` bytes.
    static int64_t EstimateBytes(int64_t pixels, int64_t samplePixels, int64_t sampleBytes);
    // The estimate as the label shows it: "-" for 1024 bytes or less (a
    // negative estimate included), else the size text ("201KB").
    static QString EstimateText(int64_t bytes);

    bool IsOkSelected() const { return isOkSelected_; }
    // The working copy; nullptr before Init.
    const KavioGraphicsExporter* Exporter() const { return exporter_.get(); }
    const Picture& CompSample() const { return compSample_; }

    // ---- controls
    QComboBox* PMFormat() const { return pmFormat_; }
    QLabel* LbFormat() const { return lbFormat_; }
    QLabel* LbQuality() const { return lbQuality_; }
    QSlider* SlQuality() const { return slQuality_; }
    QLabel* LbQualityValue() const { return lbQualityValue_; }
    QLineEdit* TFMaxSizePx() const { return tfMaxSizePx_; }
    QLabel* LbSizePx() const { return lbSizePx_; }
    QCheckBox* CBMaxSize() const { return cbMaxSize_; }
    QWidget* PlBottomCont() const { return plBottomCont_; }
    QLabel* LbSize() const { return lbSize_; }
    // The writer's note (what the command does with the files); hidden
    // without one.
    QLabel* LbNote() const { return lbNote_; }
    // "Loading..." over the original's view while the sample is coming.
    QLabel* LbLoading() const { return lbLoading_; }
    QPushButton* PBCancel() const { return pbCancel_; }
    QPushButton* PBOK() const { return pbOK_; }
    QLabel* Label4() const { return label4_; }
    QLabel* Label5() const { return label5_; }
    MivoImgView* PVOrg() const { return pvOrg_; }
    MivoImgView* PVComp() const { return pvComp_; }

    // ---- handlers (the controls' signals run them)
    void PMFormat_Change();
    void SlQuality_ValueChanged();
    void TFMaxSizePx_TextChange();
    void CBMaxSize_Action();
    void PBCancel_Action();
    void PBOK_Action();
    void PVOrg_ScrollChanged();
    void PVComp_Open();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void InitLayout(bool formatChangeable, bool sizeChangeable);
    // Shows the note above the size estimate, the window taller by its room.
    void ShowNote(const QString& note);
    // The sample came (nil: none): the original's view, the preview, the
    // estimate.
    void ShowSample(const Picture& sample);
    // The picture encoded through the working copy (no size reduction), in
    // memory; empty when the encoder gave nothing.
    QByteArray Encode(const Picture& picture) const;
    void PlaceButtons();

    QComboBox* pmFormat_ = nullptr;
    QLabel* lbFormat_ = nullptr;
    QLabel* lbQuality_ = nullptr;
    QSlider* slQuality_ = nullptr;
    QLabel* lbQualityValue_ = nullptr;
    QLineEdit* tfMaxSizePx_ = nullptr;
    QLabel* lbSizePx_ = nullptr;
    QCheckBox* cbMaxSize_ = nullptr;
    QWidget* plBottomCont_ = nullptr;
    QLabel* lbSize_ = nullptr;
    QLabel* lbNote_ = nullptr;
    QLabel* lbLoading_ = nullptr;
    QPushButton* pbCancel_ = nullptr;
    QPushButton* pbOK_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    MivoImgView* pvOrg_ = nullptr;
    MivoImgView* pvComp_ = nullptr;

    KavioGraphicsExporter* orgExporter_ = nullptr;
    std::unique_ptr<KavioGraphicsExporter> exporter_;
    bool isOkSelected_ = false;
    Picture compSample_;
    std::mt19937_64 random_;
};

} // namespace kavio
