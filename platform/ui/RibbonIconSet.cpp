/*
 * Keeps pixmaps by id and then by size, so one id can gather several sizes, and a later pixmap of
 * the same id and size replaces the earlier one.
 */
#include "platform/ui/RibbonIconSet.h"

void RibbonIconSet::add(int id, const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    // Keyed by the size it covers on screen, whatever the screen's pixel ratio.
    m_pixmaps[id][qRound(pixmap.deviceIndependentSize().width())] = pixmap;
}

int RibbonIconSet::addStrip(const QImage &strip, int size, const QList<int> &ids)
{
    if (strip.isNull() || size <= 0)
        return 0;
    int added = 0;
    for (int i = 0; i < ids.size(); ++i) {
        const int x = i * size;
        // Stops at the first square that does not fit: a strip 100 wide cut at 32 gives three
        // icons, as a fourth would end at 128.
        if (x + size > strip.width() || strip.height() < size)
            break;
        m_pixmaps[ids[i]][size] = QPixmap::fromImage(strip.copy(x, 0, size, size));
        ++added;
    }
    return added;
}

bool RibbonIconSet::contains(int id) const
{
    return m_pixmaps.count(id) != 0;
}

QIcon RibbonIconSet::icon(int id) const
{
    QIcon result;
    const auto it = m_pixmaps.find(id);
    if (it == m_pixmaps.end())
        return result;
    for (const auto &entry : it->second)
        result.addPixmap(entry.second);
    return result;
}

QPixmap RibbonIconSet::pixmap(int id, int size) const
{
    const auto it = m_pixmaps.find(id);
    if (it == m_pixmaps.end() || it->second.empty())
        return {};
    const auto exact = it->second.find(size);
    if (exact != it->second.end())
        return exact->second;
    // The map is ordered by size, so its last entry is the largest pixmap known, which loses least
    // when scaled.
    return it->second.rbegin()->second.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
