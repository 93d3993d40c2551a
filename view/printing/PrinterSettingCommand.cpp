/*
 * Applies a printer, orientation and page choice to the driver and then makes the design follow
 * the driver's answer. The preset variant finds a printer, prepares its driver and builds a
 * Choice, which it passes to the main variant. There the wanted record is pushed to the driver,
 * the ribbons are checked against the old record, and the result becomes the design's record;
 * panels, objects and sides are adjusted after that, and the design is saved. The record read back
 * from the driver counts, not the one that was sent.
 */
#include "PrinterSettingCommand.h"

#include "printer/design/DesignPrinters.h"
#include "printer/design/PrinterSettingSteps.h"
#include "view/DesignViewModel.h"
#include "view/PictureFileCommands.h"

#include "database/CVantaDB.h"
#include "document/CGBase.h"
#include "document/CGImg.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "platform/win/WinPrintf.h"
#include "printer/CDevChasm.h"
#include "printer/CDocDevManager.h"
#include "printer/PrtUtils.h"
#include "printer/settings/DocDevModePrivate.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <algorithm>
#include <array>
#include <span>

namespace PrinterSettingCommand {

namespace {

constexpr int RibbonQuestionText = 2265;
constexpr int kOptionFlags[] = {DocDevMode::PC1Value4508, DocDevMode::PC2Value8660};
// The offset counts from the start of the whole record, so the size of the public part is added to
// the offset within the private block.
constexpr int kResolutionValue = DocDevMode::PublicSize + DocDevModePrivate::Offset::ASResolution;

// True at the first live colour object in the first object list of the given sides. Deleted
// objects do not count, so they cannot cause the ribbon question.
bool hasColourObjects(const DesignState &state, std::initializer_list<int> sides)
{
    for (int side : sides) {
        for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[std::size_t(side)][0]) {
            if (obj && !obj->isDeleted() && obj->element() && obj->element()->GetPanel() == Panel::Colour)
                return true;
        }
    }
    return false;
}

// Objects on a panel the side no longer offers go to colour, else to black.
void moveToOfferedPanels(DesignState &state)
{
    for (int side = 0; side < 4; ++side) {
        const auto &offered = state.PanelAllowed[std::size_t(side)];
        for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[std::size_t(side)][0]) {
            CGBase *e = obj ? obj->element() : nullptr;
            if (!e)
                continue;
            const int panel = e->GetPanel();
            if ((panel == Panel::Colour && offered[0]) || (panel == Panel::Black && offered[1]))
                continue;
            // With colour withdrawn and black offered, a colour object goes to black; with both
            // offered, an object on some third panel goes to colour. With neither offered the
            // target equals the present panel and the object stays.
            const int target = offered[0] ? Panel::Colour : offered[1] ? Panel::Black : panel;
            if (target == panel)
                continue;
            // Images have their own SetPanel and must change through it; for other elements the
            // field is set directly.
            if (auto *img = dynamic_cast<CGImg *>(e))
                img->SetPanel(target);
            else
                e->panel = std::uint8_t(target);
        }
    }
}

// The design is saved to its file, when it has one; a failure is shown.
bool saveDesign(DesignViewModel &model)
{
    // A design without a file counts as saved, so that callers go on with it.
    if (model.document().pathName().isEmpty())
        return true;
    return PictureFileCommands::SaveDesign(model);
}

} // namespace

std::optional<DocDevMode> PrepareDriver(DesignViewModel &model, const QString &printer, const DocDevMode &working,
                                        DesignDriverSettings &driver)
{
    DesignState &state = model.state();
    DocDevMode prepared = working;
    theVantaDB.SetMagSettingsToDocDev(state, prepared);
    // Saved before the driver is touched: when the save fails, the printer's settings have not
    // changed.
    if (!saveDesign(model))
        return std::nullopt;
    const std::optional<DocDevMode> answer = driver.pushToDriver(printer, prepared);
    if (!answer) {
        DesignPrinters::ShowPrinterSettingError(printer);
        return std::nullopt;
    }
    // Background editing ends only once the driver has accepted the settings, and just for the
    // current side.
    const int side = model.currentSide();
    if (model.BackgroundEditMode[std::size_t(side)])
        model.SetBackgroundMode(side, false);
    return answer;
}

// Changes the orientation and page 1's sides for presets 1 to 4. Preset 3 on device type 2 gives
// orientation 2 and side value 1, on type 6 side value 2; preset 2 gives orientation 1 and side 0.
// Another preset number leaves both as they are, but page 1 is still switched on.
void applyCardLayoutPreset(DocDevMode &record, int preset, int deviceType)
{
    struct Layout
    {
        int preset;
        int orientation;
        bool bothSides;
    };
    static constexpr Layout kLayouts[] = {{1, 2, false}, {2, 1, false}, {3, 2, true}, {4, 1, true}};
    for (const Layout &layout : kLayouts) {
        if (layout.preset != preset)
            continue;
        record.setU16(DocDevMode::Orientation, uint16_t(layout.orientation));
        // The two-sided mode of the families of types 2 and 4 is 1.
        const int both = deviceType == 2 || deviceType == 4 ? 1 : 2;
        record.setI32(DocDevMode::PC1Side, layout.bothSides ? both : 0);
    }
    record.setI32(DocDevMode::PC1Use, 1);
}

bool SetPrinterSetting(DesignViewModel &model, int cardLayoutPreset, DesignDriverSettings &driver)
{
    const DocDevMode &record = model.state().DocDevModeRecord;
    const QString designPrinter = record.deviceName();
    if (designPrinter.isEmpty()) {
        DesignPrinters::ShowPrinterSettingError(designPrinter);
        return false;
    }
    // An installed printer of another maker is refused; one that is not installed gives
    // way to the maker's default model.
    if (PrtUtils::GetPrinterInfo2(designPrinter) && CDevChasm::VerifyDriverByName(designPrinter) == 0) {
        DesignPrinters::ShowNotOurPrinter(designPrinter);
        return false;
    }
    // The printer found can differ from the design's own, so everything below uses the found name.
    const std::optional<PrinterSettingSteps::FoundPrinter> found =
        PrinterSettingSteps::FindSettingPrinter(designPrinter, record);
    if (!found)
        return false;
    const QString &printer = found->name;
    const std::optional<DesignPrinters::DriverPrinter> verified =
        DesignPrinters::VerifiedDriverSettings(printer, driver);
    if (!verified)
        return false;
    const int deviceType = verified->deviceType;
    std::optional<DocDevMode> current = verified->settings;
    // Defaults come with a printer that stands in for the design's own; they replace the settings
    // just read from its driver.
    if (found->defaults)
        current = found->defaults;
    applyCardLayoutPreset(*current, cardLayoutPreset, deviceType);
    // From here on current is the driver's answer, so the choice below repeats what the driver
    // accepted, not what the preset asked for.
    current = PrepareDriver(model, printer, *current, driver);
    if (!current)
        return false;
    Choice choice;
    choice.printer = printer;
    choice.orientation = current->orientation();
    choice.pages[0] = {current->i32(DocDevMode::PC1Use) == 1, current->i32(DocDevMode::PC1Side),
                       current->i32(DocDevMode::PC1Ribbon)};
    choice.pages[1] = {current->i32(DocDevMode::PC2Use) == 1, current->i32(DocDevMode::PC2Side),
                       current->i32(DocDevMode::PC2Ribbon)};
    choice.fromDialog = false;
    // Passed on so that the main variant starts from the same defaults; otherwise it would start
    // from the driver's current settings.
    choice.defaults = found->defaults;
    return SetPrinterSetting(model, choice, driver);
}

// A ribbon number not in the list counts as one without colour: 1 is found, 4 is not.
bool printsColour(int ribbon)
{
    static constexpr std::array<int, 15> kColour{0, 1, 2, 7, 8, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21};
    return std::find(kColour.begin(), kColour.end(), ribbon) != kColour.end();
}

bool SetPrinterSetting(DesignViewModel &model, const Choice &choice, DesignDriverSettings &driver)
{
    constexpr QStringView tag = u"CDView::SetPrinterSetting";
    DesignState &state = model.state();
    // A copy taken before anything changes; its ribbons are what a refused ribbon change goes back
    // to.
    const DocDevMode old = state.DocDevModeRecord;
    const std::optional<DesignPrinters::DriverPrinter> verified =
        DesignPrinters::VerifiedDriverSettings(choice.printer, driver);
    if (!verified)
        return false;
    const int driverDeviceType = verified->deviceType;
    const DocDevMode &current = verified->settings;
    // Every way out from here on must call end() first, and so must each message that waits for
    // the operator. The push helper does this when it fails.
    BusyState::instance().begin();
    Utils::WriteLog(tag, u"### CHANGE DOC ###");
    const bool laserModule = state.LaserDesignFlag != 0;
    const int deviceType = PrinterSettingSteps::SettingDeviceType(driver.sdkDeviceType(choice.printer),
                                                                  driverDeviceType, laserModule);
    // The starting record supplies whatever the choice does not name; orientation and both pages
    // are then overwritten, also for a page that is not used.
    DocDevMode wanted = choice.defaults.value_or(current);
    wanted.setU16(DocDevMode::Orientation, uint16_t(choice.orientation));
    const int pageFields[2][3] = {{DocDevMode::PC1Use, DocDevMode::PC1Side, DocDevMode::PC1Ribbon},
                                  {DocDevMode::PC2Use, DocDevMode::PC2Side, DocDevMode::PC2Ribbon}};
    for (int page = 0; page < 2; ++page) {
        wanted.setI32(pageFields[page][0], choice.pages[page].use ? 1 : 0);
        wanted.setI32(pageFields[page][1], choice.pages[page].side);
        wanted.setI32(pageFields[page][2], choice.pages[page].ribbon);
    }
    // The driver keeps the resolution as one value; the record's goes into its block.
    if (const std::optional<int> resolution =
            PrinterSettingSteps::ResolutionValue(wanted.u16(DocDevMode::PrintQuality), wanted.u16(DocDevMode::YResolution)))
        wanted.setI32(kResolutionValue, *resolution);
    // The project's magnetic settings travel with the printer settings; tracks bound to
    // no field go into the driver's own block, so every card carries them.
    theVantaDB.SetMagSettingsToDocDev(state, wanted);
    // Passed with each push, so a second push carries the static tracks too. It edits the block it
    // is given in place. For block types 6 and 7 page two is adjusted before the tracks are
    // written; the question about multiple modules is handed over as a function, which leaves it
    // to AdjustPageTwo whether to ask the driver.
    const auto staticTracks = [&](int blockDeviceType, std::span<std::uint8_t> block) {
        if (blockDeviceType == 6 || blockDeviceType == 7)
            PrinterSettingSteps::AdjustPageTwo(block, choice.fromDialog, laserModule,
                                               [&] { return driver.hasMultipleModules(choice.printer); });
        theVantaDB.SetStaticMagTracks(state, {blockDeviceType, block});
    };
    DocDevMode working;
    // Sends a record and keeps the answer in working, which changes only on success. On failure
    // the busy state has ended and the operator has been told, so callers just return false.
    const auto push = [&](const DocDevMode &record) {
        const std::optional<DocDevMode> answer = driver.pushToDriver(choice.printer, record, staticTracks);
        if (!answer) {
            BusyState::instance().end();
            DesignPrinters::ShowPrinterSettingError(choice.printer);
            return false;
        }
        working = *answer;
        return true;
    };
    if (!push(wanted))
        return false;
    theVantaDB.GetMagSettingsFromDocDev(state, working);

    // A ribbon without colour on pages with colour objects: asked once, for page 1 first.
    bool asked = false;
    bool keepNew = true;
    // Asks when a used page goes from a colour ribbon to one without colour while the sides hold
    // colour objects, as from ribbon 1 to ribbon 4. The answer is shared by both calls: after a
    // refusal for page 1, a used page 2 gets its old ribbon back as well, without a second
    // question. A refusal first given for page 2 leaves page 1 on its new ribbon.
    const auto checkRibbon = [&](int useField, int ribbonField, std::initializer_list<int> sides) {
        if (working.i32(useField) != 1)
            return;
        const int before = old.i32(ribbonField);
        const int after = working.i32(ribbonField);
        if (!asked && printsColour(before) && !printsColour(after) && hasColourObjects(state, sides)) {
            BusyState::instance().end();
            // Any answer but Ok, closing the question included, keeps the old ribbon.
            keepNew = Prompts::show(PromptKind::Question, QString::number(RibbonQuestionText)) == PromptButton::Ok;
            asked = true;
            BusyState::instance().begin();
        }
        if (!keepNew)
            working.setI32(ribbonField, before);
    };
    checkRibbon(DocDevMode::PC1Use, DocDevMode::PC1Ribbon, {0, 1});
    // The front page's sides are looked at as well, so colour objects there can also raise the
    // question for page 2.
    checkRibbon(DocDevMode::PC2Use, DocDevMode::PC2Ribbon, {2, 3, 0, 1});
    // The old ribbon has so far been restored only in working; the driver still holds the new one
    // and must be given the record again.
    if (!keepNew && !push(working))
        return false;

    // The record has to name the chosen printer, because the preset variant takes the design's
    // printer from it.
    working.setDeviceName(choice.printer);
    state.DocDevModeRecord = working;
    driver.setDocDev(working, deviceType);
    for (int offset : kOptionFlags) {
        if (working.i32(offset) == 1) {
            Utils::InfoBox(Utils::GetMsgString("M0118"));
            // One message is enough, even when both flags are set.
            break;
        }
    }
    // The offered panels must match the new settings before the objects are moved, since the move
    // goes by PanelAllowed.
    model.document().MatchPagePanel(working);
    moveToOfferedPanels(state);
    // Counting down makes side 0 the last one set. The mask joins the panels a side offers: both
    // give Colour and Black together, none gives 0.
    for (int side = 3; side >= 0; --side) {
        const auto &offered = state.PanelAllowed[std::size_t(side)];
        const int mask = (offered[0] ? Panel::Colour : 0) | (offered[1] ? Panel::Black : 0);
        model.SetCurrentSide(side, mask, model.document().GetDefaultPanel(side), false);
    }
    BusyState::instance().end();
    if (!saveDesign(model))
        return false;
    // Set after the save, so the design counts as modified even though its file was just written.
    model.SetModifiedFlag();
    model.fullRedraw();
    return true;
}

} // namespace PrinterSettingCommand
