// A connection's "E" and "L" rows of vq_table_attributes on the repository
// test stand, in each RDBMS form: add writes both; a modify rewrites them
// keeping what it does not name, packs the template pairs in code order and
// carries pairs of other kinds along; a name that matches no template or
// procedure is refused before any row changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/Connection/ConnectionOptionValues.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using Orvalin::Testing::ErrorOf;

[[maybe_unused]] testing::Environment* const ConnectionTableAttributesStandRepository =
    Dao::Testing::FreshRepositoryForProgram();

constexpr std::int32_t ConnectionKey = 501;

// The "E" row as "ta_text_1|ta_val_1", the "L" row as its pairs
// "ind=val," in column order (a half-NULL pair shows "null"); "none" when the
// connection has no such row.
std::wstring RowText(StandRepository& repo, const std::wstring& type)
{
    std::wstring columns = L"ta_text_1, ta_val_1";
    for (int i = 1; i <= 12; ++i) {
        columns += L", ta_ind_" + std::to_wstring(i) + L", ta_val_" + std::to_wstring(i);
    }
    const auto rows =
        repo.check.Query(L"SELECT " + columns + L" FROM " + repo.prefix + L"vq_table_attributes WHERE ta_obj_key = " +
                         std::to_wstring(ConnectionKey) + L" AND ta_type = '" + type + L"'");
    if (rows.empty()) {
        return L"none";
    }
    EXPECT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    if (type == L"E") {
        return row[0].value_or(L"") + L"|" + row[1].value_or(L"");
    }
    std::wstring text;
    for (std::size_t i = 2; i + 1 < row.size(); i += 2) {
        if (row[i] || row[i + 1]) {
            text += row[i].value_or(L"null") + L"=" + row[i + 1].value_or(L"null") + L",";
        }
    }
    return text;
}

TEST(ConnectionTableAttributesStand, AddModifyAndRefusedNames)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repo(form, {L"vq_table_attributes", L"vq_dbc_connect", L"vq_tem_header", L"vq_pro_header"});
        auto& layer = repo.Layer();
        layer.GetDbcConnectTable()->Insert(ConnectionKey, L"Sales", {});
        auto templates = layer.GetTemHeaderTable();
        ASSERT_TRUE(templates->Insert(601, L"Load Tem", L"", L"4", L"me", std::nullopt));
        ASSERT_TRUE(templates->Insert(602, L"Create Tem", L"", L"3", L"me", std::nullopt));
        ASSERT_TRUE(templates->Insert(603, L"View Tem", L"", L"6", L"me", std::nullopt));
        // Written directly: on Teradata the header class writes its work table.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_pro_header (ph_obj_key, ph_name, ph_type) VALUES (701, 'Info Proc', 'B')");

        // Add without any of the settings: both rows, holding nothing.
        ConnectionOptionValues add;
        add.Name = L"sales";
        add.StoreTableAttributes(layer);
        EXPECT_EQ(RowText(repo, L"E"), L"|");
        EXPECT_EQ(RowText(repo, L"L"), L"");

        ConnectionOptionValues first;
        first.Name = L"Sales";
        first.ConInfoProc = L"info proc";
        first.DefPreLoadSql = L"DELETE FROM x WHERE y = 'z'";
        first.DefViewCreateDdlTem = L"View Tem";
        first.DefaultLoadScriptTemplate = L"Load Tem";
        first.StoreTableAttributes(layer);
        EXPECT_EQ(RowText(repo, L"E"), L"DELETE FROM x WHERE y = 'z'|701");
        EXPECT_EQ(RowText(repo, L"L"), L"4=601,6=603,");

        // A pair of another kind stays, in code order, and a modify without
        // the settings keeps the stored ones.
        repo.check.Execute(L"UPDATE " + repo.prefix +
                           L"vq_table_attributes SET ta_ind_3 = '1', ta_val_3 = 900 WHERE ta_obj_key = " +
                           std::to_wstring(ConnectionKey) + L" AND ta_type = 'L'");
        ConnectionOptionValues keep;
        keep.Name = L"Sales";
        keep.DefTableCreateDdlTem = L"CREATE TEM";
        keep.StoreTableAttributes(layer);
        EXPECT_EQ(RowText(repo, L"E"), L"DELETE FROM x WHERE y = 'z'|701");
        EXPECT_EQ(RowText(repo, L"L"), L"1=900,3=602,4=601,6=603,");

        // An empty name clears its pair.
        ConnectionOptionValues clear;
        clear.Name = L"Sales";
        clear.DefaultLoadScriptTemplate = L"";
        clear.StoreTableAttributes(layer);
        EXPECT_EQ(RowText(repo, L"L"), L"1=900,3=602,6=603,");

        // A name that matches nothing is refused, and neither row changes.
        ConnectionOptionValues unknown;
        unknown.Name = L"Sales";
        unknown.DefPreLoadSql = L"changed";
        unknown.DefViewCreateDdlTem = L"No Such";
        EXPECT_EQ(ErrorOf([&] { unknown.StoreTableAttributes(layer); }), "No template exists named \"No Such\"");
        EXPECT_EQ(ErrorOf([&] { unknown.CheckTableAttributeNames(layer); }), "No template exists named \"No Such\"");
        unknown.DefViewCreateDdlTem.reset();
        unknown.ConInfoProc = L"Nothing";
        EXPECT_EQ(ErrorOf([&] { unknown.StoreTableAttributes(layer); }), "No procedure exists named \"Nothing\"");
        EXPECT_EQ(RowText(repo, L"E"), L"DELETE FROM x WHERE y = 'z'|701");
        EXPECT_EQ(RowText(repo, L"L"), L"1=900,3=602,6=603,");

        // No connection of that name: nothing is written.
        repo.check.Execute(L"DELETE FROM " + repo.prefix + L"vq_table_attributes");
        ConnectionOptionValues missing;
        missing.Name = L"Other";
        missing.DefPreLoadSql = L"x";
        missing.StoreTableAttributes(layer);
        EXPECT_EQ(RowText(repo, L"E"), L"none");
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
