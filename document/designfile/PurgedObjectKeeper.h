#pragma once

// Where the design's deleted objects go when a save drops them from the lists: the
// undo history keeps those its steps still refer to (and puts them back when a step
// brings them back). Also told to forget its steps when the design is replaced, before
// the objects they refer to are destroyed.

#include "document/OwnedPtr.h"

class CWObj;

class PurgedObjectKeeper
{
public:
    virtual ~PurgedObjectKeeper();
    // Takes an object dropped from [side][layer] at index.
    virtual void TakePurgedObject(OwnedPtr<CWObj> obj, int side, int layer, int index) = 0;
    // Forgets every step (a new or opened design).
    virtual void ClearUndo() = 0;
};
