#pragma once

// The operator's editing options and user-interface language, kept in the options key
// of the current user's registry. One process-wide instance holds the values the
// editing commands use; the key is read once while the main frame is created and
// written at the end of every language switch.

#include <QString>

#include <cstdint>

struct EditingOptions
{
    std::uint32_t barcodeSizeByFrame = 0;
    std::uint32_t textOption = 0;
    std::uint32_t imageScaleDetail = 1;
    std::uint32_t imageScaleNormal = 5;
    std::uint32_t imageScaleGrand = 10;
    std::uint32_t imageMoveDetail = 1;
    std::uint32_t imageMoveNormal = 8;
    std::uint32_t imageMoveGrand = 16;

    friend bool operator==(const EditingOptions &, const EditingOptions &) = default;
};

// One registry value of the options and the member that holds it, in write order.
struct EditingOptionValue
{
    const char16_t *name;
    std::uint32_t EditingOptions::*member;
};

class RegistryOptions
{
public:
    static RegistryOptions &instance();

    EditingOptions &options() { return m_options; }
    const EditingOptions &options() const { return m_options; }

    // The options key path. It is fixed once, at start-up, from the English text of
    // the key (so a later language switch writes to the same key); empty means no
    // option is read or written.
    const QString &keyPath() const { return m_keyPath; }
    void setKeyPath(const QString &keyPath) { m_keyPath = keyPath; }

    // Reads the eight values over the current ones (a missing value keeps its
    // current one) and returns the start-up language command the Language value
    // selects: Japanese for "JPN" in any letter case, English otherwise.
    int read();
    // Writes the eight values and the Language code of the given language command, in one
    // write of the profile handed to its writer thread (RegistryStore::writeProfileLater).
    // Failures are not reported to the operator; false when there is no key to write.
    bool write(int languageCommand) const;

    // The values in write order.
    static const EditingOptionValue *valuesBegin();
    static const EditingOptionValue *valuesEnd();

    // Defaults and no key path.
    void resetForTests();

private:
    RegistryOptions() = default;

    EditingOptions m_options;
    QString m_keyPath;
};
