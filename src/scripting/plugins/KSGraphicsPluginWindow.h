// KSGraphicsPluginWindow: the settings dialog of a graphics plug-in. It has
// no design of its own: the plug-in adds one row per settings element
// (slider, edit field, popup menu, colour well, file selector) and then
// calls InitWithScript, which shows the dialog modally and returns when the
// user ran (OK, "実行") or cancelled it. Afterwards GetScript gives the
// plug-in's script with the chosen values ahead of it as parameter lines
// (empty after Cancel).
//
// Layout: 488 points wide, 309 high or as high as its rows need (rows stack
// from top 50, each kind its own height; the window is the last row's
// bottom + 20 high, never less than 309); not resizable; the info line at
// the top, the 200 x 200 live preview at (20, 50), captions right-aligned
// ending at x 312, value controls from x 324, and the buttons 40 points
// above the bottom edge.
//
// The parameter lines declare "IsPreviewRun" and one variable per element
// (its name), then assign the values, every line ended by a carriage return.
// A text value becomes a literal that means exactly that text: a quote is
// doubled, a carriage return or line feed is joined in as Chr(13) or
// Chr(10), so no value can end its literal early and change the script.
//
// The preview: the picture to edit scaled to fit 200 x 200 and centred; the
// script runs on a fresh copy of it (IsPreviewRun True) in the plug-in's
// folder after every change of a value (an edit field 700 ms after its last
// key stroke, or when it loses the focus) and the canvas shows the outcome.
// The runs go to the dialog's preview worker (PreviewWorker), never on the
// main thread, so a slow or endless script holds nothing still: the canvas
// keeps the last finished outcome meanwhile; a change while a run is under
// way stops that run (it is dropped, and its stop is no error) and runs the
// new values; asking again for the script already under way changes
// nothing. A run's errors are reported as the script runner reports a
// worker's (after the run, on the main thread); a user-interface function
// fails there as in the applied run. Closing the dialog (OK, Cancel) stops
// the run under way.
//
// "スクリプトを編集" (shown when the plug-in has a script file) opens a
// further script editor beside the dialog each time it is pressed. OK,
// Cancel, Escape and closing the window are refused with a message while
// any editor is open on the dialog (IsLocked counts them).
//
// Main thread only.
#pragma once

#include "runtime/DialogRunner.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace kavio {

class ColorWell;
class PreviewWorker;

// The preview canvas: shows its backdrop at its own size from the top-left.
class PluginPreviewCanvas : public QWidget {
public:
    explicit PluginPreviewCanvas(QWidget* parent) : QWidget(parent) {}
    void SetBackdrop(Picture picture);
    Picture Backdrop() const { return backdrop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture backdrop_;
};

class KSGraphicsPluginWindow : public QDialog {
public:
    // Replaces the modal wait of InitWithScript (tests drive the dialog and
    // press its buttons); empty restores exec().
    using ModalHook = DialogRunner<KSGraphicsPluginWindow, void, KSGraphicsPluginWindow&>;
    using ModalRunner = ModalHook::Runner;
    using ScopedModalRunner = ModalHook::Scoped;
    static constexpr int kWidth = 488;
    static constexpr int kMinHeight = 309;

    explicit KSGraphicsPluginWindow(QWidget* parent = nullptr);
    ~KSGraphicsPluginWindow() override;

    // The element rows.
    void CreateElement_Slider(const QString& name, const QString& caption, int64_t value, int64_t minimum,
                              int64_t maximum);
    void CreateElement_EditField(const QString& name, const QString& caption, const QString& value);
    void CreateElement_PopupMenu(const QString& name, const QString& caption, const QString& value,
                                 const QString& list);
    void CreateElement_ColorWell(const QString& name, const QString& caption, const QColor& colour);
    void CreateElement_FileSelector(const QString& name, const QString& caption, const QString& value);

    // The folder the preview runs in when the plug-in has no script file.
    void SetPluginDirectory(const FolderItem& folder) { pluginDir_ = folder; }
    // Fills the dialog, refreshes the preview once and waits for OK or Cancel.
    void InitWithScript(const QString& script, const QString& title, const QString& info, const Picture& picture,
                        const FolderItem& scriptFile);
    QString GetScript() const;
    QString GetScriptForPreview() const;
    QString CreateParamStr(bool forPreview) const;
    void SetHeight();
    void UpdatePreview();

    // The buttons' handlers (also Return, Escape and the window's close).
    void PushButton1_Action();
    void PushButton2_Action();

    // Controls, the set members by index (1 for the first made; 0 is the
    // set's hidden template).
    PluginPreviewCanvas* Canvas1() const { return canvas_; }
    QLabel* STPluginInfo() const { return info_; }
    QPushButton* PushButton1() const { return ok_; }
    QPushButton* PushButton2() const { return cancel_; }
    QPushButton* PBEdit() const { return edit_; }
    QTimer* Timer1() const { return timer_; }
    QLabel* Item_Caption(int index) const { return At(captions_, index); }
    QSlider* Item_Slider(int index) const { return At(sliders_, index); }
    QLabel* Item_SliderVal(int index) const { return At(sliderVals_, index); }
    QLineEdit* Item_EditField(int index) const { return At(editFields_, index); }
    QComboBox* Item_Popup(int index) const { return At(popups_, index); }
    ColorWell* Item_ColorWell(int index) const { return At(colorWells_, index); }
    QLabel* Item_File(int index) const { return At(files_, index); }
    QPushButton* Item_FileButton(int index) const { return At(fileButtons_, index); }

    int64_t LastElement_X = 50;
    Picture Preview;
    QStringList ItemNameList;
    std::vector<QWidget*> ItemList;
    QString OrgSource;
    bool IsUserSelectOK = false;
    FolderItem ScrFile;
    // How many script editors are open on the dialog.
    int IsLocked = 0;

    // How many preview runs were asked for (tests).
    int PreviewRuns() const { return previewRuns_; }
    // A preview run asked for whose outcome is not yet shown (or dropped).
    bool PreviewPending() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> static T* At(const std::vector<T*>& set, int index) {
        return index >= 0 && size_t(index) < set.size() ? set[size_t(index)] : nullptr;
    }
    QLabel* AddCaption(const QString& caption);
    void AddRow(const QString& name, QWidget* valueControl, int rowHeight);
    void MakePreviewStart(const Picture& picture);
    void ShowLockedMessage();
    void PlaceButtons();

    PluginPreviewCanvas* canvas_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* edit_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<QLabel*> captions_;
    std::vector<QSlider*> sliders_;
    std::vector<QLabel*> sliderVals_;
    std::vector<QLineEdit*> editFields_;
    std::vector<QComboBox*> popups_;
    std::vector<ColorWell*> colorWells_;
    std::vector<QLabel*> files_;
    std::vector<QPushButton*> fileButtons_;
    FolderItem pluginDir_;
    bool initialised_ = false;
    std::unique_ptr<PreviewWorker> previews_;
    QString requestedSource_; // the script of the latest run asked for
    int previewRuns_ = 0;
};

} // namespace kavio
