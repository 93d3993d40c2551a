#pragma once

// What one print engine knows of its printer and shares with its family sequences: the
// SDK tables, the device type and name, the document, the ribbons and status values,
// the VANTA60 module map and preemption, the clock and the stop request. The engine owns
// it; its worker and its window use it under sdkMutex, one SDK call per hold, never
// across a box.

#include "PrintClock.h"
#include "PrinterStatusRules.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class VantaComm2Table;
class VantaComm60Table;

// Where the card and the VANTA60's modules are: one byte each, 0xFF none.
struct Vanta60Modules
{
    static constexpr uint8_t kNone = 0xFF;
    uint8_t input = kNone;
    uint8_t printer = kNone;
    uint8_t flipper = kNone;
    uint8_t laser = kNone;
    uint8_t firstNonInput = kNone;
    uint8_t magnetic = kNone;
    uint8_t contactless = kNone;
    uint8_t contact = kNone;
    uint8_t card = kNone;
};

struct PrintEngineDevice
{
    // The waits that had no end: a silent printer ends them here.
    static constexpr int64_t kCardInLimitMs = 10000;
    static constexpr int64_t kStartWaitLimitMs = 120000;
    static constexpr int64_t kEndWaitLimitMs = 300000;
    static constexpr int64_t kPreemptionLimitMs = 2000;
    static constexpr int32_t kWorkBufferSize = 0x4000000;

    int deviceType = 5;
    QString printerName;
    int orientation = 2;
    QString documentPath;
    bool documentOpen = false;
    int32_t orgRibbon[2] = {-1, -1};
    int32_t ribbonType[2] = {-1, -1};
    StatusValues status = {};
    int32_t sdkJobNumber = 0;

    VantaComm2Table *comm2 = nullptr;
    VantaComm60Table *comm60 = nullptr;
    VantaComm60Table *hopper = nullptr; // the InHopper device's table
    // The print manager's work buffers, shared by its engines.
    void *workBuffer1 = nullptr;
    void *workBuffer2 = nullptr;

    // VANTA60.
    QString hopperName;
    uint8_t hopperSlot = 0;
    bool hopperOpen = false;
    Vanta60Modules modules;
    int32_t preemptionId = 0x00FF;
    bool preemptionHeld = false;
    bool laserMode = false; // the design prints in laser mode
    // The contactless mode of the run (3: a VANTA-60 encodes contactless chips, so its
    // flipper serves as the contactless station); set by each run, read by the worker.
    std::atomic<int> rfEncoderKind{0};

    PrintClock *clock = &PrintClock::real();
    std::atomic<int> stopRequest{0};
    // The worker ended its run on a stop asked of it (Stop, a closing window or program):
    // what the cards it leaves waiting are told they stopped for. Cleared at each start.
    std::atomic<bool> stoppedOnRequest{false};
    std::recursive_mutex sdkMutex;

    PrinterFamily family() const { return PrinterStatusRules::familyOf(deviceType); }
    bool stopRequested() const { return stopRequest.load() != 0; }
};
