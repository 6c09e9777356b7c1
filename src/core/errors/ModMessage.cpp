#include "core/errors/ModMessage.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"

#include <mutex>

namespace kavio::ModMessage {

namespace {

struct PrompterSlot {
    std::mutex mutex;
    std::shared_ptr<Prompter> prompter;
};

PrompterSlot& slot() {
    static PrompterSlot s;
    return s;
}

// Set while a dialog failure is being reported on this thread. A dialog that
// fails again meanwhile is only written to the system log, so a dialog that
// cannot be shown at all does not report itself forever.
thread_local int reportingFailure = 0;

void ReportFailure(const QString& text) {
    if (reportingFailure > 0) {
        ErrMng::Syslog(ErrMng::kLevelError, QStringLiteral("[err] msg=") + text);
        return;
    }
    ++reportingFailure;
    try {
        ErrMng::Error(text);
    } catch (...) {
        --reportingFailure;
        throw;
    }
    --reportingFailure;
}

MessageButton Show(const MessageRequest& request) {
    // Shown on the main thread; a worker waits for the answer.
    const MessageButton answer = MainThreadCallbackExecutor::Call<MessageButton>([&request] {
                                     return CurrentPrompter()->ShowMessage(request);
                                 }).value_or(MessageButton::None);
    const int n = static_cast<int>(answer);
    return n >= 1 && n <= 3 ? answer : MessageButton::None;
}

} // namespace

std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter) {
    std::lock_guard lock(slot().mutex);
    std::shared_ptr<Prompter> old = std::move(slot().prompter);
    slot().prompter = std::move(prompter);
    return old;
}

std::shared_ptr<Prompter> CurrentPrompter() {
    {
        std::lock_guard lock(slot().mutex);
        if (slot().prompter) return slot().prompter;
    }
    return QtPrompter();
}

bool Msg_ShowMessage(const QString& message, const QString& explanation, const QString& actionCaption,
                     const QString& cancelCaption, int kind) {
    try {
        const MessageRequest request{message, explanation, actionCaption, cancelCaption, QString(), kind, QString()};
        return Show(request) == MessageButton::Action;
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("ShowMsg:") + ErrMng::MessageOf(e));
    }
    return false;
}

MessageButton Msg_ShowMessage_3_Button(const QString& message, const QString& explanation,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption, int kind) {
    try {
        const MessageRequest request{message, explanation, actionCaption, cancelCaption, alternateCaption, kind, QString()};
        return Show(request);
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("ShowMsg_3:") + ErrMng::MessageOf(e));
    }
    return MessageButton::None;
}

MessageButton Msg_ShowRequest(const MessageRequest& request) {
    try {
        return Show(request);
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("ShowMsg:") + ErrMng::MessageOf(e));
    }
    return MessageButton::None;
}

QString Msg_ShowMessage_3(const QString& message, const QString& explanation, const QString& actionCaption,
                          const QString& cancelCaption, const QString& alternateCaption, int kind) {
    switch (Msg_ShowMessage_3_Button(message, explanation, actionCaption, cancelCaption, alternateCaption, kind)) {
    case MessageButton::Action: return actionCaption;
    case MessageButton::Cancel: return cancelCaption;
    case MessageButton::Alternate: return alternateCaption;
    case MessageButton::None: break;
    }
    return QString();
}

QString Msg_GetUserInputValue(const QString& defaultValue, const QString& prompt, const QString& unit,
                              QWidget* parent) {
    const InputRequest request{defaultValue, prompt, unit, parent};
    return MainThreadCallbackExecutor::Call<QString>([&request] {
               const InputAnswer a = CurrentPrompter()->AskValue(request);
               // Cancel empties the field before the window hides.
               return a.accepted ? a.text : QString();
           }).value_or(QString());
}

} // namespace kavio::ModMessage
