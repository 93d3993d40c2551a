#pragma once

// The printer the operator chose for the last database print, as its list text. The
// printer selection dialog writes it on the GUI thread; the print workers' encoding
// steps read a copy.

#include <QString>

#include <mutex>

class SelectedPrinterText
{
public:
    void set(const QString &text);
    QString copy() const;

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

extern SelectedPrinterText g_selectedPrinterText;
