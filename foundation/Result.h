/*
 * Both types pair the outcome with a failure message, so a caller tests ok() first and then reads
 * either the value or the message. A failed Status converts to a Result implicitly, which lets a
 * function returning Result<T> hand on the failure of an inner call unchanged.
 */
#pragma once

// A fallible call's outcome: success, or failure with the message the operator or the
// log should see. Result<T> carries a value on success.

#include <QString>

#include <optional>
#include <utility>

class Status
{
public:
    static Status success() { return Status(); }
    static Status failure(QString message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &message() const { return m_message; }

private:
    Status() = default;
    explicit Status(QString message) : m_failed(true), m_message(std::move(message)) {}
    bool m_failed = false;
    QString m_message;
};

template<typename T>
class Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    // Takes only the message and leaves the value empty whatever the Status says, so pass failed
    // ones only.
    Result(Status failure) : m_message(failure.message()) {}
    static Result failure(QString message) { return Result(Status::failure(std::move(message))); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Requires ok(): dereferencing an empty optional is undefined.
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // Call it once: ok() stays true afterwards, over a moved-from value.
    T takeValue() { return std::move(*m_value); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const QString &message() const { return m_message; }
    Status status() const { return ok() ? Status::success() : Status::failure(m_message); }

private:
    std::optional<T> m_value;
    QString m_message;
};
