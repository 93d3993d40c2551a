#pragma once

// The shared vocabulary of the ribbon kit: control kinds, button styles and the
// interface through which the kit asks its host for command states.

namespace Ribbon {

// Control kinds; the numbers are those the program's tables use.
enum class ControlType {
    Button = 1,
    Popup = 2,       // opens its menu when pressed
    SplitButton = 3, // runs its command; the arrow opens the menu
    Edit = 6,
    Combo = 20,
    Gallery = 21,
    Custom = 22,     // a widget supplied by the host
};

// Button styles; the numbers are those the program's tables use.
enum class ButtonStyle {
    Automatic = 0,        // small: icon and caption beside it
    CaptionOnly = 1,
    IconOnly = 2,
    IconAndCaption = 3,   // small icon, caption beside it
    IconCaptionBelow = 4, // large icon, caption below: takes the group's full height
};

// Control flags.
enum ControlFlag {
    RightAligned = 0x1,
    ManualUpdate = 0x8, // the host sets enabled/checked itself; no update pass touches it
};

struct CommandState
{
    bool enabled = true;
    bool checked = false;
};

// What the ribbon needs from the program's command routing: the state of a command
// (read only) and running it.
class CommandSource
{
public:
    virtual ~CommandSource() = default;
    virtual CommandState commandState(int id) const = 0;
    virtual void runCommand(int id) = 0;
};

constexpr int SmallIconSize = 16;
constexpr int LargeIconSize = 32;

} // namespace Ribbon
