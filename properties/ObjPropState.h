#pragma once

// The process-wide state of the object property dialog: the value record, the mask of
// properties the selection shares and the mask of properties the pages report. The
// view reads them after the dialog closed. The size page's keep-aspect flag and the
// linked-update guard it shares with the image page outlast the dialog as well.

#include "ObjPropValues.h"

#include "document/ModelCodes.h"

class ObjPropState
{
public:
    static ObjPropState &current();
    // Back to the state at program start: for tests.
    void reset();

    ObjPropValues Values;
    ObjPropMask ObjPropSameMask;
    ObjPropMask ObjPropChangeMask;
    // "Use Aspect Ratio": kept from one dialog to the next, never reset by a scan.
    int KeepAspect = 0;
    // The control id that currently drives a linked update; 0 for none.
    int LinkedUpdateGuard = 0;
};

// Runs a linked update unless another control already drives one: so a box that sets
// its partner does not get set back by it.
class LinkedUpdate
{
public:
    LinkedUpdate(ObjPropState &state, int controlId);
    ~LinkedUpdate();
    LinkedUpdate(const LinkedUpdate &) = delete;
    LinkedUpdate &operator=(const LinkedUpdate &) = delete;

    // False when another control holds the guard: do no linked update.
    bool owns() const { return m_owns; }

private:
    ObjPropState &m_state;
    bool m_owns = false;
};
