#pragma once

#include <cstdint>

// How the keyboard answered one change made through the interface: every
// record the change sent, and every record it had to read first.
struct KB2ChangeResult {
    enum Outcome : int {
        Acknowledged = 0, // every record was answered with status 0
        Refused = 1,      // a reply carried a non-zero status
        NoReply = 2,      // a record went out and no valid reply came
        NotSent = 3,      // no keyboard open, or the keyboard did not take the frame
        Unread = 4        // a record the change needed could not be read: nothing sent
    };

    Outcome outcome = Acknowledged;
    // KB2RequestType of the record that could not be read (Unread).
    int unreadRecord = 0;

    bool ok() const { return outcome == Acknowledged; }
    // How much an outcome outweighs another in what the user is told. An
    // unread record weighs least of the failures: its text says nothing was
    // sent, which is untrue once another record of the change went out.
    static int weight(Outcome outcome) { return outcome == Unread ? 1 : outcome == Acknowledged ? 0 : int(outcome) + 1; }
    // The worse of two outcomes: what the user is told about a change.
    static Outcome worse(Outcome a, Outcome b) { return weight(a) >= weight(b) ? a : b; }
};

// Identifies a change while its records travel; 0 is no change.
using KB2ChangeId = uint64_t;
