/*
 * Reads and writes the update and custom template links of a source mapping as two key columns of
 * its attribute row. The public getters and setters for these links only choose the word in the
 * column name; GetTemplateKey and SetTemplateKey build one statement each from it and send it over
 * the shared statement object. No link is cached, so a getter asks the database on each call.
 */
#include "DaoLib/SourceMapping/ObjSourceMappingTemLinkTable.h"

#include <stdexcept>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Being [[noreturn]], it lets the load-script getter end without a return value.
[[noreturn]] void RefuseLoadScriptLink()
{
    throw std::runtime_error("Load-script template links are not present in source mappings.");
}

}  // namespace

ObjSourceMappingTemLinkTable::ObjSourceMappingTemLinkTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The word is pasted into the column name as it is, so it must stay one of the fixed literals
// passed below; "custom" reads sma_custom_template_key.
std::optional<std::int32_t> ObjSourceMappingTemLinkTable::GetTemplateKey(std::int32_t sourceMappingKey,
                                                                         const wchar_t* word)
{
    const auto value =
        QuerySingleInteger(*m_statement, L"SELECT sma_" + std::wstring(word) + L"_template_key FROM " + m_prefix +
                                             L"vq_source_mapping_att WHERE sma_source_mapping_key = " +
                                             std::to_wstring(sourceMappingKey) + m_terminator);
    // A missing attribute row ends here; a row whose column is NULL goes on to ToOptional(), and
    // both mean no link.
    if (!value)
        return std::nullopt;
    return value->ToOptional();
}

void ObjSourceMappingTemLinkTable::SetTemplateKey(std::int32_t sourceMappingKey, const wchar_t* word,
                                                  std::optional<std::int32_t> templateKey)
{
    const std::wstring column = L"sma_" + std::wstring(word) + L"_template_key";
    const std::wstring value = templateKey ? std::to_wstring(*templateKey) : L"NULL";
    // The source query gives a row for an existing mapping, its attribute columns NULL when the
    // LEFT JOIN finds no attribute row. With an attribute row the ON test holds and only this
    // column is updated, so the other link stays. Without one the ON test fails and a row with the
    // key and this column is inserted, even when the value is NULL. A key without a header gives
    // no source row, so neither branch runs.
    m_statement->ExecDirect(L"MERGE INTO " + m_prefix + L"vq_source_mapping_att tgt USING (SELECT * FROM " + m_prefix +
                            L"vq_source_mapping_tab LEFT JOIN " + m_prefix +
                            L"vq_source_mapping_att ON smt_source_mapping_key = sma_source_mapping_key"
                            L" WHERE smt_source_mapping_key = " +
                            std::to_wstring(sourceMappingKey) +
                            L") src ON (tgt.sma_source_mapping_key = smt_source_mapping_key AND "
                            L"src.sma_source_mapping_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET " +
                            column + L" = " + value + L" WHEN NOT MATCHED THEN INSERT (sma_source_mapping_key, " +
                            column + L") VALUES (smt_source_mapping_key, " + value + L")" + m_terminator);
}

std::optional<std::int32_t> ObjSourceMappingTemLinkTable::GetUpdateTemplateKey(std::int32_t sourceMappingKey)
{
    return GetTemplateKey(sourceMappingKey, L"update");
}

std::optional<std::int32_t> ObjSourceMappingTemLinkTable::GetCustomTemplateKey(std::int32_t sourceMappingKey)
{
    return GetTemplateKey(sourceMappingKey, L"custom");
}

std::optional<std::int32_t> ObjSourceMappingTemLinkTable::GetLoadScriptTemplateKey(std::int32_t)
{
    RefuseLoadScriptLink();
}

void ObjSourceMappingTemLinkTable::SetUpdateTemplateKey(std::int32_t sourceMappingKey,
                                                        std::optional<std::int32_t> templateKey)
{
    SetTemplateKey(sourceMappingKey, L"update", templateKey);
}

void ObjSourceMappingTemLinkTable::SetCustomTemplateKey(std::int32_t sourceMappingKey,
                                                        std::optional<std::int32_t> templateKey)
{
    SetTemplateKey(sourceMappingKey, L"custom", templateKey);
}

void ObjSourceMappingTemLinkTable::SetLoadScriptTemplateKey(std::int32_t, std::optional<std::int32_t>)
{
    RefuseLoadScriptLink();
}

std::shared_ptr<IObjTemLinkTable> MakeObjSourceMappingTemLinkTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjSourceMappingTemLinkTable, ObjSourceMappingTemLinkTable>(args);
}

}  // namespace Orvalin::Dao
