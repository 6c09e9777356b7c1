/*
 * Builds the table on the first call by passing one builder through the three groups; later calls
 * return the same object.
 */
#include "runtime/script/Builtins.h"

#include "runtime/script/BuiltinsParts.h"

namespace kavio::script {

const HostClass& BuiltinFunctions() {
    static const std::unique_ptr<const HostClass> functions = [] {
        BuiltinBuilder b{QString()};
        AddTextBuiltins(b);
        AddNumberBuiltins(b);
        AddArrayBuiltins(b);
        return b.Build();
    }();
    return *functions;
}

} // namespace kavio::script
