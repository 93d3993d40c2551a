#pragma once

// What a set of selection handles needs of the card object that owns it.

class CGBase;

class CGTrackOwner
{
public:
    virtual ~CGTrackOwner() = default;
    // The element the handles sit on and resize.
    virtual CGBase *trackElement() const = 0;
    virtual int trackObjectType() const = 0;
    // For a twin, the element of the object it belongs to (the size before the drag);
    // for an ordinary object, its own element.
    virtual const CGBase *trackReferenceElement() const = 0;
};
