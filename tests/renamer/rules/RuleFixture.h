// A temporary folder of files for the rule tests: each file made with the
// size asked for and modified on 7 May 2024 at noon, local time; a reporter
// that keeps what a statement hands over; and Run, a statement run on a file
// with the facts the job's worker reads for it.
#pragma once

#include "renamer/rules/RenamerElement.h"
#include "renamer/rules/RenamerStatement.h"
#include "runtime/FolderItem.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace kavio::test {

struct ErrorList : RenamerErrorReportable {
    std::vector<RenamerErrorRef> errors;
    void ReportError(const RenamerErrorRef& error) override {
        if (error) errors.push_back(error);
    }
};

inline QByteArray Run(RenamerStatement& statement, const FolderItem& file, RenamerErrorReportable* reporter) {
    return statement.Execute(file, file.Stat(), reporter);
}

class RuleFixture : public ::testing::Test {
protected:
    static QDateTime Day() { return QDateTime(QDate(2024, 5, 7), QTime(12, 0)); }

    FolderItem File(const QByteArray& name, int64_t size = 1) const {
        const FolderItem item = FolderItem::FromNativeBytes(root.PathBytes() + '/' + name);
        if (!item.Exists()) {
            EXPECT_TRUE(WriteBytes(item.PathBytes(), {}));
            EXPECT_EQ(truncate(item.PathBytes().constData(), off_t(size)), 0) << name.constData();
            EXPECT_TRUE(SetMTime(item.PathBytes(), Day().toMSecsSinceEpoch() * 1000000));
        }
        return item;
    }

    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

} // namespace kavio::test
