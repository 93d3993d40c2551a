#pragma once

// What the project operations' files share: the boxes they show and the preview pages
// they hold while an open or a restore runs. Only ProjectOperations*.cpp include this.

#include "ProjectParts.h"

#include "foundation/PromptService.h"
#include "foundation/Result.h"
#include "foundation/texts/BusyState.h"

namespace ProjectOperationsShared {

// The card preview's pages held while an open runs (PreviewImages::holdPages).
class HeldPreviewPages
{
public:
    explicit HeldPreviewPages(PreviewImages *previews) : m_previews(previews)
    {
        if (m_previews)
            m_previews->holdPages(true);
    }
    ~HeldPreviewPages()
    {
        if (m_previews)
            m_previews->holdPages(false);
    }
    HeldPreviewPages(const HeldPreviewPages &) = delete;
    HeldPreviewPages &operator=(const HeldPreviewPages &) = delete;

private:
    PreviewImages *m_previews;
};

using BusyScope = BusyState::Scope;

inline bool error(const char *key)
{
    Prompts::show(PromptKind::Error, QString::fromLatin1(key));
    return false;
}

// M0115 with the reason: the file and the system's words.
inline bool backupFailed(const Status &reason)
{
    Prompts::showFailure(PromptKind::Error, QStringLiteral("M0115"), reason);
    return false;
}

inline bool ask(const char *key)
{
    BusyState::instance().end();
    return Prompts::show(PromptKind::Question, QString::fromLatin1(key)) == PromptButton::Ok;
}

} // namespace ProjectOperationsShared
