// KSErrListWindow: the list of the compile errors of one script run: a row
// per error with the line number the engine reported, the text of that line
// of the source, and a Japanese message looked up by the engine's error
// number (empty for a number without a message). The runner opens it on the
// first compile error of a run and adds every further error of that run.
//
// There is one shared instance: Shared() answers the open window or makes
// one, shown at once; closing the window ends it (the next compile error
// makes a fresh one). It only shows: no buttons, no menu handlers.
//
// Source lines are counted as the engine counts them (SplitScriptLines: CR,
// LF or CR LF), from 0, so a line number shows its own line whatever line
// ends the script was written with.
//
// Main thread only. Nothing here raises.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QTreeWidget;

namespace kavio {

class KSErrListWindow : public QWidget {
    Q_OBJECT
public:
    // The open instance, or a new one, shown.
    static KSErrListWindow* Shared();
    // The open instance; nullptr when none is open.
    static KSErrListWindow* Instance();

    // Empties the list and keeps the source's lines.
    void InitWithScript(const QString& source);
    // Appends a row for one compile error.
    void AddErr(int64_t line, int64_t code);

    QTreeWidget* ListBox1() const { return list_; }
    const QStringList& Scr() const { return scr_; }
    // The message shown for an error number; empty for one without a message.
    static QString MessageFor(int64_t code);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KSErrListWindow();
    void FitColumns();

    QTreeWidget* list_ = nullptr;
    QStringList scr_;
};

} // namespace kavio
