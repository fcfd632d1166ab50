#pragma once

// The one reset of process-wide state that runs before every test case
// (ResetEachCase.h). Each layer's part lives in <Layer>GlobalReset.cpp, an
// object library that a test program links exactly when it links that
// layer (tandry_add_test), and registers itself here; a program that links
// no layer resets nothing.
class GlobalReset
{
public:
    // The layers with process-wide state, lowest first.
    enum Layer {
        Core,
        Protocol,
        App,
        KeyAssign
    };
    static constexpr int LayerCount = KeyAssign + 1;

    using ResetFunction = void (*)();

    // Made at namespace scope in a layer's reset file.
    struct Registration {
        Registration(Layer layer, ResetFunction reset);
    };

    // Every registered reset, the highest layer first: the device worker is
    // idle before the values it reads are put back.
    static void run();
};
