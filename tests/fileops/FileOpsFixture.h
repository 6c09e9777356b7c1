// A temporary folder for the file-task tests, emptied after each test (also
// of read-only folders and names that are no UTF-8), with the file tasks
// registered.
#pragma once

#include "fileops/FileOps.h"
#include "runtime/FolderItem.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio::test {

class FileOpsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FileOps::Init(); }
    void TearDown() override {
        for (const FolderItem& child : root.Children()) RemoveTree(child.PathBytes());
    }
    FolderItem At(const char* rel) const { return FolderItem::FromNativeBytes(root.PathBytes() + '/' + rel); }
    FolderItem Write(const char* rel, const QByteArray& bytes) const {
        EXPECT_TRUE(WriteBytes(At(rel).PathBytes(), bytes));
        return At(rel);
    }

    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

} // namespace kavio::test
