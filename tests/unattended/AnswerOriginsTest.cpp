// Where each answer of an unattended install comes from: the givers merged, then every answer
// not given taken from what the last installation stored. A re-run or an upgrade that gives only
// some answers must not fall back to no proxy, or to the driver, when the installation had them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "texts/Texts.h"
#include "unattended/AnswerOrigins.h"

namespace vel::unattended {
namespace {

using O = AnswerOrigin;
using OptText = std::optional<std::string>;

std::size_t RowOf(std::string_view name) {
    for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
        if (kAnswerTable[at].name == name) return at;
    }
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// An installation behind a proxy, without the driver.
Answers StoredBehindProxy() {
    Answers stored;
    stored.clientCode = "10001";
    stored.password = "secret";
    stored.installFolder = "D:\\vel\\";
    stored.frontDeskFolder = "D:\\reg";
    stored.withDriver = false;
    stored.proxyAddress = "10.0.0.1";
    stored.proxyPort = "3128";
    stored.proxyLogin = "clinic";
    stored.proxyPassword = "proxy secret";
    return stored;
}

// (stored, given) -> resolved, with the origin of the answers that matter in each case.
TEST(AnswerOrigins, AnAnswerNotGivenIsTheLastInstallations) {
    struct Case {
        const char* what;
        Answers stored;
        Answers given;  // from the command line
        OptText proxy, proxyPort, proxyLogin, proxyPassword, installFolder;
        std::optional<bool> withDriver;
        O proxyFrom, driverFrom, loginFrom;
    };
    Answers none;
    Answers onlyCode;
    onlyCode.clientCode = "10001";
    Answers newProxy;
    newProxy.proxyAddress = "10.0.0.2";
    newProxy.proxyPort = "8080";
    Answers clearedProxy;  // given empty: none, whatever was stored
    clearedProxy.proxyAddress = "";
    clearedProxy.proxyPort = "";
    clearedProxy.proxyLogin = "";
    clearedProxy.proxyPassword = "";
    Answers driverYes;
    driverYes.withDriver = true;
    Answers storedEmptyProxy = StoredBehindProxy();
    storedEmptyProxy.proxyAddress = "";
    storedEmptyProxy.proxyLogin = std::nullopt;
    const Case cases[] = {
        {"nothing given: the whole installation as stored", StoredBehindProxy(), none, "10.0.0.1", "3128", "clinic",
         "proxy secret", "D:\\vel\\", false, O::Stored, O::Stored, O::Stored},
        {"some given: the rest as stored", StoredBehindProxy(), onlyCode, "10.0.0.1", "3128", "clinic", "proxy secret",
         "D:\\vel\\", false, O::Stored, O::Stored, O::Stored},
        {"a new proxy given: it replaces the stored one, its login kept", StoredBehindProxy(), newProxy, "10.0.0.2",
         "8080", "clinic", "proxy secret", "D:\\vel\\", false, O::Switch, O::Stored, O::Stored},
        {"the proxy given empty: none", StoredBehindProxy(), clearedProxy, "", "", "", "", "D:\\vel\\", false,
         O::Switch, O::Stored, O::Switch},
        {"the driver given: it replaces the stored choice", StoredBehindProxy(), driverYes, "10.0.0.1", "3128",
         "clinic", "proxy secret", "D:\\vel\\", true, O::Stored, O::Switch, O::Stored},
        {"nothing stored, nothing given: the defaults", none, none, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, O::Default, O::Default, O::Default},
        {"a value stored empty is none", storedEmptyProxy, none, std::nullopt, "3128", std::nullopt, "proxy secret",
         "D:\\vel\\", false, O::Default, O::Stored, O::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourcedAnswers answers = MergeGiven({}, {}, c.given);
        TakeStored(answers, c.stored);
        EXPECT_EQ(answers.answers.proxyAddress, c.proxy);
        EXPECT_EQ(answers.answers.proxyPort, c.proxyPort);
        EXPECT_EQ(answers.answers.proxyLogin, c.proxyLogin);
        EXPECT_EQ(answers.answers.proxyPassword, c.proxyPassword);
        EXPECT_EQ(answers.answers.installFolder, c.installFolder);
        EXPECT_EQ(answers.answers.withDriver, c.withDriver);
        EXPECT_EQ(answers.origins[RowOf("proxy")], c.proxyFrom);
        EXPECT_EQ(answers.origins[RowOf("driver")], c.driverFrom);
        EXPECT_EQ(answers.origins[RowOf("proxylogin")], c.loginFrom);
        // A flag asks something of one run alone: never taken from an earlier one.
        EXPECT_EQ(answers.answers.removeServices, c.given.removeServices);
    }
}

// The first giver of each answer wins: the command line, the package's properties, the file.
TEST(AnswerOrigins, EachAnswerFromItsFirstGiver) {
    Answers file, package, line;
    file.clientCode = "1";
    file.password = "file";
    file.proxyLogin = "file";
    package.clientCode = "2";
    package.password = "package";
    line.clientCode = "3";
    line.removeServices = true;
    SourcedAnswers merged = MergeGiven(file, package, line);
    TakeStored(merged, StoredBehindProxy());
    EXPECT_EQ(merged.answers.clientCode, "3");
    EXPECT_EQ(merged.answers.password, "package");
    EXPECT_EQ(merged.answers.proxyLogin, "file");
    EXPECT_EQ(merged.answers.proxyAddress, "10.0.0.1");
    EXPECT_EQ(merged.origins[RowOf("code")], O::Switch);
    EXPECT_EQ(merged.origins[RowOf("password")], O::PackageProperty);
    EXPECT_EQ(merged.origins[RowOf("proxylogin")], O::AnswersFile);
    EXPECT_EQ(merged.origins[RowOf("proxy")], O::Stored);
    EXPECT_EQ(merged.origins[RowOf("removeservices")], O::Switch);

    // The log's line names every answer with its origin, and no value.
    const std::string described = DescribeOrigins(merged.origins);
    EXPECT_NE(described.find(Text(TextId::AnswerOriginItem, {"password", Text(TextId::AnswerFromPackage)})),
              std::string::npos)
        << described;
    EXPECT_NE(described.find(Text(TextId::AnswerOriginItem, {"proxy", Text(TextId::AnswerFromStored)})),
              std::string::npos)
        << described;
    for (const char* value : {"package", "file", "secret", "10.0.0.1"}) {
        EXPECT_EQ(described.find(value), std::string::npos) << value << " in " << described;
    }
}

}  // namespace
}  // namespace vel::unattended
