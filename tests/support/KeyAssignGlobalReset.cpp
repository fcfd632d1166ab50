/*
 * Registers the KeyAssign layer's reset, whose one step resets the macro recorder hooks.
 */
#include "GlobalReset.h"
#include "MacroRecorderHooks.h"

namespace {

const GlobalReset::Registration registration(GlobalReset::KeyAssign, [] { MacroRecorderHooks::reset(); });

} // namespace
