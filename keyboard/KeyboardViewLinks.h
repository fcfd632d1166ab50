#pragma once

#include "KB2ActionData.h"
#include "KeyboardAction.h"
#include "ProfileManager.h"
#include "SignalObject.h"

// What a keyboard view talks to: the device worker, whose signals carry what
// the keyboard reports; the device data model, whose setters send records;
// the current profile; and the signal hub. The defaults are the program's
// instances; tests hand in their own (a recording model, their own hub and
// profile manager).
struct KeyboardViewLinks {
    KeyboardAction *worker = KeyboardAction::instance();
    KB2ActionData *device = worker->model();
    ProfileManager *profiles = ProfileManager::instance();
    SignalObject *hub = SignalObject::instance();
};
