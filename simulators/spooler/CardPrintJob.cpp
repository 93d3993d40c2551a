/*
 * Turns the calls of a print job into a folder of PNG files and journal entries. start() looks the
 * printer up in the Spooler, makes the job's folder and takes the track texts from the DEVMODE.
 * After that a page runs startPage(), then escape() and panelImage() in pairs, then endPage(), and
 * end() closes the job. m_open, m_inPage and m_letter carry the state between calls; a call they
 * rule out returns false and is journalled as failed.
 */
#include "CardPrintJob.h"

#include "MagneticDriverFields.h"
#include "Spooler.h"

#include "simulators/printersdk/SimDeviceFile.h"
#include "simulators/printersdk/SimJournal.h"

#include <QDir>

#include <optional>
#include <span>

namespace {

constexpr char kLetters[] = "mriou";
constexpr const char *kTrackNames[4] = {"ISO 1", "ISO 2", "ISO 3", "JIS"};

} // namespace

// A job dropped before end() or abort() is journalled as aborted; both clear m_open, so a closed
// job gets no second closing entry.
CardPrintJob::~CardPrintJob()
{
    if (m_open)
        abort();
}

std::unique_ptr<CardPrintJob> CardPrintJob::start(const QString &printerName, const QString &documentName,
                                                 const QByteArray &devMode)
{
    Spooler &spooler = Spooler::instance();
    std::optional<SpoolerPrinter> ours;
    for (const SpoolerPrinter &printer : spooler.printers()) {
        if (printer.name.compare(printerName, Qt::CaseInsensitive) == 0 && printer.deviceType != 0)
            ours = printer;
    }
    if (!ours)
        return nullptr;
    const SimSetup setup = SimDeviceFile::read(spooler.deviceFile());
    const QString output = SimDeviceFile::printOutputOf(setup);
    const QDir driverFolder(QDir(output).filePath(QStringLiteral("driver")));
    // Takes the lowest free number, so earlier output is kept: with job1 and job2 present the new
    // folder is job3.
    int number = 1;
    while (driverFolder.exists(QStringLiteral("job%1").arg(number)))
        ++number;
    const QString folder = driverFolder.filePath(QStringLiteral("job%1").arg(number));
    if (!QDir().mkpath(folder))
        return nullptr;

    std::unique_ptr<CardPrintJob> job(new CardPrintJob);
    job->m_printer = printerName;
    job->m_folder = folder;
    job->m_journal = std::make_unique<SimJournal>();
    job->m_journal->setPath(setup.journalPath);
    job->m_open = true;
    job->journal(QStringLiteral("StartDoc"), QStringLiteral("document=%1, folder=%2").arg(documentName, folder), true);
    // The family's settings block ends the DEVMODE.
    if (ours->familyBlockSize > 0 && devMode.size() >= ours->familyBlockSize) {
        // The block is cut from the tail, whatever precedes it: with a 12432-byte block, a
        // 13000-byte DEVMODE is read from byte 568. A shorter DEVMODE, or a block readTexts()
        // refuses, leaves the job without tracks.
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(devMode.constData());
        const std::span<const std::uint8_t> block(bytes + devMode.size() - ours->familyBlockSize,
                                                  size_t(ours->familyBlockSize));
        if (const auto texts = MagneticDriverFields::readTexts(block, ours->deviceType))
            job->m_tracks = QStringList(texts->begin(), texts->end());
    }
    return job;
}

void CardPrintJob::journal(const QString &call, const QString &details, bool ok)
{
    if (m_journal)
        m_journal->record(QStringLiteral("Driver.") + call, m_printer, details, ok ? 0 : -1);
}

bool CardPrintJob::startPage()
{
    const bool ok = m_open && !m_inPage;
    if (ok) {
        ++m_page;
        m_inPage = true;
        // 0 stands for "no panel announced", so a letter left over from an earlier page cannot
        // name an image on this one.
        m_letter = 0;
    }
    journal(QStringLiteral("StartPage"), QStringLiteral("page=%1").arg(m_page), ok);
    return ok;
}

bool CardPrintJob::escape(uint32_t code, const QByteArray &input)
{
    // Exactly one byte out of kLetters is accepted; a refused escape leaves the letter announced
    // before it in place.
    const bool ok = m_inPage && code == PanelEscape && input.size() == 1 && input[0] != '\0' &&
                    QByteArray(kLetters).contains(input[0]);
    if (ok)
        m_letter = input[0];
    journal(QStringLiteral("Escape"),
            QStringLiteral("code=0x%1, letter=%2").arg(code, 8, 16, QChar(u'0')).arg(QString::fromLatin1(input)), ok);
    return ok;
}

bool CardPrintJob::panelImage(const QImage &image)
{
    if (!m_inPage || m_letter == 0 || image.isNull()) {
        journal(QStringLiteral("Panel"), QStringLiteral("no panel announced"), false);
        return false;
    }
    const QString file = QDir(m_folder).filePath(QStringLiteral("page%1_%2.png").arg(m_page).arg(QLatin1Char(m_letter)));
    const bool ok = image.save(file, "PNG");
    journal(QStringLiteral("Panel"),
            QStringLiteral("page=%1, letter=%2, %3x%4").arg(m_page).arg(QLatin1Char(m_letter)).arg(image.width()).arg(image.height()),
            ok);
    // The announcement is used up even when saving failed, so the next image needs its own escape.
    m_letter = 0;
    return ok;
}

void CardPrintJob::encodeTracks()
{
    for (qsizetype t = 0; t < m_tracks.size(); ++t) {
        if (!m_tracks[t].isEmpty())
            journal(QStringLiteral("Magnetic"),
                    QStringLiteral("track=%1, data=%2").arg(QLatin1String(kTrackNames[t]), m_tracks[t]), true);
    }
    // Emptied so that the texts are journalled once per job.
    m_tracks.clear();
}

bool CardPrintJob::endPage()
{
    const bool ok = m_inPage;
    if (ok && m_page == 1)
        encodeTracks();
    m_inPage = false;
    journal(QStringLiteral("EndPage"), QStringLiteral("page=%1").arg(m_page), ok);
    return ok;
}

bool CardPrintJob::end()
{
    const bool ok = m_open && !m_inPage;
    // Cleared even when an open page makes the call fail, so the destructor does not add an abort.
    m_open = false;
    journal(QStringLiteral("EndDoc"), QStringLiteral("pages=%1").arg(m_page), ok);
    return ok;
}

void CardPrintJob::abort()
{
    m_open = false;
    m_inPage = false;
    journal(QStringLiteral("AbortDoc"), QStringLiteral("pages=%1").arg(m_page), true);
}
