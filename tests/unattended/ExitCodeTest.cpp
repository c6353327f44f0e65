// The table of outcomes against what docs/deploying.md tells the people who write deployment
// scripts: its table of exit codes and its table of events say what the program does.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "unattended/ExitCode.h"

namespace vel::unattended {
namespace {

// The cells of each row of the Markdown table headed by `header`, after its line of dashes.
std::vector<std::vector<std::string>> TableRows(const std::string& document, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(document);
    std::string line;
    while (std::getline(lines, line) && line != header) {}
    if (!std::getline(lines, line)) return rows;  // the dashes
    while (std::getline(lines, line) && line.starts_with("|")) {
        std::vector<std::string> cells;
        std::size_t at = 1;
        for (std::size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
            std::string cell = line.substr(at, bar - at);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
            at = bar + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

std::string LevelName(EventLevel level) {
    switch (level) {
    case EventLevel::Information: return "Information";
    case EventLevel::Warning: return "Warning";
    case EventLevel::Error: return "Error";
    }
    return "";
}

std::string Deploying() {
    std::ifstream file(DEPLOYING_DOC, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Outcomes, TheDeploymentDocsGiveEachCodeAndEventAsTheTable) {
    const std::string document = Deploying();
    ASSERT_FALSE(document.empty()) << DEPLOYING_DOC;

    const auto codes = TableRows(document, "| Exit code | Meaning |");
    ASSERT_EQ(codes.size(), kOutcomes.size());
    for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
        EXPECT_EQ(codes[i][0], std::to_string(static_cast<int>(kOutcomes[i].code))) << "row " << i;
        EXPECT_FALSE(codes[i][1].empty()) << codes[i][0];
    }

    const auto events = TableRows(document, "| Exit code | Event id | Level |");
    ASSERT_EQ(events.size(), kOutcomes.size());
    for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
        const Outcome& outcome = kOutcomes[i];
        const std::vector<std::string> row{std::to_string(static_cast<int>(outcome.code)),
                                           std::to_string(outcome.eventId), LevelName(outcome.level)};
        EXPECT_EQ(events[i], row) << "row " << i;
    }
}

// A code that no row knows (one passed on from msiexec) is said as an unexpected failure and
// asks for no restart; the restart's codes, and no other, end the package's action with one.
TEST(Outcomes, EachCodeFindsItsRow) {
    EXPECT_EQ(OutcomeOf(1603).code, ExitCode::Unexpected);
    EXPECT_EQ(OutcomeOf(11).code, ExitCode::Unexpected);
    EXPECT_FALSE(OutcomeOf(1603).restart);
    for (const Outcome& outcome : kOutcomes) {
        EXPECT_EQ(&OutcomeOf(outcome.code), &outcome);
        EXPECT_EQ(outcome.restart, outcome.code == ExitCode::RestartNeeded || outcome.code == ExitCode::RestartStarted)
            << static_cast<int>(outcome.code);
    }
}

}  // namespace
}  // namespace vel::unattended
