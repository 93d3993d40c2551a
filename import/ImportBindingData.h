#pragma once

// Saved field matchings. A binding list holds, for each row of an import dialog's
// matching grid (from row 1 on), the source it is matched to: a source column name, a
// "=CON" formula, or "NULL" for nothing. One list per import kind lives for the whole
// process; each can be saved to and read from "<project>/<name><suffix>".
//
// File: UTF-8 with a byte-order mark, one entry per line ended by a line feed, no
// header. Lines are read whole, however long; bytes that are not UTF-8 read as
// replacement characters.

#include "ImportSnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// The matching grid as the binding copy sees it: column 3 the matched source, column 4
// the source-column choice of the workbook and text imports.
class BindingGrid : public ImportGridText
{
public:
    virtual void setText(int row, int column, const QString &text) = 0;
};

class ImportBindingData
{
public:
    explicit ImportBindingData(QString suffix = QString()) : m_suffix(std::move(suffix)) {}

    const QString &suffix() const { return m_suffix; }
    const QStringList &entries() const { return m_entries; }
    void setEntries(QStringList entries) { m_entries = std::move(entries); }

    // The file of a project: folder + name + suffix, the name reduced to one path
    // component.
    QString filePath(const QString &folder, const QString &name) const;

    // Writes the list through a temporary file renamed into place; false when the file
    // could not be written (the old file is then untouched). The file must not be a
    // link: it lies in the project's folder.
    bool WriteBNDFile(const QString &folder, const QString &name) const;
    // Replaces the list by the file's lines; false (and an empty list) when the file
    // cannot be opened or is larger than any list of fields (kMaxFileBytes).
    bool ReadBNDFile(const QString &folder, const QString &name);
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    // The bytes of a file and the entries of its bytes.
    static QByteArray formatBindingFile(const QStringList &entries);
    static QStringList parseBindingFile(const QByteArray &bytes);

private:
    QString m_suffix;
    QStringList m_entries;
};

class BindingMemCopyMgr
{
public:
    enum Kind { Excel = 0, Database = 1, Text = 2 };
    static constexpr int kKinds = 3;

    // The three lists, made on first use (dialog thread only).
    static std::array<ImportBindingData, kKinds> &Instance();

    // Replaces the list of the kind by column 3 of the grid; stops at a "PRTMARK" row.
    static void DataBindingExport(const BindingGrid &grid, int kind);
    // Writes the list into the grid; false (nothing changed) when the list is empty.
    static bool DataBindingImport(BindingGrid &grid, int kind);
};
