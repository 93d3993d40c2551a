#pragma once

// The process-wide texts of the user interface: the UI language index and the texts
// of the loaded language. A load publishes a complete new set in one step, so a
// thread looking a text up sees either the old language or the new one, never a
// table half filled.

#include "TextMaps.h"

#include <atomic>
#include <memory>
#include <mutex>

class TextTables
{
public:
    static TextTables &instance();

    // The UI language index (TextLanguages::Codes) the next load reads.
    int languageIndex() const { return m_languageIndex.load(); }
    void setLanguageIndex(int index) { m_languageIndex.store(index); }

    // The texts as published; never null.
    std::shared_ptr<const TextMaps> current() const;
    void publish(std::shared_ptr<const TextMaps> maps);

    // The stored text of a key or id, "" when missing; escapes are left as stored.
    QString storedMessage(const QByteArray &key) const;
    QString storedUiText(int id) const;

    // Empty texts and language index 0.
    void resetForTests();

private:
    TextTables();

    std::atomic<int> m_languageIndex{0};
    mutable std::mutex m_mutex; // guards the pointer only; the maps are never changed
    std::shared_ptr<const TextMaps> m_maps;
};
