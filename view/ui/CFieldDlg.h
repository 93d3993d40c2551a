#pragma once

// The field manager: a modeless tool window of the design view listing the design's
// fields with their values and a legend of where each is used (card side, print panel,
// element kind). A click on a field selects the elements that use it on the side shown
// (a second click switches to the other side where it is used); Connect binds the first
// selected element to the field, Disconnect takes the field from every element.

#include "view/DesignViewModel.h"
#include "view/FieldManagerRules.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CFieldDlg : public QDialog, public FieldManagerPort
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2133;
    enum ControlId { ListId = 1868, PrintId = 1609, ConnectId = 1607, DisconnectId = 1618, CloseId = 1, PickImageId = 51 };
    static constexpr int kButtonTimerMs = 50;
    static constexpr int kIconSize = 12;

    // Runs a command of the owner view: the side switches (1449 front, 1444 back) and
    // printing (57607).
    using ViewCommand = std::function<void(int command)>;

    CFieldDlg(DesignViewModel &model, ViewCommand viewCommand, QWidget *parent = nullptr);
    // The project's card table for renames (not owned); nullptr: no table to follow.
    void setFieldTable(FieldTable *table) { m_table = table; }
    // Saves and redraws the design after a field changed (not given: only redrawn).
    void setDesignSaver(std::function<void()> save) { m_save = std::move(save); }
    // Saves the design and has the project read its fields after a connection (not
    // given: the design is only redrawn).
    void setConnectSaver(std::function<void()> save) { m_connectSave = std::move(save); }
    ~CFieldDlg() override;

    QTreeWidget *list() const { return m_list; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *printButton() const { return m_print; }
    // The "..." button of a picture field's row; nullptr when none is shown.
    QPushButton *pickImageButton() const { return m_pickImage; }
    // The legend mask of a list row.
    int usageOfRow(int row) const;

    void RefreshFieldList();
    void AddBlankField();
    void UpdateFieldIcons();
    void updateButtons();
    void OnListClick(int row);
    void OnConnectField();
    void OnDisconnect();
    void OnPrint();
    // The "..." button: the picture file dialog at the field's value; a chosen file
    // becomes the field's value and its elements show it.
    void OnPickImage();
    // In-place editing of a name (column 0) or value (column 1); the value of the
    // blank last row is not edited.
    bool BeginInlineEdit(int row, int column);
    // The edit's text arrives: a name is filtered and checked, a field renamed (its
    // binding follows), created or given its value, and the list rebuilt.
    void EndInlineEdit(int row, int column, const QString &text);

    // The row's field after "M0037": its column goes from the card table (through the
    // project's table), then the field from every element and the list. Nothing changes
    // when the column stays.
    void OnDeleteField(int row);
    // The context menu of a field row: delete (1133) and edit (1134).
    void OnListRClick(int row, const QPoint &globalPos);
    using MenuRunner = std::function<int(QMenu &menu, const QPoint &at)>;
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

    // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X: on the open editor, else on the current row's
    // value (pasting or cutting sets the field's value at once). True when handled.
    bool OnControlKey(int key);

    // FieldManagerPort
    bool isOpen() const override { return isVisible(); }
    void rebuildList() override { RefreshFieldList(); }
    void appendBlankRow() override { AddBlankField(); }
    void updateFieldIcons() override { UpdateFieldIcons(); }

    // The legend's picture of a mask bit, drawn at 12 x 12.
    static QPixmap legendIcon(int bit, qreal devicePixelRatio);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class RowDelegate;
    QLineEdit *openEditor() const;
    // The design changed by the list: modified, the list rebuilt, the design saved and
    // shown again.
    void fieldsChanged();
    int selectedRow() const;

    DesignViewModel &m_model;
    // The "..." button over the value cell of a picture field's row.
    void showPickImageButton(int row);

    ViewCommand m_viewCommand;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QPushButton *m_print = nullptr;
    QPointer<QPushButton> m_pickImage;
    QTimer m_buttons;
    int m_currentRow = -1;
    FieldTable *m_table = nullptr;
    MenuRunner m_menuRunner;
    std::function<void()> m_save;
    std::function<void()> m_connectSave;
};
