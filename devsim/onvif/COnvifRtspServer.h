// The RTSP side of a simulated ONVIF device: gst-rtsp-server on the device's
// address (a free port), one mount per channel and stream ("/ch<c>/<s>"),
// digest authentication against the device's accounts, and H.264 from the
// simulator's own encoder pushed into each session's appsrc once it plays
// (the first frame is a key frame). GLib's loop runs on a thread of its own;
// every RTSP request the server takes is handed to a tap, for the journal of
// received bytes. RTP goes interleaved in the RTSP connection, over UDP, or
// interleaved in the connection tunnelled through HTTP (on the same port);
// which of them it accepts can be narrowed. A stream set up in its session
// is not set up again (455): a new transport takes a new session. Nothing a
// client sends ends the process: GLib's warnings and criticals are never
// fatal here.
#pragma once

#include "CSimStreamSource.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class COnvifRtspServer
{
public:
    struct Mount
    {
        int channel = 0;
        int stream = 0;
        SimStreamSourceConfig source; // audio is left out
    };
    struct Account
    {
        std::string name;
        std::string password;
    };
    // Called on the server's thread with the text of each request.
    using Tap = std::function<void(const std::string &request)>;

    COnvifRtspServer();
    ~COnvifRtspServer();

    bool Start(const QString &address, const std::vector<Mount> &mounts, const std::vector<Account> &accounts, Tap tap,
        QString &error);
    void Stop();
    bool Running() const;
    quint16 Port() const;

    // The lower transports a SETUP may ask for (a set of these); one asking
    // for another is answered 461 Unsupported Transport. All by default.
    enum Transport : unsigned { TransportUdp = 1, TransportTcp = 2, TransportHttp = 4, AllTransports = 7 };
    // Kept across Stop and Start.
    void SetTransports(unsigned transports);

    // The next frame of every session of the channel's stream is a key frame.
    void RequestKeyFrame(int channel, int stream);
    // Faults of a channel's streams, kept across Stop and Start until
    // RestoreLive. Cut closes the connections and sessions that play it (a
    // streaming process restarting) and, held, refuses new ones (503);
    // silent leaves them open and sends nothing. The sessions it cut, or
    // that it silenced.
    int CutLive(int channel, bool hold, bool silent);
    // The channel's sessions send one picture every everyMs (a key frame),
    // as a camera set to a low rate does, until RestoreLive. The sessions
    // that play it.
    int SlowLive(int channel, int everyMs);
    void RestoreLive(int channel);
    // Sessions that are playing.
    int Viewers() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
