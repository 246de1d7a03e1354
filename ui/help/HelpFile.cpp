#include "HelpFile.h"

#include "RegularFile.h"
#include "Resources.h"
#include "UiTexts.h"
#include "UserFacingError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QResource>
#include <QSaveFile>

#include <array>

namespace corvane::ui {

namespace {

[[noreturn]] void fail(const char* what, const QString& path)
{
    throw corvane::UserFacingError(QStringLiteral("%1 %2")
                                       .arg(QLatin1String(what), QDir::toNativeSeparators(path))
                                       .toUtf8()
                                       .toStdString());
}

// SHA-256 of the help files earlier versions of the program wrote, resource and line break
// included. Such a file was never edited, so it may give way to the current document; any
// other content is the user's and stays.
constexpr std::array<const char*, 2> earlierHelpFiles = {
    "53bfa8e716ab163aad7411534f05e589e48fd3457d82505b4768c48804689b29",
    "6a10cc733401f8fb348e8803500212302c2c7b73b98aefdf9d704bbf0bb4ddd3",
};

// Far more than any help file written by the program; a larger file is not read at all.
constexpr qint64 largestEarlierHelpFile = 64 * 1024;

QByteArray helpFileContent(const QByteArray& resourceBytes)
{
    return resourceBytes + QByteArrayLiteral("\r\n");
}

bool writtenByEarlierVersion(const QString& path)
{
    QFile file;
    if (corvane::openRegularFile(file, path).outcome != corvane::RegularFileOpen::Outcome::Opened ||
        file.size() > largestEarlierHelpFile)
        return false;
    const QByteArray digest =
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    for (const char* earlier : earlierHelpFiles) {
        if (digest == earlier)
            return true;
    }
    return false;
}

// Puts the current document in place of an earlier version's, whole or not at all. A file
// that cannot be replaced (a read-only folder) still is a help document: it is kept quietly,
// as is the file when the embedded document cannot be used.
void replaceEarlierHelpFile(const QString& path, const HelpResourceLookup& lookup)
{
    const HelpResource resource = lookup();
    if (resource.state != HelpResourceState::Ready)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(helpFileContent(resource.bytes));
    file.commit();
}

} // namespace

HelpResource embeddedHelpResource()
{
    resources::init();
    const QResource resource(resources::helpData);
    if (!resource.isValid() || QFileInfo(resource.absoluteFilePath()).isDir())
        return {HelpResourceState::Missing, {}};
    if (resource.uncompressedSize() == 0)
        return {HelpResourceState::Empty, {}};
    QByteArray bytes = resource.uncompressedData();
    if (bytes.size() != resource.uncompressedSize())
        return {HelpResourceState::LoadFailed, {}};
    return {HelpResourceState::Ready, bytes};
}

QString helpResourceMessage(HelpResourceState state)
{
    switch (state) {
    case HelpResourceState::Ready:
        return {};
    case HelpResourceState::Missing:
        return QStringLiteral("Could not find the Help resource");
    case HelpResourceState::Empty:
        return QStringLiteral("Nothing in Help resource");
    case HelpResourceState::LoadFailed:
        return QStringLiteral("Failed to load Help resource");
    }
    return {};
}

QString helpFilePath(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Corvane.htm"));
}

void showPlainMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, corvane::ui::applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void ensureHelpFile(const QString& path, const HelpResourceLookup& lookup,
                    const PlainMessage& message)
{
    if (QFileInfo(path).isFile()) {
        if (writtenByEarlierVersion(path))
            replaceEarlierHelpFile(path, lookup);
        return;
    }
    // Something else under that name (a folder, a FIFO) is not written over; the help view
    // says why it shows no page.
    if (!corvane::notRegularFile(path).isEmpty())
        return;

    const HelpResource resource = lookup();
    if (resource.state != HelpResourceState::Ready) {
        message(helpResourceMessage(resource.state));
        return;
    }

    // NewOnly: a file that appeared since the check above is not overwritten either.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail("Cannot create file", path);
    const QByteArray content = helpFileContent(resource.bytes);
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        fail("Cannot write file", path);
    }
}

} // namespace corvane::ui
