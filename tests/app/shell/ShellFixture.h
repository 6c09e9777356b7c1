// The application object in a scratch home, with every manager's operation
// replaced by a recorder (the preference store stays the real one, on the
// scratch settings folder). Each recorder writes "ran|<name>" to the
// developer log, so one list shows the steps and the application's own lines
// in the order they came.
#pragma once

#include "app/shell/App.h"
#include "app/shell/AppManagers.h"
#include "app/shell/KavioApplication.h"
#include "core/errors/LogMng.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "support/DevLogCapture.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerAccess.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace kavio::test {

inline const QStringList& ManagerNames() {
    static const QStringList names = [] {
        QStringList all{QStringLiteral("AppQuitLocker.Init"), QStringLiteral("InitAppPref")};
        for (const auto& step : AppManagers::kStartupSteps) all << QString::fromLatin1(step.name);
        for (const char* step : AppManagers::kSaveSteps) all << QString::fromLatin1(step);
        all << QStringLiteral("SaveAppPref") << QStringLiteral("TerminateKavioQuickLookMng")
            << QStringLiteral("TerminateFolderViewerMng") << QStringLiteral("ThumbnailService.Stop");
        return all;
    }();
    return names;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpFolders::ResetForTesting();
        App()->ResetForTesting();
        AppManagers::ResetForTesting();
        for (const QString& name : ManagerNames()) Record(name);
        // The real store on the scratch folder, recorded as well.
        Record(QStringLiteral("InitAppPref"), [] { AppPref::InitAppPref(); });
        Record(QStringLiteral("SaveAppPref"), [] { AppPref::SaveAppPref(); });
        App()->SetExit([this](int code) { exitCodes << code; });
    }
    void TearDown() override {
        PictureViewerAccess::SetRegistry(nullptr);
        App()->ResetForTesting();
        AppManagers::ResetForTesting();
        SpFolders::ResetForTesting();
    }

    // Installs a recorder under the name that then runs `then`.
    void Record(const QString& name, std::function<void()> then = nullptr) {
        AppManagers::Set(name, [name, then] {
            LogMng::AddToLog(QStringLiteral("ran"), name);
            if (then) then();
        });
    }
    // The rows of these senders, in order, once the log window has shown
    // everything logged so far.
    QStringList RowsOf(const QStringList& senders) const {
        QStringList out;
        for (const QString& row : AllRows())
            if (senders.contains(row.section(QLatin1Char('|'), 0, 0))) out << row;
        return out;
    }
    // Every row so far, once shown.
    QStringList AllRows() const {
        const QString mark = QString::number(++marks);
        LogMng::AddToLog(QStringLiteral("mark"), mark);
        EXPECT_TRUE(log.WaitFor(QStringLiteral("mark|") + mark));
        return log.Rows();
    }
    int CountOf(const QString& row) const { return int(AllRows().count(row)); }
    void ClearLog() {
        AllRows();
        log.Clear();
    }
    // The names the recorders ran, in order.
    QStringList Ran() const {
        QStringList out;
        for (const QString& row : RowsOf({QStringLiteral("ran")})) out << row.section(QLatin1Char('|'), 1);
        return out;
    }

    ScopedXdgHome home;
    DevLogCapture log;
    QList<int> exitCodes;
    mutable int marks = 0;
};

} // namespace kavio::test
