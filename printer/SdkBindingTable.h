#pragma once

// What the two SDK binding tables share: the library and device handles, the last
// result, the call helpers, taking a library in and the release. Each table adds its
// own slots (generated from the export list), forEachSlot and its load rules.

#include "SdkModule.h"

#include "simulators/printersdk/SdkTypes.h"

#include <atomic>
#include <mutex>
#include <type_traits>

template<typename Table>
class SdkBindingTable
{
public:
    SdkBindingTable(const SdkBindingTable &) = delete;
    SdkBindingTable &operator=(const SdkBindingTable &) = delete;

    bool isLoaded() const { return m_hModule != nullptr; }

    // Calls a slot that takes no device: the result, also kept as the last result;
    // -1 without a call when the library is not loaded or the slot is unbound.
    template<typename Slot, typename... Args>
    SdkResult call(Slot slot, Args... args)
    {
        const SdkResult result = (m_hModule && slot) ? slot(args...) : -1;
        m_nLastResult = result;
        return result;
    }
    // Calls a slot with the open device handle first; -1 without a call when no device
    // is open or the slot is unbound.
    template<typename Slot, typename... Args>
    SdkResult callDevice(Slot slot, Args... args)
    {
        const SdkResult result = (m_hModule && m_hDevice && slot) ? slot(m_hDevice, args...) : -1;
        m_nLastResult = result;
        return result;
    }

    // A preview the library hands back lies in its buffer until the next preview of that
    // side, the next document opened or closed, or the device's close frees it. A caller
    // copying one out holds this turn; a document is opened or closed through
    // callDocument, and a device closed, under it too. The record pane's worker and the
    // window share the design library.
    template<typename Slot, typename... Args>
    SdkResult callDocument(Slot slot, Args... args)
    {
        std::lock_guard turn(m_previewTurn);
        return callDevice(slot, args...);
    }
    std::mutex m_previewTurn;

    // The release: closes an open device (result kept) and frees the library. Does
    // nothing when not loaded.
    void Unload()
    {
        if (!m_hModule)
            return;
        // Closing the device frees its previews.
        std::lock_guard turn(m_previewTurn);
        Table &table = static_cast<Table &>(*this);
        if (m_hDevice) {
            m_nLastResult = table.m_pfnCloseDevice ? table.m_pfnCloseDevice(m_hDevice) : -1;
            m_hDevice = 0;
        }
        SdkModule::free(m_hModule);
        m_hModule = nullptr;
        // The slots point into the freed library.
        table.forEachSlot([](auto &slot, const char *, const char *, unsigned) { slot = nullptr; });
    }

    void *m_hModule = nullptr;
    SdkHandle m_hDevice = 0;
    // Written by every call, from whichever thread makes it (the print workers, the
    // record pane's worker, the window); each call returns its own result.
    std::atomic<int32_t> m_nLastResult{0};

protected:
    SdkBindingTable() = default;
    ~SdkBindingTable() = default;

    // Loads the library for binding: true when a library is in the table. The same
    // library again keeps its device; another one (or none) replaces the old with its device.
    bool takeLibrary(const QString &path)
    {
        void *module = SdkModule::load(path);
        if (module && module == m_hModule) {
            // The same library again: drop the extra reference and bind afresh.
            SdkModule::free(module);
        } else {
            Unload();
            m_hModule = module;
        }
        return m_hModule != nullptr;
    }

    template<typename Slot>
    void bind(Slot &slot, const char *exportName)
    {
        slot = reinterpret_cast<std::remove_reference_t<Slot>>(SdkModule::resolve(m_hModule, exportName));
    }
};
