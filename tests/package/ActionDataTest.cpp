#include "package/ActionData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::package {
namespace {

// The install's keys besides the package's own: answers, and a switch the package passes on.
const std::vector<std::wstring> kAnswers = {L"code", L"password", L"proxylogin", L"config"};

// The install's data as the package writes it, the answers' lines last.
std::wstring InstallData(const std::wstring& password) {
    return L"program=C:\\Program Files\\Vel Setup\\velsetup.exe\npackage=\\\\srv\\p\\VelSetup.msi\nrun=install\n"
           L"config=\ncode=10001\npassword=" +
           password + L"\nproxylogin=";
}

// Every line whole and known, or the data refused whole, naming the line (or the repeated key,
// which is one of ours), never a piece of a value.
TEST(ActionData, ALineCutFromAValueRefusesTheWholeData) {
    struct Case {
        const char* what;
        std::wstring data;
        DataFault fault;
        std::wstring where;
    };
    const std::vector<Case> cases = {
        {"whole", InstallData(L"demo"), DataFault::None, L""},
        {"a value holding '='", InstallData(L"a=b"), DataFault::None, L""},
        {"a line feed in the password", InstallData(L"demo\nzzz"), DataFault::LineWithoutEquals, L"7"},
        {"a trailing line feed", InstallData(L"demo\n"), DataFault::LineWithoutEquals, L"7"},
        {"a line starting with '='", InstallData(L"demo\n=x"), DataFault::LineWithoutEquals, L"7"},
        {"a key of nobody's", InstallData(L"demo\nsecret=x"), DataFault::UnknownKey, L"7"},
        {"the uninstall's key in an install", InstallData(L"demo\nproduct=x"), DataFault::UnknownKey, L"7"},
        {"an answer given twice", InstallData(L"demo\ncode=2"), DataFault::RepeatedKey, L"code"},
        {"the program named again", InstallData(L"x\nprogram=C:\\e\\not-ours.exe"), DataFault::RepeatedKey, L"program"},
        {"nothing", L"", DataFault::Empty, L""},
        {"an uninstall", L"program=p\npackage=q\nrun=uninstall\nproduct={1}\nupgradecode={2}", DataFault::None, L""},
        {"an answer in an uninstall", L"program=p\npackage=q\nrun=uninstall\ncode=1", DataFault::UnknownKey, L"4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionData read = ReadActionData(c.data, kAnswers);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.where, c.where);
        EXPECT_EQ(read.values.empty(), c.fault != DataFault::None);
    }
    const ActionData whole = ReadActionData(InstallData(L"a=b"), kAnswers);
    EXPECT_EQ(whole.Value(L"password"), L"a=b");
    EXPECT_EQ(whole.Value(L"config"), L"");
    EXPECT_EQ(whole.Value(L"proxy"), std::nullopt);
}

}  // namespace
}  // namespace vel::package
