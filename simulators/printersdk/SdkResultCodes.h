#pragma once

// The result codes the printer SDK answers with. The program's table of every code with
// its symbol and description lives with the printer control code; these are the values
// the libraries themselves return.

#include "SdkTypes.h"

namespace SdkCode {

constexpr SdkResult code(uint32_t value) { return static_cast<SdkResult>(value); }

constexpr SdkResult Success = 0;
// Returned by the program's side, never by a library: no device open or no slot bound.
constexpr SdkResult NotCalled = -1;

constexpr SdkResult FoundNoDev = code(0x80000000);
constexpr SdkResult InvalidBufPointer = code(0x80000002);
constexpr SdkResult NotExistDev = code(0x80000003);
constexpr SdkResult InvalidParam = code(0x80000004);
constexpr SdkResult DevOpenFailed = code(0x80000005);
constexpr SdkResult DevIo = code(0x80000006);
constexpr SdkResult InvalidHandle = code(0x80000008);
constexpr SdkResult CardIsInside = code(0x80000009);
constexpr SdkResult NoCardIsInside = code(0x8000000A);
constexpr SdkResult HopperEmpty = code(0x8000000B);
constexpr SdkResult WaitTimeout = code(0x8000000D);
constexpr SdkResult CaseOpen = code(0x8000000E);
constexpr SdkResult ErrorStatus = code(0x8000000F);
constexpr SdkResult CardIn = code(0x80000010);
constexpr SdkResult NoPrintData = code(0x80000019);
constexpr SdkResult Print = code(0x8000001A);
constexpr SdkResult SeekRibbon = code(0x8000001B);
constexpr SdkResult MoveRibbon = code(0x8000001C);
constexpr SdkResult EmptyRibbon = code(0x8000001D);
constexpr SdkResult RotateTop = code(0x80000020);
constexpr SdkResult FileNotFound = code(0x80000024);
constexpr SdkResult FieldNotFound = code(0x80000025);
constexpr SdkResult DevNotOpened = code(0x8000002A);
constexpr SdkResult UsedByOther = code(0x8000002B);
constexpr SdkResult FileOpen = code(0x8000003F);
constexpr SdkResult FileRead = code(0x80000040);
constexpr SdkResult NotSupportYet = code(0x80000041);
constexpr SdkResult InsufficientBuf = code(0x80000042);
constexpr SdkResult ObjectNotFound = code(0x80000203);
constexpr SdkResult Preemption = code(0x80000350);
constexpr SdkResult CardMove = code(0x80000351);
constexpr SdkResult MovePosition = code(0x80000352);
constexpr SdkResult NotExistModule = code(0x80000355);
constexpr SdkResult ModuleBusy = code(0x80000359);

} // namespace SdkCode
