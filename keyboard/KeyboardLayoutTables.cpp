/*
 * Describes the key pictures of the keyboard models as KeyboardLayoutPlan values and looks them up
 * by model number. Small helpers make the starts of rows, a model's function adds its own keys to
 * them, and withFunctionRow and compact place such rows in the grid; addKeypad adds the numeric
 * block where there is one. The order of calls in a row fixes the matrix columns, so adding,
 * moving or removing a key shifts the plain keys after it. The plans are built together on the
 * first lookup and shared from then on.
 */
#include "KeyboardLayoutTables.h"

#include <QMap>

#include <array>

namespace {

constexpr int kFunctionRowSpacing = 7;
constexpr int kRowSpacing = 6;

// Keys a picture leaves without a KeyType of its own take the first of Ins,
// Home, PgUp, Del, End, PgDn that the model lacks, so that every key keeps an
// identity, a key value and a profile entry of its own.
constexpr int kIns = 30;
constexpr int kHome = 31;
constexpr int kPgUp = 32;
constexpr int kPgDn = 49;

KeyRowPlan row(int matrixRow, int spacing = kRowSpacing) { return KeyRowPlan(matrixRow, spacing); }

// The starts of the rows most models share; each table adds the rest.
KeyRowPlan numberRow() { return row(1).keys(16, 28).key(29, 2.2); }
// For pictures without a function row: KeyType 0 takes row 1, column 0 in place of 16.
KeyRowPlan escNumberRow() { return row(1).key(0).keys(17, 28).key(29, 2.2); }
// Fourteen keys, so a key the caller adds gets column 14. At 40 px a unit and 6 px between keys,
// 1.6 + 12 + 1.6 = 15.2 units come to 608 + 78 = 686 px, as in numberRow.
KeyRowPlan tabRow() { return row(2).key(33, 1.6).keys(34, 45).key(46, 1.6); }
// Thirteen keys, so the next column is 12 + 1 = 13. With enter at 2.45 the row is 15.35 units, 614
// + 72 = 686 px, level with tabRow.
KeyRowPlan capsRow(double enter) { return row(3).key(50, 1.9).keys(51, 61).key(62, enter); }
// Twelve keys. Widths 2.35 and 2 followed by a one-unit key reach the same 686 px; with no key
// after them, 2.5 and 3 do (620 + 66).
KeyRowPlan shiftRow(double left, double right) { return row(4).key(63, left).keys(64, 73).key(74, right); }
KeyRowPlan spaceRow() { return row(5).key(76, 1.3).key(77, 1.3).key(78, 1.3).key(79, 7.05); }

// Esc, F1-F12 in groups of four, with the gaps before each group.
KeyRowPlan functionKeys(int beforeF1, int beforeF5, int beforeF9)
{
    // Gaps take no matrix column, so KeyTypes 0 to 12 sit in the columns of the same number and a
    // key added by the caller starts at column 13.
    return row(0, kFunctionRowSpacing)
        .key(0)
        .gap(beforeF1)
        .keys(1, 4)
        .gap(beforeF5)
        .keys(5, 8)
        .gap(beforeF9)
        .keys(9, 12);
}

// A function row in grid row 0, the fixed spacer under it, and the rows of
// matrix rows 1-5 in grid rows 2-6.
KeyboardLayoutPlan withFunctionRow(const KeyRowPlan &functionRow, const QVector<KeyRowPlan> &rows)
{
    KeyboardLayoutPlan plan;
    plan.rows.append(functionRow);
    plan.spacers = {GridPlace(1)};
    int gridRow = 2;
    for (KeyRowPlan r : rows) {
        // Only the grid row is overwritten; a column or span the row was given stays.
        r.place.row = gridRow++;
        plan.rows.append(r);
    }
    return plan;
}

// Rows of matrix rows 1-5 only, in grid rows 0-4.
KeyboardLayoutPlan compact(const QVector<KeyRowPlan> &rows)
{
    KeyboardLayoutPlan plan;
    int gridRow = 0;
    for (KeyRowPlan r : rows) {
        // The grid row comes from the position in the list, not from matrixRow, so rows must be
        // passed from top to bottom.
        r.place.row = gridRow++;
        plan.rows.append(r);
    }
    return plan;
}

// The 17-key block; firstColumns: where its part of matrix rows 1-5 starts.
void addKeypad(KeyboardLayoutPlan &plan, const std::array<int, 5> &firstColumns, int spacing,
               const GridPlace &place = {2, 1, 5, 1})
{
    // Without this flag keySpotsOf leaves the block out, whatever positions are stored.
    plan.hasKeypad = true;
    plan.keypad.spacing = spacing;
    plan.keypad.place = place;
    QMap<int, QPoint> &at = plan.keypad.matrixPositions;
    const auto put = [&at](int first, int last, int matrixRow, int column) {
        for (int type = first; type <= last; ++type)
            at.insert(type, QPoint(column + type - first, matrixRow));
    };
    put(87, 90, 1, firstColumns[0]);
    put(91, 93, 2, firstColumns[1]);
    // 102 and 103 stand in the block's fourth column but are numbered after 101, so they are
    // placed apart from the run of their row. With first columns 17 and 13 for rows 2 and 4, 102
    // gets column 20 and 103 column 16.
    put(102, 102, 2, firstColumns[1] + 3);
    put(94, 96, 3, firstColumns[2]);
    put(97, 99, 4, firstColumns[3]);
    put(103, 103, 4, firstColumns[3] + 3);
    put(100, 101, 5, firstColumns[4]);
}

// Matrix rows 1-5 of the full-size main block (104, 87 and 88 keys).
QVector<KeyRowPlan> fullMainBlock()
{
    // The gaps line up the arrow keys: 75 begins at 686 + 68 = 754 px and 85 in the row below at
    // 688 + 20 + 46 = 754 px. The rows hold 17, 17, 13, 13 and 11 keys, which are also the first
    // free columns for a keypad.
    return {
        numberRow().gap(20).keys(30, 32).stretch(),
        tabRow().gap(20).keys(47, 49).stretch(),
        capsRow(2.5).gap(176).stretch(),
        shiftRow(2.5, 3).gap(68).key(75).gap(64).stretch(),
        spaceRow().key(80, 1.3).key(81, 1.3).key(82, 1.3).key(83, 1.3).gap(20).keys(84, 86).gap(20).stretch(),
    };
}

KeyRowPlan tenKeylessFunctionRow() { return functionKeys(40, 20, 20).gap(18).keys(13, 15).stretch(); }

KeyboardLayoutPlan keyboard104()
{
    KeyboardLayoutPlan plan = withFunctionRow(tenKeylessFunctionRow(), fullMainBlock());
    plan.arrangement = KeyboardLayoutPlan::GridOnView;
    plan.gridSpacing = 8;
    // Each first column equals the number of keys fullMainBlock has in that matrix row, so the
    // keypad follows without sharing a cell. A key added to one of those rows needs the matching
    // number raised.
    addKeypad(plan, {17, 17, 13, 13, 11}, -1);
    return plan;
}

KeyboardLayoutPlan keyboard84()
{
    // This function row uses the ordinary row spacing and leaves out KeyType 14, so 15 gets column
    // 14 and 47 column 15.
    return withFunctionRow(row(0).keys(0, 13).key(15).key(47).stretch(),
                           {numberRow().key(31).stretch(), tabRow().key(32).stretch(),
                            capsRow(2.45).key(49).stretch(), shiftRow(2.35, 2).key(75).key(48).stretch(),
                            spaceRow().key(80).key(81).keys(83, 86).stretch()});
}

KeyboardLayoutPlan keyboard87() { return withFunctionRow(tenKeylessFunctionRow(), fullMainBlock()); }

KeyboardLayoutPlan keyboard99()
{
    KeyboardLayoutPlan plan = withFunctionRow(functionKeys(40, 20, 20).stretch(),
                                              {numberRow().stretch(), tabRow().gap(20).stretch(),
                                               capsRow(2.45).stretch(), shiftRow(2.4, 2).key(75).stretch(),
                                               spaceRow().key(81).key(83).gap(48).keys(84, 86).stretch()});
    addKeypad(plan, {14, 14, 13, 13, 9}, -1);
    // Affects the picture only: keySpotsOf does not read it, so the matrix position stays as
    // addKeypad stored it.
    plan.keypad.zeroKeySingle = true;
    return plan;
}

// Matrix rows 1-4 of the 75 % boards with Del and Home in the right column.
KeyRowPlan seventyFiveRow(int matrixRow)
{
    switch (matrixRow) {
    case 1: return numberRow().key(48).stretch();
    case 2: return tabRow().key(32).stretch();
    case 3: return capsRow(2.45).key(49).stretch();
    // Meant for row 4, but any number other than 1 to 3 ends here too; row 5 has to come from the
    // caller.
    default: return shiftRow(2.35, 2).key(75).stretch();
    }
}

KeyboardLayoutPlan keyboard81()
{
    return withFunctionRow(functionKeys(8, 10, 8).gap(8).key(47).key(31).stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3), seventyFiveRow(4),
                            spaceRow().key(81, 1.3).key(83, 1.3).gap(22).keys(84, 86).stretch()});
}

// Matrix rows 2-4 of the 65 % boards.
KeyRowPlan sixtyFiveRow(int matrixRow)
{
    switch (matrixRow) {
    case 2: return tabRow().key(47).stretch();
    case 3: return capsRow(2.45).key(32).stretch();
    default: return shiftRow(2.35, 2).key(75).key(49).stretch();
    }
}

KeyboardLayoutPlan keyboard67()
{
    // The stretch stands before 84 to 86, so the spare width goes between 81 and the arrow keys
    // and pushes them to the right edge.
    return compact({escNumberRow().key(30).stretch(), sixtyFiveRow(2), sixtyFiveRow(3), sixtyFiveRow(4),
                    spaceRow().key(80, 1.2).key(81, 1.2).stretch().keys(84, 86)});
}

KeyboardLayoutPlan keyboard68()
{
    // The five rows end level at 732 px: the upper four are 686 px plus a one-unit key and its
    // spacing, the bottom one is 16.95 units, 678 + 54.
    return compact({escNumberRow().key(30).stretch(), sixtyFiveRow(2), sixtyFiveRow(3), sixtyFiveRow(4),
                    spaceRow().key(80).key(81).keys(83, 86).stretch()});
}

KeyboardLayoutPlan keyboard29()
{
    KeyboardLayoutPlan plan;
    plan.gridMargins = QMargins(0, 10, 0, 10);
    constexpr double kLow = 0.6;
    // The last two rows of the picture share matrix row 5. The first puts 76, 81, 78 and 79 in
    // columns 0-3, so the second starts at column 4 and gives 23 to 26 columns 4-7; without
    // firstColumn both would claim the same cells. kLow makes those four keys 0.6 x 40 = 24 px
    // high.
    plan.rows = {
        row(0, kFunctionRowSpacing).key(0, 1.5).stretch().at({0}),
        row(1).keys(16, 22).stretch().at({1}),
        row(2).key(33, 1.6).keys(34, 37).key(38, 1.6).stretch().at({2}),
        row(3).key(50, 1.9).keys(51, 54).key(55, 1.3).stretch().at({3}),
        row(4).key(63, 2.35).keys(64, 68).stretch().at({4}),
        row(5).key(76, 1.3).key(81, 1.3).key(78, 1.3).key(79, 2.5).stretch().at({5}),
        row(5)
            .firstColumn(4)
            .margins({60, 0, 0, 0})
            .key(23, 1, kLow)
            .key(24, 1, kLow)
            .key(25, 1, kLow)
            .key(26, 1, kLow)
            .stretch()
            .at({6}),
    };
    return plan;
}

KeyboardLayoutPlan keyboard64()
{
    // 64 to 75 are all one unit wide here, 74 included, and fill columns 1-12; 47 follows in
    // column 13.
    return compact({escNumberRow().stretch(), tabRow().stretch(), capsRow(2.45).stretch(),
                    row(4).key(63, 2.2).keys(64, 75).key(47).stretch(),
                    spaceRow().key(81).keys(83, 86).stretch()});
}

KeyboardLayoutPlan keyboard61()
{
    return compact({escNumberRow().stretch(), tabRow().stretch(), capsRow(2.45).stretch(),
                    shiftRow(2.5, 3).stretch(),
                    spaceRow().key(81, 1.3).key(83, 1.3).key(84, 1.3).key(85, 1.3).stretch()});
}

KeyboardLayoutPlan keyboard88()
{
    return withFunctionRow(functionKeys(20, 8, 8).gap(8).key(81).gap(8).keys(13, 15).stretch(),
                           fullMainBlock());
}

// The bottom row of the 75 % boards with Menu between R-Ctrl and the arrows.
KeyRowPlan menuSpaceRow() { return spaceRow().key(81).key(83).key(82).keys(84, 86).stretch(); }

KeyboardLayoutPlan keyboard83()
{
    // Columns follow the picture, not the KeyType: menuSpaceRow has 83 before 82, so they get
    // columns 5 and 6.
    return withFunctionRow(functionKeys(8, 10, 8).gap(8).key(47).key(31).stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3),
                            shiftRow(2.35, 2).key(75).key(kIns).stretch(), menuSpaceRow()});
}

KeyboardLayoutPlan keyboard83A()
{
    return withFunctionRow(functionKeys(40, 20, 20).gap(13).key(47).key(31).stretch(),
                           {numberRow().gap(13).key(48).key(kIns).stretch(),
                            tabRow().gap(13).key(32).key(kPgDn).stretch(), capsRow(2.45).stretch(),
                            shiftRow(2.35, 2).key(75).stretch(), menuSpaceRow()});
}

KeyboardLayoutPlan keyboard66A()
{
    // The knob takes no matrix column and gets no KeySpot, so matrix row 1 ends at column 13.
    return compact({escNumberRow().knob().stretch(), sixtyFiveRow(2), sixtyFiveRow(3), sixtyFiveRow(4),
                    spaceRow().key(80, 1.3).key(81, 1.3).gap(22).keys(84, 86).stretch()});
}

KeyboardLayoutPlan keyboard21()
{
    KeyboardLayoutPlan plan;
    plan.gridMargins = QMargins(0, 10, 0, 10);
    // These are the only keys of matrix row 0. The keypad sits under them in grid row 1 and has
    // matrix rows 1-5 to itself, hence its first columns of 0.
    plan.rows = {row(0, 9).keys(30, 33).at({0, 0, 1, 1, Qt::AlignCenter})};
    addKeypad(plan, {0, 0, 0, 0, 0}, -1, {1, 0});
    return plan;
}

KeyboardLayoutPlan keyboard67A()
{
    return compact({escNumberRow().knob().stretch(), sixtyFiveRow(2), sixtyFiveRow(3), sixtyFiveRow(4),
                    spaceRow().key(80).key(81).keys(83, 86).stretch()});
}

KeyboardLayoutPlan keyboard80()
{
    return withFunctionRow(functionKeys(10, 10, 10).gap(10).key(47).knob().stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3), seventyFiveRow(4),
                            spaceRow().key(80, 1.5).key(81, 1.3).gap(12).keys(84, 86).stretch()});
}

// Matrix rows 1-5 of the boards with a keypad beside a main block without
// the navigation cluster.
QVector<KeyRowPlan> keypadMainBlock()
{
    return {
        numberRow().stretch(),
        tabRow().gap(20).stretch(),
        capsRow(2.45).stretch(),
        shiftRow(2.4, 2).key(75).stretch(),
        spaceRow().key(81).key(83).gap(48).keys(84, 86).stretch(),
    };
}

KeyboardLayoutPlan keyboard98()
{
    // The function row spans both grid columns because it runs on over the keypad. Its 18 keys
    // fill columns 0-17 of matrix row 0, where the keypad has none.
    KeyboardLayoutPlan plan = withFunctionRow(row(0, kFunctionRowSpacing)
                                                  .key(0)
                                                  .gap(20)
                                                  .keys(1, 13)
                                                  .gap(64)
                                                  .key(14)
                                                  .key(15)
                                                  .key(kIns)
                                                  .key(kHome)
                                                  .at({0, 0, 1, 2}),
                                              keypadMainBlock());
    addKeypad(plan, {14, 14, 13, 13, 9}, 6);
    return plan;
}

KeyboardLayoutPlan keyboard81A()
{
    return withFunctionRow(functionKeys(40, 40, 40).stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3),
                            shiftRow(2.35, 2).key(75).key(kIns).stretch(), menuSpaceRow()});
}

KeyboardLayoutPlan keyboard68A()
{
    // The 40 px gaps set 75 and the arrow keys apart without using up columns: 75 is still column
    // 12 and 84 column 7.
    return compact({escNumberRow().key(30).key(31).stretch(), tabRow().key(47).key(48).stretch(),
                    capsRow(2.45).stretch(), shiftRow(2.35, 2).gap(40).key(75).stretch(),
                    spaceRow().key(80).key(81).key(83).gap(40).keys(84, 86).stretch()});
}

KeyboardLayoutPlan keyboard82A()
{
    return withFunctionRow(functionKeys(8, 10, 8).gap(8).key(47).knob().stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3),
                            shiftRow(2.35, 2).key(75).key(kIns).stretch(), menuSpaceRow()});
}

KeyboardLayoutPlan keyboard79A()
{
    return withFunctionRow(functionKeys(20, 20, 20).gap(20).knob().stretch(),
                           {seventyFiveRow(1), seventyFiveRow(2), seventyFiveRow(3), seventyFiveRow(4),
                            spaceRow().key(80, 1.5).key(81, 1.3).gap(12).keys(84, 86).stretch()});
}

KeyRowPlan printScreenFunctionRow(int openKey)
{
    // openKey gets column 16. Pass a KeyType that the model's other rows do not use, or two keys
    // would share one identity.
    return functionKeys(40, 13, 13).gap(56).keys(13, 15).key(openKey).at({0, 0, 1, 2});
}

KeyboardLayoutPlan keyboard98A()
{
    // Keypad 0 and . hold matrix columns 9 and 10 of the bottom row, so the
    // open key after the arrows takes column 11.
    KeyboardLayoutPlan plan = withFunctionRow(
        printScreenFunctionRow(kIns), {numberRow().stretch(), tabRow().gap(20).stretch(),
                                       capsRow(2.45).stretch(), shiftRow(2.4, 2).key(75).stretch(),
                                       spaceRow().key(81).keys(83, 86).keyInColumn(11, kHome).stretch()});
    addKeypad(plan, {14, 14, 13, 13, 9}, 6);
    return plan;
}

KeyboardLayoutPlan keyboard99A()
{
    // Three keys of 2.35 units fill the 7.05 units that one key takes in spaceRow. With them row 5
    // has 11 keys, and 30 and 47 bring rows 1 and 2 to 15, which gives the keypad's first columns
    // below.
    KeyboardLayoutPlan plan = withFunctionRow(printScreenFunctionRow(kHome),
                                              {numberRow().key(30).stretch(), tabRow().key(47).stretch(),
                                               capsRow(2.45).stretch(), shiftRow(2.4, 2).key(75).stretch(),
                                               row(5)
                                                   .key(76, 1.3)
                                                   .key(77, 1.3)
                                                   .key(78, 1.3)
                                                   .key(79, 2.35)
                                                   .key(80, 2.35)
                                                   .key(kPgUp, 2.35)
                                                   .key(81, 1.5)
                                                   .key(83, 1.5)
                                                   .keys(84, 86)
                                                   .stretch()});
    addKeypad(plan, {15, 15, 13, 13, 11}, 6);
    return plan;
}

const QMap<int, KeyboardLayoutPlan> &tables()
{
    // The map keys are model numbers, not the key counts in the function names: model 0 is
    // keyboard104(). The numbers have holes at 7 and 24.
    static const QMap<int, KeyboardLayoutPlan> all{
        {0, keyboard104()},  {1, keyboard84()},   {2, keyboard87()},   {3, keyboard99()},
        {4, keyboard81()},   {5, keyboard67()},   {6, keyboard68()},   {8, keyboard29()},
        {9, keyboard64()},   {10, keyboard61()},  {11, keyboard88()},  {12, keyboard83()},
        {13, keyboard83A()}, {14, keyboard66A()}, {15, keyboard21()},  {16, keyboard67A()},
        {17, keyboard80()},  {18, keyboard98()},  {19, keyboard81A()}, {20, keyboard68A()},
        {21, keyboard82A()}, {22, keyboard79A()}, {23, keyboard98A()}, {25, keyboard99A()},
    };
    return all;
}

} // namespace

bool KeyboardLayoutTables::hasLayout(int model) { return tables().contains(model); }

const KeyboardLayoutPlan &KeyboardLayoutTables::plan(int model)
{
    // An unlisted model such as 7 gets this empty plan, with no rows and no keypad; hasLayout
    // tells the two cases apart. Both this plan and the map are static, so the returned reference
    // stays valid after the call.
    static const KeyboardLayoutPlan none;
    const auto it = tables().constFind(model);
    return it == tables().constEnd() ? none : *it;
}
