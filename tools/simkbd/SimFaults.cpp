/*
 * Keeps armed fault rules in the order they were added and hands out those that match a request.
 */
#include "SimFaults.h"

#include "simkbd.h"

bool SimFaults::add(int command, int kind, int value, int times)
{
    if (command < -1 || command > 0xFF || kind < SIMKBD_FAULT_NO_REPLY || kind > SIMKBD_FAULT_HOLD)
        return false;
    m_rules.push_back({command, kind, value, times});
    return true;
}

std::vector<SimFaults::Rule> SimFaults::take(uint8_t command)
{
    std::vector<Rule> hits;
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        if (it->command != -1 && it->command != command) {
            ++it;
            continue;
        }
        hits.push_back(*it);
        // Added with times 2, a rule hits twice and is erased on the second hit; zero or less is
        // not counted down.
        if (it->remaining > 0 && --it->remaining == 0)
            it = m_rules.erase(it);
        else
            ++it;
    }
    return hits;
}
