/*
 * Keeps the current design in one slot that is filled on first use, and empties or resets designs.
 * The destructor and reset() both go through clearContents(), which drops plain pointers to
 * objects before the lists that own them.
 */
#include "DesignState.h"

namespace {
// Returns the slot itself so that swapCurrent can exchange its content. The slot never holds null
// between calls, which current() relies on when it dereferences it.
std::unique_ptr<DesignState> &currentSlot()
{
    static std::unique_ptr<DesignState> instance = std::make_unique<DesignState>();
    return instance;
}

OwnedPtr<MagTrackRecord> noTrack()
{
    return OwnedPtr<MagTrackRecord>(nullptr, [](MagTrackRecord *) {});
}
} // namespace

DesignState::DesignState()
    : MagTracks{noTrack(), noTrack(), noTrack(), noTrack()}
{}

DesignState::~DesignState()
{
    clearContents();
}

// A reference kept across swapCurrent still names the replaced instance, which lives only as long
// as the pointer handed back.
DesignState &DesignState::current()
{
    return *currentSlot();
}

std::unique_ptr<DesignState> DesignState::swapCurrent(std::unique_ptr<DesignState> next)
{
    if (!next)
        next = std::make_unique<DesignState>();
    // After the swap next holds the old design; a caller that ignores the result destroys it.
    currentSlot().swap(next);
    return next;
}

void DesignState::clearContents()
{
    // Nothing may point at objects about to be destroyed.
    SelectionList.clear();
    for (SideBackground &bg : BackgroundObjectLists) {
        bg.current = nullptr;
        bg.objects.clear();
    }
    for (auto &side : LayerObjectLists)
        for (CardObjectList &list : side)
            list.clear();
    for (auto &side : BackupObjectLists)
        for (CardObjectList &list : side)
            list.clear();
    FieldList.clear();
    for (auto &track : MagTracks)
        track = noTrack();
}

// The values repeat the member initialisers in the class, so a changed default or a new member has
// to be entered in both places. clearContents() alone leaves the flags and colours as they are.
void DesignState::reset()
{
    clearContents();
    for (SideBackground &bg : BackgroundObjectLists)
        bg.color = 0xFFFFFF;
    SelectedTypeBits = 0;
    SelectionCommonName = QStringLiteral("?");
    SelectionCommonSize = -1;
    SelectionBarcodeGroup = -1;
    MaxFieldId = -1;
    MagCoercivity = 0;
    MagMode = 0;
    MagJisOption = 0;
    OverlayPanelFlag = 0;
    FluorescentPanelFlag = 1;
    SideInUse = {1, 0, 0, 0};
    PanelAllowed = {{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}};
    FontSizeUnit = 96;
    LaserDesignFlag = 0;
    DrawTextOption = 0;
    FlipOption = 0;
    CurrentFileVersion = ProgramFileVersion;
    MaxGroupNumber = 0;
    DocDevModeRecord.clear();
}

void DesignState::raiseGroupNumber(int group)
{
    if (group > MaxGroupNumber)
        MaxGroupNumber = group;
}

int DesignState::panelFlag(int panel) const
{
    if (panel == Panel::Overlay)
        return OverlayPanelFlag;
    if (panel == Panel::Fluorescent)
        return FluorescentPanelFlag;
    return 1;
}
