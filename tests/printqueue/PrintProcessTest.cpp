// The print engine: its device type and libraries, the card hopper device, the worker's
// life (spool switch, stop, creation failure, destruction), filling the design with a
// job's values, and how results and errors reach the manager, the window and the
// operator.

#include "EngineBench.h"
#include "EngineFakes.h"

#include "printqueue/ImageUnitSettings.h"

#include "encoding/EncodingRecords.h"

#include "simulators/printersdk/SdkResultCodes.h"

#include "FakeProjectPaths.h"
#include "TestCardDesign.h"

#include "foundation/SettingsFile.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// These are the default simulated printers. The third name holds the word "Laser" although its
// model is VANTA-31, so the device type test can tell where in the name the word counts. Tests
// that need a fault, a status or a hopper pass their own device text instead.
const QByteArray kPrinters = "[P31]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n"
                             "[P60X]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\n"
                             "[PL]\nPrinterName=Laser Corvel VANTA-31\nModel=VANTA-31\n";

// The member order matters. The engine is declared last because its constructor takes the folder's
// path and keeps pointers to the manager, window and laser recorders, and members are destroyed in
// reverse. The engine therefore goes first, while its ports, clock and prompt still exist; moving
// it up would leave a worker or a late message with dead objects.
struct EngineFixture
{
    explicit EngineFixture(const QByteArray &deviceFile = kPrinters)
        : folder(deviceFile), scope(&prompt),
          engine(folder.path(), PrintProcess::Ports{&manager, &window, &laser}, clock)
    {
        // The window is built before the engine, so its pointer back can only be set here, once
        // both exist.
        window.engine = &engine;
        engine.setPrintWindowFlag(true);
    }
    // A destructor's body runs before any member is destroyed, so the class-wide state is reset
    // while this fixture's engine is still there.
    ~EngineFixture() { PrintProcess::resetForTests(); }

    SimProgramFolder folder;
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    RecordingManager manager;
    RecordingWindow window;
    RecordingLaser laser;
    StepClock clock;
    PrintProcess engine;
};

// Builds a job whose record index is 1000 + row, so row 6 stands for record 1006, which the
// plug-in value test relies on. Fields keep the order given, and the same 7 goes to the job and to
// its fields. The caller owns the result: it is either moved into the queue with appendJob or kept
// alive while SetRowData reads it.
std::unique_ptr<VantaPrintJob> jobOf(int32_t row, const QList<std::pair<QString, QString>> &values)
{
    auto job = std::make_unique<VantaPrintJob>(QStringLiteral("Corvel VANTA-31 Card Printer"), 1000 + row, 7);
    job->setRow(row);
    for (const auto &[name, value] : values)
        job->addFieldItem(std::make_unique<JobFieldItem>(name, value, 7));
    return job;
}

// The spy counts only signals that arrive after it is made, so call this while the worker's end is
// still to be delivered. Its wait runs an event loop, which also lets the engine's own queued work
// on this thread go on. A failed assertion leaves only this helper, and the calling test carries
// on.
void waitForWorker(PrintProcess &engine)
{
    QSignalSpy ended(&engine, &PrintProcess::workerFinished);
    if (engine.workerRunning() || ended.isEmpty())
        ASSERT_TRUE(ended.wait(5000));
}

// Each case gets a fresh fixture, so the laser recorder's count belongs to that one call. A laser
// printer is handed to the laser port once, the others not at all, and the second argument becomes
// the engine's pid.
TEST(PrintProcess, DeviceTypeComesFromTheNameOrTheSdk)
{
    struct Case
    {
        const char *printer;
        int deviceType;
        bool laserSetUp;
    };
    const Case cases[] = {
        {"Corvel VANTA-60 Laser 95", 7, true},
        {"Laser Corvel VANTA-31", 5, false}, // "Laser" as the first word does not count
        {"Corvel VANTA-31 Card Printer", 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        EngineFixture f;
        EXPECT_TRUE(f.engine.SetDeviceType(QString::fromUtf8(c.printer), 101));
        EXPECT_EQ(f.engine.deviceType(), c.deviceType);
        EXPECT_EQ(f.engine.pid(), 101);
        EXPECT_EQ(f.laser.printers.size(), c.laserSetUp ? 1 : 0);
        EXPECT_TRUE(f.prompt.keys().isEmpty());
    }
    // The name contains a known model but is not in the device file, so the model text alone is
    // not enough: the call fails and the operator is told. The keys are searched, not compared
    // whole, so other messages may come with it.
    EngineFixture f;
    EXPECT_FALSE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Gone"), 101));
    EXPECT_TRUE(f.prompt.keys().contains(QStringLiteral("M0073")));
}

// The engine is built by hand on an empty folder because the fixture would supply a simulated
// program folder. The message is already there after construction, before any call. Later calls
// then fail by their return values: false for the device type, -1 for the printer state.
TEST(PrintProcess, AMissingLibraryIsToldAndNothingPrints)
{
    TempFolder empty;
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    RecordingManager manager;
    StepClock clock;
    PrintProcess engine(empty.path(), PrintProcess::Ports{&manager}, clock);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("F0001")});
    EXPECT_FALSE(engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    EXPECT_EQ(engine.CheckPrinterState(true), -1);
}

TEST(PrintProcess, TheCardHopperDeviceNeedsAFullNameAndFeedsFromItsHopper)
{
    // Characters 23 and 24 of the hopper's name give its slot: '3' and '7' make 0x37.
    EngineFixture f("[Short]\nPrinterName=Corvel InHopper\nDeviceName=Corvel InHopper\nModel=VANTA-60\n"
                    "[Hopper]\nPrinterName=Corvel InHopper Unit\nDeviceName=Corvel InHopper Unit x37\n"
                    "Model=VANTA-60\nHopper=1\n"
                    "[P60]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\n");
    // The hopper is found during construction, before any device type is set. "Corvel InHopper"
    // comes first in the file but has only 15 characters, so it cannot hold characters 23 and 24
    // and is passed over for the 24-character name.
    EXPECT_EQ(f.engine.device().hopperName, QStringLiteral("Corvel InHopper Unit x37"));
    EXPECT_EQ(f.engine.device().hopperSlot, 0x37);
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-60 Card Printer"), 100));
    // Resetting the process is what opens the hopper, so it has to come before the first card is
    // fed.
    ASSERT_EQ(f.engine.sequences()->resetProcess(), 0);
    EXPECT_TRUE(f.engine.device().hopperOpen);
    EXPECT_EQ(f.engine.sequences()->cardIn(), 0);
    EXPECT_TRUE(f.folder.journal().contains(QStringLiteral("Vanta60_CardOut | Corvel InHopper Unit x37 | slot=0x37")))
        << qPrintable(f.folder.journal());
    // The hopper was set up with Hopper=1: the first feed succeeded and the second reports it
    // empty.
    EXPECT_EQ(f.engine.sequences()->cardIn(), SdkCode::HopperEmpty);
}

// Worker threads raise these counters while the test thread reads them, hence the atomics. They
// outlive a test, so each test that reads one sets it to zero first.
std::atomic<int> g_workerRuns{0};
std::atomic<int> g_spoolRuns{0};

// A worker that runs until it is asked to stop, then ends as the workers do.
int runUntilStopped(PrintProcess *engine)
{
    // Counting is the first thing the worker does, so a test that sees the number rise knows the
    // thread has really begun, not just that it was asked for. The spool mode is read once, here,
    // and shows the mode this worker started in.
    ++g_workerRuns;
    if (engine->spool())
        ++g_spoolRuns;
    while (!engine->device().stopRequested())
        std::this_thread::yield();
    // Called on the worker's own thread as its last act, unlike the test's call from the GUI
    // thread, which only asks for the stop.
    engine->StopPrinting();
    return 0;
}

TEST(PrintProcess, ASpoolSwitchStartsTheNewWorkerWhenTheOldOneHasEnded)
{
    g_workerRuns = 0;
    g_spoolRuns = 0;
    // The chooser ignores its arguments and hands out the same procedure for both modes, so the
    // two workers differ only in what spool() tells them. It has to be in place before
    // PrintQueueWork picks a procedure.
    PrintProcess::setProcedureChooser([](bool, int, bool) { return &runUntilStopped; });
    EngineFixture f;
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));

    f.engine.PrintQueueWork(1, 42);
    EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::PRINTING);
    // Polls for up to about five seconds without running an event loop. The first worker must have
    // begun before the calls below, or the counts would not show which call started which worker.
    for (int i = 0; i < 5000 && g_workerRuns.load() < 1; ++i)
        QThread::msleep(1);
    EXPECT_EQ(f.engine.traceId(), 42u);
    f.engine.PrintQueueWork(1, 0); // same mode: the running worker takes the new jobs
    EXPECT_FALSE(f.engine.asyncPopup());

    // The running worker ends only when a stop is requested, so the PrintQueueWork that follows
    // must both raise that request and remember to start a successor in the new mode.
    f.engine.setSpool(true);
    f.engine.PrintQueueWork(1, 0); // returns at once; the switch happens when the worker ends
    waitForWorker(f.engine);
    // The new worker has been started; give its thread the moment it needs to begin.
    for (int i = 0; i < 5000 && g_workerRuns.load() < 2; ++i)
        QThread::msleep(1);
    EXPECT_TRUE(f.engine.workerRunning());
    // Two runs in all, one of them in spool mode: the first call started one, the second call in
    // the same mode started none, and the switch started the other.
    EXPECT_EQ(g_workerRuns.load(), 2);
    EXPECT_EQ(g_spoolRuns.load(), 1);
    EXPECT_TRUE(f.engine.asyncPopup());

    f.engine.StopPrinting(); // from the GUI thread: a request
    EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
    waitForWorker(f.engine);
    EXPECT_FALSE(f.engine.workerRunning());
    EXPECT_TRUE(f.prompt.keys().isEmpty());
}

TEST(PrintProcess, DestructionEndsTheRunningWorkerFirst)
{
    g_workerRuns = 0;
    PrintProcess::setProcedureChooser([](bool, int, bool) { return &runUntilStopped; });
    // Held by pointer so that the test decides when destruction happens and can check the counter
    // afterwards.
    auto f = std::make_unique<EngineFixture>();
    ASSERT_TRUE(f->engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    f->engine.PrintQueueWork(0, 1);
    // Destruction has to meet a live worker, otherwise the test would prove nothing about waiting
    // for it.
    ASSERT_TRUE(f->engine.workerRunning());
    f.reset(); // returns only after the worker ended: the queue it used is still there
    EXPECT_EQ(g_workerRuns.load(), 1);
}

// With no procedure to run, PrintQueueWork tells the operator and puts the status back to
// TERMINATED. If it stayed at PRINTING, the engine would look busy with a worker that can never
// report its end.
TEST(PrintProcess, AWorkerThatCannotStartLeavesTheEngineClosable)
{
    PrintProcess::setProcedureChooser([](bool, int, bool) { return PrintProcess::WorkerProcedure(nullptr); });
    EngineFixture f; // no procedure for this engine
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    f.engine.PrintQueueWork(1, 5);
    EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("F0002")});
    EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
    EXPECT_FALSE(f.engine.workerRunning());
}

TEST(PrintProcess, RowDataFillsTheDesignAndPutsTheImageSettingsOnItsUnit)
{
    EngineFixture f;
    const QString design = f.folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    ASSERT_TRUE(f.engine.SetDocInfo(design));
    f.engine.SetFieldInfo(ProtocolRecords::runFields({{QStringLiteral("NAME"), false}, {QStringLiteral("PHOTO"), true}}));
    EXPECT_EQ(f.window.fieldInfoCount, 1);
    // NAME and PHOTO, the second flagged as an image, give three table entries. Entry 1 is PHOTO,
    // and its unit, copied here before any row data, is the base that the settings below are
    // measured against.
    ASSERT_EQ(f.engine.fields().size(), 3u);
    const SdkImageUnit designed = f.engine.fields()[1].unit;

    // Reads the unit back from the printer library, not from the engine's own table, so it shows
    // what a print would use. The version is filled in before every call because the struct
    // carries it in as well as the results out.
    auto readUnit = [&](SdkImageUnit &unit) {
        unit.version = 2;
        return f.engine.comm2().callDevice(f.engine.comm2().m_pfnGetFieldLinkedUnitInfo2, u"PHOTO",
                                           static_cast<void *>(&unit), 0);
    };
    const QString picture = f.folder.file(QStringLiteral("face.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(picture, Qt::red));
    auto plain = jobOf(4, {{QStringLiteral("NAME"), QStringLiteral("Ada Byron")},
                           {QStringLiteral("PHOTO"), picture},
                           {QStringLiteral("PHOTO_CONFIG"), QString()}});
    f.engine.SetRowData(plain.get());
    // The buffer starts as zeros, so the text is terminated when it is turned into a QString.
    char16_t value[64] = {};
    ASSERT_EQ(f.engine.comm2().callDevice(f.engine.comm2().m_pfnGetFieldValue, u"NAME", value, 64), 0);
    EXPECT_EQ(QString::fromUtf16(value), QStringLiteral("Ada Byron"));
    // This is the unit after a picture was placed without settings. Its brightness equals the
    // design's, but its scale is the one the picture has in its frame, so later scale checks
    // compare with this unit, not with the design's.
    SdkImageUnit asDesigned{};
    ASSERT_EQ(readUnit(asDesigned), 0);
    EXPECT_EQ(asDesigned.brightness, designed.brightness) << "an empty text leaves the unit as designed";

    // Brightness and contrast are added; an own scale (method 3) of 50 % halves the
    // scale the picture has in its frame.
    auto tuned = jobOf(3, {{QStringLiteral("PHOTO"), picture},
                           {QStringLiteral("PHOTO_CONFIG"), QStringLiteral("5;-3;0;5000;0;0;0;3")}});
    f.engine.SetRowData(tuned.get());
    SdkImageUnit unit{};
    ASSERT_EQ(readUnit(unit), 0);
    EXPECT_EQ(unit.brightness, designed.brightness + 5);
    EXPECT_EQ(unit.contrast, designed.contrast - 3);
    EXPECT_EQ(unit.zoomMethod, 3);
    // Half of the scale, with an odd value rounded up: 4001 would give 2001.
    EXPECT_EQ(unit.scaleX, (asDesigned.scaleX + 1) / 2);

    // The next card starts from the design's unit again.
    f.engine.SetRowData(plain.get());
    // The same plain job is sent again after the tuned one. If settings were applied to the
    // previous card's unit, not the design's, the +5 in brightness would still be there and the
    // scale would stay halved.
    ASSERT_EQ(readUnit(unit), 0);
    EXPECT_EQ(unit.brightness, asDesigned.brightness);
    EXPECT_EQ(unit.scaleX, asDesigned.scaleX);
    EXPECT_EQ(unit.zoomMethod, asDesigned.zoomMethod);

    // The third value is a turn in degrees that is added to the design's own and wrapped at 360,
    // so a unit designed at 270 would end at 0. The missing later values read as nothing set.
    auto turned = jobOf(5, {{QStringLiteral("PHOTO"), picture}, {QStringLiteral("PHOTO_CONFIG"), QStringLiteral("0;0;90")}});
    f.engine.SetRowData(turned.get());
    ASSERT_EQ(readUnit(unit), 0);
    EXPECT_EQ(unit.rotation, (designed.rotation + 90) % 360);
}

// Values are matched to fields by position, so the last of the 150, F149, must receive "149"; a
// table of fixed size would lose the tail. The row also reaches the window exactly once, however
// many fields it has. Neither a device type nor a design is needed for this.
TEST(PrintProcess, TheFieldTableGrowsWithTheRun)
{
    EngineFixture f;
    QList<ProtocolRecords::RunField> fields;
    for (int i = 0; i < 150; ++i)
        fields.append({QStringLiteral("F%1").arg(i), QString()});
    f.engine.SetFieldInfo(fields);
    ASSERT_EQ(f.engine.fields().size(), 150u);
    ProtocolRecords::FieldData row;
    row.row = 1;
    for (int i = 0; i < 150; ++i)
        row.values.append(QString::number(i));
    f.engine.SetFieldData(row);
    EXPECT_EQ(f.engine.fields()[149].value, QStringLiteral("149"));
    EXPECT_EQ(f.window.rows.size(), 1);
}

TEST(PrintProcess, ImageSettingsOntoAUnit)
{
    auto settingsOf = [](const char *text) { return ImageSettingsText::parse(QString::fromUtf8(text)); };
    struct Case
    {
        const char *name;
        const char *text;
        int32_t base;
        int16_t brightness;
        int32_t scale;
        int32_t offsetX;
    };
    // Values are read in order: brightness first, scale fourth in units of 1/10000, horizontal
    // offset sixth. For half size, 3 * 5001 / 10000 is about 1.5 and rounds to 2, while brightness
    // goes from 10 to 11. In the last case 7 + 2147483647 would overflow 32 bits, so the sum is
    // held at 2147483647, and brightness stops at the 16-bit limit of 32767.
    const Case cases[] = {
        {"zoom 0 reads as 100 %", "0;0;0;0", 4000, 10, 4000, 7},
        {"half size rounds", "1;0;0;5001", 3, 11, 2, 7},
        {"junk reads as nothing", "junk;;x", 4000, 10, 4000, 7},
        {"huge values are held at the field's limits", "99999999999;0;0;2000000000;0;2147483647", 2000000000, 32767,
         2147483647, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The unit's own scale starts at zero, so the expected scales can only come from the base
        // passed to apply. Brightness and offset start at 10 and 7 to show that settings are added
        // to them.
        SdkImageUnit unit{};
        unit.brightness = 10;
        unit.offsetX = 7;
        ImageUnitSettings::apply(unit, settingsOf(c.text), c.base);
        EXPECT_EQ(unit.brightness, c.brightness);
        EXPECT_EQ(unit.scaleX, c.scale);
        EXPECT_EQ(unit.scaleY, c.scale);
        EXPECT_EQ(unit.offsetX, c.offsetX);
    }
    // Only the ending _CONFIG is taken off, so underscores earlier in the name survive. A name
    // without that ending, or with nothing in front of it, gives an empty string, meaning it
    // belongs to no image field.
    const std::pair<const char *, const char *> names[] = {
        {"PHOTO_CONFIG", "PHOTO"}, {"MY_PHOTO_CONFIG", "MY_PHOTO"}, {"PHOTO", ""}, {"_CONFIG", ""}};
    for (const auto &[config, image] : names)
        EXPECT_EQ(ImageUnitSettings::imageFieldOf(QString::fromUtf8(config)), QString::fromUtf8(image)) << config;
}

TEST(PrintProcess, ErrorsReachTheManagerTheWindowAndTheOperator)
{
    // No worker runs here: one that the Retry starts would take the retried card at once,
    // before its READY is looked at.
    PrintProcess::setProcedureChooser([](bool, int, bool) { return PrintProcess::WorkerProcedure(nullptr); });
    EngineFixture f;
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 104));
    f.engine.appendJob(jobOf(2, {}));
    f.engine.appendJob(jobOf(3, {}));
    // A plain pointer into the queue, good only as long as the engine keeps the job. Clearing the
    // queue removes READY jobs and leaves the failed one, so it can be used again in the spool
    // part.
    VantaPrintJob *first = f.engine.jobs()[0];

    // Plain mode: the box at once, without Retry; Cancel clears the queue.
    f.prompt.setAnswer(PromptButton::Cancel);
    f.engine.SendErrorResult(first, SdkCode::CardIn);
    ASSERT_EQ(f.prompt.printerErrors().size(), 1);
    EXPECT_FALSE(f.prompt.printerErrors()[0].retry);
    EXPECT_EQ(f.prompt.printerErrors()[0].resultCode, SdkCode::CardIn);
    ASSERT_FALSE(f.manager.results.isEmpty());
    EXPECT_EQ(f.manager.results[0], (ProtocolRecords::PrintResult{2, PrintMessage::RESULT_ERROR, 104}));
    EXPECT_EQ(f.window.clears, 1);
    EXPECT_EQ(f.engine.jobs().size(), 1u) << "the READY job went, the failed one stays";

    // Spool mode: posted to the GUI thread, shown with Retry; Retry makes the job READY.
    f.engine.setSpool(true);
    f.engine.PrintQueueWork(0, 0); // no procedure: only sets the async flag
    ASSERT_TRUE(f.engine.asyncPopup());

    // Another printer's engine keeps its own rule whatever engine started last: its box
    // is shown at once, without Retry, and its card is failed there.
    RecordingWindow otherWindow;
    // This engine shares the manager and laser port but has its own window and was never put in
    // spool mode. It is declared after the fixture and so is destroyed before the ports it points
    // to.
    PrintProcess other(f.folder.path(), PrintProcess::Ports{&f.manager, &otherWindow, &f.laser}, f.clock);
    otherWindow.engine = &other;
    other.setPrintWindowFlag(true);
    other.appendJob(jobOf(4, {}));
    EXPECT_FALSE(other.asyncPopup());
    f.prompt.clear();
    f.prompt.setAnswer(PromptButton::Cancel);
    other.SendErrorResult(other.jobs()[0], SdkCode::CardIn);
    ASSERT_EQ(f.prompt.printerErrors().size(), 1) << "the other printer's box was posted, not shown";
    EXPECT_FALSE(f.prompt.printerErrors()[0].retry);
    // Either outcome is accepted: the card is gone from the queue or is still there marked as
    // failed. What must not happen is that it stays ready to print.
    EXPECT_TRUE(other.jobs().empty() || other.jobs()[0]->status() == int32_t(PrintJobStatus::ERROR));
    f.prompt.clear();
    f.prompt.setAnswer(PromptButton::Ok);
    f.engine.SendErrorResult(first, SdkCode::Print);
    // Nothing is shown yet: the box waits as a posted event until the next line delivers it. This
    // is what lets a worker report an error without opening a box on its own thread.
    EXPECT_TRUE(f.prompt.printerErrors().isEmpty());
    QCoreApplication::sendPostedEvents(&f.engine);
    ASSERT_EQ(f.prompt.printerErrors().size(), 1);
    EXPECT_TRUE(f.prompt.printerErrors()[0].retry);
    EXPECT_EQ(first->status(), int32_t(PrintJobStatus::READY));
}

TEST(PrintProcess, PluginValuesGoToTheManagerByTheRecordsIndex)
{
    EngineFixture f;
    // Logging has to be on before the values are sent, or the mismatch line looked for below would
    // not be written.
    Utils::SetLogSwitch(true);
    auto job = jobOf(6, {});
    f.engine.Send_UpdateItem(job.get(), {QStringLiteral("UID"), QStringLiteral("ATR"), QStringLiteral("SAK")},
                             {QStringLiteral("04A1"), QStringLiteral("3B8F")});
    // Names and values are paired by position up to the shorter list. With three names and two
    // values, UID and ATR are sent and SAK is left out, not sent empty. Each item reads record
    // index, row, then name and value.
    EXPECT_EQ(f.manager.items, (QStringList{QStringLiteral("1006/6/UID=04A1"), QStringLiteral("1006/6/ATR=3B8F")}));
    EXPECT_TRUE(f.folder.log().contains(QStringLiteral("OUTPUT COUNT MISMATCH: EXPECTED=3 ACTUAL=2")));
}

} // namespace

namespace {

// Builds the exact bytes expected in the log: one byte order mark at the start, then each line in
// UTF-16 ending in CR LF. QString sizes count 16-bit units, hence the doubling. The units are
// copied in the machine's own order, which matches the FF FE mark on a little-endian machine.
QByteArray utf16Lines(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &line : lines) {
        const QString text = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return bytes;
}

TEST(PrintProcess, PrintLogEntriesInBothForms)
{
    EngineFixture f;
    TempFolder project;
    TempFolder programFolder;
    FakeProjectPaths paths(project.path());
    Places::setProgramFolderForTests(programFolder.path());
    // With a fixed clock both the month in the file name and the stamp on every line are known, so
    // the whole file can be compared byte for byte.
    Utils::SetLogClockForTests([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)); });
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    f.engine.appendJob(jobOf(2, {{QStringLiteral("NAME"), QStringLiteral("Ada")}, {QStringLiteral("NO"), QStringLiteral("7")}}));
    // The second and fifth switches are on, which the block below reports as encoding TRUE with
    // the types IC and MS.
    f.engine.setEncodingSwitches({false, true, false, false, true});
    const QString logFile = project.file(QStringLiteral("PrintLog/Print-202403.log"));
    const QString stamp = QStringLiteral("2024.03.07 09:05:01 ");

    const VantaPrintJob &job = *f.engine.jobs().front();
    // Queuing a job writes nothing; the file appears with the first entry.
    EXPECT_FALSE(QFile::exists(logFile));
    Utils::PrintLogBlock(f.engine.PrintLogEntry({2, PrintMessage::RESULT_ERROR, 100}, job));
    QStringList block = {stamp,
                         stamp + QStringLiteral("===================== PRINT DATA ====================="),
                         stamp + QStringLiteral("PRINTER >> Corvel VANTA-31 Card Printer"),
                         stamp + QStringLiteral("[Field] NAME"),
                         stamp + QStringLiteral("[Value] Ada"),
                         stamp + QStringLiteral("[Field] NO"),
                         stamp + QStringLiteral("[Value] 7"),
                         stamp + QStringLiteral("------------------------------------------"),
                         stamp + QStringLiteral("ENCODING >> TRUE"),
                         stamp + QStringLiteral("TYPE >> IC & MS"),
                         stamp + QStringLiteral("------------------------------------------"),
                         stamp + QStringLiteral("RESULT >> FAIL"),
                         stamp + QStringLiteral("======================== END =========================")};
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), utf16Lines(block));
    // Closed so that the same QFile can be opened again after the next entry and read from the
    // start.
    file.close();

    // The setting is read when an entry is made, so the form changes within one file. The one-line
    // form is appended after the block with no second byte order mark, and joins the job's values
    // with commas.
    Utils::WriteSetting(Utils::SettingKey::OldPrintLog, QStringLiteral("TRUE"));
    Utils::PrintLogBlock(f.engine.PrintLogEntry({2, PrintMessage::RESULT_PRINTSUCCESS, 100}, job));
    block.append(stamp + QStringLiteral("Corvel VANTA-31 Card Printer PRINTED (Ada,7)"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), utf16Lines(block));

    // The clock and the program folder are global, so both are put back for the tests that follow.
    Utils::SetLogClockForTests({});
    Places::setProgramFolderForTests({});
}

} // namespace

namespace {

TEST(PrintProcess, SpoolErrorCheckFollowsTheCardOrAsksWhatToDo)
{
    const QByteArray printer = "[P]\nPrinterName=Corvel VANTA-21 Card Printer\nModel=VANTA-21\n";
    {
        // Printing: the spooled card is followed to its end and reported a success.
        EngineFixture f(printer + "PrintReads=3\n");
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-21 Card Printer"), 100));
        f.engine.appendJob(jobOf(1, {}));
        VantaPrintJob *job = f.engine.jobs()[0];
        // No worker runs here, so the test itself puts the job and the simulated printer into the
        // state a spooled card would have: the job marked SPOOL, and a print under way in the
        // device.
        job->SetStatus(int32_t(PrintJobStatus::SPOOL));
        ASSERT_EQ(f.engine.comm2().callDevice(f.engine.comm2().m_pfnDCLPrint, 0), 0);
        f.engine.ErrorProcess();
        EXPECT_EQ(job->status(), int32_t(PrintJobStatus::SUCCESS));
        // The order counts: the card is first reported as printing, then as a success once the
        // printer is done with it.
        ASSERT_EQ(f.manager.results.size(), 2);
        EXPECT_EQ(f.manager.results[0].status, PrintMessage::RESULT_PRINTING);
        EXPECT_EQ(f.manager.results[1].status, PrintMessage::RESULT_PRINTSUCCESS);
    }
    {
        // Cover open, nothing printing, cards waiting: the printer's box, then the queue is cleared.
        EngineFixture f(printer + "CardFaults=coveropen@start\n");
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-21 Card Printer"), 100));
        f.engine.appendJob(jobOf(1, {}));
        f.engine.appendJob(jobOf(2, {}));
        f.engine.ErrorProcess();
        // One box for the printer's fault, not one for each of the two waiting cards, and both
        // cards leave the queue.
        EXPECT_EQ(f.prompt.printerErrors().size(), 1);
        EXPECT_EQ(f.window.clears, 1);
        EXPECT_TRUE(f.engine.jobs().empty());
    }
    {
        // Data waiting on an unavailable printer: asked; No clears the queue.
        EngineFixture f(printer + "Status=0x400000\nCardFaults=coveropen@start\n");
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-21 Card Printer"), 100));
        f.engine.appendJob(jobOf(1, {}));
        // Cancel stands for No in this question. The cover is open as in the case before, but the
        // added Status line leads to a question to the operator instead of the printer's error
        // box.
        f.prompt.setAnswer(PromptButton::Cancel);
        f.engine.ErrorProcess();
        EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("M0136")});
        EXPECT_EQ(f.window.clears, 1);
    }
}

TEST(PrintProcess, BackSideNeedsAFlipUnitAndAFailedTurnIsTold)
{
    // The back side is enabled for both engines below. What differs is the Status value, which
    // reports the flip unit, and the fault planted on the rotate call.
    const QByteArray printer = "[P]\nPrinterName=Corvel VANTA-21 Card Printer\nModel=VANTA-21\nBackEnabled=1\n";
    {
        EngineFixture f(printer);
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-21 Card Printer"), 100));
        bool back = false;
        EXPECT_EQ(f.engine.CheckBackSide(back), -1);
        EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("M0005")});
    }
    {
        EngineFixture f(printer + "Status=0x4000\nFaults=VantaComm_Rotate:0x80000020\n");
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-21 Card Printer"), 100));
        bool back = false;
        EXPECT_EQ(f.engine.CheckBackSide(back), 0);
        EXPECT_TRUE(back);
        // The planted rotate fault comes back unchanged as the result of TurnCard, so the caller
        // can tell what failed, and the operator gets a message as well.
        EXPECT_EQ(f.engine.TurnCard(), SdkCode::RotateTop);
        EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("F0019")});
    }
}

} // namespace

namespace {

TEST(PrintProcess, ALaserJobsEndReachesTheEngineThatRanIt)
{
    struct Case
    {
        const char *name;
        const char *faults;
        bool finished;
        int errorBoxes;
    };
    const Case cases[] = {
        {"a good job", "", true, 0},
        {"a failed job", "CardFaults=printfail@1\n", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is shared by all engines and outlives each fixture. Without this reset the good
        // job's true would carry over into the failed job's case, which expects false.
        PrintProcess::printFinished() = false;
        EngineFixture f(QByteArray("[L]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\n") + c.faults);
        ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-60 Laser 95"), 100));
        // The callback is registered before printing, otherwise the job's end could come with
        // nobody to report it to.
        ASSERT_EQ(f.engine.SetLaserJobCallback(), 0);
        int32_t job = 0;
        const SdkResult printed = f.engine.comm60().callDevice(f.engine.comm60().m_pfnPrintDocument, 1, &job);
        // The SDK reports the job's end on a thread of its own and waits for the engine.
        runOnThreadWithEventLoop([&] {
            SdkJobInfo info{};
            f.engine.comm60().callDevice(f.engine.comm60().m_pfnGetJobInfo, &info);
        });
        // Checked only after the wait. An assertion that left the test earlier would destroy the
        // engine while the SDK's thread might still be calling it.
        ASSERT_EQ(printed, 0);
        EXPECT_EQ(PrintProcess::printFinished().load(), c.finished);
        EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
        EXPECT_EQ(f.prompt.printerErrors().size(), c.errorBoxes);
    }
}

} // namespace

namespace {

// Counts pixels darker than mid grey. The right and bottom edges are left out, as is usual for a
// RECT, and the frame must lie inside the image. Pure red has a grey value of 87 and counts as
// dark too, so a frame that overlaps the red photo would give a false count.
int darkPixels(const QImage &image, const RECT &frame)
{
    int dark = 0;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return dark;
}

TEST(PrintProcess, APrintedCardShowsItsValuesOnItsPanels)
{
    EngineFixture f;
    const QString design = f.folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    const QString picture = f.folder.file(QStringLiteral("face.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(picture, Qt::red));
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    ASSERT_TRUE(f.engine.SetDocInfo(design));
    f.engine.SetFieldInfo(ProtocolRecords::runFields({{QStringLiteral("NAME"), false}, {QStringLiteral("PHOTO"), true}}));
    // Prints one card and returns the SDK's result. The job is destroyed when the lambda returns,
    // so the values must be in the design before the print. Cards are numbered in the order
    // printed: the first call gives card0001, the second card0002.
    auto print = [&](const QString &name) {
        auto job = jobOf(1, {{QStringLiteral("NAME"), name}, {QStringLiteral("PHOTO"), picture}});
        f.engine.SetRowData(job.get());
        return f.engine.comm2().callDevice(f.engine.comm2().m_pfnDCLPrint, 2); // front and back
    };
    ASSERT_EQ(print(QStringLiteral("WWWWWWWW")), 0);
    ASSERT_EQ(print(QString()), 0);

    const QString printed = f.folder.file(QStringLiteral("printed/"));
    const QImage filled(printed + QStringLiteral("card0001_side0_colour.png"));
    const QImage empty(printed + QStringLiteral("card0002_side0_colour.png"));
    const QImage black(printed + QStringLiteral("card0001_side0_black.png"));
    const QImage back(printed + QStringLiteral("card0001_side1_colour.png"));
    // A missing or unreadable file gives a null image without an error, so this is checked before
    // any pixel is read.
    ASSERT_FALSE(filled.isNull());
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(black.isNull());
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(darkPixels(filled, TestCardDesign::NameFrame), 0) << "the name is printed";
    // The second card is the control: it shows that the dark pixels came from the name and not
    // from the design, and that the first card's name did not stay in the field.
    EXPECT_EQ(darkPixels(empty, TestCardDesign::NameFrame), 0) << "an empty name prints nothing";
    EXPECT_EQ(filled.pixel(750, 300), qRgb(255, 0, 0)) << "the photo, on the colour panel";
    EXPECT_EQ(black.pixel(750, 300), qRgb(255, 255, 255)) << "nothing of the colour panel on the black one";
    EXPECT_EQ(back.pixel(200, 200), qRgb(255, 0, 0)) << "the back's photo";
    // No partly written image may be left behind once both cards are done.
    EXPECT_TRUE(QDir(printed).entryList({QStringLiteral("*.part")}).isEmpty());
}

} // namespace

namespace {

TEST(PrintProcess, RecordsFromTheManagerReachTheEngineAndDamagedOnesChangeNothing)
{
    EngineFixture f;
    const QString design = f.folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    ASSERT_TRUE(f.engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    // The record is handled before the call returns, so each check can follow at once without
    // running the event loop.
    auto send = [&](uint32_t id, const QByteArray &record) { PrintMessage::sendRecord(&f.engine, id, 0, record); };

    // A design that does not open: the printer's box says so, nothing is open.
    send(PrintMessage::MID_SETDOCINFO, ProtocolRecords::packDocInfo(f.folder.file(QStringLiteral("gone.vdz"))));
    EXPECT_FALSE(f.engine.device().documentOpen);
    EXPECT_EQ(f.prompt.printerErrors().size(), 1);
    send(PrintMessage::MID_SETDOCINFO, ProtocolRecords::packDocInfo(design));
    EXPECT_TRUE(f.engine.device().documentOpen);
    send(PrintMessage::MID_FIELDINFO, ProtocolRecords::packFieldInfo({{QStringLiteral("NAME"), QString()}}));
    ASSERT_EQ(f.engine.fields().size(), 1u);
    send(PrintMessage::MID_FIELDDATA, ProtocolRecords::packFieldData({4, {QStringLiteral("Ada")}}));
    EXPECT_EQ(f.engine.fields()[0].value, QStringLiteral("Ada"));

    QByteArray damaged = ProtocolRecords::packFieldData({5, {QStringLiteral("Bob")}});
    // With three bytes gone the last value is incomplete. The record has to be refused as a whole,
    // before anything is stored.
    damaged.chop(3);
    send(PrintMessage::MID_FIELDDATA, damaged);
    // These four bytes read as 2147483647 in little-endian order with no data behind them.
    // Trusting such a number as a count would mean a huge table, so the old one-field table must
    // remain.
    send(PrintMessage::MID_FIELDINFO, QByteArray("\xFF\xFF\xFF\x7F", 4));
    EXPECT_EQ(f.engine.fields().size(), 1u);
    EXPECT_EQ(f.engine.fields()[0].value, QStringLiteral("Ada"));
    // Still one row: the damaged record did not reach the window either.
    EXPECT_EQ(f.window.rows.size(), 1);

    // Encoding set-ups: a plug-in IC, a built-in RF, a magnetic stripe; a short one is refused.
    EncInfo ic;
    // isUser decides between plug-in and built-in. The RF record keeps its default and so turns on
    // the built-in switch.
    ic.isUser = 1;
    EncInfo rf;
    send(PrintMessage::MID_SETENCINFO_IC, EncodingRecords::packEncInfo(ic));
    send(PrintMessage::MID_SETENCINFO_RF, EncodingRecords::packEncInfo(rf));
    send(PrintMessage::MID_SETENCINFO_MS, EncodingRecords::packMsInfo(MsInfo()).left(100));
    // This is a copy of the switches as they stand after the shortened magnetic record, so the
    // last check asks the engine again, not this copy.
    PrintProcess::EncodingSwitches switches = f.engine.encodingSwitches();
    EXPECT_TRUE(switches.icPlugin && !switches.icBuiltIn);
    EXPECT_TRUE(switches.rfBuiltIn && !switches.rfPlugin);
    EXPECT_FALSE(switches.magnetic);
    send(PrintMessage::MID_SETENCINFO_MS, EncodingRecords::packMsInfo(MsInfo()));
    EXPECT_TRUE(f.engine.encodingSwitches().magnetic);
}

} // namespace
