#pragma once

// The two transceive callbacks a chip encoding gets: they find the print engine by the
// handle the job carries (the engine's pid) and send the command to the chip through
// that engine's own SDK table. An engine is registered while it can encode.

#include "plugins/api/KalvioPlugin.h"

#include <cstdint>

class VantaComm2Table;
class VantaComm60Table;

namespace TransceiveBridge {

struct Engine
{
    int32_t pid = 0;
    int deviceType = 0; // 1-11; 6 and 7 use the VantaComm60 table
    VantaComm2Table *comm2 = nullptr;
    VantaComm60Table *comm60 = nullptr;
};

void registerEngine(const Engine &engine);
void unregisterEngine(int32_t pid);

// -1 when no engine has the handle; 0 without a call for a device type outside 1-11;
// else the SDK's result (also the table's last result).
int32_t ICTransmitCallback(int32_t handle, int32_t slot, int32_t commandLength, const uint8_t *command,
                           int32_t *responseLength, uint8_t *response);
int32_t RFTransmitCallback(int32_t handle, int32_t slot, int32_t commandLength, const uint8_t *command,
                           int32_t *responseLength, uint8_t *response);

} // namespace TransceiveBridge
