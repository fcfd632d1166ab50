#pragma once

// The pages of the page container, as getKeyConfigPage() numbers them.
enum KeyConfigPageId : int {
    LightingPageId = 0,
    PerformancePageId = 1,
    CustomKeyPageId = 2,
    AdvancedKeyPageId = 3
};

// The sub-pages of the performance page, as getPerformancePage() numbers
// them.
enum PerformanceSubPageId : int {
    TravelSubPageId = 0,
    AdvancedSubPageId = 1,
    CalibrationSubPageId = 2
};
