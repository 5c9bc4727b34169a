#pragma once
// Forward lineage: the objects, and their columns, built from one source
// table and column. Every kind of column metadata that names a source goes
// into one UNION ALL (load columns, the columns of merge-built stage tables,
// the column tables of the warehouse kinds, source-mapping columns, OLAP
// measures and OLAP dimension attributes), joined to the objects and
// narrowed to a project group and a project. Two parts differ per RDBMS: the
// merge-stage filter and, on Oracle, NVL in the load-column test.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetDerivedKeyAndColumn {
public:
    virtual ~IGetDerivedKeyAndColumn() = default;
    // An empty source table places no source restriction (the source column
    // counts only with a table); group and project 0 place none either.
    // Rows whose object bears the source table's own name are left out.
    virtual std::shared_ptr<IRowSet<GetDerivedKeyAndColumnRow>> GetDerivedColumns(const std::wstring& sourceTable,
                                                                                  const std::wstring& sourceColumn,
                                                                                  std::int32_t dwConnectionKey,
                                                                                  std::int32_t groupKey,
                                                                                  std::int32_t projectKey) = 0;
};

class GetDerivedKeyAndColumn : public IGetDerivedKeyAndColumn {
public:
    GetDerivedKeyAndColumn(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetDerivedKeyAndColumnRow>> GetDerivedColumns(const std::wstring& sourceTable,
                                                                          const std::wstring& sourceColumn,
                                                                          std::int32_t dwConnectionKey,
                                                                          std::int32_t groupKey,
                                                                          std::int32_t projectKey) override;

    // The whole statement and its parts. Each part yields obj_key, col_name,
    // source_key, source_name, src_table and src_column; the names are
    // written between quotes with their own quotes doubled.
    virtual std::wstring BuildQuery(const std::wstring& sourceTable, const std::wstring& sourceColumn,
                                    std::int32_t dwConnectionKey, std::int32_t groupKey, std::int32_t projectKey);
    // A load table qualifies when it loads through the connection of the
    // source object's target, or through the DW connection when the source
    // has no target or is no object.
    virtual std::wstring BuildLoadColumnsQuery(const std::wstring& sourceTable, const std::wstring& sourceColumn,
                                               std::int32_t dwConnectionKey);
    virtual std::wstring BuildTypeColumnsQuery(const std::wstring& sourceTable, const std::wstring& sourceColumn,
                                               std::int32_t objectType);
    // The stage tables with a column from the source table whose generation
    // specification asks for a merge build: "sbtype=merge", or "sbtype=5"
    // ("sbtype=2" on Teradata).
    virtual std::wstring BuildMergeStageFilterQuery(const std::wstring& sourceTable);
    // The columns of those stage tables that bear the source column's name.
    virtual std::wstring BuildStageColumnsQuery(const std::wstring& sourceTable, const std::wstring& sourceColumn);
    virtual std::wstring BuildOlapMeasureColumnsQuery(const std::wstring& sourceTable,
                                                      const std::wstring& sourceColumn);
    virtual std::wstring BuildOlapDimensionAttributesQuery(const std::wstring& sourceTable,
                                                           const std::wstring& sourceColumn);
    // The columns of the type's objects fed through their source mappings.
    virtual std::wstring BuildSourceMappingColumnsQuery(const std::wstring& sourceTable,
                                                        const std::wstring& sourceColumn, std::int32_t objectType);

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using GetDerivedKeyAndColumnSqlServer = RdbmsClass<GetDerivedKeyAndColumn, DaoClassVariant::SqlServer>;
using GetDerivedKeyAndColumnDb2 = RdbmsClass<GetDerivedKeyAndColumn, DaoClassVariant::Db2>;
using GetDerivedKeyAndColumnTeradata = RdbmsClass<GetDerivedKeyAndColumn, DaoClassVariant::Teradata>;
using GetDerivedKeyAndColumnOracle = RdbmsClass<GetDerivedKeyAndColumn, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
