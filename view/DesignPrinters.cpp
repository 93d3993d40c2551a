/*
 * Defines the defaulted destructors of three printing classes out of line.
 */
#include "DesignPrinters.h"

DesignPrinterLookup::~DesignPrinterLookup() = default;
DesignDriverSettings::~DesignDriverSettings() = default;
DeviceEnvironment::~DeviceEnvironment() = default;
