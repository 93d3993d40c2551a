/*
 * Encodes a card's magnetic stripe by printing an empty page whose DEVMODE carries the track data.
 * The design's tracks are gathered into driver settings, written into the driver block of a
 * CDevChasm made from the design's record, and the resulting DEVMODE goes to the port. The port is
 * the only way to the printer, so a null port counts as not printed.
 */
#include "MagEncodingCommand.h"

#include "printer/design/DesignPrinters.h"

#include "document/DesignState.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "simulators/spooler/CardPrintJob.h"
#include "platform/win/WinPrintf.h"
#include "printer/CDevChasm.h"
#include "simulators/spooler/MagneticDriverFields.h"

#include <memory>

namespace {

// Track records in the order the driver's fields take them.
constexpr int DriverOrder[4] = {MagTrack::Iso1, MagTrack::Iso2, MagTrack::Iso3, MagTrack::Jis};
constexpr QStringView Tag = u"CDView::OnMagEncoding";

} // namespace

bool CardJobMagneticPrint::printEmptyDocument(const QString &printerName, const QByteArray &devMode,
                                              const QString &documentName)
{
    std::unique_ptr<CardPrintJob> job = CardPrintJob::start(printerName, documentName, devMode);
    // The chain stops at the first step that fails, so a page that did not start is never ended
    // and the job is finished only after its page.
    return job && job->startPage() && job->endPage() && job->end();
}

MagneticDriverSettings MagEncodingCommand::settingsOf(DesignState &design)
{
    MagneticDriverSettings settings;
    settings.coercivity = design.MagCoercivity;
    settings.bitMode = design.MagMode;
    for (size_t i = 0; i < 4; ++i) {
        // Slot i of the driver takes the track DriverOrder[i] names: slot 0 gets ISO 1 and slot 3
        // gets JIS. Reordering that array would put data on the wrong track.
        const MagTrackRecord &record = MagTracks::track(design, DriverOrder[i]);
        MagneticTrackSetting &track = settings.tracks[i];
        track.enabled = record.enabled != 0;
        track.format = record.format;
        track.density = record.density;
        track.standard = record.standard;
        // The text is built just for enabled tracks; a disabled one still passes on its format,
        // density and standard.
        if (track.enabled)
            track.text = record.BuildTrackData(design);
    }
    return settings;
}

bool MagEncodingCommand::OnMagEncoding(DesignState &design, MagneticPrintPort *port)
{
    const DocDevMode record = design.DocDevModeRecord;
    const QString printer = record.deviceName();
    if (CDevChasm::VerifyDriverByName(printer) == 0) {
        DesignPrinters::ShowNotOurPrinter(printer);
        return false;
    }
    std::unique_ptr<CDevChasm> chasm;
    if (!CDevChasm::Create(chasm, record) || !chasm || chasm->devMode().isEmpty()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0138"), {printer});
        return false;
    }
    CDevChasm::SetDocDevMode(*chasm, record);
    // Written after the record has been applied, so that the design's tracks are what remains in
    // the block, and before devMode() is read for printing.
    MagneticDriverFields::write(chasm->writableDriverBlock(), chasm->deviceType(), settingsOf(design));
    const bool printed = port && port->printEmptyDocument(printer, chasm->devMode(), DocumentName);
    Utils::WriteLog(Tag, u"Printer = %s, printed = %d", printer, int(printed));
    if (!printed) {
        // The operator must not believe the stripe written.
        Prompts::show(PromptKind::Error, QStringLiteral("MAG_ENCODING_NOT_PRINTED"), {printer});
    }
    return printed;
}
