#pragma once

#include <cstdint>
#include <vector>

// Faults that tests arm against request commands.
class SimFaults
{
public:
    struct Rule {
        int command; // -1: any
        int kind;
        int value;
        int remaining; // <= 0: until cleared
    };

    bool add(int command, int kind, int value, int times);
    void clear() { m_rules.clear(); }
    // The rules that hit this request; counted rules are used up.
    std::vector<Rule> take(uint8_t command);

private:
    std::vector<Rule> m_rules;
};
