// One copy or move request from start to end, and its message.
#include "fileops/copymove/CopyMoveExecutor.h"

#include "core/errors/ModMessage.h"
#include "core/threads/WaitForWorker.h"
#include "fileops/FileMngError.h"
#include "fileops/copymove/TCopyMoveRun.h"
#include "messages/MC.h"
#include "platform/files/FileAction.h"

#include <QtCore/QThread>

namespace kavio {

namespace {

// Success as the code means nothing was refused. After a run only the items are filled in, for the
// message; the code then comes from the run's result.
struct Refusal {
    int code = FileMngError::Success;
    FolderItem source, destination;
};

// The plan of the request: one action per source, or the last refusal.
QList<CopyMoveActionRef> Plan(const QList<FolderItem>& sources, const FolderItem& folder, bool isCopy, bool rename,
                              Refusal* refusal) {
    QList<CopyMoveActionRef> plan;
    for (const FolderItem& source : sources) {
        FolderItem target = folder.ChildBytes(source.NameBytes());
        // A new name is looked for only when the plain one is taken, so a free name is kept as it
        // is.
        if (rename && !target.IsNull() && target.Exists())
            target = folder.ChildBytes(FileAction::FindNameBytes(folder, target.NameBytes(), QByteArray()));
        try {
            // The action's constructor throws when it refuses a pair. The loop still goes on, and
            // a later refusal overwrites an earlier one; the plan is then incomplete, but
            // PlanAndAsk drops it once a refusal code is set.
            plan.append(std::make_shared<CopyMoveAction>(source, target, isCopy));
        } catch (const FileActionException& e) {
            *refusal = Refusal{int(e.ErrorCode), e.Source, e.Dest};
        }
        QThread::yieldCurrentThread();
    }
    return plan;
}

// What the worker planned and asked: the code of a refusal or cancel, or the
// executor to run.
struct Planned {
    // The executor is set only when this stays Success; Request takes a null executor as the sign
    // to return the code without running anything.
    int code = FileMngError::Success;
    Refusal report;
    std::shared_ptr<CopyMoveExecutor> executor;
};

// Runs on the worker. Refusals and standard exceptions raised while the executor is built or the
// questions are asked become codes in the result.
Planned PlanAndAsk(const QList<FolderItem>& sources, const FolderItem& folder, bool isCopy, bool rename,
                   const std::shared_ptr<CollisionQuestion>& question) {
    Planned planned;
    const QList<CopyMoveActionRef> plan = Plan(sources, folder, isCopy, rename, &planned.report);
    if (planned.report.code != FileMngError::Success) {
        planned.code = planned.report.code;
        return planned;
    }
    try {
        // An empty source list gives an empty plan, for which this constructor throws.
        auto executor = std::make_shared<CopyMoveExecutor>(plan);
        // Has to come before the asking: without a question AskFor would create the dialog one
        // itself, here on the worker.
        executor->SetQuestion(question);
        if (!executor->AskResolveCollision()) {
            planned.code = FileMngError::Cancelled;
            return planned;
        }
        planned.executor = std::move(executor);
    } catch (const FileActionException& e) {
        // A merged folder meeting a file of its name inside the destination.
        planned.report = Refusal{int(e.ErrorCode), e.Source, e.Dest};
        planned.code = planned.report.code;
    } catch (const std::exception&) {
        planned.code = FileMngError::Unexpected;
    }
    return planned;
}

// Plans on a worker, then runs the executor that came back. The report receives the items the
// message should name, and the return value is the code.
int Request(const QList<FolderItem>& sources, const FolderItem& folder, bool isCopy, bool rename,
            std::shared_ptr<CollisionQuestion> question, Refusal* report) {
    // The question the program asks is made here, on the main thread.
    if (!question) question = DialogCollisionQuestion();
    std::optional<Planned> planned;
    try {
        // The lambda holds copies, so a worker still busy with the disk after the wait has ended
        // early keeps its own data.
        planned = WaitForWorker<Planned>("kavio-plan", [sources, folder, isCopy, rename, question] {
            return PlanAndAsk(sources, folder, isCopy, rename, question);
        });
    } catch (const std::exception&) {
        return FileMngError::Unexpected;
    }
    // No value comes back when the program quits during the wait.
    if (!planned) return FileMngError::Cancelled;
    *report = planned->report;
    if (!planned->executor) return planned->code;
    CopyMoveExecutor& executor = *planned->executor;
    try {
        const int result = TCopyMoveRun::RunOnOwnManager(executor);
        if (result == FileMngError::SourceLeft && !executor.SourcesLeft().isEmpty()) {
            // Sources are found to have stayed only at the engine's finish, after all actions, so
            // the last action may concern another item.
            report->source = executor.SourcesLeft().first();
        } else if (result == FileMngError::TrashEntryLeft && !executor.TrashEntriesLeft().isEmpty()) {
            // This is the item at its new place; its old path no longer exists and would give an
            // empty name.
            report->source = executor.TrashEntriesLeft().first();
        } else if (result != FileMngError::Success && result != FileMngError::Cancelled && executor.GetLastAction()) {
            // A failing action ends the run, so the last one started is the one to name.
            report->source = executor.GetLastAction()->GetSource();
            report->destination = executor.GetLastAction()->GetDestItem();
        }
        return result;
    } catch (const std::exception&) {
        return FileMngError::Unexpected;
    }
}

// Empty for a null or missing item; FileMngErrorText also uses the empty name as the sign that the
// destination is not there.
QString NameOf(const FolderItem& item) { return !item.IsNull() && item.Exists() ? item.Name() : QString(); }

// An empty text shows nothing, which is how codes without a message, a cancel among them, stay
// silent.
void ShowDetail(bool isCopy, const QString& detail) {
    if (detail.isEmpty()) return;
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), isCopy ? MC::Copy() : MC::Move()), detail, MC::OK(),
                                QString(), 0);
}

} // namespace

// Uses the worker up to twice, first for the plan and then for the message text. The request's
// code is returned whatever becomes of the message.
int CopyMoveExecutor::CopyMove(const QList<FolderItem>& sources, const FolderItem& destinationFolder, bool isCopy,
                               bool rename, bool showErrors, std::shared_ptr<CollisionQuestion> question) {
    Refusal report;
    const int result = Request(sources, destinationFolder, isCopy, rename, std::move(question), &report);
    if (!showErrors || result == FileMngError::Success) return result;
    // The names in the message are read from their disk on a worker too.
    std::optional<QString> detail;
    try {
        detail = WaitForWorker<QString>("kavio-plan", [result, report] {
            return FileMngErrorText(result, report.source, report.destination);
        });
    } catch (const std::exception&) {
        // If the names cannot be read, the general error text is shown instead, so the failure is
        // still told.
        detail = MC::Error();
    }
    if (detail) ShowDetail(isCopy, *detail);
    return result;
}

// Unlike CopyMove, this reads the items' names from the disk on the calling thread.
void CopyMoveExecutor::ShowFileMngError(int code, bool isCopy, const FolderItem& source,
                                        const FolderItem& destination) {
    ShowDetail(isCopy, FileMngErrorText(code, source, destination));
}

QString CopyMoveExecutor::FileMngErrorText(int code, const FolderItem& source, const FolderItem& destination) {
    const QString sourceName = NameOf(source);
    const QString destName = NameOf(destination);
    // A destination that is null or missing counts as a folder, so Locked then gives the folder
    // message with an empty name.
    const bool destIsFolder = NameOf(destination).isEmpty() || destination.IsFolder();
    QString detail;
    switch (code) {
    case FileMngError::NotFound: detail = MC::Msg_FileNotFound(); break;
    case FileMngError::InvalidParam: detail = MC::Msg_InvalidParam(); break;
    case 3:
    case 5: detail = MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), destName); break;
    case FileMngError::Exists:
    case 9:
    case FileMngError::FolderOntoFile:
        detail = MC::FillMsg(MC::Msg_FileAction_ReplaceErr(), destName, sourceName);
        break;
    case FileMngError::Locked:
        detail = MC::FillMsg(destIsFolder ? MC::Msg_FileAction_CannotWriteDir() : MC::Msg_FileAction_CannotWriteFile(),
                             destName);
        break;
    case FileMngError::InsideSource: {
        // The destination is the place the folder would take inside the
        // folder it was dropped on: that folder is the one to name.
        const FolderItem into = destination.IsNull() || destination.IsFolder() ? destination : destination.Parent();
        // Moving "A" into its own sub-folder "B" gives the destination "A/B/A", which is not a
        // folder yet, so its parent "B" is named along with the source "A".
        detail = MC::FillMsg(MC::Msg_FileAction_CannotMoveInternal(), NameOf(into), sourceName);
        break;
    }
    case FileMngError::VolumeFull:
        // The parent is named because the destination itself may never have been created.
        detail = FileMngError::VolumeFullText(destination.IsNull() ? QString() : destination.Parent().DisplayName());
        break;
    case FileMngError::SourceLeft: detail = FileMngError::SourceLeftText(sourceName); break;
    case FileMngError::TrashEntryLeft: detail = FileMngError::TrashEntryLeftText(sourceName); break;
    case FileMngError::Unexpected: detail = MC::Error(); break;
    // Other codes leave the text empty, and ShowDetail then shows no message.
    default: break;
    }
    return detail;
}

} // namespace kavio
