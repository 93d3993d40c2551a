#pragma once

// The frame's binding of a printer SDK library over the printer control's binding
// table (VantaComm2Table or VantaComm60Table): load binds every slot, the release
// closes the open device and frees the library.

#include "SdkLibraryBinding.h"

template<typename Table>
class SdkTableBinding : public SdkLibraryBinding
{
public:
    explicit SdkTableBinding(Table &table) : m_table(table) {}

    bool load(const QString &libraryPath) override { return m_table.Load(libraryPath) == 1; }
    bool isLoaded() const override { return m_table.isLoaded(); }
    void closeAndFree() override { m_table.Unload(); }

private:
    Table &m_table;
};
