#pragma once

// Hands the objects a save drops, and the clearing of the history, to the undo manager.

#include "PurgedObjectKeeper.h"

class CUndo;

class UndoPurgeKeeper : public PurgedObjectKeeper
{
public:
    explicit UndoPurgeKeeper(CUndo &undo) : m_undo(undo) {}

    void TakePurgedObject(OwnedPtr<CWObj> obj, int side, int layer, int index) override;
    void ClearUndo() override;

private:
    CUndo &m_undo;
};
