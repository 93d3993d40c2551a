// The record window: the record query, its order kept as an index snapshot, the window
// placed around the current row and read by key, and the paged loader.

#include "CVantaDB.h"

#include "DatabaseConstants.h"
#include "DatabaseNeighbours.h"
#include "RecordRowColours.h"
#include "RecordThumbnails.h"
#include "RecordPaging.h"
#include "RecordView.h"
#include "RecordWindowLoader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SettingsFile.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/texts/BusyState.h"

#include <QSet>

#include <algorithm>
#include <future>

using namespace DatabaseConstants;

namespace {

// Reads the keys of the records that match the current filters and sort into one ordered list,
// then fetches full rows only for a small range of it. A record's offset in that list plus
// kFirstRecordRow is its grid row, and row, key and window lookups rest on this. LoadDBData and
// readRowsAgain read a window at once, while requestWindow hands the same read to a background
// loader whose result returns through the handler connected in loader(). Both paths end in
// SQLite_ViewRecordSet. The list is replaced only after the loader is stopped, and a generation
// number ties each read to the list it came from.
const QString kIndexColumn = QStringLiteral("INDEX_");
const QString kPrintMarkColumn = QStringLiteral("PRTMARK");

// Compares the bound values as well as the text, since the same SQL with another filter value
// selects other records.
bool sameStatement(const SqlStatement &a, const SqlStatement &b)
{
    return a.sql == b.sql && a.values == b.values;
}

} // namespace

// Gathers the filters, language and sort afresh on each call, so a statement built from it
// reflects the present settings. refreshIndexSnapshot relies on this to notice a change by
// comparing statements. With no sorted binding, sortColumn and sortState keep their defaults.
RecordQueryState CVantaDB::recordQueryState() const
{
    RecordQueryState state;
    state.table = m_tableName;
    state.printFilter = m_printFilter;
    state.userFilter = m_userFilter;
    state.language = m_uiLanguage;
    state.sortDetail = Utils::GetSetting(Utils::SettingKey::SortDetail) == QLatin1String("YES");
    // The first binding with a sort state orders the records.
    const auto sorted = std::find_if(m_bindings.cbegin(), m_bindings.cend(),
                                     [](const BindingEntry &b) { return b.sortState != 0; });
    if (sorted != m_bindings.cend()) {
        state.sortColumn = sorted->tableField;
        state.sortState = sorted->sortState;
    }
    return state;
}

SqlStatement CVantaDB::BuildIndexQuery(const QString &columns) const
{
    return RecordQueries::indexQuery(recordQueryState(), columns);
}

SqlStatement CVantaDB::BuildRecordQuery(const QString &columns) const
{
    return RecordQueries::recordQuery(recordQueryState(), columns);
}

// SearchPrintMark passes 1 for printed and 2 for unprinted records. Its columns must begin with
// INDEX_, because collectHits takes the key from the first cell.
SqlStatement CVantaDB::BuildPrintMarkQuery(const QString &columns, int printFilter) const
{
    return RecordQueries::printMarkQuery(recordQueryState(), columns, printFilter);
}

// The window is half-open: begin is the offset of its first record in the snapshot, and end is one
// past its last.
void CVantaDB::setRecordWindow(const RecordWindow &window)
{
    m_record_begin_index = window.begin;
    m_record_end_index = window.end;
}

// Goes back one step, to the window saved just before the latest setRecordWindow in showWindowAt
// or the loader's handler.
void CVantaDB::loadAborted()
{
    m_record_begin_index = m_previousBeginIndex.load();
    m_record_end_index = m_previousEndIndex.load();
    m_loading = false;
}

QList<TableColumnEntry> CVantaDB::tableColumnList()
{
    QList<TableColumnEntry> list;
    for (const TableFieldEntry &field : std::as_const(m_tableFields))
        list.append({field.name, field.kind});
    return list;
}

// Tells whether the key list still fits, without reading anew. The pointer and generation are
// tested first, so the query is built only when both hold.
bool CVantaDB::indexSnapshotCurrent() const
{
    return m_snapshot && m_recordGeneration.load() == m_snapshotGeneration
        && sameStatement(BuildRecordQuery(kIndexColumn), m_snapshotQuery);
}

void CVantaDB::readOffGuiThread(const std::function<void()> &read)
{
    // Asked before begin(), because it decides whether this call also ends the busy state or
    // leaves that to a caller that was already busy, such as LoadDBData.
    const bool wasBusy = BusyState::instance().isBusy();
    BusyState::instance().begin();
    // Off the GUI thread, which keeps painting and holds input back meanwhile; inline
    // when the caller holds the DB mutex, which the worker would wait for.
    if (DbLock::depth() > 0)
        read();
    else
        RunOffGuiThread(read);
    if (!wasBusy)
        BusyState::instance().end();
}

// Makes m_snapshot match the current query and record generation: it keeps the list, takes a
// prefetched one or reads the keys. On failure it tells the operator, leaves an empty list and
// returns false.
bool CVantaDB::refreshIndexSnapshot()
{
    const SqlStatement query = BuildRecordQuery(kIndexColumn);
    // Taken before the keys are read. If the records change during the read, the stored generation
    // is already behind and the next call reads again.
    const quint64 generation = m_recordGeneration.load();
    if (m_snapshot && sameStatement(query, m_snapshotQuery) && generation == m_snapshotGeneration)
        return true;
    // A window still being read belongs to the old list, so the loader stops before that list is
    // replaced.
    loader().stop();
    if (IndexSnapshot prefetched = m_keyPrefetch.take(query, generation)) {
        m_snapshot = std::move(prefetched);
        m_snapshotQuery = query;
        m_snapshotGeneration = generation;
        return true;
    }
    // The keys go into a local list, so m_snapshot never holds a half-read result.
    auto snapshot = std::make_shared<std::vector<qint64>>();
    QString error;
    bool ok = false;
    readOffGuiThread([&] { ok = m_cardDatabase->SelectInt64Column(query.sql, query.values, *snapshot, &error); });
    if (!ok) {
        Utils::WriteLog(u"CVantaDB::refreshIndexSnapshot", u"%s", error);
        // An empty list rather than a null one: requestWindow then shows nothing instead of
        // repeating the failed read and its prompt at each request. The cleared statement no
        // longer matches a real query, so the next refresh tries again.
        m_snapshot = std::make_shared<const std::vector<qint64>>();
        m_snapshotQuery = SqlStatement();
        Prompts::show(PromptKind::Error, QStringLiteral("M0123"), {error});
        return false;
    }
    m_snapshot = std::move(snapshot);
    m_snapshotQuery = query;
    m_snapshotGeneration = generation;
    return true;
}

// Uses the same column and generation as refreshIndexSnapshot, since take() is asked for exactly
// that pair.
void CVantaDB::prefetchKeys()
{
    if (m_cardDatabase->isOpen() && !m_tableName.isEmpty())
        m_keyPrefetch.start(*m_cardDatabase, BuildRecordQuery(kIndexColumn), m_recordGeneration.load());
}

// Chooses the current row and the window for it. The window starts at the row while a full one
// fits after it; nearer the end it is the last kWindowSize records. Were kWindowSize 100, row 200
// of 250 records would lie past 151 and get {150, 250}.
CVantaDB::Placement CVantaDB::placeWindow(int count, int row)
{
    Placement placement;
    if (count < 1 || row < kFirstRecordRow) {
        placement.row = kFirstRecordRow;
        placement.window = {0, kWindowSize};
    } else {
        // The grid has count + 2 rows, so count + 1 is the last; a row remembered from a longer
        // list falls back to it.
        row = std::min(row, count + 1);
        placement.row = row;
        if (row <= kFirstRecordRow)
            placement.window = {0, kWindowSize};
        else if (row <= count - (kWindowSize - 1))
            placement.window = {row - kFirstRecordRow, row + kWindowSize - kFirstRecordRow};
        else
            placement.window = {count - kWindowSize, count};
    }
    // Held to the records there are, as the read does.
    if (count < kWindowSize)
        placement.window = {0, std::max(count, 0)};
    else if (placement.window.end > count)
        placement.window = {count - kWindowSize, count};
    return placement;
}

QStringList CVantaDB::windowColumns()
{
    if (m_tableFields.isEmpty())
        CheckDBFieldInfo();
    QStringList columns;
    for (const TableFieldEntry &field : std::as_const(m_tableFields)) {
        // Fields of kind 11 are not read into the window; the searches skip the same kind.
        if (field.kind != 11)
            columns.append(field.name);
    }
    return columns;
}

// Works only from its arguments, not from members, so the loader can run it while the record
// window moves on. A null snapshot or an empty range gives a result without rows, and a failed
// read gives one with its error set.
RecordWindowData CVantaDB::readWindow(SQLiteWrapper &database, const QString &table, const QStringList &columns,
                                      const IndexSnapshot &snapshot, int begin, int end)
{
    RecordWindowData window;
    window.begin = begin;
    window.columns = columns;
    if (!snapshot)
        return window;
    // The end is held to the clamped begin, so a reversed range becomes empty. With 50 keys, 40 to
    // 60 becomes 40 to 50, and window.begin reports the offset really used.
    begin = std::clamp(begin, 0, int(snapshot->size()));
    end = std::clamp(end, begin, int(snapshot->size()));
    window.begin = begin;
    if (begin == end)
        return window;
    // An IN query returns rows in no promised order, so each key remembers its place in the
    // window.
    QHash<qint64, int> rowOf;
    QString placeholders;
    SqlValues keys;
    for (int p = begin; p < end; ++p) {
        const qint64 key = (*snapshot)[p];
        rowOf.insert(key, p - begin);
        window.keys.append(key);
        // Three keys make "?,?,?". Each key uses one bound parameter, so the window size counts
        // against SQLite's limit on them.
        placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        keys.append(key);
    }
    // The key must be selected to place a row, even if the caller did not ask for it. Columns {A,
    // B} become {INDEX_, A, B}, with keyColumn 0 and cellOf {1, 2}, so the added key stays out of
    // the result.
    QStringList selected = columns;
    if (!selected.contains(kIndexColumn))
        selected.prepend(kIndexColumn);
    const int keyColumn = int(selected.indexOf(kIndexColumn));
    QList<int> cellOf;
    for (const QString &column : columns)
        cellOf.append(int(selected.indexOf(column)));
    // All rows exist beforehand with empty cells. A record deleted since the snapshot leaves a
    // blank row, and the rows after it stay in line with their keys.
    window.rows = QList<QStringList>(end - begin, QStringList(columns.size()));
    // One arg() call with three texts replaces them in a single pass, so a "%2" inside a column
    // name is not taken for a place marker.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE INDEX_ IN (%3);")
                            .arg(SqlText::quoteIdentifiers(selected), SqlText::quoteIdentifier(table), placeholders);
    const bool ok = database.SelectTextRows(sql, keys, [&](const QStringList &cells) {
        const int row = rowOf.value(cells.value(keyColumn).toLongLong(), -1);
        if (row < 0)
            return;
        QStringList &values = window.rows[row];
        for (int c = 0; c < columns.size(); ++c)
            values[c] = cells.value(cellOf[c]);
    }, &window.error);
    // Rows filled before the failure are dropped, so a partial window is not shown as a complete
    // one.
    if (!ok)
        window.rows.clear();
    return window;
}

// Gives the key at a grid row, or -1 for a header row, a row past the last record or a missing
// snapshot.
qint64 CVantaDB::GetRecordIndex(int row) const
{
    const IndexSnapshot snapshot = m_snapshot;
    if (!snapshot || row < kFirstRecordRow || row - kFirstRecordRow >= qint64(snapshot->size()))
        return -1;
    return (*snapshot)[row - kFirstRecordRow];
}

bool CVantaDB::HasRecordRow(int row) const
{
    const IndexSnapshot snapshot = m_snapshot;
    return snapshot && row >= kFirstRecordRow && row - kFirstRecordRow < qint64(snapshot->size());
}

// Searches the list from the start, so the cost grows with the number of records. A record that
// the filters leave out gives -1.
int CVantaDB::GetRecordRow(qint64 index) const
{
    const IndexSnapshot snapshot = m_snapshot;
    if (!snapshot)
        return -1;
    const auto found = std::find(snapshot->begin(), snapshot->end(), index);
    return found != snapshot->end() ? int(found - snapshot->begin()) + kFirstRecordRow : -1;
}

namespace {

// The colours of a window's rows: printed as the owner of the cards' states tells it
// (the mark it saw written this session, else the page's; a hold; a card come out whose
// mark waits), green while such a card prints, else by the status of the job that holds
// the record. The cards printed before a discard whose marks wait show printed too.
QList<std::optional<std::uint32_t>> colours(const RecordWindowData &window, DatabaseNeighbours *neighbours,
                                            const CardStates &states, const QSet<qint64> &marksWaiting)
{
    QList<std::optional<std::uint32_t>> list;
    const QString marked = QStringLiteral("*");
    for (int r = 0; r < window.rows.size(); ++r) {
        // A row without a key can be judged only by its own mark cell and counts as having no job.
        const bool keyed = r < window.keys.size();
        const int status = neighbours && keyed ? neighbours->jobStatusOfRecord(window.keys[r]) : RecordRowColours::NoJob;
        const bool markRead = window.value(r, kPrintMarkColumn) == marked;
        const bool printed = keyed ? marksWaiting.contains(window.keys[r]) || states.shownPrinted(window.keys[r], markRead)
                                   : markRead;
        list.append(RecordRowColours::colourFor(printed ? marked : QString(), status));
    }
    return list;
}

} // namespace

RecordWindowLoader &CVantaDB::loader()
{
    if (m_loader)
        return *m_loader;
    m_loader = std::make_unique<RecordWindowLoader>();
    // The loader is also the context object, so the connection ends with it and the handler runs
    // in the thread the loader belongs to.
    QObject::connect(m_loader.get(), &RecordWindowLoader::windowReady, m_loader.get(),
                     [this](const RecordWindowData &window) {
                         // Read before the records changed: the snapshot it belongs to is gone.
                         if (window.generation != m_snapshotGeneration)
                             return;
                         if (!window.error.isEmpty()) {
                             Prompts::show(PromptKind::Error, QStringLiteral("M0123"), {window.error});
                             return;
                         }
                         m_previousBeginIndex = m_record_begin_index.load();
                         m_previousEndIndex = m_record_end_index.load();
                         // The end comes from the rows actually read, which can be fewer than were
                         // requested.
                         setRecordWindow({window.begin, window.begin + int(window.rows.size())});
                         SQLite_ViewRecordSet(window);
                     });
    return *m_loader;
}

RecordThumbnails &CVantaDB::thumbnails()
{
    if (!m_thumbnails)
        m_thumbnails = std::make_unique<RecordThumbnails>(*m_cardDatabase);
    return *m_thumbnails;
}

// Tests the members directly, because calling loader() or thumbnails() would create a reader just
// to stop it. writeOperatorRecords calls this before its write begins.
void CVantaDB::stopReaders()
{
    settleShows();
    if (m_loader)
        m_loader->stop();
    if (m_thumbnails)
        m_thumbnails->waitForReads();
}

bool CVantaDB::LoadDBData()
{
    BusyState::instance().begin();
    // The paged loader must not read while the window moves under it.
    loader().stop();
    const bool ok = refreshIndexSnapshot();
    // A failed refresh has already told the operator; it counts as no records, so the grid is
    // emptied and the load carries on.
    const int count = ok ? int(m_snapshot->size()) : 0;
    const Placement placement = placeWindow(count, m_currentRow);
    m_currentRow = placement.row;
    Utils::WriteLog(u"CVantaDB::LoadDBData", u"m_record_begin_index = %d", placement.window.begin);
    Utils::WriteLog(u"CVantaDB::LoadDBData", u"m_record_end_index = %d", placement.window.end);
    Utils::WriteLog(u"CVantaDB::LoadDBData", u"row = %d", placement.row);
    showWindowAt(placement.window);
    // With no records m_currentRow still names the first record row, which has nothing to show in
    // the pane or to scroll to.
    if (count != 0) {
        if (m_neighbours)
            m_neighbours->showRecordInPane(m_currentRow, false);
        if (m_recordView)
            m_recordView->setTopRow(m_currentRow);
    }
    BusyState::instance().end();
    return true;
}

// Reads on the calling thread and fills the grid before it returns. Callers pass a window already
// held to the record count, as it is stored before the read.
void CVantaDB::showWindowAt(const RecordWindow &window)
{
    m_previousBeginIndex = m_record_begin_index.load();
    m_previousEndIndex = m_record_end_index.load();
    setRecordWindow(window);
    RecordWindowData data = readWindow(*m_cardDatabase, m_tableName, windowColumns(), m_snapshot, window.begin, window.end);
    data.generation = m_snapshotGeneration;
    if (!data.error.isEmpty())
        Prompts::show(PromptKind::Error, QStringLiteral("M0123"), {data.error});
    // Saved before the grid gets its new row count and contents, and restored once they are in
    // place.
    if (m_recordView)
        m_recordView->saveSelection();
    SQLite_ViewRecordSet(data);
    if (m_recordView)
        m_recordView->restoreSelection();
}

// Keeps the same offsets and reads them again, cutting them down only if the list has become
// shorter.
void CVantaDB::readRowsAgain()
{
    loader().stop();
    const bool ok = refreshIndexSnapshot();
    // The grid is not placed again: the operator's next click lands on the row it aims at.
    showWindowAt(RecordPaging::clampWindow({m_record_begin_index.load(), m_record_end_index.load()},
                                           ok ? int(m_snapshot->size()) : 0));
}

bool CVantaDB::SQLite_ViewRecordSet(const RecordWindowData &window)
{
    Utils::WriteLog(u"CVantaDB::SQLite_ViewRecordSet", u"m_binding_len = %d", int(m_bindings.size()));
    if (!m_recordView)
        return true;
    // Without a binding the grid shows its header rows only.
    if (m_bindings.isEmpty()) {
        m_recordView->setRowCount(2);
        return true;
    }
    const int count = m_snapshot ? int(m_snapshot->size()) : 0;
    // The grid spans the whole list plus two header rows, although only the window's rows have
    // values, so scrolling covers every record in the snapshot.
    m_recordView->setRowCount(count + 2);
    layOutRecordGrid();
    Utils::WriteLog(u"CVantaDB::SQLite_ViewRecordSet", u"Record Count = %d", count);
    QSet<qint64> marksWaiting;
    if (m_marksPending) {
        const QList<qint64> records = m_printedSinceBackup.records();
        // A set, because colours() looks up each keyed row in it.
        marksWaiting = QSet<qint64>(records.cbegin(), records.cend());
    }
    m_recordView->showWindow(window, colours(window, m_neighbours, *m_cardStates, marksWaiting));
    return true;
}

// Turns the grid row into an offset. A header row gives a negative begin, which the other overload
// clamps.
void CVantaDB::requestWindow(int topRow)
{
    requestWindow(RecordWindow{topRow - kFirstRecordRow, topRow - kFirstRecordRow + kWindowSize});
}

void CVantaDB::requestWindow(const RecordWindow &wanted)
{
    if (!m_snapshot)
        refreshIndexSnapshot();
    const IndexSnapshot snapshot = m_snapshot;
    const RecordWindow window = RecordPaging::clampWindow(wanted, snapshot ? int(snapshot->size()) : 0);
    const quint64 generation = m_snapshotGeneration;
    SQLiteWrapper *database = m_cardDatabase.get();
    // Everything is captured by value on the calling thread, so later changes to the members do
    // not reach the read. The database is only a raw pointer and must outlive it. The generation
    // travels along for the handler in loader() to compare.
    loader().request([database, table = m_tableName, columns = windowColumns(), snapshot, window, generation] {
        RecordWindowData data = readWindow(*database, table, columns, snapshot, window.begin, window.end);
        data.generation = generation;
        return data;
    });
}
