/*
 * Answers a design file's host calls with fixed values or does nothing. It keeps no state, so
 * calls may come in any order, and what a setter is given never shows up in a later getter.
 */
#include "QuietDesignFileHost.h"

// The record keeps whatever the caller had put in it, since neither the old block nor the
// converter kind is looked at.
void QuietDesignFileHost::convertPrinterSetup(PrinterSetupConverter, const QByteArray &, DocDevMode &) {}

// No driver to ask: a VANTA-60 is known by its name alone.
int QuietDesignFileHost::verifyDriver(const QString &)
{
    return 0;
}

void QuietDesignFileHost::setDocDev(const DocDevMode &) {}

void QuietDesignFileHost::applySdkConfig42(int) {}

void QuietDesignFileHost::setMagSettingsToDocDev(DocDevMode &) {}

void QuietDesignFileHost::getMagSettingsFromDocDev(const DocDevMode &) {}

void QuietDesignFileHost::updateTabForId() {}

FrameWindowPlacement QuietDesignFileHost::frameWindowPlacement() const
{
    return {};
}

void QuietDesignFileHost::setFrameWindowPlacement(const FrameWindowPlacement &) {}

int QuietDesignFileHost::currentSide() const
{
    return 0;
}

bool QuietDesignFileHost::isBackgroundImageMode(int) const
{
    return false;
}

void QuietDesignFileHost::switchBackgroundModeOff() {}

void QuietDesignFileHost::sendViewCommand(int) {}

// Hidden, as a new design starts.
int QuietDesignFileHost::backgroundVisible(int) const
{
    return 0;
}

void QuietDesignFileHost::setBackgroundVisible(int, int) {}

void QuietDesignFileHost::initialUpdate() {}

QString QuietDesignFileHost::takeStartupFileName()
{
    return {};
}

// False whatever the path, which is not even looked at.
bool QuietDesignFileHost::openProject(const QString &)
{
    return false;
}
