// WinExchangeFormat: the window in which the user sets up a batch
// conversion: the job's files with their current type (a list that a
// disclosure triangle or a click on the count shows and hides), the target
// format, the extension of the converted files, the writer's options and the
// destination folder, drawn as the folder window draws a folder's cell, with
// a button to choose another.
//
// Every choice goes into the job at once, so Cancel keeps them too; the
// window keeps no settings of its own and writes nothing. Execute and Cancel
// (Return and Escape) hide it; it has no close button. Execute is enabled
// only while the job has a destination that can be written to (none is
// offered when no file's folder could take the copies), so a conversion
// never runs into nothing; a destination lost while the window is open is
// told when Execute is pressed, and the window stays. The job owns the
// window; the window refers to the job without owning it and forgets it when
// closed.
//
// What the window shows of the disk (the files' names, whether the
// destination can be written to, its cell) is read on a worker while the
// window, disabled meanwhile, keeps painting: a disk that does not answer
// holds no window.
//
// Main thread only.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kavio {

class ImgFormatExchanger;

class WinExchangeFormat : public QDialog {
public:
    static constexpr int kWidth = 386;
    static constexpr int kOpenHeight = 394;
    static constexpr int kListHeight = 160;

    explicit WinExchangeFormat(QWidget* parent = nullptr);
    ~WinExchangeFormat() override;

    // Fills the window from the job (nil: nothing more happens).
    void SetParent(ImgFormatExchanger* exchanger);
    bool IsUserSelectOK() const { return userRes_; }
    // Shows the window modally within the parent (application-modally
    // without one) until Execute or Cancel hides it; IsUserSelectOK.
    bool ShowModalFor(QWidget* parent);
    ImgFormatExchanger* Exchanger() const { return exchanger_; }

    // ---- controls
    QTreeWidget* LBFiles() const { return lbFiles_; }
    QFrame* Separator1() const { return separator1_; }
    QPushButton* PushButton3() const { return pushButton3_; } // execute
    QPushButton* PushButton4() const { return pushButton4_; } // cancel
    QLabel* StaticText1() const { return staticText1_; }
    QComboBox* PopFormat() const { return popFormat_; }
    QLabel* StaticText2() const { return staticText2_; }
    QPushButton* PushButton5() const { return pushButton5_; } // options
    QLabel* STFileCount() const { return stFileCount_; }
    QToolButton* DTList() const { return dtList_; }
    QLabel* StaticText3() const { return staticText3_; }
    QLabel* CanLocation() const { return canLocation_; }
    QPushButton* PushButton6() const { return pushButton6_; } // another destination
    QLineEdit* EFEx() const { return efEx_; }
    // The picture the destination canvas shows; nil while empty.
    const Picture& LocationPicture() const { return locationPicture_; }

    // ---- handlers (the controls' signals run them)
    void PushButton3_Action();
    void PushButton4_Action();
    void PopFormat_Change();
    void PushButton5_Action();
    bool STFileCount_MouseDown();
    void DTList_Action();
    void PushButton6_Action();
    void EFEx_TextChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape: Cancel

private:
    // What a worker read of the files and the destination.
    struct Look {
        QStringList names;     // the files' names as shown
        bool writable = false; // the destination can take the copies
        Picture cell;          // its cell (withCell); nil when it is gone
    };
    // Reads them on a worker; none when the program began to quit first.
    std::optional<Look> LookOnWorker(const QList<FolderItem>& files, const FolderItem& folder, bool withCell);
    // The destination's cell as the folder window draws it. Asks its disk.
    static Picture LocationCell(const FolderItem& folder);

    void CreateControls();
    void PopFormat_Open();
    void ShowLocation(const Picture& cell);
    void PlaceControls(bool listOpen);
    bool HasDestination() const;
    void UpdateExecute();
    static void TellCannotUseDir(const FolderItem& folder);

    QTreeWidget* lbFiles_ = nullptr;
    QFrame* separator1_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
    QPushButton* pushButton4_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QComboBox* popFormat_ = nullptr;
    QLabel* staticText2_ = nullptr;
    QPushButton* pushButton5_ = nullptr;
    QLabel* stFileCount_ = nullptr;
    QToolButton* dtList_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QLabel* canLocation_ = nullptr;
    QPushButton* pushButton6_ = nullptr;
    QLineEdit* efEx_ = nullptr;

    ImgFormatExchanger* exchanger_ = nullptr;
    bool userRes_ = false;
    Picture locationPicture_;
    bool destinationWritable_ = false; // as a worker last found it
};

} // namespace kavio
