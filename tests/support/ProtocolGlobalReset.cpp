#include "GlobalReset.h"
#include "KeyboardAction.h"

namespace {

// Only a worker that exists: making one would take hidapi for the program.
const GlobalReset::Registration registration(GlobalReset::Protocol, [] {
    if (KeyboardAction *worker = KeyboardAction::existingInstance())
        worker->resetForTests();
});

} // namespace
