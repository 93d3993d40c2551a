/*
 * Guards one text with a mutex; readers get their own copy, never a reference.
 */
#include "SelectedPrinterText.h"

SelectedPrinterText g_selectedPrinterText;

void SelectedPrinterText::set(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_text = text;
}

QString SelectedPrinterText::copy() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}
