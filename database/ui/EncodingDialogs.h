#pragma once

// The magnetic setup dialog and the encoding field dialog, which their own windows
// supply; the database view only presets and opens them. Without an installed one the
// view's encoding commands are disabled.

class QWidget;

struct EncodingFieldRequest
{
    int kind = 1;                  // 1 contact IC, 2 contactless RF
    bool plugin = false;           // through a plug-in (caption "W0034"), else the printer library ("W0033")
    bool startFromDefault = false; // the project's switch is off: read the default profile, turn it on

    bool operator==(const EncodingFieldRequest &) const = default;
};

class EncodingDialogs
{
public:
    virtual ~EncodingDialogs() = default;
    // Modal; true when the operator left with OK.
    virtual bool runMagneticSetup(QWidget *owner) = 0;
    virtual void runEncodingField(QWidget *owner, const EncodingFieldRequest &request) = 0;
};
