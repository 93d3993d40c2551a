// The simulated printers' engine, driven directly: lists, information, sessions,
// scripted status words and faults, settings records, preemption, card moves,
// printing, encoding and the journal.

#include "simulators/printersdk/SdkResultCodes.h"
#include "simulators/printersdk/SimDesignLoader.h"
#include "simulators/printersdk/SimEngine.h"

#include "TempFolder.h"
#include "TestCardDesign.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>

namespace {

// The text must outlive the call it is passed to, as the pointer goes into the QString's buffer. A
// temporary made in the same expression lives long enough.
const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Device names as the lists give them: the printer name, two spaces, then the connection in
// brackets. The spacing counts, since the tests compare these texts whole.
const QString kScripted31 = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]");
const QString kPlain20 = QStringLiteral("Corvel VANTA-20 Card Printer  [Connection:(USB 0002)]");
const QString kTwo71 = QStringLiteral("Corvel VANTA-71 Card Printer  [Connection:(USB 0008)]");
const QString kModular60 = QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(NET 10.0.0.5)]");
const QString kLaser60 = QStringLiteral("Corvel VANTA-60 Laser 95  [Connection:(USB 0007)]");

// Holds the folder and the device file only. The tests build their own engines, because the
// library chosen decides which of the file's printers can be seen.
class SimEngineTest : public ::testing::Test
{
protected:
    SimEngineTest()
    {
        QFile source(TestPaths::testDataDir() + QStringLiteral("/devices.ini"));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        // The journal key goes right behind the section header, so it belongs to [Simulator]
        // whatever follows there. The shared test data stays untouched; the changed text is
        // written to this test's own folder, which keeps the journals of different tests apart.
        text.replace("[Simulator]", "[Simulator]\r\nJournal=" + m_folder.file(QStringLiteral("journal.log")).toUtf8());
        m_deviceFile = m_folder.write(QStringLiteral("PrinterSim.ini"), text);
    }

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. After a failed open the test therefore runs on with the handle 0.
    SdkHandle open(SimEngine &engine, const QString &name, int orientation = 2)
    {
        SdkHandle handle = 0;
        EXPECT_EQ(engine.openPrinter("Open", &handle, wide(name), orientation), SdkCode::Success);
        EXPECT_NE(handle, 0);
        return handle;
    }

    // Reads the file afresh at each call, so a test sees what has been written up to that point
    // while its engine is still alive. A file that cannot be opened gives an empty text.
    QString journal() const
    {
        QFile file(m_folder.file(QStringLiteral("journal.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempFolder m_folder;
    QString m_deviceFile;
};

// Goes by the list's count and does not look at the entries behind it.
QStringList names(const SdkDeviceList &list)
{
    QStringList result;
    for (int i = 0; i < list.count; ++i)
        result.append(QString::fromUtf16(list.entries[i].deviceName));
    return result;
}

} // namespace

TEST_F(SimEngineTest, EachLibraryListsTheDevicesItDrives)
{
    SimEngine comm2(SdkLibrary::Comm2, m_deviceFile);
    SimEngine comm60(SdkLibrary::Comm60, m_deviceFile);
    SdkDeviceList list;
    // The fill pattern shows what the engine really writes: an entry it left alone would still
    // hold 0xAB bytes and not the zero expected in entry 4, the first one behind the four devices.
    std::memset(&list, 0xAB, sizeof(list));
    ASSERT_EQ(comm2.listDevices("List", &list, false), SdkCode::Success);
    EXPECT_EQ(names(list), (QStringList{kScripted31, kPlain20, kTwo71,
                                        QStringLiteral("Corvel VANTA-32 Card Printer  [Connection:(USB 0010)]")}));
    EXPECT_EQ(QString::fromUtf16(list.entries[0].printerName), QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(list.entries[0].connection[0], u'\0') << "the plain list leaves the connection empty";
    EXPECT_EQ(list.entries[4].deviceName[0], u'\0') << "unused entries are cleared";

    // The same list is used again and shrinks from four entries to two, so the count has to be set
    // anew. Here the last argument is true, and the connection is filled in.
    ASSERT_EQ(comm60.listDevices("ExList", &list, true), SdkCode::Success);
    EXPECT_EQ(names(list), (QStringList{kModular60, kLaser60}));
    EXPECT_EQ(QString::fromUtf16(list.entries[1].connection), QStringLiteral("USB 0007"));
    EXPECT_EQ(comm2.listDevices("List", nullptr, false), SdkCode::InvalidBufPointer);
}

TEST_F(SimEngineTest, DeviceInformation)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    SdkDeviceInfo info{};
    ASSERT_EQ(engine.deviceInfo("Info", &info, wide(kScripted31)), SdkCode::Success);
    // The model id is looked up in the table of models, so the test checks the device type behind
    // the id and not the id's own value.
    EXPECT_EQ(SdkModels::byModelId(info.modelId)->deviceType, 5);
    EXPECT_EQ(QString::fromUtf16(info.deviceName), kScripted31);
    EXPECT_EQ(QString::fromUtf16(info.contactlessReaderName), QStringLiteral("Corvel Contactless 0"));
    EXPECT_EQ(QString::fromUtf16(info.serialNumber), QStringLiteral("V31-0042"));
    EXPECT_EQ(engine.deviceInfo("Info", &info, wide(QStringLiteral("Corvel VANTA-31 Card Printer"))), SdkCode::Success)
        << "the printer name finds the device too";
    // The printer is in the same device file, but only the Comm60 engine lists it.
    EXPECT_EQ(engine.deviceInfo("Info", &info, wide(kModular60)), SdkCode::NotExistDev)
        << "the other library's printer is not this library's";
    EXPECT_EQ(engine.deviceInfo("Info", &info, nullptr), SdkCode::NotExistDev);
}

// Three states of a handle have to stay apart: open without a printer (DevNotOpened), not known
// (InvalidHandle), and open on a printer.
TEST_F(SimEngineTest, HandlesAndTheDeviceWithoutPrinter)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    SdkHandle empty = 0;
    ASSERT_EQ(engine.openEmpty("OpenEmpty", &empty), SdkCode::Success);
    const SdkHandle printer = open(engine, kPlain20);
    EXPECT_NE(empty, printer);
    uint64_t status = 0;
    EXPECT_EQ(engine.readStatus("Status", empty, -1, &status, 1), SdkCode::DevNotOpened);
    EXPECT_EQ(engine.readStatus("Status", 0x7777, -1, &status, 1), SdkCode::InvalidHandle);
    SdkHandle none = 0;
    EXPECT_EQ(engine.openPrinter("Open", &none, wide(QStringLiteral("Nobody")), 2), SdkCode::NotExistDev);
    // A failed open leaves the caller's handle at 0.
    EXPECT_EQ(none, 0);
    EXPECT_EQ(engine.close("Close", printer), SdkCode::Success);
    // The first close ends the handle's life, so a second one is told like any unknown handle.
    EXPECT_EQ(engine.close("Close", printer), SdkCode::InvalidHandle);
    EXPECT_EQ(engine.setConfig("SetConfig", empty, 42, 1), SdkCode::Success) << "configuration needs no printer";
    int32_t value = 0;
    EXPECT_EQ(engine.getConfig("GetConfig", empty, 42, &value), SdkCode::Success);
    EXPECT_EQ(value, 1);
}

// The first two reads each use up one scripted word, 0x1 and then 0x40000. From the third on the
// live word shows, here 0; it is read twice to see that the script does not start again.
TEST_F(SimEngineTest, ScriptedStatusThenTheLiveWord)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(engine, kScripted31);
    uint64_t status = 0;
    const uint64_t expected[] = {0x1, 0x40000, 0, 0};
    for (uint64_t word : expected) {
        ASSERT_EQ(engine.readStatus("Status", device, -1, &status, 1), SdkCode::Success);
        EXPECT_EQ(status, word);
    }
}

TEST_F(SimEngineTest, CardInAndPrintShowInTheFamilysStatusBits)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(engine, kPlain20);
    uint64_t status = 0;
    // Writes to the status variable outside the lambda, so a later line can look at another bit of
    // the same word without a further read. A further read would move the simulation on.
    auto read = [&] {
        EXPECT_EQ(engine.readStatus("Status", device, -1, &status, 1), SdkCode::Success);
        return status;
    };
    // Compares the whole word, 0x40000, so a stray bit would fail the test too.
    EXPECT_EQ(read(), uint64_t(1) << 18) << "cards in the hopper";
    ASSERT_EQ(engine.cardIn("VantaComm_CardIn", device, QString()), SdkCode::Success);
    // The hopper bit stays and the card bit joins it: 0x40000 and 0x100000 make 0x140000.
    EXPECT_EQ(read(), (uint64_t(1) << 18) | (uint64_t(1) << 20)) << "card detected";
    int32_t job = 0;
    ASSERT_EQ(engine.print("VantaDCL_Print", device, QString(), &job), SdkCode::Success);
    EXPECT_EQ(job, 1);
    // Printing shows for one read, then the print has ended.
    EXPECT_TRUE(read() & (uint64_t(1) << 12));
    EXPECT_FALSE(read() & (uint64_t(1) << 12));
    // Looks at the word fetched by the line above, the one in which the printing bit has gone out.
    EXPECT_TRUE(status & (uint64_t(1) << 1));
    ASSERT_EQ(engine.cardOut("VantaComm_CardOut", device, QString()), SdkCode::Success);
    // The card bit goes out with the card.
    EXPECT_FALSE(read() & (uint64_t(1) << 20));
}

TEST_F(SimEngineTest, FaultsAnswerBeforeAnythingHappens)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle scripted = open(engine, kScripted31);
    const SdkHandle plain = open(engine, kPlain20);
    // The device file sets this fault for this printer and export. The other printer takes the
    // same call in the next line.
    EXPECT_EQ(engine.cardIn("VantaComm_CardIn", scripted, QString()), SdkCode::HopperEmpty);
    EXPECT_EQ(engine.cardIn("VantaComm_CardIn", plain, QString()), SdkCode::Success) << "a fault of one printer only";
    EXPECT_EQ(engine.action("VantaComm_Reboot", plain, QString()), SdkCode::code(0x80000006)) << "a fault of every printer";
    // The first two reads only use up this printer's scripted words; the third gives the live
    // word, where a card left inside would show.
    uint64_t status = 0;
    engine.readStatus("Status", scripted, -1, &status, 1);
    engine.readStatus("Status", scripted, -1, &status, 1);
    engine.readStatus("Status", scripted, -1, &status, 1);
    EXPECT_EQ(status, 0u) << "the failed card-in left no card inside";
    // The parts are the export, the device, the details and the result. The details are empty
    // here, which leaves the two spaces between the bars.
    EXPECT_TRUE(journal().contains(QStringLiteral("VantaComm_CardIn | ") + kScripted31 + QStringLiteral(" |  | 0x8000000b")))
        << journal().toStdString();
}

TEST_F(SimEngineTest, StatusWordsPerFamilyAndModule)
{
    SimEngine comm2(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle two71 = open(comm2, kTwo71);
    // A caller sizes its array by this count. The model has two status words, and the second
    // carries bits of its own.
    EXPECT_EQ(comm2.statusWordCount(two71), 2);
    uint64_t words[4] = {};
    ASSERT_EQ(comm2.readStatus("Status", two71, -1, words, 2), SdkCode::Success);
    EXPECT_EQ(words[1], 0x100u);

    SimEngine comm60(SdkLibrary::Comm60, m_deviceFile);
    const SdkHandle modular = open(comm60, kModular60);
    // Starts at 1, so the expected 0x8000 cannot be a value left over from before the call.
    uint64_t status = 1;
    // The fourth argument names a module by its code. The other tests pass -1 when they mean the
    // printer itself.
    ASSERT_EQ(comm60.readStatus("Status", modular, 0x41, &status, 1), SdkCode::Success);
    EXPECT_EQ(status, 0x8000u) << "the second printer module's own status";
    SdkModuleList modules{};
    ASSERT_EQ(comm60.connectedModules("Modules", modular, &modules), SdkCode::Success);
    // An ASSERT, since the codes are indexed below and are only worth reading if the list was
    // filled as expected.
    ASSERT_EQ(modules.count, 4);
    EXPECT_EQ(modules.codes[2], 0x41);
    EXPECT_EQ(comm60.selectModule("Select", modular, 0x40), SdkCode::Success);
    // Code 0x62 is valid on the laser printer below but not on this one: a module has to be
    // connected to the printer that is asked.
    EXPECT_EQ(comm60.selectModule("Select", modular, 0x62), SdkCode::NotExistModule);

    // The laser module's table is at the top after a flip.
    const SdkHandle laser = open(comm60, kLaser60);
    ASSERT_EQ(comm60.readStatus("Status", laser, 0x62, &status, 1), SdkCode::Success);
    // Read before the flip as well, so that the bit seen afterwards is known to come from it.
    EXPECT_FALSE(status & (uint64_t(1) << 21));
    ASSERT_EQ(comm60.flip("Vanta60_Flip", laser, 0x62, QString()), SdkCode::Success);
    ASSERT_EQ(comm60.readStatus("Status", laser, 0x62, &status, 1), SdkCode::Success);
    EXPECT_TRUE(status & (uint64_t(1) << 21));
    EXPECT_EQ(comm60.flip("Vanta60_Flip", modular, 0x62, QString()), SdkCode::NotExistModule);
}

// Settings travel as one flat record of fixed size, and fields are reached by byte offset. The
// size depends on the printer: 13760 bytes for this one, 25720 for the modular one at the end.
TEST_F(SimEngineTest, SettingsRecords)
{
    SimEngine comm2(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(comm2, kScripted31);
    ASSERT_EQ(comm2.settingsSize(device), 13760);
    QByteArray record(13760, '\x55');
    // The size goes both ways: in, it is the room the caller has; out, the room needed. The
    // refused call turns 100 into 13760, and the second call passes that on and succeeds.
    int32_t size = 100;
    EXPECT_EQ(comm2.getSettings("Get2", device, record.data(), size, &size), SdkCode::InsufficientBuf);
    EXPECT_EQ(size, 13760) << "a short buffer learns the size";
    ASSERT_EQ(comm2.getSettings("Get2", device, record.data(), size, &size), SdkCode::Success);
    int16_t orientation = 0;
    int32_t ribbon = 0;
    // The offsets, 76 for the orientation and 5072 for the ribbon, are part of the record's
    // layout. memcpy avoids reading integers through a pointer that may not be aligned.
    std::memcpy(&orientation, record.constData() + 76, 2);
    std::memcpy(&ribbon, record.constData() + 5072, 4);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(ribbon, 7);
    // The name stands at the very start of the record, zero-terminated. It has 28 characters, so
    // the cut to 31 takes nothing away for this model.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(record.constData())),
              QStringLiteral("Corvel VANTA-31 Card Printer").left(31));

    ribbon = 3;
    std::memcpy(record.data() + 5072, &ribbon, 4);
    // A record of the wrong length is refused outright; 13000 bytes would still reach past the
    // ribbon field.
    EXPECT_EQ(comm2.setSettings("Set", device, record.constData(), 13000), SdkCode::InvalidParam);
    ASSERT_EQ(comm2.setSettings("Set", device, record.constData(), 13760), SdkCode::Success);
    QByteArray again(13760, '\0');
    // The size pointer may be null when the buffer is large enough.
    ASSERT_EQ(comm2.getSettings("Get", device, again.data(), 13760, nullptr), SdkCode::Success);
    // Compares all 13760 bytes, so the changed ribbon must have been kept and nothing else
    // touched.
    EXPECT_EQ(again, record);

    SimEngine comm60(SdkLibrary::Comm60, m_deviceFile);
    EXPECT_EQ(comm60.settingsSize(open(comm60, kModular60)), 25720);
}

// Both handles are open on the same printer, so the claim has to be kept with the printer: a claim
// kept per handle would let the second session in.
TEST_F(SimEngineTest, PreemptionIsHeldByOneSession)
{
    SimEngine engine(SdkLibrary::Comm60, m_deviceFile);
    const SdkHandle first = open(engine, kModular60);
    const SdkHandle second = open(engine, kModular60);
    int32_t id = 0;
    int32_t otherId = 0;
    ASSERT_EQ(engine.requestPreemption("Request", first, &id), SdkCode::Success);
    EXPECT_EQ(engine.requestPreemption("Request", second, &otherId), SdkCode::Preemption);
    // Only the id handed out by the request frees the printer. The wrong id changes nothing, as
    // the release with the right one still works afterwards.
    EXPECT_EQ(engine.releasePreemption("Release", first, id + 1), SdkCode::InvalidParam);
    ASSERT_EQ(engine.releasePreemption("Release", first, id), SdkCode::Success);
    EXPECT_EQ(engine.requestPreemption("Request", second, &otherId), SdkCode::Success);
    // Closing the holder frees the printer.
    ASSERT_EQ(engine.close("Close", second), SdkCode::Success);
    // Works only if close gave up the claim of the second session, which did not release it
    // itself.
    EXPECT_EQ(engine.requestPreemption("Request", first, &id), SdkCode::Success);
}

// Two stores are involved: the track texts held for the device, which setTrack and trackText
// reach, and the stripe on the card. writeTracks copies from the first to the second, readTracks
// back again. The tracks are chosen by a mask whose bit 0 stands for track 1.
TEST_F(SimEngineTest, MagneticStripeRoundTrip)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(engine, kPlain20);
    EXPECT_EQ(engine.readTracks("Read", device, 0x7, QString()), SdkCode::NoCardIsInside);
    ASSERT_EQ(engine.setTrack("Set", device, 1, QStringLiteral("%B1234^TEST?")), SdkCode::Success);
    ASSERT_EQ(engine.setTrack("Set", device, 2, QStringLiteral(";1234=5678?")), SdkCode::Success);
    EXPECT_EQ(engine.setTrack("Set", device, 5, QStringLiteral("x")), SdkCode::InvalidParam);
    // Works without a cardIn before it, and the read further down then finds a card inside. Mask
    // 0x1 leaves track 2 off the card although its text is set.
    ASSERT_EQ(engine.writeTracks("Write", device, 0x1, QString()), SdkCode::Success) << "track 1 only";
    // Clears the held text of track 1, so the text found later can only have come from the card.
    ASSERT_EQ(engine.setTrack("Set", device, 1, QString()), SdkCode::Success);
    // Mask 0x3 covers tracks 1 and 2. For track 2 the read replaces the held text with the empty
    // one from the card.
    ASSERT_EQ(engine.readTracks("Read", device, 0x3, QString()), SdkCode::Success);
    QString text;
    ASSERT_EQ(engine.trackText("Text", device, 1, &text), SdkCode::Success);
    EXPECT_EQ(text, QStringLiteral("%B1234^TEST?"));
    ASSERT_EQ(engine.trackText("Text", device, 2, &text), SdkCode::Success);
    EXPECT_EQ(text, QString()) << "track 2 was never written to the card";
}

TEST_F(SimEngineTest, ChipsAnswerOnlyWhilePowered)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(engine, kScripted31);
    const uint8_t select[] = {0x00, 0xA4, 0x04, 0x00};
    uint8_t response[64] = {};
    // Takes the room in the buffer in and gives the length of the answer back.
    int32_t responseLength = sizeof(response);
    // The chip has no power yet, so the command is refused. The same command succeeds after
    // chipPowerOn.
    EXPECT_EQ(engine.transmit("Transmit", device, true, 4, select, &responseLength, response), SdkCode::ErrorStatus);
    uint8_t uid[32] = {};
    int32_t uidLength = sizeof(uid);
    int32_t kind = -1;
    ASSERT_EQ(engine.chipPowerOn("PowerOn", device, true, uid, &uidLength, &kind), SdkCode::Success);
    EXPECT_EQ(uidLength, 7);
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(engine.transmit("Transmit", device, true, 4, select, &responseLength, response), SdkCode::Success);
    // The answer is just the two status bytes 0x90 0x00, which mean success for a smart card
    // command.
    EXPECT_EQ(responseLength, 2);
    EXPECT_EQ(response[0], 0x90);
    EXPECT_EQ(response[1], 0x00);
    // Three bytes are too few for the chip's answer, so the call reports the short buffer and does
    // not cut the data.
    int32_t tiny = 3;
    EXPECT_EQ(engine.chipPowerOn("PowerOn", device, false, uid, &tiny, nullptr), SdkCode::InsufficientBuf);
    // Commands are journalled as upper-case hex digits without spaces.
    EXPECT_TRUE(journal().contains(QStringLiteral("command=00A40400"))) << journal().toStdString();
}

namespace {
// Globals, because the callback is a plain function that gets only the job record and has no way
// to be given the test's own variables.
SdkJobInfo g_finishedJob{};
int g_callbacks = 0;
void onJobEnd(void *info)
{
    // Takes a copy, as the test looks at the record only after the call has returned.
    g_finishedJob = *static_cast<SdkJobInfo *>(info);
    ++g_callbacks;
}
} // namespace

TEST_F(SimEngineTest, JobEndReachesTheCallbackOnTheNextProgressQuery)
{
    SimEngine engine(SdkLibrary::Comm60, m_deviceFile);
    const SdkHandle device = open(engine, kModular60);
    // The counter outlives a single run of the test, so a repeated run in the same process has to
    // start it from zero.
    g_callbacks = 0;
    ASSERT_EQ(engine.setJobCallback("SetCallback", device, onJobEnd), SdkCode::Success);
    int32_t job = 0;
    ASSERT_EQ(engine.print("Print", device, QString(), &job), SdkCode::Success);
    ASSERT_EQ(engine.print("Print", device, QString(), &job), SdkCode::Success);
    EXPECT_EQ(job, 2);
    // Handing over two jobs does not call back yet; the call comes from within jobInfo below.
    EXPECT_EQ(g_callbacks, 0);
    SdkJobInfo info{};
    ASSERT_EQ(engine.jobInfo("JobInfo", device, &info), SdkCode::Success);
    EXPECT_EQ(int32_t{info.pendingCount}, 0) << "a copy: the packed field is not aligned";
    // Two jobs were printed, but there is one call only, and it names job 2.
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(g_finishedJob.jobNumber, 2);
    ASSERT_EQ(engine.jobInfo("JobInfo", device, &info), SdkCode::Success);
    EXPECT_EQ(g_callbacks, 1) << "one call per job end";
    // The printer names a job finished only once its print has ended: the first one
    // prints for one status read, then the second follows.
    int32_t finished = -1;
    ASSERT_EQ(engine.recentlyFinished("Finished", device, &finished), SdkCode::Success);
    // No job has ended at the printer yet, which shows as 0. The callback above came earlier than
    // that, so the two must not be taken for the same event.
    EXPECT_EQ(finished, 0);
    // Keeps a number only when it differs from the one before, so the test does not depend on
    // which read brings the change.
    QList<int32_t> seen;
    // The status reads are what moves the printing on; asking for the finished job alone would
    // not. Six reads are enough for both jobs to end.
    for (int read = 0; read < 6; ++read) {
        uint64_t word = 0;
        ASSERT_EQ(engine.readStatus("Status", device, 0x40, &word, 1), SdkCode::Success);
        ASSERT_EQ(engine.recentlyFinished("Finished", device, &finished), SdkCode::Success);
        if (seen.isEmpty() || seen.constLast() != finished)
            seen.append(finished);
    }
    EXPECT_EQ(seen, QList<int32_t>({1, 2}));
}

TEST_F(SimEngineTest, JournalNamesTheExportTheDeviceAndTheResult)
{
    SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
    const SdkHandle device = open(engine, kPlain20);
    // The result is not checked here because the journal line below carries it, 0x00000000 for
    // success.
    engine.cardMove("VantaComm_Move", device, QStringLiteral("position=6"));
    // This call takes no handle, so the device part of its journal line is empty.
    EXPECT_EQ(engine.notSupported("VantaNet_Reboot"), SdkCode::NotSupportYet);
    const QString text = journal();
    // The search starts at the bar before the export's name, so what the line begins with does not
    // matter.
    EXPECT_TRUE(text.contains(QStringLiteral("| VantaComm_Move | ") + kPlain20 + QStringLiteral(" | position=6 | 0x00000000")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("| VantaNet_Reboot |  | not supported by the simulation | 0x80000041")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"| Status |")) << "status polling is not journalled";
}

// A restarted printer (a new engine over the same folder) numbers its cards on from the
// highest card already printed there: the first card after a restart once wrote over the
// day's first card. Names that are no card's panels do not count.
TEST_F(SimEngineTest, PrintedPanelsAreNumberedOnAcrossARestart)
{
    const QString design = m_folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    const QDir printed(m_folder.file(QStringLiteral("printed")));
    // The engine lives only as long as one call, so each call of printCards is a restart of the
    // printer over the same folder. An ASSERT that fails in here leaves the lambda but not the
    // test; the checks on the files then catch it.
    auto printCards = [&](int count) {
        SimEngine engine(SdkLibrary::Comm2, m_deviceFile);
        const SimDesignLoader loader;
        engine.setDocumentLoader(&loader);
        const SdkHandle device = open(engine, kPlain20);
        ASSERT_EQ(engine.openDocument("OpenDocument", device, wide(design)), SdkCode::Success);
        for (int i = 0; i < count; ++i) {
            int32_t job = 0;
            // Each print gets its own card, so a count of 2 gives two numbered sets of panels.
            ASSERT_EQ(engine.cardIn("VantaComm_CardIn", device, QString()), SdkCode::Success);
            ASSERT_EQ(engine.print("VantaDCL_Print", device, QString(), &job), SdkCode::Success);
        }
    };
    // Sorted by name and joined into one text, so a mismatch prints the files that were really
    // there. The filter picks one panel per card.
    auto cards = [&] {
        return printed.entryList({QStringLiteral("card*_side0_colour.png")}, QDir::Files, QDir::Name).join(u' ').toStdString();
    };
    // A missing file gives an empty array, which is why the first card's bytes are checked for
    // content before they are compared.
    auto bytesOf = [&](const QString &name) {
        QFile file(printed.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    printCards(2);
    ASSERT_EQ(cards(), "card0001_side0_colour.png card0002_side0_colour.png");
    const QByteArray first = bytesOf(QStringLiteral("card0001_side0_colour.png"));
    ASSERT_FALSE(first.isEmpty());
    // The first card is changed by hand, so a card written over it would show.
    QFile marked(printed.filePath(QStringLiteral("card0001_side0_colour.png")));
    // Appending keeps the old bytes and adds a mark at the end. Printing the same design again
    // could give the same picture, and without the mark an overwritten card might go unnoticed.
    ASSERT_TRUE(marked.open(QIODevice::Append));
    marked.write("kept");
    // Closing writes the mark to disk before the next engine starts.
    marked.close();

    printCards(1);
    EXPECT_EQ(cards(), "card0001_side0_colour.png card0002_side0_colour.png card0003_side0_colour.png");
    EXPECT_TRUE(bytesOf(QStringLiteral("card0001_side0_colour.png")) == first + "kept") << "an earlier card was written over";

    // A gap left by cards taken away, and files that are no card's panels.
    ASSERT_TRUE(QFile::rename(printed.filePath(QStringLiteral("card0003_side0_colour.png")),
                              printed.filePath(QStringLiteral("card0041_side0_colour.png"))));
    // The name starts like a card and has a high number but is no panel; if it counted, the next
    // card would not be 42. The second file has the right ending but no number.
    m_folder.write(QStringLiteral("printed/card9999_notes.png"), "note");
    m_folder.write(QStringLiteral("printed/cardX_side0_colour.png"), "note");
    printCards(1);
    // The highest number, 41, decides and not the count of files: the folder holds panels of three
    // cards, and counting them would have given 4.
    EXPECT_TRUE(printed.exists(QStringLiteral("card0042_side0_colour.png"))) << cards();
}

// A held card waits at the printer, shown as data waiting with the card after it behind
// it, however many status reads pass; once its file is gone it prints and the next card
// follows. Without print reads each card starts and ends between two status reads.
TEST_F(SimEngineTest, AHeldCardWaitsUntilItsFileIsGone)
{
    using namespace Qt::StringLiterals;
    // The bits for this model; the VANTA-31 in the next test shows printing in another one.
    constexpr uint64_t kPrinting = uint64_t(1) << 12, kWaiting = uint64_t(1) << 25;
    // Each row is one setting of PrintReads with the reads expected after the release. With 1, the
    // first read still shows W, then card 2 prints with card 3 behind it (PW), card 3 waits (W),
    // prints (P), and the printer is idle. With 0, no read catches a card printing, so P is
    // missing and only the waiting is seen.
    const struct
    {
        int printReads;
        // What each read shows after the release: P printing, W waiting, - neither.
        QStringList afterRelease;
    } cases[] = {
        {1, {u"W"_s, u"PW"_s, u"W"_s, u"P"_s, u"-"_s}},
        {0, {u"W"_s, u"W"_s, u"-"_s, u"-"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.printReads);
        // Written again for each row, because the row before removed it. The file is empty: that
        // it exists is what holds the card.
        const QString hold = m_folder.write(QStringLiteral("hold"), QByteArray());
        const QString file = m_folder.write(
            QStringLiteral("held.ini"),
            "[Simulator]\n[P]\nPrinterName=Corvel VANTA-20 Card Printer\nModel=VANTA-20\nConnection=USB 0002\n"
            "PrintReads=" + QByteArray::number(row.printReads) + "\nHoldCard=2\nHoldFile=" + QFile::encodeName(hold) + "\n");
        SimEngine engine(SdkLibrary::Comm2, file);
        // No warnings means the engine took the device file, with its hold keys, without
        // complaint.
        EXPECT_EQ(engine.warnings(), QStringList());
        const SdkHandle device = open(engine, kPlain20);
        auto read = [&] {
            uint64_t status = 0;
            EXPECT_EQ(engine.readStatus("Status", device, -1, &status, 1), SdkCode::Success);
            // Builds the letters in a fixed order, P before W, so the texts can be compared
            // directly.
            QString shown = QString(status & kPrinting ? u"P"_s : QString()) + (status & kWaiting ? u"W"_s : QString());
            return shown.isEmpty() ? u"-"_s : shown;
        };
        // Three cards: one to print before the hold, the held one, and one to wait behind it. The
        // job number is not needed, and print takes a null pointer for it.
        for (int card = 1; card <= 3; ++card)
            ASSERT_EQ(engine.print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        // Card 1 ends; card 2 waits for as long as it is held.
        for (int n = 0; n < 2 + row.printReads; ++n)
            read();
        // Far more reads than any card needs to print, so a hold that merely lasted some reads
        // would be found out.
        for (int n = 0; n < 50; ++n)
            ASSERT_EQ(read(), u"W"_s) << "read " << n;
        // The release. It has to succeed, or the reads below would go on showing the waiting card.
        ASSERT_TRUE(QFile::remove(hold));
        QStringList shown;
        // Takes exactly as many reads as the row expects, since each one moves the printer on.
        for (qsizetype n = 0; n < row.afterRelease.size(); ++n)
            shown.append(read());
        EXPECT_EQ(shown, row.afterRelease);
    }
}

// The troubles a run meets, set for every printer in the [Simulator] section: a hopper
// of two cards refused at the third and refilled once its file exists; a printer gone
// offline at a card, answering every call with VA_F_DEVIO for its reads and then
// printing on; a jam of a card handed over while the one before prints strikes only
// when it begins, after the card before has ended.
TEST_F(SimEngineTest, AHopperRunsEmptyAndIsRefilledAPrinterGoesOfflineACardJamsAtItsTurn)
{
    // Printing is bit 9 for this model and bit 12 for the VANTA-20 above. The jam is bit 32, so
    // the constants and the status have to be 64 bits wide.
    constexpr uint64_t kPrinting = uint64_t(1) << 9, kJam = uint64_t(1) << 32;
    const QByteArray printer = "[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nConnection=USB 0005\n";
    // The keys go between the [Simulator] header and the printer's section, so they must end with
    // a line break or the [P] header would be lost in the last value. The file is written anew for
    // each case, and each case gets a fresh engine with its counts at the start.
    auto engineWith = [&](const QByteArray &keys) {
        return std::make_unique<SimEngine>(SdkLibrary::Comm2,
                                           m_folder.write(QStringLiteral("trouble.ini"), "[Simulator]\n" + keys + printer));
    };
    {
        // Only the path for now. The file is not there yet, so the third print finds the hopper
        // empty and nothing to refill it.
        const QString refill = m_folder.file(QStringLiteral("refill"));
        auto engine = engineWith("Hopper=2\nHopperRefill=" + QFile::encodeName(refill) + "\n");
        EXPECT_EQ(engine->warnings(), QStringList());
        const SdkHandle device = open(*engine, QStringLiteral("Corvel VANTA-31 Card Printer"));
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::HopperEmpty);
        // The content is the number of cards put in: after "1" one print succeeds and the next one
        // is refused again.
        m_folder.write(QStringLiteral("refill"), "1");
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        // The engine removes the file once it has used it; a file left behind would refill the
        // hopper again and again.
        EXPECT_FALSE(QFile::exists(refill)) << "the refill was not taken";
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::HopperEmpty);
    }
    {
        // Offline at card 2, for 2 reads. The print of that card gets DevIo itself, then two
        // status reads do, and the third read is answered again.
        auto engine = engineWith("PrintReads=3\nCardFaults=offline@2*2\n");
        const SdkHandle device = open(*engine, QStringLiteral("Corvel VANTA-31 Card Printer"));
        uint64_t status = 0;
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::DevIo);
        EXPECT_EQ(engine->readStatus("Status", device, -1, &status, 1), SdkCode::DevIo);
        EXPECT_EQ(engine->readStatus("Status", device, -1, &status, 1), SdkCode::DevIo);
        // Back, with the first card still printing: nothing of it was lost.
        ASSERT_EQ(engine->readStatus("Status", device, -1, &status, 1), SdkCode::Success);
        EXPECT_NE(status & kPrinting, 0u);
    }
    {
        // The jam belongs to card 2. Its print is still accepted below, because card 1 is printing
        // and the jam strikes only when card 2 begins.
        auto engine = engineWith("PrintReads=3\nCardFaults=cardjam@2\n");
        const SdkHandle device = open(*engine, QStringLiteral("Corvel VANTA-31 Card Printer"));
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        EXPECT_EQ(engine->print("VantaDCL_Print", device, QString(), nullptr), SdkCode::Success);
        QList<uint64_t> shown;
        for (int n = 0; n < 6; ++n) {
            uint64_t status = 0;
            ASSERT_EQ(engine->readStatus("Status", device, -1, &status, 1), SdkCode::Success);
            // Masks out the other bits, such as those for the hopper, so the list shows printing
            // and jam alone.
            shown.append(status & (kPrinting | kJam));
        }
        // Card 1 prints for three reads, the printer changes cards, then card 2 jams.
        EXPECT_EQ(shown, (QList<uint64_t>{kPrinting, kPrinting, kPrinting, 0, kPrinting | kJam, kPrinting | kJam}));
    }
}
