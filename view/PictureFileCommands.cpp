/*
 * Runs the commands that bring a picture in from a file and the saves that go with them. Both
 * picture commands ask through OpenImageFileDialog and load through one helper that puts the old
 * picture back on failure. After a load the object's twin receives the new picture settings too,
 * so that the two agree. A picture bound to a field also changes that field, which updates the
 * other objects and saves the design at once.
 */
#include "PictureFileCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QDir>

namespace PictureFileCommands {

namespace {

constexpr int PathCapacity = 1024;
constexpr int PictureNotLoadedText = 2268;
// What a new picture brings: rotation, corner radius and the picture's settings.
constexpr ObjPropMask NewPictureMask{0x80080, 0x7ffff0, 0, 0};

CGImg *imageOf(CWObj *obj)
{
    return obj ? dynamic_cast<CGImg *>(obj->element()) : nullptr;
}

// Loads the path into the image; false (reported, old picture kept) when it cannot.
bool load(CGImg &img, const QString &path)
{
    // The element lets go of its picture before it reads the new one.
    const QByteArray oldBytes = img.raw;
    const QString oldPath = img.sourcePath;
    if (img.LoadFile(path))
        return true;
    // Bytes and path must be back before Reprocess, so that it works on the old picture again.
    img.raw = oldBytes;
    img.sourcePath = oldPath;
    img.Reprocess();
    Utils::ErrorBox(Utils::GetResString(PictureNotLoadedText));
    return false;
}

} // namespace

bool OpenImageFileDialog(QWidget *owner, const QString &initialPath, QString &buffer, int &length)
{
    FileOpenRequest request;
    request.filter = QStringLiteral("Image Files (*.jpg *.jpeg *.jpe *.gif *.png *.bmp);;All Files (*)");
    if (initialPath.isEmpty()) {
        request.initialPath = QDir::homePath();
    } else {
        // Stored paths may come from either kind of separator.
        const QString path = QString(initialPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        request.initialPath = path;
    }
    const QString chosen = FileDialogs::openFile(owner, request);
    if (chosen.isEmpty())
        return false;
    // With length 1024 and a path of 1100 characters, the buffer gets 1023 and length becomes
    // 1100, so a caller can tell that the path was cut. The max matters because QString::left
    // returns the whole string for a negative count.
    buffer = chosen.left(std::max(length - 1, 0));
    length = int(chosen.size());
    return true;
}

void loadPicture(DesignViewModel &model, QWidget *owner)
{
    CWObj *obj = EditSupport::primary(model);
    CGImg *img = imageOf(obj);
    if (!img)
        return;
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    // Saved before the dialog so that the step holds the picture as it was; Cancel has to drop it
    // again.
    model.undo().SaveUndo(1, UndoTypeCode::ImageNewPicture, obj, &selection);
    QString path;
    int length = PathCapacity;
    if (!OpenImageFileDialog(owner, img->sourcePath, path, length)) {
        EditSupport::dropStep(model);
        return;
    }
    if (load(*img, path)) {
        if (CWObj *twin = obj->twin())
            twin->CopyFrom(*obj, NewPictureMask);
        DesignState &st = model.state();
        // For an image tied to a field the path becomes the field's value, and objects on all
        // sides and layers are updated from it, since others may show the same field.
        if (CGFld *field = FieldList::find(st, img->fieldId)) {
            field->setValue(path.left(PathCapacity));
            for (auto &side : st.LayerObjectLists)
                for (auto &layer : side)
                    for (auto &o : layer)
                        if (o->element())
                            o->element()->UpdateFromField(st);
            img->Reprocess();
            SaveDesignAndRefresh(model);
        }
        obj->track().UpdateHandles();
    }
    EditSupport::changed(model);
}

void toggleBackgroundEditing(DesignViewModel &model, QWidget *owner)
{
    DesignState &st = model.state();
    const int side = model.currentSide();
    SideBackground &bg = st.BackgroundObjectLists[std::size_t(side)];
    // The list holds the background object alone; what the undo steps still know
    // stays with them.
    auto &list = bg.objects;
    // Erasing destroys the object, so one that an undo step still points to must stay in the list.
    std::erase_if(list, [&](const OwnedPtr<CWObj> &o) { return o.get() != bg.current && !model.undo().RefersTo(o.get()); });
    DesignSelection::ClearSelection(st);
    DesignSelection::UpdateSelectionState(st);
    model.SetBackgroundMode(side, !model.BackgroundEditMode[std::size_t(side)]);
    // The mode is read again after the switch; when it is now off, the cleared selection is all
    // that remains to do.
    if (!model.BackgroundEditMode[std::size_t(side)])
        return;

    if (!bg.current) {
        const QSize card = model.cardSize();
        const DrawingDefaults &f = model.defaults.drawing;
        // Width goes in the upper 16 bits and style in the lower: width 3 with style 1 gives
        // 0x30001.
        const LineSettings line{(std::uint32_t(f.lineWidth) << 16) | std::uint32_t(model.defaults.lineStyle),
                                f.lineColor};
        const FillSettings fill{model.defaults.fill, f.fillColor, f.fillTransparency};
        OwnedPtr<CWObj> made = CreateCardObject(side, model.document().GetDefaultPanel(-1), 0, ObjectType::Image,
                                                RECT{0, 0, card.width(), card.height()}, line, fill);
        if (!made)
            return;
        // Overrides the drawing defaults passed in above, so the background does not take on the
        // line and fill chosen for new objects.
        CGBase *e = made->element();
        e->lineStyle = 0;
        e->lineWidth = 1;
        e->lineColor = 0;
        e->fill = 0;
        // A plain pointer beside the owning list; it stays valid because the clean-up above spares
        // the current object.
        bg.current = made.get();
        list.push_back(std::move(made));
    }
    CWObj *obj = bg.current;
    CGImg *img = imageOf(obj);
    if (img) {
        img->background = 1;
        // Asks only while the image names no file. After Cancel the empty object stays, and the
        // question comes again the next time editing is switched on.
        if (img->sourcePath.isEmpty() && img->fileName.isEmpty()) {
            QString path;
            int length = PathCapacity;
            if (OpenImageFileDialog(owner, QString(), path, length) && load(*img, path)) {
                // Applies the image's own zoom settings again, now to the loaded picture, before
                // the twin copies them.
                img->SetZoom(img->zoomMethod, img->scaleX, img->scaleY, false);
                if (CWObj *twin = obj->twin())
                    twin->CopyFrom(*obj, NewPictureMask);
                model.undo().SaveUndo(1, UndoTypeCode::BackgroundImageAdd, obj, nullptr);
            }
        }
    }
    DesignSelection::AddToSelection(st, obj, true);
    DesignSelection::UpdateSelectionState(st);
    EditSupport::changed(model);
}

bool SaveDesign(DesignViewModel &model)
{
    CDDoc &doc = model.document();
    // Writes to the path the document already has; no name is asked for.
    const Status saved = doc.OnSaveDocument(doc.pathName());
    if (!saved)
        Utils::ErrorBox(saved.message());
    return bool(saved);
}

void SaveDesignAndRefresh(DesignViewModel &model)
{
    // The view is refreshed only after a successful save.
    if (SaveDesign(model))
        EditSupport::changed(model);
}

} // namespace PictureFileCommands
