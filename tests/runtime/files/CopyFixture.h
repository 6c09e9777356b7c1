// The tree every copy and move test works on: files of several sizes, a
// folder with dot files, a read-only folder, a link to a folder outside the
// tree, a dangling link, a name that is not UTF-8, tags and comments (where
// the file system takes them) and modification times with nanoseconds.
#pragma once

#include "support/FileTreeSupport.h"
#include "support/FolderItemPrint.h"
#include "runtime/FolderItem.h"
#include "runtime/files/CopyProgress.h"

#include <QtCore/QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kavio::test {

// Bytes that differ from position to position, so a misplaced chunk shows.
inline QByteArray Pattern(int size, int seed) {
    QByteArray out(size, Qt::Uninitialized);
    uint32_t x = 2654435761u * uint32_t(seed + 1);
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 24);
    }
    return out;
}

// A progress sink that runs a hook after every change (to cancel at a chosen
// point, or to change the disk under the engine).
class HookProgress : public CopyProgress {
public:
    std::function<void(HookProgress&)> hook;

protected:
    void Changed() override {
        if (hook) hook(*this);
    }
};

class CopyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = FolderItem(tmp.path());
    }
    void TearDown() override {
        for (const FolderItem& child : root.Children()) RemoveTree(child.PathBytes());
    }

    FolderItem Path(const char* rel) const { return FolderItem::FromNativeBytes(root.PathBytes() + '/' + rel); }

    // Builds the tree at rel (inside root) and returns it.
    FolderItem MakeTree(const char* rel = "tree", int bigSize = 300 * 1024) {
        const QByteArray t = root.PathBytes() + '/' + rel;
        const QByteArray outside = root.PathBytes() + "/outside";
        mkdir(outside.constData(), 0755);
        WriteBytes(outside + "/o.txt", "outside");
        mkdir(t.constData(), 0755);
        mkdir((t + "/sub").constData(), 0750);
        mkdir((t + "/sub/deep").constData(), 0755);
        mkdir((t + "/.dotdir").constData(), 0755);
        mkdir((t + "/ro").constData(), 0755);
        WriteBytes(t + "/a.txt", "alpha");
        WriteBytes(t + "/empty", "");
        WriteBytes(t + "/sub/big.bin", Pattern(bigSize, 1));
        WriteBytes(t + "/sub/deep/c.txt", Pattern(5000, 2));
        WriteBytes(t + "/.hidden", "dot file");
        WriteBytes(t + "/.dotdir/x", "x");
        WriteBytes(t + "/caf\xe9.jpg", Pattern(999, 3));  // Latin-1 bytes: no UTF-8 name
        WriteBytes(t + "/ro/kept.txt", "read-only folder");
        chmod((t + "/a.txt").constData(), 0600);
        symlink(outside.constData(), (t + "/link-out").constData());
        symlink("nowhere/missing", (t + "/dangling").constData());
        if (TakesUserAttributes(t)) {
            setxattr((t + "/a.txt").constData(), "user.xdg.tags", "Red", 3, 0);
            setxattr((t + "/a.txt").constData(), "user.xdg.comment", "a comment", 9, 0);
            setxattr((t + "/sub").constData(), "user.xdg.tags", "Blue", 4, 0);
        }
        // Times last, deepest first, so that nothing touches them afterwards.
        int64_t ns = 1600000000LL * 1000000000LL + 123456789;
        for (const char* p : {"/a.txt", "/empty", "/sub/big.bin", "/sub/deep/c.txt", "/.hidden", "/.dotdir/x",
                              "/caf\xe9.jpg", "/ro/kept.txt", "/link-out", "/dangling", "/sub/deep", "/sub",
                              "/.dotdir", "/ro", ""})
            SetMTime(t + p, ns += 1000000007);
        chmod((t + "/ro").constData(), 0555);
        return FolderItem::FromNativeBytes(t);
    }

    QTemporaryDir tmp;
    FolderItem root;
};

} // namespace kavio::test
