#pragma once

// The program's side of the plug-in interface: finds the plug-in libraries of the
// program folder's plugin/Default/ and plugin/User/, fills the ribbon's plug-in popups,
// loads one plug-in for one job (ready, start, release), copies a captured picture into
// the job's work folder, turns result codes into the operator's error box, and reads,
// writes, migrates and clears the project's encoding profiles.
//
// Jobs are serialised per plug-in: an entry is locked from PluginReady to PluginRelease
// on the thread that readied it, so two print workers take turns and a scan waits for a
// running job before it unloads. No lock is held across a prompt: a capture job shows
// its error after the release (runCaptureJob).

#include "EncInfo.h"
#include "EncodingData.h"
#include "PluginJob.h"
#include "PluginProject.h"

#include "plugins/api/KalvioPlugin.h"

#include "platform/win/FileIdentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>

class IniFile;

struct PluginEntry
{
    QString name;
    QString description;
    uint32_t timeoutFlag = 0;
    uint32_t timeoutSeconds = 0;
    int32_t type = -1; // -1: unused
    int commandId = 0;
    QString libraryPath;
    QString workFolder;
    void *library = nullptr;
    GetPluginInfoFunction getInfo = nullptr;
    StartPluginFunction start = nullptr;
    EndPluginFunction end = nullptr;

    // The job lock: held from PluginReady to PluginRelease by one thread.
    std::mutex job;
    std::atomic<std::thread::id> jobOwner{};

    void clearInfo();
    // Takes the plug-in's own description and the library it came from.
    void describe(const PluginDescription &info, const QString &path);
};

struct PluginList
{
    static constexpr int Capacity = 100;
    int count = 0;
    std::array<PluginEntry, Capacity> entries;
};

class CPluginManager
{
public:
    CPluginManager();
    virtual ~CPluginManager();
    CPluginManager(const CPluginManager &) = delete;
    CPluginManager &operator=(const CPluginManager &) = delete;

    // Back to the state at start-up: lists emptied and unloaded, names cleared, the
    // program's folder and project, no menus (tests).
    void reset();
    // The folder the plug-in folders are found in; the program folder unless set.
    void setProgramFolder(const QString &folder);
    QString pluginFolder() const { return m_pluginFolder; }
    QString userFolder() const { return m_userFolder; }
    QString defaultFolder() const { return m_defaultFolder; }
    // Not owned. The project is the program's (the card-database manager's) unless set;
    // null menus: no ribbon to fill.
    void setProject(PluginProject *project) { m_project = project; }
    void setMenus(PluginMenus *menus) { m_menus = menus; }
    PluginProject *project() const { return m_project; }

    // The open project's encoding switches (the manager's own while none is installed).
    EncodingSwitches switches() const;
    void setSwitches(const EncodingSwitches &switches);
    PluginMenus *menus() const { return m_menus; }

    // Plug-in menus and lists.
    int RefreshPluginMenus();
    int PluginGetList(PluginList *list, int which);
    bool TestFile(const QString &libraryPath, PluginDescription *info);
    PluginEntry *GetPlugin(const QString &name, int *inUserList);
    PluginResultCode GetCardData(const QString &name, const QString &workFolder, QStringList *cardTypes);

    // One job.
    PluginResultCode PluginReady(const QString &name, const QString &workFolder);
    PluginResultCode PluginReady(PluginEntry *entry, const QString &workFolder);
    PluginResultCode PluginStart(const QString &name, EncodingData *data);
    static PluginResultCode PluginStart(PluginEntry *entry, EncodingData *data);
    PluginResultCode PluginRelease(const QString &name);
    static PluginResultCode PluginRelease(PluginEntry *entry);
    bool LoadPluginLibrary(PluginEntry *entry);
    // A capture job: ready, start, release, then the error box; the picture path the
    // plug-in handed back is in data.
    PluginResultCode runCaptureJob(const QString &name, const QString &workFolder, EncodingData &data);

    static bool CopyImageFile(const QString &sourcePath, const QString &targetFolder);
    static void MakeUniqueFileName(QString *path);
    static int ShowPluginError(PluginResultCode code);
    // The text ShowPluginError shows for a code; empty when nothing is shown.
    static QString pluginErrorText(PluginResultCode code);

    // Encoding profiles of the open project's file.
    int ReadDefaultProfile();
    int WriteDefaultProfile();
    // The same into a project file the caller holds (a whole-file save).
    int WriteDefaultProfile(IniFile &file);
    int ClearDefaultProfile(int kind, bool fromUserList);
    // Another contact (1) or contactless (2) plug-in was chosen: the kind's input, output
    // and card keys go, the power skips and the kind's formats are reset. 0 without a
    // project file.
    int ResetPluginChoiceKeys(int kind);
    int ReadPluginProfile(EncInfo *info, bool clearWhenEmpty);
    int WritePluginProfile(EncInfo *info, bool clear);
    int ResetProfile(int kind);
    static void ReadBlockSettings(IniFile &file, const QString &section, EncField *items, int32_t *use, int count,
                                  int defaultStart, int defaultEnd);
    static void WriteBlockSettings(IniFile &file, const QString &section, const EncField &item, int use, int index);
    static void ClearItemKeys(IniFile &file, const QString &section, int firstIndex);
    // The program's shutdown: clears the profile of a kind whose encoding is off, then
    // ends and unloads every plug-in still loaded.
    void shutdown();

    // Why libraries of the last scans were left out, one "file: reason" a line.
    QStringList scanProblems() const;

    // Selected plug-in names.
    QString m_captureName;
    QString m_icName;
    QString m_rfName;
    EncInfo m_encInfo;
    PluginList m_defaultList;
    PluginList m_userList;
    PluginEntry m_defaultCapture;

private:
    void setFolders();
    void emptyList(PluginList &list);
    bool testLibrary(const QString &libraryPath, PluginDescription *info, QString *reason);
    static PluginResultCode startEntry(PluginEntry *entry, EncodingData *data, bool copyOnlyOnSuccess);
    static PluginResultCode releaseEntry(PluginEntry *entry);
    void clearProfilesOfUnusedKinds();
    // ResetProfile of each kind, with the project file replaced once.
    void resetProfiles(const QList<int> &kinds);
    void updateEncodingMask();
    QString projectFile() const;

    QString m_programFolder;
    QString m_pluginFolder;
    QString m_userFolder;
    QString m_defaultFolder;
    PluginProject *m_project = nullptr;
    PluginMenus *m_menus = nullptr;
    EncodingSwitches m_fallbackSwitches; // while no project is installed
    std::recursive_mutex m_listsLock;    // names and counts of the lists
    mutable std::mutex m_problemsLock;
    QStringList m_scanProblems;
    // Libraries that passed their test, by path, while each stays the file it was: a
    // library is loaded for its test only when it is new or changed (one links a camera
    // stack of hundreds of libraries, loaded and dropped again at every project open).
    struct Tested
    {
        FileIdentity identity;
        PluginDescription info;
    };
    std::mutex m_testedLock;
    QHash<QString, Tested> m_tested;
};

extern CPluginManager thePluginManager;
