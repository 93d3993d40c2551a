#pragma once

// The printer utilities: lists of the installed printers, which of them are the
// maker's card printers and of which model, matching a design's printer to an
// installed one, merging the SDK's two device lists, and the texts of SDK results and
// printer status words with the printer error box.
//
// Printer records are copies (PrinterInfo2), so nothing the caller keeps points into
// an enumeration buffer. Lists and matching run on the GUI thread; the texts and the
// error box on any thread.

#include "simulators/printersdk/SdkTypes.h"
#include "simulators/spooler/SpoolerTypes.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

// The SDK's view of a printer's model: the device type and the device value of the
// device information record.
struct ModelDeviceType
{
    int deviceType = 0;
    int32_t deviceValue = 0;
};

// Four 64-bit status values as (low, high) word pairs, as the print engine reads them.
struct PrinterStatusWords
{
    uint32_t words[8] = {};

    uint64_t value(int index) const { return uint64_t(words[2 * index]) | (uint64_t(words[2 * index + 1]) << 32); }
};

class PrtUtils
{
public:
    // The number of records the last list operation returned (0 after a failure).
    int32_t m_count = 0;

    QList<PrinterInfo2> GetLocalPrinterList();
    QList<PrinterInfo2> GetNetworkPrinterList();
    static std::optional<PrinterInfo2> GetPrinterInfo2(const QString &printerName);
    // A copy of the printer's DEVMODE and a DEVNAMES block for the print dialog; false
    // with both empty when the printer or its DEVMODE cannot be read.
    static bool GetDevModeAndNames(const QString &printerName, QByteArray &devMode, QByteArray &devNames);
    // True when the driver was installed from a folder holding one of the SDK libraries.
    static bool CheckCorvelDriver(const QString &driverName);
    // The best of the maker's installed printers; false and an empty name when none.
    bool FindInstalledPrinter(QString &name);
    // Completes a name the DEVMODE cut short: true and the installed printer's full name.
    bool FindPrinterSimiliarLonger(QString &name);
    // The maker's printers, local first; m_count their number.
    QList<PrinterInfo2> FindPrinter();
    // The name up to its first "[", without trailing blanks.
    static QString GetPrinterBaseName(const QString &printerName);
    // True when the chosen printer is the design's printer (whose name the settings
    // record keeps, at most 31 characters), or when the operator accepts the difference.
    static bool IsPrinterMatched(const QString &chosenPrinter, const QString &designPrinter);
    // The VantaComm60 list, then the VantaComm2 devices it does not name; at most 32.
    static SdkDeviceList MergeDeviceList(SdkDeviceList comm2, SdkDeviceList comm60);

    // The device type of an SDK device from its model id; false (out unchanged) for an
    // id of no known model or when the SDK cannot be asked.
    static bool GetModelDeviceType(const QString &sdkDeviceName, ModelDeviceType &out);
    // The same for an installed printer, through the SDK's device list.
    static bool GetSdkDeviceType(const QString &printerName, ModelDeviceType &out);
    // A VANTA-60 by its name or by what its driver answers (device type 6): such a
    // printer is driven through VantaComm60.
    static bool IsVanta60Printer(const QString &printerName);
    // Reads the modules of the VANTA-60 on the port (or the first VANTA-60 without a
    // port); multiple tells whether more than one module of kind 0x40-0x4F is attached.
    static bool HasMultipleModules(const QString &printerName, const QString &portName, bool &multiple);

    // The result code's symbol ("VA_F_DEVIO"; "VA_FAIL Or Unknown" for any other code).
    static QString GetErrorType(int32_t resultCode);
    // The translated message of a result code.
    static QString GetErrorToString(int32_t resultCode);
    // The translated lines (each ending in CR LF) of the status bits of each family.
    static QString VANTA_GetErrorToString(uint64_t s0);
    static QString VANTA31_GetErrorToString(uint64_t s0);
    static QString VANTA32_GetErrorToString(uint64_t s0, uint64_t s1, uint64_t s2, uint64_t s3);
    static QString VANTA71_GetErrorToString(uint64_t s0, uint64_t s1);
    static QString VANTA60_GetErrorToString(uint64_t s0);
    static QString VANTA60X_GetErrorToString(uint64_t s0);

    enum { IDOK = 1, IDCANCEL = 2 };
    // The printer error box, from any thread: IDOK for Retry, IDCANCEL for Cancel or OK.
    // The printer error box; printerName, when known, is its first line.
    static int ShowErrorBox(int deviceType, int32_t resultCode, const PrinterStatusWords *status, bool retry,
                            const QString &printerName = QString());
    // The printer error boxes open now (the print engine waits for them).
    static std::atomic<int> m_errorDlg;
};
