#pragma once

// A program folder with a Templates folder for the catalogue and creation tests, and the
// simulated printer libraries of the build's program folder loaded into the global
// tables (unloaded again at the end).

#include "TempFolder.h"
#include "TestCardDesign.h"

#include "printer/EmptyDevice.h"
#include "printer/SdkTables.h"
#include "platform/win/IniFile.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>

class LoadedSdk
{
public:
    LoadedSdk()
    {
        m_loaded = g_vantaComm2.Load(TestPaths::programDir() + QStringLiteral("/VantaComm2.so")) == 1
                   && g_vantaComm60.Load(TestPaths::programDir() + QStringLiteral("/VantaComm60.so")) == 1;
    }
    ~LoadedSdk()
    {
        CloseEmptyDevice();
        g_vantaComm60.Unload();
        g_vantaComm2.Unload();
    }
    bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

class TemplateFolder
{
public:
    QString programFolder() const { return m_folder.path(); }
    QString file(const QString &relative) const { return m_folder.file(relative); }

    // Templates/<folder>/<folder>.vdz: the test card (text fields NAME and TITLE, image
    // field PHOTO) in the given orientation (2 landscape, 1 portrait).
    bool writeDesign(const QString &folder, int orientation = 2) const
    {
        DesignState state;
        TestCardDesign::build(state);
        state.DocDevModeRecord.setU16(DocDevMode::Orientation, uint16_t(orientation));
        auto &title = static_cast<CGTxt &>(
            *TestCardDesign::addElement(state, 0, ObjectType::Text, RECT{50, 200, 500, 260})->element());
        title.fieldId = 2;
        FakeDesignFileHost host;
        return writeBytes(templateFile(folder, QStringLiteral("vdz")), DesignFile::write(state, host));
    }
    // Templates/<folder>/<folder>.vdq with the given [Template] lines (none: no section).
    bool writeProject(const QString &folder, const QByteArray &templateSection = {}) const
    {
        QByteArray text = "[Project]\r\nDBFile=x.db\r\n";
        if (!templateSection.isEmpty())
            text += "[Template]\r\n" + templateSection;
        return writeBytes(templateFile(folder, QStringLiteral("vdq")), text);
    }
    bool writePicture(const QString &relative) const
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(file(relative), "BMP");
    }
    // Both faces of a template's default pictures.
    bool writeFaces(const QString &name, const QString &folder = {}) const
    {
        const QString at = QStringLiteral("Templates/") + (folder.isEmpty() ? name : folder) + u'/';
        return writePicture(at + name + QStringLiteral("_on.bmp")) && writePicture(at + name + QStringLiteral("_off.bmp"));
    }
    QString templateFile(const QString &folder, const QString &suffix) const
    {
        return file(QStringLiteral("Templates/%1/%1.%2").arg(folder, suffix));
    }
    QString templateValue(const QString &folder, const QString &key) const
    {
        return IniFile(templateFile(folder, QStringLiteral("vdq"))).getString(QStringLiteral("Template"), key, QString(), 4096);
    }
    QByteArray bytes(const QString &path) const
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private:
    bool writeBytes(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    TempFolder m_folder;
};
