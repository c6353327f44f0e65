#include "unattended/AnswerOrigins.h"

#include "texts/Texts.h"

namespace vel::unattended {
namespace {

TextId OriginText(AnswerOrigin origin) {
    switch (origin) {
    case AnswerOrigin::Switch: return TextId::AnswerFromSwitch;
    case AnswerOrigin::AnswersFile: return TextId::AnswerFromFile;
    case AnswerOrigin::PackageProperty: return TextId::AnswerFromPackage;
    case AnswerOrigin::Stored: return TextId::AnswerFromStored;
    case AnswerOrigin::Default: break;
    }
    return TextId::AnswerFromDefault;
}

// Whether the row's answer holds something: a yes or no, or a text that is not empty.
bool HoldsValue(const Answers& answers, const AnswerRow& row) {
    if (const std::optional<std::string>* text = TextAnswer(answers, row)) return *text && !(*text)->empty();
    return IsGiven(answers, row);
}

}  // namespace

SourcedAnswers MergeGiven(const Answers& fromFile, const Answers& fromPackage, const Answers& fromCommandLine) {
    const struct {
        const Answers& answers;
        AnswerOrigin origin;
    } givers[] = {{fromCommandLine, AnswerOrigin::Switch},
                  {fromPackage, AnswerOrigin::PackageProperty},
                  {fromFile, AnswerOrigin::AnswersFile}};
    SourcedAnswers merged;
    merged.origins.fill(AnswerOrigin::Default);
    for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
        const AnswerRow& row = kAnswerTable[at];
        for (const auto& giver : givers) {
            if (!IsGiven(giver.answers, row)) continue;
            std::visit([&](auto member) { merged.answers.*member = giver.answers.*member; }, row.member);
            merged.origins[at] = giver.origin;
            break;
        }
    }
    return merged;
}

void TakeStored(SourcedAnswers& answers, const Answers& stored) {
    for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
        const AnswerRow& row = kAnswerTable[at];
        if (!Remembered(row) || IsGiven(answers.answers, row) || !HoldsValue(stored, row)) continue;
        std::visit([&](auto member) { answers.answers.*member = stored.*member; }, row.member);
        answers.origins[at] = AnswerOrigin::Stored;
    }
}

std::string DescribeOrigins(const AnswerOrigins& origins) {
    std::string text;
    for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
        if (!text.empty()) text += ", ";
        text += Text(TextId::AnswerOriginItem, {kAnswerTable[at].name, Text(OriginText(origins[at]))});
    }
    return Text(TextId::LogAnswerOrigins, {text});
}

}  // namespace vel::unattended
