#pragma once

// The "Input Data" dialog: the content of a text or barcode object and, for a
// MaxiCode, its postal code of at most 15 characters.

#include "foundation/controls/ui/CBaseDialog.h"

class QLabel;
class QLineEdit;

class CInputValueDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2140;
    enum ControlId { ContentId = 1783, ZipCodeId = 1784, ZipLabelId = 2092, OkId = 1606, CancelId = 2 };
    static constexpr int MaxZipLength = 15;

    CInputValueDlg(const QString &text, const QString &zipCode, bool zipEnabled, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QString zipCode() const { return m_zipCode; }

    void accept() override;

private:
    QLineEdit *m_content = nullptr;
    QLineEdit *m_zip = nullptr;
    QLabel *m_zipLabel = nullptr;
    QString m_text;
    QString m_zipCode;
};
