/*
 * Defines the key-assignment log category, with info as its lowest default level.
 */
#include "KeyAssignLog.h"

Q_LOGGING_CATEGORY(lcKeyAssign, "tandry.keyassign", QtInfoMsg)
