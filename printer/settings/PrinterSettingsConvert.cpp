/*
 * Translates printer settings between the record's private part and a driver family's block. Each
 * conversion first walks kFields for the values that move unchanged, then sets by hand the words
 * that need a rule or belong to one family member. That order matters when writing a block,
 * because some hand-set words replace what the table pass has just put there. The names in Offset
 * count from the start of the private part, the bare numbers from the start of the block.
 */
#include "PrinterSettingsConvert.h"

#include "DocDevModePrivate.h"
#include "SettingsBytes.h"

using namespace DocDevModePrivate;

namespace {

// Every field the family's block keeps (or zeroes) goes into the record.
void fieldsToDoc(SettingsBytes doc, ConstSettingsBytes block, Family family)
{
    // Fields marked None or Rule are skipped, so their old values survive unless the caller clears
    // or sets them. Text lengths count 16-bit units: a 2048-byte field passes 1024.
    for (const Field &field : kFields) {
        const Source source = field.source(family);
        if (source.kind == SourceKind::Zero)
            doc.zero(field.offset, field.size);
        else if (source.kind != SourceKind::At)
            continue;
        else if (field.kind == Kind::Text)
            doc.copyText(field.offset, block, source.offset, field.size / 2);
        else
            doc.copy(field.offset, block, source.offset, field.size);
    }
}

// Every field kept at an offset of the block goes back there.
void fieldsToDriver(SettingsBytes block, ConstSettingsBytes doc, Family family)
{
    // When two fields share a block offset, the later one in the table wins.
    for (const Field &field : kFields) {
        const Source source = field.source(family);
        if (source.kind != SourceKind::At)
            continue;
        if (field.kind == Kind::Text)
            block.copyText(source.offset, doc, field.offset, field.size / 2);
        else
            block.copy(source.offset, doc, field.offset, field.size);
    }
}

void extrasToDoc(SettingsBytes doc, ConstSettingsBytes block, std::span<const ExtraField> extras)
{
    for (const ExtraField &extra : extras)
        doc.copy(extra.offset, block, extra.blockOffset, extra.size);
}

// The VANTA31 family's shared part: its fields and the one block word behind two fields.
void vanta31FamilyToDoc(SettingsBytes doc, ConstSettingsBytes block)
{
    fieldsToDoc(doc, block, Family::Vanta31);
    doc.setU32(Offset::SharedBlockWord, block.u32(4408));
    doc.setU32(Offset::SharedBlockWordCopy, block.u32(4408));
}

void vanta31FamilyToDriver(SettingsBytes block, ConstSettingsBytes doc)
{
    fieldsToDriver(block, doc, Family::Vanta31);
    block.setU32(4408, doc.u32(Offset::SharedBlockWord));
}

} // namespace

void CopyDriverToDoc_VANTA(DocDevModePrivateBytes docBytes, ConstDriverBlockBytes blockBytes)
{
    SettingsBytes doc(docBytes);
    const ConstSettingsBytes block(blockBytes);
    // The table has no source for many fields of this family, page 2 among them; clearing first
    // keeps an earlier printer's settings from staying there.
    doc.zero(0, doc.size());
    fieldsToDoc(doc, block, Family::Vanta);

    const uint32_t copies = block.u32(92);
    const uint32_t mode = block.u32(8304);
    const uint32_t ribbon = block.u32(8296);
    doc.setU32(Offset::PC1Use, copies != 2 ? 1 : 0);
    doc.setU32(Offset::PC1Side, block.u32(8316) != 0 ? 2 : 0);
    // Block word 8304 splits into a flag and a mode: 0 gives 0 and 1, 2 gives 1 and 1, 4 gives 0
    // and 2, 5 gives 1 and 2. CopyDocToDriver_VANTA joins them into the same four values again.
    doc.setU32(Offset::PC1Flag, mode != 0 && mode != 4 ? 1 : 0);
    doc.setU32(Offset::PC1Mode, mode == 0 || mode == 2 ? 1 : 2);
    const uint32_t word8308 = block.u32(8308);
    // A zero word falls back on the ribbon: 1, 11 and 12 give 1, the rest 0.
    doc.setU32(Offset::PC1Word164, word8308 != 0 ? word8308 : (ribbon == 1 || ribbon == 11 || ribbon == 12) ? 1 : 0);
    doc.setU32(Offset::PC1Flag4288, block.u32(36) == 1 ? 1 : 0);
    const uint32_t magnetic = block.u32(8328);
    doc.setU32(Offset::MagOn, magnetic != 0 ? 1 : 0);
    // With magnetic at 0 this wraps to 0xFFFFFFFF; the way back tests MagOn first and writes 0. A
    // value of 3 is stored as 2 and returns as 3.
    doc.setU32(Offset::MagWord8448, magnetic - 1);
    doc.setU32(Offset::MagTracksWritten, copies != 0 ? 1 : 0);
    const uint32_t magneticMode = block.u32(76);
    // The word is split by 3: 4 becomes MagMode 1 with remainder 1, and goes back as 3 + 1.
    doc.setU32(Offset::MagMode, magneticMode >= 3 ? 1 : 0);
    doc.setU32(Offset::MagWord8508, magneticMode % 3);
}

void CopyDriverToDoc_VANTA60(DocDevModePrivateBytes doc, ConstDriverBlockBytes block)
{
    fieldsToDoc(SettingsBytes(doc), ConstSettingsBytes(block), Family::Vanta60);
}

void CopyDriverToDoc_VANTA31(DocDevModePrivateBytes doc, ConstDriverBlockBytes block)
{
    vanta31FamilyToDoc(SettingsBytes(doc), ConstSettingsBytes(block));
    extrasToDoc(SettingsBytes(doc), ConstSettingsBytes(block), kVanta31Extras);
}

void CopyDriverToDoc_VANTA71(DocDevModePrivateBytes doc, ConstDriverBlockBytes block)
{
    vanta31FamilyToDoc(SettingsBytes(doc), ConstSettingsBytes(block));
    extrasToDoc(SettingsBytes(doc), ConstSettingsBytes(block), kVanta71Extras);
}

void CopyDriverToDoc_VANTA32(DocDevModePrivateBytes doc, ConstDriverBlockBytes block)
{
    vanta31FamilyToDoc(SettingsBytes(doc), ConstSettingsBytes(block));
    extrasToDoc(SettingsBytes(doc), ConstSettingsBytes(block), kVanta32Extras);
}

void CopyDocToDriver_VANTA(DriverBlockBytes blockBytes, ConstDocDevModePrivateBytes docBytes)
{
    SettingsBytes block(blockBytes);
    const ConstSettingsBytes doc(docBytes);
    fieldsToDriver(block, doc, Family::Vanta);

    block.setU32(36, doc.u32(Offset::PC1Flag4288));
    // The table pass wrote this word twice, from PC1Word4276 and then from PC1Word4280; writing it
    // again makes the first of them count.
    block.setU32(40, doc.u32(Offset::PC1Word4276));
    // A magnetic mode of 3 or more reads back as "on": write 3 for it, so that a
    // driver's mode survives the round trip through the record.
    const uint32_t magneticMode = (doc.u32(Offset::MagMode) != 0 ? 3 : 0) + doc.u32(Offset::MagWord8508);
    for (int offset : {76, 80, 84, 88})
        block.setU32(offset, magneticMode);
    block.setU32(92, doc.u32(Offset::PC1Use) == 0 ? 2 : 0);
    const bool flag = doc.u32(Offset::PC1Flag) != 0;
    const bool secondMode = doc.u32(Offset::PC1Mode) == 2;
    block.setU32(8304, flag ? (secondMode ? 5 : 2) : (secondMode ? 4 : 0));
    block.setU32(8316, doc.u32(Offset::PC1Side) != 0 ? 1 : 0);
    block.setU32(8328, doc.u32(Offset::MagOn) != 0 ? doc.u32(Offset::MagWord8448) + 1 : 0);
}

void CopyDocToDriver_VANTA60(DriverBlockBytes blockBytes, ConstDocDevModePrivateBytes docBytes)
{
    SettingsBytes block(blockBytes);
    const ConstSettingsBytes doc(docBytes);
    fieldsToDriver(block, doc, Family::Vanta60);

    block.setU32(104, doc.u32(Offset::ASResolution));
    // The driver knows no ribbon 13: it takes 12 for it.
    for (const auto &[field, blockOffset] : {std::pair{Offset::PC1Ribbon, 4240}, std::pair{Offset::PC2Ribbon, 8392}}) {
        // The table pass has already copied the 13, so it is replaced here; reading the block back
        // then gives 12.
        if (doc.u32(field) == 13)
            block.setU32(blockOffset, 12);
    }
    // Modes other than 2 go out as 1, so a record with mode 0 gives the driver 1.
    for (const auto &[field, blockOffset] : {std::pair{Offset::PC1Mode, 4248}, std::pair{Offset::PC2Mode, 8400}})
        block.setU32(blockOffset, doc.u32(field) == 2 ? 2 : 1);
    block.setU32(24900, 2);
}

void CopyDocToDriver_VANTA31(DriverBlockBytes blockBytes, ConstDocDevModePrivateBytes docBytes)
{
    SettingsBytes block(blockBytes);
    const ConstSettingsBytes doc(docBytes);
    vanta31FamilyToDriver(block, doc);
    block.setU32(4320, doc.u32(Offset::Vanta31Word));
}

void CopyDocToDriver_VANTA71(DriverBlockBytes blockBytes, ConstDocDevModePrivateBytes docBytes)
{
    SettingsBytes block(blockBytes);
    const ConstSettingsBytes doc(docBytes);
    vanta31FamilyToDriver(block, doc);
    block.setU32(120, doc.u32(Offset::Vanta71Words));
    block.setU32(128, doc.u32(Offset::Vanta71Words + 4));
    // For this member word 4320 comes from the third of its own words, not from Vanta31Word as in
    // CopyDocToDriver_VANTA31.
    block.setU32(4320, doc.u32(Offset::Vanta71Words + 8));
}
