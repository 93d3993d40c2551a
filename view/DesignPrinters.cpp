#include "DesignPrinters.h"

DesignPrinters::~DesignPrinters() = default;
DeviceEnvironment::~DeviceEnvironment() = default;
