/*
 * Shows the help page from disk in a text browser and decides what a clicked link may do. showFile
 * sets the source, which makes the browser call loadResource; that override reads the file,
 * decodes Windows-1252 itself and leaves other charsets to Qt. Clicks take a separate path through
 * anchorClicked to followLink, which scrolls, calls the URL opener or does nothing.
 */
#include "HelpView.h"

#include "HtmlCharset.h"
#include "RegularFile.h"
#include "Windows1252.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTextDocument>

namespace corvane::ui {

HelpView::HelpView(QWidget* parent)
    : QTextBrowser(parent),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    // With this off the browser only reports a click through anchorClicked; otherwise it would
    // also load the target itself, past the checks in followLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpView::followLink);
}

void HelpView::showFile(const QString& path)
{
    // The type is given because loadResource handles only HtmlResource, and Qt would otherwise
    // work it out from the file name.
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
}

void HelpView::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

bool HelpView::isExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

QVariant HelpView::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        // Never waits for a FIFO or a device under the page's name: the view says what is
        // there instead.
        QFile file;
        const QString path = name.toLocalFile();
        const corvane::RegularFileOpen opened = corvane::openRegularFile(file, path);
        // The path and the reason end up inside HTML, so a folder name with "&" or "<" has to be
        // escaped to show as written.
        const QString shown = QDir::toNativeSeparators(path).toHtmlEscaped();
        switch (opened.outcome) {
        case corvane::RegularFileOpen::Outcome::Opened:
            break;
        case corvane::RegularFileOpen::Outcome::Missing:
            return {};
        case corvane::RegularFileOpen::Outcome::NotRegular:
            return QStringLiteral("<p>The help page cannot be shown: %1 is not a file to read "
                                  "(%2).</p>")
                .arg(shown, opened.reason.toHtmlEscaped());
        case corvane::RegularFileOpen::Outcome::Failed:
            return QStringLiteral("<p>The help page cannot be shown: %1 cannot be read (%2).</p>")
                .arg(shown, opened.reason.toHtmlEscaped());
        }
        const QByteArray bytes = file.readAll();
        // A byte order mark or another declared charset: Qt's own decoding applies.
        const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                         bytes.startsWith("\xFE\xFF");
        // A byte order mark outranks the declared label, so marked bytes go to Qt even when they
        // claim Windows-1252.
        if (!bom && isWindows1252Label(declaredHtmlCharset(bytes)))
            return windows1252::decode(bytes);
        return bytes;
    }
    return QTextBrowser::loadResource(type, name);
}

void HelpView::followLink(const QUrl& url)
{
    // The view hands over links resolved against the page, so "#part" arrives as the
    // page's own URL with a fragment.
    const QUrl page = source().adjusted(QUrl::RemoveFragment);
    const bool samePage = url.hasFragment() && (url.adjusted(QUrl::RemoveFragment) == page ||
                                                (url.scheme().isEmpty() && url.path().isEmpty()));
    // Any other link, such as one to a local program, matches neither branch and is dropped.
    if (samePage)
        scrollToAnchor(url.fragment());
    else if (isExternalLink(url) && m_openUrl)
        m_openUrl(url);
}

} // namespace corvane::ui
