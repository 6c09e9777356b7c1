#include "model/KFList.h"

#include "core/threads/MainThreadCallbackExecutor.h"

namespace kavio {

KFList::KFList(const KavioFileRef& file) { AddFile(file); }

void KFList::AddFile(const KavioFileRef& file) {
    if (file) files_.push_back(file);
}

KavioFileRef KFList::GetFileAtIndex(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return files_[size_t(index)];
}

void KFList::AddList(const KFList* other) {
    if (!other) return;
    const int n = other->Count(); // taken once: a list added to itself doubles
    for (int i = 0; i < n; ++i) AddFile(other->GetFileAtIndex(i));
}

void KFList::AddFList(FList* items) {
    if (!items) return;
    items->Update();
    for (int i = 0; i < items->Count(); ++i) AddFile(KavioFile::New(items->GetFileAtIndex(i)));
}

FListRef KFList::GetFileList() const {
    auto list = std::make_shared<FList>();
    // The main thread takes the files as the windows last saw them: a disk
    // that does not answer holds no command that starts from a selection.
    // A file that stands for its alias's target is found through the alias.
    const bool here = MainThreadCallbackExecutor::IsMainThread();
    for (const KavioFileRef& file : files_) {
        if (!file) continue;
        if (!here) {
            if (file->Exists()) list->AddFile(file->GetFolderItem());
        } else if (file->LastKnownExists()) {
            list->AddSeenFile(file->LastKnownFolderItem());
        }
    }
    return list;
}

void KFList::AddFiles(const std::vector<KavioFileRef>& files) {
    for (const KavioFileRef& file : files) AddFile(file);
}

} // namespace kavio
