#pragma once

// One simulated card printer: what the device file says about it and what has happened
// to it since the library was loaded.

#include "SdkModels.h"
#include "SimCardScript.h"
#include "SimContactChip.h"
#include "SimContactlessCard.h"
#include "SimLaserModule.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// Whether the spooler lists the printer, and as what.
enum class SimInstall { Local, Network, NotInstalled };
// The driver's key: present with its "InfPath", present without it, or missing.
enum class SimDriverKey { Installed, NoInfPath, Missing };
// How the simulated driver answers the identification escape.
enum class SimEscape { Right, Wrong, None };

struct SimDevice
{
    // From the device file.
    QString section;          // the device file's section, for messages
    QString printerName;      // the spooler's printer name
    QString connection;       // "USB 0001"
    QString deviceName;       // the SDK device name
    const SdkModel *model = nullptr;
    int32_t modelId = 0;
    int32_t deviceValue = 0;
    QString firmware;
    QString serial;
    QString statusText;
    QString contactReader;
    QString samReader;
    QString contactlessReader;
    QByteArray contactAtr;
    QByteArray contactlessUid;
    int32_t contactlessKind = 1;
    int orientation = 2;
    int32_t ribbonType = 0;
    int32_t documentRibbon = -1;          // the ribbon an open design asks for; -1 the printer's
    bool backEnabled = false;
    uint64_t status[4] = {};              // the resting status words
    QHash<int, uint64_t> moduleStatus;    // modular printers: status word per module code
    QList<uint64_t> statusScript;         // first status words read, in order
    QHash<QString, int32_t> faults;       // export name -> result it answers with
    QList<int> modules;                   // modular printers: attached module codes
    int hopperCards = -1;                 // cards in the hopper; -1 never runs out
    QString refillFile;                   // an empty hopper takes the cards the file names, once
    bool preemptionWithheld = false;      // preemption requests succeed but grant no id
    int printReads = 1;                   // status reads that show a print in progress
    int printMs = 0;                      // or, when above 0, real milliseconds
    int holdCard = 0;                     // the card (1 the first printed) held while holdFile exists; 0 none
    QString holdFile;
    QList<SimCardFault> cardFaults;
    // The cards in the encoding stations; without one a station answers every command
    // with 90 00. Shared by the copies of the device.
    std::shared_ptr<SimContactlessCard> contactlessCard;
    std::shared_ptr<SimContactChip> contactChip;
    // The laser engraving module of a device whose name holds "Laser".
    std::shared_ptr<SimLaserModule> laser;
    // The cards as the device file made them: every card fed is a fresh one of these.
    std::shared_ptr<const SimContactlessCard> blankContactless;
    std::shared_ptr<const SimContactChip> blankContactChip;

    // How the spooler sees the printer (the simulated driver side).
    SimInstall install = SimInstall::Local;
    QString port;             // local: the connection; network: "IP_" + connection
    uint32_t attributes = 0;  // the spooler's attribute word
    QString driverName;
    SimDriverKey driverKey = SimDriverKey::Installed;
    QString infPath;          // the driver key's "InfPath" value
    SimEscape escape = SimEscape::None;

    // Run time.
    qsizetype scriptPosition = 0;
    bool cardInside = false;
    int printReadsLeft = 0;   // status reads still showing the print in progress
    int64_t printStartedMs = -1; // with printMs: when the print began
    bool takesIn = false;     // VANTA-71: each print begins by taking the card in
    int takeInReadsLeft = 0;  // reads still to show the card being taken in
    int64_t takeInEndedMs = -1; // with printMs: when the take-in ended
    // Spooled cards handed over while one prints: they print one after another, with one
    // status read (or a pause, with PrintMs) between them that shows the first one ended.
    int queuedPrints = 0;
    int gapReadsLeft = 0;
    QList<int64_t> queuedStartsMs;
    QList<int32_t> queuedJobs; // their job numbers, in order
    QHash<int32_t, int> queuedCards; // job number -> card number, for the faults it strikes when it begins
    int32_t printingJob = -1;  // the job printing or printed last; -1 none yet
    int printsHandedOver = 0;  // print calls since the library was loaded
    int32_t heldJob = -1;      // the job of the held card until it begins; -1 none
    bool neverFinishes = false;
    int cardNumber = 0;       // cards fed since the library was loaded
    QList<SimActiveFault> activeFaults;
    QString cardPlace = QStringLiteral("hopper"); // where the card is: hopper, printer, module 0x.., out
    bool printedOnce = false;
    QByteArray settings;      // printer settings record, made on first read
    bool settingsSetThroughSdk = false; // then the SDK's copy wins over the stored DEVMODE
    int32_t lastJobNumber = 0;
    int preemptionHolder = 0; // session handle holding the preemption, 0 = free
    QString magneticTracks[4]; // the card's stripe: tracks 1-3 and the JIS track
    bool laserAtTop = false;
};
