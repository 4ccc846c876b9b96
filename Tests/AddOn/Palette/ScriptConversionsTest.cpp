// Every conversion of a script value, for every kind of value the page can pass.
#include "ScriptConversionCases.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ConversionCases;

TEST(ScriptConversions, EachKindOfValueConvertsAsTheTableSays)
{
    for (const Row& row : Rows()) {
        // Built once per row and shared by all conversions, so a conversion that altered its value
        // would disturb the ones after it.
        const DG::JSBaseRef value = row.make();
        // The expected outcomes are matched to AllConversions by index, so both must keep the same
        // order.
        for (std::size_t i = 0; i < std::size(AllConversions); ++i) {
            EXPECT_EQ(ConversionOutcome(AllConversions[i], value), row.expected[i])
                << row.description << ", " << ConversionName(AllConversions[i]);
        }
    }
}

TEST(ScriptConversions, ArrayResultHoldsOneStringPerTextInOrder)
{
    // Unsorted and with an empty text in the middle, so that sorting or dropping items would show.
    const GS::Array<GS::UniString> texts = {"b", "", "a"};
    GS::Ref<DG::JSArray> array = ConvertToJavaScriptVariable(texts);
    ASSERT_EQ(array->GetItemArray().GetSize(), 3u);
    for (UIndex i = 0; i < texts.GetSize(); ++i) {
        auto item = GS::DynamicCast<DG::JSValue>(array->GetItemArray()[i]);
        ASSERT_NE(item, nullptr) << "item " << i;
        EXPECT_EQ(item->GetType(), DG::JSValue::STRING) << "item " << i;
        EXPECT_EQ(item->GetString().ToUtf8(), texts[i].ToUtf8()) << "item " << i;
    }
    // An empty list still gives an array object, not null.
    EXPECT_TRUE(ConvertToJavaScriptVariable({})->GetItemArray().IsEmpty());
}

}  // namespace
