#pragma once

// The simulated printer's own time in a run, read from its journal: each card prints for
// the print time, and is fed first when the print takes it in itself (spool mode) or
// waits behind the card before it. Only the cards handed over from sinceMs (ms since
// the epoch) on count.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

struct PrinterTimes
{
    // Seconds per printer name.
    std::map<QString, double> seconds;
    // What the end-of-printing read once a second adds on the VantaComm2 families.
    std::map<QString, double> pollWait;
    // Cards handed to the printer.
    std::map<QString, int> cards;
};

inline PrinterTimes printerSeconds(const QString &journalPath, bool spool, int64_t printMs, int64_t feedMs,
                                   int64_t sinceMs = 0)
{
    QFile file(journalPath);
    PrinterTimes times;
    std::map<QString, int64_t> lastEnd;
    if (!file.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).split(QStringLiteral(" | "));
        if (parts.size() < 5 || (parts[1] != u"VantaDCL_Print" && parts[1] != u"Vanta60DCL_Print2"))
            continue;
        const int64_t handedOver =
            QDateTime::fromString(parts[0], QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch();
        if (handedOver < sinceMs)
            continue;
        // The printer's name, without the connection the journal names after it.
        const QString printer = parts[2].section(QStringLiteral("  ["), 0, 0);
        const auto previous = lastEnd.find(printer);
        const bool behind = previous != lastEnd.end() && handedOver < previous->second;
        const int64_t feed = spool || behind ? feedMs : 0;
        lastEnd[printer] = (behind ? previous->second : handedOver) + feed + printMs;
        times.seconds[printer] += double(feed + printMs) / 1000.0;
        ++times.cards[printer];
        if (parts[1] == u"VantaDCL_Print") {
            const int64_t card = feed + printMs;
            times.pollWait[printer] += double((card + 999) / 1000 * 1000 - card) / 1000.0;
        }
    }
    return times;
}
