// Chip encoding of a queued card on the simulated printers: powering the chip, the
// profile's items from the card's values, the station moves, the bridges by pid, and a
// failed contact step in the worker.

#include "WorkerFixture.h"

#include "encoding/CPluginManager.h"
#include "encoding/EncodingRecords.h"
#include "encoding/RfCardKinds.h"
#include "encoding/TransceiveBridge.h"
#include "TestPaths.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// PrinterName comes right after a one-letter section, which ChipFixture counts on when it cuts the
// name out; the closing newline lets a CardFaults line be appended.
const QByteArray kVanta31 = "[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n"
                            "ContactlessReader=Corvel PICC Reader\nContactlessCard=MIFARE_CLASSIC_1K\n"
                            "ContactlessUid=04112233445566\nContactChip=1\n";
const QByteArray kVanta60 = "[P]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n"
                            "Modules=0x10,0x40,0x60\nContactlessReader=Corvel PICC Reader\n"
                            "ContactlessCard=MIFARE_CLASSIC_1K\n";

// A contactless profile that reads the UID of a MIFARE Classic 1K into the field UID.
EncInfo uidProfile(const QString &pluginName = {})
{
    EncInfo info;
    info.kind = EncInfo::KindContactless;
    info.cardType = RfCardKinds::MifareClassic1K;
    info.encoderName = pluginName;
    info.outputCount = 1;
    info.outputs[0] = {QStringLiteral("UID"), QString(), QString(), 1, -1, 1, 1};
    // An output counts only with its use flag set: with 0 here the same profile runs no encoder
    // and the encoding gives -1.
    info.outputUse[0] = 1;
    return info;
}

// A contact profile that sends the card's APDU field and reads the answer to reset into UID.
EncInfo apduProfile(const QString &field = QStringLiteral("APDU"))
{
    // The input's field is a parameter so that a test can name one the card lacks, which fails the
    // encoding before a command is transmitted.
    EncInfo info;
    info.kind = EncInfo::KindContact;
    info.inputCount = 1;
    info.inputs[0] = {field, QString(), QString(), 0, 0, 2, 0};
    info.inputUse[0] = 1;
    info.outputCount = 1;
    info.outputs[0] = {QStringLiteral("UID"), QString(), QString(), 0, 0, 2, 1};
    info.outputUse[0] = 1;
    return info;
}

// An opened printer with one card queued and already fed in, so a test can call a single encoding
// step directly, without running the worker.
struct ChipFixture : WorkerFixture
{
    explicit ChipFixture(const QByteArray &printer = kVanta31) : WorkerFixture(printer)
    {
        // "[P]" with its newline takes 4 characters and "PrinterName=" 12, so the name starts at
        // 16. Searching from 4 skips the section's own newline; for kVanta31 the line ends at 44,
        // which leaves the 28 characters of the name.
        const QString name = QString::fromUtf8(printer.mid(16, printer.indexOf('\n', 4) - 16));
        EXPECT_TRUE(open(name));
        // UID is queued empty, so a value seen for it later comes from the chip through the
        // profile's output.
        queue(1, {{QStringLiteral("APDU"), QStringLiteral("00A4040000")}, {QStringLiteral("UID"), QString()}});
        EXPECT_EQ(engine.sequences()->resetProcess(), 0);
        EXPECT_EQ(engine.sequences()->cardIn(), 0);
    }
    // Sends the profile as a packed message record, so the encoding works from what came through
    // the packing; the id tells the contact profile from the contactless one.
    void set(uint32_t id, const EncInfo &info)
    {
        PrintMessage::sendRecord(&engine, id, 0, EncodingRecords::packEncInfo(info));
    }
    VantaPrintJob *job() { return engine.jobs().front(); }
};

TEST(ChipEncoding, ContactlessPowerAndProfile)
{
    struct Case
    {
        const char *name;
        EncInfo profile;
        QByteArray faults;
        SdkResult result;
        int powerOns;
        // A powered chip is released once even if no encoder ran. Three failed power-ons and a
        // good one give 3, that release and two from the failed attempts; four failures give just
        // the 2.
        int powerOffs;
        // Tells a failure after commands were sent from one before any: RF power skip gives -1
        // with transmits, a field the card lacks gives -1 without.
        bool transmits;
    };
    EncInfo skip = uidProfile();
    skip.rfPowerSkip = 1;
    EncInfo empty = uidProfile();
    empty.outputUse[0] = 0;
    EncInfo missing = uidProfile();
    missing.outputs[0].name = QStringLiteral("NOT A FIELD");
    // Each copy is one fault with a trailing comma, so repeated(3) fails three attempts in a row;
    // the last comma is chopped when the CardFaults line is built.
    const QByteArray powerFails = "VantaComm_RFPowerOn=0x80000036@1:cardin,";
    // Without power the simulated chip answers nothing: those encodings fail.
    const Case cases[] = {
        {"the built-in encoder reads the UID", uidProfile(), {}, 0, 1, 1, true},
        {"a UHF plug-in powers nothing", uidProfile(QStringLiteral("Corvel UHF Writer")), {}, -1, 0, 0, true},
        {"so does a TRV one", uidProfile(QStringLiteral("TRV tags")), {}, -1, 0, 0, true},
        {"the match is case-sensitive", uidProfile(QStringLiteral("uhf")), {}, 0, 1, 1, true},
        {"RF power skip", skip, {}, -1, 0, 0, true},
        {"a profile with nothing in use runs no encoder", empty, {}, -1, 1, 1, false},
        {"a field the card lacks runs no encoder", missing, {}, -1, 1, 1, false},
        {"three failed power-ons, the fourth works", uidProfile(), powerFails.repeated(3), 0, 4, 3, true},
        {"four failed power-ons: the chip is left as it is", uidProfile(), powerFails.repeated(4), -1, 4, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChipFixture f(c.faults.isEmpty() ? kVanta31 : kVanta31 + "CardFaults=" + c.faults.chopped(1) + "\n");
        f.set(PrintMessage::MID_SETENCINFO_RF, c.profile);
        EXPECT_EQ(f.engine.DoRFEncoding(f.job()), c.result);
        const QString journal = f.folder.journal();
        // The " |" closes the function name, so a longer name that begins the same is not counted.
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_RFPowerOn |")), c.powerOns) << qPrintable(journal);
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_RFPowerOff |")), c.powerOffs);
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_RFTransmit |")) > 0, c.transmits);
        // The value is the ContactlessUid of kVanta31's device text, and it may be sent only when
        // the encoding succeeded.
        EXPECT_EQ(f.manager.items.contains(QStringLiteral("1001/1/UID=04112233445566")), c.result == 0)
            << qPrintable(f.manager.items.join(u' '));
        // A contactless failure leaves the job to the worker.
        EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::READY)});
    }
}

TEST(ChipEncoding, ContactEncodingAndItsFailure)
{
    {
        ChipFixture f;
        f.set(PrintMessage::MID_SETENCINFO_IC, apduProfile());
        EXPECT_EQ(f.engine.DoICEncoding(f.job()), 0) << qPrintable(f.folder.journal());
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_ICTransmit | Corvel VANTA-31 Card Printer | command=00A4040000")), 1)
            << qPrintable(f.folder.journal());
        EXPECT_EQ(f.manager.items.size(), 1);
    }
    {
        // Power skip: the chip is neither powered nor released, the reader name is read.
        ChipFixture f;
        EncInfo skip = apduProfile();
        skip.icPowerSkip = 1;
        f.set(PrintMessage::MID_SETENCINFO_IC, skip);
        f.engine.DoICEncoding(f.job());
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_ICPowerOn |")), 0);
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_ICPowerOff |")), 0);
        // The command still goes out: the skip drops the power calls, not the encoding.
        EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_ICTransmit |")), 1);
    }
    // A failure marks the job ERROR and shows the printer box with its result.
    ChipFixture f;
    f.set(PrintMessage::MID_SETENCINFO_IC, apduProfile(QStringLiteral("NOT A FIELD")));
    EXPECT_EQ(f.engine.DoICEncoding(f.job()), -1);
    // Unlike a contactless failure, this one sets the job's status within the step itself.
    EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(PrintJobStatus::ERROR)});
    ASSERT_EQ(f.prompt.printerErrors().size(), 1);
    EXPECT_EQ(f.prompt.printerErrors().front().resultCode, -1);
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_ICTransmit |")), 0);
}

TEST(ChipEncoding, Vanta60CardAlreadyAtTheContactlessModuleOnlyMovesIntoPosition)
{
    ChipFixture f(kVanta60);
    // Both must hold for the case to mean anything: with the card elsewhere a station move would
    // be due.
    ASSERT_EQ(f.engine.device().modules.contactless, 0x40);
    ASSERT_EQ(f.engine.device().modules.card, 0x40);
    // Taken beforehand because feeding the card in may already have left moves in the journal.
    const int movesBefore = f.journalCount(QStringLiteral("Vanta60_CardMove |"));
    f.set(PrintMessage::MID_SETENCINFO_RF, uidProfile());
    EXPECT_EQ(f.engine.DoRFEncoding(f.job()), 0) << qPrintable(f.folder.journal());
    EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_CardMove |")), movesBefore);
    EXPECT_EQ(f.journalCount(QStringLiteral("module=0x40, position=3")), 1);
    EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_RFPowerOn2 |")), 1);

    // A card elsewhere with the laser module's printer chosen: the contactless station is
    // the laser's, and a move there that fails leaves the card where it was.
    ChipFixture g(kVanta60);
    g.selection.text = QStringLiteral("Corvel VANTA-60 Laser 95");
    g.engine.device().modules.card = 0x60;
    g.set(PrintMessage::MID_SETENCINFO_RF, uidProfile());
    g.engine.DoRFEncoding(g.job());
    // The station follows the chosen printer: 0x62 replaces 0x40 although kVanta60's Modules do
    // not list it.
    EXPECT_EQ(g.engine.device().modules.contactless, 0x62);
    EXPECT_EQ(g.journalCount(QStringLiteral("from=0x60, to=0x62")), 1) << qPrintable(g.folder.journal());
    // If 0x62 were recorded here, the next step would take the card as already at the station and
    // leave out the move.
    EXPECT_EQ(g.engine.device().modules.card, 0x60);
}

TEST(ChipEncoding, TheBridgesReachOnlyTheEngineOfTheirHandle)
{
    ChipFixture f;
    uint8_t answer[32] = {};
    // Passed by pointer, so a transmit may change it; it is set back to 32, the size of answer,
    // before each one.
    int32_t length = 32;
    const uint8_t command[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
    int32_t kind = -1;
    // The chip is powered first, since an unpowered one answers nothing and the call with the
    // right handle would fail too.
    ASSERT_EQ(f.engine.comm2().callDevice(f.engine.comm2().m_pfnRFPowerOn, 1, &kind, 32, answer), 0);
    length = 32;
    EXPECT_EQ(TransceiveBridge::RFTransmitCallback(100, 0, 5, command, &length, answer), 0);
    length = 32;
    EXPECT_EQ(TransceiveBridge::RFTransmitCallback(101, 0, 5, command, &length, answer), -1) << "no engine has 101";
    // One entry for two calls: the one with the unknown handle reached no device.
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_RFTransmit |")), 1);
}

// The contact plug-in fixture answers StartPlugin with its second input's value.
TEST(ChipEncoding, APluginIsReleasedWhateverItsRunGivesAndBeforeItsValuesAreSent)
{
    struct Case
    {
        const char *name;
        const char *plugin;
        // Travels as the job's CODE field to the plug-in's second input and becomes StartPlugin's
        // answer; the failing code reaches the caller as -1, not as itself.
        const char *code;
        SdkResult result;
    };
    const Case cases[] = {
        {"the plug-in encodes", "Fixture Contact", "0", 0},
        {"the plug-in's start fails", "Fixture Contact", "81100010", -1},
        {"a plug-in that is not in the user folder", "Gone Plugin", "0", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder program;
        QDir(program.path()).mkpath(QStringLiteral("plugin/User"));
        // Copied in for the missing plug-in's case too, so the release checks below find an entry
        // each time.
        ASSERT_TRUE(QFile::copy(TestPaths::managerFixtureDir() + QStringLiteral("/contact.so"),
                                program.file(QStringLiteral("plugin/User/contact.so"))));
        // The manager is shared by the whole program, so the previous entries go first; the folder
        // must be set before the refresh that looks through it.
        thePluginManager.reset();
        thePluginManager.setProgramFolder(program.path());
        thePluginManager.RefreshPluginMenus();

        ChipFixture f;
        // The fixture queued only APDU and UID; without this item the second input would name a
        // field the card lacks.
        f.engine.jobs().front()->addFieldItem(
            std::make_unique<JobFieldItem>(QStringLiteral("CODE"), QString::fromLatin1(c.code), 7));
        EncInfo profile = apduProfile();
        profile.isUser = 1;
        profile.encoderName = QString::fromLatin1(c.plugin);
        profile.inputCount = 2;
        profile.inputs[1] = {QStringLiteral("CODE"), QString(), QString(), 0, 0, 2, 0};
        profile.inputUse[1] = 1;
        f.set(PrintMessage::MID_SETENCINFO_IC, profile);
        // The values go to the window, which writes them while the worker waits: the
        // plug-in is let go first, as the window may be waiting for it.
        QList<bool> heldWhenSent;
        f.manager.onItem = [&] {
            const PluginEntry *entry = thePluginManager.GetPlugin(QStringLiteral("Fixture Contact"), nullptr);
            // A default-constructed thread id stands for no thread, so any other owner means the
            // plug-in is still held.
            heldWhenSent.append(entry && entry->jobOwner.load() != std::thread::id());
        };
        EXPECT_EQ(f.engine.DoICEncoding(f.job()), c.result);
        // A single false shows both that one value was sent and that the plug-in was free by then;
        // an empty list shows that nothing was sent.
        EXPECT_EQ(heldWhenSent, c.result == 0 ? QList<bool>{false} : QList<bool>{});
        EXPECT_EQ(f.statuses(), QList<int32_t>{int32_t(c.result == 0 ? PrintJobStatus::READY : PrintJobStatus::ERROR)});
        // Released: another printer's job can take the plug-in at once.
        PluginEntry *entry = thePluginManager.GetPlugin(QStringLiteral("Fixture Contact"), nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->job.try_lock());
        // Gives back the lock taken by the check, so the entry is not left locked when the manager
        // is reset.
        entry->job.unlock();
        thePluginManager.reset();
    }
}

TEST(ChipEncoding, AFailedContactStepBeforeAGoodContactlessOneFailsTheCard)
{
    // The plain worker fixture, because run() takes the cards through from the start, while
    // ChipFixture would already have fed one in.
    WorkerFixture f(kVanta31);
    f.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    // Two cards, to show that the first one's failure does not end the run.
    f.queue(2, {{QStringLiteral("APDU"), QStringLiteral("00A4040000")}, {QStringLiteral("UID"), QString()}});
    PrintMessage::sendRecord(&f.engine, PrintMessage::MID_SETENCINFO_IC, 0,
                             EncodingRecords::packEncInfo(apduProfile(QStringLiteral("NOT A FIELD"))));
    // This profile succeeds on its own, so the ERROR of each card comes from the contact step and
    // must outlast the later success.
    PrintMessage::sendRecord(&f.engine, PrintMessage::MID_SETENCINFO_RF, 0, EncodingRecords::packEncInfo(uidProfile()));
    f.run();
    EXPECT_EQ(f.statuses(), QList<int32_t>({int32_t(PrintJobStatus::ERROR), int32_t(PrintJobStatus::ERROR)}));
    EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_ERROR), QList<int32_t>({1, 2}));
    EXPECT_TRUE(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS).isEmpty());
    EXPECT_EQ(f.prompt.keys().count(QStringLiteral("M0002")), 2);
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_CardOut |")), 2) << "each card is ejected";
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_RFTransmit |")) > 0, true) << "the later step still ran";
    // A card whose encoding failed leaves the printer unprinted.
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaDCL_Print |")), 0);
}

} // namespace
