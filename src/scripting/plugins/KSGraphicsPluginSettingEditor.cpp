/*
 * A modal dialog that edits a plug-in's settings document as an ordered list of elements, each a
 * small list of named properties. InitWithPPref reads the document into ArrElem, and the two
 * tables just display it: edits change ArrElem first or are copied back to it, and UpdateList
 * redraws. Save writes the whole document anew from ArrElem and the info field. The copies kept by
 * KeepAsSaved tell whether anything has changed since loading or the last save, and UserSelectOk
 * tells the caller whether the result was saved and confirmed.
 */
#include "scripting/plugins/KSGraphicsPluginSettingEditor.h"

#include "core/errors/ModMessage.h"
#include "core/geometry/TextRoom.h"
#include "core/prefs/SettingsSaveRound.h"
#include "core/threads/WaitForWorker.h"
#include "messages/MC.h"
#include "runtime/script/Lexer.h"
#include "scripting/plugins/KSGraphicsPluginTypeSelector.h"
#include "scripting/plugins/PluginDialogLabel.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <utility>

namespace kavio {

namespace {

bool SettingEditorIs(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The properties a type has besides Name and Type, with a new element's
// values; empty for a type that is none of the five.
QList<QPair<QString, QString>> SettingEditorTypeProperties(const QString& type) {
    // Serves two callers: loading uses just the property names, adding an element uses the values
    // too. Since Save writes what was loaded, a property missing from these lists would be dropped
    // from the document at the next save. The order here is the order of the rows in the property
    // table.
    const QString caption = MC::Plugin_DefaultCaption();
    if (SettingEditorIs(type, "Slider"))
        return {{QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), QStringLiteral("0")},
                {QStringLiteral("Maximum"), QStringLiteral("100")}, {QStringLiteral("Minimum"), QStringLiteral("0")}};
    if (SettingEditorIs(type, "EditField"))
        return {{QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), QStringLiteral("default text")}};
    if (SettingEditorIs(type, "PopupMenu"))
        return {{QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), QStringLiteral("Row1")},
                {QStringLiteral("List"), QStringLiteral("Row1,Row2,Row3")}};
    if (SettingEditorIs(type, "ColorWell"))
        return {{QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), QStringLiteral("RGB(0,0,0)")}};
    if (SettingEditorIs(type, "FileSelector"))
        return {{QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), QStringLiteral("File Path")}};
    return {};
}

QPushButton* SettingEditorButton(QWidget* parent, const QString& text, const QRect& rect) {
    auto* button = new QPushButton(text, parent);
    // Push buttons inside a QDialog are auto-default from the start, so Enter typed in the info
    // field could press one of them; both settings are turned off to prevent that.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(rect);
    return button;
}

QTableWidget* SettingEditorList(QWidget* parent, const QString& first, const QString& second, const QRect& rect) {
    auto* list = new QTableWidget(0, 2, parent);
    list->setHorizontalHeaderLabels({first, second});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on either column selects the whole row, so SelectedIndex can take the row from
    // whichever selected cell comes first.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing is off for both lists at first; the constructor turns it on again for the property
    // list alone.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setGeometry(rect);
    return list;
}

QTableWidgetItem* SettingEditorCell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    // Without the editable flag a cell refuses editing even in a table with edit triggers, which
    // keeps property names fixed while their values can be changed.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

void SettingEditorSeparator(QWidget* parent, const QRect& rect) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(rect);
}

} // namespace

// ---- elements ----

QString PluginSettingElement::Get(const QString& property) const {
    // A property that is absent gives an empty string, so callers cannot tell it from one stored
    // empty.
    for (const auto& p : properties_)
        if (p.first.compare(property, Qt::CaseInsensitive) == 0) return p.second;
    return QString();
}

// Replaces the value of a property whose name matches without regard to case, keeping its place
// and its first spelling; otherwise appends. An element therefore never holds the same property
// twice: setting "Value" and then "value" leaves one entry, spelled "Value".
void PluginSettingElement::Set(const QString& property, const QString& value) {
    for (auto& p : properties_) {
        if (p.first.compare(property, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    properties_.append({property, value});
}

// ---- the window ----

KSGraphicsPluginSettingEditor::KSGraphicsPluginSettingEditor(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(MC::Plugin_EditSettings());
    setModal(true);
    // The controls below sit at fixed coordinates with no layout, so the window must not be
    // resized.
    setFixedSize(531, 373);

    PluginDialogLabel(this, MC::Plugin_Items_c(), QRect(21, 14, 100, 20), 0);
    elems_ = SettingEditorList(this, MC::Plugin_ItemName(), MC::Plugin_ItemType(), QRect(21, 35, 257, 163));
    elemName_ = PluginDialogLabel(this, MC::Plugin_SelectedItemProps_c(), QRect(290, 35, 187, 20), 0);
    TextRoom::WidenRight(elemName_, 511);
    props_ = SettingEditorList(this, MC::Plugin_PropertyName(), MC::Plugin_PropertyValue(), QRect(290, 56, 221, 130));
    props_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QLabel* hint = PluginDialogLabel(this, MC::Plugin_DoubleClickToEdit(),
                                      QRect(319, 186, 187, 20), 10);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    add_ = SettingEditorButton(this, MC::Plugin_AddItem(), QRect(20, 218, 100, 20));
    delete_ = SettingEditorButton(this, MC::Plugin_RemoveItem(), QRect(132, 218, 100, 20));
    up_ = SettingEditorButton(this, MC::Up(), QRect(244, 218, 60, 20));
    down_ = SettingEditorButton(this, MC::Down(), QRect(316, 218, 60, 20));
    SettingEditorSeparator(this, QRect(21, 259, 490, 4));
    PluginDialogLabel(this, MC::Plugin_Info_c(), QRect(21, 275, 100, 20), 0);
    info_ = new QLineEdit(this);
    info_->setGeometry(120, 274, 391, 22);
    SettingEditorSeparator(this, QRect(21, 307, 490, 4));
    cancel_ = SettingEditorButton(this, MC::Cancel(), QRect(242, 333, 80, 20));
    create_ = SettingEditorButton(this, MC::Plugin_CreateWithSettings(), QRect(331, 333, 180, 20));

    connect(elems_, &QTableWidget::itemSelectionChanged, this, [this] { LBElem_Change(); });
    // The table reports changes made by the program as well as by the user; filling_ lets just the
    // user's edits through to ArrElem.
    connect(props_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) LBProp_CellTextChange(item->row(), item->column());
    });
    // The handler numbers do not follow the buttons on screen: 1 adds, 2 removes, 3 saves and
    // closes, 4 cancels, 5 moves up and 6 moves down.
    connect(add_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(delete_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(create_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(up_, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(down_, &QPushButton::clicked, this, [this] { PushButton6_Action(); });
}

void KSGraphicsPluginSettingEditor::InitWithPPref(std::shared_ptr<PlanePrefs> prefs) {
    // A refused document never reaches PPref and the dialog is not run, so control returns to the
    // caller at once and UserSelectOk is not touched.
    if (!prefs || prefs->Name().compare(QStringLiteral("Class:GraphicsPlugin"), Qt::CaseInsensitive) != 0 ||
        prefs->CompVersion() > 100) {
        hide();
        return;
    }
    PPref = std::move(prefs);
    ArrElem.clear();
    // Elements are numbered from 0 without gaps, and the first empty key ends the list. With
    // Item(0)=Size, Item(1) empty and Item(2)=Color, only Size is loaded.
    for (int i = 0;; ++i) {
        const QString name = PPref->GetPrefForKey(QStringLiteral("Item(%1)").arg(i));
        if (name.isEmpty()) break;
        PluginSettingElement element;
        element.Set(QStringLiteral("Name"), name);
        ArrElem.push_back(element);
    }
    // The type must be read first because it decides which keys are asked for. An element Size of
    // type Slider reads Size.Type, then Size.Caption, Size.Value, Size.Maximum and Size.Minimum.
    // An element of another type than the five keeps just Name and Type.
    for (PluginSettingElement& element : ArrElem) {
        const QString name = element.Get(QStringLiteral("Name"));
        const QString type = PPref->GetPrefForKey(name + QStringLiteral(".Type"));
        element.Set(QStringLiteral("Type"), type);
        for (const auto& property : SettingEditorTypeProperties(type))
            element.Set(property.first, PPref->GetPrefForKey(name + QLatin1Char('.') + property.first));
    }
    info_->setText(PPref->GetPrefForKey(QStringLiteral("PluginInfo")));
    // Must come after the info field is filled, since the saved copy is taken from the field
    // itself; otherwise a freshly opened document would count as changed.
    KeepAsSaved();
    UpdateList();
    // Blocks until done() ends the dialog, so the loading above has to be complete by now.
    ModalHook::ShowModal(*this);
}

// Rebuilds the element table from ArrElem and leaves no row selected; a caller that wants a
// selection must set it afterwards.
void KSGraphicsPluginSettingEditor::UpdateList() {
    // The selection goes before the rows do, so that no old row number is used as an index into
    // ArrElem, which the callers have already changed.
    elems_->clearSelection();
    elems_->setRowCount(0);
    // With nothing selected this empties the property table, and it is called directly because no
    // selection signal comes if nothing was selected before.
    LBElem_Change();
    elems_->setRowCount(int(ArrElem.size()));
    for (int row = 0; row < int(ArrElem.size()); ++row) {
        elems_->setItem(row, 0, SettingEditorCell(ArrElem[size_t(row)].Get(QStringLiteral("Name")), false));
        elems_->setItem(row, 1, SettingEditorCell(ArrElem[size_t(row)].Get(QStringLiteral("Type")), false));
    }
    elems_->clearSelection();
}

int KSGraphicsPluginSettingEditor::SelectedIndex() const {
    const QList<QTableWidgetItem*> selected = elems_->selectedItems();
    if (selected.isEmpty()) return -1;
    const int row = selected.first()->row();
    // The row is checked against ArrElem as well, since table and list can differ in length for a
    // moment; callers may index with any result that is not -1.
    return row >= 0 && row < int(ArrElem.size()) ? row : -1;
}

void KSGraphicsPluginSettingEditor::SelectRow(int row) {
    elems_->clearSelection();
    elems_->selectRow(row);
}

void KSGraphicsPluginSettingEditor::LBElem_Change() {
    // Inserting cells makes the table report changes, which would otherwise be taken for the
    // user's edits while the rows are still being built.
    filling_ = true;
    props_->setRowCount(0);
    const int index = SelectedIndex();
    if (index >= 0) {
        const PluginSettingElement& element = ArrElem[size_t(index)];
        for (const auto& property : element.Properties()) {
            // Name and Type are kept out of the table, so neither can be changed after the element
            // is made. The uniqueness checked by AcceptsNewName thus holds, and the type keeps
            // matching its properties.
            if (SettingEditorIs(property.first, "Name") || SettingEditorIs(property.first, "Type")) continue;
            const int row = props_->rowCount();
            props_->insertRow(row);
            props_->setItem(row, 0, SettingEditorCell(property.first, false));
            props_->setItem(row, 1, SettingEditorCell(property.second, true));
        }
        elemName_->setText(MC::FillMsg(MC::Plugin_PropertiesOf(), element.Get(QStringLiteral("Name"))));
    }
    filling_ = false;
}

void KSGraphicsPluginSettingEditor::LBProp_CellTextChange(int row, int column) {
    const int index = SelectedIndex();
    // Only the value column carries data to store; the name in column 0 serves as the key for Get
    // and Set.
    if (index < 0 || column != 1) return;
    QTableWidgetItem* nameCell = props_->item(row, 0);
    QTableWidgetItem* valueCell = props_->item(row, 1);
    if (!nameCell || !valueCell) return;
    PluginSettingElement& element = ArrElem[size_t(index)];
    QString value = valueCell->text();
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
        // One document line per value: the cell goes back to the stored text.
        ModMessage::Msg_ShowMessage(MC::Msg_Plugin_NoLineBreaks(), QString(),
                                    MC::OK(), QString(), 3);
        // Putting the old text back is itself a cell change, and the flag keeps it from calling
        // this method again.
        filling_ = true;
        valueCell->setText(element.Get(nameCell->text()));
        filling_ = false;
        return;
    }
    element.Set(nameCell->text(), value);
}

bool KSGraphicsPluginSettingEditor::AcceptsNewName(const QString& name) const {
    // The emptiness test comes first so that at(0) is not reached for an empty name. The rule is
    // an ASCII letter, then ASCII letters, digits or underscores: "Size_2" passes, "2nd" fails on
    // its first character and "a-b" on the hyphen.
    bool plain = !name.isEmpty() && name.at(0).isLetter() && name.at(0).unicode() < 128;
    for (const QChar c : name)
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == QLatin1Char('_'))) plain = false;
    if (plain) {
        // The language's own reading of it: one plain name, no keyword.
        const std::vector<script::Token> tokens = script::LexScript({name});
        plain = !tokens.empty() && tokens.front().kind == script::TokenKind::Name && tokens.front().text == name;
    }
    // This one name is refused in any case of its letters, even though it passes the checks above.
    if (plain && name.compare(QStringLiteral("IsPreviewRun"), Qt::CaseInsensitive) == 0) plain = false;
    bool taken = false;
    // Case is ignored, so "size" is refused while "Size" exists. Names are the prefixes of the
    // document's property keys, and two equal ones would write to the same keys.
    for (const PluginSettingElement& element : ArrElem)
        if (element.Get(QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0) taken = true;
    if (plain && !taken) return true;
    // One message covers both refusals; when a name is both taken and not usable, it is reported
    // as taken.
    ModMessage::Msg_ShowMessage(
        MC::FillMsg(taken ? MC::Msg_Plugin_NameTaken() : MC::Msg_Plugin_NameNotUsable(), name),
        MC::Msg_Plugin_NameRule(),
        MC::OK(), QString(), 3);
    return false;
}

void KSGraphicsPluginSettingEditor::PushButton1_Action() {
    KSGraphicsPluginTypeSelector selector(this);
    selector.ShowModalWithin();
    const QString type = selector.AnsType();
    const QString name = selector.AnsName();
    // A missing type or name ends the command with no message and no change.
    if (type.isEmpty() || name.isEmpty()) return;
    if (!AcceptsNewName(name)) return;
    PluginSettingElement element;
    element.Set(QStringLiteral("Name"), name);
    element.Set(QStringLiteral("Type"), type);
    // Fills in the starting values for the type; the element exists only in ArrElem until Save
    // writes it.
    for (const auto& property : SettingEditorTypeProperties(type)) element.Set(property.first, property.second);
    ArrElem.push_back(element);
    UpdateList();
}

void KSGraphicsPluginSettingEditor::PushButton2_Action() {
    const int index = SelectedIndex();
    if (index < 0) return;
    // The element's keys stay in the document until Save, which leaves them out when it writes
    // everything anew.
    ArrElem.erase(ArrElem.begin() + index);
    UpdateList();
}

void KSGraphicsPluginSettingEditor::PushButton5_Action() {
    const int index = SelectedIndex();
    // Covers both no selection (-1) and the first row (0), which has nowhere to go.
    if (index < 1) return;
    std::swap(ArrElem[size_t(index)], ArrElem[size_t(index - 1)]);
    UpdateList();
    // UpdateList dropped the selection; selecting the moved element again lets repeated presses
    // carry it further.
    SelectRow(index - 1);
}

void KSGraphicsPluginSettingEditor::PushButton6_Action() {
    const int index = SelectedIndex();
    // Stops at no selection and at the last row: with three rows, index 2 is not below 2 and the
    // swap would reach past the end.
    if (index < 0 || index >= elems_->rowCount() - 1) return;
    std::swap(ArrElem[size_t(index)], ArrElem[size_t(index + 1)]);
    UpdateList();
    SelectRow(index + 1);
}

bool KSGraphicsPluginSettingEditor::Save() {
    if (!PPref) return false;
    // Script and ScriptFile are not shown in the dialog, so they must be read before DeleteAll and
    // put back, or saving the settings would lose the plug-in's link to its script.
    const QString script = PPref->GetPrefForKey(QStringLiteral("Script"));
    const QString scriptFile = PPref->GetPrefForKey(QStringLiteral("ScriptFile"));
    // Built on a copy: the document in memory changes only with its file.
    PlanePrefs doc = *PPref;
    // Starting from nothing gets rid of keys that belong to removed elements. Merely overwriting
    // would leave, say, Color.Type behind, and a shorter list would still be followed by its old
    // last Item entry.
    doc.DeleteAll();
    doc.SetPrefWithKey(script, QStringLiteral("Script"));
    doc.SetPrefWithKey(scriptFile, QStringLiteral("ScriptFile"));
    doc.SetPrefWithKey(QStringLiteral("True"), QStringLiteral("HasSetting"));
    doc.SetPrefWithKey(info_->text(), QStringLiteral("PluginInfo"));
    for (size_t i = 0; i < ArrElem.size(); ++i) {
        const PluginSettingElement& element = ArrElem[i];
        const QString name = element.Get(QStringLiteral("Name"));
        // Renumbering from 0 in list order keeps the run without gaps that loading relies on, and
        // it is how a moved element keeps its new place.
        doc.SetPrefWithKey(name, QStringLiteral("Item(%1)").arg(i));
        for (const auto& property : element.Properties()) {
            // The name is already stored as the value of Item(n); Type is not skipped, so it is
            // written as a property, for example Size.Type=Slider.
            if (SettingEditorIs(property.first, "Name")) continue;
            doc.SetPrefWithKey(property.second, name + QLatin1Char('.') + property.first);
        }
    }
    // On a worker: the plug-in may lie on any disk the user chose.
    const std::optional<bool> saved = WaitForWorker<bool>("kavio-plugin", [doc] { return doc.Save(); });
    // Covers a worker without a result and a write that failed. PPref and the saved copies stay as
    // they were, so the edits still count as unsaved and can be tried again.
    if (!saved || !*saved) return false;
    *PPref = doc;
    // From here HoldsUnsavedWork answers false until the next change.
    KeepAsSaved();
    return true;
}

bool KSGraphicsPluginSettingEditor::SaveOrTell() {
    // A file the disk refused (full, read-only) is told by the round, once,
    // with its reason; any other failure here.
    const SettingsSaveRound round;
    // Counted before Save so that a rise shows the round has noted the failure. If the count goes
    // from 0 to 1, the message below is skipped; if it stays at 0, the message is shown here and
    // the user is not told twice.
    const size_t noted = SettingsSaveRound::Failures().size();
    if (Save()) return true;
    if (SettingsSaveRound::Failures().size() == noted)
        ModMessage::Msg_ShowMessage(MC::Msg_Plugin_CannotSaveSettings(),
                                    PPref ? PPref->PrefFile().NativePath() : QString(), MC::OK(), QString(), 3);
    return false;
}

void KSGraphicsPluginSettingEditor::KeepAsSaved() {
    // Full copies rather than a changed flag, so an edit that is undone by hand no longer counts
    // as a change.
    savedElems_ = ArrElem;
    savedInfo_ = info_->text();
}

bool KSGraphicsPluginSettingEditor::HoldsUnsavedWork() const {
    // Without a document there is nothing to lose. The comparison includes the order of the
    // elements, so moving one up counts as unsaved and moving it back down clears that again.
    return PPref && (ArrElem != savedElems_ || info_->text() != savedInfo_);
}

bool KSGraphicsPluginSettingEditor::AskBeforeQuit() {
    // True lets the quit go on, so with nothing unsaved no question is asked.
    if (!HoldsUnsavedWork()) return true;
    switch (ModMessage::Msg_ShowMessage_3_Button(MC::Msg_Plugin_SaveSettingsBeforeQuit_q(),
                                                 MC::Msg_Plugin_UnsavedSettingsLost(), MC::Save(), MC::DontSave(),
                                                 MC::Cancel(), 2)) {
    case MessageButton::Action:
        // Saved as by Create: the caller keeps what was written (a new
        // plug-in is not removed again).
        if (!SaveOrTell()) return false;
        UserSelectOk = true;
        return true;
    // Goes on without writing and without setting UserSelectOk, so the edits are given up.
    case MessageButton::Cancel: return true;
    default: break;
    }
    return false;
}

void KSGraphicsPluginSettingEditor::PushButton3_Action() {
    // After a failed save the dialog stays open with the edits intact.
    if (!SaveOrTell()) return;
    // Set before done(), because the caller reads it as soon as the modal run returns.
    UserSelectOk = true;
    done(QDialog::Accepted);
}

// Drops the edits without a question: they live only in ArrElem and the info field, and PPref has
// not been changed by them. UserSelectOk is left alone, so unless it was set earlier,
// CreateNewPlugin removes the new folder.
void KSGraphicsPluginSettingEditor::PushButton4_Action() { done(QDialog::Rejected); }

// Escape and the window manager's close count as Cancel.
void KSGraphicsPluginSettingEditor::reject() { PushButton4_Action(); }

} // namespace kavio
