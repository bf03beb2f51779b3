/*
 * Reads, writes and clears text in the Clipboard mode of the application's QClipboard, converting
 * between std::string and QString as UTF-8 on each call.
 */
#include "platform/linux/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillpane {

void SystemClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void SystemClipboard::setText(const std::string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

std::string SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString();
}

} // namespace quillpane
