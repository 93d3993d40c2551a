#pragma once

// The first failure of the statements one thread runs while a capture lives there, kept
// in place of the wrapper's own boxes: for a caller that tells the operator itself what
// the database refused and why. A corrupt database is still told and rebuilt as always.

#include <QString>

class SqlFailureCapture
{
public:
    SqlFailureCapture();
    ~SqlFailureCapture();
    SqlFailureCapture(const SqlFailureCapture &) = delete;
    SqlFailureCapture &operator=(const SqlFailureCapture &) = delete;

    bool failed() const { return m_failed; }
    int code() const { return m_code; }
    QString message() const { return m_message; }

    // Called by the wrapper for a failed statement: true when a capture on this thread
    // took it, so no box of the wrapper's is shown.
    static bool note(int code, const QString &message);

private:
    SqlFailureCapture *m_outer;
    bool m_failed = false;
    int m_code = 0;
    QString m_message;
};
