#pragma once

class KeyboardAction;

// Queues the read-out of a keyboard that has just answered with its basic
// information: its name, its polling rate, its travel precision, its key
// layout (rows 0-1, 2-3, 4-5), then readBoardConfig (the lighting and
// sensitivity reads, then the full per-key sweep, whose end is
// sigKB2InitDevice). The order is the keyboard's: the sweep needs the
// layout and the lighting mode read before it. GUI thread; never waits.
void queueReadOut(KeyboardAction &worker);
