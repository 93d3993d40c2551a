#pragma once

// What Add and Print and Modify and Print hand over to printing: each field's value set
// in the open design of the printer library, the printer choice, and the Print &
// Continue window. The printer selection and print windows provide it; without one the
// print buttons are not offered.

#include <QString>

class CardPrintHandOver
{
public:
    virtual ~CardPrintHandOver() = default;
    // Vanta60_SetFieldValue on the open device; -1 without one. Results are not checked.
    virtual int setFieldValue(const QString &designField, const QString &value) = 0;
    // The printer choice before a print run: true when the operator chose a printer.
    virtual bool selectPrinter() = 0;
    // Print & Continue, modal, without the laser module.
    virtual void printAndContinue() = 0;
};
