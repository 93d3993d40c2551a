/*
 * Turns dropped picture files into image objects on the current side and hands the remaining paths
 * back to the caller. Each picture is loaded through the clipboard helper, given its side, panel
 * and centred frame, then appended to the layer its panel belongs to and selected. A picture that
 * fails to load is reported and does not stop the ones after it.
 */
#include "PictureDrop.h"

#include "DesignViewModel.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/ObjectClipboard.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "platform/imagekit/ImageFileType.h"

#include <QFileInfo>

#include <algorithm>

namespace PictureDrop {

// Goes by the extension alone; whether the file really holds a picture shows only when it is
// loaded.
bool isPictureName(const QString &path)
{
    switch (ImageFileTypes::fromExtension(path)) {
    case ImageFileType::Bmp:
    case ImageFileType::Gif:
    case ImageFileType::Jpg:
    case ImageFileType::Png:
        return true;
    default:
        return false;
    }
}

RECT placement(int width, int height, const QSize &card)
{
    const int cardWidth = card.width();
    const int cardHeight = card.height();
    if (width > cardWidth || height > cardHeight) {
        // The larger ratio makes both sides fit: 2000 x 1000 on a 1000 x 600 card gives scale 2,
        // so 1000 x 500 with left 0 and top 50.
        const float scale = std::max(float(width) / float(cardWidth), float(height) / float(cardHeight));
        width = int(float(width) / scale);
        height = int(float(height) / scale);
    }
    const int left = (cardWidth - width) / 2;
    const int top = (cardHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}

QStringList drop(DesignViewModel &model, const QStringList &paths)
{
    QStringList others;
    // Without an editing host no object can be made, so all paths go back, pictures included.
    if (!model.editingHost())
        return paths;
    DesignState &state = model.state();
    ObjectClipboard clipboard(*model.editingHost(), &state);
    const int side = model.currentSide();
    bool selectionCleared = false;
    for (const QString &path : paths) {
        if (!isPictureName(path)) {
            others.append(path);
            continue;
        }
        OwnedPtr<CWObj> owned = clipboard.ImageObjectFromFile(path);
        // Kept for the selection calls below, because ownership moves into the layer list first.
        CWObj *obj = owned.get();
        auto *img = obj ? dynamic_cast<CGImg *>(obj->element()) : nullptr;
        if (!img || !img->hasPicture()) {
            Utils::WriteLog(u"CDView::OnDropFiles", u"not a readable picture: %s", path);
            Prompts::show(PromptKind::Error, QStringLiteral("2268"));
            continue;
        }
        // Side and panel come first, since the panel decides which layer list takes the object.
        img->side = std::uint8_t(side);
        img->SetPanel(model.document().GetDefaultPanel(side));
        const RECT frame = placement(img->pixelWidth, img->pixelHeight, model.cardSize());
        img->SetBounds(frame.left, frame.top, frame.right, frame.bottom, false);
        img->Reprocess();
        obj->track().UpdateHandles();
        state.LayerObjectLists[std::size_t(side)][std::size_t(CardLayer::forPanel(img->GetPanel()))].push_back(
            std::move(owned));
        // Cleared once, and only after a picture has been placed, so a drop with no usable picture
        // keeps the old selection.
        if (!selectionCleared) {
            DesignSelection::ClearSelection(state);
            selectionCleared = true;
        }
        DesignSelection::AddToSelection(state, obj, true);
        DesignSelection::UpdateSelectionState(state);
    }
    // Marked and redrawn whether or not a picture was taken, as the drop always was.
    if (others.size() < paths.size())
        model.SetModifiedFlag();
    model.fullRedraw();
    return others;
}

} // namespace PictureDrop
