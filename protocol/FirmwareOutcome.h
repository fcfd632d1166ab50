#pragma once

#include <QMetaType>

// How a firmware transfer goes on or ends. KB2FirmwareDevelop reports each
// with sigNotifyOutcome, after the text of sigNotifyMessage; a window
// decides by the code, never by the text.
enum class FirmwareOutcome : int {
    Verifying,      // the transfer has begun
    CrcQueryFailed, // a CRC query was not answered; the transfer goes on
    Complete,       // every step succeeded and the CRC matched
    // Each of these ends the transfer without success.
    CheckKeyboard,
    EraseFailed,
    UnlockForWriteFailed,
    NotFound,
    OpenFailed,
    ImageRefused,
    Busy,
    BadKeys,
    WriteFailed,
    VerifyFailed,
    FinishFailed,
    Cancelled
};
Q_DECLARE_METATYPE(FirmwareOutcome)

// The context under which the texts are translated.
constexpr const char *kFirmwareOutcomeContext = "FirmwareOutcome";

// The transfer's own text of each outcome, untranslated; the one place it
// is written.
const char *firmwareOutcomeText(FirmwareOutcome outcome);
// Whether the outcome ends the transfer as failed.
bool isFirmwareFailure(FirmwareOutcome outcome);
