#pragma once

// The serial devices a reader may sit on, in a stable order: the names listed in the
// environment variable VANTA_SERIAL_PORTS (separated by ';') when it is set, as the
// machine's list of COM ports was a setting of its own; else the system's serial
// devices (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*), sorted by kind and number.

#include <string>
#include <vector>

namespace SerialPortList {

std::vector<std::string> ports();

} // namespace SerialPortList
