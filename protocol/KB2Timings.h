#pragma once

// Every wait of the device link in one place: the pauses the keyboard needs
// and the deadlines of its replies, in milliseconds. The defaults are the
// keyboard's own timing; tests that are not about timing may shorten them
// (KeyboardAction::setTimings, KB2FirmwareDevelop::setTimings).
//
// A read ends as soon as the reply it waits for has arrived whole, so a
// deadline costs nothing when the keyboard answers: it only bounds the wait
// for a reply that does not come. Keyboards busy scanning their keys answer
// a few milliseconds late (2-5 ms is ordinary) and some poll their USB
// endpoint only every 8-10 ms; every reply the program needs therefore gets
// at least 50 ms, five times the slowest polling, while a keyboard that is
// gone still fails a step within a twentieth of a second.
struct KB2Timings {
    // --- Device worker ----------------------------------------------------
    // Before the first queued frame after a connect or reconnect.
    int firstWriteDelayMs = 1000;
    // The synchronous board-information probe of connect and verify.
    int probeReplyMs = 500;
    // Replies to queued requests, by command; others use queueReplyMs.
    int boardInfoReplyMs = 500; // 0x01: as long as the probe a moment before
    // 0x2A: bulk colour writes whose echo nobody waits for; a late echo is
    // decoded by the next exchange.
    int keyColourReplyMs = 1;
    int keyParamReplyMs = 50;  // 0x23: the echo updates the model
    int systemReplyMs = 100;   // 0x00
    int lightingReplyMs = 200; // 0x18
    int queueReplyMs = 100;
    // Replies to the steps of the sweeps and streams.
    int boardSweepReplyMs = 50;
    int layerSweepReplyMs = 50;
    int colourSweepReplyMs = 50;
    int calibrationReplyMs = 50;
    int keyTestDepthReplyMs = 50;  // item 2, part 1
    int keyTestDepth2ReplyMs = 50; // item 2, part 2
    int keyTestStateReplyMs = 50;  // item 3
    // A stream pass starts at most this often (about 60 a second, what the
    // key-depth view and the calibration chart show), so a fast keyboard
    // does not keep a core busy.
    int streamPeriodMs = 16;
    // A stream that finds the keyboard gone waits this long before it tries
    // again, instead of looping hot.
    int goneBackoffMs = 20;
    // With nothing to send, the worker looks this often whether the open
    // keyboard is still there (a replug on the same node leaves a dead
    // handle that no listing shows).
    int idleCheckMs = 1000;

    // --- Firmware transfer -------------------------------------------------
    int fwStepPauseMs = 500;
    int fwRestartSleepMs = 1000;
    int fwReplyMs = 500;
    int fwDrainMs = 50;
    int fwEraseSilenceMs = 1500;
    int fwEraseRetrySleepMs = 200;
};
