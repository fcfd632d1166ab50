#pragma once

// The pages of the page container, as getKeyConfigPage() numbers them.
enum KeyConfigPageId : int {
    LightingPageId = 0,
    PerformancePageId = 1,
    CustomKeyPageId = 2,
    AdvancedKeyPageId = 3
};
