/*
 * Runs the program's one plug-in manager against fixture libraries copied into a temporary program
 * folder, with fake menus and a fake project that record what it does. A scan fills the default
 * and user lists; a job then takes a plug-in by name through PluginReady, PluginStart and
 * PluginRelease, in that order and on one thread. The tests follow the results, the loading and
 * unloading of libraries, and the lock that a job holds from ready to release, also across threads
 * and during a new scan.
 */
#include "PluginManagerFakes.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"

#include "RecordingPrompt.h"
#include "ServedWhileWaiting.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString ManagerFixtures = TestPaths::managerFixtureDir() + QStringLiteral("/");
const QString InterfaceFixtures = TestPaths::pluginFixtureDir() + QStringLiteral("/");

// A program folder with plug-in libraries in plugin/Default/ and plugin/User/.
class PluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager->setProgramFolder(m_program.path());
        m_manager->setMenus(&m_menus);
        m_manager->setProject(&m_project);
        QDir(m_program.path()).mkpath(u"plugin/Default"_s);
        QDir(m_program.path()).mkpath(u"plugin/User"_s);
    }
    // The ASSERT leaves this helper but not the calling test, so a failed copy is reported here
    // and the test goes on without the library.
    void place(const QString &from, const QString &folder, const QString &name = {})
    {
        const QString target = m_program.file(u"plugin/"_s + folder + u"/"_s + (name.isEmpty() ? QFileInfo(from).fileName() : name));
        ASSERT_TRUE(QFile::copy(from, target)) << qPrintable(from);
    }
    void placeAll()
    {
        // One working capture library among faulty ones: noend.so lacks an entry point and
        // infofails.so reports an error when asked to describe itself.
        for (const char *name : {"capture.so", "noend.so", "infofails.so"})
            place(ManagerFixtures + QLatin1String(name), u"Default"_s);
        for (const char *name : {"signature.so", "contact.so", "endfails.so", "cardsfail.so"})
            place(ManagerFixtures + QLatin1String(name), u"User"_s);
        place(InterfaceFixtures + u"fixture_plugin.so"_s, u"User"_s);
        place(InterfaceFixtures + u"fixture_plugin_v2.so"_s, u"User"_s);
        // Has the extension of a library but cannot be loaded, so the scan has to survive the
        // loader's error.
        m_program.write(u"plugin/Default/notes.so"_s, "not a library");
    }
    // Reads the first count entries, not the container's size, since count is what says how many
    // are filled.
    static QStringList names(const PluginList &list)
    {
        QStringList out;
        for (int i = 0; i < list.count; ++i)
            out.append(list.entries[size_t(i)].name);
        return out;
    }
    // Puts each item into one string, such as "60000 Fixture Capture *", where the star marks a
    // checked item. Asking for an unknown popup gives an empty list.
    QStringList captions(int popup)
    {
        QStringList out;
        for (const FakeMenus::Item &item : m_menus.items[popup])
            out.append(QStringLiteral("%1 %2%3").arg(item.id).arg(item.caption, item.checked ? u" *"_s : QString()));
        return out;
    }

    // Declared first, so the shared manager is reset before the other members are built and once
    // more after they are gone.
    ScopedPluginManager m_manager;
    TempFolder m_program;
    FakeMenus m_menus;
    FakeProject m_project{QString()};
};

} // namespace

TEST_F(PluginManagerTest, MenusListThePluginsOfEachKindAndCheckTheSelectedOnes)
{
    placeAll();
    // The selected names are set before the refresh, which looks them up among the plug-ins it
    // finds to decide on checks and switches.
    m_manager->m_captureName = u"Fixture Capture"_s;
    m_manager->m_icName = u"Fixture Contact"_s;
    m_manager->m_rfName = u"Gone Encoder"_s; // no longer installed
    m_project.m_switches.rfPlugin = 1;
    EXPECT_EQ(m_manager->RefreshPluginMenus(), 1);

    EXPECT_EQ(names(m_manager->m_defaultList), QStringList{u"Fixture Capture"_s});
    // The order follows the file names, not the shown names: cardsfail, contact, endfails,
    // fixture_plugin, signature. That is why the name with the check mark comes before Signature.
    EXPECT_EQ(names(m_manager->m_userList),
              (QStringList{u"Fixture Cards Fail"_s, u"Fixture Contact"_s, u"Fixture End Fails"_s,
                           u"Fixture \u2713 Encoder"_s, u"Fixture Signature"_s}));
    // Each popup has its own block of command ids, 100 apart, and an item's id is the start of the
    // block plus its place: the third contactless plug-in gets 60302.
    EXPECT_EQ(captions(PluginMenus::CapturePopup), QStringList{u"60000 Fixture Capture *"_s});
    EXPECT_EQ(captions(PluginMenus::SignaturePopup), QStringList{u"60100 Fixture Signature"_s});
    EXPECT_EQ(captions(PluginMenus::ContactPopup), QStringList{u"60200 Fixture Contact *"_s});
    EXPECT_EQ(captions(PluginMenus::ContactlessPopup),
              (QStringList{u"60300 Fixture Cards Fail"_s, u"60301 Fixture End Fails"_s, u"60302 Fixture \u2713 Encoder"_s}));
    EXPECT_TRUE(m_menus.popupChecked[PluginMenus::CapturePopup]);
    EXPECT_TRUE(m_menus.popupChecked[PluginMenus::ContactPopup]);
    // The remembered name matches no installed plug-in, so neither an item nor the popup is
    // checked.
    EXPECT_FALSE(m_menus.popupChecked[PluginMenus::ContactlessPopup]);
    // The stale contactless name turns its plug-in switch off; the contact one is on.
    EXPECT_EQ(m_project.m_switches.icPlugin, 1);
    EXPECT_EQ(m_project.m_switches.rfPlugin, 0);

    // Every library left out says why.
    const QString problems = m_manager->scanProblems().join(u'\n');
    // The problems now held are those of the user folder.
    EXPECT_TRUE(problems.contains(u"fixture_plugin_v2.so: built for interface version 2"_s)) << qPrintable(problems);
    EXPECT_FALSE(problems.contains(u"contact.so"_s));

    // The default folder's problems were those of its own scan.
    m_manager->PluginGetList(&m_manager->m_defaultList, 0);
    const QString defaultProblems = m_manager->scanProblems().join(u'\n');
    EXPECT_TRUE(defaultProblems.contains(u"noend.so: missing EndPlugin"_s)) << qPrintable(defaultProblems);
    EXPECT_TRUE(defaultProblems.contains(u"infofails.so: GetPluginInfo answered -1"_s));
    // The text after the prefix comes from the system's loader and varies, so it is not compared.
    EXPECT_TRUE(defaultProblems.contains(u"notes.so: Load Plugin DLL ERROR = "_s));
    EXPECT_EQ(m_manager->PluginGetList(nullptr, 0), -1);
}

TEST_F(PluginManagerTest, EmptyFoldersEmptyThePopupsAndTurnThePluginSwitchesOff)
{
    // An item left from an earlier scan, to show that a refresh empties the popup even when it
    // finds nothing to add.
    m_menus.items[PluginMenus::ContactPopup].push_back({60200, u"old"_s, true});
    m_manager->m_icName = u"Fixture Contact"_s;
    // Both switches start on, since a switch that was already off would prove nothing.
    m_project.m_switches.icPlugin = 1;
    m_project.m_switches.rfPlugin = 1;
    m_manager->RefreshPluginMenus();
    EXPECT_EQ(m_manager->m_defaultList.count, 0);
    EXPECT_EQ(m_manager->m_userList.count, 0);
    EXPECT_TRUE(m_menus.items[PluginMenus::ContactPopup].empty());
    EXPECT_EQ(m_project.m_switches.icPlugin, 0);
    EXPECT_EQ(m_project.m_switches.rfPlugin, 0);
}

TEST_F(PluginManagerTest, ACaptureJobCopiesThePictureUnderANewNameEachTime)
{
    placeAll();
    m_manager->RefreshPluginMenus();
    const QString source = m_program.write(u"camera/photo.jpg"_s, "JPEG");
    const QString work = m_program.path() + u"/work"_s;
    QDir().mkpath(work);

    RecordingPrompt prompt;
    Prompts::ScopedService service(&prompt);
    // The copies of earlier rounds stay in the work folder, so the same source gets a new name
    // each time: photo.jpg, then (1), then (2).
    for (const QString &expected : {u"photo.jpg"_s, u"photo (1).jpg"_s, u"photo (2).jpg"_s}) {
        // A new EncodingData for each round, so a path found in imagePath was set by this job.
        EncodingData data;
        data.inputs.push_back(item(u"PHOTO"_s, source));
        ASSERT_EQ(m_manager->runCaptureJob(u"Fixture Capture"_s, work, data), 0);
        // The job keeps the plug-in's own path; the copy lands in the work folder.
        EXPECT_EQ(data.imagePath, source);
        EXPECT_TRUE(QFileInfo::exists(work + u"/"_s + expected)) << qPrintable(expected);
    }
    EXPECT_TRUE(prompt.requests().isEmpty());
    // The entry stays in the list after the job; what has gone is its loaded library.
    EXPECT_EQ(m_manager->GetPlugin(u"Fixture Capture"_s, nullptr)->library, nullptr) << "released";

    // A picture that is not there is not copied and fails nothing.
    EncodingData missing;
    missing.inputs.push_back(item(u"PHOTO"_s, m_program.file(u"nothing.jpg"_s)));
    EXPECT_EQ(m_manager->runCaptureJob(u"Fixture Capture"_s, work, missing), 0);
    // Still the three copies made above.
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 3);
}

TEST_F(PluginManagerTest, JobsNeedAReadyPluginAndAFailedEndKeepsTheLibrary)
{
    placeAll();
    m_manager->RefreshPluginMenus();
    EncodingData data;
    // The plug-in is known from the scan but was not made ready, which gives the same answer as a
    // name that does not exist.
    EXPECT_EQ(m_manager->PluginStart(u"Fixture Contact"_s, &data), PLULGIN_F_IS_NOT_LOADED);
    EXPECT_EQ(m_manager->PluginRelease(u"Fixture Contact"_s), PLULGIN_F_IS_NOT_LOADED);
    EXPECT_EQ(m_manager->PluginReady(u"No Such Plugin"_s, {}), PLULGIN_F_IS_NOT_LOADED);
    // The cast picks the overload for an entry, since a bare nullptr does not say which pointer is
    // meant.
    EXPECT_EQ(CPluginManager::PluginStart(static_cast<PluginEntry *>(nullptr), &data), PLULGIN_F_IS_NOT_LOADED);

    // The plug-in's result comes back; the library is released after it.
    EncodingData failing;
    // The fixture takes its answer from input B, read as hexadecimal, so a test can choose the
    // result code a job ends with.
    failing.inputs = {item(u"A"_s, u"x"_s), item(u"B"_s, u"81100014"_s)};
    ASSERT_EQ(m_manager->PluginReady(u"Fixture Contact"_s, {}), 0);
    EXPECT_EQ(m_manager->PluginStart(u"Fixture Contact"_s, &failing), PLULGIN_F_WRITE_FAIL);
    // The release reports on ending the plug-in and not on the job: it answers 0 although the
    // start before it failed.
    EXPECT_EQ(m_manager->PluginRelease(u"Fixture Contact"_s), 0);

    // An empty work folder is the program's private temporary folder.
    ASSERT_EQ(m_manager->PluginReady(u"Fixture End Fails"_s, {}), 0);
    // The pointer is kept across the following ready and release calls, which change the entry in
    // place.
    PluginEntry *entry = m_manager->GetPlugin(u"Fixture End Fails"_s, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->workFolder, Places::tempFolder().value());
    EXPECT_EQ(m_manager->PluginStart(u"Fixture End Fails"_s, &data), 0);
    // The plug-in's own end step fails here. The library then stays loaded, and the next
    // PluginReady has to cope with it and take the new work folder.
    EXPECT_EQ(m_manager->PluginRelease(u"Fixture End Fails"_s), PLULGIN_F_ENCODING_FAIL);
    EXPECT_NE(entry->library, nullptr) << "kept loaded until the next ready";
    ASSERT_EQ(m_manager->PluginReady(u"Fixture End Fails"_s, u"/w"_s), 0);
    EXPECT_EQ(entry->workFolder, u"/w"_s);
    m_manager->PluginRelease(u"Fixture End Fails"_s);

    // A library that lost an entry point since the scan cannot be readied.
    PluginEntry broken;
    // An entry made by hand and in no list, as if the file had changed after the scan that
    // accepted it.
    broken.name = u"broken"_s;
    broken.libraryPath = ManagerFixtures + u"noend.so"_s;
    EXPECT_EQ(m_manager->PluginReady(&broken, {}), PLULGIN_F_INVALID_DLL);
    // The file itself loads, so a refusal must also unload it and leave no handle behind.
    EXPECT_EQ(broken.library, nullptr);
    // The same entry now points to a file that cannot be loaded at all, with the same result code.
    broken.libraryPath = m_program.file(u"plugin/Default/notes.so"_s);
    EXPECT_EQ(m_manager->PluginReady(&broken, {}), PLULGIN_F_INVALID_DLL);
}

TEST_F(PluginManagerTest, CardTypesAreAppendedOrTheLibraryIsRefused)
{
    placeAll();
    m_manager->RefreshPluginMenus();
    // One entry is there beforehand, to show that the call appends instead of replacing the list.
    QStringList types{u"kept"_s};
    EXPECT_EQ(m_manager->GetCardData(u"Fixture Contact"_s, {}, &types), 0);
    EXPECT_EQ(types, (QStringList{u"kept"_s, u"Fixture Contact card"_s}));
    EXPECT_EQ(m_manager->GetCardData(u"Fixture Cards Fail"_s, {}, &types), PLULGIN_F_INVALID_DLL);
    EXPECT_EQ(m_manager->GetCardData(u"Unknown"_s, {}, &types), PLULGIN_F_IS_NOT_LOADED);
    // Neither of the two failed calls added or removed anything.
    EXPECT_EQ(types.size(), 2);
    // The library is let go on the failing path too, so a refused plug-in does not stay in memory.
    EXPECT_EQ(m_manager->GetPlugin(u"Fixture Cards Fail"_s, nullptr)->library, nullptr);
}

TEST_F(PluginManagerTest, TwoThreadsRunOnePluginInTurn)
{
    place(ManagerFixtures + u"contact.so"_s, u"User"_s);
    m_manager->RefreshPluginMenus();
    // Static, because the callback below has to be a plain function pointer and so cannot capture
    // anything.
    static std::atomic<int> active{0};
    static std::atomic<int> overlaps{0};
    // Statics keep their values when the test is repeated in one process, so both are set back.
    active = 0;
    overlaps = 0;
    const TransceiveCallback slowChip = [](int32_t, int32_t, int32_t, const uint8_t *, int32_t *length, uint8_t *) {
        // Counts the threads inside the callback. A value above 1 means that a second job entered
        // before the first had left.
        if (++active > 1)
            ++overlaps;
        // Staying inside for a while makes an overlap likely to be caught if the lock were
        // missing.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --active;
        *length = 0;
        return int32_t(0);
    };
    std::atomic<int> failures{0};
    const auto worker = [&] {
        for (int i = 0; i < 20; ++i) {
            EncodingData data;
            data.transceive = slowChip;
            data.inputs = {item(u"A"_s, u"x"_s)};
            // Waits here while the other thread holds the plug-in. When ready fails there is no
            // job, so start and release are skipped.
            if (m_manager->PluginReady(u"Fixture Contact"_s, {}) != 0) {
                ++failures;
                continue;
            }
            if (m_manager->PluginStart(u"Fixture Contact"_s, &data) != 0)
                ++failures;
            if (m_manager->PluginRelease(u"Fixture Contact"_s) != 0)
                ++failures;
        }
    };
    std::thread first(worker), second(worker);
    // Both threads must have ended before the counters are read and the captured locals go out of
    // scope.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
}

// A printer's worker holds the plug-in through a card's encoding: the encoding dialog
// reading its card types waits with the window served, and reads them once it is let go.
TEST_F(PluginManagerTest, CardTypesWaitForAPrintersJobWithTheWindowServed)
{
    place(ManagerFixtures + u"contact.so"_s, u"User"_s);
    m_manager->RefreshPluginMenus();
    // The first semaphore tells this thread that the printer holds the plug-in, the second tells
    // the printer to give it back. Without the first, the card types might be read before the job
    // has begun.
    std::binary_semaphore started{0};
    std::binary_semaphore letGo{0};
    std::atomic<bool> guardFired{false};
    // Ready and release are both called in this thread, because the lock taken by the one has to
    // be given back by the same thread in the other.
    std::thread printer([&] {
        EXPECT_EQ(m_manager->PluginReady(u"Fixture Contact"_s, {}), 0);
        started.release();
        // The limit keeps the test from hanging: if the window is not served, the worker goes on
        // after 20 seconds and the flag makes the test fail.
        if (!letGo.try_acquire_for(std::chrono::seconds(20)))
            guardFired = true;
        m_manager->PluginRelease(u"Fixture Contact"_s);
    });
    ASSERT_TRUE(started.try_acquire_for(std::chrono::seconds(20)));

    // Served by the window only while it waits: the printer's job is let go then.
    QList<bool> served;
    // Has to be set up before GetCardData, which blocks this thread until the printer lets go.
    letGoWhenTheWindowServes(letGo, served);
    QStringList types;
    EXPECT_EQ(m_manager->GetCardData(u"Fixture Contact"_s, {}, &types), 0);
    printer.join();
    // Delivers what is still posted before the list is compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(guardFired) << "the window served nothing while the plug-in was in use";
    EXPECT_EQ(served, QList<bool>{true});
    EXPECT_EQ(types, QStringList{u"Fixture Contact card"_s});
}

TEST(PluginManagerNames, ACopyNameTakesTheHighestNumberFound)
{
    TempFolder folder;
    const struct
    {
        const char *name;
        QStringList present;
        QString path, expected;
    } cases[] = {
        {"none yet", {}, u"a.jpg"_s, u"a (1).jpg"_s},
        {"highest, not last", {u"a (3).jpg"_s, u"a (12).jpg"_s, u"a (7).jpg"_s}, u"a.jpg"_s, u"a (13).jpg"_s},
        {"other names do not count", {u"b (9).jpg"_s, u"a (4).png"_s, u"a (x).jpg"_s}, u"a.jpg"_s, u"a (1).jpg"_s},
        {"no extension", {u"scan (2)"_s}, u"scan"_s, u"scan (3)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, named after it, so files of one case cannot raise the
        // number in another.
        const QString dir = folder.path() + u"/"_s + QString::fromLatin1(c.name);
        QDir().mkpath(dir);
        for (const QString &present : c.present)
            folder.write(QString::fromLatin1(c.name) + u"/"_s + present, "x");
        QString path = dir + u"/"_s + c.path;
        // The path is changed in place; the folder part stays as it was.
        CPluginManager::MakeUniqueFileName(&path);
        EXPECT_EQ(path, dir + u"/"_s + c.expected);
    }
}

TEST(PluginManagerErrors, EachResultShowsItsMessageAndCode)
{
    RecordingPrompt prompt;
    Prompts::ScopedService service(&prompt);
    // The code is printed as eight hexadecimal digits of its unsigned value, so the general
    // failure, -1, reads ffffffff. A code without its own message keeps its number beside the
    // general text.
    const struct
    {
        PluginResultCode code;
        bool shown;
        QString text;
    } cases[] = {
        {PLUGIN_SUCCESS, false, {}},
        {PLULGIN_F_USER_CANCEL, false, {}},
        {PLULGIN_F_INVALID_DLL, true, u"Invalid DLL. (Error code 81100000)"_s},
        {PLULGIN_F_TIMEOUT, true, u"Timeout occurred. (Error code 81100011)"_s},
        {PLULGIN_F_ENCODING_FAIL, true, u"An error occurred during encoding. (Error code 81100010)"_s},
        {PLUGIN_GENERAL_FAIL, true, u"An error has occurred. (Error code ffffffff)"_s},
        {int32_t(0x81109999u), true, u"An error has occurred. (Error code 81109999)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The prompt collects requests over all cases, so each case compares against the count
        // before its own call.
        const qsizetype before = prompt.requests().size();
        EXPECT_EQ(CPluginManager::ShowPluginError(c.code), c.shown ? 1 : 0);
        // ASSERT, because back() below must not be called on an empty list.
        ASSERT_EQ(prompt.requests().size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(prompt.requests().back().kind, PromptKind::Error);
            EXPECT_EQ(prompt.requests().back().arguments, QStringList{c.text});
        }
    }
    // The device message comes from the text tables.
    EXPECT_TRUE(CPluginManager::pluginErrorText(PLULGIN_F_DEVICE_NOT_READY).endsWith(u"(Error code 81100005)"_s));
}

TEST_F(PluginManagerTest, AScanDuringOnesOwnJobKeepsThatJobsLock)
{
    place(ManagerFixtures + u"contact.so"_s, u"User"_s);
    m_manager->RefreshPluginMenus();
    ASSERT_EQ(m_manager->PluginReady(u"Fixture Contact"_s, {}), 0);
    // Scans the user folder again while this thread still has the plug-in ready.
    m_manager->PluginGetList(&m_manager->m_userList, 1);
    QStringList types;
    // This call takes and gives back the same plug-in inside the outer job. Its answer is not
    // checked here; what counts is that it does not end the outer job's hold on the lock.
    m_manager->GetCardData(u"Fixture Contact"_s, {}, &types);

    PluginEntry *entry = m_manager->GetPlugin(u"Fixture Contact"_s, nullptr);
    ASSERT_NE(entry, nullptr);
    // Starts as true, so the check below passes only if the other thread really ran and was
    // refused.
    bool otherThreadGotIt = true;
    // The lock belongs to a thread, so it has to be tried from another one; the job's own thread
    // could not tell whether others are kept out.
    std::thread([&] {
        otherThreadGotIt = entry->job.try_lock();
        if (otherThreadGotIt)
            entry->job.unlock();
    }).join();
    EXPECT_FALSE(otherThreadGotIt) << "still this thread's job";

    // The scan unloaded the library: the release says so and ends the job.
    EXPECT_EQ(m_manager->PluginRelease(u"Fixture Contact"_s), PLULGIN_F_IS_NOT_LOADED);
    // Tried again from a new thread. The flag is still false from the first try, so true can come
    // only from a successful lock.
    std::thread([&] {
        otherThreadGotIt = entry->job.try_lock();
        if (otherThreadGotIt)
            entry->job.unlock();
    }).join();
    EXPECT_TRUE(otherThreadGotIt);
}
