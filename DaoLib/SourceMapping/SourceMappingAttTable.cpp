/*
 * Copies, reads and inserts rows of vq_source_mapping_att. The copies and the insert take their
 * SQL from one shared LinedRowStatements object built from the column names of the row type, while
 * the read goes through SelectRows. The class itself adds the table prefix, the keys, the values
 * in column order and, for the copies, the terminator.
 */
#include "DaoLib/SourceMapping/SourceMappingAttTable.h"

#include <utility>
#include <vector>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/LinedRowStatements.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Built on first use and shared by all instances; the table prefix is not part of it and is passed
// in with each statement.
const LinedRowStatements& AttributeRows()
{
    static const LinedRowStatements rows(L"vq_source_mapping_att", ColumnNamesOf<SourceMappingAttTableRow>());
    return rows;
}

}  // namespace

SourceMappingAttTable::SourceMappingAttTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void SourceMappingAttTable::CopyAttributes(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey)
{
    // std::nullopt in place of a version number asks for the current row.
    m_statement->ExecDirect(
        AttributeRows().Copy(m_settings.TablePrefix(), newSourceMappingKey, fromSourceMappingKey, std::nullopt) +
        m_settings.StatementTerminator());
}

void SourceMappingAttTable::CopyAttributesFromVersion(std::int32_t newSourceMappingKey,
                                                      std::int32_t fromSourceMappingKey, std::int32_t versionNo)
{
    m_statement->ExecDirect(
        AttributeRows().Copy(m_settings.TablePrefix(), newSourceMappingKey, fromSourceMappingKey, versionNo) +
        m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<SourceMappingAttTableRow>> SourceMappingAttTable::GetBySourceMapping(
    std::int32_t sourceMappingKey)
{
    return SelectRows<SourceMappingAttTableRow>(m_statement, m_settings, L"vq_source_mapping_att",
                                                L"WHERE sma_source_mapping_key = " + std::to_wstring(sourceMappingKey));
}

void SourceMappingAttTable::InsertAttributes(std::int32_t sourceMappingKey, const SourceMappingAttributeTexts& texts,
                                             const std::wstring& updateTemplateKeyExpression,
                                             const std::wstring& customTemplateKeyExpression)
{
    std::vector<std::wstring> values;
    // The order here is the column order. values.size() is read before the push and so is the
    // text's column position: 0 for genSpecExtend1, 5 for autoadd[0], 10 for autoaddProc. Moving
    // an entry would put its text in another column.
    for (const std::wstring* text : {&texts.genSpecExtend1, &texts.genSpecExtend2, &texts.whereExtend1,
                                     &texts.whereExtend2, &texts.buildParameter, &texts.autoadd[0], &texts.autoadd[1],
                                     &texts.autoadd[2], &texts.autoadd[3], &texts.autoadd[4], &texts.autoaddProc})
        values.push_back(AttributeRows().Text(values.size(), *text));
    // The keys follow at positions 11 and 12 and skip Text(), because a query or NULL must not
    // become a quoted text.
    values.push_back(updateTemplateKeyExpression);
    values.push_back(customTemplateKeyExpression);
    m_statement->ExecDirect(AttributeRows().Insert(m_settings.TablePrefix(), sourceMappingKey, values));
}

std::unique_ptr<SourceMappingAttTable> CreateSourceMappingAttTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
{
    // Variant() is pure virtual in the class, so an object can only be made of one of its RDBMS
    // classes, chosen here by the settings.
    return CreateRdbmsClass<SourceMappingAttTable>(settings, std::move(statement));
}

std::shared_ptr<ISourceMappingAttTable> MakeSourceMappingAttTable(const DaoBuildArgs& args)
{
    return CreateSourceMappingAttTable(args.settings, args.statement);
}

}  // namespace Orvalin::Dao
