// The JSON the template engine reads of tables and changes, byte for byte,
// and the references and merge it is made of.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MetadataModelLib/JsonReferences.h"
#include "MetadataModelLib/MetadataJson.h"

namespace Orvalin::MetadataModel {
namespace {

std::string Compact(const web::json::value& value)
{
    return value.serialize();
}

TEST(MetadataJson, ATableComesOutCompactWithItsMembersSorted)
{
    TableInformation table;
    table.catalog = L"Dw";
    table.schema = L"dbo";
    table.name = L"Sales \"Ä\"";
    table.additionalInformation = {{L"STORAGE", L"Storage", L"ROW"}};
    table.columns = {{L"ID", L"INT", {}}, {L"NAME", L"VARCHAR(20)", {{L"COLLATION", L"Collation", L"Latin1"}}}};
    EXPECT_EQ(Compact(ToJson(table)),
              R"({"additionalInformation":[{"description":"Storage","key":"STORAGE","value":"ROW"}],)"
              R"("catalog":"Dw","columns":[{"additionalInformation":[],"dataType":"INT","name":"ID"},)"
              R"({"additionalInformation":[{"description":"Collation","key":"COLLATION","value":"Latin1"}],)"
              R"j("dataType":"VARCHAR(20)","name":"NAME"}],"name":"Sales \"Ä\"","schema":"dbo"})j");
    EXPECT_EQ(Compact(ToJson(TableInformation{})),
              R"({"additionalInformation":[],"catalog":"","columns":[],"name":"","schema":""})");
}

TEST(MetadataJson, EachChangeNamesItsKindByReferenceAndCarriesItsData)
{
    struct Case {
        ChangeRecord change;
        const char* json;
    };
    const std::vector<Case> cases = {
        {TableCreation{}, R"({"changeType":{"_REF":"/Types/ChangeType/TableCreation"},"data":{}})"},
        {TableAdditionalInformationChange{L"STORAGE", L"Storage", L"ROW", L"COLUMN"},
         R"({"changeType":{"_REF":"/Types/ChangeType/TableAdditionalInformationChange"},)"
         R"("data":{"actualValue":"COLUMN","changedDescription":"Storage","changedKey":"STORAGE",)"
         R"("expectedValue":"ROW"}})"},
        {ColumnOrderChange{}, R"({"changeType":{"_REF":"/Types/ChangeType/ColumnOrderChange"},"data":{}})"},
        {ColumnDeletion{L"OLD"},
         R"({"changeType":{"_REF":"/Types/ChangeType/ColumnDeletion"},"data":{"columnName":"OLD"}})"},
        {ColumnAddition{L"ID"},
         R"({"changeType":{"_REF":"/Types/ChangeType/ColumnAddition"},"data":{"columnName":"ID"}})"},
        {ColumnNameChange{L"NAME", L"NAM"}, R"({"changeType":{"_REF":"/Types/ChangeType/ColumnNameChange"},)"
                                            R"("data":{"actualColumnName":"NAM","columnName":"NAME"}})"},
        {ColumnDataTypeChange{L"NAME", L"VARCHAR(20)", L"VARCHAR(10)"},
         R"({"changeType":{"_REF":"/Types/ChangeType/ColumnDataTypeChange"},)"
         R"j("data":{"actualDataType":"VARCHAR(10)","columnName":"NAME","dataType":"VARCHAR(20)"}})j"},
        {ColumnAdditionalInformationChange{L"NAME", L"COLLATION", L"Collation", L"Latin1", L""},
         R"({"changeType":{"_REF":"/Types/ChangeType/ColumnAdditionalInformationChange"},)"
         R"("data":{"actualValue":"","changedDescription":"Collation","changedKey":"COLLATION",)"
         R"("columnName":"NAME","expectedValue":"Latin1"}})"},
    };
    std::vector<ChangeRecord> all;
    std::string array = "[";
    for (const Case& c : cases) {
        EXPECT_EQ(Compact(ToJson(c.change)), c.json);
        EXPECT_EQ(static_cast<std::size_t>(ChangeTypeOf(c.change)), all.size());
        all.push_back(c.change);
        array += std::string(array.size() > 1 ? "," : "") + c.json;
    }
    EXPECT_EQ(Compact(ToJson(all)), array + "]") << "in list order";
    EXPECT_EQ(Compact(ToJson(std::vector<ChangeRecord>{})), "[]");
}

TEST(MetadataJson, ReferencesNameTheirCollectionByObjectTypeAndLeaveSegmentsUnencoded)
{
    EXPECT_EQ(Compact(MakeObjectReference(17, 10)), R"({"_REF":"/objectsById/17"})");
    EXPECT_EQ(Compact(MakeObjectReference(-3, 5)), R"({"_REF":"/objectsById/-3"})");
    EXPECT_EQ(Compact(MakeObjectReference(5, 68)), R"({"_REF":"/viewAliasesById/5"})");
    EXPECT_EQ(Compact(MakeObjectReference(5, 69)), R"({"_REF":"/sourceMappingsById/5"})");
    EXPECT_EQ(JoinPath({L"table", L"code Gen/Settings", L"3"}), L"/table/code Gen/Settings/3");
    EXPECT_EQ(JoinPath({}), L"");
}

TEST(MetadataJson, AnEnumerationRefusesAValueItDoesNotHave)
{
    const Enumeration& changeType = ChangeTypeEnum();
    EXPECT_EQ(changeType.Name(), L"ChangeType");
    EXPECT_EQ(changeType.ToText(L"ColumnAddition"), L"ColumnAddition");
    EXPECT_EQ(changeType.FromText(L"ColumnAddition"), L"ColumnAddition");
    try {
        changeType.ToReference(L"TableRename");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "code 'TableRename' not found in enum 'ChangeType'");
    }
    // Made once, whichever thread asks first.
    const Enumeration* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &ChangeTypeEnum(); });
    for (auto& thread : threads)
        thread.join();
    for (const Enumeration* one : seen)
        EXPECT_EQ(one, &changeType);
}

TEST(MetadataJson, MergingObjectsKeepsTheBaseAndLetsTheOverlayWinAtEveryDepth)
{
    struct Case {
        const char* base;
        const char* overlay;
        const char* merged;
    };
    for (const Case& c : {
             Case{R"({"a":1,"b":{"x":1,"y":2}})", R"({"b":{"y":3,"z":4},"c":null})",
                  R"({"a":1,"b":{"x":1,"y":3,"z":4},"c":null})"},
             Case{R"({"a":{"x":1}})", R"({"a":5})", R"({"a":5})"},
             Case{R"({"a":5})", R"({"a":{"x":1}})", R"({"a":{"x":1}})"},
             Case{R"({"a":1})", R"([1,2])", R"([1,2])"},
             Case{R"([1])", R"({"a":1})", R"({"a":1})"},
             Case{R"({"a":1})", R"({})", R"({"a":1})"},
         }) {
        EXPECT_EQ(Compact(MergeJsonObjects(web::json::value::parse(c.base), web::json::value::parse(c.overlay))),
                  c.merged)
            << c.base << " + " << c.overlay;
    }
}

}  // namespace
}  // namespace Orvalin::MetadataModel
