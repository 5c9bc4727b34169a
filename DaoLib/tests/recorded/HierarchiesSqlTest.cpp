// The exact SQL of the hierarchy tables (vq_hie_header, vq_hie_link) in each
// RDBMS form, through the recording driver, and the highest hierarchy key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Objects/HieHeaderTable.h"
#include "DaoLib/Objects/HieLinkTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::AllForms;
using Testing::IntegerAnswerCase;
using Testing::OutcomeOf;
using Testing::RecordedFactory;
using Testing::SqlIn;

const std::wstring SelectHeaders =
    L"SELECT hh_hie_key, hh_obj_key, hh_name, hh_description, hh_maintained_ind, hh_table_schema, hh_table_name\n"
    L"FROM $vq_hie_header\n";
const std::wstring SelectLinks =
    L"SELECT hl_hie_key, hl_obj_key, hl_child_col_key, hl_parent_col_key\nFROM $vq_hie_link\n";

TEST(HierarchiesSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory repository(form);
        repository.AnswerInteger(L"MAX(hh_hie_key)", {L"10"});
        repository.Answer<HieHeaderTableRow>(L"SELECT hh_hie_key", {{L"3", L"17", L"Sales"}});
        repository.Answer<HieLinkTableRow>(L"SELECT hl_hie_key", {{L"3", L"17", L"21", L"20"}});
        auto headers = repository.factory.CreateHieHeaderTable({});
        auto links = repository.factory.CreateHieLinkTable({});

        auto header = headers->GetByHieKey(3);
        ASSERT_FALSE(header->AtEnd());
        EXPECT_EQ(Rdbms::ToWString(header->Current().hh_name), L"Sales");
        EXPECT_TRUE(header->Current().hh_description.IsNull());
        headers->GetByObjKey(17);
        headers->GetByName(L"sa'les");
        headers->GetByObjectNameAndName(L"Dim O'Brien", L"By 'region'");
        EXPECT_EQ(headers->GetMaxHieKey(), 10);
        auto link = links->GetByHieKey(3);
        ASSERT_FALSE(link->AtEnd());
        EXPECT_EQ(link->Current().hl_parent_col_key.Value(), 20);
        links->GetByObjKey(17);

        EXPECT_EQ(repository.sql.Statements(),
                  SqlIn(form, {
                                  SelectHeaders + L"WHERE hh_hie_key = 3",
                                  SelectHeaders + L"WHERE hh_obj_key = 17",
                                  SelectHeaders + L"WHERE UPPER(hh_name) = UPPER('sa''les')",
                                  SelectHeaders + L"WHERE UPPER(hh_name) = UPPER('By ''region''')\n"
                                                  L"AND hh_obj_key = (\n    SELECT oo_obj_key\n"
                                                  L"    FROM $vq_obj_object\n"
                                                  L"    WHERE UPPER(oo_name) = UPPER('Dim O''Brien')\n)",
                                  L"Select MAX(hh_hie_key) FROM $vq_hie_header",
                                  SelectLinks + L"WHERE hl_hie_key = 3",
                                  SelectLinks + L"WHERE hl_obj_key = 17",
                              }));
    }
}

// An empty table answers a NULL maximum: no hierarchy yet, so 0, as when the
// query answers no row at all.
TEST(HierarchiesSql, HighestKeyIsZeroWhileThereIsNone)
{
    const IntegerAnswerCase cases[] = {
        {{L"10"}, "10"},
        {{L"-4"}, "-4"},
        {{std::nullopt}, "0"},
        {{}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        RecordedFactory repository(AllForms[0]);
        repository.AnswerInteger(L"MAX(hh_hie_key)", c.answer);
        auto headers = repository.factory.CreateHieHeaderTable({});
        EXPECT_EQ(OutcomeOf([&] { return headers->GetMaxHieKey(); }), c.expected);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
