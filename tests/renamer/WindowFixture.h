// The renamer's windows under test: a private settings folder with the
// script library loaded, the windows registered, a temporary folder of
// files, a scripted prompter, and WhenModal, which acts on a modal window
// once its own event loop runs it (the windows are modal: the call that
// opens one returns when it has closed).
#pragma once

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "renamer/RenamerUI.h"
#include "renamer/job/Renamer.h"
#include "renamer/store/RenamerMng.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"
#include "support/WhenModal.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kavio::test {

// Clicks the row of a list or table view, as a user does.
inline void ClickRow(QAbstractItemView* view, int row, int column = 0) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}
inline void DoubleClickRow(QAbstractItemView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RenamerMng::ResetForTesting();
        RenamerMng::InitRenamerMng();
        RenamerUI::Register();
    }
    void TearDown() override {
        RenamerMng::ResetForTesting();
        for (const FolderItem& child : root.Children()) RemoveTree(child.PathBytes());
    }
    FolderItem Make(const QByteArray& name) {
        const FolderItem item = root.ChildBytes(name);
        EXPECT_TRUE(WriteBytes(item.PathBytes(), name));
        return item;
    }
    RenamerRef Job(const QList<QByteArray>& names) {
        QList<FolderItem> files;
        for (const QByteArray& name : names) files << Make(name);
        return Renamer::New(files);
    }
    // The library holding only these scripts, in order.
    static void Library(std::initializer_list<std::pair<QString, QString>> scripts) {
        const DictionaryRef library = RenamerMng::ScriptLibrary();
        library->RemoveAll();
        for (const auto& [name, script] : scripts) library->SetValue(name, script);
    }
    static QString Script(const QString& name) { return RenamerMng::ScriptLibrary()->Lookup(name, Variant()).StringValue(); }

    ScopedXdgHome xdg;
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

} // namespace kavio::test
