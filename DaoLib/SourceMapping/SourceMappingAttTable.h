#pragma once
// Source-mapping attributes, vq_source_mapping_att: the long texts of one
// source mapping (extensions of its generation specification and where
// clause, build parameter, auto-add texts and procedure) and the keys of its
// update and custom templates. The same statements on every RDBMS.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Rdbms {
class IRepositorySettings;
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {

// The eleven texts of a new attribute row, sma_gen_spec_extend_1 to
// sma_autoadd_proc, each written as a quoted text (an empty one as '').
struct SourceMappingAttributeTexts {
    std::wstring genSpecExtend1;
    std::wstring genSpecExtend2;
    std::wstring whereExtend1;
    std::wstring whereExtend2;
    std::wstring buildParameter;
    std::array<std::wstring, 5> autoadd;
    std::wstring autoaddProc;
};

class ISourceMappingAttTable {
public:
    virtual ~ISourceMappingAttTable() = default;
    // The attribute row of one mapping under another mapping's key; a
    // mapping without a row copies nothing, and nothing says so.
    virtual void CopyAttributes(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey) = 0;
    // The same from one version of the old mapping.
    virtual void CopyAttributesFromVersion(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey,
                                           std::int32_t versionNo) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingAttTableRow>> GetBySourceMapping(std::int32_t sourceMappingKey) = 0;
};

class SourceMappingAttTable : public ISourceMappingAttTable {
public:
    SourceMappingAttTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void CopyAttributes(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey) override;
    void CopyAttributesFromVersion(std::int32_t newSourceMappingKey, std::int32_t fromSourceMappingKey,
                                   std::int32_t versionNo) override;
    std::shared_ptr<IRowSet<SourceMappingAttTableRow>> GetBySourceMapping(std::int32_t sourceMappingKey) override;

    // A new row; the template keys are SQL written as it is (a decimal key,
    // NULL, or a parenthesised query that answers one). The statement carries
    // no terminator.
    void InsertAttributes(std::int32_t sourceMappingKey, const SourceMappingAttributeTexts& texts,
                          const std::wstring& updateTemplateKeyExpression,
                          const std::wstring& customTemplateKeyExpression);

protected:
    // The four RDBMS classes send the same texts.
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SourceMappingAttTableSqlServer = RdbmsClass<SourceMappingAttTable, DaoClassVariant::SqlServer>;
using SourceMappingAttTableDb2 = RdbmsClass<SourceMappingAttTable, DaoClassVariant::Db2>;
using SourceMappingAttTableTeradata = RdbmsClass<SourceMappingAttTable, DaoClassVariant::Teradata>;
using SourceMappingAttTableOracle = RdbmsClass<SourceMappingAttTable, DaoClassVariant::Oracle>;

// The class of the settings' RDBMS; std::runtime_error "Unsupported metadata
// repository type" for any other type.
std::unique_ptr<SourceMappingAttTable> CreateSourceMappingAttTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement);

}  // namespace Orvalin::Dao
