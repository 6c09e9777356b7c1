// Fakes of the folder-viewer and window script contexts, with the signatures
// of the program's contexts; every call is recorded, readers answer from
// public members the test sets. Also a context registered without members and
// a context class derived from the graphics fake that is not registered.
#pragma once

#include "FakeGlobalContext.h"
#include "FakeGraphicsContext.h"

namespace kavio::test {

class FakeFolderViewerContext : public FakeGlobalContext {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeFolderViewerContext"); }
    static const script::HostClass& ScriptClass();

    void Viewer_Close() { Record("Viewer_Close"); }
    QString Folder() { return folder; }
    QByteArray Archive() { return archive; }
    void HistoryBack() { Record("HistoryBack"); }
    void HistoryPrev() { Record("HistoryPrev"); }
    bool HistoryEnableBack() { return false; }
    bool HistoryEnablePrev() { return false; }
    void Open(const QString& path) { Record("Open", path); }
    int64_t Count() { return 0; }
    void SelectAtNum(int64_t number, bool add) { Record("SelectAtNum", number, add); }
    void SetArchive(const QByteArray& a) { Record("SetArchive", a); }
    void Viewer_OpenNewViewer(const QString& path) { Record("Viewer_OpenNewViewer", path); }
    int64_t Viewer_Count() { return 1; }
    void Viewer_SelectAtIndex(int64_t index) { Record("Viewer_SelectAtIndex", index); }
    void Constructor() { Record("Constructor"); }
    QString Func_CreateFolder(const QString& name) { Record("Func_CreateFolder", name); return name; }
    void Func_CreatePreview() { Record("Func_CreatePreview"); }
    void Func_RemoveSelectionFromPickup() { Record("Func_RemoveSelectionFromPickup"); }
    void Func_ExchangeSelectionImgType(const QString& format) { Record("Func_ExchangeSelectionImgType", format); }
    void Func_ExportSelection() { Record("Func_ExportSelection"); }
    void Func_PrintSelection() { Record("Func_PrintSelection"); }
    void Func_PrintFolder() { Record("Func_PrintFolder"); }
    void Func_SetSelectionLabel(int64_t label) { Record("Func_SetSelectionLabel", label); }
    void Func_SlideShow() { Record("Func_SlideShow"); }
    void Func_TrashSelection() { Record("Func_TrashSelection"); }
    void Func_OpenSelection() { Record("Func_OpenSelection"); }

    ObjectRef Target; // public, so a variable of the script
    QString folder;
    QByteArray archive;
};

class FakeWindowContext : public FakeGlobalContext {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeWindowContext"); }
    static const script::HostClass& ScriptClass();

    Color BackColor() { return backColor; }
    void SetBackColor(Color c) { Record("BackColor=", c); backColor = c; }
    bool FullScreen() { return fullScreen; }
    void SetFullScreen(bool on) { Record("FullScreen=", on); fullScreen = on; }
    int64_t Width() { return width; }
    int64_t Height() { return height; }
    int64_t Left() { return left; }
    int64_t Top() { return top; }
    void SetLeftByAssignment(int64_t v) { Record("Left=", v); left = v; }
    void SetTop(int64_t v) { Record("SetTop", v); top = v; }
    void SetWidth(int64_t v) { Record("SetWidth", v); width = v; }
    void SetHeightByAssignment(int64_t v) { Record("Height=", v); height = v; }
    void SetWidthByAssignment(int64_t v) { Record("Width=", v); width = v; }
    void SetTopByAssignment(int64_t v) { Record("Top=", v); top = v; }
    int64_t MacWindowPtr() { return 0; }
    QString Title() { return title; }
    void SetTitle(const QString& t) { Record("Title=", t); title = t; }
    int64_t Frame() { return 0; }
    int64_t Window_Count() { return 1; }
    void Window_SelectAtIndex(int64_t index) { Record("Window_SelectAtIndex", index); }
    void Close() { Record("Close"); }
    void Refresh() { Record("Refresh"); }
    void SetFocus() { Record("SetFocus"); }
    void Show() { Record("Show"); }
    bool CloseBox() { return true; }
    void Constructor() { Record("Constructor"); }
    void Window_SelectByMacWindowPtr(int64_t handle) { Record("Window_SelectByMacWindowPtr", handle); }

    Color backColor{0, 0, 0, 255};
    bool fullScreen = false;
    int64_t left = 0, top = 0, width = 0, height = 0;
    QString title;
};

// Registered, with no members of its own and no base: scripts reach only the
// built-ins.
class FakeEmptyContext : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeEmptyContext"); }
    static const script::HostClass& ScriptClass();
};

// Never registered: scripts reach what the graphics context registers, not
// its own member.
class FakeUnregisteredGraphics : public FakeGraphicsContext {
public:
    QString FullTypeName() const override { return QStringLiteral("FakeUnregisteredGraphics"); }
    void Sharpen() { Record("Sharpen"); }
};

// Registers every fake above (but the unregistered one), and the runner
// fake of FakeRunnerContext.h, with the process's registry; may be called
// many times.
void RegisterFakeContexts();

} // namespace kavio::test
