#pragma once

// What the benchmarks that drive the assembled program share: the test card design with
// ten text fields, the moment a dialog shows on the block meter's clock, and SQL run on
// a connection of the benchmark's own.

#include "TestCardDesign.h"

#include "bench/common/GuiBlockMeter.h"

#include "document/CGFld.h"
#include "document/FieldList.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMap>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace ProgramBench {

// NAME, TITLE and FIELD03 to FIELD10: the design's ten text fields.
inline QStringList textFieldNames()
{
    QStringList fields{QStringLiteral("NAME"), QStringLiteral("TITLE")};
    for (int f = 3; f <= 10; ++f)
        fields.append(QStringLiteral("FIELD%1").arg(f, 2, 10, QLatin1Char('0')));
    return fields;
}

// The test card design (NAME, PHOTO, TITLE) with eight more text fields.
inline bool writeTenFieldDesign(const QString &path)
{
    DesignState state;
    TestCardDesign::build(state);
    const QStringList fields = textFieldNames();
    for (int f = 3; f <= 10; ++f)
        FieldList::add(state, createOwned<CGFld>(f, fields.at(f - 1)));
    FieldList::recomputeMaxFieldId(state);
    return TestCardDesign::writeState(path, state);
}

// The first moment a widget of each named class (or of a class made from it) is shown,
// while it lives.
class ShowSeen : public QObject
{
public:
    explicit ShowSeen(const QList<QByteArray> &classes)
    {
        for (const QByteArray &name : classes)
            m_at.insert(name, 0);
        QApplication::instance()->installEventFilter(this);
    }
    ~ShowSeen() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            for (auto at = m_at.begin(); at != m_at.end(); ++at)
                if (*at == 0 && watched->inherits(at.key().constData()))
                    *at = GuiBlockMeter::now();
        }
        return false;
    }
    // 0 until it was shown.
    double at(const QByteArray &className) const { return m_at.value(className); }

private:
    QMap<QByteArray, double> m_at;
};

// Runs SQL on a connection of the benchmark's own; prints SQLite's words when it fails.
inline bool runSql(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::printf("SQL failed: %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
}

} // namespace ProgramBench
