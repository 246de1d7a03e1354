#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace corvane {
class CaptureText;
}

namespace corvane::ui {

// The SHA-256 of a capture's bytes as hex; unknownDigest when pages of the file were lost while
// they were read (the file was cut short after its lease ran out): the bytes hashed were then
// not all the capture's.
QString captureDigest(const CaptureText& text);
extern const QString unknownDigest;
// What the record says instead of a digest for a capture that may have been changed while it
// was shown (its lease ran out before it was copied): its bytes may not be the ones read.
extern const QString changedDigest;

// Computes the SHA-256 of a loaded capture's bytes on a thread of its own, so a large capture
// opens at full speed; `hashed` arrives on the GUI thread. A new capture cancels the old one.
class CaptureHasher : public QObject
{
    Q_OBJECT

public:
    explicit CaptureHasher(QObject* parent = nullptr);
    ~CaptureHasher() override;

    void start(std::shared_ptr<const CaptureText> text);
    void cancel();

    // The digest of the last capture started, computed here when the thread has not finished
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
