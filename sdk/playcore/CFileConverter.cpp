/*
 * Copies frames from a CFileSource into a CAviMuxer, one thread per job. Start opens both ends on
 * the caller's thread, so those errors are its result, then hands the Job to Run, which reads,
 * writes and reports until the source ends, a write fails or the shared cancel flag is set.
 * Finished jobs stay in m_jobs until a later Start reaps them or Shutdown joins them.
 */
#include "CFileConverter.h"

#include "CAviMuxer.h"
#include "CFileSource.h"
#include "MediaFrame.h"

#include <cstdio>

namespace playcore {

// Owned by m_jobs while Run works on a raw pointer to it, so a Job may be destroyed only after its
// thread is joined.
struct CFileConverter::Job
{
    std::unique_ptr<CFileSource> source;
    CAviMuxer muxer;
    std::string target;
    ConvertCallback callback = nullptr;
    void *user = nullptr;
    std::atomic<bool> *cancel = nullptr;
    std::atomic<bool> finished { false };
    std::thread thread;
};

CFileConverter &CFileConverter::Instance()
{
    static CFileConverter instance;
    return instance;
}

PlayError CFileConverter::Start(
    const std::string &source, const std::string &target, ConvertCallback callback, void *user)
{
    if (source.empty() || target.empty())
        return ErrBadArgument;
    auto job = std::make_unique<Job>();
    PlayError error = ErrNone;
    job->source = CFileSource::Open(source, error);
    if (!job->source)
        return error;
    if (!job->muxer.Open(target, true))
        return ErrOpenFile;
    job->target = target;
    job->callback = callback;
    job->user = user;
    job->cancel = &m_cancel;

    // Held until the thread is stored in the job, so that ReapFinished and Shutdown find a thread
    // to join in whatever they take from the list.
    std::lock_guard<std::mutex> lock(m_mutex);
    ReapFinished();
    m_cancel = false;
    Job *raw = job.get();
    m_jobs.push_back(std::move(job));
    raw->thread = std::thread(&CFileConverter::Run, raw);
    return ErrNone;
}

void CFileConverter::Run(Job *job)
{
    const int64_t total = job->source->FileSize() > 0 ? job->source->FileSize() : 1;
    int64_t reported = -1;
    MediaFrame frame;
    bool ok = true;
    while (!job->cancel->load()) {
        if (!job->source->ReadNext(frame))
            break;
        if (frame.kind == FrameKind::Video)
            ok = job->muxer.WriteVideo(frame);
        else if (frame.kind == FrameKind::Audio)
            ok = job->muxer.WriteAudio(frame);
        if (!ok)
            break;
        // About every percent; never "done" before the file is closed.
        const int64_t done = job->source->BytesRead();
        // With a total of 50000 bytes, the first report comes after the first frame and the next
        // ones after at least 500 more bytes.
        if (job->callback && done < total && (reported < 0 || (done - reported) * 100 >= total)) {
            reported = done;
            job->callback(done, total, job->user);
        }
    }
    ok = ok && !job->cancel->load() && job->muxer.Started();
    // Close stands first so that it runs even when ok is already false; the file must be closed
    // before it is removed.
    ok = job->muxer.Close() && ok;
    if (!ok)
        std::remove(job->target.c_str());
    if (job->callback)
        job->callback(ok ? total : -1, total, job->user);
    // Set last, after the final callback, so the join in ReapFinished waits for little more than
    // the thread's exit.
    job->finished = true;
}

void CFileConverter::ReapFinished()
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void CFileConverter::Shutdown()
{
    std::list<std::unique_ptr<Job>> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancel = true;
        jobs.swap(m_jobs);
    }
    for (auto &job : jobs) {
        if (job->thread.joinable())
            job->thread.join();
    }
}

} // namespace playcore
