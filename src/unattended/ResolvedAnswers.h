#pragma once
// The unattended install's answers made whole: what was given, else what the last installation
// stored, else what the page would have shown; each checked before anything is written, a
// missing or unworkable one refused by its switch. Also the run's failure of a step, which the
// checks raise.

#include <memory>
#include <string>
#include <string_view>

#include "install/InstallFolder.h"
#include "install/Login.h"
#include "settings/Settings.h"
#include "unattended/AnswerTable.h"
#include "unattended/ExitCode.h"

namespace vel::unattended {

// The answers made whole: each missing one as the page would have shown it.
struct ResolvedAnswers {
    LoginAnswers login;
    std::wstring installFolder, frontDeskFolder;
    bool withDriver = true;
    bool removeServices = false;
    // The install folder and its levels, held from their check to the run's end.
    std::shared_ptr<FolderHold> folderHold;
    bool folderOpenToOthers = false;
    std::string signer;  // the packages' signer's thumbprint; empty: none
};

// A failure of a step: the step, its exit code and what the log says.
struct StepFailure {
    std::string_view step;
    ExitCode code;
    std::string message;
};

// What the last installation stored, read without writing anything: the client code and
// password (or the older program's), the folders (the front-desk one possibly still under the
// older program's key), the proxy answers, the driver's and the TLS answer. A value not there is
// none.
Answers StoredAnswersOf(const Settings& stored);

// The answers made whole, each missing one (none given, none stored) its default: the default
// install folder, the driver, no proxy. Raises a StepFailure when an answer is missing or cannot
// work, naming its switch.
ResolvedAnswers ResolveAnswers(const Answers& answers, const Settings& stored);

// The log's line of the answers: code, folders, driver, proxy and its login; never a password.
std::string Describe(const ResolvedAnswers& all);

}  // namespace vel::unattended
