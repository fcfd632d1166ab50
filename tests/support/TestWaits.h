#pragma once

// How long a test waits for a state it must reach: the keyboard's answer, a
// thread's report, the event loop's next paint. Generous, because a loaded
// two-core machine under the sanitizers runs many times slower than a quiet
// one, and free while things go well: a wait ends as soon as its condition
// holds. A window that shows something does NOT happen is not such a wait
// and keeps a length of its own.
inline constexpr int kWaitMs = 30000;
