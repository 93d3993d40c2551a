/*
 * Builds sample projects on disk, each in its own folder under Templates, and has the wizard's
 * pictures written first. For a sample, the design is composed in memory and written as bytes,
 * then the global theVantaDB is pointed at the folder to save the project file and make the card
 * table. The tile pictures and, for a described sample, the Template section follow once that
 * project has been cleared. Because theVantaDB is shared, writing a sample replaces whatever
 * project it held and ends by clearing it.
 */
#include "SampleTemplates.h"

#include "platform/win/NoLinkFile.h"

#include "TemplateCatalogue.h"
#include "TemplateImages.h"

#include "database/CVantaDB.h"
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/QuietDesignFileHost.h"
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SampleTemplates {

namespace {

// With described false no Template section is written, so LoadTemplates finds no Name in the
// project file and goes through undescribedTemplate.
struct Sample
{
    const char16_t *name;
    bool landscape;
    bool described;
};
constexpr Sample kSamples[] = {{u"Staff_Landscape", true, true}, {u"Staff_Portrait", false, false}};

CWObj *addElement(DesignState &state, int type, const RECT &frame)
{
    OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, type, frame, LineSettings{LineStyle::None, 0},
                                           FillSettings{0, 0xFFFFFF, 0});
    // Taken before the move, after which the state's list owns the object; the pointer is good
    // only while the list keeps it.
    CWObj *raw = obj.get();
    state.LayerObjectLists[0][CardLayer::ColourAndBlack].push_back(std::move(obj));
    return raw;
}

void addText(DesignState &state, std::int32_t fieldId, const RECT &frame, int size)
{
    // The cast relies on ObjectType::Text giving a CGTxt element. The fieldId has to be one of the
    // ids design() adds to the field list.
    auto &text = static_cast<CGTxt &>(*addElement(state, ObjectType::Text, frame)->element());
    text.fieldId = fieldId;
    text.text.clear();
    text.fontSize = size;
    text.faceName = QStringLiteral("Arial");
    text.textColor = 0;
}

// A staff card: a photo, the name and the department. Card geometry in dots at 300 dpi
// (1012 x 638 landscape).
QByteArray design(bool landscape)
{
    DesignState state;
    DocDevMode &record = state.DocDevModeRecord;
    record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    record.setU16(DocDevMode::Orientation, landscape ? 2 : 1);
    record.setI32(DocDevMode::PC1Use, 1);
    // The text and image elements below refer to these ids 0, 1 and 2, so a change here has to be
    // made there too.
    FieldList::add(state, createOwned<CGFld>(0, QStringLiteral("NAME")));
    FieldList::add(state, createOwned<CGFld>(1, QStringLiteral("DEPARTMENT")));
    FieldList::add(state, createOwned<CGFld>(2, QStringLiteral("PHOTO")));
    FieldList::recomputeMaxFieldId(state);
    // Both photo frames are 280 x 360 dots. In landscape the texts run from 400 to 960, which
    // leaves 52 dots to the edge at 1012.
    const RECT photo = landscape ? RECT{60, 140, 340, 500} : RECT{178, 80, 458, 440};
    const RECT name = landscape ? RECT{400, 200, 960, 290} : RECT{40, 500, 598, 590};
    const RECT department = landscape ? RECT{400, 320, 960, 390} : RECT{40, 620, 598, 690};
    auto &picture = static_cast<CGImg &>(*addElement(state, ObjectType::Image, photo)->element());
    picture.fieldId = 2;
    picture.zoomMethod = 2;
    addText(state, 0, name, 16);
    addText(state, 1, department, 11);
    QuietDesignFileHost host;
    return DesignFile::write(state, host);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // A short write counts as a failure too.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString writeSample(const QString &programFolder, const Sample &sample)
{
    const QString name = QString::fromUtf16(sample.name);
    const QString projectFile = TemplateCatalogue::templateFile(programFolder, name, QStringLiteral("vdq"));
    const QString designFile = TemplateCatalogue::templateFile(programFolder, name, QStringLiteral("vdz"));
    const QString folder = QFileInfo(projectFile).path() + u'/';
    // The project file alone marks a sample as present; a design left behind without one is
    // written again.
    if (QFileInfo::exists(projectFile))
        return {};
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make ") + folder;
    if (!writeFile(designFile, design(sample.landscape)))
        return QStringLiteral("cannot write the design of ") + name;

    // The project file and the card database as a project of that name has them.
    theVantaDB.setProject(folder, name);
    theVantaDB.SetProjectPaths();
    theVantaDB.m_tableName = name + QStringLiteral("_tbl");
    theVantaDB.m_designFields = {DesignFieldEntry{QStringLiteral("NAME"), 32},
                                 DesignFieldEntry{QStringLiteral("DEPARTMENT"), 32},
                                 DesignFieldEntry{QStringLiteral("PHOTO"), 16}};
    // The table is tried only when the project file could be saved.
    bool written = theVantaDB.SaveProjectFile() && theVantaDB.CreateCardTable(QStringLiteral("NAME|DEPARTMENT|PHOTO"));
    // Record-grid widths (twips / 20) that show a whole name and department; without
    // them the first column read as the narrowest the grid allows.
    theVantaDB.m_colWidths = QStringLiteral("160|160|100");
    // A second save, because the column widths were set after the first one.
    written = written && theVantaDB.SaveProjectFile();
    // From here to ClearProject the steps run whether or not the writing worked; the failure is
    // reported only afterwards.
    theVantaDB.cardDatabase().Close();
    // Folders the project paths make; a template has no working files of its own.
    for (const QString &made : {theVantaDB.m_backupFolder, folder + QStringLiteral("ImageTmp")})
        NoLinkFile::removeTree(folder, made);
    theVantaDB.ClearProject();
    if (!written)
        return QStringLiteral("cannot write the project file or card database of ") + name;

    TemplateInfo info;
    info.orientation = sample.landscape ? 2 : 1;
    info.name = name;
    info.pictureFolder = folder;
    info.selectedFace = name + QStringLiteral("_on.bmp");
    info.normalFace = name + QStringLiteral("_off.bmp");
    // PHOTO is left out: the list names text fields, as textFields in the catalogue collects them.
    info.fieldList = QStringLiteral("NAME|DEPARTMENT");
    info.designPath = designFile;
    const QSize face = sample.landscape ? QSize(340, 200) : QSize(220, 330);
    for (bool on : {false, true}) {
        const QImage picture = TemplateImages::cardPicture(face, sample.landscape, false, false, false, false, on);
        if (!picture.save(folder + (on ? info.selectedFace : info.normalFace), "BMP"))
            return QStringLiteral("cannot write the pictures of ") + name;
    }
    if (sample.described) {
        IniFile project(projectFile);
        if (!TemplateCatalogue::writeDescription(project, info))
            return QStringLiteral("cannot describe ") + name;
    }
    return {};
}

} // namespace

QString writeAll(const QString &programFolder)
{
    if (!TemplateImages::writeAll(programFolder))
        return QStringLiteral("cannot write the wizard's pictures");
    // Stops at the first failure; samples already written stay, and the next call passes over
    // them.
    for (const Sample &sample : kSamples) {
        const QString failure = writeSample(programFolder, sample);
        if (!failure.isEmpty())
            return failure;
    }
    return {};
}

} // namespace SampleTemplates
