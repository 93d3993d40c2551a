#pragma once

// The encoding field dialog: sets up the contact or contactless encoding of the open
// project - the built-in encoder or a user plug-in, the card kind, and which text
// fields are written to the chip or read from it, with their keys and blocks - and
// stores it as the project's encoding profile through the plug-in manager.

#include "encoding/EncInfo.h"
#include "foundation/controls/ui/CBaseDialog.h"

#include <QStringList>

#include <vector>

class CPluginManager;
class EncodingFieldHost;
class QCheckBox;
class QComboBox;
class QPushButton;
class SpreadList;

class CEncodingFieldDlg : public CBaseDialog
{
    Q_OBJECT

public:
    // Grid columns.
    enum Column { ColName = 1, ColUse, ColType, ColRead, ColKey, ColStart, ColEnd, ColData, ColumnCount };

    // kind: EncInfo::KindContact or KindContactless. startAfresh: the caller's encoding
    // switch was off, so the profile starts empty.
    CEncodingFieldDlg(CPluginManager &plugins, EncodingFieldHost &host, int kind, bool userPlugin, bool startAfresh,
                      QWidget *parent = nullptr);

    bool WriteProfile();
    const EncInfo &record() const { return m_info; }
    SpreadList *grid() const { return m_grid; }
    // Cancel: the grid's edits are dropped; a profile without items switches the kind off.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    // The key column takes the width the others leave.
    void fitKeyColumn();
    void readProfile();
    void fillControls();
    void fillRows();
    void updateBlockLists();
    void adjustRow(int row);
    void setRowDefaults(int row);
    int rowOf(const QString &fieldName) const;
    bool contactlessBuiltIn() const;
    int keyLimit() const;
    bool isRead(int row) const;
    bool readChecked(int row) const;
    bool blockRangeValid(int row) const;
    void OnBnClickedOk();
    void OnReset();
    void OnTypeChanged(int index);
    void OnCardTypeChanged();
    void onBeforeEdit(int row, int col, bool *cancel);
    void onEdited(int row, int col);
    bool refuse(const QString &text);

    CPluginManager &m_plugins;
    EncodingFieldHost &m_host;
    EncInfo m_info;
    int m_kind;
    bool m_user;
    bool m_startAfresh;
    bool m_bothKinds = false;
    bool m_resetDone = false;
    QStringList m_fields;
    std::vector<bool> m_readState; // "ATR"/"UID" of each row, also while hidden

    SpreadList *m_grid = nullptr;
    QComboBox *m_typeList = nullptr;
    QComboBox *m_cardList = nullptr;
    QComboBox *m_progressList = nullptr;
    QCheckBox *m_skipPower = nullptr;
    QCheckBox *m_proceedFormat = nullptr;
};
