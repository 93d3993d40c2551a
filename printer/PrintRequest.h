#pragma once

// What a database print asks of the print manager: the chosen printer and the record
// grid rows to print, and the part of the print manager the printer selection needs.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct PrintRequest
{
    static constexpr int kNameUnits = 1024;

    // Zero-filled, then the name cut to 1,023 characters so a terminator always remains.
    std::array<char16_t, kNameUnits> printerName{};
    QList<int> rows;

    void setPrinterName(const QString &name);
    QString printerNameText() const;
};

class PrintManagerAccess
{
public:
    virtual ~PrintManagerAccess() = default;
    // Replaces the print request while the manager's lock is held.
    virtual void setPrintRequest(const PrintRequest &request) = 0;
    // The printer names of the manager's print windows, in window order.
    virtual QStringList printWindowPrinters() const = 0;
    // Starts the print run of the request last set; the run ends the busy state.
    virtual void PrintProcess() = 0;
};
