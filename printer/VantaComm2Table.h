#pragma once

// The exports of the VantaComm2 library (families VANTA, VANTA31, VANTA32, VANTA71)
// bound into a plain function table. Every SDK call goes through a table: the caller
// passes the table's device handle and keeps the call's result in m_nLastResult; with
// no device open or the slot unbound it stores -1 and does not call (call(),
// callDevice()).

#include "SdkBindingTable.h"

#include "simulators/printersdk/SdkExportFlags.h"
#include "simulators/printersdk/SdkTypes.h"

#include <QString>

class VantaComm2Table : public SdkBindingTable<VantaComm2Table>
{
public:
    static constexpr int kSlotCount = 271;

    VantaComm2Table() = default;
    // Releases the table: closes an open device and frees the library.
    ~VantaComm2Table();

    // Loads the library by absolute path and binds every slot: 1 when bound, 0 when the
    // library does not load or a required export is missing. A missing export the
    // operator can be told about is listed in one error box; the library is then freed.
    int Load(const QString &path);
    // Visits every slot in binding order: visitor(slot, exportName, memberName, flags);
    // exportName is nullptr for the slots no export fills.
    template<typename Visitor>
    void forEachSlot(Visitor &&visitor);

#define SDK_SLOT_Comm2(member, params) SdkResult(*m_pfn##member) params = nullptr;
#define SDK_SLOT_Comm60(member, params)
#define SDK_EXPORT(library, exportName, member, flags, params, args) SDK_SLOT_##library(member, params)
#define SDK_SECOND_SLOT(library, exportName, member, flags, params, args) SDK_SLOT_##library(member, params)
#define SDK_UNBOUND_SLOT(library, member) SDK_SLOT_##library(member, SDK_ANY_PARAMS)
#include "simulators/printersdk/SdkExports.def"
#undef SDK_EXPORT
#undef SDK_SECOND_SLOT
#undef SDK_UNBOUND_SLOT
#undef SDK_SLOT_Comm2
#undef SDK_SLOT_Comm60
};

template<typename Visitor>
void VantaComm2Table::forEachSlot(Visitor &&visitor)
{
#define SDK_VISIT_Comm2(exportName, member, flags) visitor(m_pfn##member, exportName, "m_pfn" #member, unsigned(flags));
#define SDK_VISIT_Comm60(exportName, member, flags)
#define SDK_EXPORT(library, exportName, member, flags, params, args) SDK_VISIT_##library(#exportName, member, flags)
#define SDK_SECOND_SLOT(library, exportName, member, flags, params, args) \
    SDK_VISIT_##library(#exportName, member, flags)
#define SDK_UNBOUND_SLOT(library, member) SDK_VISIT_##library(nullptr, member, SdkOptional)
#include "simulators/printersdk/SdkExports.def"
#undef SDK_EXPORT
#undef SDK_SECOND_SLOT
#undef SDK_UNBOUND_SLOT
#undef SDK_VISIT_Comm2
#undef SDK_VISIT_Comm60
}
