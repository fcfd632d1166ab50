/* A stand-in for Tandry in the update tests: notes its start in
 * "marker.log" in its working folder ("start <version> <pid>"), runs until
 * SIGTERM (noted as "term ...") and ends by itself after two minutes so that
 * a failed test leaves nothing behind for long. FAKE_IGNORE_TERM=1 makes it
 * ignore SIGTERM.
 *
 * Build variants: FAKE_EXIT_AT_ONCE notes its start and exits with status 1,
 * as a new program that does not work would; FAKE_PAD_BYTES puts that many
 * bytes of read-only data before the program's writable data, so that a copy
 * cut short loses what the loader needs and crashes at start. */

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#ifdef FAKE_PAD_BYTES
static const char g_pad[FAKE_PAD_BYTES] = {1};
#endif

static volatile sig_atomic_t g_term = 0;

static void onTerm(int sig)
{
    (void)sig;
    g_term = 1;
}

static void mark(const char *what)
{
    FILE *log = fopen("marker.log", "a");
    if (!log)
        return;
    fprintf(log, "%s %s %ld\n", what, FAKE_VERSION, (long)getpid());
    fclose(log);
}

int main(int argc, char **argv)
{
    (void)argv;
#ifdef FAKE_PAD_BYTES
    /* Keeps the padding in the file. */
    if (argc > 1000)
        return g_pad[argc % FAKE_PAD_BYTES];
#else
    (void)argc;
#endif
    /* Holding the test runner's output open would keep it waiting. */
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    const char *ignore = getenv("FAKE_IGNORE_TERM");
    signal(SIGTERM, ignore && ignore[0] == '1' ? SIG_IGN : onTerm);
    alarm(120);
    mark("start");
#ifdef FAKE_EXIT_AT_ONCE
    return 1;
#endif
    while (!g_term)
        sleep(1);
    mark("term");
    return 0;
}
