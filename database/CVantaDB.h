#pragma once

// The project and card-database manager: the one object (theVantaDB) through which
// every subsystem reaches the open project. It keeps the project's paths, reads and
// writes the vdq project file, keeps the backup copies of the project's three files,
// parses sequence formulas, owns the database connections, keeps the card table in line
// with the design, and serves the record grid: the record query, its order as an index
// snapshot, the window of records and the searches. It is the SQLite wrapper's
// database manager. State that other subsystems share through it is plain data here;
// what the paged record loader reads from its own thread is atomic.

#include "CardStates.h"
#include "KeyPrefetch.h"
#include "DatabaseRecords.h"
#include "DesignFieldSdk.h"
#include "MarksThroughRestore.h"
#include "PendingMarksFile.h"
#include "PrintedSinceBackup.h"
#include "ProjectFile.h"
#include "RecordQuery.h"
#include "RecordWindowData.h"
#include "SeqFormula.h"

#include "foundation/ProjectPaths.h"
#include "foundation/PromptService.h"
#include "foundation/Result.h"
#include "foundation/sqlite/DatabaseManagerHooks.h"
#include "foundation/sqlite/SQLiteWrapper.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class FileDigests;
class IniFile;
namespace ProjectFileCopy {
class PendingCopy;
}
class FormatProgress;
class DatabaseNeighbours;
class DesignFieldSdk;
class DesignState;
class DocDevMode;
class FieldGridView;
class PrintJobRows;
class RecordCellView;
class RecordPositions;
class RecordPreviewHooks;
class RecordShowQueue;
class RecordView;
class RecordThumbnails;
class RecordWindowLoader;

class CVantaDB : public ProjectPaths, public DatabaseManagerHooks
{
public:
    // A record picture of more bytes than this, or of more pixels than
    // Utils::kWorkerPicturePixels, is read, decoded and laid out for the pane on a worker
    // while the window keeps its events (a camera photo); a smaller one at once.
    static constexpr int kPaneWorkerPictureBytes = 1024 * 1024;
    // The three working files of a project, each with a copy in the Backup folder.
    enum class ProjectFileKind { Design, ProjectFile, Database };

    CVantaDB();
    ~CVantaDB() override;
    CVantaDB(const CVantaDB &) = delete;
    CVantaDB &operator=(const CVantaDB &) = delete;

    // Back to the state at construction: connections closed, every member reset,
    // neighbours and the backup chooser kept.
    void reset();
    // The card database closed with nothing left reading it: the key read ahead dropped,
    // the record readers stopped, no statement open. The project stays as it is.
    void closeCardDatabase();
    // The program's end: every connection of the manager closed, its readers stopped.
    void closeConnections();

    // --- neighbours and seams ---
    // Not owned; nullptr: none of the later subsystems is there.
    void setNeighbours(DatabaseNeighbours *neighbours) { m_neighbours = neighbours; }
    DatabaseNeighbours *neighbours() const { return m_neighbours; }
    // Runs the backup dialog modally after an unclean end; the dialog restores the
    // copies the operator picks through restoreFromBackup. Without one the working
    // files are kept.
    void setBackupChooser(std::function<void()> chooser) { m_backupChooser = std::move(chooser); }

    // --- connections ---
    SQLiteWrapper &cardDatabase() { return *m_cardDatabase; }
    // The text database's connection is the one the text tables load through.
    SQLiteWrapper &textDatabase();
    SQLiteWrapper &secondDatabase() { return *m_secondDatabase; }

    // Opens the file on the connection with the table as its current table; the error
    // box "M0033" on failure.
    static bool OpenDatabase(SQLiteWrapper &wrapper, const QString &path, const QString &tableName);
    // The card database at the project's database path with its table name.
    bool OpenDatabase();
    // An open's check of the card database file before it is used: one that is no
    // database at all, cannot be opened or cannot be read is refused with one box naming
    // the file and the reason; true when refused. A missing file (made later) and one
    // SQLite finds corrupt (rebuilt when read) pass. Nothing is written.
    bool refuseUnusableDatabase() const;
    // The Backup copy of the card database is a database holding a table.
    bool backupHoldsCardTable() const;
    // Why the file at the path cannot be used as a card database; empty when it can.
    static QString unusableDatabaseReason(const QString &path);

    // --- project paths and project file ---
    // Stores the folder (a trailing '/' is added) and the name of the project; the
    // caller then derives the paths with SetProjectPaths.
    void setProject(const QString &folder, const QString &name);
    void SetProjectPaths();
    // The first of the folders the program keeps in the project (ImageTmp, Backup,
    // Preview, PrintLog, CaptureFiles) that is a link to another place; empty when none.
    QString linkedGeneratedFolder() const;
    // The first folder the open writes into in the project folder (Backup, ImageTmp) that
    // is there and that this account may not write (another account's, made before the
    // folders were shared); empty when none.
    static QString unwritableGeneratedFolder(const QString &projectFolder);
    // The card table's name for a project name: the name and "_tbl" with every character
    // but A-Z, a-z, '_' and Hangul syllables removed.
    static QString tableNameFor(const QString &projectName);

    // `accepted` judges, by reading alone, whether the project may open at all: it runs once
    // the project file is read and before anything in the project is written (the Backup
    // copies, the project file); false refuses the open (the judge shows its own box).
    bool OpenProjectFile(const QString &path, int projectFlag, int *errorFlag = nullptr,
                         const std::function<bool()> &accepted = {});
    bool SaveProjectFile();
    bool SetDefaultTableName();
    bool CopyBindingFromProject(const QString &otherProjectFile);
    bool ClearProject();
    bool StoreProjectFolder();

    // ProjectPaths
    QString projectFolder() const override { return m_projectFolder; }
    // The list of the project's cards at a printer (".<name>.cards").
    QString handedCardsPath() const;
    int projectKind() const override { return m_projectKind; }

    // --- backup ---
    bool IsVDZChanged();
    bool IsVDQChanged();
    bool IsDBChanged();
    // A card database made in this session (an import into a new project) that holds
    // records and has no Backup copy yet: only a save makes one.
    bool recordsNeverBackedUp();
    bool isChanged(ProjectFileKind kind);
    // The copies are made as one set: each to a temporary in Backup, all renamed into
    // place only when every copy is whole, so Backup holds the old set or the new one
    // (a kill between the renames aside). A failure names the file and the reason.
    // A card database whose check fails (databaseSound false) is not copied: its Backup
    // copy stays as it was.
    Status BackupProjectFiles(const std::function<bool()> &databaseSound = {});
    // Whether the card database file at path is sound enough to replace its Backup copy:
    // SQLite's quick check on a read-only connection of its own answers "ok". Any thread.
    static bool databaseChecksSound(const QString &path);
    // The same check with SQLite's answer, which names the damage found.
    static SQLiteWrapper::FileCheck checkDatabase(const QString &path);
    // The open found the card database damaged and kept its Backup copy: the card table
    // is read through once. A corrupt page there has the database rebuilt (its box names
    // where the records are); damage the records do not meet is told in one box, which
    // says so when the Backup copy is damaged too (told once for the same damage).
    void readThroughDamagedAtOpen();
    Status BackupVDZFile();
    // Gives the card table of the working database the project's name. When the Backup
    // copies were the working files before, they are brought up to date with the new
    // name, so that a restore gives back records under the name the project uses; a
    // copy that fails gives the table its old name back. False when not renamed.
    bool renameCardTable(const QString &existing, const QString &expected);
    QString workingPath(ProjectFileKind kind) const;
    QString backupPath(ProjectFileKind kind) const;
    // Copies the backup copy over the working file (the card database closed meanwhile
    // and reopened after). A failure names the file and the reason.
    Status restoreFromBackup(ProjectFileKind kind);
    // The three Backup copies copied back over the project's files as one set: each
    // written whole to a temporary beside its working file first, then renamed into
    // place, the project file last. Until then the project file says the project did not
    // end cleanly, so a restore cut short anywhere is compared with Backup at the next
    // open; the restored project file says so too until the caller writes it again. The
    // project file's values are read again. A failure names the file and the reason;
    // a failure before the renames leaves every working file as it was.
    Status restoreProjectFiles();
    // Tests: called after each rename of restoreProjectFiles; false stops the restore
    // right there, as a kill would.
    void setRestoreRenameHook(std::function<bool(ProjectFileKind)> hook) { m_restoreRenameHook = std::move(hook); }
    // Tests: the points of a discard besides the renames where a kill may hit it: the
    // list kept in its file before anything changed, the marks set again, the project
    // file written after them; and the Backup copies made anew, before the list of
    // marks not set names them.
    enum class DiscardStep { ListKept, MarksSet, ProjectFileWritten, BackupRefreshed };
    void setDiscardStepHook(std::function<void(DiscardStep)> hook) { m_discardStepHook = std::move(hook); }
    void discardStep(DiscardStep step) const
    {
        if (m_discardStepHook)
            m_discardStepHook(step);
    }
    // The cards printed since the Backup copy of the card database was made (the print
    // results record them); emptied with the project and whenever the copy is made anew.
    PrintedSinceBackup &printedSinceBackup() { return m_printedSinceBackup; }
    // After the Backup copy was copied back over the card database: the records whose
    // cards were printed since get their printed mark again (PrintedSinceBackup's rule),
    // and the program log lists what the report holds. The reason when the card
    // database could not be read or written; the list is kept for the next try.
    Result<PrintedSinceBackup::MarkReport> markPrintedSinceBackup();
    // A re-marking failed (or a discard is under way): the list waits in the pending
    // marks file for the next save or open.
    bool marksPending() const { return m_marksPending; }
    // The file beside the project that keeps the list from a discard's start until its
    // marks are set.
    QString pendingMarksPath() const;
    // At an open: marks as printed each record whose card a printer had when the program
    // ended (or whose mark a run could not write) and names them in one box. A card whose
    // record holds other values is named and never marked; one whose mark is refused
    // stays listed and shows as printed until a later open writes it.
    void markCardsLeftAtPrinter();
    // After the chooser put the Backup copy of the card database in place: the records
    // marked as printed before (read before the copy went over them) and held unmarked
    // with the same values now are marked again; the box naming them, or saying that
    // the marks could not be kept, waits for tellMarksThroughRestore.
    void keepMarksThroughRestore(const Result<MarksThroughRestore::Marked> &printed);
    void tellMarksThroughRestore();
    // The records whose cards came out (or may have) and whose marks could not be written.
    QSet<qint64> heldPrinted() const { return m_cardStates->held(); }
    // What each person's card of the open project is; a fresh owner at each open and
    // close (a job keeps the one of its project). GUI thread.
    const std::shared_ptr<CardStates> &cardStates() const { return m_cardStates; }
    // Writes the list into that file; the reason when it could not be written.
    Status keepPendingMarks(PendingMarksFile::Stage stage);
    // What the list of marks belongs to now: this project, its cards, its Backup set.
    PendingMarksFile::Owner pendingMarksOwner();
    bool backupCopiesPresent() const;
    // A list of another project, card database or Backup set, or of the earlier build,
    // is set aside with its box and forgotten; false when it could not be moved away
    // (the open stops).
    bool takeOwnPendingMarks(std::optional<PendingMarksFile::Content> &pending);
    // The list of marks a discard left, read off the window thread; one that cannot be
    // read is set aside and told, and the open goes on as without it.
    std::optional<PendingMarksFile::Content> readPendingMarks();
    // A list beside the project that could not be read, renamed so that nothing new is
    // written over it, and told in the box of unreadableKey.
    void setAsideUnreadable(const QString &path, const QString &reason, const QString &unreadableKey);
    // The marks are set: the file goes.
    void dropPendingMarks();
    // A Backup copy of the card database was made; the list stood at the position when
    // it started. The cards recorded before are in the copy with their marks and leave
    // the list, unless marks still wait to be set (the copy lacks them then).
    void backupCopyMade(quint64 position);
    // The lines a box shows for a re-marking's report: the records marked on other
    // values and the cards no record carries, each list after an empty line.
    static QStringList markReportLines(const PrintedSinceBackup::MarkReport &report);
    // The lines naming every card of the list, for marks that could not be set.
    QStringList pendingCardLines() const;
    // A line of the text key (%1 the record's key, %2 its values) for each card, the
    // first ones of a long list and how many more.
    static QStringList cardLines(const char *key, const QList<std::pair<qint64, QString>> &cards);
    // "Record <key>" for each record, the first ones of a long list and how many more.
    static QStringList recordLines(const QList<qint64> &keys);

    // --- card table ---
    // The kind code of a card table column: 4 the key, 11 BLOB or no type, 10 any other
    // type (by SQLite's affinity, in any case).
    static short kindOfColumn(const QString &name, const QString &declaredType);
    // Reloads the table field table from the card table's columns.
    bool CheckDBFieldInfo();
    // Creates the card table with the fixed columns and a column per design field named
    // in the '|'-separated list (an image field adds its _CONFIG companion).
    bool CreateCardTable(const QString &fieldList);
    // True when the table exists, or when the database's only user table could be
    // given that name.
    bool CheckTableName(const QString &expected);
    // The same, telling why not: no user table at all (one may be made), a database whose
    // tables cannot be read, or a stray table that could not be given the name.
    enum class TableCheck { Present, NoTable, Unreadable, NotRenamed };
    TableCheck checkTableName(const QString &expected);
    // The card table a database holds: `expected` when present (Present), else its only
    // user table, not renamed (NotRenamed), as the check above finds them.
    static TableCheck findCardTable(SQLiteWrapper &db, const QString &expected, QString &found);
    // Every record is printed and marked by its key (INDEX_): a key held twice, an empty
    // key or one that is not a whole number (a table made elsewhere with INDEX_ as a
    // plain column) would print one person's card for another. The reason, in the
    // operator's language, or empty when every key is a whole number of its own.
    QString cardKeyFault();
    // Brings the binding table and the card table in line with the design fields: drops
    // bindings of fields that left the design, retypes bound columns whose field changed
    // kind, binds a field to its column (names compared also upper-cased) or adds one.
    bool CompareFieldInfo();
    // Re-creates a field column (and its _CONFIG companion) empty, under the new name,
    // as kind 10 or 11.
    bool RetypeColumn(const QString &oldName, const QString &newName, int kind);
    // Replaces a corrupted card database by an empty one with the same columns,
    // keeping the damaged file beside it.
    bool RebuildCorruptedDB();

    // --- record window ---
    // Not owned; nullptr: no record grid to fill.
    void setRecordView(RecordView *view) { m_recordView = view; }
    RecordQueryState recordQueryState() const;
    SqlStatement BuildIndexQuery(const QString &columns) const;
    // How many records the current filter lets through, counted off the GUI thread; 0
    // when the card database is closed or the count fails.
    int FilteredRecordCount();
    // Whether the print filter lets a record through: a current snapshot holding a record
    // answers at once (its records are among those counted), anything else looks for one.
    bool HasFilteredRecords();
    // Whether the print filter lets the record of this key through, or without a key any
    // record: a lookup that stops at the first record found, not a count.
    bool holdsFilteredRecord(std::optional<qint64> key);
    SqlStatement BuildRecordQuery(const QString &columns) const;
    SqlStatement BuildPrintMarkQuery(const QString &columns, int printFilter) const;
    // Every write of records calls it: the index snapshot is read again at its next use.
    void recordsChanged() { ++m_recordGeneration; }
    quint64 recordGeneration() const { return m_recordGeneration.load(); }
    // The record query's order as last read; empty before the first read.
    IndexSnapshot indexSnapshot() const { return m_snapshot; }
    // Reads the snapshot again when the query (filters, sort, language) or the records
    // changed; off the GUI thread, under the wait cursor. False (and an empty snapshot)
    // when the query fails; the GUI thread shows the message.
    bool refreshIndexSnapshot();
    // Starts reading the keys refreshIndexSnapshot will want, beside the open's long file
    // work; the read is waited for before anything writes the card database.
    void prefetchKeys();
    // The snapshot was read for the record query and the records as they are now.
    bool indexSnapshotCurrent() const;
    // The window around a current row for a record count, and the row as it is kept.
    struct Placement
    {
        RecordWindow window;
        int row = 0;
    };
    static Placement placeWindow(int count, int row);
    // Reads records [begin, end) of the snapshot by key, without picture columns, from
    // any thread; never shows a box.
    static RecordWindowData readWindow(SQLiteWrapper &database, const QString &table, const QStringList &columns,
                                       const IndexSnapshot &snapshot, int begin, int end);
    // The columns a window reads: every column but the pictures.
    QStringList windowColumns();
    // Hands a window read to the record grid: the rows of the record query, the
    // window's values and its row colours.
    bool SQLite_ViewRecordSet(const RecordWindowData &window);
    // Places the window around the current row, reads it and fills the record grid.
    bool LoadDBData();
    // The rows of the record window read again where they are: the top row, the current
    // row and the chosen rows stay.
    void readRowsAgain();
    // Paging: the window from a top row, read off the GUI thread and handed to the grid.
    void requestWindow(int topRow);
    // The same for a window wanted by the paging, held to the records there are.
    void requestWindow(const RecordWindow &wanted);
    RecordWindowLoader &loader();
    // Pictures of the grid's image cells, read when a cell shows.
    RecordThumbnails &thumbnails();
    // INDEX_ of a grid row; -1 for a row that is no record row.
    qint64 GetRecordIndex(int row) const;
    // Whether a grid row shows a record: a card table may hold any key, -1 too, so
    // GetRecordIndex's -1 alone does not tell.
    bool HasRecordRow(int row) const;
    // The grid row that shows a record where the query's order puts it; -1 when the
    // filter leaves it out.
    int GetRecordRow(qint64 index) const;

    // --- record writes ---
    // Not owned; nullptr: no grid cells to update, no job to settle, no previews.
    void setRecordCells(RecordCellView *cells) { m_recordCells = cells; }
    RecordCellView *recordCells() const { return m_recordCells; }
    void setPrintJobRows(PrintJobRows *jobs) { m_printJobs = jobs; }
    void setPreviewHooks(RecordPreviewHooks *hooks) { m_previewHooks = hooks; }
    // Adds one record from the table field table's values in one transaction; the
    // key is the largest INDEX_ plus 1. A trace id other than 0 logs every step.
    // The commit runs off the window thread, the window served meanwhile.
    bool SQLite_AddRecordSet(bool mark, quint64 traceId);
    // Adds `count` records as one transaction, all or none: `fillNext` puts each
    // record's values into the table field table before it is taken.
    bool AddRecordSeries(int count, const std::function<void()> &fillNext);
    // INDEX_ of the record SQLite_AddRecordSet or a series added last; -1 before any.
    qint64 lastAddedIndex() const { return m_lastAddedIndex; }
    // Whether an operator's record write runs on a worker now: its statements, and a
    // commit a slow disk keeps, hold the card connection until it ends.
    bool operatorWriteUnderWay() const { return m_operatorWriting.load(); }
    // Writes the table field table's values into the record of the grid row, all
    // columns and pictures or none, committed off the window thread: 1 on success, else 0. A card of the record waiting
    // or at a printer prints the values it was sent with, and a box says so.
    int ModifyRecordSet(int row, bool mark);
    // Writes one cell edited in the record grid (field columns from 3); told as above.
    bool EditRecordCell(int row, int column, const QString &value);
    // After the operator's confirmation, committed off the window thread: 1 when the
    // selected records were deleted.
    int DeleteSelectedRecords();
    // Sets (1) or clears (0) the printed mark of the selected records.
    int MarkSelectedRecords(int mark);
    // Marks the records of the pairs (INDEX_, grid row) and settles their print jobs;
    // the grid rows from 2 are walked for scanCount steps.
    int ApplyPrintMarks(int scanCount, const QList<qint64> &keys, const QList<int> &rows, int mark);
    int SaveSelectedPreviews();
    // The record buffer as one empty record with every column of the card table.
    bool LoadDBColumns();
    // EAN barcode fields: 0 when the value at the table field position was cut (Trim)
    // or is longer than an EAN-13 takes (Check); 1 otherwise.
    int TrimBarcodeValue(int position);
    int CheckBarcodeValue(int position);
    // The selected records as (INDEX_, grid row) pairs: every record of the query when
    // every record row is selected; "M0050" and false when none is selected.
    bool selectedRecords(QList<qint64> &keys, QList<int> &rows);

    // --- design fields and bindings ---
    // A record's show on its worker lays the record out in the library: it ends first.
    void setDesignFieldSdk(DesignFieldSdk *sdk)
    {
        stopRecordShows();
        m_fieldSdk = sdk;
    }
    DesignFieldSdk *designFieldSdk() const { return m_fieldSdk; }
    // The library the document printer needs.
    bool usesVanta60();
    // Reloads the design in the printer library and rereads its fields.
    bool CheckVDZFieldInfo();
    bool LoadBindingInfo();
    bool SaveBindingInfo();
    bool RenameBindingField(const QString &oldName, const QString &newName);
    // Drops the column bound to the design field and its picture settings companion in
    // one transaction, then its binding; false (table and bindings as they were) when a
    // drop fails. A field bound to nothing drops nothing and succeeds.
    bool DropFieldColumns(const QString &designField);
    bool RebuildBindingTable();
    // Drops the bindings from the first empty one on; the record grid is cleared unless
    // the caller reads the records into it again at once.
    bool TrimBindingTable(bool clearRecordGrid = true);
    bool ShowBindingInGrid();
    // Rereads design fields and table, brings them in line, saves the binding and
    // refreshes the grid; "M0034" or "M0109" and false on failure.
    bool RefreshFieldInfo(int *failure = nullptr);
    // Saves the design file; the design view installs it (the field manager's rename).
    void setDesignSaver(std::function<bool()> saver) { m_designSaver = std::move(saver); }

    // --- magnetic settings ---
    // The print setup's view of the driver: its device type and its private settings
    // block (the model family's block, as the spooler keeps it).
    struct MagPrintSetup
    {
        int deviceType = 0;
        std::span<std::uint8_t> driverBlock;
    };
    // Stores the design's track switches, option bytes and coding values in its printer
    // settings record (changed in place: the caller hands it to the device manager),
    // lists every track's bound fields and sets the magnetic encoding switch.
    void SetMagSettingsToDocDev(DesignState &design, DocDevMode &record);
    // Takes the magnetic settings of the record into the design; the record gets the
    // defaults where the device keeps no coding values, and the encoding mask.
    void GetMagSettingsFromDocDev(DesignState &design, DocDevMode &record);
    // Lists copies of the fields bound to the track's cell groups, each once in a row;
    // returns how many.
    int CollectTrackFields(DesignState &design, int trackNumber);
    // Writes the enabled tracks whose first cell is bound to no field into the driver
    // block, by its device type; device types without a magnetic part are left alone.
    void SetStaticMagTracks(DesignState &design, const MagPrintSetup &setup);

    // A name a design field or table column may take: no tab or line break, no printable
    // ASCII but letters, digits, space, ':', ';' and '_', and none of the fixed column
    // names in any case. The empty name passes (callers test it themselves).
    static bool IsValidFieldName(const QString &name);

    // --- record preview ---
    // Writes a preview page as a 24-bit BMP file of the card's size (1012 x 636, or
    // 636 x 1012 for a page higher than wide), replacing the file; the larger card
    // format leaves out the page's 14-pixel border. True when the whole file was written.
    bool SaveBitmap(const QString &path, const QImage &bitmap, bool largeCardBorder = false);
    // The page stretched onto a white card-sized picture.
    static QImage previewCardPicture(const QImage &page, bool largeCardBorder);
    // Sets the record's values (no index: an empty record) into the printer
    // library's copy of the design, pictures with their image settings, and reloads the
    // preview pages of the card on the preview tab; 0 when an image field's element
    // could not be read (the document is closed then).
    int ApplyRecordToDesign(int row, std::optional<qint64> index);
    // The database pane's field grid (not owned); nullptr: no pane to fill.
    void setFieldGrid(FieldGridView *grid) { m_fieldGrid = grid; }
    FieldGridView *fieldGrid() const { return m_fieldGrid; }
    // Shows the record of a grid row in the pane's field grid and on the previews,
    // selecting its row when asked (1); row 1, a row past the last record or one
    // without a record clears the pane and the previews instead (0).
    // The record shows in two steps: at once the values the record grid holds for it,
    // then its values, photos and card when a worker has read them (ShowRecordInPane
    // returns before). A record the print filter no longer lets through is cleared then.
    int ShowRecordInPane(int row, bool select);
    // Whether no record's show is on its way.
    bool showsIdle() const;
    // Stops a record's show running on its worker and waits for it, events not served:
    // before the printer libraries it renders with are let go.
    void stopRecordShows();
    // Tests: called on the worker before a record's photos are read and decoded for the
    // pane, with the record's INDEX_.
    void setRecordPhotoHook(std::function<void(qint64)> hook) { m_recordPhotoHook = std::move(hook); }
    // Empties the pane's field grid: white rows without text or picture.
    int ClearFieldGrid();
    // Leaves no record-grid row selected (a finished print run's rows are not chosen again).
    void ClearRecordSelection();
    // Forgets the preview pages, blanks both panes and shows the empty record.
    int ResetPreview();
    // The image field whose element lies under the screen point in the front (0) or back
    // (1) preview pane with that screen rectangle; empty when none does.
    QString FindImageFieldAt(int pane, const QRect &paneRect, int x, int y);
    // Renders each record (INDEX_ with its grid row) and saves its preview pages as
    // "Preview/index_<row - 1>_<side>.bmp", showing the progress window when one is
    // installed; 1 when every page was written. largeCardBorder: the pages are of the
    // larger card, whose 14-pixel border the saved pictures leave out.
    int SavePreviewBitmaps(const QList<qint64> &keys, const QList<int> &rows, bool largeCardBorder = false);
    // The "Save Preview.." progress window (not owned); none shows without it.
    void setPreviewSaveProgress(FormatProgress *progress) { m_previewSaveProgress = progress; }
    // A name made one file-name component: anything but letters, digits, '_' and '-'
    // becomes '_'.
    static QString safeFileNamePart(const QString &name);
    int m_previewCard = 0; // the preview tab's card: 0 card 1, 1 card 2
    // Loads the preview tab card's two pages from the printer library into the panes.
    void LoadPreviewPages();

    // --- record lookup and search ---
    QString GetRecordValue(const QString &column, qint64 index);
    // The same read through the given connection (a reader of its own, on any thread).
    static QString recordValue(SQLiteWrapper &cards, const QString &column, qint64 index, const QString &table);
    // True when the record's picture column holds bytes.
    bool RecordHasPicture(const QString &column, qint64 index);
    QString GetFieldValue(const QString &field, int kind, int row, qint64 index);
    bool SearchRecordText(const QString &text, QStringList &hits);
    bool GoToRecord(int number);
    bool SearchPrintMark(int printed, QStringList &hits);

    // DatabaseManagerHooks
    SqlStatement buildRecordQuery(const QString &columns) override { return BuildRecordQuery(columns); }
    RecordWindow recordWindow() override { return {m_record_begin_index.load(), m_record_end_index.load()}; }
    void setRecordWindow(const RecordWindow &window) override;
    bool isLoadAborted() override { return m_loadAbort.load(); }
    void loadAborted() override;
    QList<TableColumnEntry> tableColumnList() override;
    bool rebuildCorruptedDatabase() override { return RebuildCorruptedDB(); }
    QStringList rebuiltLines() override;

    // --- sequence formulas ---
    // True for a valid formula, which then is the last parsed one; cleared otherwise.
    bool ParseSEQ(const QString &text);
    static QString FormatSEQ(const QString &format, int value, int capacity = 1024);
    static QString GetSeqPreviewValue(const QString &formula);

    // --- state shared with the other subsystems ---
    int m_activeRibbonTab = 0;
    QList<int> m_selectedRows;
    int m_currentRow = 0;
    // Counts the field grid's fills: a fill whose pictures come after a newer one is dropped.
    quint64 m_fieldGridFills = 0;
    // A record's values are being applied to the printer library's document on a worker.
    bool m_applyingRecord = false;
    // A picture of the record in one of the columns is larger (in pixels or bytes) than
    // the pane reads at once.
    bool holdsLargePicture(std::optional<qint64> index, const QStringList &columns);
    std::atomic<int> m_record_begin_index{0};
    std::atomic<int> m_record_end_index{0};
    std::atomic<int> m_previousBeginIndex{0};
    std::atomic<int> m_previousEndIndex{0};
    std::atomic<bool> m_loadAbort{false};
    std::atomic<bool> m_loading{false};
    int m_databaseKind = 0; // 2 SQLite card database, 1 Access database file
    int m_printFilter = 0;  // 0 all, 1 printed, 2 not printed
    QList<UserFilterTerm> m_userFilter;
    int m_sortColumn = 0;
    int m_sortOrder = 0;
    int m_pageState = 0;
    int m_pageHeight = 0; // the record grid page's client height
    int m_fieldGridWidth = 0; // the field grid's column width in grid units
    int m_uiLanguage = 0;
    SeqFormula m_lastSequence;
    int m_runningSequenceCount = 0;
    int m_documentDeviceType = 0;
    int m_magneticEncoding = 0;
    // The card type a template project was made for (1-4, 0 none) and the encoding
    // kinds it was made with.
    int m_cardType = 0;
    int m_magneticKind = 0;
    int m_contactKind = 0;
    int m_contactlessKind = 0;
    int m_icBySystemPlugin = 0;
    int m_rfBySystemPlugin = 0;
    int m_icByUserPlugin = 0;
    int m_rfByUserPlugin = 0;
    int m_passwordFlag = 0; // never set: PWD is always written "FALSE"
    int m_imageSettingsFlag = 0;
    int m_modified = 0;
    int m_backupState = 0; // [BACKUP] Backup: 1 "TRUE", 0 "FALSE"

    QString m_uid;
    QString m_printMarkFieldName;
    QString m_printInfoFieldName;
    QString m_projectName;
    QString m_projectFileName;
    QString m_projectFolder; // ends with '/'
    QString m_vdz_path;
    QString m_projectFilePath;
    QString m_databaseFileName;
    QString m_databasePath;
    QString m_tableName;
    QString m_backupFolder;
    QString m_backupDesignPath;
    QString m_backupProjectFilePath;
    QString m_backupDatabasePath;

    QString m_recordFilterText;
    QString m_pwd;
    QString m_vdzFields;
    QString m_tblFields;
    QString m_colWidths;
    QString m_documentPrinterName;
    QString m_programFolder;
    QString m_lastFormula; // built by the sequence dialog
    QString m_lastConcatenation;

    QList<SequenceEntry> m_sequences;
    QList<DesignFieldEntry> m_designFields;
    QList<DesignFieldEntry> m_previousDesignFields;
    // The library's unit record of every design field, in the same order.
    QList<SdkImageUnit> m_designUnits;
    QList<TableFieldEntry> m_tableFields;
    QList<BindingEntry> m_bindings;
    QImage m_previews[4]; // card 1 front, card 1 back, card 2 front, card 2 back

    QString m_laserState;
    QString m_printState;

    // Runs the write in one transaction: committed when it returns true, else rolled
    // back; "M0123" unless the wrapper already reported the failing statement. Record
    // writes inside it join it, so a series of them is kept whole or not at all.
    bool inTransaction(const std::function<bool()> &write);
    // The same, its statements run by a worker while the window keeps painting: a commit
    // waits for the disk, and a disk another program keeps busy holds one for seconds.
    // The write touches no widget.
    bool inTransactionOffGuiThread(const std::function<bool()> &write);

private:
    // A record of the table field table made ready on the window thread for its insert.
    struct AddedRecord;
    AddedRecord prepareAddedRecord(bool mark, quint64 traceId, int row);
    // Inserts the records in one transaction off the window thread, each given the largest
    // key plus 1; once committed, shown in the grid rows they were made ready for.
    bool addRecords(QList<AddedRecord> &records, quint64 traceId);
    // The window's rows read and shown, the selection kept.
    void showWindowAt(const RecordWindow &window);
    // True when no record of the keys has a card waiting, at a printer or come out with
    // its mark not yet written; else one box names those cards for a delete refused.
    bool noCardInRun(const QList<qint64> &keys);
    // The record's values changed: a card of it sent to a printer that carries other
    // values than the record holds now is told to go on with the values it was sent
    // with, in a box.
    void tellEditOfCardSent(qint64 key);
    // The table column each design field is bound to.
    QHash<QString, QString> columnOfField() const;
    // The operator's records written as inTransaction (off the GUI thread when asked)
    // writes them; a refusal of the card database is told in a box of the text key that
    // names every record (the write is whole or nothing, so none changed) and the reason.
    // A write that failed before the database refused it has told its own reason.
    // afterCommit runs once the write is committed, still in the writer's turn.
    bool writeOperatorRecords(const char *refusedKey, const QList<qint64> &keys, bool offGui,
                              const std::function<bool()> &write, const std::function<void()> &afterCommit = {});
    // The transaction itself, on whichever thread calls it (the readers already stopped);
    // afterCommit runs once it is committed, before the writer's turn is let go: no mark
    // of a print result is committed between.
    bool committed(const std::function<bool()> &write, const std::function<void()> &afterCommit = {});
    // Long work asked for on the GUI thread run by a worker instead, the busy state on
    // meanwhile; the window keeps painting and the operator's input waits.
    static void offGuiThread(const std::function<void()> &work);
    // Changes the project file off the GUI thread (its write waits for the disk), at once;
    // what the write returned.
    bool writeProjectFile(const std::function<bool(IniFile &file)> &write);
    void resetState();
    // Runs a long read of the card database off the GUI thread, under the wait cursor.
    void readOffGuiThread(const std::function<void()> &read);
    // The record grid's field columns from the binding table; the ribbon's state for an
    // open card database when they are laid out anew.
    void layOutRecordGrid();
    // The magnetic encoding switch from the record; for a VANTA-60 the record's
    // encoding module mask from every encoding switch.
    void applyEncodingSwitches(DocDevMode &record);
    // Drops the index snapshot and what was built from it.
    void forgetRecords();
    ProjectFileKeys readProjectKeys();
    // After an open set (or could not set) the marks the pending marks file held: what
    // was done, in one box; a finished discard says so too.
    void tellPendingMarksAtOpen(const Result<PrintedSinceBackup::MarkReport> &marked, bool discardFinished);
    QString capturePluginName() const;
    void setCapturePluginName(const QString &name);
    // Runs the action with the card database closed under the DB mutex and reopens it
    // afterwards when the working database exists; the reopen's failure box is shown
    // after the mutex is released. AsBefore reopens it only when it was open: a read or
    // copy of a card database the operator closed leaves it closed.
    enum class AfterClose { Reopen, AsBefore };
    bool withCardDatabaseClosed(const std::function<bool()> &action, AfterClose after = AfterClose::Reopen);
    // The backup set: each copy written whole to a temporary beside its backup path
    // (the database with its connection closed), then all renamed into place together.
    using PendingCopies = std::vector<std::unique_ptr<ProjectFileCopy::PendingCopy>>;
    Status copyToTemporary(ProjectFileKind kind, PendingCopies &copies);
    Status commitCopies(PendingCopies &copies);
    // The temporaries of the backup copies a killed save left in Backup.
    void removeLeftTemporaries(std::span<const ProjectFileKind> kinds);
    // Adds the column(s) of a design field and their record-buffer columns.
    bool addFieldColumns(const QString &name, short kind);
    // A free name for a damaged database: "<project>_corrupted.db", else numbered.
    QString keptCorruptedPath() const;

    std::unique_ptr<SQLiteWrapper> m_cardDatabase;
    std::unique_ptr<SQLiteWrapper> m_secondDatabase;
    DatabaseNeighbours *m_neighbours = nullptr;
    std::function<void()> m_backupChooser;
    std::function<bool(ProjectFileKind)> m_restoreRenameHook;
    std::function<void(DiscardStep)> m_discardStepHook;
    bool m_marksPending = false;
    QString m_capturePluginName; // kept while no plug-in manager is there
    int m_projectKind = 0;
    bool m_projectFileRestored = false;
    // The open found the card database damaged and left its Backup copy as it was.
    bool m_backupKeptAtOpen = false;
    // SQLite's answer naming the damage the open's check found; empty when none.
    QString m_damageAtOpen;
    // Where the last rebuild put the damaged file.
    QString m_keptCorruptedPath;

    RecordView *m_recordView = nullptr;
    FieldGridView *m_fieldGrid = nullptr;
    // The field grid rows of a record: names and values of the bindings (and, with the
    // table's names, the fixed and settings columns). The values are the ones the record
    // grid holds on the record's row; the value rows to read (grid row, column) come back,
    // the picture rows unfilled.
    struct FieldGridFill
    {
        quint64 number = 0;
        QList<std::pair<int, QString>> texts, pictures;
    };
    FieldGridFill fillFieldGrid(int recordRow, qint64 index);
    // The values and pictures read for a fill set into its rows, unless a newer fill came since.
    void setFieldValues(const FieldGridFill &fill, const QStringList &texts, const QList<QImage> &pictures);
    // The preview tab card's two pages, as the library renders them for a record.
    struct RenderedPage
    {
        int number = 0;
        bool inUse = false;
        QImage picture;
    };
    using RenderedPages = std::array<RenderedPage, 2>;
    RenderedPages shownPages() const;
    // Sets the record's values into the library's copy of the design, on any thread;
    // stops between fields once `superseded` turns true. False on an image field
    // failure or when stopped.
    // Read through `reader`, or the card database's connection without one.
    bool applyRecordValues(std::optional<qint64> index, QStringList &temporaryFiles,
                           const std::atomic<bool> *superseded = nullptr, SQLiteWrapper *reader = nullptr);
    void renderPages(RenderedPages &pages);
    // The record's values, photos and card read and rendered by the show queue, shown
    // when done; with a presence query, a record it does not find clears the pane.
    void showRecordLater(qint64 index, const FieldGridFill &fill, const std::optional<SqlStatement> &presence);
    RecordShowQueue &showQueue();
    // Waits for a record shown later, dropping it: the work that follows changes what
    // it reads or uses the library's document itself.
    void settleShows();
    std::unique_ptr<RecordShowQueue> m_showQueue;
    std::function<void(qint64)> m_recordPhotoHook;
    RecordCellView *m_recordCells = nullptr;
    PrintJobRows *m_printJobs = nullptr;
    RecordPreviewHooks *m_previewHooks = nullptr;
    DesignFieldSdk *m_fieldSdk = nullptr;
    FormatProgress *m_previewSaveProgress = nullptr;
    std::function<bool()> m_designSaver;
    DesignFieldSdk::Library previewLibrary();
    const SdkImageUnit *designUnitOf(const QString &designField) const;
    bool applyImageEntry(int position, const BindingEntry &entry, std::optional<qint64> index,
                         const QString &pictureFolder, QStringList &temporaryFiles, SQLiteWrapper &reader);
    // The rendered sides into m_previews: four from VantaComm60, else two.
    void fetchPreviewPages();
    // The table field table's position of a column; -1 when the table has none.
    int tableFieldPosition(const QString &name) const;
    // The buffered value of a record shown at the grid row, when the row lies in the
    // loaded window.
    void setBufferedValue(int row, const QString &column, const QString &value);
    // Shows a text in every grid cell bound to the column.
    void showInBoundCells(int row, const QString &column, const QString &text);
    void showPictureInBoundCells(int row, const QString &column, const QImage &picture);
    // Sends INDEX_ terms in batches of 501, then 500: the statement for each batch.
    bool sendIndexBatches(const QList<qint64> &keys, const std::function<bool(const SqlCondition &)> &send);
    std::unique_ptr<RecordWindowLoader> m_loader;
    std::unique_ptr<RecordThumbnails> m_thumbnails;
    // The project files' digests, kept while the files stay as they were.
    std::unique_ptr<FileDigests> m_digests;
    PrintedSinceBackup m_printedSinceBackup;
    std::shared_ptr<CardStates> m_cardStates = std::make_shared<CardStates>();
    std::optional<PromptRequest> m_restoreMarksBox;
    FileDigests &digests();
    // Waits for the paged loader and the picture reads: the card connection is about
    // to close or its file to change.
    void stopReaders();
    std::atomic<quint64> m_recordGeneration{1};
    qint64 m_lastAddedIndex = -1;
    std::atomic<bool> m_operatorWriting{false};
    IndexSnapshot m_snapshot;
    SqlStatement m_snapshotQuery;
    KeyPrefetch m_keyPrefetch;
    quint64 m_snapshotGeneration = 0;
    // INDEX_ -> snapshot position, built once per snapshot, when a search needs it.
    std::shared_ptr<const RecordPositions> m_positions;
    IndexSnapshot m_positionsSnapshot;
    // The searches' common start: an index snapshot with records ("M0059" otherwise)
    // and the table's columns.
    bool readyToSearch();
    // Reads the table once, off the GUI thread, with a query of rows (INDEX_, one value
    // per column) and gives the hit lines of the snapshot's records: column by column,
    // each column's hits in the order read. A NULL value is no hit when nullIsMiss.
    QStringList collectHits(const SqlStatement &query, const QStringList &columns, bool nullIsMiss);
};

// The program's one database manager.
extern CVantaDB theVantaDB;
