#include "CDevChasm.h"

#include "DevChasmLog.h"
#include "PrtUtils.h"

#include "platform/spooler/DriverEscape.h"
#include "platform/spooler/Spooler.h"

#include <QtEndian>

#include <ctime>
#include <random>

int CDevChasm::VerifyDriver(const QString &printerName)
{
    Spooler &spooler = Spooler::instance();
    const int context = spooler.createInformationContext(printerName);
    if (!context)
        return 0;
    const int kind = spooler.contextKind(context);
    if (kind != DeviceContextKind::Dc && kind != DeviceContextKind::MemDc) {
        spooler.deleteContext(context);
        return 0;
    }

    // A fresh challenge each time, seeded from the clock; the first draw is discarded.
    std::minstd_rand random(static_cast<unsigned>(std::time(nullptr)));
    random();
    const uint32_t challenge = static_cast<uint32_t>(random());

    QByteArray record(DriverEscape::kRecordSize, '\0');
    record[0] = char(DriverEscape::kMarker);
    qToLittleEndian<uint32_t>(challenge, record.data() + 1);
    QByteArray reply;
    const int answered = spooler.extEscape(context, DriverEscape::kEscapeCode, record, reply);

    int deviceType = 0;
    if (answered > 0 && reply.size() >= DriverEscape::kRecordSize && uint8_t(reply[0]) == DriverEscape::kMarker) {
        const uint32_t answer = qFromLittleEndian<uint32_t>(reply.constData() + 1);
        for (const DriverEscape::ModelConstant &model : DriverEscape::kModelConstants) {
            if (answer == DriverEscape::answerFor(model.factor, challenge)) {
                deviceType = model.deviceType;
                break;
            }
        }
    }
    if (deviceType == 0)
        DevChasmLog(u"CDevChasm::VerifyDriver", u"ExtEscape ERROR! = %d", Spooler::lastError());
    spooler.deleteContext(context);
    return deviceType;
}

int CDevChasm::VerifyDriverByName(const QString &printerName)
{
    QString name = printerName;
    if (name.size() >= 32) {
        PrtUtils utils;
        utils.FindPrinterSimiliarLonger(name);
    }
    return VerifyDriver(name);
}
