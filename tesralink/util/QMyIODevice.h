// A write-only audio sink: every block the toolkit's audio input writes into
// it goes to a stored callback. Nothing can be read from it.
#pragma once

#include <QIODevice>
#include <QMutex>

#include <cstdint>

// A block of samples: (data, length in bytes, user value).
typedef void (*MyIODeviceCallback)(const char *data, int length, intptr_t user);

class QMyIODevice : public QIODevice
{
public:
    explicit QMyIODevice(QObject *parent = nullptr);
    ~QMyIODevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    // Blocks reach the callback only while both the callback and the user
    // value are set.
    void SetCallback(MyIODeviceCallback callback, intptr_t user);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // Always takes the whole block.
    qint64 writeData(const char *data, qint64 size) override;

private:
    QMutex m_mutex;
    MyIODeviceCallback m_callback = nullptr;
    intptr_t m_user = 0;
};
