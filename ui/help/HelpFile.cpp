#include "HelpFile.h"

#include "Resources.h"
#include "UiTexts.h"
#include "UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QResource>

namespace corvane::ui {

namespace {

[[noreturn]] void fail(const char* what, const QString& path)
{
    throw corvane::UserFacingError(QStringLiteral("%1 %2")
                                       .arg(QLatin1String(what), QDir::toNativeSeparators(path))
                                       .toUtf8()
                                       .toStdString());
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
    if (QFileInfo(path).isFile())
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
    const QByteArray content = resource.bytes + QByteArrayLiteral("\r\n");
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        fail("Cannot write file", path);
    }
}

} // namespace corvane::ui
