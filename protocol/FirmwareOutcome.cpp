/*
 * Maps each transfer outcome to its English text and sorts outcomes into failures and the rest.
 * Both functions depend only on their argument, so a new outcome has to be considered in each
 * switch separately.
 */
#include "FirmwareOutcome.h"

#include <QtGlobal>

const char *firmwareOutcomeText(FirmwareOutcome outcome)
{
    // The first three texts are returned unmarked, so lupdate does not collect them from here.
    // QT_TRANSLATE_NOOP only marks a literal and yields it unchanged; translating is left to the
    // caller, under the same context name.
    switch (outcome) {
    case FirmwareOutcome::Verifying: return "Verify the firmware information, Please wait...";
    case FirmwareOutcome::CrcQueryFailed: return "Keyboard read and write operations are abnormal!";
    case FirmwareOutcome::Complete: return "Firmware update complete!";
    case FirmwareOutcome::CheckKeyboard:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Please check keyboard is work!");
    case FirmwareOutcome::EraseFailed:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Keyboard data erasure exception!");
    case FirmwareOutcome::UnlockForWriteFailed:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Firmware data writing, please wait for completion!");
    case FirmwareOutcome::NotFound: return QT_TRANSLATE_NOOP("FirmwareOutcome", "No new device is found!");
    case FirmwareOutcome::OpenFailed: return QT_TRANSLATE_NOOP("FirmwareOutcome", "Don't Have Device!");
    case FirmwareOutcome::ImageRefused:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "The firmware image is empty or too large!");
    case FirmwareOutcome::Busy:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "The keyboard is busy, please try again later!");
    case FirmwareOutcome::BadKeys:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "The bootloader key settings are invalid!");
    case FirmwareOutcome::WriteFailed:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Firmware data writing failed!");
    case FirmwareOutcome::VerifyFailed:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Firmware verification failed!");
    case FirmwareOutcome::FinishFailed:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Firmware update could not be finished!");
    case FirmwareOutcome::Cancelled:
        return QT_TRANSLATE_NOOP("FirmwareOutcome", "Firmware update was cancelled!");
    }
    // Reached only by a value that is no enumerator, such as one cast from an int; the caller then
    // gets an empty string, not null.
    return "";
}

bool isFirmwareFailure(FirmwareOutcome outcome)
{
    // The outcomes that are no failure are listed and the default is true, so an enumerator added
    // later counts as a failure until it is named here.
    switch (outcome) {
    case FirmwareOutcome::Verifying:
    case FirmwareOutcome::CrcQueryFailed:
    case FirmwareOutcome::Complete: return false;
    default: return true;
    }
}
