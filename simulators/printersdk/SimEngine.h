#pragma once

// The simulated card printers behind one SDK library: the devices of the device file
// that the library drives, the sessions (device handles) opened on them, their status
// words, settings records and configuration items, and plausible answers to card
// moves, printing and encoding, each written to the journal.
//
// Every operation takes the export's name: a fault the device file sets for that
// export is answered before anything happens, and journal lines name the export.
// Safe to call from several threads.

#include "SdkExportFlags.h"
#include "SdkTypes.h"
#include "SimDevice.h"
#include "SimDocument.h"
#include "SimJournal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class SimEngine
{
public:
    SimEngine(SdkLibrary library, const QString &deviceFilePath);

    // The engine of the library this code is linked into, reading the device file in
    // the library's own folder (the program folder).
    static SimEngine &instance(SdkLibrary library);
    // The folder of the library this engine lives in (the program folder when unknown).
    static QString libraryFolder();

    SdkLibrary library() const { return m_library; }
    QStringList warnings() const;
    QString journalPath() const { return m_journal.path(); }

    // Lists and information.
    SdkResult listDevices(const char *exportName, SdkDeviceList *list, bool extended);
    SdkResult deviceInfo(const char *exportName, SdkDeviceInfo *info, const char16_t *deviceName);

    // Devices. A device without a printer serves document work only.
    SdkResult openEmpty(const char *exportName, SdkHandle *handle);
    SdkResult openPrinter(const char *exportName, SdkHandle *handle, const char16_t *name, int orientation);
    SdkResult close(const char *exportName, SdkHandle handle);

    // Status words: count words for single-status reads, module for modular printers
    // (-1: the printer's own words).
    SdkResult readStatus(const char *exportName, SdkHandle handle, int module, uint64_t *words, int count);
    // The family's status words per read and settings record size of an open printer;
    // 0 for an unknown handle or a device without a printer.
    int statusWordCount(SdkHandle handle) const;
    int32_t settingsSize(SdkHandle handle) const;
    SdkResult version(const char *exportName, SdkHandle handle, char16_t *text, int32_t *size);
    SdkResult backEnabled(const char *exportName, SdkHandle handle, int32_t *enabled);
    SdkResult connectedModules(const char *exportName, SdkHandle handle, SdkModuleList *modules);
    SdkResult selectModule(const char *exportName, SdkHandle handle, int module);

    // Settings record: capacity is the caller's record size; size (may be null) gets
    // the record's size.
    SdkResult getSettings(const char *exportName, SdkHandle handle, void *record, int32_t capacity, int32_t *size);
    SdkResult setSettings(const char *exportName, SdkHandle handle, const void *record, int32_t size);
    SdkResult setConfig(const char *exportName, SdkHandle handle, int32_t item, int32_t value);
    SdkResult getConfig(const char *exportName, SdkHandle handle, int32_t item, int32_t *value);

    SdkResult requestPreemption(const char *exportName, SdkHandle handle, int32_t *id);
    SdkResult releasePreemption(const char *exportName, SdkHandle handle, int32_t id);

    // Card moves: feed a card from the hopper, move it inside, eject it.
    SdkResult cardIn(const char *exportName, SdkHandle handle, const QString &details);
    // from and to (when not -1) must be attached modules of a modular printer.
    SdkResult cardMove(const char *exportName, SdkHandle handle, const QString &details, int from = -1, int to = -1);
    SdkResult cardOut(const char *exportName, SdkHandle handle, const QString &details);
    SdkResult flip(const char *exportName, SdkHandle handle, int module, const QString &details);

    // Printing: jobNumber (may be null) gets the job's number.
    // sides: how many sides print (1 the front, 2 front and back); each printed side is
    // written one PNG per panel to the print output folder.
    SdkResult print(const char *exportName, SdkHandle handle, const QString &details, int32_t *jobNumber,
                    int sides = 1);
    SdkResult jobInfo(const char *exportName, SdkHandle handle, SdkJobInfo *info);
    SdkResult recentlyFinished(const char *exportName, SdkHandle handle, int32_t *jobNumber);
    SdkResult setJobCallback(const char *exportName, SdkHandle handle, SdkJobCallback callback);

    // Magnetic stripe: buffers set, then written to the card; read from the card into
    // the buffers. Tracks 1-3, 4 the JIS track.
    SdkResult setTrack(const char *exportName, SdkHandle handle, int track, const QString &text);
    SdkResult writeTracks(const char *exportName, SdkHandle handle, int mask, const QString &details);
    SdkResult readTracks(const char *exportName, SdkHandle handle, int mask, const QString &details);
    SdkResult trackText(const char *exportName, SdkHandle handle, int track, QString *text);

    // Chips: power-on fills the answer (ATR or UID) up to length bytes, sets length.
    SdkResult chipPowerOn(const char *exportName, SdkHandle handle, bool contactless, uint8_t *buffer,
                          int32_t *length, int32_t *cardKind);
    SdkResult chipPowerOff(const char *exportName, SdkHandle handle, bool contactless);
    // Answered by the card in the station (SimDevice); with none, every command is
    // answered with the status 90 00. Keys and PINs are masked in the journal.
    SdkResult transmit(const char *exportName, SdkHandle handle, bool contactless, int32_t commandLength,
                       const uint8_t *command, int32_t *responseLength, uint8_t *response);

    // Designs (any device, with or without a printer). Served only while a loader is
    // installed (not owned); without one they answer "not supported yet". Each session
    // has its own open design.
    void setDocumentLoader(const SimDocumentLoader *loader);
    SdkResult openDocument(const char *exportName, SdkHandle handle, const char16_t *path);
    SdkResult closeDocument(const char *exportName, SdkHandle handle);
    SdkResult fieldCount(const char *exportName, SdkHandle handle, int32_t *count);
    // The name is cut to size - 1 characters and zero-terminated.
    SdkResult fieldName(const char *exportName, SdkHandle handle, int32_t index, char16_t *name, int32_t size);
    SdkResult fieldValue(const char *exportName, SdkHandle handle, const char16_t *name, char16_t *value,
                         int32_t size);
    SdkResult setFieldValue(const char *exportName, SdkHandle handle, const char16_t *name, const char16_t *value);
    SdkResult linkedUnit(const char *exportName, SdkHandle handle, const char16_t *name, void *unit, int32_t index);
    SdkResult setUnit(const char *exportName, SdkHandle handle, const void *unit);
    SdkResult unitDirect(const char *exportName, SdkHandle handle, void *unit);
    // The bitmap stays valid until the page is asked for again, the design is closed or
    // the device is closed.
    SdkResult previewBitmap(const char *exportName, SdkHandle handle, int32_t page, int32_t lastPage,
                            const SdkBitmapHeader **bitmap);

    // The laser module's parameter items (SimLaserModule.h) on module 0x62.
    SdkResult laserParam(const char *exportName, SdkHandle handle, int32_t module, int32_t item, int32_t *values,
                         int32_t count, bool write);
    // The laser module's connection to the program (no device handle).
    SdkResult laserConnection(const char *exportName, bool connect);

    // An action with no device state of its own (laser port, ribbon tags, ...): journal it.
    SdkResult action(const char *exportName, SdkHandle handle, const QString &details);
    // The answer of every export the simulation does not serve.
    SdkResult notSupported(const char *exportName);

private:
    struct Session
    {
        SdkHandle handle = 0;
        int device = -1; // index into m_devices; -1 for a device without a printer
        int orientation = 0;
        int selectedModule = 0;
        QHash<int32_t, int32_t> config;
        QString trackBuffers[4];
        bool chipPowered[2] = {};
        SdkJobCallback callback = nullptr;
        bool callbackPending = false;
        SdkJobInfo lastJob = {};
        std::shared_ptr<SimDocument> document;
        QByteArray previews[4];
        bool closed = false; // removed once the call is journalled
    };
    enum class Needs { Nothing, AnyDevice, Printer };

    void ensureLoaded();
    // Looks the session up, answers faults, runs work and journals the call when asked.
    SdkResult run(const char *exportName, SdkHandle handle, Needs needs, bool journal, const QString &details,
                  const std::function<SdkResult(Session &, SimDevice *)> &work);
    // As run, for a session with an open design.
    SdkResult runDocument(const char *exportName, SdkHandle handle, bool journal, const QString &details,
                          const std::function<SdkResult(Session &, SimDocument &)> &work);
    int32_t faultFor(const char *exportName, const SimDevice *device) const;
    QString deviceLabel(const Session *session) const;
    const SdkFamilyLayout *layoutOf(SdkHandle handle) const;
    SimDevice *findDevice(const char16_t *name);
    uint64_t nextStatusWord(SimDevice &device, int module, int index);
    bool printInProgress(const SimDevice &device) const;
    // VANTA-71: the card of the print that began is being taken in.
    bool takingIn(const SimDevice &device) const;
    // A spooled card waits while another prints or the printer changes cards.
    static bool spooledCardWaiting(const SimDevice &device);
    // The number of the last job whose print has ended (0 before any).
    int32_t finishedJob(const SimDevice &device) const;
    static int32_t nextQueuedJob(SimDevice &device)
    {
        return device.queuedJobs.isEmpty() ? device.lastJobNumber : device.queuedJobs.takeFirst();
    }
    void writePrintedPanels(const SimDocument &document, int card, int sides) const;
    // The number of the next printed card's panels: on from the highest number in the
    // output folder, so a restarted printer never writes over earlier cards.
    int nextPanelNumber();
    // One status read has passed: print phases and faults with a read count move on.
    void afterStatusRead(SimDevice &device);
    // A print begins: its reads (or time) and, on a VANTA-71, the take-in first.
    void startPrint(SimDevice &device, int64_t nowMs, int32_t job);
    // With PrintMs: the next spooled print begins once its time has come.
    void startDuePrint(SimDevice &device);
    // Without PrintMs: the next spooled print begins, unless it is held.
    void startQueuedPrint(SimDevice &device);
    // The job is the held card's and its hold file exists.
    static bool held(const SimDevice &device, int32_t job);
    // With PrintMs, the feed of a card the print takes in itself, or of one handed over
    // while another prints (shown as data waiting, not as printing): longer than an end
    // wait's poll, so the end of the card before is seen.
    static constexpr int64_t kFeedMs = 1200;
    // The scripted faults of a card and stage strike.
    void strike(SimDevice &device, SimFaultStage stage, int card);
    // A card from the hopper into the printer: HopperEmpty when none is left.
    SdkResult feedCard(SimDevice &device);
    // An empty hopper whose refill file exists takes the cards it names.
    static void refillHopper(SimDevice &device);
    // The printer answers nothing but a close while an offline fault is struck.
    static bool offline(const SimDevice &device);
    // A struck fault that makes this export answer its code, taken once.
    SdkResult takeExportFault(const char *exportName, SimDevice &device);
    QByteArray &settingsOf(SimDevice &device);
    // The settings record made from the spooler's stored DEVMODE of the printer; empty
    // when none is stored or it has not the family's size.
    QByteArray storedSettings(const SimDevice &device) const;

    const SdkLibrary m_library;
    const QString m_deviceFilePath;
    mutable std::recursive_mutex m_mutex;
    bool m_loaded = false;
    QList<SimDevice> m_devices;
    QHash<QString, int32_t> m_faults;
    QStringList m_warnings;
    QString m_devModeStore;
    QHash<SdkHandle, Session> m_sessions;
    SdkHandle m_nextHandle = 0x100;
    SimJournal m_journal;
    const SimDocumentLoader *m_documentLoader = nullptr;
    QElapsedTimer m_clock; // real time of the device file's PrintMs
    QString m_printOutput;
    int m_lastPanelNumber = -1; // -1: the folder not read yet
};
