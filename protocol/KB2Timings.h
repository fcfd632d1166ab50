#pragma once

// Every wait of the device link in one place: the pauses the keyboard needs
// and the time-outs of its replies, in milliseconds. The defaults are the
// keyboard's own timing; tests that are not about timing may shorten them
// (KeyboardAction::setTimings, KB2FirmwareDevelop::setTimings).
struct KB2Timings {
    // --- Device worker ----------------------------------------------------
    // Before the first queued frame after a connect or reconnect.
    int firstWriteDelayMs = 1000;
    // The synchronous board-information probe of connect and verify.
    int probeReplyMs = 500;
    // Replies to queued requests, by command; others use queueReplyMs.
    int keyColourReplyMs = 1; // 0x2A
    int keyParamReplyMs = 3;  // 0x23
    int systemReplyMs = 100;  // 0x00
    int lightingReplyMs = 200; // 0x18
    int queueReplyMs = 100;
    // Replies to the steps of the sweeps and streams.
    int boardSweepReplyMs = 1;
    int layerSweepReplyMs = 0;
    int colourSweepReplyMs = 1;
    int calibrationReplyMs = 2;
    int keyTestDepthReplyMs = 1; // item 2, part 1
    int keyTestDepth2ReplyMs = 2; // item 2, part 2
    int keyTestStateReplyMs = 1; // item 3
    // A stream that finds the keyboard gone waits this long before it tries
    // again, instead of looping hot.
    int goneBackoffMs = 20;

    // --- Firmware transfer -------------------------------------------------
    int fwStepPauseMs = 500;
    int fwRestartSleepMs = 1000;
    int fwReplyMs = 500;
    int fwDrainMs = 50;
    int fwEraseSilenceMs = 1500;
    int fwEraseRetrySleepMs = 200;
};
