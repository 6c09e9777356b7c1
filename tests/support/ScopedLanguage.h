// Switches the message catalogue to a language while it lives ("ja": the
// built-in Japanese defaults) and puts the previous one back afterwards.
// Main thread; for tests that compare texts shown to the user.
#pragma once

#include "messages/MC.h"

namespace kavio::test {

class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString& language = QStringLiteral("ja")) : was_(MC::ActiveLanguage()) {
        MC::SetLanguage(language);
    }
    ~ScopedLanguage() { MC::SetLanguage(was_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    QString was_;
};

} // namespace kavio::test
