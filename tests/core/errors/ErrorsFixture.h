// Shared fixture of the error-reporting tests: captures the system log,
// records quitting and sleeping instead of doing them, answers dialogs from a
// script, and leaves the developer log switched off and its window closed.
#pragma once

#include "support/QtPrinters.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/errors/WinKavioLog.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kavio::test {

// One captured system-log call. Equality covers level and text, so tests can compare whole vectors
// of lines.
struct SyslogLine {
    int level;
    QString text;
    bool operator==(const SyslogLine& o) const { return level == o.level && text == o.text; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SyslogLine.
inline void PrintTo(const SyslogLine& l, std::ostream* os) { *os << l.level << " \"" << l.text.toStdString() << "\""; }

class ErrorsFixture : public ::testing::Test {
protected:
    // Each Set call returns the hook it replaces, which is kept for TearDown. A derived fixture
    // that overrides either method must call this one too.
    void SetUp() override {
        oldSink_ = ErrMng::SetSyslogSink([this](int level, const QString& text) {
            // Tests log from worker threads as well. Line and event are added under one lock, so
            // the two lists agree in order.
            std::lock_guard lock(mutex_);
            lines_.push_back({level, text});
            events_ << QStringLiteral("syslog:%1").arg(level);
        });
        oldQuit_ = ErrMng::SetQuitHook([this](int code) {
            std::lock_guard lock(mutex_);
            events_ << QStringLiteral("quit:%1").arg(code);
        });
        oldSleep_ = ErrMng::SetSleepHook([this](int ms) {
            std::lock_guard lock(mutex_);
            events_ << QStringLiteral("sleep:%1").arg(ms);
        });
        oldPrompter_ = ModMessage::SetPrompter(prompter_);
        LogMng::SetLogMng_ShouldShowLog(false);
    }

    void TearDown() override {
        LogMng::SetLogMng_ShouldShowLog(false);
        // Logging is already off here, so no later entry can open a new window. The hooks below
        // capture this fixture and must be replaced before it is destroyed.
        if (WinKavioLog* w = WinKavioLog::Instance()) delete w;
        ModMessage::SetPrompter(oldPrompter_);
        ErrMng::SetSleepHook(oldSleep_);
        ErrMng::SetQuitHook(oldQuit_);
        ErrMng::SetSyslogSink(oldSink_);
        LogMng::SetClock({});
    }

    // Returns a copy made under the lock, so a caller can index it while other threads still log.
    std::vector<SyslogLine> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    QStringList Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Lets a test put its own mark, such as "dialog", among the recorded events.
    void Note(const QString& event) {
        std::lock_guard lock(mutex_);
        events_ << event;
    }

    // GoogleTest builds a new fixture for each test, so answers and messages do not carry over.
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();

private:
    mutable std::mutex mutex_;
    std::vector<SyslogLine> lines_;
    QStringList events_;
    ErrMng::SyslogSink oldSink_;
    ErrMng::QuitHook oldQuit_;
    ErrMng::SleepHook oldSleep_;
    std::shared_ptr<Prompter> oldPrompter_;
};

} // namespace kavio::test
