#pragma once

// Printing a laser design (the print command while the design's laser flag is set):
// the design is saved first, with its project, to its own file when it has one, or under
// a name the operator picks; then the print queue's Print & Continue runs on the laser
// printer it finds.

class DesignViewModel;
class FrameServices;
class QString;
class QWidget;

// The print queue's part, installed by the print manager.
class LaserPrintPort
{
public:
    virtual ~LaserPrintPort() = default;
    // The laser printer's name; empty when there is none (the port has said so).
    virtual QString FindLaserPrinter() = 0;
    // The Print & Continue dialog for the printer, in laser mode.
    virtual void runPrintAndContinue(const QString &printer) = 0;
};

namespace LaserPrintCommand {

// The installed port (not owned); nullptr while the program has no print queue.
void install(LaserPrintPort *port);
// True when the job was handed to the print queue.
bool run(DesignViewModel &model, FrameServices *frame, QWidget *owner);

} // namespace LaserPrintCommand
