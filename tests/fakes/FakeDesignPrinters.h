#pragma once

// The design's printer pieces as a script: installed printers, driver answers and
// driver settings by name, and a device environment with the masks it is given; each
// records what it was asked. Left empty, they find no printer and change nothing.

#include "printer/design/DesignPrinters.h"

#include <QMap>

#include <array>
#include <string>
#include <vector>

// Printers as a script: installed lists, driver answers and driver settings by name.
class FakeDesignPrinters : public DesignPrinterLookup, public DesignDriverSettings
{
public:
    QStringList localPrinters() override { return local; }
    QStringList networkPrinters() override { return network; }
    bool findPrinterSimilarLonger(QString &name) override
    {
        for (const QString &p : local + network)
            if (p.startsWith(name)) {
                name = p;
                return true;
            }
        return false;
    }
    QString findInstalledPrinter() override { return installed; }
    int verifyDriverByName(const QString &name) override { return driverType.value(name, 0); }
    std::optional<DocDevMode> driverSettings(const QString &name) override
    {
        journal.push_back("driver settings " + name.toStdString());
        if (!settings.contains(name))
            return std::nullopt;
        return settings.value(name);
    }
    std::optional<DocDevMode> pushToDriver(const QString &name, const DocDevMode &record,
                                           const BlockEdit &edit = {}) override
    {
        journal.push_back("push " + name.toStdString());
        if (refusePush)
            return std::nullopt;
        pushed = record;
        if (edit) {
            // A settings block of the scripted family, as the driver would hand it.
            edit(blockDeviceType, block);
            journal.push_back("block edited");
        }
        // The driver answers with its own name.
        DocDevMode answer = record;
        answer.setDeviceName(name);
        return answer;
    }
    int sdkDeviceType(const QString &name) override { return sdkType.value(name, 0); }
    bool hasMultipleModules(const QString &name) override
    {
        journal.push_back("modules " + name.toStdString());
        return multipleModules;
    }
    void setDocDev(const DocDevMode &record, int deviceType) override
    {
        journal.push_back("set doc dev " + record.deviceName().toStdString() + " type " + std::to_string(deviceType));
    }

    QStringList local;
    QStringList network;
    QString installed;
    QMap<QString, int> driverType;
    QMap<QString, DocDevMode> settings;
    QMap<QString, int> sdkType;
    bool multipleModules = false;
    bool refusePush = false;
    DocDevMode pushed;
    int blockDeviceType = 5;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(12432, 0);
    std::vector<std::string> journal;
};

class FakeDeviceEnvironment : public DeviceEnvironment
{
public:
    void initPage(DocDevMode &) override { journal.push_back("init page"); }
    void matchDeviceEnvironment(const QString &printer, const DocDevMode &) override
    {
        journal.push_back("match " + printer.toStdString());
    }
    CardRenderer::MediaMasks mediaMasks(int side) override
    {
        maskSides.push_back(side);
        return masks[std::size_t(side & 3)];
    }

    std::array<CardRenderer::MediaMasks, 4> masks;
    std::vector<int> maskSides; // the sides whose masks were asked for, in order
    std::vector<std::string> journal;
};
