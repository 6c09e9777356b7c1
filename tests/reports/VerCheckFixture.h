// The version check's test fixture: private settings folders with the
// preferences open, the program at 5.0.6 in Japanese, a scripted prompter, one fixed
// screen, and a local HTTP server set as the check's address. Windows the
// checks opened are closed and the module reset afterwards.
#pragma once

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "reports/AppVerChecker.h"
#include "reports/VerCheckMng.h"
#include "reports/WinVerCheckChecking.h"
#include "reports/WinVerCheckResp.h"
#include "support/HttpResponder.h"
#include "support/ScopedLanguage.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace kavio::test {

class VerCheckFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6"));
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
        VerCheckMng::ResetForTesting();
        SetAddress(server.Url(QStringLiteral("/cgi/ver_kavio/vercheck.cgi")));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VerCheckMng::ResetForTesting();
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetAlphaSink(nullptr);
        SpFolders::ResetForTesting();
    }

    static void SetAddress(const QString& address) {
        AppPref::AppPref_SetPref(QString::fromLatin1(VerCheckMng::kServerAddressKey), address);
    }

    // The open windows of a kind.
    template <class W>
    static QList<W*> Windows() {
        QList<W*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<W*>(w); win && win->isVisible()) found << win;
        return found;
    }

    // Waits until the object was deleted (deleteLater included).
    static bool WaitGone(const QPointer<QObject>& object) {
        return WaitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return object.isNull();
        });
    }

    // Waits until the checker has its outcome (the checker may be gone by
    // then: it releases itself when nobody holds it).
    static bool WaitDone(const QPointer<AppVerChecker>& checker) {
        return WaitUntil([&] { return !checker || checker->IsComplete(); });
    }

    ScopedXdgHome xdg;
    ScopedLanguage japanese; // the texts compared are the Japanese ones
    ScopedScreens screens;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
    HttpResponder server;
};

// A valid reply offering the code, with a two-line message.
inline QByteArray VerCheckOffer(const char* code) {
    return QByteArray("!ver=") + code + "\n!url=https://downloads.example/kavio?os=linux&ch=1\n!msg:\nFaster.\nFixed.\n!end\n";
}

} // namespace kavio::test
