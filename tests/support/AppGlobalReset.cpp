#include "GlobalReset.h"
#include "GlobalState.h"
#include "LanguageManager.h"

namespace {

// The hub holds no values, and tests make their own profile managers.
const GlobalReset::Registration registration(GlobalReset::App, [] {
    resetGlobalStateForTests();
    LanguageManager::instance()->resetForTests();
});

} // namespace
