/*
 * Holds the frames of one recording while an encoder thread appends them and readers follow along,
 * with one mutex around what both sides touch. The encoder calls Append for each frame and Finish
 * once at the end, after which nothing may be appended. Readers poll Count and At, or set a wish
 * that the next Append hands back to the encoder.
 */
#include "CSimRecordedContent.h"

#include "CPrivateFrameHead.h"

#include <QCryptographicHash>

#include <algorithm>

using namespace privateframe;

bool CSimRecordedContent::Append(SimRecordedFrame &&frame)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bytes += frame.bytes.size();
        m_frames.push_back(std::move(frame));
    }
    // Taken after the frame is in and reset by the same step, so one wish is reported by one
    // Append only.
    return m_wanted.exchange(false);
}

void CSimRecordedContent::Finish(const std::string &error)
{
    // The frames no longer change: the digest is taken without the lock, on
    // the encoder's thread, once.
    QString digest;
    if (error.empty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const size_t skip = m_file.picture ? CPrivateFrameHead::HeadSize(KindKey) : 0;
        for (const SimRecordedFrame &frame : m_frames) {
            // A frame shorter than the head adds nothing to the hash instead of running past its
            // end.
            const size_t from = std::min(skip, frame.bytes.size());
            hash.addData(QByteArrayView(frame.bytes.data() + from, qsizetype(frame.bytes.size() - from)));
        }
        digest = QString::fromLatin1(hash.result().toHex());
    }
    // Set under one lock, so a reader that sees the content complete also finds its error and
    // digest.
    std::lock_guard<std::mutex> lock(m_lock);
    m_complete = true;
    m_error = error;
    m_digest = digest;
}

QString CSimRecordedContent::Digest() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_digest;
}

size_t CSimRecordedContent::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames.size();
}

const SimRecordedFrame *CSimRecordedContent::At(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The pointer outlives the lock because a deque does not move its elements when one is added
    // at the end; a vector would.
    return index < m_frames.size() ? &m_frames[index] : nullptr;
}

bool CSimRecordedContent::Complete() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_complete;
}

std::string CSimRecordedContent::Error() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

uint64_t CSimRecordedContent::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}

bool CSimRecordedContent::StartAt(int32_t ms, size_t &index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Every frame up to ms must be there: a later frame, or the end.
    if (!m_complete && (m_frames.empty() || m_frames.back().ms <= ms)) {
        return false;
    }
    // With key frames at 0 and 2000, asking for 2500 finds the one at 2000. Without a key frame
    // the index stays 0, also for complete but empty content, where At(0) gives null.
    size_t found = 0;
    for (size_t i = 0; i < m_frames.size() && m_frames[i].ms <= ms; ++i) {
        if (m_frames[i].kind == KindKey) {
            found = i;
        }
    }
    while (found > 0 && m_frames[found - 1].kind == KindInfo) {
        --found;
    }
    index = found;
    return true;
}
