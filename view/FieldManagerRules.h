#pragma once

// What the field manager decides about the design's fields, without a window: where a
// field is used (sides, print panels, element kinds as a legend mask), which name a
// field may take, connecting an element to a field and disconnecting a field from
// every element, each as one undo step.

#include <QString>

#include <cstdint>
#include <optional>

class CGFld;
class CWObj;
class DesignState;
class DesignViewModel;

// The card table's side of a field: a renamed field keeps its binding to its column.
// The program gives the project's; without one a rename touches no table.
class FieldTable
{
public:
    virtual ~FieldTable() = default;
    // False when the binding could not follow (the field keeps its old name then).
    virtual bool renameField(const QString &oldName, const QString &newName) = 0;
    // Drops the field's column (with its picture settings) and its binding; false
    // when the table could not be changed (nothing changed then).
    virtual bool dropField(const QString &name) = 0;
};

namespace FieldManagerRules {

// The legend mask's bits.
enum Usage : std::uint16_t {
    Front = 0x001,
    Back = 0x002,
    ColourPanel = 0x010,
    BlackPanel = 0x020,
    OverlayPanel = 0x040,
    FluorescentPanel = 0x080,
    TextElement = 0x100,
    BarcodeElement = 0x200,
    ImageElement = 0x400,
};
// The legend's bits in drawing order.
constexpr std::uint16_t LegendOrder[] = {Front,        Back,        ColourPanel,    BlackPanel,  OverlayPanel,
                                         FluorescentPanel, TextElement, BarcodeElement, ImageElement};

// The field of that name (any case); nullptr when none.
CGFld *findByName(const DesignState &state, const QString &name);
// Where the field is used by elements not deleted: card 2's sides count as the front
// and back of the legend.
int usageOf(const DesignState &state, std::int32_t fieldId);

// The characters a field name keeps (0-9, A-Z, '_' and letters above U+00BF), cut to
// what the field stores.
QString filteredName(const QString &typed);
// The text id of the message that refuses a name, or 0: another field has it (any
// case) 2275, it starts with a digit 1272. A fixed column name is refused as "M0071"
// (returned as -1).
int nameRefusal(const DesignState &state, const QString &name, std::int32_t ownId);

// Connects the element to the field: an element serving the other kind refuses
// (2277, 2278); a field the element had before is taken from every element. One undo
// step; true when connected.
bool connect(DesignViewModel &model, CWObj &target, const CGFld &field);
// Takes the field from every element, one undo step; false (and no step) when no
// element used it.
bool unbind(DesignViewModel &model, std::int32_t fieldId);
// Every element of the field takes its value again (pictures are processed anew).
void refreshElements(DesignViewModel &model, std::int32_t fieldId);
// Every magnetic cell group the field leads goes back to single empty cells.
void splitTrackGroups(DesignState &state, std::int32_t fieldId);

// The menu's field commands: 40000 + n the design's n-th field, 1135-1145 none.
inline constexpr int FirstFieldCommand = 40000;
inline constexpr int LastFieldCommand = 50000;
inline constexpr int FirstNoFieldCommand = 1135;
inline constexpr int LastNoFieldCommand = 1145;
// The field id a menu command names, -1 for none; nothing when the design has no such
// field (any more).
std::optional<std::int32_t> fieldOfCommand(const DesignState &state, int command);
// Connects the first selected element to the field (-1: to none) and nothing else; a
// field serving the other kind refuses (2277, 2278). One undo step; true when done.
bool connectSelection(DesignViewModel &model, std::int32_t fieldId);
// A field just made for the selection: the first selected element is connected to the
// (last) field of that name and lends the field its content (text, data or picture
// path). The element kind connected (FieldUsage bit), 0 when none was.
int connectFieldToSelection(DesignViewModel &model, const QString &name);

} // namespace FieldManagerRules
