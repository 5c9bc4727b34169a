#pragma once
// Rows the source-mapping stand tests write and read directly: objects, their
// mappings, and the rows of a query as texts.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao::Testing {

// The statement with "$" read as the schema prefix.
inline std::wstring Prefixed(const StandRepository& repository, const std::wstring& sql)
{
    std::wstring out;
    for (wchar_t c : sql)
        out += c == L'$' ? repository.prefix : std::wstring(1, c);
    return out;
}

inline void Exec(StandRepository& repository, const std::wstring& sql)
{
    repository.check.Execute(Prefixed(repository, sql));
}

// Each row's values joined with "|", NULL as "<null>".
inline std::vector<std::wstring> Rows(StandRepository& repository, const std::wstring& sql)
{
    std::vector<std::wstring> rows;
    for (const auto& row : repository.check.Query(Prefixed(repository, sql))) {
        std::wstring text;
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? L"|" : L"") + row[i].value_or(L"<null>");
        rows.push_back(text);
    }
    return rows;
}

// An object; a dimension (type 6) with its header row, whose table name is
// the object's name, routine keys 3 and 4 and texts of its own.
inline void AddObject(StandRepository& repository, int type, int key, const std::wstring& name)
{
    const std::wstring k = std::to_wstring(key);
    Exec(repository, L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" + k + L", '" + name +
                         L"', " + std::to_wstring(type) + L")");
    if (type == 6) {
        Exec(repository,
             L"INSERT INTO $vq_dim_tab (dt_obj_key, dt_table_name, dt_build_key, dt_update_key, "
             L"dt_gen_spec, dt_where) VALUES (" +
                 k + L", '" + name + L"', 3, 4, 'own spec', 'own where')");
    }
}

// A mapping header of the parent with empty texts; its key.
inline std::int32_t AddMapping(StandRepository& repository, int parentKey, const std::wstring& name)
{
    const std::int32_t key = repository.Layer().GetSourceMappingTabTable({})->InsertWithDefaults(parentKey, name, L"");
    EXPECT_GT(key, 0);
    return key;
}

}  // namespace Orvalin::Dao::Testing
