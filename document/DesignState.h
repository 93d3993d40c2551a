#pragma once

// Everything a card design holds beside the document object: the object lists of
// every side and layer, the backgrounds, the selection, the fields, the magnetic
// layout and the document-wide flags. The program keeps one current instance, which
// the view, tools, undo and clipboard reach through DesignState::current(); element
// code, the design file and the renderer work on the instance they are given, so a
// design can be opened into a fresh instance and print workers can use their own.
//
// The members carry the names the rest of the program knows them by.

#include "DocDevMode.h"
#include "ModelCodes.h"
#include "OwnedPtr.h"

#include "platform/archive/ArchiveVersion.h"
#include "platform/win/WinTypes.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CWObj;
class CGFld;
class MagTrackRecord;

// The version this program writes.
constexpr ArchiveVersion ProgramFileVersion = makeVersion(1, 0, 31);

using CardObjectList = std::vector<OwnedPtr<CWObj>>;

struct SideBackground {
    CardObjectList objects;            // the side's background image object, if any
    COLORREF color = 0xFFFFFF;
    CWObj *current = nullptr;          // the side's current background object
};

class DesignState
{
public:
    DesignState();
    ~DesignState();
    DesignState(const DesignState &) = delete;
    DesignState &operator=(const DesignState &) = delete;

    // The process-wide current instance.
    static DesignState &current();
    // Puts a new instance in place (a design read into a fresh instance) and hands
    // back the one it replaces.
    static std::unique_ptr<DesignState> swapCurrent(std::unique_ptr<DesignState> next);
    // Back to the state at creation: for tests.
    void reset();

    // Objects drawn on [side][layer], first drawn first; the lists own them.
    std::array<std::array<CardObjectList, CardLayer::Count>, CardSide::Count> LayerObjectLists;
    std::array<SideBackground, CardSide::Count> BackgroundObjectLists;
    // Empty except while Save As keeps copies of the layer lists.
    std::array<std::array<CardObjectList, CardLayer::Count>, CardSide::Count> BackupObjectLists;

    // Selected objects, not owned; the last one is the primary selection.
    std::vector<CWObj *> SelectionList;
    int SelectedTypeBits = 0;
    QString SelectionCommonName = QStringLiteral("?");
    int SelectionCommonSize = -1;
    int SelectionBarcodeGroup = -1;

    std::vector<OwnedPtr<CGFld>> FieldList;
    int MaxFieldId = -1;

    // JIS, ISO 1, ISO 2, ISO 3; empty until the magnetic layout is set up.
    std::array<OwnedPtr<MagTrackRecord>, 4> MagTracks;
    std::uint8_t MagCoercivity = 0;
    std::uint8_t MagMode = 0;
    // The JIS track's character option (0-3); the printer block is where it is stored.
    std::int32_t MagJisOption = 0;

    // Where a flag is 0, element output on that panel is inverted.
    int OverlayPanelFlag = 0;
    int FluorescentPanelFlag = 1;

    std::array<int, CardSide::Count> SideInUse{1, 0, 0, 0};
    // Per side: colour, black, overlay, fluorescent.
    std::array<std::array<int, 4>, CardSide::Count> PanelAllowed{{{1, 1, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}}};

    int FontSizeUnit = 96; // 96 or 72
    int LaserDesignFlag = 0;
    int DrawTextOption = 0;
    int FlipOption = 0;
    ArchiveVersion CurrentFileVersion = ProgramFileVersion;
    // The highest group number of any element; the Group command gives the next.
    int MaxGroupNumber = 0;

    DocDevMode DocDevModeRecord;

    // Raises MaxGroupNumber to group when it is larger.
    void raiseGroupNumber(int group);
    // The output inversion flag of an overlay or fluorescent panel (1 for others).
    int panelFlag(int panel) const;

    // Empties every layer, background and backup list (destroying their objects),
    // the selection, the fields and the magnetic tracks.
    void clearContents();
};
