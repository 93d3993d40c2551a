#pragma once

// What the design view's field commands need of the project around the design: a
// project must be open before fields are made or managed, a connection is followed by
// reading the design's fields and the table's columns again, and the add-field dialog
// works on the project's card database. The program gives its project life cycle;
// tests give a fake.

class CVantaDB;

class FieldCommandProject
{
public:
    virtual ~FieldCommandProject() = default;
    // True when the command may go on. With no project open: "M0098" and the New
    // Project dialog, false. A design opened alone (unless noProjectOnly) is made a
    // project and that project opened, false.
    virtual bool checkProject(bool noProjectOnly) = 0;
    // The design's fields and the table's columns read again; false when they could not.
    virtual bool refreshFieldInfo() = 0;
    virtual CVantaDB &database() = 0;
};
