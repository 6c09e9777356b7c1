/*
 * Runs a PictureFilter over a picture and answers that same picture object. The filter is also the
 * link between threads: the run, GetProgress and TaskCanceledEdit each fetch the shared pointer
 * under the mutex, then work on the filter without the lock, through its atomic Progress and
 * ShouldStop. The dialog and the archive replace the whole filter.
 */
#include "picture/edit/TPicEditFilter.h"

#include "messages/MC.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditDialogs.h"
#include "runtime/RuntimeException.h"

namespace kavio {

namespace {
const QString kClassKey = QStringLiteral("Class:TPicEditFilter");
const QString kFilterKey = QStringLiteral("ParamFilter");
} // namespace

// Takes its own copy of the filter, so later changes to the caller's object do not reach this
// task.
TPicEditFilter::TPicEditFilter(const Picture& picture, const PictureFilter* filter)
    : paramImg_(picture),
      paramFilter_(filter ? std::make_shared<PictureFilter>(*filter) : std::make_shared<PictureFilter>(3)) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_ApplyFilter());
}

PictureFilterRef TPicEditFilter::ParamFilter() const {
    std::lock_guard lock(mutex_);
    return paramFilter_;
}

// Swaps the pointer and leaves the old filter's contents alone; whoever already fetched the old
// one keeps it alive until done.
void TPicEditFilter::SetParamFilter(PictureFilterRef filter) {
    std::lock_guard lock(mutex_);
    paramFilter_ = std::move(filter);
}

int TPicEditFilter::GetProgress() const {
    const PictureFilterRef filter = ParamFilter();
    return filter ? int(filter->Progress.load(std::memory_order_relaxed)) : 0;
}

// Leaves the stop request on the filter itself, because the run spends its time inside the
// filter's call.
void TPicEditFilter::TaskCanceledEdit() {
    if (const PictureFilterRef filter = ParamFilter()) filter->ShouldStop.store(true, std::memory_order_release);
}

bool TPicEditFilter::SettingRequested(const Picture& picture) {
    if (!picture) return false;
    auto dialog = PicEditDialogs::NewFilterDialog(FullTypeName());
    if (!dialog) return false;
    dialog->SetPreviewSource(picture);
    dialog->ShowModal();
    const DictionaryRef settings = dialog->GetSettingDict();
    const Picture preview = dialog->GetPreviewOfresult();
    dialog->Close();
    if (!settings) throw NilObjectException(QStringLiteral("no settings from the filter dialog"));
    // A missing entry reads as false and so counts as a cancel.
    if (!settings->Lookup(QStringLiteral("UserSelectedOK"), false).BooleanValue()) return false;
    // Filled completely before SetParamFilter publishes it, so no other thread meets a half-read
    // filter.
    auto filter = std::make_shared<PictureFilter>();
    filter->InitWithArchive(settings->Value(QStringLiteral("FilterString")).StringValue());
    SetParamFilter(std::move(filter));
    SetPreviewOfResult(preview);
    return true;
}

Picture TPicEditFilter::RunPictureTask(const Picture& picture) {
    const Picture held = paramImg_.Get();
    const Picture target = held ? held : picture;
    if (!target) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    const PictureFilterRef filter = ParamFilter();
    if (IsCanceled() || !filter) return nullptr;
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_ApplyFilter()));
    filter->AcceptFilterToPicture(target);
    // The filter call returns no verdict that is used here, so the cancel state is asked again; a
    // cancelled run answers nullptr.
    return IsCanceled() ? nullptr : target;
}

DictionaryRef TPicEditFilter::ArchiveTask() const {
    const PictureFilterRef filter = ParamFilter();
    // Without a filter there is nothing to store, and no dictionary is made.
    if (!filter) return nullptr;
    DictionaryRef d = Dictionary::Create();
    d->SetValue(kClassKey, true);
    d->SetValue(kFilterKey, filter->Archive());
    return d;
}

void TPicEditFilter::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(kClassKey)) return;
    auto filter = std::make_shared<PictureFilter>();
    filter->InitWithArchive(settings->Value(kFilterKey).StringValue());
    SetParamFilter(std::move(filter));
}

} // namespace kavio
