#pragma once

// A database print as the print manager runs it: the printer and record-grid rows the
// printer choice left, the printer's state and readers checked, the encodings in use,
// and every row's values collected from the card database and sent to the printer's
// engine.
//
// The run's fields are the design fields bound to card-table columns, named as the
// design names them: the engine sets each value into the design by that name, so a
// column bound under another name still prints, and an unbound column (the key, the
// printed mark) is not sent at all. Each bound picture goes out as a temporary PNG in
// the project's ImageTmp folder; the pictures' image settings fields follow all the
// card-table fields, so field i of the run is the i-th bound field everywhere.

#include "CPrintManager.h"

#include "database/DatabaseRecords.h"
#include "database/PrintedSinceBackup.h"
#include "printer/PrintRequest.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

class CVantaDB;
class VantaPrintJob;
struct SdkDeviceInfo;

class DatabasePrintRun : public PrintManagerAccess
{
public:
    DatabasePrintRun(CPrintManager &manager, CVantaDB &database);

    // PrintManagerAccess.
    void setPrintRequest(const PrintRequest &request) override;
    QStringList printWindowPrinters() const override;
    // Runs the request last set; ends the busy state the printer choice began.
    void PrintProcess() override;
    // The same, telling whether the run was sent.
    bool runRequest();

    PrintRequest request() const;
    // Before a laser print: the first listed device whose printer name holds "Laser"
    // becomes the request's printer (its SDK device name); without one the request keeps
    // its printer. M0036 when the VantaComm60 list cannot be read, M0035 when no device
    // is listed. True when a laser device was found.
    bool FindLaserPrinter();
    // The run the request makes without sending it: the rows whose record is gone are
    // left out (and logged). Temporary pictures are written as for a real run, on a
    // worker; meanwhile the GUI thread runs whileWriting with the rows collected.
    CPrintManager::RunData collect(const QString &designPath, const QList<int> &rows, bool contact, bool contactless,
                                   bool magnetic,
                                   const std::function<void(const CPrintManager::RunData &)> &whileWriting = {});
    // The name of a row's temporary picture: the field name reduced to a safe file-name
    // part, so no value or name can move the file out of ImageTmp.
    static QString temporaryPictureName(const QString &fieldName, const QDateTime &when, int position);
    // The design names of the fields a run sends before the image settings fields, in
    // the order it sends them: the print queue's field columns.
    QStringList cardFieldNames() const;
    // What a job's card was printed with, by card-table column: its texts, and the
    // digests of its pictures (taken when the run wrote its temporary pictures: the
    // worker deletes them once the card is printed). Nothing when the job's fields are
    // not the ones a run of the current bindings sends, or a picture's digest is not
    // known: then what was printed cannot be told.
    std::optional<PrintedSinceBackup::Values> printedValues(const VantaPrintJob &job) const;
    // The time stamp of the temporary pictures; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    // The printer's device information through the program's SDK binding; empty when
    // the library is not bound.
    static void readDeviceInfo(const QString &printerName, SdkDeviceInfo &info);
    // The bindings a run sends: a design field bound to a card-table column.
    QList<BindingEntry> sentBindings() const;

    CPrintManager &m_manager;
    CVantaDB &m_database;
    mutable std::recursive_mutex m_lock;
    PrintRequest m_request;
    std::function<QDateTime()> m_clock;
    // Temporary picture path -> digest of the picture's bytes, for the run's cards
    // whose pictures are still there or whose results may still come.
    QHash<QString, QByteArray> m_pictureDigests;
};
