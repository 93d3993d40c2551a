#pragma once

// Which picture each command of the icon strips shows. The strips themselves are not
// part of the program: a command shows the icon of the theme that its freedesktop name
// gives; a command no theme icon fits shows one of our own drawn pictograms; a
// language command shows a badge with the language's own short name.

#include <QString>

enum class RibbonPictogram {
    None,
    CardFront,        // a card with a portrait and text lines
    CardBack,         // a card with a magnetic stripe
    CardPrinted,      // a card with a check mark
    CardNotPrinted,   // a card with an empty box
    PanelColour,      // a card with a strip of the three process colours
    PanelBlack,       // a card with a black strip
    PanelOverlay,     // a card with a hatched clear strip
    PanelFluorescent, // a card with a glowing violet strip
    MoveToColour,     // the panel strips with an arrow into them
    MoveToBlack,
    MoveToOverlay,
    MoveToFluorescent,
    InvertOverlay,    // the panel strip split into its two halves
    InvertFluorescent,
    Ruler,
    Laser,            // a beam striking a card
    ChipCard,         // a card with a contact chip
    ContactlessCard,  // a card with radio waves
    NoColour,         // an empty swatch crossed out
    SameWidth,        // two bars of equal width
    SameHeight,
    SameSize,
    Generic,          // a plain card: commands the program has no picture for
};

struct RibbonIconChoice
{
    QString themeName;          // freedesktop icon name, empty when drawn
    RibbonPictogram pictogram;  // drawn when the theme has no icon of the name
    QString badge;              // a language's own short name; drawn as a badge
};

namespace RibbonIconNames {

// The picture of a command of the strips table.
RibbonIconChoice choiceFor(int commandId);

// The language's short name in its own script ("EN", "日本", "ع" ...) for a language
// command or its large-icon id (command + 1); empty for any other id.
QString languageBadge(int commandId);

} // namespace RibbonIconNames
