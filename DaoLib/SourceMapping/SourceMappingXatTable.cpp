/*
 * Copies, reads and inserts the extended-attribute rows of source mappings. The copies and the
 * insert take their text from one shared LinedRowStatements object, while Get goes through
 * SelectRows. Settings are held by reference and must outlive the table object.
 */
#include "DaoLib/SourceMapping/SourceMappingXatTable.h"

#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/LinedRowStatements.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Built on the first call and shared by all instances after that. It can be shared because it
// holds no schema prefix; each statement is given the prefix of the instance that sends it.
const LinedRowStatements& ExtendedAttributeRows()
{
    static const LinedRowStatements rows(L"vq_source_mapping_xat", ColumnNamesOf<SourceMappingXatTableRow>());
    return rows;
}

}  // namespace

SourceMappingXatTable::SourceMappingXatTable(const Rdbms::IRepositorySettings& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

void SourceMappingXatTable::Copy(std::int32_t toKey, std::int32_t fromKey)
{
    // No version number means the source is the mapping's current row; CopyFromVersion passes one
    // to the same method.
    m_statement->ExecDirect(ExtendedAttributeRows().Copy(m_settings.TablePrefix(), toKey, fromKey, std::nullopt) +
                            m_settings.StatementTerminator());
}

void SourceMappingXatTable::CopyFromVersion(std::int32_t toKey, std::int32_t fromKey, std::int32_t versionNo)
{
    m_statement->ExecDirect(ExtendedAttributeRows().Copy(m_settings.TablePrefix(), toKey, fromKey, versionNo) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<IRowSet<SourceMappingXatTableRow>> SourceMappingXatTable::Get(std::int32_t sourceMappingKey)
{
    return SelectRows<SourceMappingXatTableRow>(m_statement, m_settings, L"vq_source_mapping_xat",
                                                L"WHERE smx_source_mapping_key = " + std::to_wstring(sourceMappingKey));
}

void SourceMappingXatTable::Insert(std::int32_t sourceMappingKey, const SourceMappingXatTexts& texts)
{
    std::vector<std::wstring> values;
    // The order of this list is the order of the values in the new row, so it must follow the
    // columns from smx_custom_gen_spec on. The size before each push is the position of the text:
    // customGenSpec gets 0, customWhere 3 and customWhereExtend2 5.
    for (const std::wstring* text : {&texts.customGenSpec, &texts.customGenSpecExtend1, &texts.customGenSpecExtend2,
                                     &texts.customWhere, &texts.customWhereExtend1, &texts.customWhereExtend2})
        values.push_back(ExtendedAttributeRows().Text(values.size(), *text));
    m_statement->ExecDirect(ExtendedAttributeRows().Insert(m_settings.TablePrefix(), sourceMappingKey, values));
}

std::unique_ptr<SourceMappingXatTable> CreateSourceMappingXatTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
{
    return CreateRdbmsClass<SourceMappingXatTable>(settings, std::move(statement));
}

std::shared_ptr<ISourceMappingXatTable> MakeSourceMappingXatTable(const DaoBuildArgs& args)
{
    // The settings in the arguments must outlive the object returned, which keeps a reference to
    // them.
    return CreateSourceMappingXatTable(args.settings, args.statement);
}

}  // namespace Orvalin::Dao
