/*
 * Holds one shared media source for each stream number; a number outside 0 to 1 is ignored when
 * setting and gives null when asking, as does a stream not yet set.
 */
#include "CSimChannel.h"

CSimChannel::CSimChannel(int index, bool digital, const QString &name)
    : m_index(index)
    , m_digital(digital)
    , m_name(name)
{ }

void CSimChannel::SetStreamSource(int stream, std::shared_ptr<CSimStreamSource> source)
{
    if (stream >= 0 && stream < kStreamCount) {
        m_sources[stream] = std::move(source);
    }
}

std::shared_ptr<CSimStreamSource> CSimChannel::StreamSource(int stream) const
{
    return stream >= 0 && stream < kStreamCount ? m_sources[stream] : nullptr;
}
