#pragma once

#include "PrivateFolder.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

// One copy of the program per user session. The first start takes a lock file and listens on
// a local socket; a later start finds the lock taken, asks the first one through the socket to
// come to the front (or to open a file, or to connect to a port), and ends. Both lie in a
// folder only the user can enter (PrivateFolder.h), and a later start talks only to a
// listener of the same user: no other user can hold the lock first or listen in the first
// copy's place. Without such a folder the program runs without the check and says why.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `lockName` is "PREVINST:" and the program's name (see lockNameFor).
    explicit SingleInstance(const QString& lockName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "PREVINST:" and the executable's file name up to its first full stop, every letter after
    // the first in lower case: "/opt/corvane/Corvane.exe" gives "PREVINST:Corvane".
    static QString lockNameFor(const QString& executablePath);

    // The names on this machine for this user, in the user's private folder: the lock file
    // path and the local socket's name (its path, but on Windows). Empty without the folder.
    static QString lockFilePath(const QString& lockName);
    static QString serverName(const QString& lockName);

    // Takes the lock (a lock left by a process that no longer runs is taken over, one of
    // another user is removed) and, when it is ours, listens for later starts. True for the
    // first instance, and when the check cannot be made (uncheckedNote()).
    bool claim();

    // Once claim() found that the check cannot be made (no private folder, no lock file, no
    // listener): what the window says about it; empty otherwise.
    QString uncheckedNote() const { return m_uncheckedNote; }

    // Asks the first instance to show itself, retrying while it is still starting up. True
    // when it confirmed the request within `timeoutMs`.
    bool activateFirst(int timeoutMs = 5000);

    // Hands `path` (absolute) to the first instance, which opens it and comes to the front.
    // True when it confirmed receiving the file within `timeoutMs`.
    bool openInFirst(const QString& path, int timeoutMs = 5000);

    // Hands a --connect request to the first instance: `port` as typed, `baudRate` 0 for the
    // saved rate. True when it confirmed receiving it within `timeoutMs`.
    bool connectInFirst(const QString& port, int baudRate, int timeoutMs = 5000);

signals:
    // A later start asked this (first) instance to come to the front.
    void activationRequested();
    // A later start handed over a file to open.
    void openRequested(const QString& path);
    // A later start asked to connect to a port (baud rate 0: the saved one).
    void connectRequested(const QString& port, int baudRate);

private:
    void readRequests();
    bool sendToFirst(const QByteArray& request, int timeoutMs);
    // Keeps the note on why the check cannot be made; true, as the calculator starts.
    bool runUnchecked(const QString& why);

    PrivateFolder m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock; // none without the folder
    QLocalServer m_server;
    QString m_uncheckedNote;
};

} // namespace corvane
