#pragma once

// The print manager as the printer choice sees it: records each request, lists the
// print windows' printers a test gives it.

#include "printer/PrintRequest.h"

class FakePrintManager : public PrintManagerAccess
{
public:
    void setPrintRequest(const PrintRequest &request) override { requests.append(request); }
    QStringList printWindowPrinters() const override { return windows; }
    void PrintProcess() override { ++runs; }

    QStringList windows;
    QList<PrintRequest> requests;
    int runs = 0;
};
