// Copy and move of a folder and a picture into another folder, on one disk
// and from one disk to another, with each write-path call failing in turn:
// the items are whole where they were or whole where they went, and a
// copy or move that did not end as it would have says so.
#include "FaultFixture.h"

#include "fileops/copymove/CopyMoveExecutor.h"
#include "support/SmallDisk.h"

namespace kavio::faults {
namespace {

class CopyMoveFaultsTest : public FaultFixture {
protected:
    // A folder of two pictures and a picture beside it, to go into `to`.
    Operation CopyOrMove(const QString& name, bool copy, const QByteArray& to) {
        const QByteArray from = User() + "/from";
        Operation op;
        op.name = name;
        op.roots = Roots();
        if (!to.startsWith(User() + '/')) op.roots << to;
        op.setup = [this, from, to] {
            Reset();
            if (!to.startsWith(User() + '/')) Empty(to);
            MakeFolder(from + "/pics");
            MakeFolder(to);
            WritePicture(from + "/pics/a.png", 300, 200, Qt::red);
            WritePicture(from + "/pics/b.jpg", 200, 300, Qt::green);
            WritePicture(from + "/c.png", 64, 64, Qt::blue);
        };
        op.run = [this, from, to, copy] {
            const QList<FolderItem> sources = {FolderItem::FromNativeBytes(from + "/pics"),
                                               FolderItem::FromNativeBytes(from + "/c.png")};
            CopyMoveExecutor::CopyMove(sources, FolderItem::FromNativeBytes(to), copy, false, true, nullptr);
        };
        op.told = [this] { return Told(); };
        op.unit = UnitByFirstName({from, to});
        return op;
    }
};

TEST_F(CopyMoveFaultsTest, CopyAndMoveOnOneDisk) {
    for (const bool copy : {true, false}) {
        const Outcome outcome =
            RunFaultLoop(CopyOrMove(copy ? QStringLiteral("copy") : QStringLiteral("move"), copy, User() + "/to"));
        ExpectKept(outcome);
    }
}

TEST_F(CopyMoveFaultsTest, CopyAndMoveToAnotherDisk) {
    const test::SmallDisk disk(8192);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    for (const bool copy : {true, false}) {
        const Outcome outcome = RunFaultLoop(CopyOrMove(
            copy ? QStringLiteral("copy to another disk") : QStringLiteral("move to another disk"), copy,
            QFile::encodeName(disk.Path()) + "/to"));
        ExpectKept(outcome);
    }
}

} // namespace
} // namespace kavio::faults
