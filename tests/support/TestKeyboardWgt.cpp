/*
 * Builds the small test keyboard from a fixed plan: the constructor hands layoutPlan() to the
 * inherited buildLayout(), and the plan describes five main rows plus a keypad block whose keys
 * are given their matrix positions one by one.
 */
#include "TestKeyboardWgt.h"

TestKeyboardWgt::TestKeyboardWgt(QWidget *parent, const KeyboardViewLinks &links)
    : KeyboardBaseWgt(parent, links)
{
    buildLayout(layoutPlan());
}

KeyboardLayoutPlan TestKeyboardWgt::layoutPlan()
{
    KeyboardLayoutPlan plan;
    plan.rows = {
        KeyRowPlan(1, 6).key(0).keys(17, 20).key(29, 2.2).stretch().at({0}),
        KeyRowPlan(2, 6).key(33, 1.6).keys(34, 37).stretch().at({1}),
        KeyRowPlan(3, 6).key(50, 1.9).keys(51, 54).key(62, 2.5).stretch().at({2}),
        KeyRowPlan(4, 6).key(63, 2.5).keys(64, 66).gap(20).key(75).stretch().at({3}),
        KeyRowPlan(5, 6).key(76, 1.3).key(81).key(79, 3).key(80).gap(20).keys(84, 86).knob().stretch().at(
            {4}),
    };
    plan.hasKeypad = true;
    plan.keypad.spacing = 6;
    plan.keypad.place = {0, 1, 5, 1};
    QMap<int, QPoint> &at = plan.keypad.matrixPositions;
    // x: matrix column, y: matrix row; each continues its row's numbering.
    for (int i = 0; i < 4; ++i)
        at.insert(87 + i, {6 + i, 1});
    // The main rows on matrix rows 2, 3 and 4 hold 5, 6 and 5 keys, so their keypad keys start at
    // columns 5, 6 and 5.
    for (int i = 0; i < 3; ++i) {
        at.insert(91 + i, {5 + i, 2});
        at.insert(94 + i, {6 + i, 3});
        at.insert(97 + i, {5 + i, 4});
    }
    at.insert(102, {8, 2});
    at.insert(103, {8, 4});
    at.insert(100, {7, 5});
    at.insert(101, {8, 5});
    return plan;
}
