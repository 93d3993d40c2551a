#include "SqlFailureCapture.h"

namespace {

thread_local SqlFailureCapture *t_capture = nullptr;

} // namespace

SqlFailureCapture::SqlFailureCapture() : m_outer(t_capture)
{
    t_capture = this;
}

SqlFailureCapture::~SqlFailureCapture()
{
    t_capture = m_outer;
}

bool SqlFailureCapture::note(int code, const QString &message)
{
    SqlFailureCapture *capture = t_capture;
    if (!capture)
        return false;
    // The first failure is the cause; a rollback's after it says nothing new.
    if (!capture->m_failed) {
        capture->m_failed = true;
        capture->m_code = code;
        capture->m_message = message;
    }
    return true;
}
