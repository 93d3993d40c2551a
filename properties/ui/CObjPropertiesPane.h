#pragma once

// The object property pane: the selection's properties in a property grid, a common
// category and, when every selected object has one type, that type's category. Values
// that differ across the selection show empty; items that cannot be edited in the
// present state are read-only. The pane only shows: an edit is reported with its
// code and item id, and the receiver reads the value back through the look-ups.

#include "properties/PaneContext.h"
#include "properties/PaneRows.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class PropertyGrid;
class PropertyGridItem;

class CObjPropertiesPane : public QWidget
{
    Q_OBJECT

public:
    explicit CObjPropertiesPane(PropertyPaneContext &context, QWidget *parent = nullptr);
    ~CObjPropertiesPane() override;

    // Rebuilds the categories when the selection's type set or barcode group changed
    // (always with force), then shows the values.
    void RefreshFromSelection(int force);

    // The data of the list entry with the caption; -1 without such item, list or entry.
    int FindConstraintData(int itemId, const QString &caption) const;
    // The item's value text; empty without such item.
    QString GetItemValue(int itemId) const;
    // Shows one value: an empty one unless same.
    void SetItemValue(int itemId, bool same, const PaneRows::Value &value);
    // The font item's record as last shown or edited.
    PaneRows::Font fontRecord() const;
    bool isItemReadOnly(int itemId) const;

    PropertyGrid *grid() const { return m_grid; }
    // Milliseconds of a monotonic clock; forced repaints keep 100 ms apart.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setRepaintHook(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    int buildCount() const { return m_builds; }
    std::uint32_t symbologySet() const { return m_symbology; }

Q_SIGNALS:
    // An edited item: the grid's notification code and the item's id.
    void gridNotify(int code, int itemId, const QString &text);

private:
    void buildCommon();
    void buildType(PaneRows::Group group, int barcodeGroup);
    void addLines(PropertyGridItem *category, PaneRows::Group group, int barcodeGroup);
    void addFieldEntries(PropertyGridItem *item);
    void fillGroup(PaneRows::Group group, const std::vector<CWObj *> &selection);
    void setReadOnly(int itemId, bool readOnly);
    bool shows(int itemId, const QString &caption) const;
    int shownData(int itemId) const;
    void repaintSoon();
    QString listKey() const;

    PropertyPaneContext &m_context;
    PropertyGrid *m_grid;
    int m_typeBits = -1;
    int m_barcodeGroup = -2;
    // What the built lists offer besides the kinds: panels, back side, fields.
    QString m_listKey;
    std::uint32_t m_symbology = 0;
    int m_builds = 0;
    std::function<qint64()> m_clock;
    std::function<void()> m_repaint;
    qint64 m_lastRepaint = -1000;
};
