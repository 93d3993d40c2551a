#pragma once

// A byte fingerprint of a design: every list with its objects as the design file
// stores them, the backgrounds and their colours; the gesture tests add the selection.
// Tests compare it before and after an edit and its undo. Header only: the test
// binaries that use it link the card model.

#include "document/CWObj.h"
#include "document/DesignState.h"

#include "platform/archive/Archive.h"

#include <QByteArray>

// The object as the design file stores it, and whether it is deleted.
inline QByteArray storedObject(const CWObj &obj, DesignState &design)
{
    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);
    const_cast<CWObj &>(obj).Serialize(ar, design);
    QByteArray bytes = w.data();
    bytes.append(obj.isDeleted() ? 'D' : 'L');
    return bytes;
}

// withDeleted: deleted objects count (undo's own view); without, only what a save
// writes and the operator sees.
inline QByteArray designFingerprint(DesignState &state, bool withDeleted = true)
{
    QByteArray out;
    for (int s = 0; s < CardSide::Count; ++s) {
        for (int l = 0; l < CardLayer::Count; ++l) {
            out.append("|list ").append(QByteArray::number(s * 3 + l)).append(':');
            for (const auto &o : state.LayerObjectLists[size_t(s)][size_t(l)])
                if (withDeleted || !o->isDeleted())
                    out.append(storedObject(*o, state)).append(';');
        }
        const SideBackground &bg = state.BackgroundObjectLists[size_t(s)];
        out.append("|bg ").append(QByteArray::number(qulonglong(bg.color))).append(':');
        for (const auto &o : bg.objects)
            out.append(storedObject(*o, state)).append(bg.current == o.get() ? "*" : ";");
    }
    return out;
}

// The names the tool tests use: the same fingerprint, with the selection appended.
namespace DesignFingerprint {

inline QByteArray stored(const CWObj &obj, DesignState &design) { return storedObject(obj, design); }

inline QByteArray of(DesignState &state)
{
    QByteArray out = designFingerprint(state);
    out.append("|sel:");
    for (CWObj *o : state.SelectionList)
        out.append(QByteArray::number(quintptr(o))).append(',');
    return out;
}

} // namespace DesignFingerprint
