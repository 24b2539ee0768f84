// kqmj-cards against answers written by an independent reference of the card logic
// (tools/cards-reference): splits in their order, waits, winning cards, masks. Our fast split
// and its literal baseline come from one reading of the rules; these rows come from another.

#include "tools/kqmj-cards/CardsTool.h"

#include <gtest/gtest.h>

namespace {

struct ReferenceVector {
    const char* corpus;
    const char* request;
    const char* result;
};

const ReferenceVector kVectors[] = {
#include "ReferenceVectors.inc"
};

} // namespace

TEST(CardsReference, tool_answers_match_the_independent_reference_text_for_text)
{
    kqmj_cards_tool::CardsTool tool(KQMJ::CGameLogic::Instance());
    for (const ReferenceVector& vector : kVectors)
        EXPECT_EQ(tool.handle(vector.request), vector.result) << vector.corpus << ": " << vector.request;
}
