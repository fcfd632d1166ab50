#pragma once

#include <QLoggingCategory>

// Logging of the device link. Per-frame and per-key lines go to
// "tandry.protocol.frames", whose debug lines are off unless switched on
// (QT_LOGGING_RULES="tandry.protocol.frames.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcKB2)         // tandry.protocol
Q_DECLARE_LOGGING_CATEGORY(lcKB2Frames)   // tandry.protocol.frames
Q_DECLARE_LOGGING_CATEGORY(lcKB2Firmware) // tandry.protocol.firmware
