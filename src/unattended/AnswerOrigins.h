#pragma once
// Where each answer of an unattended install came from: the command line, the Windows Installer
// package's properties, the answers file, what the last installation stored, or the default.
// A re-run or an upgrade that gives only some answers keeps every other one as the last
// installation left it. Plain C++ without windows.h, built natively too.

#include <array>
#include <string>

#include "unattended/AnswerTable.h"

namespace vel::unattended {

enum class AnswerOrigin { Switch, AnswersFile, PackageProperty, Stored, Default };

// One origin per row of kAnswerTable, in its order.
using AnswerOrigins = std::array<AnswerOrigin, kAnswerTable.size()>;

struct SourcedAnswers {
    Answers answers;
    AnswerOrigins origins{};  // Default for an answer not given
};

// The answers from the three givers, the first given of each winning: the command line, then the
// package's properties, then the answers file.
SourcedAnswers MergeGiven(const Answers& fromFile, const Answers& fromPackage, const Answers& fromCommandLine);

// Whether the row's answer is kept from one installation to the next: every answer but a flag,
// which asks something of one run alone (/removeservices).
constexpr bool Remembered(const AnswerRow& row) { return row.kind != AnswerKind::Flag; }

// Each remembered answer that none of the givers gave, taken from `stored` (what the last
// installation stored; an answer missing there, or stored empty, is none) and marked Stored.
// An answer given, empty included, stays as given.
void TakeStored(SourcedAnswers& answers, const Answers& stored);

// "code: командная строка, password: сохранённое, ..." for the log: every row's name and origin,
// never a value.
std::string DescribeOrigins(const AnswerOrigins& origins);

}  // namespace vel::unattended
