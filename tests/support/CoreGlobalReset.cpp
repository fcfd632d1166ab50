/*
 * Registers the Core layer's reset, which covers session state and the software configuration.
 */
#include "GlobalReset.h"
#include "SessionState.h"
#include "SoftwareConfig.h"

namespace {

const GlobalReset::Registration registration(GlobalReset::Core, [] {
    resetSessionStateForTests();
    SoftwareConfig::instance()->resetForTests();
});

} // namespace
