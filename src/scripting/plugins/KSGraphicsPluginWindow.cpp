/*
 * Turns rows of settings controls into lines of script and shows what the plug-in's script draws
 * with the current values. Rows are added before InitWithScript, which blocks; a row puts its name
 * and its control at the same index of two lists, and CreateParamStr builds the parameter lines
 * from these pairs. A changed control leads to UpdatePreview, which gives the preview worker the
 * full script text and the start picture, and the outcome returns as a closure that fills the
 * canvas. Once a button has ended the modal run the worker is closed, and GetScript reads the
 * final values from the controls.
 */
#include "scripting/plugins/KSGraphicsPluginWindow.h"

#include "core/errors/ModMessage.h"
#include "core/threads/PreviewWorker.h"
#include "folderview/tabs/ColorWell.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "runtime/Graphics.h"
#include "runtime/OpenDialog.h"
#include "runtime/PlainText.h"
#include "runtime/script/RunErrors.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/KavioZBScript.h"
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <atomic>

namespace kavio {

namespace {

// Captions span x 232 to 312, so value controls begin 12 points to their right.
constexpr int kPluginValueLeft = 324;
// Row heights cover the tallest stack of controls in the row plus a gap: a slider's number label
// ends 40 points below the row's top, and a file row's button ends at 44. Moving those controls
// down means raising these values too.
constexpr int kPluginRowSlider = 45;
constexpr int kPluginRowField = 36;
constexpr int kPluginRowFile = 46;

QFont PluginSystemFont(int points) {
    QFont font;
    font.setPointSize(points);
    return font;
}

// The script literal of a text: quotes doubled, line breaks joined in.
QString PluginLiteral(const QString& text) {
    // Example: the text a"b becomes "a""b", and a and b parted by a carriage return become "a" +
    // Chr(13) + "b". A CR LF pair gives two joins, and an empty text gives an empty literal.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            out += QStringLiteral("\"\"");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\" + Chr(13) + \"");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\" + Chr(10) + \"");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The preview's runner: an interrupt asked for through Stop (the run is
// superseded or the dialog closes) ends the run without a report.
class PreviewRunner : public KavioZBScript {
public:
    using KavioZBScript::KavioZBScript;
    // Any thread.
    void Stop() {
        // The flag goes up before the interrupt is asked for, so that the run's thread already
        // finds it set when the interruption reaches RuntimeError.
        stopped_.store(true);
        RequestInterrupt();
    }

protected:
    void RuntimeError(int line, const RuntimeException& error) override {
        // Both conditions count: an interruption that Stop did not cause is still reported, and so
        // is an ordinary script error that occurs after Stop.
        if (stopped_.load() && dynamic_cast<const script::InterruptedException*>(&error)) return;
        KavioZBScript::RuntimeError(line, error);
    }

private:
    std::atomic<bool> stopped_{false};
};

// One preview run on the preview worker: the script drawn on a fresh copy
// of the start picture, which it answers (as far as the script got).
Picture RunPluginPreview(const Picture& start, const QString& source, const FolderItem& folder, PreviewStop& stop) {
    // The start picture is shared by successive runs, so the script must draw on a copy; otherwise
    // one run's drawing would show up in the next.
    const Picture copy = MPicMng::NewMPicture(200, 200, 32, 1, 1);
    {
        // The block ends this painter before the script starts, since an image takes only one
        // active painter at a time. Source mode copies the pixels with their alpha instead of
        // blending them with what the new picture holds.
        QPainter p(&copy->Image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), start->Image());
    }
    // The context takes this thread's target picture when the runner is made.
    const KavioScriptMng::ScopedTargetPicture target(copy);
    PreviewRunner runner(QStringLiteral("Graphics"));
    runner.SetSource(source);
    runner.SetSourceDirectory(folder);
    // The hook refers to a local runner. Unhook is declared after the runner and so destroyed
    // before it, which clears the hook while the runner still exists, even when Run leaves by an
    // exception.
    stop.OnStop([&runner] { runner.Stop(); });
    struct Unhook {
        PreviewStop& stop;
        ~Unhook() { stop.OnStop(nullptr); }
    } unhook{stop};
    runner.Run();
    return copy;
}

// A member of a control set: the template's properties, hidden until used.
template <class T> T* PluginSetMember(std::vector<T*>& set, T* member) {
    set.push_back(member);
    return member;
}

} // namespace

// ---- the canvas ----

void PluginPreviewCanvas::SetBackdrop(Picture picture) {
    backdrop_ = std::move(picture);
    update();
}

void PluginPreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // There is no backdrop until the first outcome arrives; until then nothing is painted here.
    if (backdrop_) p.drawImage(QPointF(0, 0), PictureDrawing::MaskedImage(backdrop_));
}

// ---- hooks ----

// ---- the window ----

KSGraphicsPluginWindow::KSGraphicsPluginWindow(QWidget* parent)
    : QDialog(parent), previews_(std::make_unique<PreviewWorker>()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Plugin Window"));
    setModal(true);
    setFixedSize(kWidth, kMinHeight);

    info_ = PlainText::NewLabel(QStringLiteral("PluginName"), this);
    info_->setGeometry(20, 14, 440, 20);
    QFont infoFont = PluginSystemFont(12);
    infoFont.setUnderline(true);
    info_->setFont(infoFont);

    canvas_ = new PluginPreviewCanvas(this);
    canvas_->setGeometry(20, 50, 200, 200);

    ok_ = new QPushButton(MC::Execute(), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setAutoDefault(false);
    edit_ = new QPushButton(MC::Plugin_EditScript(), this);
    edit_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(edit_, &QPushButton::clicked, this, [this] {
        (new KSGraphicsPluginCodeEditor(this))->InitWithSettingWindow(this);
    });
    // Needs all three buttons to exist, as it sets the geometry of each.
    PlaceButtons();

    // The sets' templates (index 0), never shown.
    const auto hidden = [](QWidget* w) {
        w->hide();
        return w;
    };
    captions_.push_back(static_cast<QLabel*>(hidden(PlainText::NewLabel(QStringLiteral("Caption :"), this))));
    sliders_.push_back(static_cast<QSlider*>(hidden(new QSlider(Qt::Horizontal, this))));
    sliderVals_.push_back(static_cast<QLabel*>(hidden(PlainText::NewLabel(QStringLiteral("0"), this))));
    editFields_.push_back(static_cast<QLineEdit*>(hidden(new QLineEdit(this))));
    popups_.push_back(static_cast<QComboBox*>(hidden(new QComboBox(this))));
    colorWells_.push_back(static_cast<ColorWell*>(hidden(new ColorWell(this))));
    files_.push_back(static_cast<QLabel*>(hidden(PlainText::NewLabel(MC::Plugin_NoneChosen(), this))));
    fileButtons_.push_back(static_cast<QPushButton*>(hidden(new QPushButton(MC::mSelect(), this))));
    // The template file button's creation sets the first row's top.
    LastElement_X = 50;

    timer_ = new QTimer(this);
    // Single shot, so one start gives one refresh, and starting it again while it waits begins the
    // 700 ms anew. The first start below may fire before InitWithScript; UpdatePreview then
    // returns at once.
    timer_->setSingleShot(true);
    timer_->setInterval(700);
    connect(timer_, &QTimer::timeout, this, [this] { UpdatePreview(); });
    timer_->start();
}

// No run goes on for a dialog that has gone.
KSGraphicsPluginWindow::~KSGraphicsPluginWindow() { previews_->Close(); }

bool KSGraphicsPluginWindow::PreviewPending() const { return previews_->Busy(); }

void KSGraphicsPluginWindow::PlaceButtons() {
    const int top = height() - 40;
    ok_->setGeometry(386, top, 80, 20);
    cancel_->setGeometry(294, top, 80, 20);
    edit_->setGeometry(20, top, 110, 20);
}

void KSGraphicsPluginWindow::SetHeight() {
    // LastElement_X is a vertical position, the top of the next row. Six edit field rows give 50 +
    // 6 * 36 = 266, plus 20 is 286, so the minimum of 309 holds; a seventh gives 302 + 20 = 322
    // and the window grows. The buttons hang from the bottom edge and must be placed again after
    // the resize.
    const int h = int(std::max<int64_t>(kMinHeight, LastElement_X + 20));
    setFixedSize(kWidth, h);
    PlaceButtons();
}

QLabel* KSGraphicsPluginWindow::AddCaption(const QString& caption) {
    // The caption takes the current row top but does not advance it, so the value control made
    // next lands on the same row.
    auto* label = PluginSetMember(captions_, PlainText::NewLabel(caption + QStringLiteral(" :"), this));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(PluginSystemFont(12));
    label->setGeometry(232, int(LastElement_X), 80, 20);
    label->show();
    return label;
}

void KSGraphicsPluginWindow::AddRow(const QString& name, QWidget* valueControl, int rowHeight) {
    // Called last by the element methods, since they position their controls from the old
    // LastElement_X. Name and control are appended together because CreateParamStr pairs them by
    // index.
    LastElement_X += rowHeight;
    ItemNameList << name;
    ItemList.push_back(valueControl);
    SetHeight();
}

void KSGraphicsPluginWindow::CreateElement_Slider(const QString& name, const QString& caption, int64_t value,
                                                  int64_t minimum, int64_t maximum) {
    AddCaption(caption);
    const int y = int(LastElement_X);
    auto* slider = PluginSetMember(sliders_, new QSlider(Qt::Horizontal, this));
    auto* label = PluginSetMember(sliderVals_, PlainText::NewLabel(QString(), this));
    // The slider and its number label are appended together, so one index finds both. The handler
    // looks the label up by that index and skips it when there is none.
    const int index = int(sliders_.size()) - 1;
    slider->setGeometry(kPluginValueLeft, y + 4, 128, 16);
    slider->setPageStep(20);
    slider->setSingleStep(1);
    slider->setTracking(true);
    // Halving the int limits keeps the width of the range within int as well: 1073741823 -
    // (-1073741824) = 2147483647, exactly the largest int.
    const auto bounded = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    // The range has to be set before the value, because a slider clips its value to the range in
    // force. With the initial range of 0 to 99, a value of 150 set first would end up as 99.
    slider->setMinimum(bounded(minimum));
    slider->setMaximum(bounded(maximum));
    slider->setValue(bounded(value));
    label->setGeometry(kPluginValueLeft, y + 20, 130, 20);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(PluginSystemFont(10));
    // Filled by hand, as valueChanged is connected only afterwards. That order also keeps the
    // initial value from asking for a preview.
    label->setText(QString::number(slider->value()));
    connect(slider, &QSlider::valueChanged, this, [this, index](int v) {
        if (QLabel* partner = Item_SliderVal(index)) partner->setText(QString::number(v));
        UpdatePreview();
    });
    slider->show();
    label->show();
    AddRow(name, slider, kPluginRowSlider);
}

void KSGraphicsPluginWindow::CreateElement_EditField(const QString& name, const QString& caption,
                                                     const QString& value) {
    AddCaption(caption);
    auto* field = PluginSetMember(editFields_, new QLineEdit(this));
    field->setGeometry(kPluginValueLeft, int(LastElement_X) + 1, 130, 22);
    field->setFont(PluginSystemFont(12));
    field->setText(value);
    // Lets eventFilter see the field lose the focus, which refreshes the preview without waiting
    // for the timer.
    field->installEventFilter(this);
    // Each key stroke starts the wait anew: a refresh follows the last one.
    connect(field, &QLineEdit::textEdited, this, [this] { timer_->start(); });
    field->show();
    AddRow(name, field, kPluginRowField);
}

void KSGraphicsPluginWindow::CreateElement_PopupMenu(const QString& name, const QString& caption, const QString& value,
                                                     const QString& list) {
    AddCaption(caption);
    auto* popup = PluginSetMember(popups_, new QComboBox(this));
    popup->setGeometry(kPluginValueLeft, int(LastElement_X), 130, 20);
    // The value is matched without regard to case and the last match wins: with the list
    // "Red,,Green,green" and the value "GREEN", the empty piece is skipped and index 2 is chosen.
    // Pieces are not trimmed, so a space after a comma belongs to the item. Without a match the
    // combo box stays on its first item.
    int chosen = -1;
    for (const QString& piece : list.split(QLatin1Char(','))) {
        if (piece.isEmpty()) continue;
        popup->addItem(piece);
        if (piece.compare(value, Qt::CaseInsensitive) == 0) chosen = popup->count() - 1;
    }
    if (chosen >= 0) popup->setCurrentIndex(chosen);
    connect(popup, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    popup->show();
    AddRow(name, popup, kPluginRowField);
}

void KSGraphicsPluginWindow::CreateElement_ColorWell(const QString& name, const QString& caption,
                                                     const QColor& colour) {
    AddCaption(caption);
    auto* well = PluginSetMember(colorWells_, new ColorWell(this));
    well->setGeometry(kPluginValueLeft, int(LastElement_X), 100, 22);
    well->SelColor = colour;
    connect(well, &ColorWell::Change, this, [this] { UpdatePreview(); });
    well->show();
    AddRow(name, well, kPluginRowField);
}

void KSGraphicsPluginWindow::CreateElement_FileSelector(const QString& name, const QString& caption,
                                                        const QString& value) {
    AddCaption(caption);
    const int y = int(LastElement_X);
    auto* path = PluginSetMember(files_, PlainText::NewLabel(value, this));
    auto* button = PluginSetMember(fileButtons_, new QPushButton(MC::mSelect(), this));
    // Path label and button are appended together, so the button's handler finds its label by this
    // index.
    const int index = int(files_.size()) - 1;
    path->setGeometry(kPluginValueLeft, y, 130, 20);
    path->setFont(PluginSystemFont(12));
    button->setGeometry(391, y + 24, 69, 20);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, index] {
        OpenDialog dialog;
        const FolderItem file = dialog.ShowModal();
        // With no file answered, the earlier path stays and no preview is asked for.
        if (file.IsNull()) return;
        if (QLabel* partner = Item_File(index)) partner->setText(file.NativePath());
        UpdatePreview();
    });
    path->show();
    button->show();
    // The path label, not the button, is registered as the value control: its text is what
    // CreateParamStr reads.
    AddRow(name, path, kPluginRowFile);
}

// ---- the parameter lines ----

QString KSGraphicsPluginWindow::CreateParamStr(bool forPreview) const {
    // Declarations and assignments are gathered apart, so that all declarations come first. The
    // control's class decides the script type: a slider named Size at 5 adds "Dim Size as Integer"
    // to the first part and "Size = 5" to the second.
    const QChar cr(13);
    QString declarations = QStringLiteral("Dim IsPreviewRun as Boolean") + cr;
    QString assignments = (forPreview ? QStringLiteral("IsPreviewRun = True") : QStringLiteral("IsPreviewRun = False")) + cr;
    for (size_t i = 0; i < ItemList.size() && i < size_t(ItemNameList.size()); ++i) {
        const QString& name = ItemNameList[qsizetype(i)];
        QWidget* control = ItemList[i];
        if (auto* well = dynamic_cast<ColorWell*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as Color") + cr;
            // Converted to RGB first, since a colour may be held in another model. Alpha is not
            // passed on; opaque red becomes RGB(255,0,0).
            const QColor c = well->SelColor.toRgb();
            assignments += name + QStringLiteral(" = RGB(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()) + cr;
        } else if (auto* field = dynamic_cast<QLineEdit*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as String") + cr;
            assignments += name + QStringLiteral(" = ") + PluginLiteral(field->text()) + cr;
        } else if (auto* label = dynamic_cast<QLabel*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as String") + cr;
            assignments += name + QStringLiteral(" = ") + PluginLiteral(label->text()) + cr;
        } else if (auto* popup = dynamic_cast<QComboBox*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as String") + cr;
            assignments += name + QStringLiteral(" = ") + PluginLiteral(popup->currentText()) + cr;
        } else if (auto* slider = dynamic_cast<QSlider*>(control)) {
            declarations += QStringLiteral("Dim ") + name + QStringLiteral(" as Integer") + cr;
            assignments += name + QStringLiteral(" = ") + QString::number(slider->value()) + cr;
        }
    }
    return declarations + cr + cr + assignments;
}

QString KSGraphicsPluginWindow::GetScript() const {
    // The flag is set only by an accepted OK, so an empty text tells the caller that there is
    // nothing to run.
    if (!IsUserSelectOK) return QString();
    return CreateParamStr(false) + QChar(13) + QChar(13) + OrgSource;
}

QString KSGraphicsPluginWindow::GetScriptForPreview() const {
    return CreateParamStr(true) + QChar(13) + QChar(13) + OrgSource;
}

// ---- the preview ----

void KSGraphicsPluginWindow::MakePreviewStart(const Picture& picture) {
    // Made before the checks, so that without a usable picture the script still gets a 200 x 200
    // picture to draw on.
    Preview = MPicMng::NewMPicture(200, 200, 32, 1, 1);
    if (!picture || !Preview) return;
    const double w = picture->Width(), h = picture->Height();
    if (w <= 0 || h <= 0) return;
    // The longer side becomes 200 and the other keeps the proportion. A 400 x 100 picture gets the
    // factor 0.5 and is drawn 200 x 50 at (0, 75); a 50 x 100 one is enlarged by 2 and drawn 100 x
    // 200 at (50, 0).
    const double s = 200.0 / std::max(w, h);
    QPainter p(&Preview->Image());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF((200 - w * s) * 0.5, (200 - h * s) * 0.5, w * s, h * s), PictureDrawing::MaskedImage(picture));
}

void KSGraphicsPluginWindow::UpdatePreview() {
    // The timer and the controls' signals can arrive before InitWithScript has set the script and
    // the start picture, so such calls are dropped here.
    if (!initialised_ || !Preview || OrgSource.isEmpty()) return;
    const QString source = GetScriptForPreview();
    // The same run is under way: its outcome is what this one would show.
    if (previews_->Busy() && source == requestedSource_) return;
    requestedSource_ = source;
    // A script file's own folder goes before the one set through SetPluginDirectory.
    const FolderItem folder = ScrFile.IsNull() ? pluginDir_ : ScrFile.Parent();
    // The start picture is made before the first run and never changed.
    auto run = [this, start = Preview, source, folder](PreviewStop& stop) -> PreviewWorker::Show {
        Picture drawn = RunPluginPreview(start, source, folder, stop);
        // A stopped run may have drawn only part of the picture, so it answers no closure and the
        // canvas keeps what it shows.
        if (stop.Requested()) return nullptr;
        // The widget is touched only inside this closure, which is run on the main thread; the
        // drawing above happens on the worker and must not use the canvas.
        return [this, drawn = std::move(drawn)] { canvas_->SetBackdrop(drawn); };
    };
    const uint64_t asked = previews_->Request(std::move(run));
    // A request answered with 0 is not counted as a run.
    if (asked) ++previewRuns_;
}

// ---- showing and the buttons ----

void KSGraphicsPluginWindow::InitWithScript(const QString& script, const QString& title, const QString& info,
                                            const Picture& picture, const FolderItem& scriptFile) {
    // The start picture and the fields below must be in place before initialised_ is set, as
    // UpdatePreview relies on them from then on.
    MakePreviewStart(picture);
    OrgSource = script;
    setWindowTitle(PlainText::WindowTitle(title));
    info_->setText(info);
    ScrFile = scriptFile;
    edit_->setVisible(!scriptFile.IsNull());
    initialised_ = true;
    UpdatePreview();
    // Returns only when the modal run has ended; until then the buttons, the timer and the
    // controls drive the dialog.
    ModalHook::ShowModal(*this);
    // The answer is in: the run under way stops, nothing more is shown.
    previews_->Close();
}

void KSGraphicsPluginWindow::ShowLockedMessage() {
    ModMessage::Msg_ShowMessage(MC::Msg_Plugin_ScriptBeingEdited(), QString(), MC::OK(), QString(), 2);
}

void KSGraphicsPluginWindow::PushButton1_Action() {
    if (IsLocked) return ShowLockedMessage();
    // Set before done(), so the answer stands when InitWithScript returns and the caller asks
    // GetScript.
    IsUserSelectOK = true;
    done(QDialog::Accepted);
}

void KSGraphicsPluginWindow::PushButton2_Action() {
    if (IsLocked) return ShowLockedMessage();
    // IsUserSelectOK stays false, which makes GetScript answer an empty text.
    done(QDialog::Rejected);
}

void KSGraphicsPluginWindow::reject() { PushButton2_Action(); }

void KSGraphicsPluginWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open. When not locked, the base class turns the close of
    // a visible dialog into reject(), which leads to PushButton2_Action, so closing counts as
    // Cancel.
    if (IsLocked) {
        event->ignore();
        ShowLockedMessage();
        return;
    }
    QDialog::closeEvent(event);
}

bool KSGraphicsPluginWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and then passed on, so the field still handles its own loss of
    // focus.
    if (event->type() == QEvent::FocusOut && dynamic_cast<QLineEdit*>(watched)) UpdatePreview();
    return QDialog::eventFilter(watched, event);
}

} // namespace kavio
