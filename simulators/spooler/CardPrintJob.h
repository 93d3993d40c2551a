#pragma once

// A print job on a simulated card printer through its driver: pages of panels, each
// panel announced by the driver escape 0x27000000 with one letter ("m" mask, "r" black,
// "i" colour, "o" overlay, "u" fluorescent) and sent as one image. The simulated driver
// writes each page's panels as PNG files named by page and letter into the job's folder
// under the print output folder, and journals the job in the simulated printers'
// journal. A job started with a DEVMODE whose driver block carries magnetic tracks
// encodes them with the first page: the driver journals each track's text. Printers of
// other makers (the system's queues) take no such job.

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class SimJournal;

class CardPrintJob
{
public:
    static constexpr uint32_t PanelEscape = 0x27000000;

    ~CardPrintJob();
    // Starts a job on a simulated card printer with the job's DEVMODE (empty: the
    // printer's own); nullptr for an unknown printer or one of another maker.
    static std::unique_ptr<CardPrintJob> start(const QString &printerName, const QString &documentName,
                                               const QByteArray &devMode = {});

    bool startPage();
    // The panel escape with its one letter; false for another escape or input.
    bool escape(uint32_t code, const QByteArray &input);
    // The image of the panel last announced.
    bool panelImage(const QImage &image);
    bool endPage();
    bool end();
    // Ends the job without printing what is left; files written so far stay.
    void abort();

private:
    CardPrintJob() = default;
    void journal(const QString &call, const QString &details, bool ok);
    void encodeTracks();

    QString m_printer;
    QString m_folder;
    std::unique_ptr<SimJournal> m_journal;
    int m_page = 0;
    bool m_inPage = false;
    bool m_open = false;
    char m_letter = 0;
    QStringList m_tracks; // ISO 1, ISO 2, ISO 3, JIS; encoded with the first page
};
