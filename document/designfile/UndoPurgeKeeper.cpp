#include "UndoPurgeKeeper.h"

#include "document/CWObj.h"
#include "document/editing/CUndo.h"

void UndoPurgeKeeper::TakePurgedObject(OwnedPtr<CWObj> obj, int side, int layer, int index)
{
    m_undo.TakePurgedObject(std::move(obj), side, layer, index);
}

void UndoPurgeKeeper::ClearUndo()
{
    m_undo.ClearUndo();
}
