// KSGraphicsPluginSettingEditor: the modal window in which a plug-in's
// author edits the settings elements of a graphics plug-in (sliders, edit
// fields, popup menus, colour wells, file selectors) and its one-line
// information text, read from and written back to its settings document
// "pluginsetting.ppref".
//
// InitWithPPref loads the document (refused at once, without a message,
// when it is missing, of another kind or of a compatibility version above
// 100) and runs the window until Create ("この設定でプラグインを生成") or
// Cancel ("キャンセル", also Escape and the window manager's close) hides it.
// Only Create writes: the document is emptied and rewritten (its script
// keys kept, the elements renumbered from 0 in list order) and saved; a
// save that fails shows a stop message and keeps the window open.
// UserSelectOk tells the caller whether Create saved. Cancel drops the edits
// without asking; a quit while elements or the information text differ from
// the document asks Save, Don't Save or Cancel (UnsavedWork), Save writing
// as Create does.
//
// The element list (LBElem) shows name and type; the property list (LBProp)
// the selected element's properties, their values editable in place (a
// line break is refused: the document is line-based). Add asks the type
// selector for a type and a name and refuses, with a message, a name that
// cannot serve as a script variable of its own (not a plain name, a
// keyword, "IsPreviewRun", or an element's name already).
//
// Main thread only.
#pragma once

#include "core/prefs/PlanePrefs.h"
#include "runtime/DialogRunner.h"
#include "widgets/windows/UnsavedWork.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kavio {

// One settings element: its text properties in the order they were set
// ("Name" and "Type" first).
class PluginSettingElement {
public:
    QString Get(const QString& property) const;
    void Set(const QString& property, const QString& value);
    const QList<QPair<QString, QString>>& Properties() const { return properties_; }
    bool operator==(const PluginSettingElement&) const = default;

private:
    QList<QPair<QString, QString>> properties_;
};

class KSGraphicsPluginSettingEditor : public QDialog, public UnsavedWork {
public:
    // Replaces the modal wait of InitWithPPref (tests drive the window);
    // empty restores exec().
    using ModalHook = DialogRunner<KSGraphicsPluginSettingEditor, void, KSGraphicsPluginSettingEditor&>;
    using ModalRunner = ModalHook::Runner;
    using ScopedModalRunner = ModalHook::Scoped;

    explicit KSGraphicsPluginSettingEditor(QWidget* parent = nullptr);

    void InitWithPPref(std::shared_ptr<PlanePrefs> prefs);
    void UpdateList();
    // Writes the elements and the info text into the document and saves it;
    // false when the file could not be written.
    bool Save();

    void LBElem_Change();
    void LBProp_CellTextChange(int row, int column);
    void PushButton1_Action(); // add
    void PushButton2_Action(); // delete
    void PushButton3_Action(); // create
    void PushButton4_Action(); // cancel
    void PushButton5_Action(); // up
    void PushButton6_Action(); // down

    QTableWidget* LBElem() const { return elems_; }
    QTableWidget* LBProp() const { return props_; }
    QLabel* STElemName() const { return elemName_; }
    QLineEdit* EFInfo() const { return info_; }
    QPushButton* PushButton1() const { return add_; }
    QPushButton* PushButton2() const { return delete_; }
    QPushButton* PushButton3() const { return create_; }
    QPushButton* PushButton4() const { return cancel_; }
    QPushButton* PushButton5() const { return up_; }
    QPushButton* PushButton6() const { return down_; }

    std::vector<PluginSettingElement> ArrElem;
    std::shared_ptr<PlanePrefs> PPref;
    bool UserSelectOk = false;

    // Whether the name can be a new element's (message shown when not).
    bool AcceptsNewName(const QString& name) const;

    // Elements or the information text other than the document's.
    bool HoldsUnsavedWork() const override;
    bool AskBeforeQuit() override;

protected:
    void reject() override;

private:
    int SelectedIndex() const;
    void SelectRow(int row);
    // Save; a failure is told once (a file the disk refused by the save
    // round, SettingsSaveRound).
    bool SaveOrTell();
    // What the document holds, as the window shows it when nothing was edited.
    void KeepAsSaved();

    QTableWidget* elems_ = nullptr;
    QTableWidget* props_ = nullptr;
    QLabel* elemName_ = nullptr;
    QLineEdit* info_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    bool filling_ = false;
    std::vector<PluginSettingElement> savedElems_;
    QString savedInfo_;
};

} // namespace kavio
