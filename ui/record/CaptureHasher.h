#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {
class CaptureText;
}

namespace corvane::ui {

// Bytes to hash: runs read in order, which `owner` keeps valid and unchanged while it lives.
// `damaged`, when set, is asked once every byte was read: true when the bytes read were not all
// the ones meant (the digest is then unknownDigest).
struct HashInput
{
    std::vector<std::string_view> runs;
    std::shared_ptr<const void> owner;
    std::function<bool()> damaged;
};

// A capture's bytes as one run, with its check for lost pages.
HashInput hashInputOf(std::shared_ptr<const CaptureText> text);

// The SHA-256 of the input's bytes as hex, or unknownDigest.
QString runsDigest(const HashInput& input);

// What the record says instead of a digest when pages of the file were lost while they were
// read (the file was cut short after its lease ran out): the bytes hashed were then not all the
// capture's.
extern const QString unknownDigest;
// What the record says instead of a digest for a capture that may have been changed while it
// was shown (its lease ran out before it was copied): its bytes may not be the ones read.
extern const QString changedDigest;

// Computes the SHA-256 of a loaded capture's bytes, or of any runs of bytes, on a thread of its
// own, so a large capture opens at full speed; `hashed` arrives on the GUI thread. A new start
// cancels the one before.
class CaptureHasher : public QObject
{
    Q_OBJECT

public:
    explicit CaptureHasher(QObject* parent = nullptr);
    ~CaptureHasher() override;

    void start(std::shared_ptr<const CaptureText> text);
    void start(HashInput input);
    void cancel();

    // The digest of the last input started, computed here when the thread has not finished
    // it yet; empty when none was started.
    QString digest();

signals:
    void hashed(const QString& digest);

private:
    struct Job;
    QThreadPool m_pool;
    std::shared_ptr<Job> m_job;
};

} // namespace corvane::ui
