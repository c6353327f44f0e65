// The command line and the INI file of an unattended run: what is taken, and what is refused
// with a message that names the switch, the argument's position or the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/MessageOf.h"
#include "support/RefusalTexts.h"
#include "system/Error.h"
#include "texts/Texts.h"
#include "unattended/ExitCode.h"
#include "unattended/Switches.h"

namespace vel::unattended {
namespace {

// Hands ParseCommandLine to test::MessageOf along with "(taken)". The cases below compare the
// result with starts_with against a switch or position label, so a line that parses without a
// refusal cannot pass them.
std::string RefusalOf(const std::vector<std::string>& arguments) {
    return test::MessageOf([&] { ParseCommandLine(arguments); }, "(taken)");
}

// The INI counterpart of RefusalOf: the same use of test::MessageOf, with ParseConfigText on the
// file's whole text.
std::string RefusalOfConfig(std::string_view text) {
    return test::MessageOf([&] { ParseConfigText(text); }, "(taken)");
}

using test::ArgumentLabel;
using test::LineKeyLabel;
using test::LineLabel;
using test::Refusal;
using test::SwitchSays;

// Mode comes from the switches alone. Names are matched in any case, with "/" or "-" in front, so
// "/UNINSTALL" and "-Silent" count as "/uninstall" and "/silent".
TEST(CommandLine, ModesAndAnswers) {
    EXPECT_EQ(ParseCommandLine({}).mode, Mode::Wizard);
    EXPECT_EQ(ParseCommandLine({"/?"}).mode, Mode::Help);
    // A help switch wins over every other switch: "/silent /help" still only shows the list.
    EXPECT_EQ(ParseCommandLine({"/silent", "/help"}).mode, Mode::Help);

    const CommandLine uninstall = ParseCommandLine({"/UNINSTALL", "-Silent", "/log=C:\\logs\\vel.log"});
    EXPECT_EQ(uninstall.mode, Mode::Uninstall);
    EXPECT_TRUE(uninstall.silent);
    EXPECT_EQ(uninstall.logFile, "C:\\logs\\vel.log");
    // "/uninstall" on its own keeps its boxes; only a silent switch clears them.
    EXPECT_FALSE(ParseCommandLine({"/uninstall"}).silent);

    // The Windows Installer package's runs: the package as it was started, on the share.
    const CommandLine byPackage = ParseCommandLine({"/silent", "/package=\\\\server\\deploy\\VelSetup.msi"});
    // "/package" leaves the mode as the other switches set it, and keeps the share path exactly as
    // given.
    EXPECT_EQ(byPackage.mode, Mode::Install);
    EXPECT_EQ(byPackage.packageFile, "\\\\server\\deploy\\VelSetup.msi");
    EXPECT_EQ(ParseCommandLine({"/silent", "/uninstall", "/package=C:\\x.msi"}).mode, Mode::Uninstall);

    // A check before the installation: the install's answers, silent by itself.
    const CommandLine check = ParseCommandLine({"/CHECK", "/code=10001"});
    // "/check" runs the install's answers and turns on silence itself, with no "/silent" on the
    // line.
    EXPECT_EQ(check.mode, Mode::Install);
    EXPECT_TRUE(check.check && check.silent);
    EXPECT_EQ(check.answers.clientCode, "10001");
    EXPECT_FALSE(ParseCommandLine({"/silent"}).check);

    // The driver's installation that the package's run leaves for after the package's own.
    // The install's deadline: none given, the default; whole minutes up to a week.
    EXPECT_EQ(ParseCommandLine({"/silent"}).deadline, std::nullopt);
    // The range is 1 to 10080 minutes, and 10080 = 7 × 24 × 60, a week. Both ends are taken, and
    // "DEADLINE" in capitals names the same switch.
    EXPECT_EQ(ParseCommandLine({"/silent", "/deadline=1"}).deadline, std::chrono::minutes(1));
    EXPECT_EQ(ParseCommandLine({"/silent", "/DEADLINE=10080"}).deadline, std::chrono::minutes(10080));

    // The driver folder gets a final backslash: "C:\Vel server" is kept as "C:\Vel server\".
    const CommandLine driver = ParseCommandLine({"/silent", "/driverafter=C:\\Vel server", "/log=C:\\logs\\vel.log"});
    EXPECT_EQ(driver.mode, Mode::DriverAfterPackage);
    EXPECT_EQ(driver.driverFolder, "C:\\Vel server\\");
    EXPECT_EQ(driver.logFile, "C:\\logs\\vel.log");

    const CommandLine install =
        ParseCommandLine({"/silent", "/code=10001", "/password=пароль = 1", "/installdir=D:/Vel server",
                          "/frontdesk=\\\\server\\reg", "/driver=No", "/proxy=127.0.0.1", "/proxyport=3128",
                          "/proxylogin=регистратура", "/proxypassword=x", "/removeservices", "/config=answers.ini"});
    EXPECT_EQ(install.mode, Mode::Install);
    const Answers& a = install.answers;
    EXPECT_EQ(a.clientCode, "10001");
    EXPECT_EQ(a.password, "пароль = 1");  // only the first "=" ends the switch's name
    // The install folder gets "/" turned into "\" and a final backslash added: "D:/Vel server"
    // becomes "D:\Vel server\".
    EXPECT_EQ(a.installFolder, "D:\\Vel server\\");
    // The front desk folder gets no final backslash added, unlike the install folder.
    EXPECT_EQ(a.frontDeskFolder, "\\\\server\\reg");
    // "No" in any case reads as false. The port stays text, "3128", rather than a number.
    EXPECT_EQ(a.withDriver, false);
    EXPECT_EQ(a.proxyAddress, "127.0.0.1");
    EXPECT_EQ(a.proxyPort, "3128");
    EXPECT_EQ(a.proxyLogin, "регистратура");
    EXPECT_EQ(a.proxyPassword, "x");
    // A flag given with no value means yes.
    EXPECT_EQ(a.removeServices, true);
    EXPECT_EQ(install.configFile, "answers.ini");
    // A folder already ending in a backslash does not get a second one.
    EXPECT_EQ(ParseCommandLine({"/silent", "/installdir=C:\\vel\\"}).answers.installFolder, "C:\\vel\\");
    EXPECT_EQ(ParseCommandLine({"/silent", "/installdir=C:\\\\vel\\\\x\\\\"}).answers.installFolder, "C:\\vel\\x\\");
    // In a share path the leading pair of backslashes stays and only the inner doubled one
    // collapses: \\srv\\reg becomes \\srv\reg.
    EXPECT_EQ(ParseCommandLine({"/silent", "/frontdesk=\\\\srv\\\\reg"}).answers.frontDeskFolder, "\\\\srv\\reg");
    // A flag may also be given "=no", which turns it off.
    EXPECT_EQ(ParseCommandLine({"/silent", "/removeservices=no"}).answers.removeServices, false);

    // The packages' signer: SHA-1 or SHA-256 in hex as copied, kept in upper case without spaces;
    // given empty, none.
    const std::string sha1 = "430B6BB0F0039F8BA17CBD53038C88D1B85A2690", sha256(64, 'A');
    // Each case gives the argument's value and what is kept. The spaced lower-case copy normalizes
    // to the same 40 upper-case digits as sha1, and 64 'a' becomes 64 'A'.
    const struct {
        std::string given;
        std::string kept;
    } signers[] = {
        {sha1, sha1},
        {"43 0b 6b b0 f0 03 9f 8b a1 7c bd 53 03 8c 88 d1 b8 5a 26 90", sha1},
        {std::string(64, 'a'), sha256},
        {"", ""},
    };
    // An empty signer is taken, not refused, and is kept as empty text.
    for (const auto& s : signers) {
        EXPECT_EQ(ParseCommandLine({"/silent", "/signer=" + s.given}).answers.signer, s.kept) << s.given;
    }
}

// A refusal reaches the log and a box: it starts with the switch of ours or the argument's
// position, and none of the text given comes back, since an unquoted password falls apart into
// arguments and any of them may be a piece of it.
void ExpectNamedAndNotQuoted(const std::string& refusal, const std::string& named,
                             const std::vector<std::string>& given) {
    // Naming comes first, so the log and the box show which switch or position went wrong before
    // any wording.
    EXPECT_TRUE(refusal.starts_with(named)) << refusal;
    // Each listed piece of the arguments must be absent from the whole message, not only from its
    // start.
    for (const std::string& text : given)
        EXPECT_EQ(refusal.find(text), std::string::npos) << text << " shown in: " << refusal;
}

// Each case is a command line that must be refused. Its message must start with the expected label
// and show none of the listed argument text.
TEST(CommandLine, RefusalsNameTheSwitchOrPositionAndNeverQuoteTheArguments) {
    // The out-of-range message carries only the upper bound, 10080. So 0, 10081, -5, "2h" and an
    // overflowing number all get one and the same text, and none of them echoes the value.
    const std::string deadlineOutOfRange = SwitchSays("deadline", Text(TextId::SwitchDeadlineOutOfRange, {"10080"}));
    const struct {
        std::vector<std::string> arguments;
        std::string named;               // the start of the message
        std::vector<std::string> given;  // text of the arguments that the message must not show
    } cases[] = {
        // "/password=Клиника Ромашка2024" without quotes.
        {{"/silent", "/code=10001", "/password=Клиника", "Ромашка2024"},
         Refusal(ArgumentLabel(4), TextId::SwitchStrayArgument),
         {"Ромашка2024", "Клиника"}},
        {{"code=10001", "/silent"}, Refusal(ArgumentLabel(1), TextId::SwitchStrayArgument), {"code=10001"}},
        {{"/silent", "/"}, Refusal(ArgumentLabel(2), TextId::SwitchStrayArgument), {}},
        {{"/silent", ""}, Refusal(ArgumentLabel(2), TextId::SwitchStrayArgument), {}},
        {{"/silent", "/pasword=Ромашка2024"},
         Refusal(ArgumentLabel(2), TextId::SwitchUnknown),
         {"pasword", "Ромашка2024"}},
        {{"-silent", "-colour"}, Refusal(ArgumentLabel(2), TextId::SwitchUnknown), {"colour"}},
        {{"/silent", "/code="}, SwitchSays("code", TextId::SwitchNoValue), {}},
        {{"/silent", "/code"}, SwitchSays("code", TextId::SwitchNoValue), {}},
        {{"/silent", "/config"}, SwitchSays("config", TextId::SwitchNoValue), {}},
        {{"/silent", "/code=10001", "/CODE=10002"},
         SwitchSays("code", TextId::SwitchGivenTwice),
         {"10001", "10002", "CODE"}},
        {{"/silent", "/silent"}, SwitchSays("silent", TextId::SwitchGivenTwice), {}},
        // A thumbprint of another length or with other characters (a colon-separated one, a hash
        // cut short) would never match: refused rather than taken.
        {{"/silent", "/signer=430B6BB0F0039F8BA17CBD53038C88D1B85A269"},
         SwitchSays("signer", TextId::SwitchThumbprintMalformed),
         {"430B6BB0"}},
        {{"/silent", "/signer=43:0B:6B:B0:F0:03:9F:8B:A1:7C:BD:53:03:8C:88:D1:B8:5A:26:90"},
         SwitchSays("signer", TextId::SwitchThumbprintMalformed),
         {"43:0B"}},
        {{"/silent=Ромашка2024"}, SwitchSays("silent", TextId::SwitchTakesNoValue), {"Ромашка2024"}},
        {{"/silent", "/proxyport=70000"}, SwitchSays("proxyport", TextId::SwitchPortOutOfRange), {"70000"}},
        {{"/silent", "/proxyport=0"}, SwitchSays("proxyport", TextId::SwitchPortOutOfRange), {}},
        {{"/silent", "/proxyport=+80"}, SwitchSays("proxyport", TextId::SwitchPortOutOfRange), {"+80"}},
        {{"/silent", "/proxyport=0000080"}, SwitchSays("proxyport", TextId::SwitchPortOutOfRange), {"0000080"}},
        {{"/silent", "/proxyport=99999999999999999999"},
         SwitchSays("proxyport", TextId::SwitchPortOutOfRange),
         {"99999"}},
        {{"/silent", "/proxy=http://10.0.0.1:3128"},
         SwitchSays("proxy", TextId::SwitchProxyAddressMalformed),
         {"http", "10.0.0.1", "3128"}},
        {{"/silent", "/proxy=прокси Ромашки"}, SwitchSays("proxy", TextId::SwitchProxyAddressMalformed), {"Ромашки"}},
        {{"/silent", "/driver=maybe"}, SwitchSays("driver", TextId::SwitchWantsYesOrNo), {"maybe"}},
        {{"/silent", "/removeservices=perhaps"}, SwitchSays("removeservices", TextId::SwitchWantsYesOrNo), {"perhaps"}},
        {{"/silent", "/installdir=Программы\\Vel"},
         SwitchSays("installdir", TextId::SwitchFolderNotFullPath),
         {"Программы"}},
        {{"/silent", "/installdir=C:velserver"},
         SwitchSays("installdir", TextId::SwitchFolderNotFullPath),
         {"C:velserver"}},
        {{"/silent", "/installdir=\\velserver"}, SwitchSays("installdir", TextId::SwitchFolderNotFullPath), {}},
        // A device's path is no folder to install into, though it starts as a share's does.
        {{"/silent", "/installdir=\\\\.\\PhysicalDrive0\\vel"},
         SwitchSays("installdir", TextId::SwitchFolderNotFullPath),
         {"PhysicalDrive0"}},
        {{"/silent", "/frontdesk=..\\reg"}, SwitchSays("frontdesk", TextId::SwitchFolderNotFullPath), {"..\\reg"}},
        // What a quoted folder with a final backslash turns into on a Windows command line.
        {{"/silent", "/installdir=C:\\Vel server\" /code=10001"},
         SwitchSays("installdir", TextId::SwitchFolderHasQuote),
         {"Vel server", "10001"}},
        {{"/silent", "/installdir=C:\\vel|x"},
         SwitchSays("installdir", TextId::SwitchFolderHasBadCharacters),
         {"vel|x"}},
        {{"/silent", "/installdir=C:\\vel:x"},
         SwitchSays("installdir", TextId::SwitchFolderHasBadCharacters),
         {"vel:x"}},
        {{"/code=10001"}, SwitchSays("code", TextId::SwitchOnlyWithSilent), {"10001"}},
        {{"/config=a.ini"}, SwitchSays("config", TextId::SwitchOnlyWithSilent), {"a.ini"}},
        {{"/log=a.log"}, SwitchSays("log", TextId::SwitchOnlyWithSilent), {"a.log"}},
        {{"/package=a.msi"}, SwitchSays("package", TextId::SwitchOnlyWithSilent), {"a.msi"}},
        {{"/silent", "/package="}, SwitchSays("package", TextId::SwitchNoValue), {}},
        {{"/silent", "/package=a.msi", "/package=b.msi"},
         SwitchSays("package", TextId::SwitchGivenTwice),
         {"a.msi", "b.msi"}},
        {{"/uninstall", "/silent", "/installdir=C:\\Клиника"},
         SwitchSays("installdir", TextId::SwitchNotWithUninstall),
         {"Клиника"}},
        {{"/uninstall", "/config=a.ini"}, SwitchSays("config", TextId::SwitchNotWithUninstall), {"a.ini"}},
        {{"/driverafter=C:\\vel"}, SwitchSays("driverafter", TextId::SwitchOnlyWithSilent), {}},
        {{"/silent", "/driverafter=Программы\\vel"},
         SwitchSays("driverafter", TextId::SwitchFolderNotFullPath),
         {"Программы"}},
        {{"/silent", "/driverafter=C:\\vel", "/code=10001"},
         SwitchSays("code", TextId::SwitchNotWithDriverAfter),
         {"10001"}},
        {{"/silent", "/uninstall", "/driverafter=C:\\vel"},
         SwitchSays("uninstall", TextId::SwitchNotWithDriverAfter),
         {}},
        {{"/silent", "/driverafter=C:\\vel", "/package=a.msi"},
         SwitchSays("package", TextId::SwitchNotWithDriverAfter),
         {"a.msi"}},
        {{"/deadline=90"}, SwitchSays("deadline", TextId::SwitchOnlyWithSilent), {}},
        {{"/silent", "/deadline="}, SwitchSays("deadline", TextId::SwitchNoValue), {}},
        {{"/silent", "/deadline=0"}, deadlineOutOfRange, {}},
        {{"/silent", "/deadline=10081"}, deadlineOutOfRange, {}},
        {{"/silent", "/deadline=-5"}, deadlineOutOfRange, {}},
        {{"/silent", "/deadline=2h"}, deadlineOutOfRange, {"2h"}},
        {{"/silent", "/deadline=99999999999"}, deadlineOutOfRange, {"99999999999"}},
        {{"/silent", "/deadline=60", "/deadline=90"}, SwitchSays("deadline", TextId::SwitchGivenTwice), {}},
        {{"/uninstall", "/silent", "/deadline=60"}, SwitchSays("deadline", TextId::SwitchNotWithUninstall), {}},
        {{"/check=yes"}, SwitchSays("check", TextId::SwitchTakesNoValue), {}},
        {{"/check", "/check"}, SwitchSays("check", TextId::SwitchGivenTwice), {}},
        {{"/check", "/uninstall"}, SwitchSays("check", TextId::SwitchNotWithUninstall), {}},
        {{"/check", "/silent", "/driverafter=C:\\vel"}, SwitchSays("check", TextId::SwitchNotWithDriverAfter), {}},
        {{"/check", "/package=a.msi"}, SwitchSays("check", TextId::SwitchNotWithPackage), {"a.msi"}},
        {{"/silent", "/driverafter=C:\\vel", "/deadline=60"},
         SwitchSays("deadline", TextId::SwitchNotWithDriverAfter),
         {}},
    };
    // SCOPED_TRACE puts the last argument only in the test framework's failure output, never into
    // the refusal being checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        ExpectNamedAndNotQuoted(RefusalOf(c.arguments), c.named, c.given);
    }
}

// These two helpers read a line the parser would refuse, so that even a refused run knows whether
// to stay quiet and where to log.
TEST(CommandLine, RefusedLinesStillTellSilenceAndLog) {
    const std::vector<std::string> refused{"/bogus", "-SILENT", "/Log=C:\\a.log", "/log=C:\\b.log", "/log="};
    EXPECT_TRUE(HasSilentSwitch(refused));
    // The first "/log" wins, matched in any case ("/Log"), and later ones are ignored here.
    EXPECT_EQ(FindLogSwitch(refused), "C:\\a.log");
    // Only a whole switch counts: "/silently" and a bare "silent" are not silent switches.
    EXPECT_FALSE(HasSilentSwitch({"/silently", "silent", "/uninstall"}));
    // "/log" without a value, "/logfile=x" and an empty "/log=" give no log file at all.
    EXPECT_EQ(FindLogSwitch({"/log", "/logfile=x", "/log="}), std::nullopt);
}

// What other installers' users type for "/silent" is taken as it, and a "/silent" that a
// quoted folder ending in a backslash swallowed still keeps every box away.
TEST(CommandLine, SilentSpellingsOfOtherInstallers) {
    // Each spelling must parse into an install run that is silent, and must also be seen by
    // HasSilentSwitch beside an unknown switch.
    for (const std::string spelling : {"/silent", "/VERYSILENT", "-quiet", "/qn", "/S", "/s"}) {
        SCOPED_TRACE(spelling);
        const CommandLine line = ParseCommandLine({spelling, "/code=1"});
        EXPECT_TRUE(line.silent);
        EXPECT_EQ(line.mode, Mode::Install);
        EXPECT_TRUE(HasSilentSwitch({spelling, "/bogus"}));
    }
    // Two silent spellings on one line are not refused as the same switch given twice.
    EXPECT_TRUE(ParseCommandLine({"/silent", "/qn"}).silent) << "two spellings are one wish";
    // A silent switch sitting inside one argument after a quote, where a quoted folder ending in a
    // backslash swallowed it, is still found.
    EXPECT_TRUE(HasSilentSwitch({"/installdir=C:\\Vel server\" /silent /password=x y"}));
    EXPECT_TRUE(HasSilentSwitch({"/installdir=C:\\Vel\" /qn"}));
    // "silent" inside a folder name or inside another switch's value ("x/silentish") does not
    // count.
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
        // Every row gets the value "10". Only rows marked secret show "***", so a new secret row
        // is masked without touching DescribeArguments.
        const std::string name(row.name);
        EXPECT_EQ(DescribeArguments({"/" + name + "=10"}), "/" + name + "=" + (row.secret ? "***" : "10"));
    }
}

// The list of switches for "/?": every answer of the table with what its value is, in lines of
// the same width as the text's other lines.
TEST(CommandLine, TheListOfSwitchesNamesEachAnswer) {
    const std::string usage = UsageText();
    // The silent-run block is wrapped across four lines, each following line indented by four
    // spaces, and every line ends in "\r\n".
    EXPECT_NE(usage.find("velsetup.exe /silent [/config=ФАЙЛ] [/log=ФАЙЛ] [/code=КОД] [/password=ПАРОЛЬ]\r\n"
                         "    [/installdir=ПАПКА] [/frontdesk=ПАПКА] [/driver=yes|no] [/proxy=АДРЕС]\r\n"
                         "    [/proxyport=ПОРТ] [/proxylogin=ЛОГИН] [/proxypassword=ПАРОЛЬ] [/removeservices]\r\n"
                         "    [/signer=ОТПЕЧАТОК] [/https=yes|no] [/deadline=МИНУТЫ] (по умолчанию 240)\r\n\r\n"),
              std::string::npos)
        << usage;
    for (const AnswerRow& row : kAnswerTable) {
        // A flag row is listed as "[/name]". A row with a value is listed as
        // "[/name=PLACEHOLDER]", using its shown text.
        const std::string shown = "[/" + std::string(row.name) +
                                  (row.kind == AnswerKind::Flag ? "]" : "=" + std::string(Text(*row.shown)) + "]");
        EXPECT_NE(usage.find(shown), std::string::npos) << shown;
    }
}

// The whole "/?" text, kept as it is written here: deployment scripts and their writers read it.
TEST(CommandLine, TheListOfSwitchesIsTheOneDeploymentScriptsRead) {
    // The full text is compared byte for byte. Any change to a line, a code or a line end must be
    // made here as well.
    EXPECT_EQ(
        UsageText(),
        "velsetup.exe без ключей - мастер подключения.\r\n\r\n"
        "Установка без участия пользователя:\r\n"
        "velsetup.exe /silent [/config=ФАЙЛ] [/log=ФАЙЛ] [/code=КОД] [/password=ПАРОЛЬ]\r\n"
        "    [/installdir=ПАПКА] [/frontdesk=ПАПКА] [/driver=yes|no] [/proxy=АДРЕС]\r\n"
        "    [/proxyport=ПОРТ] [/proxylogin=ЛОГИН] [/proxypassword=ПАРОЛЬ] [/removeservices]\r\n"
        "    [/signer=ОТПЕЧАТОК] [/https=yes|no] [/deadline=МИНУТЫ] (по умолчанию 240)\r\n\r\n"
        "Проверка перед установкой: те же ключи и /check - ответы, реестр, службы, подключение, каталоги,\r\n"
        "место на диске и загрузка пакетов; на компьютере ничего не меняется, код завершения тот же,\r\n"
        "что дала бы установка.\r\n\r\n"
        "Удаление: velsetup.exe /uninstall [/silent] [/log=ФАЙЛ]\r\n\r\n"
        "Файл /config: раздел [velsetup], ключи без косой черты (code=10001).\r\n"
        "Журнал по умолчанию: %TEMP%\\velsetup.log, от имени SYSTEM %SystemRoot%\\Logs\\Vel Setup\\velsetup.log;\r\n"
        "журнал установщика драйвера velsetup-driver.log рядом с ним.\r\n"
        "Итог запуска: HKLM\\Software\\VelServer (32 бита), setup_exit_code, setup_run_time, setup_version.\r\n\r\n"
        "Коды завершения: 0 - готово, 1 - непредвиденная ошибка, 2 - ключи или папки,\r\n"
        "3 - нет доступа к реестру, 4 - найдена служба, 5 - нет подключения,\r\n"
        "6 - неверный код клиента или пароль, 7 - ошибка загрузки, 8 - ошибка установки службы,\r\n"
        "9 - ярлык или запись в списке программ, 10 - удалено не всё,\r\n"
        "12 - установку пакета Windows Installer не удалось удалить через msiexec /x,\r\n"
        "1460 - установка не уложилась в /deadline, 1602 - удаление отменено, 1618 - идёт другая установка,\r\n"
        "1641 - установщик драйвера начал перезагрузку, 3010 - нужна перезагрузка для драйвера.");
}

// Every exit code a run can end with is in the list, so that "/?" and the docs' table agree.
TEST(CommandLine, TheListOfSwitchesGivesEveryExitCode) {
    const std::string usage = UsageText();
    for (const ExitCode code :
         {ExitCode::Done, ExitCode::Unexpected, ExitCode::BadSwitches, ExitCode::NoRegistryAccess,
          ExitCode::ServiceFound, ExitCode::NoConnection, ExitCode::LoginRefused, ExitCode::PackageFailed,
          ExitCode::ScriptFailed, ExitCode::ShortcutFailed, ExitCode::UninstallIncomplete, ExitCode::PackageNotRemoved,
          ExitCode::DeadlinePassed, ExitCode::Cancelled, ExitCode::AnotherInstallation, ExitCode::RestartStarted,
          ExitCode::RestartNeeded}) {
        // The search is for "N - " with the code's number, as the list words each code.
        const std::string shown = std::to_string(static_cast<int>(code)) + " - ";
        const std::size_t at = usage.find(shown);
        // The character before must be a blank or a line end, so a code is not matched as the tail
        // of a longer one. For example, "2 - " must not be found inside "12 - " or "1602 - ".
        EXPECT_TRUE(at != std::string::npos && (usage[at - 1] == ' ' || usage[at - 1] == '\n')) << shown;
    }
}

// Every spelling of every run switch in the table is one the parser takes and the log's start
// line names: a row the parser did not handle would be refused as unknown, or shown as "(?)". A
// switch with a value names its own placeholder when the value is missing.
TEST(CommandLine, EveryRunSwitchOfTheTableIsKnown) {
    const std::string unknown(Text(TextId::SwitchUnknown));
    // Each spelling of each row is checked as a whole "/spelling" argument on its own.
    for (const RunSwitchRow& row : kRunSwitches) {
        for (const std::string_view spelling : Spellings(row)) {
            const std::string argument = "/" + std::string(spelling);
            SCOPED_TRACE(argument);
            EXPECT_EQ(DescribeArguments({argument}), argument);
            // Outside a silent run the refusal may be something else, but never "unknown switch".
            EXPECT_EQ(RefusalOf({argument}).find(unknown), std::string::npos);
            if (row.shown) {
                // With "/silent", a value switch given bare is refused with a message that names
                // the spelling used and the row's placeholder.
                EXPECT_EQ(RefusalOf({"/silent", argument}),
                          SwitchSays(spelling, Text(TextId::SwitchNoValueWanted, {spelling, Text(*row.shown)})));
            }
        }
    }
    // A cut-short spelling is not taken as a prefix of "/silent": it is shown as "(?)".
    EXPECT_EQ(DescribeArguments({"/sil"}), "(?)");
}

TEST(ConfigFile, TakesTheSameAnswersAsTheSwitches) {
    // The text covers a UTF-8 byte order mark, ";" and "#" comments, a blank line, a mixed-case
    // section, spaces around "=", and quoted values keeping ";" and a trailing blank. It also
    // mixes CRLF and LF lines and ends without a line end.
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
        "removeservices=yes\n"
        "signer=43 0b 6b b0 f0 03 9f 8b a1 7c bd 53 03 8c 88 d1 b8 5a 26 90\n"
        "https=yes";  // no line end at the end
    const Answers fromFile = ParseConfigText(text);
    // The same answers as switches. The file's quoted install folder ends in a backslash, while
    // the switch's folder does not.
    const CommandLine same = ParseCommandLine(
        {"/silent", "/code=10001", "/password=секрет; не комментарий ", "/installdir=C:\\Vel server",
         "/frontdesk=C:\\reg", "/driver=no", "/proxy=127.0.0.1", "/proxyport=8080", "/proxylogin=регистратура",
         "/proxypassword=p=q", "/removeservices", "/sksdvl=744Q5GC5C0411P3ZD35IFD65657P81S2K20Y0097", "/https=yes"});
    const Answers& a = same.answers;
    // Every row of the table is compared, so a row added later also needs a line in the file and a
    // switch here.
    for (const AnswerRow& row : kAnswerTable) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(IsGiven(fromFile, row)) << "the file above lacks this answer";
        // row.member is a variant of pointers to members of Answers. std::visit reads the same
        // member from both sides, whatever its type.
        std::visit([&](auto member) { EXPECT_EQ(fromFile.*member, a.*member); }, row.member);
    }
    // The quoted trailing backslash survives the quotes, and no second one is added.
    EXPECT_EQ(fromFile.installFolder, "C:\\Vel server\\");
}

// Config refusals are labeled by line number, and by key where one was read. The key is shown in
// lower case even when written "CODE".
TEST(ConfigFile, RefusalsNameTheLineAndNeverQuoteIt) {
    const struct {
        const char* text;
        std::string named;
        std::vector<std::string> given;
    } cases[] = {
        {"code=10001\n", Refusal(LineKeyLabel(1, "code"), TextId::ConfigKeyOutsideSection), {"10001"}},
        {"[Клиника]\ncode=1\n", Refusal(LineLabel(1), TextId::ConfigSectionUnknown), {"Клиника", "клиника"}},
        {"[velsetup\n", Refusal(LineLabel(1), TextId::ConfigSectionUnclosed), {}},
        {"[velsetup]\n[velsetup]\n", Refusal(LineLabel(2), TextId::ConfigSectionTwice), {}},
        {"[velsetup]\npasword=Ромашка2024\n",
         Refusal(LineLabel(2), TextId::ConfigKeyUnknown),
         {"pasword", "Ромашка2024"}},
        // A line without "=" may well be a password typed on its own.
        {"[velsetup]\nпароль-42\n", Refusal(LineLabel(2), TextId::ConfigNoEqualsSign), {"пароль-42"}},
        {"[velsetup]\r\n\r\nproxyport=65536\r\n",
         Refusal(LineKeyLabel(3, "proxyport"), TextId::SwitchPortOutOfRange),
         {"65536"}},
        {"[velsetup]\ncode=\n", Refusal(LineKeyLabel(2, "code"), TextId::SwitchNoValue), {}},
        {"[velsetup]\ncode=\"\"\n", Refusal(LineKeyLabel(2, "code"), TextId::SwitchNoValue), {}},
        {"[velsetup]\ncode=10001\nCODE=10002\n",
         Refusal(LineKeyLabel(3, "code"), TextId::SwitchGivenTwice),
         {"10001", "10002", "CODE"}},
        {"[velsetup]\ninstalldir=Программы\n",
         Refusal(LineKeyLabel(2, "installdir"), TextId::SwitchFolderNotFullPath),
         {"Программы"}},
        {"[velsetup]\ndriver=\"maybe\"\n", Refusal(LineKeyLabel(2, "driver"), TextId::SwitchWantsYesOrNo), {"maybe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectNamedAndNotQuoted(RefusalOfConfig(c.text), c.named, c.given);
    }
}

TEST(ConfigFile, CommandLineWinsOverTheFile) {
    // The file gives code, password, driver and port. The command line gives only password and
    // driver.
    const Answers fromFile = ParseConfigText("[velsetup]\ncode=1\npassword=file\ndriver=no\nproxyport=80\n");
    const Answers merged = Merge(fromFile, ParseCommandLine({"/silent", "/password=line", "/driver=yes"}).answers);
    // A file answer the command line does not give survives the merge. An answer neither source
    // gives stays unset.
    EXPECT_EQ(merged.clientCode, "1");
    EXPECT_EQ(merged.password, "line");
    EXPECT_EQ(merged.withDriver, true);
    EXPECT_EQ(merged.proxyPort, "80");
    EXPECT_FALSE(merged.proxyAddress);
    // Only the merged password is a secret to hide: the file's replaced "file" is not listed.
    EXPECT_EQ(Secrets(merged), (std::vector<std::string>{"line"}));
}

// The optional answers (the proxy, its port, login and password) may be given empty, on the
// command line with "=" and in the file, and then mean none, also over a value of the other
// source; the answers every run needs may not.
TEST(ConfigFile, AnEmptyOptionalAnswerMeansNone) {
    const Answers fromFile =
        ParseConfigText("[velsetup]\nproxy=10.0.0.1\nproxyport=3128\nproxylogin=clinic07\nproxypassword=p07\n");
    std::vector<std::string> optional, required;
    // The table rows are split by mayBeEmpty, so the two loops below cover every row.
    for (const AnswerRow& row : kAnswerTable) (row.mayBeEmpty ? optional : required).emplace_back(row.name);
    for (const std::string key : {"proxy", "proxyport", "proxylogin", "proxypassword"}) {
        EXPECT_NE(std::find(optional.begin(), optional.end(), key), optional.end()) << key << " may not be given empty";
    }
    for (const AnswerRow& row : kAnswerTable) {
        if (!row.mayBeEmpty) continue;
        const std::string key(row.name);
        SCOPED_TRACE(key);
        // TextAnswer is dereferenced with no check. An empty answer counts as given, as "", which
        // is not the same as not given.
        const auto answer = [&row](const Answers& answers) { return *TextAnswer(answers, row); };
        EXPECT_EQ(answer(ParseConfigText("[velsetup]\n" + key + "=\n")), "");
        EXPECT_EQ(answer(ParseConfigText("[velsetup]\n" + key + "=\"\"\n")), "");
        const Answers line = ParseCommandLine({"/silent", "/" + key + "="}).answers;
        EXPECT_EQ(answer(line), "");
        // The empty switch clears the file's value rather than letting it through.
        EXPECT_EQ(answer(Merge(fromFile, line)), "") << "the file's value came through the empty switch";
        // Without "=" it is a slip, as for every switch with a value.
        EXPECT_NE(RefusalOf({"/silent", "/" + key}).find(SwitchSays(key, TextId::SwitchNoValue)), std::string::npos);
        // The second value must itself be valid for the row: 40 'A' suits a thumbprint row and
        // "8080" suits the others. The refusal then comes from the repetition, not from the value.
        const std::string value = row.kind == AnswerKind::Thumbprint ? std::string(40, 'A') : "8080";
        EXPECT_NE(RefusalOf({"/silent", "/" + key + "=", "/" + key + "=" + value}).find(Text(TextId::SwitchGivenTwice)),
                  std::string::npos);
    }
    // A password given empty adds no secret, so only "p" is hidden in the log.
    EXPECT_EQ(Secrets(ParseConfigText("[velsetup]\npassword=p\nproxypassword=\n")), std::vector<std::string>{"p"});
    for (const std::string key : {"code", "password", "installdir", "frontdesk", "driver", "removeservices"}) {
        EXPECT_NE(std::find(required.begin(), required.end(), key), required.end()) << key << " may be given empty";
    }
    for (const std::string& key : required) {
        SCOPED_TRACE(key);
        EXPECT_NE(
            RefusalOfConfig("[velsetup]\n" + key + "=\n").find(Refusal(LineKeyLabel(2, key), TextId::SwitchNoValue)),
            std::string::npos);
        EXPECT_NE(RefusalOf({"/silent", "/" + key + "="}).find(SwitchSays(key, TextId::SwitchNoValue)),
                  std::string::npos);
    }
}

// The log names where each answer came from by the names alone.
TEST(ConfigFile, GivenAnswersAreNamedInTheListsOrder) {
    EXPECT_TRUE(GivenAnswerNames({}).empty());
    // The file gives its answers in the order proxypassword, code, removeservices, proxy. An empty
    // proxy and "no" both still count as given.
    const Answers given = ParseConfigText("[velsetup]\nproxypassword=x\ncode=1\nremoveservices=no\nproxy=\n");
    // The names come back in the table's order, not the file's, so the log reads the same however
    // the file is ordered.
    EXPECT_EQ(GivenAnswerNames(given),
              (std::vector<std::string_view>{"code", "proxy", "proxypassword", "removeservices"}));
}

}  // namespace
}  // namespace vel::unattended
