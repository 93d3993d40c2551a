#pragma once

// The SDK devices without a printer on the global tables, for document work (previews,
// field lists): opened once, kept open until closed or the tables are released.

#include <cstdint>

// 0 when both devices are open (or VantaComm2's already was), else the SDK result; a
// failed open closes what it opened.
int32_t OpenEmptyDevice();
// Closes both; a table without a device keeps -1 as its last result.
void CloseEmptyDevice();
