/*
 * Carries chip commands from an encoding job to the print engine that owns the job. The register
 * functions maintain one list of engines under g_mutex. Both callbacks end in transmit, which
 * copies the matching entry out of the list and then calls the contact or contactless function of
 * that engine's table. An engine has to be registered before its pid arrives as a handle, or the
 * command ends with -1.
 */
#include "TransceiveBridge.h"

#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include <mutex>
#include <optional>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<TransceiveBridge::Engine> g_engines;

// Returns a copy, so the caller can go on reading the entry after the lock is released and the
// vector has changed.
std::optional<TransceiveBridge::Engine> engineOf(int32_t pid)
{
    std::lock_guard lock(g_mutex);
    for (const TransceiveBridge::Engine &engine : g_engines) {
        if (engine.pid == pid)
            return engine;
    }
    return std::nullopt;
}

int32_t transmit(bool contactless, int32_t handle, int32_t slot, int32_t commandLength, const uint8_t *command,
                 int32_t *responseLength, uint8_t *response)
{
    // The registry lock is not held across the SDK call.
    const std::optional<TransceiveBridge::Engine> engine = engineOf(handle);
    if (!engine)
        return -1;
    if (engine->deviceType < 1 || engine->deviceType > 11)
        return 0;
    if (engine->deviceType == 6 || engine->deviceType == 7) {
        VantaComm60Table *table = engine->comm60;
        if (!table)
            return -1;
        return table->callDevice(contactless ? table->m_pfnRFTransmit : table->m_pfnICTransmit, slot, commandLength,
                                 command, responseLength, response);
    }
    VantaComm2Table *table = engine->comm2;
    if (!table)
        return -1;
    // On this table the contactless call gets -1 in place of the caller's slot; the contact call
    // passes the slot on.
    return contactless
               ? table->callDevice(table->m_pfnRFTransmit, -1, commandLength, command, responseLength, response)
               : table->callDevice(table->m_pfnICTransmit, slot, commandLength, command, responseLength, response);
}

} // namespace

namespace TransceiveBridge {

void registerEngine(const Engine &engine)
{
    std::lock_guard lock(g_mutex);
    // A pid registered again overwrites its entry, which keeps the list at one engine per pid.
    for (Engine &existing : g_engines) {
        if (existing.pid == engine.pid) {
            existing = engine;
            return;
        }
    }
    g_engines.push_back(engine);
}

void unregisterEngine(int32_t pid)
{
    std::lock_guard lock(g_mutex);
    std::erase_if(g_engines, [pid](const Engine &engine) { return engine.pid == pid; });
}

int32_t ICTransmitCallback(int32_t handle, int32_t slot, int32_t commandLength, const uint8_t *command,
                           int32_t *responseLength, uint8_t *response)
{
    return transmit(false, handle, slot, commandLength, command, responseLength, response);
}

int32_t RFTransmitCallback(int32_t handle, int32_t slot, int32_t commandLength, const uint8_t *command,
                           int32_t *responseLength, uint8_t *response)
{
    return transmit(true, handle, slot, commandLength, command, responseLength, response);
}

} // namespace TransceiveBridge
