// A folder window's controller that does nothing: it holds a real window
// state (its folder is that state's), opens nothing, selects, scrolls and
// queues nothing, has no window and is never closed. Tests derive from it
// and override only what they watch or steer. Main thread, as controllers.
#pragma once

#include "viewers/ViewerInterfaceIF.h"

#include <memory>

namespace kavio::test {

class NullViewer : public ViewerInterfaceIF {
public:
    bool Open(const KavioFolderRef&) override { return false; }
    bool Close() override { return true; }
    KavioFolderRef Folder() override { return status_->GetFolder(); }
    using ViewerInterfaceIF::Redraw;
    void Redraw(bool) override {}
    DictionaryRef GetArchiveViewer(bool) override { return nullptr; }
    bool SetArchiveViewer(const DictionaryRef&) override { return false; }
    bool Show() override { return false; }
    QWidget* ViewerWindow() override { return nullptr; }
    void Reflesh() override {}
    ViewerWindowStatusRef Status() override { return status_; }
    bool IsClosed() override { return false; }
    bool SelectAtNum(int64_t, bool, bool) override { return false; }
    KFListRef Selection() override { return std::make_shared<KFList>(); }
    bool FocusAtNum(int64_t) override { return false; }
    void RequestFileViewRedraw(KavioFileRef) override {}
    bool History_Back() override { return false; }
    bool History_Prev() override { return false; }
    void History_Enable(bool& back, bool& forward) const override { back = forward = false; }
    int64_t PostTask(const TaskRef&) override { return 0; }
    bool Update() override { return false; }

protected:
    const ViewerWindowStatusRef status_ = std::make_shared<ViewerWindowStatus>();
};

} // namespace kavio::test
