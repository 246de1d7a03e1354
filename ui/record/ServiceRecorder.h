#pragma once

#include "CaptureHasher.h"
#include "RecordChooser.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <cstddef>
#include <tuple>

class QAbstractItemModel;
class QAction;
class QTimer;
class QWidget;

namespace corvane {
class ShownCapture;
class TdtmData;
} // namespace corvane

namespace corvane::ui {

class CaptureHasher;
class DeltaChart;
struct RecordContent;

// "Save Record...": writes the record the user asks for, atomically, as PDF or text, of what
// the window shows (ShownCapture): the capture's path, size, time and SHA-256, or during a
// session the log's first bytes that the table shown was read from, with theirs; where the
// optical offset came from; the results and the notes on them. The SHA-256 is computed on a
// thread of its own as soon as what is shown changes.
class ServiceRecorder : public QObject
{
    Q_OBJECT

public:
    ServiceRecorder(QWidget* window, TdtmData& data, const ShownCapture& shown,
                    QAbstractItemModel* rows, DeltaChart* chart);
    ~ServiceRecorder() override;

    // `mniSaveRecord`, Ctrl+S: enabled while a table with numbers has rows.
    QAction* saveAction() const { return m_saveAction; }
    void setChooser(RecordChooser chooser) { m_chooser = std::move(chooser); }

    // The path the dialog suggests: the folder of the last record saved (the capture's folder
    // before the first, or when that folder is gone), the capture's name and today's date.
    QString suggestedPath(const QDate& today) const;

    // The folder of the last record saved (empty: none yet); kept in the settings.
    QString recordDir() const { return m_recordDir; }
    void setRecordDir(const QString& folder) { m_recordDir = folder; }

    // Why Save Record has nothing to save now, for the user; empty when it has.
    QString whyNothingToSave() const;

    // Asks where, then writes the record; a failure throws with the reason. Returns where it
    // was written (native separators), or an empty text when the user cancelled.
    QString save();

signals:
    // The capture's SHA-256 is known (during a session: of the bytes the table shown came from).
    void captureHashed(const QString& digest);

private:
    void updateAction();
    // What is shown changed: the bytes to hash may have too.
    void shownChanged();
    void describeFile(RecordContent& content);
    void describeFirstBytes(RecordContent& content, qint64 received);
    // The bytes the record hashes: the whole capture, or the first ones the table came from.
    HashInput hashedPart() const;
    // The SHA-256 of those bytes, from the hashing thread, or computed now when it has not
    // started or finished.
    QString digestNow();
    QString diskState() const;
    QString opticalSource() const;

    QWidget* m_window;
    TdtmData& m_data;
    const ShownCapture& m_shown;
    QAbstractItemModel* m_rows;
    DeltaChart* m_chart;
    QAction* m_saveAction;
    CaptureHasher* m_hasher;
    QTimer* m_hashDelay;
    RecordChooser m_chooser;
    QString m_recordDir;
    // The bytes the digest is of (a text and how many of its first bytes), and the digest.
    std::tuple<const void*, std::size_t, bool> m_hashed{nullptr, 0, false};
    QString m_digest;
};

} // namespace corvane::ui
