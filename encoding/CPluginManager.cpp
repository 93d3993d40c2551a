/*
 * Scans two folders for plug-in libraries, keeps those that pass a test in fixed lists, offers
 * them in menu popups and runs jobs on them. A library that passes is freed again after its test,
 * so a job loads it anew. One thread takes a job through ready, start and release: ready locks the
 * entry and resolves its functions, start makes the call, and release ends the plug-in and
 * unlocks. The lists lock covers lookups and refills, while an entry's job lock can last a whole
 * job, so nothing may wait for a job lock while it holds the lists lock.
 */
#include "CPluginManager.h"

#include "foundation/TempImages.h"

#include "VantaDBPluginProject.h"

#include "plugins/api/PluginResultCodes.h"

#include "database/CVantaDB.h"

#include "foundation/OffGuiThread.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextLookup.h"
#include "platform/win/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

CPluginManager thePluginManager;

namespace {

// The bases lie 100 apart, which is also PluginList::Capacity, so the ids of one popup cannot run
// into the next: a full list of picture plug-ins takes 60000 to 60099.
constexpr int CaptureIdBase = 60000;
constexpr int SignatureIdBase = 60100;
constexpr int ContactIdBase = 60200;
constexpr int ContactlessIdBase = 60300;

void logLine(QStringView operation, const QString &text)
{
    Utils::WriteLogText(QStringLiteral("CPluginManager::") + operation.toString(), text);
}

// The entry's job lock, taken once by the thread that readies it: false when this
// thread holds it already (its own job), which the caller then must not release.
bool lockJob(PluginEntry &entry)
{
    // Only this thread ever stores its own id here, so the comparison cannot be upset by another
    // thread's change. It also keeps a nested call from locking the non-recursive mutex twice.
    if (entry.jobOwner.load() == std::this_thread::get_id())
        return false;
    entry.job.lock();
    entry.jobOwner.store(std::this_thread::get_id());
    return true;
}

void unlockJob(PluginEntry &entry)
{
    // A thread without the lock passes through here unharmed, so release paths may call this
    // without knowing whether the entry was readied.
    if (entry.jobOwner.load() != std::this_thread::get_id())
        return;
    // The owner is cleared while the mutex is still held. After the unlock another thread may
    // already have stored its id, and this store would wipe it out.
    entry.jobOwner.store(std::thread::id());
    entry.job.unlock();
}

// Frees the library and drops the function pointers with it, since they point into its code. It
// does not call the plug-in's end, and the description stays, so the entry can be loaded again by
// its path.
void unload(PluginEntry &entry)
{
    if (entry.library)
        LoadableModule::free(entry.library);
    entry.library = nullptr;
    entry.getInfo = nullptr;
    entry.start = nullptr;
    entry.end = nullptr;
}

// Takes the entry's job lock and unloads a library left loaded (an end that failed);
// whether the lock was taken now, as lockJob.
bool takeUnloaded(PluginEntry &entry, QStringView operation)
{
    const bool taken = lockJob(entry);
    if (entry.library) {
        logLine(operation, QStringLiteral("PLULGIN_F_ALREADY_LOADED"));
        unload(entry);
    }
    return taken;
}

// The job locks of a list's entries in use, for a scan; a job of the scanning thread
// itself keeps its lock. Only the entries the list counts can have a job: a job finds
// its entry among them, and a refill counts its entries only once they are filled.
class ListLocks
{
public:
    ListLocks(PluginList &list, std::recursive_mutex &listsLock) : m_list(list)
    {
        {
            // The lists lock is held only to read the count and is dropped before the wait below.
            // A running job needs it in GetPlugin to find its entry for the release, so waiting
            // with it held would deadlock.
            std::lock_guard lock(listsLock);
            m_inUse = size_t(list.count);
        }
        for (size_t i = 0; i < m_inUse; ++i)
            m_taken[i] = lockJob(m_list.entries[i]);
    }
    ~ListLocks()
    {
        // Goes by the count remembered at construction, because emptyList sets the list's own
        // count to 0 before this runs.
        for (size_t i = 0; i < m_inUse; ++i) {
            if (m_taken[i])
                unlockJob(m_list.entries[i]);
        }
    }
    ListLocks(const ListLocks &) = delete;
    ListLocks &operator=(const ListLocks &) = delete;

private:
    PluginList &m_list;
    size_t m_inUse = 0;
    std::array<bool, PluginList::Capacity> m_taken{};
};

// The kinds whose jobs hand back a picture file, which startEntry then copies to the work folder.
bool isCaptureType(int32_t type)
{
    return type == int32_t(KALVIO_PLUGIN_TYPE_PICTURE) || type == int32_t(KALVIO_PLUGIN_TYPE_SIGNATURE);
}

QString withSeparator(QString folder)
{
    // Backslashes become slashes first, so the end test sees one kind of separator: "a\b" and
    // "a/b/" both give "a/b/". An empty folder gives "/", so a caller must test for empty itself.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// All 32 bits as eight lowercase hex digits with leading zeros: 31 gives "0000001f".
QString hex8(PluginResultCode code)
{
    return QStringLiteral("%1").arg(uint32_t(code), 8, 16, QLatin1Char('0'));
}

} // namespace

// Leaves the library and its function pointers alone; unload sees to those, and emptyList calls
// both.
void PluginEntry::clearInfo()
{
    name.clear();
    description.clear();
    timeoutFlag = 0;
    timeoutSeconds = 0;
    type = -1;
    commandId = 0;
    libraryPath.clear();
    workFolder.clear();
}

// The command id and the work folder are not set here: RefreshPluginMenus gives the first,
// PluginReady the second.
void PluginEntry::describe(const PluginDescription &info, const QString &path)
{
    name = info.name;
    description = info.description;
    timeoutFlag = info.timeoutFlag;
    timeoutSeconds = info.timeoutSeconds;
    type = int32_t(info.type);
    libraryPath = path;
}

namespace {
// The program's open project, until the program or a test installs another.
PluginProject *programProject()
{
    // Built on first use, so it exists when the constructor of the global thePluginManager asks
    // for it during static initialisation, and it is destroyed only after that manager.
    static VantaDBPluginProject project(theVantaDB);
    return &project;
}
} // namespace

// The folder paths stay empty here; RefreshPluginMenus, setProgramFolder or the first
// PluginGetList fills them.
CPluginManager::CPluginManager()
    : m_project(programProject())
{
}

// The system unloads the libraries at process exit; the profile clean-up and the
// plug-ins' ends are the program's shutdown step (shutdown()), never a static destructor.
CPluginManager::~CPluginManager() = default;

void CPluginManager::reset()
{
    emptyList(m_defaultList);
    emptyList(m_userList);
    // This entry belongs to neither list, so emptyList does not reach it and it is locked and
    // unloaded on its own.
    const bool taken = lockJob(m_defaultCapture);
    unload(m_defaultCapture);
    m_defaultCapture.clearInfo();
    if (taken)
        unlockJob(m_defaultCapture);
    m_captureName.clear();
    m_icName.clear();
    m_rfName.clear();
    m_encInfo = EncInfo();
    m_programFolder.clear();
    m_pluginFolder.clear();
    m_userFolder.clear();
    m_defaultFolder.clear();
    m_project = programProject();
    m_menus = nullptr;
    m_fallbackSwitches = EncodingSwitches();
    {
        // Forgets the passed tests, so the next scan loads each library again.
        std::lock_guard lock(m_testedLock);
        m_tested.clear();
    }
    std::lock_guard lock(m_problemsLock);
    m_scanProblems.clear();
}

void CPluginManager::setProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    setFolders();
}

void CPluginManager::setFolders()
{
    const QString program = withSeparator(m_programFolder.isEmpty() ? Places::programFolder() : m_programFolder);
    m_pluginFolder = program + QStringLiteral("plugin/");
    m_userFolder = m_pluginFolder + QStringLiteral("User/");
    m_defaultFolder = m_pluginFolder + QStringLiteral("Default/");
}

QStringList CPluginManager::scanProblems() const
{
    std::lock_guard lock(m_problemsLock);
    return m_scanProblems;
}

// The job locks are taken before the lists lock and, by the reverse order of destruction, released
// after it. The count is cleared last, under the same lock GetPlugin takes, so a lookup never
// meets a half-emptied list.
void CPluginManager::emptyList(PluginList &list)
{
    // Waits for running jobs, then empties every entry (the scan's own thread may hold
    // one: it is not waited for).
    const ListLocks locks(list, m_listsLock);
    std::lock_guard lock(m_listsLock);
    for (PluginEntry &entry : list.entries) {
        unload(entry);
        entry.clearInfo();
    }
    list.count = 0;
}

// Rescans both folders, rebuilds the four popups, and sets the contact and contactless switches by
// whether the selected plug-in was found.
int CPluginManager::RefreshPluginMenus()
{
    setFolders();
    PluginDescription camera;
    const QString cameraPath = m_pluginFolder + QStringLiteral("Plugin_camsnap.so");
    {
        // If the test fails, the entry keeps the description it had before. TestFile takes no job
        // lock, so calling it with the lists lock held cannot block on a running job.
        std::lock_guard lock(m_listsLock);
        if (TestFile(cameraPath, &camera))
            m_defaultCapture.describe(camera, cameraPath);
    }
    PluginGetList(&m_defaultList, 0);
    PluginGetList(&m_userList, 1);

    const int popups[] = {PluginMenus::CapturePopup, PluginMenus::SignaturePopup, PluginMenus::ContactPopup,
                          PluginMenus::ContactlessPopup};
    // Null menus skip only the ribbon calls; command ids and switches are still set below.
    if (m_menus) {
        for (int popup : popups)
            m_menus->clearPopup(popup);
    }

    std::lock_guard lock(m_listsLock);
    bool captureChecked = false;
    int nextCapture = CaptureIdBase;
    for (int i = 0; i < m_defaultList.count; ++i) {
        PluginEntry &entry = m_defaultList.entries[size_t(i)];
        if (entry.type != int32_t(KALVIO_PLUGIN_TYPE_PICTURE))
            continue;
        // Counts picture plug-ins, not list positions: for picture, contact, picture the ids are
        // 60000, none, 60001.
        entry.commandId = nextCapture++;
        // Each item is compared here, so two pictures of the selected name would both be checked,
        // unlike in the user popups below.
        const bool match = entry.name == m_captureName;
        captureChecked = captureChecked || match;
        if (m_menus) {
            m_menus->addPopupItem(PluginMenus::CapturePopup, entry.commandId, entry.name);
            m_menus->checkPluginItem(PluginMenus::CapturePopup, entry.commandId, match);
        }
    }

    struct UserPopup
    {
        uint32_t type;
        int popup;
        int next;
        // Points at the manager's selected name. The signature popup shares m_captureName with the
        // capture popup, so one selection serves both.
        const QString *selected;
        bool matched = false;
    };
    UserPopup userPopups[] = {{KALVIO_PLUGIN_TYPE_SIGNATURE, PluginMenus::SignaturePopup, SignatureIdBase, &m_captureName},
                              {KALVIO_PLUGIN_TYPE_CONTACT, PluginMenus::ContactPopup, ContactIdBase, &m_icName},
                              {KALVIO_PLUGIN_TYPE_CONTACTLESS, PluginMenus::ContactlessPopup, ContactlessIdBase, &m_rfName}};
    for (int i = 0; i < m_userList.count; ++i) {
        PluginEntry &entry = m_userList.entries[size_t(i)];
        for (UserPopup &popup : userPopups) {
            if (entry.type != int32_t(popup.type))
                continue;
            entry.commandId = popup.next++;
            if (m_menus)
                m_menus->addPopupItem(popup.popup, entry.commandId, entry.name);
            // Only items up to the first match are checked or unchecked.
            if (!popup.matched) {
                // With items A, B, C and B selected, A is unchecked, B is checked and C is left as
                // it was added.
                popup.matched = entry.name == *popup.selected;
                if (m_menus)
                    m_menus->checkPluginItem(popup.popup, entry.commandId, popup.matched);
            }
        }
    }

    // Reads the switches, changes two and writes them all back, so the others keep their values.
    // The indexes 1 and 2 rely on the order of userPopups: contact, then contactless. A selected
    // plug-in that is gone from the user folder sets its switch to 0.
    EncodingSwitches now = switches();
    now.icPlugin = userPopups[1].matched ? 1 : 0;
    now.rfPlugin = userPopups[2].matched ? 1 : 0;
    setSwitches(now);
    if (m_menus) {
        m_menus->setPopupChecked(PluginMenus::CapturePopup, captureChecked);
        for (const UserPopup &popup : userPopups)
            m_menus->setPopupChecked(popup.popup, popup.matched);
    }
    return 1;
}

// Refills a list from the user folder when which is non-zero, else from the default folder, and
// returns -1 only for a null list. Files are taken in order of name, which decides the command ids
// and which of two plug-ins with the same name GetPlugin finds.
int CPluginManager::PluginGetList(PluginList *list, int which)
{
    logLine(u"PluginGetList", QStringLiteral("############ Enter : PluginGetList ############"));
    if (!list)
        return -1;
    if (m_pluginFolder.isEmpty())
        setFolders();
    // Waits for running jobs of this list and unloads their libraries before the entries are
    // reused.
    emptyList(*list);

    QStringList problems;
    const QDir folder(which ? m_userFolder : m_defaultFolder);
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // No job of this list runs while it is refilled: the list counts its new entries
    // only once all are filled, and a job finds its entry among those counted.
    int filled = 0;
    for (const QFileInfo &file : files) {
        PluginDescription info;
        QString reason;
        // Runs without the lists lock, so loading a slow library does not hold up lookups by other
        // threads.
        const bool passes = testLibrary(file.absoluteFilePath(), &info, &reason);
        std::lock_guard lock(m_listsLock);
        // A library that passes when the list already holds 100 is not stored, but gets a reason
        // and so shows up among the scan problems.
        if (passes && filled < PluginList::Capacity) {
            list->entries[size_t(filled++)].describe(info, file.absoluteFilePath());
        } else if (passes) {
            reason = QStringLiteral("the list holds %1 plug-ins").arg(PluginList::Capacity);
        }
        if (!reason.isEmpty())
            problems.append(file.fileName() + QStringLiteral(": ") + reason);
    }
    {
        std::lock_guard lock(m_listsLock);
        list->count = filled;
    }
    {
        std::lock_guard lock(m_problemsLock);
        m_scanProblems = problems;
    }
    logLine(u"PluginGetList",
            QStringLiteral("############ Exit : PluginGetList Count = %1 ############").arg(list->count));
    return 0;
}

bool CPluginManager::TestFile(const QString &libraryPath, PluginDescription *info)
{
    QString reason;
    return testLibrary(libraryPath, info, &reason);
}

// Tests whether a file is a usable plug-in: it must load, export the three required functions and
// describe itself. A file that passed before and is unchanged is answered from m_tested without
// loading it. Except for that case the library is freed before the return, and a failure puts its
// cause in reason.
bool CPluginManager::testLibrary(const QString &libraryPath, PluginDescription *info, QString *reason)
{
    if (libraryPath.isEmpty() || !info) {
        *reason = QStringLiteral("no file");
        return false;
    }
    constexpr QStringView op = u"TestFile";
    logLine(op, QStringLiteral("START TestFile = %1").arg(libraryPath));
    // Taken before the load, so that a file replaced during the test differs from it at the end.
    // Without an identity the test still runs, but its result is not kept.
    const std::optional<FileIdentity> before = FileIdentity::of(libraryPath);
    if (before) {
        std::lock_guard lock(m_testedLock);
        const auto tested = m_tested.constFind(libraryPath);
        if (tested != m_tested.constEnd() && tested->identity == *before) {
            *info = tested->info;
            logLine(op, QStringLiteral("TestFile OK (the library passed before and has not changed)"));
            return true;
        }
    }
    const LoadableModule::Loaded loaded = LoadableModule::load(libraryPath);
    if (!loaded.handle) {
        *reason = QStringLiteral("Load Plugin DLL ERROR = %1").arg(loaded.error);
        logLine(op, *reason);
        return false;
    }
    const char *const exports[] = {"GetPluginInfo", "StartPlugin", "EndPlugin"};
    void *functions[3] = {};
    QStringList missing;
    // Goes on after a miss, so the reason names all the missing exports at once.
    for (int i = 0; i < 3; ++i) {
        functions[i] = LoadableModule::resolve(loaded.handle, exports[i]);
        if (!functions[i]) {
            logLine(op, QStringLiteral("pfn%1 = NULL").arg(i + 1));
            missing.append(QString::fromLatin1(exports[i]));
        }
    }
    bool passes = false;
    if (missing.isEmpty()) {
        QString refusal;
        passes = PluginQueries::describe(reinterpret_cast<GetPluginInfoFunction>(functions[0]), *info, &refusal) == 0;
        if (!passes)
            *reason = refusal;
    } else {
        *reason = QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
    }
    logLine(op, passes ? QStringLiteral("TestFile OK") : QStringLiteral("TestFile Fail"));
    if (!passes)
        logLine(op, *reason);
    LoadableModule::free(loaded.handle);
    std::lock_guard lock(m_testedLock);
    // Drops the record of an earlier file at this path, so that a failed test does not leave the
    // old pass behind.
    m_tested.remove(libraryPath);
    // Kept only when the file stayed the same while it was tested; a failure is tried
    // again next time (a library it needs may have come since).
    if (passes && before && FileIdentity::of(libraryPath) == before)
        m_tested.insert(libraryPath, {*before, *info});
    return passes;
}

// Searches the default list first, so a user plug-in with the same name is never returned. The
// pointer stays valid after the lock is dropped because the entries sit in fixed arrays and do not
// move. inUserList is also 0 when nothing is found; only the null result tells the two apart.
PluginEntry *CPluginManager::GetPlugin(const QString &name, int *inUserList)
{
    int found = 0;
    PluginEntry *entry = nullptr;
    {
        std::lock_guard lock(m_listsLock);
        for (int i = 0; i < m_defaultList.count && !entry; ++i) {
            if (m_defaultList.entries[size_t(i)].name == name)
                entry = &m_defaultList.entries[size_t(i)];
        }
        for (int i = 0; i < m_userList.count && !entry; ++i) {
            if (m_userList.entries[size_t(i)].name == name) {
                entry = &m_userList.entries[size_t(i)];
                found = 1;
            }
        }
    }
    if (inUserList)
        *inUserList = found;
    if (!entry)
        logLine(u"GetPlugin", QStringLiteral("ERROR = PLULGIN_F_INVALID_NAME"));
    return entry;
}

// Asks a plug-in for its card types in a short load of its own, without ready or start. The work
// folder is not used.
PluginResultCode CPluginManager::GetCardData(const QString &name, const QString &, QStringList *cardTypes)
{
    constexpr QStringView op = u"GetCardData";
    logLine(op, QStringLiteral("############ Enter : GePluginCardData ############"));
    PluginEntry *entry = GetPlugin(name, nullptr);
    if (!entry) {
        logLine(op, QStringLiteral("ERROR = PLULGIN_F_IS_NOT_LOADED"));
        return PLULGIN_F_IS_NOT_LOADED;
    }
    QStringList names;
    PluginResultCode result = PLULGIN_F_INVALID_DLL;
    // Lock, load, query, unload and unlock stay together in one function because a mutex must be
    // unlocked by the thread that locked it, and this may run on a worker.
    const auto query = [&] {
        const bool taken = takeUnloaded(*entry, op);
        if (LoadPluginLibrary(entry)) {
            auto getCardData = reinterpret_cast<GetPluginCardDataFunction>(
                LoadableModule::resolve(entry->library, "GetPluginCardData"));
            result = PluginQueries::cardTypes(getCardData, names);
        }
        unload(*entry);
        if (taken)
            unlockJob(*entry);
    };
    // A printer's worker may hold the plug-in for a card's whole encoding: the window
    // keeps painting while it waits. A job of this thread's own is queried here.
    if (entry->jobOwner.load() == std::this_thread::get_id())
        query();
    else
        RunOffGuiThread(query);
    // The plug-in's own code is not passed on; a failed load and a failed query give the caller
    // the same result.
    if (result != 0) {
        logLine(op, QStringLiteral("ERROR = PLULGIN_F_INVALID_DLL"));
        return PLULGIN_F_INVALID_DLL;
    }
    // Adds to what the caller's list already holds. On failure the list is untouched.
    if (cardTypes)
        cardTypes->append(names);
    logLine(op, QStringLiteral("############ Exit : GePluginCardData ############"));
    return 0;
}

PluginResultCode CPluginManager::PluginReady(const QString &name, const QString &workFolder)
{
    logLine(u"PluginReady", QStringLiteral("############ Enter : PluginReady ############"));
    PluginEntry *entry = GetPlugin(name, nullptr);
    if (!entry) {
        logLine(u"PluginReady", QStringLiteral("ERROR = PLULGIN_F_IS_NOT_LOADED"));
        return PLULGIN_F_IS_NOT_LOADED;
    }
    return PluginReady(entry, workFolder);
}

// On success the job lock stays held, and the same thread must call PluginRelease to drop it. On
// failure a lock taken here is dropped at once, so no release is due, while a lock the thread
// already held stays with it.
PluginResultCode CPluginManager::PluginReady(PluginEntry *entry, const QString &workFolder)
{
    constexpr QStringView op = u"PluginReady";
    if (!entry) {
        logLine(op, QStringLiteral("ERROR = PLULGIN_F_IS_NOT_LOADED"));
        return PLULGIN_F_IS_NOT_LOADED;
    }
    const bool taken = takeUnloaded(*entry, op);
    if (!LoadPluginLibrary(entry)) {
        logLine(op, QStringLiteral("ERROR = PLULGIN_F_INVALID_DLL"));
        if (taken)
            unlockJob(*entry);
        return PLULGIN_F_INVALID_DLL;
    }
    entry->getInfo = reinterpret_cast<GetPluginInfoFunction>(LoadableModule::resolve(entry->library, "GetPluginInfo"));
    entry->start = reinterpret_cast<StartPluginFunction>(LoadableModule::resolve(entry->library, "StartPlugin"));
    entry->end = reinterpret_cast<EndPluginFunction>(LoadableModule::resolve(entry->library, "EndPlugin"));
    // With this check, a successful ready guarantees all three pointers, so startEntry can call
    // start without testing it.
    if (!entry->getInfo || !entry->start || !entry->end) {
        unload(*entry);
        logLine(op, QStringLiteral("ERROR = PLULGIN_F_INVALID_DLL"));
        if (taken)
            unlockJob(*entry);
        return PLULGIN_F_INVALID_DLL;
    }
    if (workFolder.isEmpty()) {
        // Never a shared folder: the program's private temporary folder.
        const Result<QString> temporary = Places::tempFolder();
        // If there is no temporary folder either, the work folder stays empty and CopyImageFile
        // then copies nothing.
        entry->workFolder = temporary.ok() ? temporary.value() : QString();
    } else {
        entry->workFolder = workFolder;
    }
    logLine(op, QStringLiteral("############ Exit : PluginReady ############"));
    return 0;
}

// Overwrites the library handle without freeing the old one, so the entry must be unloaded first;
// GetCardData and PluginReady do so through takeUnloaded.
bool CPluginManager::LoadPluginLibrary(PluginEntry *entry)
{
    if (!entry || entry->libraryPath.isEmpty())
        return false;
    // By absolute path; the plug-in finds plugin/additional/ through its own run path.
    const LoadableModule::Loaded loaded = LoadableModule::load(entry->libraryPath);
    if (!loaded.handle)
        logLine(u"LoadPluginLibrary", loaded.error);
    entry->library = loaded.handle;
    return entry->library != nullptr;
}

// Runs a plug-in made ready before. Started by name, a capture plug-in has its picture copied only
// when the result is 0.
PluginResultCode CPluginManager::PluginStart(const QString &name, EncodingData *data)
{
    logLine(u"PluginStart", QStringLiteral("############  PluginStart =  %1 ############").arg(name));
    PluginEntry *entry = GetPlugin(name, nullptr);
    if (!entry || !entry->library) {
        logLine(u"PluginStart", QStringLiteral("ERROR = PLULGIN_F_ALREADYLOADED"));
        return PLULGIN_F_IS_NOT_LOADED;
    }
    return startEntry(entry, data, true);
}

// Started by entry, the picture is copied even after a non-zero result, provided the job holds a
// picture path.
PluginResultCode CPluginManager::PluginStart(PluginEntry *entry, EncodingData *data)
{
    logLine(u"PluginStart", QStringLiteral("############  PluginStart ############"));
    if (!entry || !entry->library) {
        logLine(u"PluginStart", QStringLiteral("ERROR = PLULGIN_F_ALREADYLOADED"));
        return PLULGIN_F_IS_NOT_LOADED;
    }
    return startEntry(entry, data, false);
}

PluginResultCode CPluginManager::startEntry(PluginEntry *entry, EncodingData *data, bool copyOnlyOnSuccess)
{
    EncodingData empty;
    // Null data is replaced by an empty job, so the plug-in gets a record in either case.
    EncodingData &job = data ? *data : empty;
    PluginJob record(job);
    // No completion callback: StartPlugin does the whole job before it returns.
    const PluginResultCode result = entry->start(nullptr, nullptr, record.record());
    // The copy's outcome is dropped: a picture that could not be copied does not change the
    // plug-in's result.
    if (isCaptureType(entry->type) && !job.imagePath.isEmpty() && (result == 0 || !copyOnlyOnSuccess))
        CopyImageFile(job.imagePath, entry->workFolder);
    logLine(u"PluginStart", QStringLiteral("Exit with (%1)").arg(result));
    return result;
}

PluginResultCode CPluginManager::PluginRelease(const QString &name)
{
    logLine(u"PluginRelease", QStringLiteral("PluginRelease = %1").arg(name));
    return releaseEntry(GetPlugin(name, nullptr));
}

PluginResultCode CPluginManager::PluginRelease(PluginEntry *entry)
{
    logLine(u"PluginRelease", QStringLiteral("START"));
    return releaseEntry(entry);
}

// Ends the plug-in, unloads it when the end returned 0, and drops the job lock either way. The
// end's own code is returned.
PluginResultCode CPluginManager::releaseEntry(PluginEntry *entry)
{
    if (!entry || !entry->library) {
        logLine(u"PluginRelease", QStringLiteral("ERROR = PLULGIN_F_ALREADYLOADED"));
        // A scan or card query on the job's own thread may have unloaded the library meanwhile,
        // and the lock from ready must still go. For a thread that does not own the lock this does
        // nothing.
        if (entry)
            unlockJob(*entry);
        return PLULGIN_F_IS_NOT_LOADED;
    }
    const PluginResultCode result = entry->end ? entry->end() : 0;
    if (result != 0) {
        // The library stays loaded until the next ready, scan or shutdown.
        logLine(u"PluginRelease", QStringLiteral("ERROR = 0x%1").arg(hex8(result).toUpper()));
    } else {
        unload(*entry);
    }
    unlockJob(*entry);
    return result;
}

// Returns the code of ready or start; that of the release is only logged. A failed ready has
// already dropped its own lock, so the release runs only after a successful one.
PluginResultCode CPluginManager::runCaptureJob(const QString &name, const QString &workFolder, EncodingData &data)
{
    PluginResultCode result = PluginReady(name, workFolder);
    if (result == 0) {
        result = PluginStart(name, &data);
        PluginRelease(name);
    }
    ShowPluginError(result);
    return result;
}

bool CPluginManager::CopyImageFile(const QString &sourcePath, const QString &targetFolder)
{
    constexpr QStringView op = u"CopyImageFile";
    // The file name is cut out after the separators are unified, so "shots\a.jpg" gives "a.jpg" on
    // every platform.
    const QString source = QString(sourcePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString target = withSeparator(targetFolder) + QFileInfo(source).fileName();
    // A new file only, never written through a link on the way into the project's folder.
    const auto taken = [](const QString &to) { return QFileInfo(to).exists() || QFileInfo(to).isSymLink(); };
    // A link to a missing file does not count as existing, which is why taken also asks for a
    // link: such a name is skipped instead of being written through.
    const auto copyNew = [&](const QString &to) { return !taken(to) && Utils::CopyIntoProjectFile(source, to); };
    bool copied = false;
    if (QFileInfo(source).isFile() && !targetFolder.isEmpty()) {
        copied = copyNew(target);
        logLine(op, QStringLiteral("bResult = %1").arg(int(copied)));
        // The name is taken: the next free " (n)" name.
        while (!copied && taken(target)) {
            MakeUniqueFileName(&target);
            copied = copyNew(target);
        }
    }
    logLine(op, QStringLiteral("originPath = %1").arg(sourcePath));
    logLine(op, QStringLiteral("newPath = %1, bResult = %2").arg(target).arg(int(copied)));
    return copied;
}

// Only works out a name and creates nothing, so another writer may take it first; CopyImageFile
// therefore checks again and repeats.
void CPluginManager::MakeUniqueFileName(QString *path)
{
    if (!path)
        return;
    const QFileInfo info(*path);
    const int dot = path->lastIndexOf(QLatin1Char('.'));
    const int slash = path->lastIndexOf(QLatin1Char('/'));
    // A dot counts only after the last slash: "/w.d/photo" has no extension, and " (1)" goes at
    // its very end. With neither dot nor slash both are -1, which also means no extension.
    const bool hasExtension = dot > slash;
    const QString extension = hasExtension ? path->mid(dot) : QString();
    const QString base = hasExtension ? path->left(dot) : *path;
    const QString baseName = base.mid(slash + 1);
    // The highest number among "base (n)ext" counts, whatever the directory order.
    const QRegularExpression pattern(QStringLiteral("^%1 \\((\\d+)\\)%2$")
                                         .arg(QRegularExpression::escape(baseName), QRegularExpression::escape(extension)));
    // With "photo (2).jpg" and "photo (7).jpg" present, "photo.jpg" becomes "photo (8).jpg": gaps
    // are not filled. With no numbered file the result is "photo (1).jpg".
    int highest = 0;
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        // A number too long for an int converts to 0 and so does not raise the highest.
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    *path = base + QStringLiteral(" (%1)").arg(highest + 1) + extension;
}

// Builds the operator's text from the first source that yields one: the code's text key, then its
// name as a key or the general failure, then the message in the result table. A code that is not
// to be shown gives an empty string.
QString CPluginManager::pluginErrorText(PluginResultCode code)
{
    if (!PluginResults::isShown(code))
        return QString();
    const PluginResultInfo &info = PluginResults::infoOf(code);
    QString message;
    if (*info.textKey)
        message = Utils::GetMsgString(info.textKey);
    if (message.isEmpty())
        message = Utils::GetMsgString(*info.name ? info.name : "PLUGIN_GENERAL_FAIL");
    if (message.isEmpty())
        message = QString::fromUtf8(info.message);
    QString codeCaption = Utils::GetMsgString("M0061");
    if (codeCaption.isEmpty())
        codeCaption = QStringLiteral("Error code");
    // For code 31 this reads "message (Error code 0000001f)" when the caption has no translation.
    // Filling all three places in one call keeps a "%2" inside the message from being replaced.
    return QStringLiteral("%1 (%2 %3)").arg(message, codeCaption, hex8(code));
}

// Returns 1 when a box was shown and 0 when the code has no text to show.
int CPluginManager::ShowPluginError(PluginResultCode code)
{
    const QString text = pluginErrorText(code);
    if (text.isEmpty())
        return 0;
    Prompts::show(PromptKind::Error, QString(), {text});
    return 1;
}

void CPluginManager::shutdown()
{
    // The window has closed: the project file is replaced by a worker, so the window
    // thread makes no sync on its way out.
    RunOffGuiThread([this] { clearProfilesOfUnusedKinds(); });
    PluginList *lists[] = {&m_defaultList, &m_userList};
    for (PluginList *list : lists) {
        // Waits for the list's running jobs, so no library is ended or freed under a worker that
        // is still in it.
        const ListLocks locks(*list, m_listsLock);
        for (PluginEntry &entry : list->entries) {
            // Reaches a plug-in whose end failed at its release, as that one stays loaded. The
            // second end's result is ignored and the library is freed regardless.
            if (entry.library && entry.end)
                entry.end();
            unload(entry);
        }
    }
}
