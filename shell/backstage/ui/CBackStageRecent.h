#pragma once

// The backstage's recent page: the files opened last, newest first. Choosing one
// closes the backstage and opens it; the list is read again each time the page shows.

#include "platform/ui/BackstagePage.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;

class CBackStageRecent : public QWidget, public BackstagePage
{
    Q_OBJECT

public:
    static constexpr int kPageId = 2120;
    enum ControlId { TitleId = 2098, ListId = 2009 };

    struct Hooks
    {
        std::function<QStringList()> entries;
        std::function<void(const QString &)> open;
        std::function<void()> closeBackstage;
    };

    explicit CBackStageRecent(Hooks hooks, QWidget *parent = nullptr);

    bool activatePage() override;
    // The list's choice: the backstage closes; the selected entry, when there is one,
    // is opened.
    void OnRecentChosen();
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Hooks m_hooks;
    QListWidget *m_list = nullptr;
};
