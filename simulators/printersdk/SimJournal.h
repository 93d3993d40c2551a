#pragma once

// The simulated printers' journal: one line per call that would make a real printer
// act (card moves, printing, encoding, configuration, opening and closing devices),
// appended to a text file so tests and people can see what the program asked for.

#include <QString>

#include <cstdint>
#include <mutex>

class SimJournal
{
public:
    void setPath(const QString &path);
    const QString &path() const { return m_path; }

    // "<time> | <export> | <device> | <details> | 0x<result>"
    void record(const QString &exportName, const QString &device, const QString &details, int32_t result);

private:
    std::mutex m_mutex;
    QString m_path;
};
