#pragma once

// The warnings Qt prints while one of these lives, so a test can fail on any of them. Debug
// and info notes are not warnings, nor is the offscreen platform's notice that it cannot pass
// size hints on to a window manager.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>

namespace quillpane::test {

class QtWarnings
{
public:
    QtWarnings()
    {
        collected().clear();
        m_previous = qInstallMessageHandler(&collect);
    }
    ~QtWarnings() { qInstallMessageHandler(m_previous); }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    QStringList messages() const { return collected(); }
    std::string text() const { return collected().join('\n').toStdString(); }

private:
    static QStringList &collected()
    {
        static QStringList messages;
        return messages;
    }
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            collected() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace quillpane::test
