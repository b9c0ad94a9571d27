#pragma once

#include <QString>
#include <exception>

// Every failure of the program is an error that carries a user-visible message text.
class EVexorError : public std::exception {
public:
    explicit EVexorError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a valid number or boolean.
class EConvertError : public EVexorError {
public:
    using EVexorError::EVexorError;
};

// A stream or file that ends early, cannot be read or written, or holds malformed data.
class EStreamError : public EVexorError {
public:
    using EVexorError::EVexorError;
};

// A table operation that the table refuses (key violation, no current row, unknown field).
class EDatabaseError : public EVexorError {
public:
    using EVexorError::EVexorError;
};
