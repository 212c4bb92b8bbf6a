// One video channel of a simulated device: its number, whether it is a
// digital (network camera) channel, its name, and the media sources of its
// main and sub stream (test-pattern encoders of devsim/media, set by the
// live-stream side; empty until then).
#pragma once

#include <QString>

#include <memory>

class CSimStreamSource;

class CSimChannel
{
public:
    static constexpr int kStreamCount = 2; // 0 main, 1 sub

    CSimChannel(int index, bool digital, const QString &name);

    int Index() const { return m_index; }
    bool IsDigital() const { return m_digital; }
    QString Name() const { return m_name; }

    void SetStreamSource(int stream, std::shared_ptr<CSimStreamSource> source);
    std::shared_ptr<CSimStreamSource> StreamSource(int stream) const;

private:
    int m_index;
    bool m_digital;
    QString m_name;
    std::shared_ptr<CSimStreamSource> m_sources[kStreamCount];
};
