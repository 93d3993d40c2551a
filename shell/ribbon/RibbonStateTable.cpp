/*
 * Turns an application state into a list of control changes by reading one column of a fixed
 * table. column() maps the state to its column, and changes() walks the rows and emits one change
 * per id unless the cell says Keep. The function holds no state of its own; applying the list to
 * real controls is the caller's job.
 */
#include "shell/ribbon/RibbonStateTable.h"

using Ribbon::ControlType;

namespace {

constexpr signed char Keep = -1;
constexpr signed char Off = 0;
constexpr signed char On = 1;

struct Row
{
    // The type belongs to the key: the ribbon applies a change only to controls of this id and
    // this type.
    std::vector<int> ids;
    ControlType type;
    signed char state[4]; // states 0, 2, 3, 4
};

// One row per line of commands that change alike.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table{
        {{1173, 1174, 1171, 1172, 1170}, ControlType::Button, {Off, Off, On, Keep}},
        {{1181, 1183, 1182, 1180}, ControlType::Button, {Off, Off, On, Keep}},
        {{1166, 1168, 1167}, ControlType::Button, {Off, Off, On, Keep}},
        {{1070}, ControlType::Button, {Off, On, Off, Keep}},
        {{1072, 1415}, ControlType::Button, {Off, Off, On, Keep}},
        {{1414}, ControlType::Button, {Off, Off, Off, Keep}},
        {{2379, 1176}, ControlType::Button, {Off, Off, On, Keep}},
        {{1179}, ControlType::Button, {Keep, On, On, On}},
        {{2211, 2331}, ControlType::SplitButton, {Off, Off, Off, Keep}},
        {{1248}, ControlType::Button, {Off, Off, On, Keep}},
        {{1410}, ControlType::Button, {Off, Off, Off, Keep}},
        {{1188}, ControlType::Button, {Off, Off, Off, Keep}},
        {{2208, 2209}, ControlType::Popup, {Off, Off, Off, Keep}},
    };
    return table;
}

// States 1 and 5 have no column and give -1, which changes() answers with an empty list.
int column(int state)
{
    switch (state) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return -1;
    }
}

} // namespace

namespace RibbonStateTable {

std::vector<RibbonStateChange> changes(int state)
{
    std::vector<RibbonStateChange> result;
    const int col = column(state);
    if (col < 0)
        return result;
    for (const Row &row : rows()) {
        const signed char value = row.state[col];
        // Keep emits nothing, so the control's flags stay untouched as well. State 4 therefore
        // yields a single change, enabling 1179.
        if (value == Keep)
            continue;
        for (int id : row.ids) {
            RibbonStateChange change{id, row.type, value == On, false, Ribbon::ManualUpdate};
            // With the card database closed the filter toggle loses its check mark too.
            if (id == 1170 && state == RibbonDatabaseClosed)
                change.uncheck = true;
            // With the card database open, 1188 goes back to the update pass.
            if (id == 1188 && state == RibbonDatabaseOpen)
                change.flags = 0;
            result.push_back(change);
        }
    }
    return result;
}

} // namespace RibbonStateTable
