/*
 * Turns the ribbon and side settings of the printer record into flags on the design state, and
 * picks the panel for a new object. Both jobs look the ribbon number up in small tables. Sides 0
 * and 1 are the front and back of page 1, sides 2 and 3 those of page 2. The two lookups use
 * separate tables, so a ribbon added to one is not known to the other.
 */
#include "PanelRules.h"

#include "document/DesignState.h"
#include "document/DocDevMode.h"

#include "foundation/ProgramLog.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Flags of one side in the order colour, black, overlay, fluorescent: '0' and '1' as
// they stand, 'e' the page's black-on-front value, 'n' its opposite, 'y' the page 1
// back-colour value.
struct PanelRow {
    std::initializer_list<int> ribbons;
    const char *front;
    const char *back;
};

const PanelRow Page1Rows[] = {
    {{0, 2, 7}, "1e10", "e1e0"},
    {{1}, "1110", "y1y0"},
    {{3, 5, 9}, "0110", "0110"},
    {{4, 6}, "0100", "0100"},
    {{8, 19}, "1e11", "e1ee"},
    {{11, 12, 18}, "1110", "1110"},
    {{14, 21}, "1e00", "e100"},
    {{16}, "1100", "y100"},
    {{17}, "1e01", "e10e"},
    {{20}, "1e01", "e1ne"},
};

// No row here uses 'y', so the caller can pass 0 for it.
const PanelRow Page2Rows[] = {
    {{0, 2, 7}, "1e10", "e1e0"},
    {{1}, "1110", "0100"},
    {{3, 5, 9}, "0110", "0110"},
    {{4, 6}, "0100", "0100"},
    {{8}, "1e11", "e1ee"},
    {{11}, "1110", "0110"},
    {{17}, "1e01", "e10e"},
};

template<std::size_t N>
const PanelRow *findRow(const PanelRow (&rows)[N], int ribbon)
{
    // The first row listing the ribbon wins, so a ribbon belongs in one row of a table only.
    for (const PanelRow &row : rows) {
        if (std::find(row.ribbons.begin(), row.ribbons.end(), ribbon) != row.ribbons.end())
            return &row;
    }
    return nullptr;
}

void applyFlags(std::array<int, 4> &flags, const char *spec, int e, int y)
{
    // Reads exactly four characters, so each spec needs that many. With e = 1, "e1ne" gives 1, 1,
    // 0, 1; with e = 0 it gives 0, 1, 1, 0.
    for (std::size_t i = 0; i < 4; ++i) {
        switch (spec[i]) {
        case 'e': flags[i] = e; break;
        case 'n': flags[i] = 1 - e; break;
        case 'y': flags[i] = y; break;
        default: flags[i] = spec[i] - '0'; break;
        }
    }
}

struct DefaultPanelRow {
    std::initializer_list<int> ribbons;
    int kind; // 0: colour on side 0 only; 1: always black; 2: black on a black-front back
};
const DefaultPanelRow DefaultPanelRows[] = {
    {{1, 11, 16}, 0},
    {{3, 4, 5, 6, 9}, 1},
    {{0, 2, 7, 8, 19}, 2},
};

} // namespace

namespace PanelRules {

void MatchPagePanel(DesignState &state, const DocDevMode &record)
{
    Utils::WriteLog(u"CDDoc::MatchPagePanel", u"START");
    const int pc1Use = record.pc1Use();
    const int pc1Side = record.pc1Side();
    const int pc2Use = record.pc2Use();
    const int pc2Side = record.pc2Side();
    // A side setting of 0 means front only and 1 means back only; other values turn on both sides
    // of a page that is in use.
    state.SideInUse[0] = pc1Use != 0 && pc1Side != 1;
    state.SideInUse[1] = pc1Use != 0 && pc1Side != 0;
    state.SideInUse[2] = pc2Use != 0 && pc2Side != 1;
    state.SideInUse[3] = pc2Use != 0 && pc2Side != 0;

    const int ribbon1 = record.pc1Ribbon();
    Utils::WriteLog(u"CDDoc::MatchPagePanel", u"dwPC1_Ribbon = %d", ribbon1);
    // The value is 0 only when the setting is 1 and the page prints on both sides; otherwise black
    // stays allowed on the front.
    const int e1 = (record.i32(DocDevMode::PC1Value4508) == 1 && pc1Side == 2) ? 0 : 1;
    const int y = record.i32(DocDevMode::PC1Value384) == 0 ? 1 : 0;
    if (const PanelRow *row = findRow(Page1Rows, ribbon1)) {
        applyFlags(state.PanelAllowed[0], row->front, e1, y);
        applyFlags(state.PanelAllowed[1], row->back, e1, y);
    }

    // Sides 2 and 3 have already been marked as not in use above.
    if (pc2Use == 0)
        return;
    const int ribbon2 = record.pc2Ribbon();
    Utils::WriteLog(u"CDDoc::MatchPagePanel", u"dwPC2_Ribbon = %d", ribbon2);
    const int e2 = (record.i32(DocDevMode::PC2Value8660) == 1 && pc2Side == 2) ? 0 : 1;
    if (const PanelRow *row = findRow(Page2Rows, ribbon2)) {
        applyFlags(state.PanelAllowed[2], row->front, e2, 0);
        applyFlags(state.PanelAllowed[3], row->back, e2, 0);
    }
}

int GetDefaultPanel(const DocDevMode &record, int side)
{
    const int ribbon = side <= 1 ? record.pc1Ribbon() : record.pc2Ribbon();
    for (const DefaultPanelRow &row : DefaultPanelRows) {
        if (std::find(row.ribbons.begin(), row.ribbons.end(), ribbon) == row.ribbons.end())
            continue;
        switch (row.kind) {
        case 0: return side == 0 ? 1 : 2;
        case 1: return 2;
        // A front gets colour. A back gets black only when its page's setting is 1, and here the
        // side setting is not asked, unlike in MatchPagePanel.
        default:
            if ((side == 1 && record.i32(DocDevMode::PC1Value4508) == 1)
                || (side == 3 && record.i32(DocDevMode::PC2Value8660) == 1))
                return 2;
            return 1;
        }
    }
    // Ribbons that no row lists get the colour panel.
    return 1;
}

} // namespace PanelRules
