// ErrMng::KavioException: the program's own exception, with a message, an
// error number and the exception it was made from (its cause).
#pragma once

#include "runtime/RuntimeException.h"

#include <memory>

namespace kavio::ErrMng {

class KavioException : public RuntimeException {
public:
    explicit KavioException(QString message = {}, int errorNumber = 0,
                            std::shared_ptr<const RuntimeException> cause = nullptr)
        : RuntimeException(std::move(message), errorNumber), Cause(std::move(cause)) {}
    QString FullTypeName() const override { return QStringLiteral("ErrMng.KavioException"); }

    // The exception this one was made from, or null.
    std::shared_ptr<const RuntimeException> Cause;
};

} // namespace kavio::ErrMng
