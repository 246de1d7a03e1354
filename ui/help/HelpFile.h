#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace corvane::ui {

// Writing the help document file "Corvane.htm" next to the program from the embedded
// resource, once: a file already there (perhaps edited by the user) is never overwritten,
// unless it is byte for byte one that an earlier version of the program wrote.

// What looking up the embedded help resource gave.
enum class HelpResourceState
{
    Ready,      // bytes hold the document
    Missing,    // no resource of that name and type
    Empty,      // the resource has size 0
    LoadFailed, // the resource could not be loaded
};

struct HelpResource
{
    HelpResourceState state = HelpResourceState::Missing;
    QByteArray bytes;
};

using HelpResourceLookup = std::function<HelpResource()>;
// Shows a plain message: the text, an OK button, the application title as caption.
using PlainMessage = std::function<void(const QString& text)>;

// The help document embedded in the program.
HelpResource embeddedHelpResource();

// The message for a resource that cannot be used; empty for Ready.
QString helpResourceMessage(HelpResourceState state);

// The help document file's path: the program's directory followed by "Corvane.htm".
QString helpFilePath(const QString& programDir);

// A plain message box without icon, captioned with the application title.
void showPlainMessage(const QString& text);

// Makes sure the help document file exists at `path`. An existing file is left alone (except
// one identical to a file an earlier version wrote, which is replaced by the current one), and
// so is anything else under that name (a folder, a FIFO), which the help view then names. When
// the resource cannot be used, `message` tells why and nothing is written. Otherwise the file
// is created with the resource's bytes followed by CR LF. Throws corvane::UserFacingError
// "Cannot create file <path>" when the file cannot be created, and "Cannot write file <path>"
// when writing it fails (the partial file is removed, so the next start tries again).
void ensureHelpFile(const QString& path, const HelpResourceLookup& lookup = embeddedHelpResource,
                    const PlainMessage& message = showPlainMessage);

} // namespace corvane::ui
