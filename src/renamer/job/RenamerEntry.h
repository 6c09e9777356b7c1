// RenamerEntry: one file of a rename job: the file, the new name the job's
// script last made for it (adjusted by the job), and the errors and notes of
// that computation. The statement's elements report to it while the script
// runs on its file; the job adds its own findings.
//
// Names are bytes, as the file system has them. After the job renamed the
// file, the entry's file is the renamed item (a path does not follow its
// file). Main thread only.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "runtime/FolderItem.h"
#include "runtime/Object.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavio {

class RenamerStatement;

class RenamerEntry : public Object, public RenamerErrorReportable {
public:
    explicit RenamerEntry(const FolderItem& file) : file_(file) {}

    QString FullTypeName() const override { return QStringLiteral("RenamerEntry"); }

    // The file's present name, read from its item at every call.
    QByteArray GetOrgName() const { return file_.NameBytes(); }
    const FolderItem& Target() const { return file_; }

    // Empties the errors and the new name, then makes the new name with the
    // statement from the file and its facts (read on a worker: the entry
    // asks the disk nothing): without a statement, the stop error
    // "スクリプトがありません".
    void Update(RenamerStatement* statement, const FileStat& facts);

    void ReportError(const RenamerErrorRef& error) override;
    int64_t CountError() const { return int64_t(errs_.size()); }
    // None outside 0 .. CountError - 1.
    RenamerErrorRef GetError(int64_t index) const;
    // The largest type among the errors; 0 without any.
    int64_t WorstType() const;
    bool IsBlocked() const { return WorstType() >= 3; }

    const QByteArray& GetNewName() const { return nameNew_; }
    // When the name differs from the new name (byte for byte): takes it, and
    // notes the change (the note, or a general one when the note is empty).
    void SetNameNew(const QByteArray& name, const QString& note);

private:
    friend class Renamer;
    FolderItem file_;
    QByteArray nameNew_;
    std::vector<RenamerErrorRef> errs_;
};

using RenamerEntryRef = std::shared_ptr<RenamerEntry>;

} // namespace kavio
