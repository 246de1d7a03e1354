#pragma once

#include <QTextBrowser>

#include <functional>

namespace corvane::ui {

// The help view: shows the help document from its file. A document that declares Windows-1252
// is decoded through our own table. Links never navigate inside the view: http, https and
// mailto links go to the system's browser or mail program, links within the page scroll to
// their anchor, and every other link is ignored (the document next to the program can be
// edited by anyone, and a link to a local program must not start it).
class HelpView : public QTextBrowser
{
    Q_OBJECT

public:
    // Opens a URL outside the program; by default QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit HelpView(QWidget* parent = nullptr);

    // Shows the document at `path`, a plain file path.
    void showFile(const QString& path);

    void setUrlOpener(UrlOpener opener);

    // Whether a link may be handed to the system: http, https or mailto.
    static bool isExternalLink(const QUrl& url);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& url);

    UrlOpener m_openUrl;
};

} // namespace corvane::ui
