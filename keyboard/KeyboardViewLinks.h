#pragma once

#include "KB2ActionData.h"
#include "KeyboardAction.h"
#include "ProfileManager.h"
#include "SignalObject.h"

class KeyboardState;

// What the keyboard area talks to: the device worker, whose signals carry
// what the keyboard reports; the device data model, whose setters send
// records; the current profile; and the signal hub. The defaults are the
// program's instances; tests hand in their own (a recording model, their own
// hub and profile manager). A view also takes the key state of its model
// (null: the view keeps a state of its own).
struct KeyboardViewLinks {
    KeyboardAction *worker = KeyboardAction::instance();
    KB2ActionData *device = worker->model();
    ProfileManager *profiles = ProfileManager::instance();
    SignalObject *hub = SignalObject::instance();
    KeyboardState *state = nullptr;
};
