#pragma once

#include "CaptureReader.h"
#include "RecordChooser.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QTimer;
class QWidget;

namespace corvane {
class CaptureText;
class TdtmData;
} // namespace corvane

namespace corvane::ui {

class CaptureHasher;
class DeltaChart;

// "Save Record...": keeps what a record needs to know about the loaded capture (its size,
// time and SHA-256, where the optical offset came from) and writes the record the user asks
// for, atomically, as PDF or text. The window tells it when a load starts and ends.
class ServiceRecorder : public QObject
{
    Q_OBJECT

public:
    // `reader` tells the window's optical offset and scroll count when a record is made.
    ServiceRecorder(QWidget* window, TdtmData& data, std::function<ReaderState()> reader,
                    QAbstractItemModel* rows, DeltaChart* chart);
    ~ServiceRecorder() override;

    // `mniSaveRecord`, Ctrl+S: enabled while a loaded table has rows.
    QAction* saveAction() const { return m_saveAction; }
    void setChooser(RecordChooser chooser) { m_chooser = std::move(chooser); }

    // A capture's bytes were read from `path` and a load starts.
    void captureRead(const QString& path, std::shared_ptr<const CaptureText> text);
    // The load ended: `loaded` when it got through, `noData` when the capture held no mapping
    // table (the optical offset is then 0), `opticalRead` when its "Optical" line gave the
    // optical offset.
    void loadEnded(bool loaded, bool noData, bool opticalRead);

    // The path the dialog suggests: the folder of the last record saved (the capture's folder
    // before the first, or when that folder is gone), the capture's name and today's date.
    QString suggestedPath(const QDate& today) const;

    // The folder of the last record saved (empty: none yet); kept in the settings.
    QString recordDir() const { return m_recordDir; }
    void setRecordDir(const QString& folder) { m_recordDir = folder; }

    // Why Save Record has nothing to save now, for the user; empty when it has.
    QString whyNothingToSave() const;

    // Asks where, then writes the record; a failure throws with the reason.
    void save();

signals:
    // The capture's SHA-256 is known.
    void captureHashed(const QString& digest);

private:
    void updateAction();
    QString diskState() const;
    QString opticalSource() const;

    QWidget* m_window;
    TdtmData& m_data;
    std::function<ReaderState()> m_reader;
    QAbstractItemModel* m_rows;
    DeltaChart* m_chart;
    QAction* m_saveAction;
    CaptureHasher* m_hasher;
    QTimer* m_hashDelay;
    RecordChooser m_chooser;

    QString m_capturePath;
    std::shared_ptr<const CaptureText> m_text;
    QDateTime m_modified; // of the file when it was read
    bool m_loaded = false;
    bool m_noData = false; // the last load found no mapping table
    QString m_recordDir;
    QString m_digest;
    // The file the optical offset was last read from (empty: none since it was last reset),
    // and whether that was the capture now loaded.
    QString m_opticalFile;
    bool m_opticalHere = false;
};

} // namespace corvane::ui
