#pragma once

// zint as an independent reference for the linear symbologies it encodes by the same
// rules as ours, and for the module matrices of the two-dimensional ones.

#include <QByteArray>
#include <QString>

struct ZintReference
{
    int error = 0;
    int rows = 0;
    int columns = 0;
    QByteArray firstRow; // '1' bar, '0' space
    QString text;        // zint's human-readable text (EAN: with the check digit)
};

ZintReference zintEncode(int symbology, const QByteArray &data, int option1 = -1, int option2 = 0);
