#include "folderview/commands/ofi/PictureBatch.h"

#include "core/errors/ModMessage.h"
#include "fileops/TBackupFile.h"
#include "messages/MC.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TSavePicture.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/PageCount.h"
#include "runtime/PlainText.h"

#include <algorithm>
#include <atomic>

namespace kavio::PictureBatch {

namespace {

// Hands its parameter on, or fails when the file is no longer the one read.
class TUnchanged : public Task {
public:
    TUnchanged(FolderItem file, std::shared_ptr<const FileIdentity> identity)
        : file_(std::move(file)), identity_(std::move(identity)) {
        SetVisible(false);
    }
    QString FullTypeName() const override { return QStringLiteral("TUnchanged"); }

protected:
    Variant RunTask(const Variant& param) override {
        if (!identity_->StillAt(file_)) SetErrorCode(ErrorChanged);
        return param;
    }

private:
    const FolderItem file_;
    const std::shared_ptr<const FileIdentity> identity_;
};

// The batch's first step: the question before anything is written.
class TAskFirst : public Task {
public:
    explicit TAskFirst(Ask ask) : ask_(std::move(ask)) { SetVisible(false); }
    QString FullTypeName() const override { return QStringLiteral("TAskFirst"); }

protected:
    Variant RunTask(const Variant& param) override {
        if (!ask_()) SetErrorCode(ErrorCanceled);
        return param;
    }

private:
    const Ask ask_;
};

// The batch, which first makes its groups (its plan, on its worker) and
// notes whether it ran to its end (not stopped by its plan, its question or
// a cancel), so that only then the files left out are told.
class TBatch : public TaskGroup {
public:
    TBatch(std::shared_ptr<std::atomic<bool>> ranToEnd, Plan plan)
        : ranToEnd_(std::move(ranToEnd)), plan_(std::move(plan)) {}

    QString GetStates() const override {
        return planning_.load(std::memory_order_acquire) ? Task::GetStates() : TaskGroup::GetStates();
    }

protected:
    Variant RunTask(const Variant& param) override {
        ranToEnd_->store(false);
        if (plan_ && !RunPlan()) {
            SetErrorCode(ErrorCanceled);
            SetHasError(true);
            return Variant();
        }
        const Variant result = TaskGroup::RunTask(param);
        ranToEnd_->store(!IsCanceled() && ErrorCode() != ErrorCanceled);
        return result;
    }

private:
    // The group is not running yet: what the plan hands on joins it.
    bool RunPlan() {
        SetTaskInfo(MC::Prepareing_r());
        planning_.store(true, std::memory_order_release);
        std::vector<TaskRef> planned;
        const bool goOn = plan_([&planned](const TaskRef& group) { planned.push_back(group); }, CanceledFlag());
        for (const TaskRef& group : planned) AddTaskToGroup(group);
        planning_.store(false, std::memory_order_release);
        SetTaskInfo(QString());
        return goOn && !IsCanceled();
    }

    const std::shared_ptr<std::atomic<bool>> ranToEnd_;
    const Plan plan_;
    std::atomic<bool> planning_{false};
};

} // namespace

std::optional<LeftOutFiles::Why> RefusalOf(const FolderItem& file, bool viewerOnly) {
    if (const auto why = LeftOutFiles::WhyUnreadable(file)) return why;
    // A conversion also reads the pictures the table leaves out (WebP); an
    // edit writes each file back in its own type, which only the table's
    // editable types can be.
    const bool picture = BasicFileInfo::FInfo_IsImageFile(file, viewerOnly) ||
                         (!viewerOnly && imaging::IsReadableBeyondTypeTable(file));
    if (!picture) return LeftOutFiles::Why::NotAPictureFile;
    if (!TSavePicture::CanWriteTarget(file)) return LeftOutFiles::Why::NotWritable;
    return std::nullopt;
}

QString NameLines(const QStringList& names) {
    const qsizetype shown = std::min<qsizetype>(LeftOutFiles::kShownLines, names.size());
    QStringList lines;
    for (qsizetype i = 0; i < shown; ++i) lines << PlainText::OneLine(names[i]);
    if (names.size() > shown) lines << MC::FillMsg(MC::Msg_LeftOutMore(), {QString::number(names.size() - shown)});
    return lines.join(QLatin1Char('\r'));
}

FileGroup::FileGroup(FolderItem file, std::shared_ptr<LeftOutFiles> leftOut)
    : file_(std::move(file)), leftOut_(std::move(leftOut)) {}

TaskRef FileGroup::Unchanged() const { return std::make_shared<TUnchanged>(file_, identity_); }

Variant FileGroup::RunTask(const Variant& param) {
    *identity_ = FileIdentity::Of(file_);
    const Variant result = TaskGroup::RunTask(param);
    // A failed member stays listed: the first one left is the one that failed.
    const std::vector<TaskRef> left = HasError() ? Members() : std::vector<TaskRef>();
    Ended();
    if (leftOut_ && !left.empty() && !IsCanceled() && ErrorCode() != ErrorCanceled)
        leftOut_->Add(file_.DisplayName(), WhyFailed(*left.front(), ErrorCode()));
    return result;
}

LeftOutFiles::Why FileGroup::WhyFailed(const Task& step, int code) const {
    using Why = LeftOutFiles::Why;
    if (code == ErrorChanged) return Why::Changed;
    // A reader that raised could not make a picture that large.
    if (dynamic_cast<const TOpenImage*>(&step)) return LeftOutFiles::WhyUnopened(file_, code == ErrorRaised);
    if (dynamic_cast<const TBackupFile*>(&step)) return Why::NoBackup;
    if (dynamic_cast<const TSavePicture*>(&step)) return Why::NotWrittenOver;
    return Why::EditFailed;
}

std::shared_ptr<TaskGroup> MakeBatch(const QString& name, std::shared_ptr<LeftOutFiles> leftOut, Ask ask,
                                     Plan plan) {
    auto ranToEnd = std::make_shared<std::atomic<bool>>(false);
    auto batch = std::make_shared<TBatch>(ranToEnd, std::move(plan));
    batch->SetTaskName(name);
    batch->SetGoesOnPastFailures(true);
    if (ask) batch->AddTaskToGroup(std::make_shared<TAskFirst>(std::move(ask)));
    batch->SetOnFinish([ranToEnd, leftOut, name] {
        if (ranToEnd->load()) leftOut->Tell(name);
    });
    return batch;
}

bool AskAboutPages(const std::vector<FolderItem>& files, const std::atomic<bool>* canceled) {
    QStringList names;
    for (const FolderItem& file : files)
        if (imaging::PageCount(file) > 1) names << file.DisplayName();
    if (canceled && canceled->load()) return false;
    if (names.isEmpty()) return true;
    return ModMessage::Msg_ShowMessage(MC::Msg_Batch_PagesLost_q(), NameLines(names), MC::OK(), MC::Cancel(), 2);
}

} // namespace kavio::PictureBatch
