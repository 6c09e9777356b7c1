// In a test program, a message or question that no test prepared for (no
// prompter of its own set) is answered at once, as Cancel, and fails the
// test it comes in, naming itself: the real dialog would wait, modal, for a
// click that never comes, and the program would hang until its time limit.
// Linked into every test program that links the messages' library.
#include "core/errors/ModMessage.h"
#include "core/errors/Prompter.h"

#include <gtest/gtest.h>

namespace kavio::test {
namespace {

class NoModalPrompter : public Prompter {
public:
    MessageButton ShowMessage(const MessageRequest& request) override {
        ADD_FAILURE() << "a message no test prepared for (answered Cancel): \"" << request.message.toStdString()
                      << "\" / \"" << request.explanation.toStdString() << "\"";
        return MessageButton::None;
    }
    InputAnswer AskValue(const InputRequest& request) override {
        ADD_FAILURE() << "a question no test prepared for (answered Cancel): \"" << request.prompt.toStdString()
                      << "\"";
        return InputAnswer{false, QString()};
    }
};

[[maybe_unused]] const bool installed = [] {
    ModMessage::SetPrompter(std::make_shared<NoModalPrompter>());
    return true;
}();

} // namespace
} // namespace kavio::test
