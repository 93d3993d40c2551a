/*
 * Passes a rotation edited on one page to the pages of other kinds; edited calls arriving
 * meanwhile return at once.
 */
#include "RotationEcho.h"

void RotationEcho::addPage(int pageKind, SetRotation set)
{
    m_pages.push_back({pageKind, std::move(set)});
}

void RotationEcho::edited(int pageKind, int degrees)
{
    if (m_echoing)
        return;
    m_echoing = true;
    for (const Page &page : m_pages) {
        if (page.kind != pageKind)
            page.set(degrees);
    }
    m_echoing = false;
}
