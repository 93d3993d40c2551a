#pragma once

// Asks the undo manager which deleted objects a save keeps, and hands it the clearing
// of the history.

#include "PurgedObjectKeeper.h"

class CUndo;

class UndoPurgeKeeper : public PurgedObjectKeeper
{
public:
    explicit UndoPurgeKeeper(CUndo &undo) : m_undo(undo) {}

    bool KeepsObject(const CWObj &obj) const override;
    void ClearUndo() override;

private:
    CUndo &m_undo;
};
