/*
 * Turns a failure message into text and shows it, through an installed handler if there is one,
 * else in a modal box.
 */
#include "ErrorBox.h"

#include "UiTexts.h"
#include "UserFacingError.h"
#include "Windows1252.h"

#include <QMessageBox>
#include <QStringDecoder>

#include <utility>

namespace corvane::ui {

namespace {

ErrorBoxHandler& handlerSlot()
{
    // Created on first use and empty until a handler is set.
    static ErrorBoxHandler handler;
    return handler;
}

} // namespace

ErrorBoxHandler setErrorBoxHandler(ErrorBoxHandler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

void showErrorBox(QWidget* parent, const std::string& message)
{
    const QString text = messageText(errorBoxText(message));
    if (const ErrorBoxHandler& handler = handlerSlot()) {
        handler(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a token such as "<b>" is shown, not taken as markup
    box.exec();
}

QString messageText(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The error state is known only after decoding. A byte E9 followed by a space is not valid
    // UTF-8, so the whole message is decoded again as Windows-1252, where E9 is "é".
    if (!utf8.hasError())
        return text;
    return windows1252::decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace corvane::ui
