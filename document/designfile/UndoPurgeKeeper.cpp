/*
 * Forwards both calls to the referenced CUndo, which must outlive this keeper.
 */
#include "UndoPurgeKeeper.h"

#include "document/CWObj.h"
#include "document/editing/CUndo.h"

bool UndoPurgeKeeper::KeepsObject(const CWObj &obj) const
{
    return m_undo.RefersTo(&obj);
}

void UndoPurgeKeeper::ClearUndo()
{
    m_undo.ClearUndo();
}
