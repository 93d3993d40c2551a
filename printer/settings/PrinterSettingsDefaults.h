#pragma once

// The default driver DEVMODE images of three models (public part, the driver's own 564
// bytes, then the family's block), and the default settings of a design's record.

#include <QByteArray>

class DocDevMode;

// 13,216 bytes: the VANTA-30 (family VANTA).
QByteArray InitDefaultDevModeVanta30();
// 13,760 bytes: the VANTA-31 (VANTA31 family).
QByteArray InitDefaultDevModeVanta31();
// 25,720 bytes: the VANTA-60.
QByteArray InitDefaultDevModeVanta60();
// The default image of a device type's family (a VANTA-30, VANTA-31 or VANTA-60 image).
QByteArray InitDefaultDevModeFor(int deviceType);

// The model's default settings in the record; the VANTA-60 keeps the public part, the
// VANTA-31 takes its image's but keeps the record's orientation.
void ResetDocDevModeVanta60(DocDevMode &record);
void ResetDocDevModeVanta31(DocDevMode &record);
