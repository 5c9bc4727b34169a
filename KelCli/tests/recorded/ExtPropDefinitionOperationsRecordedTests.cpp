// The statements of adding, modifying and deleting extended property
// definitions on a repository connected to a recorded data source in each
// RDBMS form a repository may be: definition row, key read back and one link
// per scope, in that order, in the turn of the definitions' names (after the
// scopes are read); a modify replaces the links; a delete takes the
// links, the definition and its values. A definition whose key cannot be
// read back gets no links.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/ExtendedProperties/ExtPropDefinitionOperations.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using Dao::Testing::RepositoryLogin;
using Dao::Testing::RepositoryLogins;

// The key of a new definition, as each form reads it back.
std::wstring KeyQuery(const RepositoryLogin& login, const std::wstring& name)
{
    if (login.form.rdbmsType == 2) {
        return L"SELECT @@IDENTITY";
    }
    return L"SELECT epd_key FROM $vq_ext_prop_def WHERE UPPER(epd_variable_name) = UPPER('" + name + L"')";
}

std::wstring KeyPattern(const RepositoryLogin& login)
{
    return login.form.rdbmsType == 2 ? L"@@IDENTITY" : L"SELECT epd_key FROM";
}

// The insert's leading key column and value, where the form names them.
std::pair<std::wstring, std::wstring> KeyColumn(const RepositoryLogin& login)
{
    switch (login.form.rdbmsType) {
        case 4:
            return {L"epd_key, ", L"NULL, "};
        case 5:
            return {L"epd_key, ", L"vq_ext_prop_def_seq.nextval, "};
        default:
            return {L"", L""};
    }
}

const std::wstring DefinitionSelect =
    L"SELECT epd_key, epd_variable_name, epd_display_name, epd_desc, epd_mask, epd_order\nFROM $vq_ext_prop_def\n";
const std::wstring ScopeSelect = L"SELECT eps_id, eps_con_type, eps_obj_type, eps_db_type\nFROM $vq_ext_prop_scope\n";

// The statements of an add or modify: what comes before the turn, then the
// writes in the turn on the definitions' names.
std::vector<std::wstring> InTurn(const RepositoryLogin& login, const std::vector<std::wstring>& before,
                                 const std::vector<std::wstring>& inTurn)
{
    std::vector<std::wstring> statements = Dao::Testing::SqlIn(login.form, before);
    for (const std::wstring& statement : Dao::Testing::InNameTurn(login.form, L"vq_ext_prop_def", inTurn))
        statements.push_back(statement);
    return statements;
}

class DefinitionOperations {
public:
    DefinitionOperations(RecordedFactory& r, const RepositoryLogin& login)
        : m_repository(ConnectToMetadataRepository(r.sql.Dsn(), login.user, L"pw", login.database, 1)),
          operations(*m_repository, m_notCancelled, nullptr)
    {
        r.sql.ClearLog();
    }

private:
    std::unique_ptr<MetadataRepository> m_repository;
    const std::atomic<bool> m_notCancelled = false;

public:
    ExtPropDefinitionOperations operations;
};

void AnswerScopeRows(RecordedFactory& r)
{
    r.Answer<Dao::ExtPropScopeTableRow>(L"vq_ext_prop_scope", {{L"40", L"W", std::nullopt, std::nullopt},
                                                               {L"41", std::nullopt, L"5", std::nullopt},
                                                               {L"42", std::nullopt, std::nullopt, L"2"}});
}

std::string DefinitionFile(const std::string& rename, const std::string& scopes)
{
    return R"({"Extended Property Definitions":[{"Key":1,"Display Name":"Sales Region","Variable Name":"Region",)"
           R"("Variable Rename":")" +
           rename + R"(","Description":"It's","Is Masked":true,"Order":3,"Scopes":[)" + scopes + "]}]}";
}

TEST(ExtPropDefinitionOperationsRecorded, AddModifyAndDeleteInEachForm)
{
    Testing::TempDir folder;
    Testing::WriteBytes(folder / "add.json", DefinitionFile("", R"("windows","Fact Table","sql server")"));
    Testing::WriteBytes(folder / "modify.json", DefinitionFile("Area", R"("Windows")"));
    for (const RepositoryLogin& c : RepositoryLogins) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        r.sql.AnswerEngineEdition();
        AnswerScopeRows(r);
        r.AnswerInteger(KeyPattern(c), {L"17"});
        // The name is looked for first; the repository has none of it yet.
        r.AnswerNamed<Dao::ExtPropDefTableRow>(L"UPPER(epd_variable_name) = UPPER('Region')", {});
        r.sql.Times(1);
        r.AnswerNamed<Dao::ExtPropDefTableRow>(
            L"UPPER(epd_variable_name) = UPPER('Region')",
            {{{L"epd_key", L"7"}, {L"epd_variable_name", L"REGION"}, {L"epd_order", L"9"}}});
        // The new name of the rename is free.
        r.AnswerNamed<Dao::ExtPropDefTableRow>(L"UPPER(epd_variable_name) = UPPER('Area')", {});
        r.ChangesTouchARow();
        r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
        DefinitionOperations o(r, c);

        // The scopes are read first; the names are written in their turn.
        o.operations.Add(Testing::Wide(folder / "add.json"));
        const auto [keyColumn, keyValue] = KeyColumn(c);
        EXPECT_EQ(
            r.sql.Statements(),
            InTurn(
                c, {ScopeSelect},
                Dao::Testing::SqlIn(
                    c.form, std::vector<std::wstring>{
                                DefinitionSelect + L"WHERE UPPER(epd_variable_name) = UPPER('Region')\n",
                                L"INSERT INTO $vq_ext_prop_def (" + keyColumn +
                                    L"epd_variable_name, epd_display_name, epd_desc, epd_mask, epd_order) VALUES (" +
                                    keyValue + L"'Region', 'Sales Region', 'It''s', 'Y', 3)",
                                KeyQuery(c, L"Region"),
                                L"INSERT INTO $vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (17, 40)",
                                L"INSERT INTO $vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (17, 41)",
                                L"INSERT INTO $vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (17, 42)"})));

        // A second add of the name is refused before anything is written.
        r.sql.ClearLog();
        EXPECT_EQ(ErrorOf([&] { o.operations.Add(Testing::Wide(folder / "add.json")); }),
                  "The extended property definition \"Region\" could not be written, so none of the file's "
                  "definitions were: An Extended Property Definition already exists named \"Region\"");
        EXPECT_EQ(r.sql.Statements(),
                  InTurn(c, {ScopeSelect},
                         Dao::Testing::SqlIn(
                             c.form, std::vector<std::wstring>{DefinitionSelect + L"WHERE UPPER(epd_variable_name) = "
                                                                                  L"UPPER('Region')\n"})));

        r.sql.ClearLog();
        o.operations.Modify(Testing::Wide(folder / "modify.json"));
        EXPECT_EQ(
            r.sql.Statements(),
            InTurn(c, {ScopeSelect},
                   Dao::Testing::SqlIn(
                       c.form,
                       std::vector<std::wstring>{
                           DefinitionSelect + L"WHERE UPPER(epd_variable_name) = UPPER('Region')\n",
                           DefinitionSelect + L"WHERE UPPER(epd_variable_name) = UPPER('Area')\n",
                           L"UPDATE $vq_ext_prop_def SET     epd_variable_name = 'Area',     epd_display_name = 'Sales "
                           L"Region',     epd_desc = 'It''s',     epd_mask = 'Y',     epd_order = 3 WHERE epd_key = 7",
                           L"DELETE FROM $vq_ext_prop_def_scope WHERE epds_def_key = 7",
                           L"INSERT INTO $vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (7, 40)"})));

        r.sql.ClearLog();
        o.operations.Delete(L"Region");
        // Looked up and deleted with its scopes and values in one turn.
        EXPECT_EQ(r.sql.Statements(),
                  InTurn(c, {},
                         Dao::Testing::SqlIn(
                             c.form, std::vector<std::wstring>{
                                         DefinitionSelect + L"WHERE UPPER(epd_variable_name) = UPPER('Region')\n",
                                         L"DELETE FROM $vq_ext_prop_def_scope WHERE epds_def_key = 7",
                                         L"DELETE FROM $vq_ext_prop_def WHERE epd_key = 7",
                                         L"DELETE FROM $vq_ext_prop_value\nWHERE epv_def_key IN (7)"})));
    }
}

TEST(ExtPropDefinitionOperationsRecorded, WhatAFailingDefinitionLeavesWritten)
{
    Testing::TempDir folder;
    // "Hive" is a database type the repository has no scope row for.
    Testing::WriteBytes(folder / "add.json", DefinitionFile("", R"("Windows","Hive")"));
    Testing::WriteBytes(folder / "windows.json", DefinitionFile("", R"("Windows")"));
    for (const RepositoryLogin& c : RepositoryLogins) {
        SCOPED_TRACE(c.form.name);
        {
            // Every scope is found before anything is written.
            RecordedFactory r(c.form);
            r.sql.AnswerEngineEdition();
            AnswerScopeRows(r);
            r.AnswerInteger(KeyPattern(c), {L"17"});
            r.ChangesTouchARow();
            DefinitionOperations o(r, c);
            EXPECT_EQ(ErrorOf([&] { o.operations.Add(Testing::Wide(folder / "add.json")); }),
                      "Unable to retrieve a scope ID for the string \"Hive\" (the definition 1 in the file \"" +
                          (folder / "add.json").string() + "\")");
            EXPECT_EQ(r.sql.Statements(), Dao::Testing::SqlIn(c.form, std::vector<std::wstring>{ScopeSelect}));
        }
        {
            RecordedFactory r(c.form);
            r.sql.AnswerEngineEdition();
            AnswerScopeRows(r);
            r.AnswerInteger(KeyPattern(c), {});
            r.AnswerNamed<Dao::ExtPropDefTableRow>(L"UPPER(epd_variable_name) = UPPER('Region')", {});
            r.ChangesTouchARow();
            r.sql.When(L"applock").Column(L"result", "integer").Row({L"0"});
            DefinitionOperations o(r, c);
            EXPECT_EQ(ErrorOf([&] { o.operations.Add(Testing::Wide(folder / "windows.json")); }),
                      "The extended property definition \"Region\" could not be written, so none of the file's "
                      "definitions were: The key of the new Extended Property Definition \"Region\" could not be "
                      "read back");
            // The scopes, the turn's lock, the look for the name, the insert
            // and the read back; the release of SQL Server's lock.
            EXPECT_EQ(r.sql.Statements().size(), c.form.rdbmsType == 2 ? 6u : 5u)
                << "no scope link without the definition's key";
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
