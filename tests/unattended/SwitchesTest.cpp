// The command line and the INI file of an unattended run: what is taken, and what is refused
// with a message that names the switch, the argument's position or the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/MessageOf.h"
#include "system/Error.h"
#include "unattended/Switches.h"

namespace vel::unattended {
namespace {

std::string RefusalOf(const std::vector<std::string>& arguments) {
    return test::MessageOf([&] { ParseCommandLine(arguments); }, "(taken)");
}

std::string RefusalOfConfig(std::string_view text) {
    return test::MessageOf([&] { ParseConfigText(text); }, "(taken)");
}

TEST(CommandLine, ModesAndAnswers) {
    EXPECT_EQ(ParseCommandLine({}).mode, Mode::Wizard);
    EXPECT_EQ(ParseCommandLine({"/?"}).mode, Mode::Help);
    EXPECT_EQ(ParseCommandLine({"/silent", "/help"}).mode, Mode::Help);

    const CommandLine uninstall = ParseCommandLine({"/UNINSTALL", "-Silent", "/log=C:\\logs\\vel.log"});
    EXPECT_EQ(uninstall.mode, Mode::Uninstall);
    EXPECT_TRUE(uninstall.silent);
    EXPECT_EQ(uninstall.logFile, "C:\\logs\\vel.log");
    EXPECT_FALSE(ParseCommandLine({"/uninstall"}).silent);

    // The Windows Installer package's runs: the package as it was started, on the share.
    const CommandLine byPackage = ParseCommandLine({"/silent", "/package=\\\\server\\deploy\\VelSetup.msi"});
    EXPECT_EQ(byPackage.mode, Mode::Install);
    EXPECT_EQ(byPackage.packageFile, "\\\\server\\deploy\\VelSetup.msi");
    EXPECT_EQ(ParseCommandLine({"/silent", "/uninstall", "/package=C:\\x.msi"}).mode, Mode::Uninstall);

    // The driver's installation that the package's run leaves for after the package's own.
    // The install's deadline: none given, the default; whole minutes up to a week.
    EXPECT_EQ(ParseCommandLine({"/silent"}).deadline, std::nullopt);
    EXPECT_EQ(ParseCommandLine({"/silent", "/deadline=1"}).deadline, std::chrono::minutes(1));
    EXPECT_EQ(ParseCommandLine({"/silent", "/DEADLINE=10080"}).deadline, std::chrono::minutes(10080));

    const CommandLine driver = ParseCommandLine({"/silent", "/driverafter=C:\\Vel server", "/log=C:\\logs\\vel.log"});
    EXPECT_EQ(driver.mode, Mode::DriverAfterPackage);
    EXPECT_EQ(driver.driverFolder, "C:\\Vel server\\");
    EXPECT_EQ(driver.logFile, "C:\\logs\\vel.log");

    const CommandLine install = ParseCommandLine({"/silent", "/code=10001", "/password=пароль = 1", "/installdir=D:/Vel server",
                                                  "/frontdesk=\\\\server\\reg", "/driver=No", "/proxy=127.0.0.1",
                                                  "/proxyport=3128", "/proxylogin=регистратура", "/proxypassword=x",
                                                  "/removeservices", "/config=answers.ini"});
    EXPECT_EQ(install.mode, Mode::Install);
    const Answers& a = install.answers;
    EXPECT_EQ(a.clientCode, "10001");
    EXPECT_EQ(a.password, "пароль = 1");  // only the first "=" ends the switch's name
    EXPECT_EQ(a.installFolder, "D:\\Vel server\\");
    EXPECT_EQ(a.frontDeskFolder, "\\\\server\\reg");
    EXPECT_EQ(a.withDriver, false);
    EXPECT_EQ(a.proxyAddress, "127.0.0.1");
    EXPECT_EQ(a.proxyPort, "3128");
    EXPECT_EQ(a.proxyLogin, "регистратура");
    EXPECT_EQ(a.proxyPassword, "x");
    EXPECT_EQ(a.removeServices, true);
    EXPECT_EQ(install.configFile, "answers.ini");
    EXPECT_EQ(ParseCommandLine({"/silent", "/installdir=C:\\vel\\"}).answers.installFolder, "C:\\vel\\");
    EXPECT_EQ(ParseCommandLine({"/silent", "/installdir=C:\\\\vel\\\\x\\\\"}).answers.installFolder, "C:\\vel\\x\\");
    EXPECT_EQ(ParseCommandLine({"/silent", "/frontdesk=\\\\srv\\\\reg"}).answers.frontDeskFolder, "\\\\srv\\reg");
    EXPECT_EQ(ParseCommandLine({"/silent", "/removeservices=no"}).answers.removeServices, false);
}

// A refusal reaches the log and a box: it starts with the switch of ours or the argument's
// position, and none of the text given comes back, since an unquoted password falls apart into
// arguments and any of them may be a piece of it.
void ExpectNamedAndNotQuoted(const std::string& refusal, const std::string& named, const std::vector<std::string>& given) {
    EXPECT_TRUE(refusal.starts_with(named)) << refusal;
    for (const std::string& text : given) EXPECT_EQ(refusal.find(text), std::string::npos) << text << " shown in: " << refusal;
}

TEST(CommandLine, RefusalsNameTheSwitchOrPositionAndNeverQuoteTheArguments) {
    const struct {
        std::vector<std::string> arguments;
        std::string named;               // the start of the message
        std::vector<std::string> given;  // text of the arguments that the message must not show
    } cases[] = {
        // "/password=Клиника Ромашка2024" without quotes.
        {{"/silent", "/code=10001", "/password=Клиника", "Ромашка2024"},
         "Аргумент 4: непонятный аргумент командной строки (ключи начинаются с «/»; значение с пробелами пишется в "
         "двойных кавычках вместе с ключом: \"/password=a b\")",
         {"Ромашка2024", "Клиника"}},
        {{"code=10001", "/silent"}, "Аргумент 1: непонятный аргумент командной строки", {"code=10001"}},
        {{"/silent", "/"}, "Аргумент 2: непонятный аргумент командной строки", {}},
        {{"/silent", ""}, "Аргумент 2: непонятный аргумент командной строки", {}},
        {{"/silent", "/pasword=Ромашка2024"}, "Аргумент 2: неизвестный ключ командной строки (список ключей: velsetup.exe /?)",
         {"pasword", "Ромашка2024"}},
        {{"-silent", "-colour"}, "Аргумент 2: неизвестный ключ командной строки", {"colour"}},
        {{"/silent", "/code="}, "Ключ /code: нет значения", {}},
        {{"/silent", "/code"}, "Ключ /code: нет значения", {}},
        {{"/silent", "/config"}, "Ключ /config: нет значения", {}},
        {{"/silent", "/code=10001", "/CODE=10002"}, "Ключ /code: указан дважды", {"10001", "10002", "CODE"}},
        {{"/silent", "/silent"}, "Ключ /silent: указан дважды", {}},
        {{"/silent=Ромашка2024"}, "Ключ /silent: пишется без значения", {"Ромашка2024"}},
        {{"/silent", "/proxyport=70000"}, "Ключ /proxyport: порт должен быть числом от 1 до 65535", {"70000"}},
        {{"/silent", "/proxyport=0"}, "Ключ /proxyport: порт", {}},
        {{"/silent", "/proxyport=+80"}, "Ключ /proxyport: порт", {"+80"}},
        {{"/silent", "/proxyport=0000080"}, "Ключ /proxyport: порт", {"0000080"}},
        {{"/silent", "/proxyport=99999999999999999999"}, "Ключ /proxyport: порт", {"99999"}},
        {{"/silent", "/proxy=http://10.0.0.1:3128"}, "Ключ /proxy: адрес прокси пишется без пробелов и косых черт",
         {"http", "10.0.0.1", "3128"}},
        {{"/silent", "/proxy=прокси Ромашки"}, "Ключ /proxy: адрес прокси", {"Ромашки"}},
        {{"/silent", "/driver=maybe"}, "Ключ /driver: нужно yes или no", {"maybe"}},
        {{"/silent", "/removeservices=perhaps"}, "Ключ /removeservices: нужно yes или no", {"perhaps"}},
        {{"/silent", "/installdir=Программы\\Vel"}, "Ключ /installdir: нужен полный путь к папке, например C:\\velserver",
         {"Программы"}},
        {{"/silent", "/installdir=C:velserver"}, "Ключ /installdir: нужен полный путь", {"C:velserver"}},
        {{"/silent", "/installdir=\\velserver"}, "Ключ /installdir: нужен полный путь", {}},
        // A device's path is no folder to install into, though it starts as a share's does.
        {{"/silent", "/installdir=\\\\.\\PhysicalDrive0\\vel"}, "Ключ /installdir: нужен полный путь", {"PhysicalDrive0"}},
        {{"/silent", "/frontdesk=..\\reg"}, "Ключ /frontdesk: нужен полный путь", {"..\\reg"}},
        // What a quoted folder with a final backslash turns into on a Windows command line.
        {{"/silent", "/installdir=C:\\Vel server\" /code=10001"}, "Ключ /installdir: в пути есть кавычка",
         {"Vel server", "10001"}},
        {{"/silent", "/installdir=C:\\vel|x"}, "Ключ /installdir: в пути есть недопустимые символы", {"vel|x"}},
        {{"/silent", "/installdir=C:\\vel:x"}, "Ключ /installdir: в пути есть недопустимые символы", {"vel:x"}},
        {{"/code=10001"}, "Ключ /code: действует только вместе с /silent", {"10001"}},
        {{"/config=a.ini"}, "Ключ /config: действует только вместе с /silent", {"a.ini"}},
        {{"/log=a.log"}, "Ключ /log: действует только вместе с /silent", {"a.log"}},
        {{"/package=a.msi"}, "Ключ /package: действует только вместе с /silent", {"a.msi"}},
        {{"/silent", "/package="}, "Ключ /package: нет значения", {}},
        {{"/silent", "/package=a.msi", "/package=b.msi"}, "Ключ /package: указан дважды", {"a.msi", "b.msi"}},
        {{"/uninstall", "/silent", "/installdir=C:\\Клиника"}, "Ключ /installdir: не применяется при удалении", {"Клиника"}},
        {{"/uninstall", "/config=a.ini"}, "Ключ /config: не применяется при удалении", {"a.ini"}},
        {{"/driverafter=C:\\vel"}, "Ключ /driverafter: действует только вместе с /silent", {}},
        {{"/silent", "/driverafter=Программы\\vel"}, "Ключ /driverafter: нужен полный путь", {"Программы"}},
        {{"/silent", "/driverafter=C:\\vel", "/code=10001"}, "Ключ /code: не применяется вместе с /driverafter", {"10001"}},
        {{"/silent", "/uninstall", "/driverafter=C:\\vel"}, "Ключ /uninstall: не применяется вместе с /driverafter", {}},
        {{"/silent", "/driverafter=C:\\vel", "/package=a.msi"}, "Ключ /package: не применяется вместе с /driverafter", {"a.msi"}},
        {{"/deadline=90"}, "Ключ /deadline: действует только вместе с /silent", {}},
        {{"/silent", "/deadline="}, "Ключ /deadline: нет значения", {}},
        {{"/silent", "/deadline=0"}, "Ключ /deadline: нужно число минут от 1 до 10080", {}},
        {{"/silent", "/deadline=10081"}, "Ключ /deadline: нужно число минут от 1 до 10080", {}},
        {{"/silent", "/deadline=-5"}, "Ключ /deadline: нужно число минут", {}},
        {{"/silent", "/deadline=2h"}, "Ключ /deadline: нужно число минут", {"2h"}},
        {{"/silent", "/deadline=99999999999"}, "Ключ /deadline: нужно число минут", {"99999999999"}},
        {{"/silent", "/deadline=60", "/deadline=90"}, "Ключ /deadline: указан дважды", {}},
        {{"/uninstall", "/silent", "/deadline=60"}, "Ключ /deadline: не применяется при удалении", {}},
        {{"/silent", "/driverafter=C:\\vel", "/deadline=60"}, "Ключ /deadline: не применяется вместе с /driverafter", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        ExpectNamedAndNotQuoted(RefusalOf(c.arguments), c.named, c.given);
    }
}

TEST(CommandLine, RefusedLinesStillTellSilenceAndLog) {
    const std::vector<std::string> refused{"/bogus", "-SILENT", "/Log=C:\\a.log", "/log=C:\\b.log", "/log="};
    EXPECT_TRUE(HasSilentSwitch(refused));
    EXPECT_EQ(FindLogSwitch(refused), "C:\\a.log");
    EXPECT_FALSE(HasSilentSwitch({"/silently", "silent", "/uninstall"}));
    EXPECT_EQ(FindLogSwitch({"/log", "/logfile=x", "/log="}), std::nullopt);
}

// What other installers' users type for "/silent" is taken as it, and a "/silent" that a
// quoted folder ending in a backslash swallowed still keeps every box away.
TEST(CommandLine, SilentSpellingsOfOtherInstallers) {
    for (const std::string spelling : {"/silent", "/VERYSILENT", "-quiet", "/qn", "/S", "/s"}) {
        SCOPED_TRACE(spelling);
        const CommandLine line = ParseCommandLine({spelling, "/code=1"});
        EXPECT_TRUE(line.silent);
        EXPECT_EQ(line.mode, Mode::Install);
        EXPECT_TRUE(HasSilentSwitch({spelling, "/bogus"}));
    }
    EXPECT_TRUE(ParseCommandLine({"/silent", "/qn"}).silent) << "two spellings are one wish";
    EXPECT_TRUE(HasSilentSwitch({"/installdir=C:\\Vel server\" /silent /password=x y"}));
    EXPECT_TRUE(HasSilentSwitch({"/installdir=C:\\Vel\" /qn"}));
    EXPECT_FALSE(HasSilentSwitch({"/installdir=C:\\silent", "/password=x/silentish"}));
}

// The start line: switch names, the passwords' values as "***" whatever their length, other
// values as given unless they swallowed other arguments, nothing unknown quoted.
TEST(CommandLine, TheStartLineShowsNoSecret) {
    const struct {
        std::vector<std::string> arguments;
        std::string described;
    } cases[] = {
        {{"/silent", "/code=10001", "/password=0", "-ProxyPassword=секрет длиной 30 символов ровно!", "/driver=no"},
         "/silent /code=10001 /password=*** /proxypassword=*** /driver=no"},
        {{"/qn", "/installdir=C:\\Vel server\" /silent /password=Ромашка"}, "/qn /installdir=(?)"},
        {{"/silent", "Ромашка2024", "/pasword=тайна"}, "/silent (?) (?)"},
        {{"/uninstall", "/log=C:\\logs\\v.log"}, "/uninstall /log=C:\\logs\\v.log"},
        {{"/silent", "/package=C:\\deploy\\VelSetup.msi"}, "/silent /package=C:\\deploy\\VelSetup.msi"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeArguments(c.arguments), c.described);
    // Each secret answer of the table as "***", every other one as given.
    for (const AnswerRow& row : kAnswerTable) {
        const std::string name(row.name);
        EXPECT_EQ(DescribeArguments({"/" + name + "=10"}), "/" + name + "=" + (row.secret ? "***" : "10"));
    }
}

// The list of switches for "/?": every answer of the table with what its value is, in lines of
// the same width as the text's other lines.
TEST(CommandLine, TheListOfSwitchesNamesEachAnswer) {
    const std::string usage = UsageText();
    EXPECT_NE(usage.find("velsetup.exe /silent [/config=ФАЙЛ] [/log=ФАЙЛ] [/code=КОД] [/password=ПАРОЛЬ]\r\n"
                         "    [/installdir=ПАПКА] [/frontdesk=ПАПКА] [/driver=yes|no] [/proxy=АДРЕС]\r\n"
                         "    [/proxyport=ПОРТ] [/proxylogin=ЛОГИН] [/proxypassword=ПАРОЛЬ] [/removeservices]\r\n"
                         "    [/deadline=МИНУТЫ] (по умолчанию 240)\r\n\r\n"
                         "Удаление: velsetup.exe /uninstall [/silent] [/log=ФАЙЛ]\r\n"),
              std::string::npos)
        << usage;
    for (const AnswerRow& row : kAnswerTable) {
        const std::string shown = "[/" + std::string(row.name) + (row.kind == AnswerKind::Flag ? "]" : "=" + std::string(row.shown) + "]");
        EXPECT_NE(usage.find(shown), std::string::npos) << shown;
    }
}

TEST(ConfigFile, TakesTheSameAnswersAsTheSwitches) {
    const std::string text =
        "\xEF\xBB\xBF; answers of the front desk's workstations\r\n"
        "# another comment\r\n"
        "\r\n"
        "[VelSetup]\r\n"
        "code = 10001\r\n"
        "Password=\"секрет; не комментарий \"\r\n"
        "installdir=\"C:\\Vel server\\\"\r\n"
        "frontdesk=C:\\reg\n"
        "driver=no\n"
        "proxy=127.0.0.1\n"
        "proxyport=8080\n"
        "proxylogin=регистратура\n"
        "proxypassword=p=q\n"
        "removeservices=yes";  // no line end at the end of the file
    const Answers fromFile = ParseConfigText(text);
    const CommandLine same = ParseCommandLine({"/silent", "/code=10001", "/password=секрет; не комментарий ",
                                               "/installdir=C:\\Vel server", "/frontdesk=C:\\reg", "/driver=no",
                                               "/proxy=127.0.0.1", "/proxyport=8080", "/proxylogin=регистратура",
                                               "/proxypassword=p=q", "/removeservices"});
    const Answers& a = same.answers;
    for (const AnswerRow& row : kAnswerTable) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(IsGiven(fromFile, row)) << "the file above lacks this answer";
        std::visit([&](auto member) { EXPECT_EQ(fromFile.*member, a.*member); }, row.member);
    }
    EXPECT_EQ(fromFile.installFolder, "C:\\Vel server\\");
}

TEST(ConfigFile, RefusalsNameTheLineAndNeverQuoteIt) {
    const struct {
        const char* text;
        std::string named;
        std::vector<std::string> given;
    } cases[] = {
        {"code=10001\n", "Строка 1, ключ code: стоит вне раздела [velsetup]", {"10001"}},
        {"[Клиника]\ncode=1\n", "Строка 1: неизвестный раздел (нужен [velsetup])", {"Клиника", "клиника"}},
        {"[velsetup\n", "Строка 1: раздел без закрывающей скобки", {}},
        {"[velsetup]\n[velsetup]\n", "Строка 2: раздел [velsetup] указан дважды", {}},
        {"[velsetup]\npasword=Ромашка2024\n", "Строка 2: неизвестный ключ (ключи те же, что в командной строке", {"pasword", "Ромашка2024"}},
        // A line without "=" may well be a password typed on its own.
        {"[velsetup]\nпароль-42\n", "Строка 2: нет знака «=»", {"пароль-42"}},
        {"[velsetup]\r\n\r\nproxyport=65536\r\n", "Строка 3, ключ proxyport: порт должен быть числом от 1 до 65535", {"65536"}},
        {"[velsetup]\ncode=\n", "Строка 2, ключ code: нет значения", {}},
        {"[velsetup]\ncode=\"\"\n", "Строка 2, ключ code: нет значения", {}},
        {"[velsetup]\ncode=10001\nCODE=10002\n", "Строка 3, ключ code: указан дважды", {"10001", "10002", "CODE"}},
        {"[velsetup]\ninstalldir=Программы\n", "Строка 2, ключ installdir: нужен полный путь", {"Программы"}},
        {"[velsetup]\ndriver=\"maybe\"\n", "Строка 2, ключ driver: нужно yes или no", {"maybe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectNamedAndNotQuoted(RefusalOfConfig(c.text), c.named, c.given);
    }
}

TEST(ConfigFile, CommandLineWinsOverTheFile) {
    const Answers fromFile = ParseConfigText("[velsetup]\ncode=1\npassword=file\ndriver=no\nproxyport=80\n");
    const Answers merged = Merge(fromFile, ParseCommandLine({"/silent", "/password=line", "/driver=yes"}).answers);
    EXPECT_EQ(merged.clientCode, "1");
    EXPECT_EQ(merged.password, "line");
    EXPECT_EQ(merged.withDriver, true);
    EXPECT_EQ(merged.proxyPort, "80");
    EXPECT_FALSE(merged.proxyAddress);
    EXPECT_EQ(Secrets(merged), (std::vector<std::string>{"line"}));
}

// The optional answers (the proxy, its port, login and password) may be given empty, on the
// command line with "=" and in the file, and then mean none, also over a value of the other
// source; the answers every run needs may not.
TEST(ConfigFile, AnEmptyOptionalAnswerMeansNone) {
    const Answers fromFile = ParseConfigText("[velsetup]\nproxy=10.0.0.1\nproxyport=3128\nproxylogin=clinic07\nproxypassword=p07\n");
    std::vector<std::string> optional, required;
    for (const AnswerRow& row : kAnswerTable) (row.mayBeEmpty ? optional : required).emplace_back(row.name);
    for (const std::string key : {"proxy", "proxyport", "proxylogin", "proxypassword"}) {
        EXPECT_NE(std::find(optional.begin(), optional.end(), key), optional.end()) << key << " may not be given empty";
    }
    for (const AnswerRow& row : kAnswerTable) {
        if (!row.mayBeEmpty) continue;
        const std::string key(row.name);
        SCOPED_TRACE(key);
        const auto answer = [&row](const Answers& answers) { return *TextAnswer(answers, row); };
        EXPECT_EQ(answer(ParseConfigText("[velsetup]\n" + key + "=\n")), "");
        EXPECT_EQ(answer(ParseConfigText("[velsetup]\n" + key + "=\"\"\n")), "");
        const Answers line = ParseCommandLine({"/silent", "/" + key + "="}).answers;
        EXPECT_EQ(answer(line), "");
        EXPECT_EQ(answer(Merge(fromFile, line)), "") << "the file's value came through the empty switch";
        // Without "=" it is a slip, as for every switch with a value.
        EXPECT_NE(RefusalOf({"/silent", "/" + key}).find("Ключ /" + key + ": нет значения"), std::string::npos);
        EXPECT_NE(RefusalOf({"/silent", "/" + key + "=", "/" + key + "=8080"}).find("указан дважды"), std::string::npos);
    }
    EXPECT_EQ(Secrets(ParseConfigText("[velsetup]\npassword=p\nproxypassword=\n")), std::vector<std::string>{"p"});
    for (const std::string key : {"code", "password", "installdir", "frontdesk", "driver", "removeservices"}) {
        EXPECT_NE(std::find(required.begin(), required.end(), key), required.end()) << key << " may be given empty";
    }
    for (const std::string& key : required) {
        SCOPED_TRACE(key);
        EXPECT_NE(RefusalOfConfig("[velsetup]\n" + key + "=\n").find("ключ " + key + ": нет значения"), std::string::npos);
        EXPECT_NE(RefusalOf({"/silent", "/" + key + "="}).find("Ключ /" + key + ": нет значения"), std::string::npos);
    }
}

// The log names where each answer came from by the names alone.
TEST(ConfigFile, GivenAnswersAreNamedInTheListsOrder) {
    EXPECT_TRUE(GivenAnswerNames({}).empty());
    const Answers given = ParseConfigText("[velsetup]\nproxypassword=x\ncode=1\nremoveservices=no\nproxy=\n");
    EXPECT_EQ(GivenAnswerNames(given), (std::vector<std::string_view>{"code", "proxy", "proxypassword", "removeservices"}));
}

}  // namespace
}  // namespace vel::unattended
