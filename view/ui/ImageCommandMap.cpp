/*
 * Binds picture and background command ids to handlers that act on the design model. Each entry
 * pairs an action with, for some, an update handler that reads the model afresh to enable or check
 * the command. The handlers keep the model by reference and the owner by pointer, so both must
 * outlive the map's use of them.
 */
#include "ImageCommandMap.h"

#include "view/DesignViewModel.h"
#include "view/ImageCommands.h"
#include "view/PictureFileCommands.h"
#include "view/ui/CImageControlSetupDlg.h"
#include "view/ui/ImageExport.h"

#include "foundation/commands/CommandRouter.h"

namespace ImageCommandMap {

using namespace ImageCommandIds;

void add(CommandMap &map, DesignViewModel &m, QWidget *owner)
{
    for (const auto &[id, method] : {std::pair{FitWidth, 0}, std::pair{FitHeight, 1}, std::pair{Stretch, 2},
                                     std::pair{UserZoom, 3}}) {
        // A plain copy, because C++17 lambdas cannot capture a structured binding.
        const int chosen = method;
        map.add(id, [&m, chosen] { ImageCommands::fit(m, chosen); });
    }
    const CommandMap::Update imageSelected = [&m](CommandState &s) { s.enabled = ImageCommands::imageSelected(m); };
    // One handler serves the whole id range, both ends included; nudge() receives the id to tell
    // the steps apart.
    for (int id = StepFirst; id <= StepLast; ++id)
        map.add(id, [&m, id] { ImageCommands::nudge(m, id); }, imageSelected);
    for (const auto &[id, angle] : {std::pair{Rotate90, 90}, std::pair{Rotate180, 180}, std::pair{Rotate270, 270}}) {
        const int a = angle;
        map.add(id, [&m, a] { ImageCommands::turn(m, a); });
    }
    map.add(Export, [&m, owner] { ImageExport::exportPicture(m, owner); });
    map.add(Load, [&m, owner] { PictureFileCommands::loadPicture(m, owner); });
    // Checked follows the side being edited, as the flag is kept per side.
    map.add(BackgroundImage, [&m, owner] { PictureFileCommands::toggleBackgroundEditing(m, owner); },
            [&m](CommandState &s) { s.checked = m.BackgroundEditMode[std::size_t(m.currentSide())] != 0; });
    // Offsets convert at the design view's 300 dots per inch.
    map.add(ControlSetup, [owner] { ImageControlSetup::run(owner, 300); });
    map.add(BackgroundColor, [&m, owner] { ImageCommands::chooseBackgroundColor(m, owner); });
    map.add(BackgroundShow, [&m] { ImageCommands::toggleBackgroundShown(m); }, [&m](CommandState &s) {
        s.checked = m.BackgroundShown[std::size_t(m.currentSide())] != 0;
    });
}

} // namespace ImageCommandMap
