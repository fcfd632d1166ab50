#include "GlobalReset.h"

#include <array>
#include <cstddef>

namespace {

using ResetTable = std::array<GlobalReset::ResetFunction, GlobalReset::LayerCount>;

// Filled while statics are made, before main(); read by run() only.
ResetTable &resets()
{
    static ResetTable table{};
    return table;
}

} // namespace

GlobalReset::Registration::Registration(Layer layer, ResetFunction reset)
{
    resets()[std::size_t(layer)] = reset;
}

void GlobalReset::run()
{
    for (auto it = resets().rbegin(); it != resets().rend(); ++it) {
        if (*it)
            (*it)();
    }
}
