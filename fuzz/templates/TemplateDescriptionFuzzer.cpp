// Any bytes as a template's project file, the description the template wizard lists it
// by: a template listed has its pictures inside the Templates folder under plain file
// names, and every text within its field's capacity.

#include "shell/templates/TemplateCatalogue.h"
#include "shell/templates/TemplateDesignSource.h"
#include "shell/templates/TemplateInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A design with a text field and a barcode field, always readable.
class FixedDesign : public TemplateDesignSource
{
public:
    bool openDevice() override { return true; }
    bool hasDevice() const override { return true; }
    int openDocument(const QString &) override { return 0; }
    int fieldCount(int &count) override
    {
        count = 2;
        return 0;
    }
    int fieldName(int index, QString &name) override
    {
        name = index == 0 ? QStringLiteral("Name") : QStringLiteral("Code");
        return 0;
    }
    int fieldKind(const QString &name, int &kind) override
    {
        kind = name == u"Name" ? 32 : 64;
        return 0;
    }
    int previewSize(QSize &size) override
    {
        size = QSize(86, 54);
        return 0;
    }
    int closeDocument() override { return 0; }
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A program folder with one template "Card" and its pictures, and pictures outside the
// Templates folder that a description must not reach.
QString programFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/fuzz_templates_%1").arg(::getpid());
    for (const char *picture : {"Templates/Card/Card_on.bmp", "Templates/Card/Card_off.bmp",
                                "Templates/Card/other.bmp", "Outside/Card_on.bmp", "Outside/Card_off.bmp"})
        touch(folder + u'/' + QString::fromLatin1(picture));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString program = programFolder();
    static const QString templates = QFileInfo(program + QStringLiteral("/Templates")).canonicalFilePath();
    {
        QFile file(TemplateCatalogue::templateFile(program, QStringLiteral("Card"), QStringLiteral("vdq")));
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    FixedDesign design;
    for (const TemplateInfo &info : TemplateCatalogue::LoadTemplates(program, design)) {
        const QString folder = QFileInfo(info.pictureFolder).canonicalFilePath();
        check(folder == templates || folder.startsWith(templates + u'/'));
        check(TemplateCatalogue::isPlainComponent(info.selectedFace)
              && TemplateCatalogue::isPlainComponent(info.normalFace));
        check(QFileInfo::exists(info.pictureFolder + info.selectedFace)
              && QFileInfo::exists(info.pictureFolder + info.normalFace));
        check(info.name.size() < TemplateInfo::NameCapacity && info.fieldList.size() < TemplateInfo::FieldListCapacity
              && info.pictureFolder.size() < TemplateInfo::PathCapacity
              && info.designPath.size() < TemplateInfo::PathCapacity);
    }
    return 0;
}
