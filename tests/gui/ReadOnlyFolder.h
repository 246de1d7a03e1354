#pragma once

// A program folder that takes no new file from this user, as a system-wide install is.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace corvane::ui {

// A temporary folder without write permission. Permissions do not stop root, so root gets
// /proc/self, where nobody creates files. Where this system has no such folder, whyNone() says
// why, for the test to skip with; a folder that kept its write permission fails the test:
//     ReadOnlyFolder readOnly;
//     if (!readOnly.whyNone().isEmpty())
//         QSKIP(qPrintable(readOnly.whyNone()));
//     QVERIFY(readOnly.madeReadOnly());
class ReadOnlyFolder
{
public:
    ReadOnlyFolder()
    {
#ifdef Q_OS_UNIX
        if (geteuid() != 0) {
            m_path = m_temporary.path();
            m_madeReadOnly = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        } else if (QFileInfo(QStringLiteral("/proc/self")).isDir()) {
            m_path = QStringLiteral("/proc/self");
            m_madeReadOnly = true;
        } else {
            m_whyNone = QStringLiteral("running as root without /proc");
        }
#else
        m_whyNone =
            QStringLiteral("no folder here refuses new files to this user (a read-only folder "
                           "is Unix's)");
#endif
    }

    // Writable again, so the temporary folder can be removed.
    ~ReadOnlyFolder()
    {
        QFile::setPermissions(m_temporary.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString path() const
    {
        return m_path;
    }
    bool madeReadOnly() const
    {
        return m_madeReadOnly;
    }
    QString whyNone() const
    {
        return m_whyNone;
    }

private:
    QTemporaryDir m_temporary;
    QString m_path;
    QString m_whyNone;
    bool m_madeReadOnly = false;
};

} // namespace corvane::ui
