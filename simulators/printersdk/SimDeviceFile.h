#pragma once

// Reads the simulated printers' device file (an INI file in the program folder):
//
//   [Simulator]
//   Journal=<path>             journal file; empty: no journal
//   Faults=<export>:<code>,... every call of the export answers with the code
//   PrintMs=<ms>               how long a print lasts in real time, for every printer
//                              without its own PrintMs (default: PrintReads status reads)
//   PrintReads=<n>             status reads a print shows as in progress, for every
//                              printer without its own PrintReads (default 1; 0: a card
//                              starts and ends between two status reads)
//   HoldCard, HoldFile         as below, for every printer without its own
//   Hopper, HopperRefill, CardFaults   as below, for every printer without its own
//   PrintOutput=<folder>       printed cards, one PNG per card, side and panel (default:
//                              "printed" beside the journal, or in the log folder)
//   DevModeStore=<folder>      where the spooler keeps each printer's DEVMODE (default:
//                              "spooler" in the user's data folder); the SDK's printer
//                              settings come from there
//   [<any other section>]      one printer per section, in file order
//   PrinterName=Corvel VANTA-31 Card Printer
//   Model=VANTA-31             a model name of the SDK's model table
//   Connection=USB 0005        the device name gets "  [Connection:(USB 0005)]"
//   DeviceName=...             or the SDK device name in full
//   ModelId, DeviceValue, Firmware, Serial, StatusText, Orientation, Ribbon, BackEnabled
//   DocumentRibbon=<n>         the ribbon an open design asks for (default: the printer's)
//   ContactReader, SamReader, ContactlessReader, ContactAtr (hex), ContactlessUid (hex),
//   ContactlessKind
//   ContactlessCard=NTAG213    a card in the contactless station (MIFARE_CLASSIC_1K, _4K,
//                              MIFARE_MINI, MIFARE_ULTRALIGHT, NTAG213/215/216)
//   ContactlessKey=<12 hex>    its sectors' key A (default 3B9A61C2E7D4)
//   ContactChip=1              a chip in the contact station, answering with ContactAtr
//   ContactChipPin=<hex>       its PIN (default "1234")
//   Status, Status1, Status2, Status3   resting status words (hex)
//   Status.<module hex>        modular printers: status word of one module
//   StatusScript=<hex>,...     first status words read, in order, before the resting one
//   Faults=<export>:<code>,... as above, for this printer only
//   Modules=<hex>,...          modular printers: attached modules
//   Hopper=<n>                 cards in the hopper (default: never runs out)
//   HopperRefill=<path>        an empty hopper is refilled once the file exists, with
//                              the number of cards the file holds (empty: never runs
//                              out again), and the file is removed: a test refills it
//                              before it answers the error box with Retry
//   Preemption=withheld        preemption requests succeed but never grant an id
//   PrintReads=<n>             status reads a print shows as in progress (default 1; 0:
//                              a card starts and ends between two status reads)
//   PrintMs=<ms>               or real milliseconds (a VANTA-71 takes the card in for the
//                              first half). A print that takes the card in itself (spool
//                              mode) first feeds it for 1.2 s, shown as data waiting; a
//                              card handed over while another prints waits for it and is
//                              fed then (without PrintMs, one read for the change)
//   CardFaults=...             faults per card and stage (SimCardScript.h)
//   HoldCard=<n>  HoldFile=<path>   the n-th card handed to the print (counted since the
//                              library was loaded) waits, shown as data waiting, and the
//                              cards after it behind it, for as long as the file exists:
//                              a test holds a run between two cards and releases it by
//                              removing the file
//   The laser module of a VANTA-60 whose name holds "Laser" (current and default values):
//   LaserSerial=<16 characters>  LaserVersion=<1 or 2>  LaserPosition=<4 numbers>
//   LaserGalvo=<11 numbers>      LaserPower=<17 numbers>
//   The spooler's side (simulators/spooler):
//   Install=local|network|none how the spooler lists it (default local)
//   Port=...                   default: the connection; "IP_" + connection for network
//   Attributes=<number>        attribute word (default 0x40 local, 0x10 network)
//   Driver=...                 driver name (default "Corvel <model> Card Printer Driver")
//   DriverKey=installed|noinfpath|missing   the driver's key and its "InfPath" value
//   DriverFolder=<folder>      the driver's folder (default: the spooler's driver folder)
//   InfPath=<path>             the "InfPath" text in full, instead of DriverFolder
//   Escape=right|wrong|none    answer to the identification escape (default right;
//                              only the models the escape knows answer)
//
// A section that names no known model is skipped with a warning.

#include "SimDevice.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct SimSetup
{
    QString journalPath;
    QString printOutput; // where printed cards are written, one PNG per card, side and panel
    QString devModeStore;
    QHash<QString, int32_t> faults;
    QList<SimDevice> devices;
    QStringList warnings;
};

namespace SimDeviceFile {

// The device file's name in the program folder.
QString fileName();
// A missing or unreadable file gives no devices and a warning.
SimSetup read(const QString &path);
// The folder of the stored DEVMODEs when the device file names none.
QString defaultDevModeStore();
// The folder of printed cards: the device file's, else "printed" beside the journal,
// else in the program log folder.
QString printOutputOf(const SimSetup &setup);
// The stored DEVMODE's file name of a device-file section: one path component made of
// the section's plain characters, never the printer's name.
QString devModeFileName(const QString &section);
// The SDK device name of a printer on a connection.
QString deviceNameFor(const QString &printerName, const QString &connection);

} // namespace SimDeviceFile
