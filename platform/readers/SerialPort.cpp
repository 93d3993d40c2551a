/*
 * Wraps one non-blocking file descriptor whose waiting is done by poll, so the time-out in the
 * settings governs reads and stalled writes. Opening configures the device fully before the
 * descriptor is stored in the object. After that, the descriptor alone says whether the port is
 * open, and the transfer methods close it on an error.
 */
#include "SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t speedOf(int baudRate)
{
    struct Row
    {
        int baud;
        speed_t speed;
    };
    static constexpr Row rows[] = {{9600, B9600},     {19200, B19200},   {38400, B38400},
                                   {57600, B57600},   {115200, B115200}, {230400, B230400}};
    for (const Row &row : rows) {
        if (row.baud == baudRate)
            return row.speed;
    }
    // A rate outside the table falls back to 115200 instead of failing.
    return B115200;
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const std::string &device, const Settings &settings)
{
    close();
    m_settings = settings;
    // Exclusive like a COM port; no controlling terminal; never block on carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios options{};
    if (!isatty(fd) || tcgetattr(fd, &options) != 0) {
        ::close(fd);
        return false;
    }
    cfmakeraw(&options);
    options.c_cflag |= CLOCAL | CREAD;
    options.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    options.c_cflag |= CS8;
    options.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both values zero the driver adds no waiting of its own; the poll in read does it.
    options.c_cc[VMIN] = 0;
    options.c_cc[VTIME] = 0;
    cfsetispeed(&options, speedOf(settings.baudRate));
    cfsetospeed(&options, speedOf(settings.baudRate));
    if (tcsetattr(fd, TCSANOW, &options) != 0) {
        ::close(fd);
        return false;
    }
    // Makes further opens of the device fail while this one is held, except for privileged
    // processes.
    ioctl(fd, TIOCEXCL);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines); // a pseudo-terminal has no modem lines: not an error
    // Bytes left over from before the set-up would otherwise be taken for the first answer.
    tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_device = device;
    return true;
}

void SerialPort::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Sends the whole block, looping over partial writes. When the output queue is full it waits up to
// the time-out for room, and each such wait starts afresh, so the call as a whole can last longer.
// If no room comes, the port is closed and the bytes already sent are not reported.
int SerialPort::write(const uint8_t *bytes, int length)
{
    if (m_fd < 0)
        return -1;
    int written = 0;
    while (written < length) {
        const ssize_t n = ::write(m_fd, bytes + written, size_t(length - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd wait{m_fd, POLLOUT, 0};
            if (poll(&wait, 1, m_settings.timeoutMs) > 0 && !(wait.revents & (POLLERR | POLLHUP)))
                continue;
        }
        close();
        return -1;
    }
    return written;
}

// Returns as soon as some bytes are there, possibly fewer than capacity; 0 means nothing came in
// time and the port stays open. The capacity must be above zero, because a read of no bytes counts
// as the end of the device.
int SerialPort::read(uint8_t *buffer, int capacity)
{
    if (m_fd < 0)
        return -1;
    pollfd wait{m_fd, POLLIN, 0};
    const int ready = poll(&wait, 1, m_settings.timeoutMs);
    if (ready == 0)
        return 0;
    // A hang-up with data still pending is let through, so the last bytes can be fetched before
    // the port closes.
    if (ready < 0 || (wait.revents & (POLLERR | POLLNVAL)) || ((wait.revents & POLLHUP) && !(wait.revents & POLLIN))) {
        close();
        return -1;
    }
    const ssize_t n = ::read(m_fd, buffer, size_t(capacity));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    if (n <= 0) {
        close();
        return -1;
    }
    return int(n);
}

int SerialPort::bytesWaiting()
{
    if (m_fd < 0)
        return -1;
    int waiting = 0;
    if (ioctl(m_fd, FIONREAD, &waiting) != 0) {
        close();
        return -1;
    }
    if (waiting == 0) {
        // A device that went away reads as hung up, not as quiet.
        pollfd probe{m_fd, POLLIN, 0};
        if (poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            close();
            return -1;
        }
    }
    return waiting;
}

bool SerialPort::purge()
{
    if (m_fd < 0)
        return false;
    return tcflush(m_fd, TCIOFLUSH) == 0;
}
