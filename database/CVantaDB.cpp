#include "CVantaDB.h"

#include "platform/win/NoLinkFile.h"

#include "DatabaseConstants.h"
#include "DatabaseNeighbours.h"
#include "FileDigests.h"
#include "HandedCardsFile.h"
#include "ProjectFile.h"
#include "RecordShowQueue.h"
#include "RecordThumbnails.h"
#include "RecordWindowLoader.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/RegistryStore.h"
#include "ToldAtOpen.h"
#include "foundation/sqlite/SqlFailureCapture.h"
#include "foundation/texts/DatabaseReason.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/SystemReason.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"

#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <future>
#include <fcntl.h>
#include <unistd.h>

using namespace DatabaseConstants;

CVantaDB theVantaDB;

namespace {
// The SQLite wrapper asks the program's manager for the record query and the window.
const bool kHooksInstalled = [] {
    DatabaseManager::installHooks(&theVantaDB);
    return true;
}();
} // namespace

CVantaDB::CVantaDB()
    : m_cardDatabase(std::make_unique<SQLiteWrapper>(SQLiteWrapper::Role::CardDatabase)),
      m_secondDatabase(std::make_unique<SQLiteWrapper>(SQLiteWrapper::Role::SecondDatabase))
{
    resetState();
}

CVantaDB::~CVantaDB()
{
    if (DatabaseManager::hooks() == this)
        DatabaseManager::installHooks(nullptr);
    m_showQueue.reset();
    m_loader.reset();
    m_thumbnails.reset();
    // At process end only connections still open are touched: the DB mutex and the
    // log may already be gone.
    for (SQLiteWrapper *wrapper : {m_cardDatabase.get(), m_secondDatabase.get()}) {
        if (wrapper->isOpen())
            wrapper->Close();
    }
}

void CVantaDB::reset()
{
    stopReaders();
    m_cardDatabase->Close();
    m_secondDatabase->Close();
    resetState();
}

void CVantaDB::closeCardDatabase()
{
    m_keyPrefetch.drop();
    stopReaders();
    m_cardDatabase->Close();
}

void CVantaDB::closeConnections()
{
    closeCardDatabase();
    m_secondDatabase->Close();
}

SQLiteWrapper &CVantaDB::textDatabase()
{
    return Utils::TextDatabaseWrapper();
}

void CVantaDB::resetState()
{
    m_activeRibbonTab = kHomeTabId;
    m_selectedRows.clear();
    m_printedSinceBackup.clear();
    m_marksPending = false;
    m_cardStates = std::make_shared<CardStates>();
    m_restoreMarksBox.reset();
    m_currentRow = kFirstRecordRow;
    m_previewCard = 0;
    m_record_begin_index = 0;
    m_record_end_index = kWindowSize;
    m_previousBeginIndex = 0;
    m_previousEndIndex = kWindowSize;
    m_loadAbort = false;
    m_loading = false;
    m_databaseKind = 0;
    m_printFilter = m_sortColumn = m_sortOrder = m_pageState = m_pageHeight = m_fieldGridWidth = 0;
    m_uiLanguage = 0;
    m_lastSequence = SeqFormula();
    m_runningSequenceCount = 0;
    m_documentDeviceType = 0;
    m_magneticEncoding = m_icBySystemPlugin = m_rfBySystemPlugin = m_icByUserPlugin = m_rfByUserPlugin = 0;
    m_passwordFlag = m_imageSettingsFlag = m_modified = m_backupState = 0;
    for (QString *text : {&m_uid, &m_printMarkFieldName, &m_printInfoFieldName, &m_projectName, &m_projectFileName,
                          &m_projectFolder, &m_vdz_path, &m_projectFilePath, &m_databaseFileName, &m_databasePath,
                          &m_tableName, &m_backupFolder, &m_backupDesignPath, &m_backupProjectFilePath,
                          &m_backupDatabasePath, &m_recordFilterText, &m_pwd, &m_vdzFields, &m_tblFields,
                          &m_colWidths, &m_documentPrinterName, &m_programFolder, &m_lastFormula,
                          &m_lastConcatenation, &m_capturePluginName})
        text->clear();
    m_sequences.clear();
    m_designFields.clear();
    m_previousDesignFields.clear();
    m_designUnits.clear();
    m_tableFields.clear();
    m_bindings.clear();
    for (QImage &preview : m_previews)
        preview = QImage();
    m_laserState = QStringLiteral("NONE");
    m_printState = QStringLiteral("IDLE");
    m_projectKind = 0;
    m_projectFileRestored = false;
    m_userFilter.clear();
    forgetRecords();
}

void CVantaDB::forgetRecords()
{
    m_snapshot.reset();
    m_snapshotQuery = SqlStatement();
    m_snapshotGeneration = 0;
    m_positions.reset();
    m_positionsSnapshot.reset();
}

bool CVantaDB::OpenDatabase(SQLiteWrapper &wrapper, const QString &path, const QString &tableName)
{
    if (wrapper.Open(path, tableName))
        return true;
    Prompts::show(PromptKind::Error, kMsgOpenDatabaseFailed, {path});
    return false;
}

bool CVantaDB::OpenDatabase()
{
    return OpenDatabase(*m_cardDatabase, m_databasePath, m_tableName);
}

QString CVantaDB::unusableDatabaseReason(const QString &path)
{
    const QFileInfo info(path);
    // The card database is never opened through a link: what it names is not told apart
    // from a planted one.
    if (info.isSymLink())
        return Utils::DatabaseReason(SQLITE_CANTOPEN_SYMLINK, QString());
    if (!info.exists())
        return {};
    // A pipe or a device would hang or mislead the read below.
    if (!info.isFile())
        return Utils::DatabaseReasonNotFile();
    // Every open writes the card database (marks, the table's name): a file this account
    // may only read is refused before anything is written.
    if (!NoLinkFile::mayWrite(path))
        return Utils::DatabaseReason(SQLITE_READONLY, QString());
    // The header is read by the system first: its reason names a file that cannot be
    // read, and a file without the database header is no database at all.
    static constexpr char kHeader[] = "SQLite format 3";
    QByteArray header(sizeof kHeader, '\0');
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Utils::SystemReason(errno);
    ssize_t got = 0;
    do
        got = ::read(fd, header.data(), size_t(header.size()));
    while (got < 0 && errno == EINTR);
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        return Utils::SystemReason(readError);
    // An empty file is an empty database to SQLite.
    if (got == 0)
        return {};
    if (got < header.size() || header != QByteArray(kHeader, sizeof kHeader))
        return Utils::DatabaseReason(SQLITE_NOTADB, QString());
    // SQLite's own look at the header and its locks, read-only: a database another
    // program holds, or one whose header SQLite refuses.
    const SqlFailureCapture capture;
    SQLiteWrapper probe;
    int version = 0;
    // The read answers true when its step failed too: the capture tells (another
    // program's lock on the file among them).
    if (probe.OpenReadOnly(path, QString()) && probe.PrepareQueryGetInt(QStringLiteral("PRAGMA schema_version;"), version)
        && !capture.failed())
        return {};
    if (!capture.failed())
        return Utils::DatabaseReason(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
    // A journal left by an unclean end is rolled back by the open that may write, which
    // this read cannot. A file whose very header and schema SQLite finds corrupt (one cut
    // short) cannot be rebuilt either: the rebuild takes its columns from that schema.
    // Damage further in is met by the open's check and its read of the records.
    if ((capture.code() & 0xFF) == SQLITE_READONLY)
        return {};
    return Utils::DatabaseReason(capture.code(), capture.message());
}

bool CVantaDB::refuseUnusableDatabase() const
{
    // An empty file is an empty database to SQLite, and it would be given a new card
    // table; with records in its Backup copy it is a database emptied, not a new one.
    if (QFileInfo info(m_databasePath); info.isFile() && info.size() == 0 && backupHoldsCardTable()) {
        Utils::WriteLogForced(u"CVantaDB::refuseUnusableDatabase", u"CARD DATABASE EMPTY, BACKUP HOLDS A TABLE: %s",
                              m_databasePath);
        Prompts::show(PromptKind::Error, QStringLiteral("CARD_DATABASE_EMPTY"),
                      {QDir::toNativeSeparators(m_databasePath), QDir::toNativeSeparators(m_backupDatabasePath)});
        return true;
    }
    const QString reason = unusableDatabaseReason(m_databasePath);
    if (reason.isEmpty())
        return false;
    Utils::WriteLogForced(u"CVantaDB::refuseUnusableDatabase", u"CARD DATABASE NOT USABLE: %s :: %s", m_databasePath,
                          reason);
    Prompts::show(PromptKind::Error, QStringLiteral("CARD_DATABASE_UNUSABLE"),
                  {QDir::toNativeSeparators(m_databasePath), reason});
    return true;
}

bool CVantaDB::backupHoldsCardTable() const
{
    if (!QFileInfo(m_backupDatabasePath).isFile() || QFileInfo(m_backupDatabasePath).size() == 0)
        return false;
    const SqlFailureCapture capture;
    SQLiteWrapper copy;
    int tables = 0;
    return copy.OpenReadOnly(m_backupDatabasePath, QString())
           && copy.PrepareQueryGetInt(
               QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';"),
               tables)
           && tables > 0;
}

void CVantaDB::readThroughDamagedAtOpen()
{
    if (!m_backupKeptAtOpen || !m_cardDatabase->isOpen())
        return;
    bool corrupt = false;
    const bool read = m_cardDatabase->ReadThrough(m_tableName, &corrupt);
    // A corrupt page: the database was rebuilt as the read ended, its box said where the
    // records are.
    if (corrupt)
        return;
    constexpr QStringView tag = u"CVantaDB::readThroughDamagedAtOpen";
    Utils::WriteLogForced(tag, u"RECORDS READ %s: %s", read ? QStringLiteral("WHOLE") : QStringLiteral("NOT WHOLE"),
                          m_databasePath);
    // The copy kept is the way back only when it is undamaged itself; a Save made since
    // the last box may have copied the same damage over it.
    bool goodCopy = false;
    offGuiThread([&] {
        goodCopy = QFileInfo(m_backupDatabasePath).isFile() && checkDatabase(m_backupDatabasePath).sound;
    });
    if (goodCopy) {
        offGuiThread([&] { ToldAtOpen::forget(ToldAtOpen::Subject::DamageWithoutGoodCopy, m_databasePath); });
        Prompts::show(PromptKind::Error, QStringLiteral("DATABASE_DAMAGE_OUTSIDE_RECORDS"),
                      {QDir::toNativeSeparators(m_databasePath), QDir::toNativeSeparators(m_backupDatabasePath)});
        return;
    }
    // Nothing the operator does at the open changes it, so it is told once, and again
    // when the damage found is another; the log names it at every open.
    Utils::WriteLogForced(tag, u"NO UNDAMAGED COPY: %s :: %s", m_backupDatabasePath, m_damageAtOpen);
    bool told = false;
    offGuiThread([&] {
        told = ToldAtOpen::wasTold(ToldAtOpen::Subject::DamageWithoutGoodCopy, m_databasePath, m_damageAtOpen);
    });
    if (told)
        return;
    Prompts::show(PromptKind::Error, QStringLiteral("DATABASE_DAMAGE_NO_GOOD_COPY"),
                  {QDir::toNativeSeparators(m_databasePath), QDir::toNativeSeparators(m_backupDatabasePath)});
    offGuiThread([&] {
        ToldAtOpen::remember(ToldAtOpen::Subject::DamageWithoutGoodCopy, m_databasePath, m_damageAtOpen);
    });
}

QStringList CVantaDB::rebuiltLines()
{
    if (!m_backupKeptAtOpen || m_keptCorruptedPath.isEmpty())
        return {};
    return {Utils::PromptText({PromptKind::Info, QStringLiteral("DATABASE_REBUILT_RECORDS_WHERE"),
                               {QDir::toNativeSeparators(m_backupDatabasePath),
                                QDir::toNativeSeparators(m_keptCorruptedPath)}})};
}

void CVantaDB::setProject(const QString &folder, const QString &name)
{
    m_projectFolder = QDir::fromNativeSeparators(folder);
    m_projectFolder.replace(u'\\', u'/');
    if (!m_projectFolder.isEmpty() && !m_projectFolder.endsWith(u'/'))
        m_projectFolder += u'/';
    m_projectName = name;
}

QString CVantaDB::tableNameFor(const QString &projectName)
{
    QString name;
    for (const QChar c : projectName + kTableSuffix) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || (u >= 0xAC00 && u <= 0xD7A3))
            name += c;
    }
    return name;
}

QString CVantaDB::linkedGeneratedFolder() const
{
    if (m_projectFolder.isEmpty())
        return QString();
    for (const QString &name : {kImageTmpFolder, kBackupFolder, QStringLiteral("Preview/"), QStringLiteral("PrintLog/"),
                                QStringLiteral("CaptureFiles/")}) {
        const QString path = m_projectFolder + name.chopped(1);
        if (QFileInfo(path).isSymLink())
            return path;
    }
    return QString();
}

QString CVantaDB::unwritableGeneratedFolder(const QString &projectFolder)
{
    const QString folder = projectFolder.endsWith(u'/') ? projectFolder : projectFolder + u'/';
    for (const QString &name : {kBackupFolder, kImageTmpFolder}) {
        const QString path = folder + name.chopped(1);
        if (QFileInfo(path).isDir() && !NoLinkFile::mayWriteIn(path))
            return path;
    }
    return QString();
}

void CVantaDB::SetProjectPaths()
{
    const QString &folder = m_projectFolder;
    const QString &name = m_projectName;
    m_projectFileName = name + kProjectSuffix;
    m_vdz_path = folder + name + kDesignSuffix;
    m_projectFilePath = folder + m_projectFileName;
    m_databaseFileName = name + kDatabaseSuffix;
    m_databasePath = folder + m_databaseFileName;
    m_tableName = tableNameFor(name);
    m_backupFolder = folder + kBackupFolder;
    m_backupProjectFilePath = m_backupFolder + name + kProjectSuffix;
    m_backupDesignPath = m_backupFolder + name + kDesignSuffix;
    m_backupDatabasePath = m_backupFolder + name + kDatabaseSuffix;
    // A folder with a generated folder that is a link is not opened: nothing of ours is
    // left beside it.
    if (!folder.isEmpty() && linkedGeneratedFolder().isEmpty())
        NoLinkFile::makeFolders(folder, folder + kImageTmpFolder);
    m_record_begin_index = 0;
    m_record_end_index = kWindowSize;
}

QString CVantaDB::capturePluginName() const
{
    return m_neighbours ? m_neighbours->capturePluginName() : m_capturePluginName;
}

void CVantaDB::setCapturePluginName(const QString &name)
{
    if (m_neighbours)
        m_neighbours->setCapturePluginName(name);
    else
        m_capturePluginName = name;
}

ProjectFileKeys CVantaDB::readProjectKeys()
{
    IniFile file(m_projectFilePath);
    const ProjectFileKeys keys = ProjectFile::readKeys(file);
    m_uid = keys.uid;
    if (QFileInfo::exists(m_databasePath))
        m_databaseKind = 2;
    else if (QFileInfo::exists(m_projectFolder + m_projectName + kAccessDatabaseSuffix))
        m_databaseKind = 1;
    else
        m_databaseKind = 2;
    m_pwd = keys.pwd;
    if (m_pwd.isEmpty()) {
        m_pwd = kFalse;
        writeProjectFile([&](IniFile &own) { return own.writeString(kSectionDb, kKeyPwd, m_pwd); });
    }
    m_vdzFields = keys.vdzFields;
    m_tblFields = keys.tblFields;
    m_colWidths = keys.colWidths;
    m_printMarkFieldName = keys.printMarkName;
    m_printInfoFieldName = keys.printInfoName;
    QString capture = keys.captureName;
    if (capture.isEmpty()) {
        capture = kDefaultCapturePlugin;
        writeProjectFile([&](IniFile &own) { return own.writeString(kSectionCamsnap, kKeyCaptureName, capture); });
    }
    setCapturePluginName(capture);
    return keys;
}

bool CVantaDB::OpenProjectFile(const QString &path, int projectFlag, int *errorFlag,
                               const std::function<bool()> &accepted)
{
    const auto fail = [errorFlag](const QString &messageKey, const QStringList &arguments = {}) {
        Prompts::show(PromptKind::Error, messageKey, arguments);
        if (errorFlag)
            *errorFlag = 1;
        return false;
    };
    const auto backupFailed = [errorFlag](const Status &reason) {
        Prompts::showFailure(PromptKind::Error, kMsgBackupFailed, reason);
        if (errorFlag)
            *errorFlag = 1;
        return false;
    };
    if (errorFlag)
        *errorFlag = 0;
    Utils::WriteLog(u"CVantaDB::OpenProjectFile", u"%s (project %d)", path, projectFlag);

    if (projectFlag == 0) {
        m_projectKind = 1;
        if (const Status backedUp = BackupVDZFile(); !backedUp)
            return backupFailed(backedUp);
        return true;
    }
    m_projectKind = 2;
    // A file the profile reader cannot take would read as empty and be written over.
    if (const Status readable = ProjectFile::checkReadable(m_projectFilePath); !readable) {
        Utils::WriteLog(u"CVantaDB::OpenProjectFile", u"%s", readable.message());
        return fail(kMsgProjectFileFailed, {m_projectFilePath});
    }

    // What a save or a restore killed before its renames left beside the working files:
    // whole copies of the card database among them.
    for (const ProjectFileKind kind : {ProjectFileKind::Design, ProjectFileKind::ProjectFile, ProjectFileKind::Database})
        NoLinkFile::removeLeftTemporaries(m_projectFolder, workingPath(kind));
    // The lists beside the project leave theirs too: they name printed cards. The cards
    // list's in its turn: a run of this project still printing may be writing it.
    offGuiThread([&] {
        NoLinkFile::removeLeftTemporaries(m_projectFolder, pendingMarksPath());
        std::lock_guard turn(HandedCardsFile::turn());
        NoLinkFile::removeLeftTemporaries(m_projectFolder, handedCardsPath());
    });
    std::optional<PendingMarksFile::Content> pending = readPendingMarks();
    if (!takeOwnPendingMarks(pending)) {
        if (errorFlag)
            *errorFlag = 1;
        return false;
    }
    bool discardFinished = false;
    if (pending) {
        m_printedSinceBackup = std::move(pending->printed);
        m_marksPending = true;
        if (pending->stage == PendingMarksFile::Stage::Restoring) {
            // The working files may be a mix of the session and the Backup copies: the
            // discard the operator chose is finished before anything is compared or
            // copied into Backup.
            Utils::WriteLogForced(u"CVantaDB::OpenProjectFile", u"A DISCARD WAS CUT SHORT: FINISHING IT");
            if (const Status restored = restoreProjectFiles(); !restored) {
                Prompts::show(PromptKind::Error, kMsgDiscardNotFinishedAtOpen,
                              {restored.message(), QDir::toNativeSeparators(pendingMarksPath())});
                if (errorFlag)
                    *errorFlag = 1;
                return false;
            }
            discardFinished = true;
        }
    }

    const ProjectFileKeys keys = readProjectKeys();
    if (discardFinished) {
        // The working files are the Backup copies again: nothing to choose.
        m_backupState = 0;
    } else if (keys.backup == kTrue) {
        m_backupState = 1;
    } else if (pending && pending->stage == PendingMarksFile::Stage::MarksWaiting && !IsVDZChanged() && !IsDBChanged()) {
        // A close that kept the list of marks not set: the design and the cards are the
        // Backup copies, only the project file still says it was in use.
        m_backupState = 0;
        Utils::WriteLogForced(u"CVantaDB::OpenProjectFile", u"MARKS KEPT AT THE LAST CLOSE: THE WORKING FILES ARE THE BACKUP COPIES");
    } else {
        m_backupState = 0;
        if (IsVDZChanged() || IsVDQChanged() || IsDBChanged()) {
            Prompts::show(PromptKind::Info, kMsgUncleanEnd);
            m_projectFileRestored = false;
            if (m_backupChooser)
                m_backupChooser();
            else
                Utils::WriteLog(u"CVantaDB::OpenProjectFile", u"NO BACKUP DIALOG: CURRENT FILES KEPT");
            tellMarksThroughRestore();
            // The operator took the backup project file: its values are the project's.
            if (m_projectFileRestored)
                readProjectKeys();
        }
    }
    // A refusal that reading can tell comes before the Backup copies and the project file
    // are written: the last good copies stay as they were.
    if (accepted && !accepted()) {
        if (errorFlag)
            *errorFlag = 1;
        return false;
    }
    if (m_neighbours)
        m_neighbours->readPluginProfile(1, true);

    // The marks of cards printed before a discard, and of the cards a printer had when the
    // program ended, set on whichever card database was chosen and before the Backup copy
    // is made so that it holds them.
    if ((m_marksPending || QFileInfo::exists(handedCardsPath())) && !m_cardDatabase->isOpen()
        && QFileInfo::exists(m_databasePath))
        m_cardDatabase->Open(m_databasePath, m_tableName);
    std::optional<Result<PrintedSinceBackup::MarkReport>> marked;
    if (m_marksPending)
        marked = markPrintedSinceBackup();
    markCardsLeftAtPrinter();
    const quint64 printedBefore = m_printedSinceBackup.position();
    // The record grid's keys are read while the Backup copy is made or compared (the
    // file's pages are read for it all the same), not after it: the read ends before
    // anything writes the card database again.
    prefetchKeys();
    // The card database is checked beside the digests, before its Backup copy would be
    // replaced: a damaged file never goes over the last good copy.
    std::optional<std::future<SQLiteWrapper::FileCheck>> sound;
    m_damageAtOpen.clear();
    if (QFileInfo::exists(m_databasePath))
        sound = std::async(std::launch::async, [path = m_databasePath] {
            SQLiteWrapper::FileCheck check = checkDatabase(path);
            // Sound again (rebuilt, or replaced by hand): damage found later is told anew.
            if (check.sound)
                ToldAtOpen::forget(ToldAtOpen::Subject::DamageWithoutGoodCopy, path);
            return check;
        });
    // Its answer is waited for with the window served.
    const auto databaseSound = [&] {
        if (sound && sound->valid()) {
            SQLiteWrapper::FileCheck checked;
            offGuiThread([&] { checked = sound->get(); });
            m_backupKeptAtOpen = !checked.sound;
            if (!checked.sound)
                m_damageAtOpen = checked.answer;
        }
        return !m_backupKeptAtOpen;
    };
    const Status backedUp = BackupProjectFiles(databaseSound);
    databaseSound();
    m_keyPrefetch.settle();
    if (!backedUp) {
        m_keyPrefetch.drop();
        return backupFailed(backedUp);
    }
    // The Backup copy holds every printed mark recorded before it was made; one kept as
    // it was holds none of them.
    if (!m_backupKeptAtOpen)
        backupCopyMade(printedBefore);
    m_backupState = 0;
    if (!SaveProjectFile())
        return fail(kMsgProjectFileFailed, {m_projectFilePath});
    if (marked && *marked && !m_backupKeptAtOpen)
        dropPendingMarks();
    StoreProjectFolder();
    if (marked)
        tellPendingMarksAtOpen(*marked, discardFinished);
    return true;
}

void CVantaDB::tellPendingMarksAtOpen(const Result<PrintedSinceBackup::MarkReport> &marked, bool discardFinished)
{
    // Without marks the cards are named: the operator can mark them by hand.
    const QStringList notSet = marked ? QStringList()
                                      : QStringList{marked.status().message()} + pendingCardLines();
    if (discardFinished) {
        const QStringList lines =
            marked ? markReportLines(*marked)
                   : QStringList{QString(), Utils::PromptText({PromptKind::Error, kMsgPendingMarksNotSetAtOpen, notSet})};
        Prompts::show(marked ? PromptKind::Info : PromptKind::Error, kMsgDiscardFinishedAtOpen, lines);
    } else if (!marked) {
        Prompts::show(PromptKind::Error, kMsgPendingMarksNotSetAtOpen, notSet);
    } else if (!marked->marked.isEmpty() || !marked->notMarked.isEmpty()) {
        Prompts::show(PromptKind::Info, kMsgPendingMarksSetAtOpen, markReportLines(*marked));
    } else if (!marked->notMatching.isEmpty()) {
        // No mark was set: the cards of other records are named all the same.
        Prompts::show(PromptKind::Error, kMsgCardsAtPrinterNotMatching,
                      {cardLines("DISCARD_NOT_MARKED_LINE", marked->notMatching).join(u'\n')});
    }
}

bool CVantaDB::SaveProjectFile()
{
    // The whole file is read, changed in memory and replaced in one rename: a save cut
    // short leaves the old file or the new one, never the binding lists of two saves.
    IniFile file(m_projectFilePath);
    bool ok = file.hold();
    const auto write = [&](const QString &section, const QString &key, const QString &value) {
        ok = file.writeString(section, key, value) && ok;
    };
    write(kSectionVdz, kKeyVdzName, m_projectName + kDesignSuffix);
    write(kSectionDb, kKeyUid, m_uid);
    write(kSectionDb, kKeyDbPath, m_databasePath);
    write(kSectionDb, kKeyDbName, m_databaseFileName);
    write(kSectionDb, kKeyTableName, m_tableName);
    write(kSectionDb, kKeyPwd, m_passwordFlag ? kTrue : kFalse);
    write(kSectionBind, kKeyVdzFields, m_vdzFields);
    write(kSectionBind, kKeyTblFields, m_tblFields);
    write(kSectionBind, kKeyColWidths, m_colWidths);
    write(kSectionPrint, kKeyPrtMarkName, m_printMarkFieldName);
    write(kSectionPrint, kKeyPrtInfoWrite, m_printInfoFieldName);
    QString capture = capturePluginName();
    if (capture.isEmpty()) {
        capture = kDefaultCapturePlugin;
        setCapturePluginName(capture);
    }
    write(kSectionCamsnap, kKeyCaptureName, capture);
    write(kSectionBackup, kKeyBackup, m_backupState == 1 ? kTrue : kFalse);
    if (m_neighbours)
        m_neighbours->writeDefaultProfile(file);
    if (!ok) {
        file.release();
        return false;
    }
    // The replace syncs the file and its folder, which a busy disk can make long: the
    // window keeps painting meanwhile.
    bool committed = false;
    offGuiThread([&] { committed = file.commit(m_projectFolder); });
    return committed;
}

bool CVantaDB::SetDefaultTableName()
{
    m_tableName = tableNameFor(m_projectName);
    return writeProjectFile([&](IniFile &own) { return own.writeString(kSectionDb, kKeyTableName, m_tableName); });
}

bool CVantaDB::writeProjectFile(const std::function<bool(IniFile &file)> &write)
{
    bool written = false;
    offGuiThread([&] {
        IniFile file(m_projectFilePath);
        written = write(file);
    });
    return written;
}

bool CVantaDB::CopyBindingFromProject(const QString &otherProjectFile)
{
    const IniFile other(otherProjectFile);
    m_pwd = other.getString(kSectionDb, kKeyPwd, QString(), kLongValue);
    const std::pair<const QString *, QString *> lists[] = {
        {&kKeyVdzFields, &m_vdzFields}, {&kKeyTblFields, &m_tblFields}, {&kKeyColWidths, &m_colWidths}};
    for (const auto &[key, member] : lists)
        *member = other.getString(kSectionBind, *key, QString(), kWholeValue);
    return writeProjectFile([&](IniFile &own) {
        bool ok = own.writeString(kSectionDb, kKeyPwd, m_pwd);
        for (const auto &[key, member] : lists)
            ok = own.writeString(kSectionBind, *key, *member) && ok;
        return ok;
    });
}

bool CVantaDB::ClearProject()
{
    for (QString *text : {&m_projectName, &m_projectFileName, &m_projectFolder, &m_vdz_path, &m_projectFilePath,
                          &m_databaseFileName, &m_databasePath, &m_tableName, &m_backupFolder, &m_backupDesignPath,
                          &m_backupProjectFilePath, &m_backupDatabasePath, &m_uid, &m_printMarkFieldName,
                          &m_printInfoFieldName, &m_documentPrinterName, &m_lastConcatenation})
        text->clear();
    m_databaseKind = 0;
    m_lastSequence = SeqFormula();
    m_runningSequenceCount = 0;
    m_printFilter = 0;
    m_magneticEncoding = m_icBySystemPlugin = m_rfBySystemPlugin = m_icByUserPlugin = m_rfByUserPlugin = 0;
    m_passwordFlag = 0;
    m_backupState = 0;
    m_projectKind = 0;
    m_backupKeptAtOpen = false;
    m_keptCorruptedPath.clear();
    m_damageAtOpen.clear();
    m_printedSinceBackup.clear();
    m_marksPending = false;
    m_cardStates = std::make_shared<CardStates>();
    m_restoreMarksBox.reset();
    m_keyPrefetch.drop();
    stopReaders();
    m_cardDatabase->Close();
    forgetRecords();
    if (m_neighbours)
        m_neighbours->removeAllPrintDlg();
    m_designFields.clear();
    m_previousDesignFields.clear();
    m_bindings.clear();
    m_tableFields.clear();
    m_pwd.clear();
    m_vdzFields.clear();
    m_tblFields.clear();
    m_colWidths.clear();
    for (QImage &preview : m_previews)
        preview = QImage();
    m_cardDatabase->Close();
    if (!m_neighbours)
        return true;
    m_neighbours->clearRecordGrid();
    return m_neighbours->refreshFieldPane();
}

bool CVantaDB::StoreProjectFolder()
{
    const QString keyPath = Utils::GetResString(kRegistryKeyTextId);
    if (keyPath.isEmpty())
        return false;
    // The profile syncs its file to disk.
    bool stored = false;
    offGuiThread([&] { stored = RegistryStore::writeString(keyPath + kConfigSubkey, kVdqPathValue, m_projectFolder); });
    return stored;
}

bool CVantaDB::ParseSEQ(const QString &text)
{
    m_lastSequence = SeqFormula();
    const auto formula = SeqFormulas::parse(text);
    if (!formula)
        return false;
    m_lastSequence = *formula;
    return true;
}

QString CVantaDB::FormatSEQ(const QString &format, int value, int capacity)
{
    return SeqFormulas::format(format, value, capacity);
}

QString CVantaDB::GetSeqPreviewValue(const QString &formula)
{
    return SeqFormulas::previewValue(formula);
}
