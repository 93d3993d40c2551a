#pragma once

// One printer driven through the family sequences on copies of the simulated
// libraries: a program folder with the test's device file, the engine's own SDK
// tables, a step clock and a recording prompt service.

#include "../printer/SimProgramFolder.h"

#include "printqueue/PrintEngineDevice.h"
#include "printqueue/PrinterSequences.h"

#include "printer/SdkTables.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include "RecordingPrompt.h"

// Time moves only when asked: tick milliseconds per look at the clock, and every sleep
// at once. Nothing in a test waits out a real delay.
class StepClock : public PrintClock
{
public:
    explicit StepClock(int tickMs = 1) : m_tick(tickMs) {}
    int64_t nowMs() override { return m_now += m_tick; }
    void sleepMs(int milliseconds) override
    {
        m_now += milliseconds;
        m_slept += milliseconds;
    }
    int64_t now() const { return m_now; }
    int64_t slept() const { return m_slept; }

private:
    int m_tick;
    int64_t m_now = 0;
    int64_t m_slept = 0;
};

struct EngineBench
{
    // section: the printer's lines of the device file, without its header.
    // tickMs: how far the clock moves at each look (a long wait in few status reads).
    EngineBench(int deviceType, const QByteArray &section, const QByteArray &simulatorKeys = {}, int tickMs = 1)
        : folder("[Printer]\n" + section, simulatorKeys), clock(tickMs), scope(&prompt)
    {
        EXPECT_EQ(comm2.Load(folder.file(SdkTables::vantaComm2FileName())), 1);
        EXPECT_EQ(comm60.Load(folder.file(SdkTables::vantaComm60FileName())), 1);
        device.deviceType = deviceType;
        device.printerName = QString::fromUtf8(section.mid(12, section.indexOf('\n') - 12)); // PrinterName=
        device.comm2 = &comm2;
        device.comm60 = &comm60;
        device.clock = &clock;
        sequences = PrinterSequences::create(device);
    }
    // Prints the open design as the family's worker does.
    SdkResult print()
    {
        return device.family() == PrinterFamily::Vanta60 || device.family() == PrinterFamily::Vanta60Laser
                   ? comm60.callDevice(comm60.m_pfnDCLPrint2, -1, &device.sdkJobNumber)
                   : comm2.callDevice(comm2.m_pfnDCLPrint, 0);
    }

    ~EngineBench()
    {
        comm2.Unload();
        comm60.Unload();
    }

    SimProgramFolder folder;
    VantaComm2Table comm2;
    VantaComm60Table comm60;
    StepClock clock;
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    PrintEngineDevice device;
    std::unique_ptr<PrinterSequences> sequences;
};
