#pragma once

// The image edit dialog's SDK for model tests: one image unit as the design has it,
// every call recorded, and scripted answers for the round trip (a framed face for Auto
// Portrait, corrected values for Auto Effect).

#include "properties/ImageEditSdk.h"

#include <QStringList>

#include <optional>

class FakeImageEditSdk : public ImageEditSdk
{
public:
    FakeImageEditSdk()
    {
        design.version = SdkUnitKind::RecordVersion;
        design.kind = SdkUnitKind::Image;
        design.unitNumber = 1;
        design.width = 300;
        design.height = 400;
        design.scaleX = design.scaleY = 10000;
        design.alignment = 0x11;
        design.zoomMethod = 2;
    }

    int openDevice() override { return log(QStringLiteral("openDevice"), openResult); }
    void closeDevice() override { calls << QStringLiteral("closeDevice"); }
    int openDocument(const QString &path) override { return log(QStringLiteral("openDocument ") + path, 0); }
    int setFieldValue(const QString &field, const QString &value) override
    {
        return log(QStringLiteral("setFieldValue ") + field + u' ' + value, 0);
    }
    int linkedUnit(const QString &field, SdkImageUnit &unit) override
    {
        if (field != fieldName)
            return log(QStringLiteral("linkedUnit ") + field, -5);
        unit = design;
        return log(QStringLiteral("linkedUnit ") + field, 0);
    }
    int setUnit(const SdkImageUnit &unit) override
    {
        versions << unit.version;
        sent = unit;
        return log(QStringLiteral("setUnit"), 0);
    }
    int unitDirect(SdkImageUnit &unit) override
    {
        versions << unit.version;
        // The design's unit is read back as it stands; the round trip gets the answers.
        if (sent) {
            if (unit.autoPortrait && portrait) {
                unit.scaleX = unit.scaleY = portrait->scaleX;
                unit.offsetX = portrait->offsetX;
                unit.offsetY = portrait->offsetY;
            }
            if (unit.autoEffect && effect) {
                unit.brightness = effect->brightness;
                unit.contrast = effect->contrast;
            }
        }
        return log(QStringLiteral("unitDirect"), 0);
    }

    QString fieldName = QStringLiteral("PHOTO");
    SdkImageUnit design{};
    int openResult = 0;
    std::optional<SdkImageUnit> portrait;
    std::optional<SdkImageUnit> effect;
    std::optional<SdkImageUnit> sent;
    QStringList calls;
    QList<int> versions;

private:
    int log(const QString &call, int result)
    {
        calls << call;
        return result;
    }
};
