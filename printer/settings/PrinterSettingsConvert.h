#pragma once

// Conversions between the design's printer settings record and the driver families'
// settings blocks. The record side is the private part (25,452 bytes, behind the
// 220-byte public part); the driver side is the family's block, which sits in the last
// bytes of the driver's private DEVMODE data.

#include <cstdint>
#include <span>

using DocDevModePrivateBytes = std::span<std::uint8_t>;
using DriverBlockBytes = std::span<std::uint8_t>;
using ConstDriverBlockBytes = std::span<const std::uint8_t>;
using ConstDocDevModePrivateBytes = std::span<const std::uint8_t>;

// Driver to record. The VANTA conversion zeroes the whole private part first; the
// others write only their fields.
void CopyDriverToDoc_VANTA(DocDevModePrivateBytes doc, ConstDriverBlockBytes block);
void CopyDriverToDoc_VANTA60(DocDevModePrivateBytes doc, ConstDriverBlockBytes block);
void CopyDriverToDoc_VANTA31(DocDevModePrivateBytes doc, ConstDriverBlockBytes block);
void CopyDriverToDoc_VANTA71(DocDevModePrivateBytes doc, ConstDriverBlockBytes block);
void CopyDriverToDoc_VANTA32(DocDevModePrivateBytes doc, ConstDriverBlockBytes block);

// Record to driver; the VANTA31 conversion also serves VANTA32.
void CopyDocToDriver_VANTA(DriverBlockBytes block, ConstDocDevModePrivateBytes doc);
void CopyDocToDriver_VANTA60(DriverBlockBytes block, ConstDocDevModePrivateBytes doc);
void CopyDocToDriver_VANTA31(DriverBlockBytes block, ConstDocDevModePrivateBytes doc);
void CopyDocToDriver_VANTA71(DriverBlockBytes block, ConstDocDevModePrivateBytes doc);
