#pragma once

// A small card design written as a vdz file, for the simulated SDK's tests (header
// only; a test that includes it links document_designfile).
//
// Front and back in use on a VANTA-31, landscape. Fields NAME (id 0), PHOTO (id 1)
// and TITLE (id 2, shown by no element). Front: the text of NAME in a frame at
// (50, 50)-(500, 150), empty until the field has a value, and PHOTO stretched over
// (600, 100)-(900, 500). Back: PHOTO again at (100, 100)-(300, 300).
// The staff card adds the field STAFFNO (id 3) as a Code 128 barcode at
// (40, 400)-(560, 600) of the front, and fits its front photo to the frame's width as
// a new picture element does.

#include "document/CGBar.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"

#include "FakeDesignFileHost.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace TestCardDesign {

inline const RECT NameFrame{50, 50, 500, 150};
inline const RECT PhotoFrame{600, 100, 900, 500};
inline const RECT BackPhotoFrame{100, 100, 300, 300};
inline const RECT StaffNoFrame{40, 400, 560, 600};

inline CWObj *addElement(DesignState &state, int side, int type, const RECT &frame)
{
    OwnedPtr<CWObj> obj = CreateCardObject(side, Panel::Colour, 0, type, frame, LineSettings{LineStyle::None, 0},
                                           FillSettings{0, 0xFFFFFF, 0});
    CWObj *raw = obj.get();
    state.LayerObjectLists[std::size_t(side)][CardLayer::ColourAndBlack].push_back(std::move(obj));
    return raw;
}

inline void build(DesignState &state)
{
    DocDevMode &record = state.DocDevModeRecord;
    record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    record.setU16(DocDevMode::Orientation, 2);
    record.setI32(DocDevMode::PC1Use, 1);
    record.setI32(DocDevMode::PC1Side, 2); // both sides

    FieldList::add(state, createOwned<CGFld>(0, QStringLiteral("NAME")));
    FieldList::add(state, createOwned<CGFld>(1, QStringLiteral("PHOTO")));
    FieldList::add(state, createOwned<CGFld>(2, QStringLiteral("TITLE")));
    FieldList::recomputeMaxFieldId(state);

    auto &name = static_cast<CGTxt &>(*addElement(state, 0, ObjectType::Text, NameFrame)->element());
    name.fieldId = 0;
    name.text.clear();
    name.fontSize = 16;
    name.faceName = QStringLiteral("Liberation Sans");
    name.textColor = 0;

    for (auto [side, frame] : {std::pair{0, PhotoFrame}, std::pair{1, BackPhotoFrame}}) {
        auto &photo = static_cast<CGImg &>(*addElement(state, side, ObjectType::Image, frame)->element());
        photo.fieldId = 1;
        photo.zoomMethod = 2; // stretched over the frame
    }
}

// The design above with the staff number's barcode.
inline void buildStaffCard(DesignState &state)
{
    build(state);
    // The photo as a new picture element has it: fitted to the frame's width.
    for (const auto &object : state.LayerObjectLists[0][CardLayer::ColourAndBlack]) {
        if (auto *photo = dynamic_cast<CGImg *>(object->element()))
            photo->zoomMethod = 0;
    }
    FieldList::add(state, createOwned<CGFld>(3, QStringLiteral("STAFFNO")));
    FieldList::recomputeMaxFieldId(state);
    auto &bar = static_cast<CGBar &>(*addElement(state, 0, ObjectType::Barcode, StaffNoFrame)->element());
    bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::Code128B);
    bar.fieldId = 3;
    bar.size = 16;
}

// Writes a design to path; false when the file could not be written.
inline bool writeState(const QString &path, DesignState &state)
{
    FakeDesignFileHost host;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(DesignFile::write(state, host)) > 0;
}

// Writes the design above to path; false when the file could not be written.
inline bool write(const QString &path)
{
    DesignState state;
    build(state);
    return writeState(path, state);
}

// A PNG picture of one colour.
inline bool writePicture(const QString &path, QColor colour, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

} // namespace TestCardDesign
