// The scripting tests' fixture: the runner's boxes answered by a scripted
// prompter (and recorded), the compile-error list closed after each test,
// and a one-call run of a source.
#pragma once

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "scripting/KSErrListWindow.h"
#include "scripting/KavioZBScript.h"
#include "scripting/ScriptingSetup.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kavio::test {

struct ScriptRunResult {
    QString result;
    bool failed = false;
};

inline ScriptRunResult RunScript(const QString& source, const QString& contextName = QString(),
                                 const FolderItem& sourceDirectory = FolderItem(),
                                 std::chrono::milliseconds budget = KavioZBScript::kDefaultTimeBudget) {
    KavioZBScript runner(contextName);
    runner.SetTimeBudget(budget);
    runner.SetSource(source);
    if (!sourceDirectory.IsNull()) runner.SetSourceDirectory(sourceDirectory);
    runner.Run();
    return {runner.GetResult(), runner.Failed()};
}

// The rows of the compile-error list as "line|source|message".
inline QStringList ErrListRows() {
    QStringList rows;
    KSErrListWindow* list = KSErrListWindow::Instance();
    if (!list) return rows;
    for (int i = 0; i < list->ListBox1()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->ListBox1()->topLevelItem(i);
        rows << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') + row->text(2);
    }
    return rows;
}

inline void CloseErrList() {
    if (KSErrListWindow* list = KSErrListWindow::Instance()) delete list;
}

class ScriptingTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override {
        ScriptingSetup::RegisterClasses();
        prompter = std::make_shared<ScriptedPrompter>();
        scope = std::make_unique<ModMessage::ScopedPrompter>(prompter);
    }
    void TearDown() override {
        MainThreadCallbackExecutor::ProcessPending();
        CloseErrList();
        scope.reset();
    }
    // The texts of the boxes shown so far, "message" or "message|explanation".
    QStringList Boxes() const {
        QStringList out;
        for (const MessageRequest& m : prompter->Messages())
            out << (m.explanation.isEmpty() ? m.message : m.message + QLatin1Char('|') + m.explanation);
        return out;
    }

    std::shared_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ModMessage::ScopedPrompter> scope;
};

} // namespace kavio::test
