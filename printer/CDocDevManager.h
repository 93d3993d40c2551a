#pragma once

// Printer control's one state object: the design's printer settings record and the
// process-wide printer state read by the view and the print set-up (a copy of the
// last record set, the card page size, the document device type, the draw text
// option), the VANTA-71 card size flag and the program's open state. GUI thread only.

#include "document/DocDevMode.h"

#include "platform/win/WinTypes.h"

#include <cstdint>

class CDocDevManager
{
public:
    // The open state: 1 nothing open, 2 a design or project open, 3 opening.
    enum OpenState { NothingOpen = 1, Open = 2, Opening = 3 };
    // 1 a design file opened alone, 2 a project.
    enum Kind { DesignOnly = 1, Project = 2 };

    // Makes the record the design's printer settings: into the document's record (when
    // one is bound) and the process-wide copy, then the card page size and, when the
    // driver can be reached, the document device type.
    void SetDocDev(DocDevMode record);

    // Back to the state at start-up (tests).
    void reset();

    DocDevMode *m_record = nullptr; // the document's record, not owned
    DocDevMode m_globalDocDevMode;  // the copy of the last record set
    SIZE m_cardPageSize{1012, 636}; // printer pixels
    int m_documentDeviceType = 0;
    int m_drawTextOption = 0;
    bool is71Size = false;
    // The design is printed by the laser module: a VANTA-60 counts as the VANTA-60X.
    bool m_laserPrintMode = false;
    int ProjectKind = Project;
    int m_open_state = NothingOpen;
};

extern CDocDevManager g_docDevManager;

// Keeps the draw text option and sets SDK item 42 on both global devices that are
// open (a table without a device keeps -1 as its last result).
void ApplySdkConfig42(int drawTextOption);
