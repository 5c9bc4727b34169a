#pragma once
// Source-mapping extended attributes, vq_source_mapping_xat: a mapping's
// custom generation specification and custom where clause, each split over a
// main column and two extension columns. The same statements on every RDBMS.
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

// The six texts of a new row, smx_custom_gen_spec to
// smx_custom_where_extend_2, each written as a quoted text (an empty one as '').
struct SourceMappingXatTexts {
    std::wstring customGenSpec;
    std::wstring customGenSpecExtend1;
    std::wstring customGenSpecExtend2;
    std::wstring customWhere;
    std::wstring customWhereExtend1;
    std::wstring customWhereExtend2;
};

class ISourceMappingXatTable {
public:
    virtual ~ISourceMappingXatTable() = default;
    // The row of one mapping under another mapping's key; a mapping without
    // a row copies nothing, and nothing says so.
    virtual void Copy(std::int32_t toKey, std::int32_t fromKey) = 0;
    // The same from one version of the old mapping.
    virtual void CopyFromVersion(std::int32_t toKey, std::int32_t fromKey, std::int32_t versionNo) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingXatTableRow>> Get(std::int32_t sourceMappingKey) = 0;
};

class SourceMappingXatTable : public ISourceMappingXatTable {
public:
    SourceMappingXatTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Copy(std::int32_t toKey, std::int32_t fromKey) override;
    void CopyFromVersion(std::int32_t toKey, std::int32_t fromKey, std::int32_t versionNo) override;
    std::shared_ptr<IRowSet<SourceMappingXatTableRow>> Get(std::int32_t sourceMappingKey) override;

    // A new row; the statement carries no terminator.
    void Insert(std::int32_t sourceMappingKey, const SourceMappingXatTexts& texts);

protected:
    // The four RDBMS classes send the same texts.
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SourceMappingXatTableSqlServer = RdbmsClass<SourceMappingXatTable, DaoClassVariant::SqlServer>;
using SourceMappingXatTableDb2 = RdbmsClass<SourceMappingXatTable, DaoClassVariant::Db2>;
using SourceMappingXatTableTeradata = RdbmsClass<SourceMappingXatTable, DaoClassVariant::Teradata>;
using SourceMappingXatTableOracle = RdbmsClass<SourceMappingXatTable, DaoClassVariant::Oracle>;

// The class of the settings' RDBMS; std::runtime_error "Unsupported metadata
// repository type" for any other type.
std::unique_ptr<SourceMappingXatTable> CreateSourceMappingXatTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement);

}  // namespace Orvalin::Dao
