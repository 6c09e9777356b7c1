#include "runtime/script/Builtins.h"

#include "runtime/script/HostBinding.h"

namespace kavio::script {

namespace {

QByteArray Chr(int64_t code) {
    const bool character = code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t c = character ? char32_t(code) : U'\uFFFD';
    return QString::fromUcs4(&c, 1).toUtf8();
}

Color RGB(int64_t r, int64_t g, int64_t b) {
    return RuntimeColorOf(ScriptColor{uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255)});
}

} // namespace

const HostClass& BuiltinFunctions() {
    static const std::unique_ptr<const HostClass> functions = HostClassBuilder<void>(QString())
                                                                  .Function<&Chr>(QStringLiteral("Chr"))
                                                                  .Function<&RGB>(QStringLiteral("RGB"))
                                                                  .Build();
    return *functions;
}

} // namespace kavio::script
