#pragma once

// A serial device opened raw through termios, as the reader plug-ins use a COM port:
// 115200 baud 8N1 unless told otherwise, no flow control, DTR and RTS raised where the
// device has those lines (a pseudo-terminal has none). Reads wait at most the port's
// time-out. A failed read or write closes the port, so the caller sees it gone.

#include <cstdint>
#include <string>

class SerialPort
{
public:
    struct Settings
    {
        int baudRate = 115200;
        int timeoutMs = 250; // longest wait of one read for its first byte
    };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Closes an open device first. False, and the port closed, when the device cannot
    // be opened or set up.
    bool open(const std::string &device, const Settings &settings);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string &device() const { return m_device; }

    // Bytes written or read, -1 on a closed port or an error (the port is then closed).
    int write(const uint8_t *bytes, int length);
    int read(uint8_t *buffer, int capacity);
    // Bytes waiting to be read, -1 on a closed port or an error.
    int bytesWaiting();
    // Drops what is buffered in both directions; false on a closed port.
    bool purge();

private:
    int m_fd = -1;
    std::string m_device;
    Settings m_settings;
};
