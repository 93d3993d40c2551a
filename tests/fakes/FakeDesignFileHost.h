/*
 * Stands in for the program around a design file: actions are noted in one list of calls, and the
 * answers come from public members that a test sets beforehand. Several actions also change those
 * members, so a later question sees their effect, as with the background mode or the window
 * placement. Plain questions such as the current side leave no entry in the list, and neither does
 * setting the background's visibility.
 */
#pragma once

// A design file host for tests: keeps what the program would show or remember, and
// records every call in order.

#include "document/designfile/DesignFileHost.h"

#include "document/DocDevMode.h"

#include <QStringList>

#include <array>
#include <functional>

class FakeDesignFileHost : public DesignFileHost
{
public:
    // Converts nothing: it notes the converter and the size of the old data, then writes a mark at
    // offset PublicSize. Converter 2 leaves 0xC0DE0002 there.
    void convertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record) override
    {
        calls << QStringLiteral("convert %1 %2").arg(int(which)).arg(oldData.size());
        // Marks the record so a test can tell which conversion ran.
        record.setU32(DocDevMode::PublicSize, 0xC0DE0000u + std::uint32_t(which));
    }
    // Gives the same device type for whatever name is asked; the name appears only in the list of
    // calls.
    int verifyDriver(const QString &name) override
    {
        calls << QStringLiteral("verifyDriver ") + name;
        return deviceType;
    }
    void setDocDev(const DocDevMode &record) override
    {
        calls << QStringLiteral("setDocDev");
        docDev = record;
    }
    void applySdkConfig42(int option) override
    {
        calls << QStringLiteral("applySdkConfig42 %1").arg(option);
        drawTextOption = option;
    }
    void setMagSettingsToDocDev(DocDevMode &record) override
    {
        calls << QStringLiteral("setMagSettingsToDocDev");
        // Zero means the record is left as it is, so a test that needs the word written must
        // choose another value.
        if (magSettingsWord)
            record.setU32(DocDevMode::Size - 4, magSettingsWord);
    }
    void getMagSettingsFromDocDev(const DocDevMode &record) override
    {
        calls << QStringLiteral("getMagSettingsFromDocDev");
        // Reads the same last four bytes that setMagSettingsToDocDev writes, so a value can be
        // followed through a round trip.
        magSettingsRead = record.u32(DocDevMode::Size - 4);
    }
    void updateTabForId() override { calls << QStringLiteral("updateTabForId"); }
    FrameWindowPlacement frameWindowPlacement() const override { return placement; }
    void setFrameWindowPlacement(const FrameWindowPlacement &p) override
    {
        calls << QStringLiteral("setFrameWindowPlacement");
        placement = p;
    }
    int currentSide() const override { return side; }
    // The side is used as an index without a check and must be 0 to 3.
    bool isBackgroundImageMode(int s) const override { return backgroundMode[std::size_t(s)]; }
    void switchBackgroundModeOff() override
    {
        calls << QStringLiteral("switchBackgroundModeOff");
        // Clears all four sides, not just the current one.
        backgroundMode.fill(false);
    }
    void sendViewCommand(int id) override
    {
        calls << QStringLiteral("command %1").arg(id);
        // This command flips the background mode of the current side, so sending it twice restores
        // the first state. Other commands are only noted.
        if (id == 1313)
            backgroundMode[std::size_t(side)] = !backgroundMode[std::size_t(side)];
    }
    int backgroundVisible(int s) const override { return visible[std::size_t(s)]; }
    void setBackgroundVisible(int s, int v) override { visible[std::size_t(s)] = v; }
    void initialUpdate() override { calls << QStringLiteral("initialUpdate"); }
    // Hands the name out once: the member is emptied by the exchange, and a second call returns an
    // empty string.
    QString takeStartupFileName() override { return std::exchange(startupFileName, QString()); }
    bool openProject(const QString &path) override
    {
        calls << QStringLiteral("openProject ") + path;
        return true;
    }

    QStringList calls;
    int deviceType = 0;
    DocDevMode docDev;
    int drawTextOption = -1;
    std::uint32_t magSettingsWord = 0; // written into the record's last word when set
    std::uint32_t magSettingsRead = 0;
    FrameWindowPlacement placement;
    int side = 0;
    std::array<bool, 4> backgroundMode{};
    std::array<int, 4> visible{};
    QString startupFileName;
};
