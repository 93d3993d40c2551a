/*
 * Keeps the current texts behind a mutex-guarded shared pointer that publishing swaps and each
 * lookup copies.
 */
#include "TextTables.h"

TextTables &TextTables::instance()
{
    static TextTables tables;
    return tables;
}

TextTables::TextTables() : m_maps(std::make_shared<const TextMaps>()) {}

std::shared_ptr<const TextMaps> TextTables::current() const
{
    std::lock_guard lock(m_mutex);
    return m_maps;
}

void TextTables::publish(std::shared_ptr<const TextMaps> maps)
{
    // An empty set stands in for null, because the lookups dereference the pointer unchecked.
    if (!maps)
        maps = std::make_shared<const TextMaps>();
    std::shared_ptr<const TextMaps> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_maps, std::move(maps));
    }
    // The old set is freed here, outside the lock, unless a reader still holds it.
}

QString TextTables::storedMessage(const QByteArray &key) const
{
    // The temporary pointer keeps this set alive until the text is copied out, even if another is
    // published meanwhile.
    return current()->messages.value(key);
}

QString TextTables::storedUiText(int id) const
{
    return current()->uiTexts.value(id);
}

void TextTables::resetForTests()
{
    publish(nullptr);
    setLanguageIndex(0);
}
