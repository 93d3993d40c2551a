#pragma once

// The simulated drivers' first DEVMODE: their family's default image under the
// printer's own name. Installed into the spooler at start-up.

void InstallSpoolerDevModeSeeder();
