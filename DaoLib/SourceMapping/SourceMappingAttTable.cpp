#include "DaoLib/SourceMapping/SourceMappingAttTable.h"

#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The 13 columns after the key, one per line.
const std::wstring& AttributeLines()
{
    static const std::wstring lines = [] {
        const auto& names = ColumnNamesOf<SourceMappingAttTableRow>();
        std::wstring text;
        for (auto name = names.begin() + 1; name != names.end(); ++name)
            text += L"  , " + *name + L"\n";
        return text;
    }();
    return lines;
}

}  // namespace

SourceMappingAttTable::SourceMappingAttTable(const Rdbms::IMetadataRepository& settings,
                                             std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::wstring SourceMappingAttTable::InsertHead() const
{
    return L"INSERT INTO " + m_settings.TablePrefix() + L"vq_source_mapping_att (\n    sma_source_mapping_key\n" +
           AttributeLines() + L"  ) ";
}

void SourceMappingAttTable::Copy(std::int32_t newSourceMappingKey, const std::wstring& fromAndCondition)
{
    m_statement->ExecDirect(InsertHead() + L"SELECT\n    " + std::to_wstring(newSourceMappingKey) + L"\n" +
                            AttributeLines() + L"FROM " + m_settings.TablePrefix() + fromAndCondition +
                            m_settings.StatementTerminator());
}

void SourceMappingAttTable::CopyAttributes(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey)
{
    Copy(newSourceMappingKey,
         L"vq_source_mapping_att\nWHERE sma_source_mapping_key = " + std::to_wstring(fromSourceMappingKey));
}

void SourceMappingAttTable::CopyAttributesFromVersion(std::int32_t newSourceMappingKey,
                                                      std::int32_t fromSourceMappingKey, std::int32_t versionNo)
{
    Copy(newSourceMappingKey, L"vq_source_mapping_att_v\nWHERE sma_source_mapping_key = " +
                                  std::to_wstring(fromSourceMappingKey) +
                                  L" AND sma_version_no = " + std::to_wstring(versionNo));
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
    std::wstring sql = InsertHead() + L"VALUES (\n    " + std::to_wstring(sourceMappingKey) + L"\n  , ";
    for (const std::wstring* text : {&texts.genSpecExtend1, &texts.genSpecExtend2, &texts.whereExtend1,
                                     &texts.whereExtend2, &texts.buildParameter, &texts.autoadd[0], &texts.autoadd[1],
                                     &texts.autoadd[2], &texts.autoadd[3], &texts.autoadd[4], &texts.autoaddProc})
        sql += QuoteSqlString(*text) + L"\n  , ";
    m_statement->ExecDirect(sql + updateTemplateKeyExpression + L"\n  , " + customTemplateKeyExpression + L"\n  )");
}

std::unique_ptr<SourceMappingAttTable> CreateSourceMappingAttTable(const Rdbms::IMetadataRepository& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement)
{
    return CreateRdbmsClass<SourceMappingAttTable>(settings, std::move(statement));
}

std::shared_ptr<ISourceMappingAttTable> MakeSourceMappingAttTable(const DaoBuildArgs& args)
{
    return CreateSourceMappingAttTable(args.settings, args.statement);
}

}  // namespace Orvalin::Dao
