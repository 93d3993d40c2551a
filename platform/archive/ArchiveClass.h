#pragma once

// The name and schema under which a class's objects are stored in an object list.

#include <QByteArray>

#include <cstdint>

struct ArchiveClass {
    QByteArray name;         // ASCII, stored without terminator
    std::uint16_t schema = 0;
};

// The framework's object-record tags.
namespace ArchiveTag {
constexpr std::uint16_t Null = 0x0000;
constexpr std::uint16_t NewClass = 0xFFFF;
constexpr std::uint16_t ClassFlag = 0x8000;
constexpr std::uint16_t BigIndex = 0x7FFF;
constexpr std::uint32_t BigClassFlag = 0x80000000u;
// The running index never grows beyond this (the framework's map limit).
constexpr std::uint32_t MaxMapCount = 0x3FFFFFFEu;
} // namespace ArchiveTag
