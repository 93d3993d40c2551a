#pragma once

// A byte fingerprint of everything an edit or its undo may touch in a design: every
// list with its objects as the design file stores them, their deleted flags, the
// backgrounds and the selection (header only; a test that includes it links document).

#include "document/CWObj.h"
#include "document/DesignState.h"

#include "platform/archive/Archive.h"

#include <QByteArray>

namespace DesignFingerprint {

inline QByteArray stored(const CWObj &obj, DesignState &design)
{
    ArchiveWriter w;
    w.setFileVersion(ProgramFileVersion);
    Archive ar(w);
    const_cast<CWObj &>(obj).Serialize(ar, design);
    QByteArray bytes = w.data();
    bytes.append(obj.isDeleted() ? 'D' : 'L');
    return bytes;
}

inline QByteArray of(DesignState &state)
{
    QByteArray out;
    for (int s = 0; s < CardSide::Count; ++s) {
        for (int l = 0; l < CardLayer::Count; ++l) {
            out.append("|list ").append(QByteArray::number(s * 3 + l)).append(':');
            for (const auto &o : state.LayerObjectLists[size_t(s)][size_t(l)])
                out.append(stored(*o, state)).append(';');
        }
        const SideBackground &bg = state.BackgroundObjectLists[size_t(s)];
        out.append("|bg ").append(QByteArray::number(qulonglong(bg.color))).append(':');
        for (const auto &o : bg.objects)
            out.append(stored(*o, state)).append(bg.current == o.get() ? "*" : ";");
    }
    out.append("|sel:");
    for (CWObj *o : state.SelectionList)
        out.append(QByteArray::number(quintptr(o))).append(',');
    return out;
}

} // namespace DesignFingerprint
