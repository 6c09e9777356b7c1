// One copy or move request from start to end, and its message.
#include "fileops/copymove/CopyMoveExecutor.h"

#include "core/errors/ModMessage.h"
#include "fileops/FileMngError.h"
#include "fileops/copymove/TCopyMoveRun.h"
#include "messages/MC.h"
#include "platform/files/FileAction.h"

#include <QtCore/QThread>

namespace kavio {

namespace {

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
        if (rename && !target.IsNull() && target.Exists())
            target = folder.ChildBytes(FileAction::FindNameBytes(folder, target.NameBytes(), QByteArray()));
        try {
            plan.append(std::make_shared<CopyMoveAction>(source, target, isCopy));
        } catch (const FileActionException& e) {
            *refusal = Refusal{int(e.ErrorCode), e.Source, e.Dest};
        }
        QThread::yieldCurrentThread();
    }
    return plan;
}

int Request(const QList<FolderItem>& sources, const FolderItem& folder, bool isCopy, bool rename,
            std::shared_ptr<CollisionQuestion> question, Refusal* report) {
    const QList<CopyMoveActionRef> plan = Plan(sources, folder, isCopy, rename, report);
    if (report->code != FileMngError::Success) return report->code;
    try {
        CopyMoveExecutor executor(plan);
        executor.SetQuestion(std::move(question));
        if (!executor.AskResolveCollision()) return FileMngError::Cancelled;
        const int result = TCopyMoveRun::RunOnOwnManager(executor);
        if (result == FileMngError::SourceLeft && !executor.SourcesLeft().isEmpty()) {
            report->source = executor.SourcesLeft().first();
        } else if (result == FileMngError::TrashEntryLeft && !executor.TrashEntriesLeft().isEmpty()) {
            report->source = executor.TrashEntriesLeft().first();
        } else if (result != FileMngError::Success && result != FileMngError::Cancelled && executor.GetLastAction()) {
            report->source = executor.GetLastAction()->GetSource();
            report->destination = executor.GetLastAction()->GetDestItem();
        }
        return result;
    } catch (const FileActionException& e) {
        // A merged folder meeting a file of its name inside the destination.
        *report = Refusal{int(e.ErrorCode), e.Source, e.Dest};
        return report->code;
    } catch (const std::exception&) {
        return FileMngError::Unexpected;
    }
}

QString NameOf(const FolderItem& item) { return !item.IsNull() && item.Exists() ? item.Name() : QString(); }

} // namespace

int CopyMoveExecutor::CopyMove(const QList<FolderItem>& sources, const FolderItem& destinationFolder, bool isCopy,
                               bool rename, bool showErrors, std::shared_ptr<CollisionQuestion> question) {
    Refusal report;
    const int result = Request(sources, destinationFolder, isCopy, rename, std::move(question), &report);
    if (showErrors && result != FileMngError::Success)
        ShowFileMngError(result, isCopy, report.source, report.destination);
    return result;
}

void CopyMoveExecutor::ShowFileMngError(int code, bool isCopy, const FolderItem& source,
                                        const FolderItem& destination) {
    const QString headline = MC::FillMsg(MC::Msg_Fail(), isCopy ? MC::Copy() : MC::Move());
    const QString sourceName = NameOf(source);
    const QString destName = NameOf(destination);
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
        detail = MC::FillMsg(MC::Msg_FileAction_CannotMoveInternal(), NameOf(into), sourceName);
        break;
    }
    case FileMngError::VolumeFull:
        detail = FileMngError::VolumeFullText(destination.IsNull() ? QString() : destination.Parent().DisplayName());
        break;
    case FileMngError::SourceLeft: detail = FileMngError::SourceLeftText(sourceName); break;
    case FileMngError::TrashEntryLeft: detail = FileMngError::TrashEntryLeftText(sourceName); break;
    case FileMngError::Unexpected: detail = MC::Error(); break;
    default: break;
    }
    if (detail.isEmpty()) return;
    ModMessage::Msg_ShowMessage(headline, detail, MC::OK(), QString(), 0);
}

} // namespace kavio
