#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure that the user is told about: its message is what the error box shows.
// Handlers let it propagate; only the entry points of events catch it (see error_box.h).
class Failure : public std::exception
{
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
