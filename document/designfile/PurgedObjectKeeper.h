#pragma once

// What a save asks of the undo history about the design's deleted objects: those its
// steps still refer to stay in their lists, where they stood, unwritten; the others
// are destroyed. Also told to forget its steps when the design is replaced, before the
// objects they refer to are destroyed.

class CWObj;

class PurgedObjectKeeper
{
public:
    virtual ~PurgedObjectKeeper();
    // Whether a step refers to the deleted object, so that it must stay.
    virtual bool KeepsObject(const CWObj &obj) const = 0;
    // Forgets every step (a new or opened design).
    virtual void ClearUndo() = 0;
};
