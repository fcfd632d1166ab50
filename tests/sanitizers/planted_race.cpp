// A data race on purpose: one thread writes a value another reads, with
// nothing ordering the two. The thread checker must report it and fail the
// program; CTest expects that failure, so `make tsan` stays green only while
// the checker still catches a race in our code.
#ifndef __SANITIZE_THREAD__
#error "built only with the thread checker"
#endif

#include <thread>

namespace {
int g_shared = 0;
volatile int g_seen = 0;
} // namespace

int main()
{
    // Both threads exist before either is joined: no join, lock or atomic
    // orders the write before the read or after it.
    std::thread writer([] { g_shared = 42; });
    std::thread reader([] { g_seen = g_shared; });
    writer.join();
    reader.join();
    return 0;
}
