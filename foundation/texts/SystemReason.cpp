/*
 * Words an errno value, the outcome of a file read or a user id for the operator. The errno path
 * picks a message key, looks up its text in the loaded language and fills in the number. Read
 * outcomes mostly go through an errno first, so both share the same texts.
 */
#include "SystemReason.h"

#include "TextLookup.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>

namespace Utils {

namespace {

const char *keyOf(int error)
{
    switch (error) {
    case ENOENT:
        return "SYSTEM_REASON_NOT_FOUND";
    case EACCES:
    case EPERM:
        return "SYSTEM_REASON_DENIED";
    case ENOSPC:
    case EDQUOT:
        return "SYSTEM_REASON_DISK_FULL";
    case EROFS:
        return "SYSTEM_REASON_READ_ONLY";
    case EIO:
        return "SYSTEM_REASON_DISK_ERROR";
    case EEXIST:
        return "SYSTEM_REASON_EXISTS";
    case ENOTDIR:
        return "SYSTEM_REASON_NOT_FOLDER";
    case EISDIR:
    case ENOTEMPTY:
        return "SYSTEM_REASON_FOLDER_IN_THE_WAY";
    // The program's own file writes give it for a place that holds no regular file.
    case EINVAL:
        return "SYSTEM_REASON_NOT_A_FILE";
    case ELOOP:
        return "SYSTEM_REASON_LINK";
    case EXDEV:
        return "SYSTEM_REASON_OTHER_DISK";
    case ENAMETOOLONG:
        return "SYSTEM_REASON_NAME_TOO_LONG";
    case EBUSY:
    case ETXTBSY:
        return "SYSTEM_REASON_IN_USE";
    case EMFILE:
    case ENFILE:
        return "SYSTEM_REASON_TOO_MANY_OPEN";
    case EFBIG:
        return "SYSTEM_REASON_TOO_LARGE";
    case ENOLCK:
        return "SYSTEM_REASON_NO_LOCKS";
    // A network share refuses a lock a read-only descriptor cannot take so.
    case EBADF:
        return "SYSTEM_REASON_BAD_DESCRIPTOR";
    case EINTR:
        return "SYSTEM_REASON_INTERRUPTED";
    default:
        // Errors without a key of their own share this text, where the number put in for %1 can
        // still tell them apart.
        return "SYSTEM_REASON_OTHER";
    }
}

} // namespace

QString ReadFailureReason(const RegularFile::Contents &contents)
{
    switch (contents.outcome) {
    case RegularFile::Outcome::Read:
        return QString();
    case RegularFile::Outcome::Missing:
        return SystemReason(ENOENT);
    case RegularFile::Outcome::NotRegular:
        return SystemReason(EINVAL);
    case RegularFile::Outcome::TooLarge:
        return SystemReason(EFBIG);
    // No errno stands for this outcome, so it has its own key, with the reader's description when
    // no text is loaded.
    case RegularFile::Outcome::Changed: {
        const QString text = GetMsgString("SYSTEM_REASON_CHANGED_WHILE_READ");
        return text.isEmpty() ? RegularFile::describe(contents) : text;
    }
    case RegularFile::Outcome::Failed:
        break;
    }
    // An error of 0 would be worded as no error at all, so it counts as EIO.
    return SystemReason(contents.error ? contents.error : EIO);
}

QString SystemReason(int error)
{
    QString text = GetMsgString(keyOf(error));
    if (text.isEmpty())
        return QString::fromLocal8Bit(std::strerror(error));
    text.replace(QStringLiteral("%1"), QString::number(error));
    return text;
}

QString AccountName(uid_t user)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[1024];
    // The call also returns 0 for an unknown user and then leaves found null, so both are checked.
    // The name points into the local buffer and must be copied before returning; user 1001 without
    // an entry gives "1001".
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

} // namespace Utils
