#pragma once

// The simulated keyboard stands in for hidapi only when its folder comes
// first on the library path, which the loader reads at start: a bench that
// finds it missing runs itself again with it. TANDRY_SIMKBD_DIR names the
// folder.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

inline void runWithSimulatorFirst(char **argv)
{
    const char *dir = TANDRY_SIMKBD_DIR;
    const char *current = std::getenv("LD_LIBRARY_PATH");
    if (current && std::string(current).rfind(dir, 0) == 0)
        return;
    std::string path = dir;
    if (current && *current)
        path += std::string(":") + current;
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror(argv[0]);
    std::exit(1);
}
