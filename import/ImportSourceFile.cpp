/*
 * Decides whether a source file can be imported and, if not, builds the prompt that says why.
 * check() probes the path and applies the size limit, then leaves the wording to refusal(), which
 * also accepts contents obtained elsewhere; an empty result means no objection.
 */
#include "ImportSourceFile.h"

#include "foundation/texts/SystemReason.h"

#include <QLocale>

#include <cerrno>
#include <cstring>

namespace ImportSourceFile {

std::optional<PromptRequest> refusal(const QString &path, const RegularFile::Contents &contents, qint64 maxBytes)
{
    using Outcome = RegularFile::Outcome;
    constexpr int kMegabyte = 1 << 20;
    switch (contents.outcome) {
    case Outcome::Read:
        return std::nullopt;
    case Outcome::NotRegular:
        return PromptRequest{PromptKind::Error, QStringLiteral("IMPORT_SOURCE_NOT_REGULAR"), {path}};
    case Outcome::TooLarge:
        // The size is rounded up and the limit down, so a file one byte over 20 MB is shown as 21
        // against 20, not as 20 against 20.
        return PromptRequest{PromptKind::Error,
                             QStringLiteral("IMPORT_SOURCE_TOO_LARGE"),
                             {path, QLocale().toString((contents.size + kMegabyte - 1) / kMegabyte),
                              QLocale().toString(maxBytes / kMegabyte)}};
    case Outcome::Missing:
    case Outcome::Failed:
        // Without an error code the reason falls back to "no such file", as code 0 would describe
        // a success.
        return PromptRequest{PromptKind::Error,
                             QStringLiteral("IMPORT_SOURCE_UNREADABLE"),
                             {path, Utils::SystemReason(contents.error ? contents.error : ENOENT)}};
    case Outcome::Changed:
        return PromptRequest{PromptKind::Error, QStringLiteral("IMPORT_SOURCE_UNREADABLE"),
                             {path, Utils::ReadFailureReason(contents)}};
    }
    return std::nullopt;
}

std::optional<PromptRequest> check(const QString &path, qint64 maxBytes)
{
    RegularFile::Contents contents = RegularFile::probe(path);
    // A limit of 0 or less means no limit, and a file of exactly maxBytes passes.
    if (contents.ok() && maxBytes > 0 && contents.size > maxBytes)
        contents.outcome = RegularFile::Outcome::TooLarge;
    return refusal(path, contents, maxBytes);
}

} // namespace ImportSourceFile
