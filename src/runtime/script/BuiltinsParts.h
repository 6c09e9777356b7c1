// The groups of built-in functions, each added to the table by its own file.
// Internal to the engine (Builtins.cpp builds the table once).
#pragma once

#include "runtime/script/Builtins.h"
#include "runtime/script/HostBinding.h"

namespace kavio::script {

using BuiltinBuilder = HostClassBuilder<void>;

void AddTextBuiltins(BuiltinBuilder& b);
void AddNumberBuiltins(BuiltinBuilder& b);
void AddArrayBuiltins(BuiltinBuilder& b);

} // namespace kavio::script
