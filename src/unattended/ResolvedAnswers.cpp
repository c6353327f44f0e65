#include "unattended/ResolvedAnswers.h"

#include "install/StoredAnswers.h"
#include "system/Folders.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/LogSteps.h"
#include "unattended/Switches.h"

namespace vel::unattended {
namespace {

std::wstring AnswerOrEmpty(const std::optional<std::string>& answer) {
    return answer ? Widen(*answer) : std::wstring{};
}

}  // namespace

Answers StoredAnswersOf(const Settings& stored) {
    const auto text = [](const std::wstring& value) {
        return value.empty() ? std::nullopt : std::optional<std::string>(Narrow(value));
    };
    Answers answers;
    answers.clientCode = text(stored.InitialClientCode());
    answers.password = text(stored.InitialPassword());
    answers.installFolder = text(stored.Read(setting::kInstallFolder));
    answers.frontDeskFolder = text(stored.Read(setting::kFrontDeskFolder));
    if (!answers.frontDeskFolder)
        answers.frontDeskFolder = text(stored.legacySettingsKey.ReadString(setting::kFrontDeskFolder));
    const std::wstring driver = stored.Read(setting::kDriverChoice);
    if (driver == setting::kYes || driver == setting::kNo) answers.withDriver = driver == setting::kYes;
    answers.proxyAddress = text(stored.Read(setting::kProxyAddress));
    answers.proxyPort = text(stored.Read(setting::kProxyPort));
    answers.proxyLogin = text(stored.Read(setting::kProxyLogin));
    answers.proxyPassword = text(stored.Read(setting::kProxyPassword));
    if (stored.settingsKey.HasValue(setting::kHttps)) answers.https = StoredHttps(stored);
    return answers;
}

ResolvedAnswers ResolveAnswers(const Answers& answers, const Settings& stored) {
    ResolvedAnswers all;
    all.login.clientCode = AnswerOrEmpty(answers.clientCode);
    all.login.password = AnswerOrEmpty(answers.password);
    all.installFolder = answers.installFolder ? Widen(*answers.installFolder) : std::wstring(kDefaultInstallFolder);
    all.frontDeskFolder = AnswerOrEmpty(answers.frontDeskFolder);
    all.withDriver = answers.withDriver.value_or(true);
    all.login.proxyAddress = AnswerOrEmpty(answers.proxyAddress);
    all.login.proxyPort = AnswerOrEmpty(answers.proxyPort);
    all.login.proxyLogin = AnswerOrEmpty(answers.proxyLogin);
    all.login.proxyPassword = AnswerOrEmpty(answers.proxyPassword);
    all.login.https = answers.https.value_or(false);
    all.removeServices = answers.removeServices.value_or(false);
    // Kept from run to run like the client code: only "/signer=" given empty turns it off.
    all.signer = answers.signer ? *answers.signer : StoredSigner(stored);

    if (all.login.clientCode.empty()) {
        throw StepFailure{step::kAnswers, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::clientCode), Text(TextId::AnswerCodeMissing))};
    }
    if (all.login.password.empty()) {
        throw StepFailure{step::kAnswers, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::password), Text(TextId::AnswerPasswordMissing))};
    }
    if (all.frontDeskFolder.empty()) {
        throw StepFailure{step::kAnswers, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::frontDeskFolder), Text(TextId::AnswerFrontDeskMissing))};
    }
    if (!FolderExists(all.frontDeskFolder)) {
        throw StepFailure{step::kAnswers, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::frontDeskFolder),
                                        Narrow(NoFrontDeskFolderMessage(all.frontDeskFolder)))};
    }
    // From here on the folder is the full path that was checked.
    const InstallFolderCheck folder = CheckInstallFolder(
        all.installFolder, {all.frontDeskFolder, stored.Read(setting::kInstallFolder)}, FolderLevels::All);
    if (folder.fault != InstallFolderFault::None) {
        const std::string message = Narrow(InstallFolderMessage(folder));
        throw StepFailure{step::kAnswers, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::installFolder),
                                        folder.fault == InstallFolderFault::Missing
                                            ? Text(TextId::AnswerInstallFolderAndParentMissing, {message})
                                            : message)};
    }
    all.installFolder = folder.folder;
    all.folderHold = folder.hold;
    all.folderOpenToOthers = folder.openToOthers;
    return all;
}

std::string Describe(const ResolvedAnswers& all) {
    std::string proxy(Text(TextId::LogNone));
    if (!all.login.proxyAddress.empty()) {
        proxy = Narrow(all.login.proxyAddress);
        if (!all.login.proxyPort.empty()) proxy.append(":").append(Narrow(all.login.proxyPort));
    }
    const std::string text =
        Text(TextId::LogAnswers, {Narrow(all.login.clientCode), Narrow(all.installFolder), Narrow(all.frontDeskFolder),
                                  Text(all.withDriver ? TextId::LogYes : TextId::LogNo), proxy});
    if (all.login.proxyLogin.empty()) return text;
    return Text(TextId::LogAnswersProxyLogin, {text, Narrow(all.login.proxyLogin)});
}

}  // namespace vel::unattended
