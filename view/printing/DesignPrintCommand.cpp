/*
 * Prints the design's pages on a chosen printer as one spooler job. The checks come first, and
 * each ends the command with false before a job exists: driver settings, ribbons, sides, DEVMODE.
 * The chosen printer's settings decide the resolution mode, the sides and the masks, while the
 * job's DEVMODE is built from the design's own record.
 */
#include "DesignPrintCommand.h"

#include "printer/design/DesignPrint.h"
#include "printer/design/DesignPrinters.h"
#include "printer/design/DriverDevMode.h"
#include "printer/design/MediaMaskFile.h"
#include "view/DesignViewModel.h"

#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "simulators/spooler/CardPrintJob.h"
#include "simulators/spooler/Spooler.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include <QFileInfo>

namespace DesignPrintCommand {

std::optional<QByteArray> jobDevMode(const QString &printerName, const DocDevMode &design)
{
    std::optional<QByteArray> devMode = Spooler::instance().currentDevMode(printerName);
    // The order matters: the design's settings go in first and the forced job values after them,
    // so the forced ones have the last word. A failure of either step drops the half-changed copy.
    if (!devMode || !DriverDevMode::ApplyDocToDevMode(*devMode, design, printerName) ||
        !DriverDevMode::ForcePrintJobValues(*devMode, printerName))
        return std::nullopt;
    return devMode;
}

bool print(DesignViewModel &model, const Choice &choice, DesignDriverSettings &driver)
{
    constexpr QStringView tag = u"CDView::OnPrintDesign";
    const DesignState &state = model.state();
    const DocDevMode &design = state.DocDevModeRecord;
    const std::optional<DesignPrinters::DriverPrinter> verified = DesignPrinters::VerifiedDriverSettings(choice.printer, driver);
    if (!verified)
        return false;
    const int deviceType = verified->deviceType;
    const DocDevMode &chosen = verified->settings;
    // The printer holds the ribbon its driver settings name.
    if (chosen.pc1Ribbon() != design.pc1Ribbon() || (chosen.pc2Use() && chosen.pc2Ribbon() != design.pc2Ribbon())) {
        Prompts::show(PromptKind::Error, QStringLiteral("2272"));
        return false;
    }
    const int mode = DesignPrint::PrintResolutionMode(chosen.u16(DocDevMode::PrintQuality), chosen.u16(DocDevMode::YResolution), 0);
    const QList<int> sides = DesignPrint::GetPrintSides(chosen, state.SideInUse);
    if (sides.isEmpty()) {
        Utils::WriteLog(tag, u"no side to print on %s", choice.printer);
        return false;
    }
    // The design's record goes in here, not the chosen settings; the ribbon check above has
    // already made sure that both name the same ribbons.
    const std::optional<QByteArray> devMode = jobDevMode(choice.printer, design);
    if (!devMode) {
        DesignPrinters::ShowPrinterSettingError(choice.printer);
        return false;
    }
    std::unique_ptr<CardPrintJob> job =
        CardPrintJob::start(choice.printer, QFileInfo(model.document().pathName()).fileName(), *devMode);
    if (!job) {
        DesignPrinters::ShowNotOurPrinter(choice.printer);
        return false;
    }
    const bool wide = CardRenderer::isWideCard(state);
    const QSize card = CardRenderer::cardSize(state);
    // The lambda holds references to locals of this function, so it must not be kept beyond the
    // printPages call. It is asked per side, as the mask depends on the side.
    const auto masks = [&](int side) {
        return MediaMaskFile::forSide(chosen, side, deviceType, wide, card, Places::systemFolder());
    };
    const bool printed = DesignPrint::printPages(state, sides, choice.from, choice.to, mode, masks, *job);
    Utils::WriteLog(tag, u"pages %d to %d on %s: %s", choice.from, choice.to, choice.printer,
                    printed ? u"printed" : u"aborted");
    return printed;
}

} // namespace DesignPrintCommand
