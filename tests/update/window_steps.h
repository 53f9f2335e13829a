#pragma once

// The updater's steps as the window runs them around its questions and messages, so that the
// tests answer through a scripted prompter exactly where the user would.

#include "interaction/prompter.h"
#include "update/update_notices.h"
#include "update/updater.h"

namespace lorvane::test {

inline StartupOutcome checkAtStartup(
    Updater& updater, Prompter& prompter, std::function<void(const DownloadEventOutcome&)> onDownloadEvent)
{
    if (!updater.newerBuildOffered()
        || showNotice(prompter, notices::NewVersionQuestion, MessageButtons::YesNo) != MessageAnswer::Yes)
        return {};
    return updater.acceptOffer(std::move(onDownloadEvent));
}

inline ReplaceOutcome replaceOnExit(Updater& updater, Prompter& prompter)
{
    ReplaceOutcome replaced = updater.replaceOnExit();
    showReports(prompter, replaced.reports);
    return replaced;
}

} // namespace lorvane::test
