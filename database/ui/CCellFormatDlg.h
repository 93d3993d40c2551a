#pragma once

// "Format": field by field, whether the values an Excel import reads are general
// values, dates or times, and in which locale's date or time format they are written.
// The caller sets the field names ("|NAME|BIRTH|..."), runs the dialog and, on Set,
// reads one "NAME:code" entry per used field. Enter and Esc neither close nor confirm.

#include "foundation/controls/ui/CBaseDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class SpreadList;

class CCellFormatDlg : public CBaseDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2124;
    static constexpr int kLocaleCombo = 1630;
    static constexpr int kFieldEdit = 1134;
    static constexpr int kFieldGrid = 1938;
    static constexpr int kFormatGrid = 2400;
    static constexpr int kSetButton = 1589;
    // Columns of the field grid.
    enum FieldColumn { NumberCol = 0, NameCol = 1, TypeCol = 2, SampleCol = 3, CodeCol = 4, UseCol = 5 };

    explicit CCellFormatDlg(QWidget *parent = nullptr);
    ~CCellFormatDlg() override;

    // Set by the caller before the dialog runs.
    int m_bindingCount = 0;
    QString m_fieldList;
    // Read by the caller after Set: "NAME:code|NAME:code", and how many entries.
    QString m_result;
    int m_resultCount = 0;

    SpreadList *fieldGrid() const { return m_fieldGrid; }
    SpreadList *formatGrid() const { return m_formatGrid; }
    QComboBox *localeCombo() const { return m_locale; }

    void OnLocaleChange();
    void OnBnClickedSet();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void InitFieldGrid();
    void OnFieldGridClick();
    void OnFieldGridDblClick();
    void OnFieldGridComboClose(int row, int col);
    void OnFormatGridClick();
    void OnFormatGridDblClick();
    // A sample's box changed: store the sample, or drop the field's format and use.
    void SampleToggled(int sampleRow);
    void LoadFormatList(int row);
    void FillFormatGrid(int row);
    void StoreFormat(int row, int sampleRow);
    void ClearFormatIfNotUsed(int row);
    void ClearFirstTickedFormat();
    // 0 General, 1 Date, 2 Time, by the type cell's text.
    int typeOf(int row) const;
    QStringList typeNames() const;

    QComboBox *m_locale = nullptr;
    QLineEdit *m_fieldName = nullptr;
    SpreadList *m_fieldGrid = nullptr;
    SpreadList *m_formatGrid = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_formatList = QStringLiteral("|None|");
    bool m_initialised = false;
};
