/*
 * Turns a print request, a printer and a choice of rows, into a run for a print window. runRequest
 * checks the device and its encoders, starts the print application, lets collect read texts and
 * write pictures to temporary files, and sends the result. collect also keeps a digest for each
 * written picture, which printedValues later needs to turn a job's fields back into database
 * values. The two agree only because both walk sentBindings in the same order. The request is
 * shared under m_lock, and a run works on its own copy.
 */
#include "DatabasePrintRun.h"

#include "VantaPrintJob.h"

#include "platform/win/NoLinkFile.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"
#include "database/ImageEditSettings.h"
#include "document/DesignState.h"
#include "encoding/CPluginManager.h"
#include "encoding/PluginProject.h"
#include "printer/PrtUtils.h"
#include "printer/SdkDeviceText.h"
#include "printer/SdkTables.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr QStringView kTag = u"CPrintManager::PrintProcess";
// The columnKind of a binding whose column holds a picture; other kinds are sent as text.
constexpr int kImageColumn = 11;
// Texts are cut to the limit PrintedSinceBackup uses, so a value sent to the printer and one kept
// there have the same length bound.
constexpr qsizetype kValueLimit = PrintedSinceBackup::kTextLimit;
constexpr size_t kPictureWriters = 2;

} // namespace

// m_clock supplies the local time that collect puts into the picture names.
DatabasePrintRun::DatabasePrintRun(CPrintManager &manager, CVantaDB &database)
    : m_manager(manager), m_database(database), m_clock([] { return QDateTime::currentDateTime(); })
{
}

void DatabasePrintRun::setPrintRequest(const PrintRequest &request)
{
    std::lock_guard lock(m_lock);
    m_request = request;
}

// Returns a copy, so the lock is held only while copying and a later setPrintRequest or
// FindLaserPrinter does not alter a run under way.
PrintRequest DatabasePrintRun::request() const
{
    std::lock_guard lock(m_lock);
    return m_request;
}

// Slots without a window are skipped, so a position in this list is not a window number.
QStringList DatabasePrintRun::printWindowPrinters() const
{
    QStringList names;
    for (int i = 0; i < m_manager.printWindowCount(); ++i) {
        if (PrintWindow *window = m_manager.printWindow(i))
            names.append(window->printerName());
    }
    return names;
}

// Ends the busy state whether the run was sent or given up; the result of runRequest is not passed
// on.
void DatabasePrintRun::PrintProcess()
{
    runRequest();
    BusyState::instance().end();
}

// The info is reset first, so with the library unloaded the caller gets a cleared record and not
// the data of an earlier printer. Such a case is only logged.
void DatabasePrintRun::readDeviceInfo(const QString &printerName, SdkDeviceInfo &info)
{
    info = SdkDeviceInfo{};
    const std::u16string name = printerName.toStdU16String();
    if (PrtUtils::IsVanta60Printer(printerName)) {
        if (!g_vantaComm60.isLoaded())
            Utils::WriteLog(kTag, u"VANTACOMM60 UNLOADED");
        else
            g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceInfo, &info, name.c_str(), 1);
    } else if (!g_vantaComm2.isLoaded()) {
        Utils::WriteLog(kTag, u"VANTACOMM2 UNLOADED");
    } else {
        g_vantaComm2.call(g_vantaComm2.m_pfnGetDeviceInfo2, &info, name.c_str(), 1);
    }
}

// Returns true only when the run was handed over. The checks come before RunPrintApp, so an
// offline printer starts no print window.
bool DatabasePrintRun::runRequest()
{
    const PrintRequest request = this->request();
    const QString printer = request.printerNameText();
    SdkDeviceInfo info{};
    readDeviceInfo(printer, info);
    // Only this exact text stops the run; a record left cleared by readDeviceInfo passes on to the
    // encoder checks.
    if (SdkDeviceText::fieldText(info.statusText) == u"OFFLINE") {
        Prompts::show(PromptKind::Error, QStringLiteral("M0024"));
        return false;
    }

    PluginProject *project = thePluginManager.project();
    // Without an open project the switches keep their defaults.
    const EncodingSwitches switches = project ? project->switches() : EncodingSwitches{};
    bool contact = false;
    if (switches.ic || switches.icPlugin) {
        // Either a contact reader or a SAM reader is enough. With neither, the run still goes on,
        // but without contact encoding.
        contact = !SdkDeviceText::fieldText(info.contactReaderName).isEmpty() || !SdkDeviceText::fieldText(info.samReaderName).isEmpty();
        if (!contact)
            Utils::WriteLog(kTag, u"### NO IC Encoder ###");
    }
    bool contactless = false;
    if (switches.rf || switches.rfPlugin) {
        const QString plugin = thePluginManager.m_rfName;
        // A plugin with UHF or TRV in its name counts as an encoder by itself; other plugins need
        // the printer to report a contactless reader.
        contactless = plugin.contains(u"UHF") || plugin.contains(u"TRV") ||
                      !SdkDeviceText::fieldText(info.contactlessReaderName).isEmpty();
        if (!contactless)
            Utils::WriteLog(kTag, u"### NO RF Encoder ###");
    }
    const bool magnetic = switches.magnetic != 0;

    Utils::WriteLog(kTag, u"Run Print Application");
    // RunPrintApp fills this in, and sendRun uses it to reach the same window.
    int slot = -1;
    if (m_manager.RunPrintApp(printer, slot) != 0) {
        if (PrintWindow *window = m_manager.currentPrintWindow())
            window->hideWindow();
        return false;
    }
    // The pane and the previews follow the first card, on whichever row its record is
    // now. They are made while the run's pictures are written, and neither waits for
    // the other.
    const auto showFirstCard = [this](const CPrintManager::RunData &collected) {
        // Looked up by record index and not by the row chosen, as the row may have moved since.
        // With no rows, or a record that is gone, -1 leads to an empty pane and preview.
        const int shown = collected.rows.isEmpty() ? -1 : m_database.GetRecordRow(collected.rows.first().recordIndex);
        if (shown < 0 || m_database.ShowRecordInPane(shown, false) == 0) {
            m_database.ClearFieldGrid();
            m_database.ResetPreview();
        }
    };
    CPrintManager::RunData run = collect(m_database.m_vdz_path, request.rows, contact, contactless, magnetic, showFirstCard);
    // A VANTA-60 that encodes contactless chips may do so at its flipper too.
    constexpr int kVanta60Contactless = 3;
    run.rfEncoderKind = contactless && PrtUtils::IsVanta60Printer(printer) ? kVanta60Contactless : 0;
    // A failed hand-over returns before the selection is cleared, so the chosen rows stay chosen.
    if (!m_manager.sendRun(slot, run)) {
        Utils::WriteLog(kTag, u"Failed SetDocInfo()");
        return false;
    }
    // The chosen rows are sent: the next print starts from a new choice.
    m_database.ClearRecordSelection();
    return true;
}

// For a field Photo at position 2, on day 5 at 14:03:09.042, the name is PRT_img_temp_Photo_05
// 14_03_09_042_2.png, provided safeFileNamePart leaves Photo unchanged. The position keeps rows
// handled within the same millisecond apart, and the field name does so for several pictures of
// one row.
QString DatabasePrintRun::temporaryPictureName(const QString &fieldName, const QDateTime &when, int position)
{
    const QString stamp = QStringLiteral("%1 %2_%3_%4_%5")
                              .arg(when.date().day(), 2, 10, QChar(u'0'))
                              .arg(when.time().hour(), 2, 10, QChar(u'0'))
                              .arg(when.time().minute(), 2, 10, QChar(u'0'))
                              .arg(when.time().second(), 2, 10, QChar(u'0'))
                              .arg(when.time().msec(), 3, 10, QChar(u'0'));
    return QStringLiteral("PRT_img_temp_%1_%2_%3.png").arg(CVantaDB::safeFileNamePart(fieldName), stamp).arg(position);
}

// Goes through the rows twice in effect: texts are read at once, while pictures are only noted and
// left as empty values. Writer threads then save them as whileWriting runs on the calling thread,
// and the paths are filled in at the end. The callback thus sees all rows but no picture paths
// yet.
CPrintManager::RunData DatabasePrintRun::collect(const QString &designPath, const QList<int> &rows, bool contact,
                                                 bool contactless, bool magnetic,
                                                 const std::function<void(const CPrintManager::RunData &)> &whileWriting)
{
    CPrintManager::RunData run;
    // The encoding set-up of a chip kind, from the project's encoding profile.
    const auto profile = [](const char16_t *kind, const QString &plugin, int32_t infoKind) {
        Utils::WriteLog(kTag, u"USE %s Encoding", QString::fromUtf16(kind));
        Utils::WriteLog(kTag, u"%s Encoding = %s", QString::fromUtf16(kind), plugin);
        EncInfo info;
        info.kind = infoKind;
        thePluginManager.ReadPluginProfile(&info, false);
        return info;
    };
    if (contact)
        run.contact = profile(u"IC", thePluginManager.m_icName, EncInfo::KindContact);
    if (contactless)
        run.contactless = profile(u"RF", thePluginManager.m_rfName, EncInfo::KindContactless);
    if (magnetic) {
        Utils::WriteLog(kTag, u"USE MS Encoding");
        run.magnetic = MsInfo::fromDesign(DesignState::current());
    }
    run.designPath = designPath;
    run.flip = DesignState::current().FlipOption != 0;
    run.drawText = DesignState::current().DrawTextOption != 0;

    // Taken once and used for both the field list and the values of each row, so the two stay in
    // step.
    const QList<BindingEntry> bound = sentBindings();
    QList<ProtocolRecords::CardField> fields;
    for (const BindingEntry &binding : bound)
        fields.append({binding.designField, binding.columnKind == kImageColumn});
    run.fields = ProtocolRecords::runFields(fields);

    const QString folder = m_database.projectFolder() + DatabaseConstants::kImageTmpFolder;
    NoLinkFile::makeFolders(m_database.projectFolder(), folder);
    // The pictures of cards printed meanwhile are gone, and their results came with them.
    m_pictureDigests.removeIf([](const auto &entry) { return !QFileInfo::exists(entry.key()); });
    // The pictures are written, and their digests taken from the bytes as they go out,
    // after the texts are read: camera photos of several MB each would keep the window
    // from its events for seconds over a long run.
    struct PendingPicture
    {
        // Row and value are positions in run.rows and its values, not the database row; they tell
        // where the path goes once the file exists.
        qsizetype row = 0;
        qsizetype value = 0;
        QString path;
        QString column;
        qint64 index = 0;
        bool written = false;
        QByteArray digest;
    };
    // Filled completely before the first writer starts. The writers hold references to its
    // elements, so growing it later would invalidate them.
    std::vector<PendingPicture> pictures;
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        // Any key a card table holds (0 and below too) is a record like any other, and
        // prints as Select Printer counted it.
        if (!m_database.HasRecordRow(row)) {
            Utils::WriteLogForced(kTag, u"row %d has no record: not sent", row);
            continue;
        }
        const qint64 index = m_database.GetRecordIndex(row);
        CPrintManager::RunData::Row sent{row, index, {}};
        // In the order of the run's fields: the card-table fields, then each picture's
        // image settings.
        QStringList settings;
        // With bindings Name, Photo and Dept, where Photo is a picture, the values come out as
        // name, empty, dept, Photo settings. printedValues expects exactly this order.
        for (const BindingEntry &binding : bound) {
            if (binding.columnKind != kImageColumn) {
                sent.values.append(m_database.GetRecordValue(binding.tableField, index).left(kValueLimit));
                continue;
            }
            // Filled in once written; an empty or unreadable picture is sent as no
            // picture and the row still goes.
            pictures.push_back({run.rows.size(), sent.values.size(),
                                folder + temporaryPictureName(binding.designField, m_clock(), i), binding.tableField,
                                index, false, {}});
            sent.values.append(QString());
            settings.append(
                m_database.GetRecordValue(ImageSettingsText::columnOf(binding.tableField), index).left(kValueLimit));
        }
        sent.values.append(settings);
        run.rows.append(sent);
    }
    // Two writers take the next picture as each is free (one kept from the processor by
    // other work leaves the rest to the other): reading, writing and hashing the photos
    // is what a run of them waits for.
    std::vector<std::future<void>> writers;
    // No pictures means no threads, and a single picture gets a single writer.
    const size_t writerCount = std::min<size_t>(kPictureWriters, pictures.size());
    SQLiteWrapper &cards = m_database.cardDatabase();
    // Each increment hands an index to one writer only, so no two threads touch the same
    // PendingPicture and its fields need no lock.
    std::atomic<size_t> nextPicture{0};
    for (size_t writer = 0; writer < writerCount; ++writer)
        writers.push_back(std::async(std::launch::async, [&cards, &pictures, &nextPicture] {
            // Each writer reads on a connection of its own, so the writers and the window's
            // reads do not wait for one another, into one buffer for all its pictures: no
            // fresh pages for each photo.
            QByteArray buffer;
            const auto writeAll = [&](SQLiteWrapper &from) {
                for (size_t i = nextPicture++; i < pictures.size(); i = nextPicture++) {
                    PendingPicture &picture = pictures[i];
                    picture.written = from.SaveBlobDataInTable(picture.path, picture.column, picture.index, nullptr,
                                                               &picture.digest, &buffer);
                }
            };
            // When no connection of its own is to be had, the writer runs the same loop on the
            // shared one. The common counter makes it take only pictures nobody has taken yet.
            if (!cards.readOnOwnConnection(writeAll))
                writeAll(cards);
        }));
    if (whileWriting)
        whileWriting(run);
    // The writers must be finished before written and digest are read below. The wait goes through
    // RunOffGuiThread so that it does not block the window's thread itself.
    if (!writers.empty())
        RunOffGuiThread([&writers] {
            for (std::future<void> &writer : writers)
                writer.wait();
        });
    for (const PendingPicture &picture : pictures) {
        // Leaves the value empty, which the receiver and printedValues take as no picture.
        if (!picture.written)
            continue;
        run.rows[picture.row].values[picture.value] = picture.path;
        // Keyed by the full path, the same text that is sent as the field value, so printedValues
        // can look it up from the job.
        m_pictureDigests.insert(picture.path, picture.digest);
    }
    return run;
}

// A binding counts only when both its design field and its table field are set. collect,
// cardFieldNames and printedValues share this choice and its order; a filter changed in only one
// of them would shift the fields against the values.
QList<BindingEntry> DatabasePrintRun::sentBindings() const
{
    QList<BindingEntry> bound;
    for (const BindingEntry &binding : std::as_const(m_database.m_bindings)) {
        if (!binding.designField.isEmpty() && !binding.tableField.isEmpty())
            bound.append(binding);
    }
    return bound;
}

// Cut to the length printedValues also uses when it compares names with those of a job.
QStringList DatabasePrintRun::cardFieldNames() const
{
    QStringList names;
    for (const BindingEntry &binding : sentBindings())
        names.append(binding.designField.left(ProtocolRecords::FieldTextLimit));
    return names;
}

// Reads the job's fields in the order collect wrote them: one per binding first, then the settings
// of each picture. A name that does not match the next item, as when the bindings changed after
// sending, gives no result at all instead of values under the wrong column.
std::optional<PrintedSinceBackup::Values> DatabasePrintRun::printedValues(const VantaPrintJob &job) const
{
    const QList<BindingEntry> bound = sentBindings();
    const std::vector<JobFieldItem *> items = job.GetFieldItems();
    size_t next = 0;
    // The job's next field, when it is the one of that name.
    const auto take = [&](const QString &name) -> std::optional<QString> {
        // Both the end of the items and a different name stop the match. The name is cut before
        // comparing, since a long design field is longer than what a job item carries.
        if (next >= items.size() || items[next]->name() != name.left(ProtocolRecords::FieldTextLimit))
            return std::nullopt;
        return items[next++]->value();
    };
    PrintedSinceBackup::Values values;
    for (const BindingEntry &binding : bound) {
        const std::optional<QString> value = take(binding.designField);
        if (!value)
            return std::nullopt;
        // A picture is returned as its digest, since the job holds only the path of a temporary
        // file. An empty path gives an empty digest, meaning that no picture was sent.
        if (binding.columnKind != kImageColumn) {
            values.append({binding.tableField, false, *value, {}});
            continue;
        }
        QByteArray digest;
        if (!value->isEmpty()) {
            const auto known = m_pictureDigests.constFind(*value);
            // The path did not come from a picture collected by this object, or its entry was
            // dropped once the file was gone, so its content cannot be told.
            if (known == m_pictureDigests.cend())
                return std::nullopt;
            digest = *known;
        }
        values.append({binding.tableField, true, {}, digest});
    }
    for (const BindingEntry &binding : bound) {
        if (binding.columnKind != kImageColumn)
            continue;
        // The suffix is added before take cuts the name, so with a very long field name the cut
        // can reach into the suffix.
        const std::optional<QString> settings = take(binding.designField + QString::fromUtf16(ProtocolRecords::ConfigSuffix));
        if (!settings)
            return std::nullopt;
        values.append({ImageSettingsText::columnOf(binding.tableField), false, *settings, {}});
    }
    return values;
}

// Searches the devices of both libraries and stores the first whose printer name contains Laser,
// in that spelling, as the printer of the next request. Without a match it returns false, shows no
// prompt and leaves the request as it was.
bool DatabasePrintRun::FindLaserPrinter()
{
    constexpr QStringView tag = u"FindLaserPrinter";
    BusyState::instance().begin();
    // The lists start out empty, so an unloaded VantaComm2 simply adds no devices to the merged
    // list.
    auto comm2 = std::make_unique<SdkDeviceList>();
    auto comm60 = std::make_unique<SdkDeviceList>();
    if (g_vantaComm2.isLoaded())
        GetVantaComm2DeviceList(comm2.get());
    // This list is required: a failing call ends the search even if VantaComm2 has found printers.
    if (g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, comm60.get()) != 0) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0036"));
        return false;
    }
    const SdkDeviceList merged = PrtUtils::MergeDeviceList(*comm2, *comm60);
    const int count = SdkDeviceText::usableCount(merged);
    if (count == 0) {
        // The busy state ends before the prompt appears, here and above, so it does not last while
        // the user reads the message.
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0035"));
        return false;
    }
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if (!SdkDeviceText::printerName(merged.entries[i]).contains(u"Laser"))
            continue;
        // Held only for the change of the name, since request() may be copying m_request on
        // another thread. The match is made on printerName, but the deviceName is what gets
        // stored.
        std::lock_guard lock(m_lock);
        m_request.setPrinterName(SdkDeviceText::deviceName(merged.entries[i]));
        found = true;
    }
    Utils::WriteLog(tag, u"laser printer found = %d", int(found));
    BusyState::instance().end();
    return found;
}
