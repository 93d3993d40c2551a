#pragma once

// A design the simulated SDK has opened: a design state of its own, read with the
// program's design file reader, whose fields take values and whose elements are
// described by unit records. Every element gets a unit number, counted from 1 over
// the sides, layers and lists in drawing order; the kind of a unit is its element's
// field kind (16 image, 32 text, 64 barcode, 0 for shapes).

#include "SimDocument.h"

#include <QHash>

#include <memory>
#include <vector>

class CWObj;
class CGFld;
class DesignState;

class SimDesignDocument : public SimDocument
{
public:
    explicit SimDesignDocument(std::unique_ptr<DesignState> state);
    ~SimDesignDocument() override;

    QStringList fieldNames() const override;
    QString fieldValue(const QString &field) const override;
    bool setFieldValue(const QString &field, const QString &value) override;
    bool linkedUnit(const QString &field, int which, SdkImageUnit &unit) override;
    bool setUnit(const SdkImageUnit &unit) override;
    bool unitDirect(SdkImageUnit &unit) const override;
    QImage renderSide(int side) const override;
    QImage renderPanel(int side, int panel) const override;

private:
    struct Unit {
        int number = 0;
        CWObj *object = nullptr;
    };

    CGFld *findField(const QString &name) const;
    const Unit *findUnit(int number) const;
    std::vector<const Unit *> unitsOf(const CGFld &field) const;
    // The element's values into the record's named fields; the rest stays.
    void describe(const Unit &unit, SdkImageUnit &record) const;
    void apply(const SdkImageUnit &record, CWObj &object);

    std::unique_ptr<DesignState> m_state;
    std::vector<Unit> m_units;
    // Position of the unit last handed out per field, for "the next one".
    QHash<QString, int> m_cursor;
    // The last record stored per unit number: its other bytes are carried through.
    QHash<int, SdkImageUnit> m_stored;
};
