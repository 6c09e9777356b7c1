/*
 * Sets up what scripts can reach in the folder viewer, window and empty fakes, and enters these
 * and the other fake contexts into the global registry. Each ScriptClass builds its table on the
 * first call and then returns the same object. The viewer and window tables extend the global
 * fake's, so scripts there also have the KS_ functions; the empty one extends nothing.
 * RegisterFakeContexts ties them together by asking each class for its table and handing it to the
 * registry.
 */
#include "FakeViewerContexts.h"

#include "FakeRunnerContext.h"

#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"

namespace kavio::test {

using script::HostClass;
using script::HostClassBuilder;

// Target is the one member entered as a field, which scripts use like a variable; the rest are
// entered as methods. A member added to the C++ class stays out of scripts' reach until it has a
// line here. Constructor is an ordinary named entry as far as this table is concerned, and has
// nothing to do with creating the C++ object.
const HostClass& FakeFolderViewerContext::ScriptClass() {
    using C = FakeFolderViewerContext;
    // The parent's table is passed by address, so it has to outlive this one; both are
    // function-local statics whose objects are kept until the program ends.
    static const auto c =
        HostClassBuilder<C>(QStringLiteral("FakeFolderViewerContext"), &FakeGlobalContext::ScriptClass())
            .Field<&C::Target>(QStringLiteral("Target"))
            .Method<&C::Viewer_Close>(QStringLiteral("Viewer_Close"))
            .Method<&C::Folder>(QStringLiteral("Folder"))
            .Method<&C::Archive>(QStringLiteral("Archive"))
            .Method<&C::HistoryBack>(QStringLiteral("HistoryBack"))
            .Method<&C::HistoryPrev>(QStringLiteral("HistoryPrev"))
            .Method<&C::HistoryEnableBack>(QStringLiteral("HistoryEnableBack"))
            .Method<&C::HistoryEnablePrev>(QStringLiteral("HistoryEnablePrev"))
            .Method<&C::Open>(QStringLiteral("Open"))
            .Method<&C::Count>(QStringLiteral("Count"))
            .Method<&C::SelectAtNum>(QStringLiteral("SelectAtNum"))
            .Method<&C::SetArchive>(QStringLiteral("SetArchive"))
            .Method<&C::Viewer_OpenNewViewer>(QStringLiteral("Viewer_OpenNewViewer"))
            .Method<&C::Viewer_Count>(QStringLiteral("Viewer_Count"))
            .Method<&C::Viewer_SelectAtIndex>(QStringLiteral("Viewer_SelectAtIndex"))
            .Method<&C::Constructor>(QStringLiteral("Constructor"))
            .Method<&C::Func_CreateFolder>(QStringLiteral("Func_CreateFolder"))
            .Method<&C::Func_CreatePreview>(QStringLiteral("Func_CreatePreview"))
            .Method<&C::Func_RemoveSelectionFromPickup>(QStringLiteral("Func_RemoveSelectionFromPickup"))
            .Method<&C::Func_ExchangeSelectionImgType>(QStringLiteral("Func_ExchangeSelectionImgType"))
            .Method<&C::Func_ExportSelection>(QStringLiteral("Func_ExportSelection"))
            .Method<&C::Func_PrintSelection>(QStringLiteral("Func_PrintSelection"))
            .Method<&C::Func_PrintFolder>(QStringLiteral("Func_PrintFolder"))
            .Method<&C::Func_SetSelectionLabel>(QStringLiteral("Func_SetSelectionLabel"))
            .Method<&C::Func_SlideShow>(QStringLiteral("Func_SlideShow"))
            .Method<&C::Func_TrashSelection>(QStringLiteral("Func_TrashSelection"))
            .Method<&C::Func_OpenSelection>(QStringLiteral("Func_OpenSelection"))
            .Build();
    return *c;
}

// Reading and assigning a property are separate entries under one script name: Title is read
// through Title and assigned through SetTitle. Top and Width can be set in two ways, by assignment
// and by calling SetTop or SetWidth. These lead to different C++ members, SetTopByAssignment and
// SetTop for example, so each way has its own implementation. Left and Height have only the
// assignment form, and MacWindowPtr and CloseBox have no assigning entry at all.
const HostClass& FakeWindowContext::ScriptClass() {
    using C = FakeWindowContext;
    static const auto c = HostClassBuilder<C>(QStringLiteral("FakeWindowContext"), &FakeGlobalContext::ScriptClass())
                              .Method<&C::BackColor>(QStringLiteral("BackColor"))
                              .Method<&C::FullScreen>(QStringLiteral("FullScreen"))
                              .Assign<&C::SetFullScreen>(QStringLiteral("FullScreen"))
                              .Method<&C::Width>(QStringLiteral("Width"))
                              .Method<&C::Height>(QStringLiteral("Height"))
                              .Method<&C::Left>(QStringLiteral("Left"))
                              .Method<&C::Top>(QStringLiteral("Top"))
                              .Assign<&C::SetLeftByAssignment>(QStringLiteral("Left"))
                              .Method<&C::SetTop>(QStringLiteral("SetTop"))
                              .Method<&C::SetWidth>(QStringLiteral("SetWidth"))
                              .Assign<&C::SetHeightByAssignment>(QStringLiteral("Height"))
                              .Method<&C::MacWindowPtr>(QStringLiteral("MacWindowPtr"))
                              .Method<&C::Title>(QStringLiteral("Title"))
                              .Assign<&C::SetTitle>(QStringLiteral("Title"))
                              .Method<&C::Frame>(QStringLiteral("Frame"))
                              .Method<&C::Window_Count>(QStringLiteral("Window_Count"))
                              .Method<&C::Window_SelectAtIndex>(QStringLiteral("Window_SelectAtIndex"))
                              .Method<&C::Close>(QStringLiteral("Close"))
                              .Method<&C::Refresh>(QStringLiteral("Refresh"))
                              .Method<&C::SetFocus>(QStringLiteral("SetFocus"))
                              .Method<&C::Show>(QStringLiteral("Show"))
                              .Method<&C::CloseBox>(QStringLiteral("CloseBox"))
                              .Method<&C::Constructor>(QStringLiteral("Constructor"))
                              .Assign<&C::SetBackColor>(QStringLiteral("BackColor"))
                              .Assign<&C::SetWidthByAssignment>(QStringLiteral("Width"))
                              .Assign<&C::SetTopByAssignment>(QStringLiteral("Top"))
                              .Method<&C::Window_SelectByMacWindowPtr>(QStringLiteral("Window_SelectByMacWindowPtr"))
                              .Build();
    return *c;
}

// A table with no parent and no members. With it a test can see how a script fares when the
// context offers not even KS_MsgBox or KS_Log.
const HostClass& FakeEmptyContext::ScriptClass() {
    static const auto c = HostClassBuilder<FakeEmptyContext>(QStringLiteral("FakeEmptyContext")).Build();
    return *c;
}

// A new fake context needs a line here as well as its own ScriptClass, or this function will not
// make it known to the registry. The order of the lines does not affect how the tables are built,
// since a derived ScriptClass builds its parent's table itself when needed.
void RegisterFakeContexts() {
    // Taken by reference: this is the registry shared by the whole process, so the entries are not
    // confined to the test that calls this function.
    script::HostRegistry& registry = script::HostRegistry::Global();
    registry.Register(FakeGlobalContext::ScriptClass());
    registry.Register(FakeGraphicsContext::ScriptClass());
    registry.Register(FakeFolderViewerContext::ScriptClass());
    registry.Register(FakeWindowContext::ScriptClass());
    registry.Register(FakeEmptyContext::ScriptClass());
    registry.Register(FakeRunnerContext::ScriptClass());
}

} // namespace kavio::test
