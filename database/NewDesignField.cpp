/*
 * Adds a field to a design and refreshes what draws on it. add gives the field a new id and lists
 * it, then updates the layers' elements and the mag track cells. It does not check for a name
 * already in use; callers ask exists for that.
 */
#include "NewDesignField.h"

#include "document/CGBase.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

namespace NewDesignField {

QString storedName(const QString &name)
{
    return name.left(CGFld::NameUnits - 1);
}

bool exists(const DesignState &design, const QString &name)
{
    // Names are compared as given, so one over the length limit must go through storedName first
    // to match its stored form.
    for (const auto &field : design.FieldList) {
        if (field && field->name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

CGFld &add(DesignState &design, const QString &name)
{
    FieldList::recomputeMaxFieldId(design);
    // The maximum is recomputed just before, so with 7 as the highest id the field gets 8.
    auto field = createOwned<CGFld>(design.MaxFieldId + 1, storedName(name), QString());
    CGFld &added = *field;
    FieldList::add(design, std::move(field));
    design.MaxFieldId = added.id;

    for (auto &side : design.LayerObjectLists) {
        for (auto &layer : side) {
            for (const auto &obj : layer) {
                CGBase *element = obj ? obj->element() : nullptr;
                if (!element)
                    continue;
                // The element is handed only the design, so the field has to be in its list by
                // now.
                element->UpdateFromField(design);
                if (auto *image = dynamic_cast<CGImg *>(element))
                    image->Reprocess();
            }
        }
    }
    for (int t = 0; t < MagTrack::Count; ++t) {
        MagTrackRecord &track = MagTracks::track(design, t);
        for (std::size_t i = 0; i < track.cells.size(); ++i) {
            // Only a group's first cell is set: of cells 4 to 6 with groupStart 4, cell 4.
            if (track.cells[i].fieldId == added.id && track.cells[i].groupStart == i)
                track.SetGroupLeadChar(int(i), added.value);
        }
    }
    return added;
}

} // namespace NewDesignField
