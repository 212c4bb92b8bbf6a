/*
 * Checks the ports held in a network-common record before a save, first each against the reserved
 * ports, then each pair for equality. It only reads the record and returns at the first hit, so a
 * reserved port is reported ahead of a duplicate.
 */
#include "NetCommonRecord.h"

#include "NetConfigFields.h"

#include <QCoreApplication>

namespace NetCommonRecord {

QString portConflict(const char *record, const char *context)
{
    using NetConfigFields::readI32;
    const bool onvif = NetConfigFields::readFlag(record, kOnvifPortAvailable);
    struct Port
    {
        int value;
        const char *name;
    };
    const Port ports[] = {
        { readI32(record, kTcpPort), QT_TRANSLATE_NOOP("CNetTCPIPConfig", "TCP Port") },
        { readI32(record, kHttpPort), QT_TRANSLATE_NOOP("CNetTCPIPConfig", "Http Port") },
        { readI32(record, kRtspPort), QT_TRANSLATE_NOOP("CNetTCPIPConfig", "RTSP Port") },
        { onvif ? readI32(record, kOnvifPort) : 0, QT_TRANSLATE_NOOP("CNetTCPIPConfig", "Onvif Port") },
    };
    // When the ONVIF port is not offered, its entry is 0, which matches no reserved port, and it
    // stays out of the pairs.
    const int compared = onvif ? 4 : 3;
    for (const Port &port : ports) {
        for (int reserved : kReservedPorts) {
            if (port.value == reserved)
                return QCoreApplication::translate(context, "Port Conflict");
        }
    }
    for (int i = 0; i < compared; ++i) {
        for (int j = i + 1; j < compared; ++j) {
            if (ports[i].value == ports[j].value) {
                // HTTP and RTSP both at 80 give "Http Port and RTSP Port Conflict" before
                // translation.
                return QCoreApplication::translate(context, ports[i].name)
                    + QCoreApplication::translate(context, " and ")
                    + QCoreApplication::translate(context, ports[j].name)
                    + QCoreApplication::translate(context, " Conflict");
            }
        }
    }
    return QString();
}

} // namespace NetCommonRecord
