// What a handle of the recorded-media calls stands for: a playback, a
// download, a picture download, a talk, a file transfer or an upgrade of one
// log-in. CRavokMedia keeps them by handle.
#pragma once

class CRavokMediaItem
{
public:
    enum Kind {
        KindPlayback,
        KindDownload,
        KindPictures,
        KindTalk,
        KindTransfer,
        KindUpgrade,
    };

    CRavokMediaItem(int handle, int loginHandle, Kind kind)
        : m_handle(handle)
        , m_loginHandle(loginHandle)
        , m_kind(kind)
    { }
    virtual ~CRavokMediaItem() = default;
    CRavokMediaItem(const CRavokMediaItem &) = delete;
    CRavokMediaItem &operator=(const CRavokMediaItem &) = delete;

    // Ends it. Its callbacks do not run once this returns (unless it is called
    // from inside one of them, which then finishes first).
    virtual void Close() = 0;

    int Handle() const { return m_handle; }
    int LoginHandle() const { return m_loginHandle; }
    Kind ItemKind() const { return m_kind; }

private:
    const int m_handle;
    const int m_loginHandle;
    const Kind m_kind;
};
