#include "CaptureHasher.h"

#include "CaptureText.h"
#include "Sha256.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace corvane::ui {

const QString unknownDigest = QStringLiteral("unknown: the file was cut short while it was open");
const QString changedDigest =
    QStringLiteral("unknown: the file may have been changed while it was shown");

namespace {

// The digest, or nothing once `cancelled` is set. Hashed in pieces, so that a cancelled hash of
// a large capture stops soon; whether pages were lost is asked after all the bytes were read.
std::optional<QString> digestUnlessCancelled(const HashInput& input,
                                             const std::atomic<bool>& cancelled)
{
    constexpr std::size_t piece = std::size_t(1) << 20;
    Sha256 hash;
    for (const std::string_view run : input.runs) {
        for (std::size_t at = 0; at < run.size(); at += piece) {
            if (cancelled)
                return std::nullopt;
            hash.update(run.substr(at, std::min(piece, run.size() - at)));
        }
    }
    const std::string hex = hexDigest(hash.finish());
    return input.damaged && input.damaged() ? unknownDigest : QString::fromLatin1(hex);
}

} // namespace

HashInput hashInputOf(std::shared_ptr<const CaptureText> text)
{
    HashInput input;
    input.runs = {text->bytes()};
    input.damaged = [text] { return text->damaged(); };
    input.owner = std::move(text);
    return input;
}

QString runsDigest(const HashInput& input)
{
    const std::atomic<bool> never{false};
    return *digestUnlessCancelled(input, never);
}

struct CaptureHasher::Job
{
    HashInput input;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    bool done = false;
    QString digest;
};

CaptureHasher::CaptureHasher(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

CaptureHasher::~CaptureHasher()
{
    cancel();
    m_pool.waitForDone();
}

void CaptureHasher::start(std::shared_ptr<const CaptureText> text)
{
    start(hashInputOf(std::move(text)));
}

void CaptureHasher::start(HashInput input)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->input = std::move(input);
    m_job = job;
    m_pool.start([this, job] {
        // Only when the processors are otherwise idle: the window stays quick on a busy
        // machine. Whoever needs the digest sooner computes it (see digest()).
        QThread::currentThread()->setPriority(QThread::IdlePriority);
        const std::optional<QString> result = digestUnlessCancelled(job->input, job->cancelled);
        if (!result)
            return;
        const QString digest = *result;
        {
            const std::lock_guard lock(job->mutex);
            job->digest = digest;
            job->done = true;
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, digest] {
                if (job == m_job)
                    emit hashed(digest);
            },
            Qt::QueuedConnection);
    });
}

void CaptureHasher::cancel()
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
}

QString CaptureHasher::digest()
{
    if (!m_job)
        return {};
    {
        const std::lock_guard lock(m_job->mutex);
        if (m_job->done)
            return m_job->digest;
    }
    // Still under way, at idle priority: computed here at full speed instead.
    const std::shared_ptr<Job> job = m_job;
    job->cancelled = true;
    const QString digest = runsDigest(job->input);
    const std::lock_guard lock(job->mutex);
    job->digest = digest;
    job->done = true;
    return digest;
}

} // namespace corvane::ui
