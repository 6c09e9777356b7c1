// KSFolderViewerContext: the context of scripts run as "FolderViewer".
// Besides every global function it works one folder window as a user would:
// reads its folder, shows another, steps through the tab's history, selects
// items, keeps and restores the window's frame, runs the folder-window
// commands on the selection, picks another folder window or opens a new one.
//
// The target is the controller of one folder window, held (it stays alive
// while the context refers to it); a controller whose window was closed
// meanwhile counts as none. The constructor targets the front folder window;
// afterwards only Viewer_SelectAtIndex and Viewer_Close change the target.
// Without a target the functions do nothing and give the empty text, 0 or
// False; Viewer_Count, Viewer_SelectAtIndex and Viewer_OpenNewViewer work
// with or without one.
//
// Paths pass as the bytes of the native path (as KS_SelectFolder gives them);
// a path that names no existing item is no error: the function does nothing.
// Archive gives the window's frame and bars (no tabs) as the raw bytes of a
// dictionary archive, for SetArchive, perhaps after KS_SetPref; SetArchive of
// bytes that are no such archive changes nothing but redraws.
//
// The commands go through the folder window's command table
// (ViewerOFIOperations::Current()); one that is not there logs so and does
// nothing. What the commands report themselves (boxes, log lines) is theirs.
//
// Threads: the functions work folder windows: off the main thread they raise
// UnsupportedOperationException, which ends the run. They catch nothing: a
// failure of a command ends the run with a run-time error.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "scripting/KavioScriptGlobalContext.h"

namespace kavio {

class KSFolderViewerContext : public KavioScriptGlobalContext {
public:
    KSFolderViewerContext();
    ~KSFolderViewerContext() override;
    QString FullTypeName() const override { return QStringLiteral("KSFolderViewerContext"); }
    static const script::HostClass& ScriptClass();

    virtual void Viewer_Close();
    virtual QByteArray Folder();
    virtual QByteArray Archive();
    virtual void HistoryBack();
    virtual void HistoryPrev();
    virtual bool HistoryEnableBack();
    virtual bool HistoryEnablePrev();
    virtual void Open(const QByteArray& path);
    virtual int64_t Count();
    virtual void SelectAtNum(int64_t number, bool add);
    virtual void SetArchive(const QByteArray& archive);
    virtual void Viewer_OpenNewViewer(const QByteArray& path);
    virtual int64_t Viewer_Count();
    virtual void Viewer_SelectAtIndex(int64_t index);
    virtual void Constructor();
    virtual QString Func_CreateFolder(const QString& name);
    virtual void Func_CreatePreview();
    virtual void Func_RemoveSelectionFromPickup();
    virtual void Func_ExchangeSelectionImgType(const QString& format);
    virtual void Func_ExportSelection();
    virtual void Func_PrintSelection();
    virtual void Func_PrintFolder();
    virtual void Func_SetSelectionLabel(int64_t label);
    virtual void Func_SlideShow();
    virtual void Func_TrashSelection();
    virtual void Func_OpenSelection();

    // The controller the functions act on; nullptr for none.
    ViewerInterfaceRef Target;

private:
    // The target when it is open; nullptr otherwise. Raises off the main
    // thread.
    ViewerInterfaceRef Live(const char* function) const;
};

} // namespace kavio
