#pragma once
// The sources of the objects of one object type: the repository objects whose
// names their column metadata gives as source tables (the load columns of
// load tables, one source-table column of the cube, OLAP cube and OLAP
// dimension headers), each paired with the object derived from it and that
// object's update procedure. Objects of the types that take source mappings
// report their source mappings (object type 69) instead, when they have any.
// One class for every RDBMS; the statement is put together by virtual
// builders, one per kind of source.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetTableSources {
public:
    virtual ~IGetTableSources() = default;
    // The sources of the objects of the type, narrowed to one object (key),
    // to the objects of a project group and of a project (0: no narrowing),
    // leaving out join columns unless asked for. The DW connection key (-1:
    // none) is the warehouse connection, which only load tables use. A type
    // without sources gives an empty row set; std::logic_error "Can't handle
    // DB type Local" on a repository of RDBMS type 0 and "Load table type
    // requires a valid DW connection key" for load tables without one.
    virtual std::shared_ptr<IRowSet<GetTableSourcesRow>> ListSources(std::int32_t objectType, std::int32_t key,
                                                                     std::int32_t groupKey, std::int32_t projectKey,
                                                                     std::int32_t dwConnectionKey,
                                                                     bool includeJoinColumns) = 0;
    // The objects named as source tables by the columns of one source mapping
    // (every source mapping for key 0), names compared exactly.
    virtual std::shared_ptr<IRowSet<GetTableSourcesRow>> ListSourceMappingSources(std::int32_t sourceMappingKey) = 0;
};

class GetTableSources : public IGetTableSources {
public:
    GetTableSources(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetTableSourcesRow>> ListSources(std::int32_t objectType, std::int32_t key,
                                                             std::int32_t groupKey, std::int32_t projectKey,
                                                             std::int32_t dwConnectionKey,
                                                             bool includeJoinColumns) override;
    std::shared_ptr<IRowSet<GetTableSourcesRow>> ListSourceMappingSources(std::int32_t sourceMappingKey) override;

    // The whole statement with its terminator, or empty text for a type
    // without sources.
    virtual std::wstring BuildQuery(std::int32_t key, std::int32_t objectType, std::int32_t groupKey,
                                    std::int32_t projectKey, std::int32_t dwConnectionKey, bool includeJoinColumns);
    // The type queries, each ending with the filter.
    virtual std::wstring BuildColumnSourcesQuery(const std::wstring& filter, std::int32_t objectType);
    virtual std::wstring BuildLoadSourcesQuery(const std::wstring& filter, std::int32_t dwConnectionKey);
    virtual std::wstring BuildExportJoinRetroSourcesQuery(const std::wstring& filter, std::int32_t objectType);
    virtual std::wstring BuildHeaderSourcesQuery(const std::wstring& filter, const std::wstring& headerPrefix,
                                                 const std::wstring& headerTable, const std::wstring& sourceColumn,
                                                 const std::wstring& updateName);

private:
    std::wstring BuildFilter(std::int32_t groupKey, std::int32_t projectKey, std::int32_t key, std::int32_t objectType,
                             bool includeJoinColumns) const;
    std::wstring BuildSourceMappingSourcesQuery(const std::wstring& filter) const;
    // The source mappings of the objects first, then the type query's rows of
    // the objects without a source mapping.
    std::wstring AddSourceMappingSources(const std::wstring& sourceMappingFilter, std::int32_t objectType,
                                         const std::wstring& typeQuery) const;
    // The column-based statement; export tables have no update procedure.
    std::wstring ColumnSourcesQuery(const std::wstring& filter, std::int32_t objectType, bool withUpdateName) const;

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
