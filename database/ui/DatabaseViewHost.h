#pragma once

// What the database workspace view asks of the main frame around it: the record display
// message, the ribbon state, the frame's own commands (add, edit and delete card, find,
// save project) and the design save that follows the magnetic setup. The frame
// implements it; tests use a recording fake.

class DatabaseViewHost
{
public:
    virtual ~DatabaseViewHost() = default;

    // Posts the record display message: the record of a grid row in the database pane
    // and on the previews, the row selected when asked.
    virtual void showRecord(int row, int select) = 0;
    virtual void setRibbonState(int state) = 0;
    // A command of the frame: false while no handler of it is there or it is disabled.
    virtual bool frameCommandEnabled(int id) const = 0;
    virtual void runFrameCommand(int id) = 0;
    // After the magnetic setup's OK: the settings into the design's printer record, the
    // design saved through the design workspace, then back to the database workspace.
    virtual void storeMagneticSetup() = 0;
};
