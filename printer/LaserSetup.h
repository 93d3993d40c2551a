#pragma once

// The Laser Setup dialog's work without its window: the rules that turn the module's
// records into the values shown and back (setup versions, DPI sets, power levels,
// galvo factors, range checks), and the session on the module (open, read, status,
// store, close) over the global VantaComm60 table.

#include "LaserRecords.h"

#include "simulators/printersdk/SdkTypes.h"

#include <QString>
#include <QStringList>

#include <array>

// One DPI's power set as the dialog shows it: image powers in percent of 255.
struct LaserPowerSet
{
    int levelIndex = 0; // 0 for level "1"
    int textPower = 0, textSpeed = 0;
    int linePower = 0, lineSpeed = 0;
    int imagePercent1 = 0, imagePercent2 = 0, imageSpeed = 0;

    bool operator==(const LaserPowerSet &) const = default;
};

// The position edits: field size, offset X, offset Y, angle.
using LaserPositionTexts = std::array<QString, 4>;
// Galvo factors: X scale, ellipse, parallelogram, trapezoid, then the same for Y.
using LaserGalvoTexts = std::array<QString, 8>;

namespace LaserSetupRules {

constexpr int kDpi[2] = {600, 1200};
constexpr int kLevels = 25;

LaserPowerSet shownSet(const LaserPowerTable &table, int dpiChoice);
// Keeps a shown set in the table's slots of the DPI (no clamps: a DPI switch keeps
// what was typed).
void keepSet(LaserPowerTable &table, int dpiChoice, const LaserPowerSet &set);
// A power level chosen: its text, line and second image power.
LaserPowerSet levelChosen(int dpiChoice, int levelIndex, LaserPowerSet set);
// The table a Store writes: the DPI and the shown set, clamped.
LaserPowerTable storedTable(const LaserPowerTable &current, int dpiChoice, const LaserPowerSet &set);

// Field size and angle: plain at version 1, tenths from version 2; offsets in tenths.
QString positionText(int index, int32_t value, int version);
QString galvoText(int32_t value);
// A galvo factor as a decimal number: "1.05" is 10,500; unparsable is 0.
int32_t parseGalvoValue(const QString &text);
// The position a Store writes; failing holds the message keys of the values out of
// range ("M0110" size, "M0111"/"M0112" offsets, "M0113" angle).
struct PositionCheck
{
    LaserPosition position;
    QStringList failing;
};
PositionCheck checkPosition(int version, const LaserPositionTexts &texts);
LaserGalvo storedGalvo(int32_t leading, bool negateX, bool negateY, const LaserGalvoTexts &factors);

} // namespace LaserSetupRules

class LaserSetupSession
{
public:
    enum class Opened { Ready, NoLibrary, NoDevice, OpenFailed };

    // Loads the library when needed, finds the first "Laser 95" printer and opens it;
    // messages are shown here. NoLibrary and NoDevice close the dialog.
    Opened open();
    // Reads serial number, version, position, galvo and power records (the defaults
    // when asked) and stops at the first failure with "M0101": false then.
    bool GetLaserData(bool defaults);
    // The module's status allows work; otherwise its message has been shown.
    bool CheckLaserStatus();

    struct StoreInput
    {
        int version = 1;
        LaserPositionTexts position;
        bool negateX = false, negateY = false;
        LaserGalvoTexts galvo;
        int dpiChoice = 0;
        LaserPowerSet power;
    };
    // Writes version, position, galvo (from version 2) and the DPI's power set: true
    // when everything was written. Values out of range write nothing.
    bool Store(const StoreInput &input);
    // Ends the set-up: reconnects the module, ends its set-up mode, writes the
    // calibration file and closes the device.
    void CancelLaser();

    const QString &serialText() const { return m_serial; }
    int version() const { return m_version; }
    // What was read last (the defaults after GetLaserData(true)).
    const LaserPosition &shownPosition() const { return m_shownPosition; }
    const LaserGalvo &shownGalvo() const { return m_shownGalvo; }
    const LaserPowerTable &shownPower() const { return m_shownPower; }
    const LaserPosition &currentPosition() const { return m_position; }
    const LaserGalvo &currentGalvo() const { return m_galvo; }

private:
    bool writeChecked(int32_t item, int32_t *values, int32_t count);

    QString m_serial;
    int m_version = 1;
    LaserPosition m_position, m_defaultPosition, m_shownPosition;
    LaserGalvo m_galvo, m_defaultGalvo, m_shownGalvo;
    LaserPowerTable m_power, m_defaultPower, m_shownPower;
};
