#pragma once
// Which repository tables each row type reads: the one place that ties the
// row lists (DaoLib/Rows) to the table descriptions (DaoLib/Schema/tables).
// The schema agreement tests hold every entry against the descriptions; the
// round trips put a row through the table of every entry that reads one.
//
// A row type of a new table gets a line in table/RowTables.cpp,
// KEL_READS(Row, {"table"}), and the
// table its description DaoLib/Schema/tables/<table>.json (the agreement test
// prints the description the row type needs when the file is missing). Row
// types whose select lists name no repository column (catalogue and server
// queries, queries that label their own columns) and those that read a table
// without a description yet are not listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/Rows/AttributeRows.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"
#include "DaoLib/Rows/LoadStageRows.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/OlapRows.h"
#include "DaoLib/Rows/SchedulerRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/Rows/ViewRows.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/RepositorySchema.h"

namespace Orvalin::Dao::RowTesting {

// The descriptions of DaoLib/Schema/tables, read as the stand reads them.
inline const std::map<std::string, Stand::SchemaTable>& DescribedTables()
{
    static const std::map<std::string, Stand::SchemaTable> tables = [] {
        std::map<std::string, Stand::SchemaTable> byName;
        for (auto& table : Stand::ReadSchemaFolder(std::filesystem::path(KEL_SOURCE_DIR) / "DaoLib/Schema/tables"))
            byName.emplace(table.name, std::move(table));
        return byName;
    }();
    return tables;
}

// The description of a table the round trips need; the agreement tests
// report a missing one by name before this throws.
inline const Stand::SchemaTable& DescribedTable(const std::string& name)
{
    return DescribedTables().at(name);
}

inline const Stand::SchemaColumn* FindColumn(const Stand::SchemaTable& table, const std::string& name)
{
    for (const auto& column : table.columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

template <typename Row>
ColumnBindings BindRow(Row& row, const std::vector<std::wstring>& prefixes)
{
    if constexpr (requires { Row::GetColumnBindings(row, prefixes[0], prefixes[1]); }) {
        return Row::GetColumnBindings(row, prefixes.at(0), prefixes.at(1));
    } else if constexpr (requires { Row::GetColumnBindings(row, prefixes[0]); }) {
        return Row::GetColumnBindings(row, prefixes.at(0));
    } else {
        return Row::GetColumnBindings(row);
    }
}

struct RowTables {
    std::string row;                     // the row type's name, for messages
    std::vector<std::string> tables;     // every table its select list reads
    std::vector<std::wstring> prefixes;  // the column prefixes it is bound with
    std::set<std::string> readAsText;    // columns its text members read whatever their type
    std::function<ColumnBindings(void* row)> bindings;
    std::function<std::shared_ptr<void>()> makeRow;
    // Runs the statement, binds a row set of the row type to it and hands
    // the bindings of its only row to the check.
    std::function<void(const std::shared_ptr<Rdbms::IStatement>&, const std::wstring&,
                       const std::function<void(const ColumnBindings&)>&)>
        read;

    RowTables AsText(std::set<std::string> columns) const
    {
        RowTables copy = *this;
        copy.readAsText = std::move(columns);
        return copy;
    }
};

// Every entry, declared once in table/RowTables.cpp: the lambdas of each
// row type are compiled there, once for all the test programs that use them.
const std::vector<RowTables>& AllRowTables();

// Described tables that no row type reads: the program reads their values
// one at a time (the job keys handed out by vq_wrk_sequence, the version
// numbers by vq_version_sequence), or names their columns only in the
// conditions of its statements (the OLAP dimensions of vq_olap_dim), or reads
// them only inside a statement (the version copies of the object column
// tables, which a copy of source-mapping columns from a version joins, and
// the versioned twins a deployment copies an object's rows into), or
// only change them (the OLAP cubes, whose change time a deployment stamps).
// The schedulers' status is read only by the metadata access layer. The
// further tables of cubes, OLAP cubes and dimensions, fact KPIs and load
// actions are only deleted from and copied into their twins by a deployment
// (and the cube sources only dropped and made again by an upgrade). The
// deployment lock's tables are only locked, never read (Repository/DeploymentLock.h).
inline const std::set<std::string> kTablesReadWithoutRowType = {"vq_wrk_sequence",
                                                                "vq_version_sequence",
                                                                "vq_olap_dim",
                                                                "vq_fact_col_v",
                                                                "vq_dim_col_v",
                                                                "vq_stage_col_v",
                                                                "vq_load_col_v",
                                                                "vq_agg_col_v",
                                                                "vq_export_col_v",
                                                                "vq_view_col_v",
                                                                "vq_join_col_v",
                                                                "vq_retro_col_v",
                                                                "vq_ods_col_v",
                                                                "vq_normal_col_v",
                                                                "vq_olap_cube",
                                                                "vq_wrk_scheduler",
                                                                "vq_dim_tab_v",
                                                                "vq_hie_header_v",
                                                                "vq_hie_link_v",
                                                                "vq_ext_prop_value_v",
                                                                "vq_stage_tab_v",
                                                                "vq_column_relationship_v",
                                                                "vq_agg_tab_v",
                                                                "vq_cube_dim_v",
                                                                "vq_cube_hie_v",
                                                                "vq_cube_tab_v",
                                                                "vq_export_tab_v",
                                                                "vq_fact_tab_v",
                                                                "vq_join_tab_v",
                                                                "vq_load_tab_v",
                                                                "vq_normal_tab_v",
                                                                "vq_ods_tab_v",
                                                                "vq_olap_cube_v",
                                                                "vq_olap_cube_act_v",
                                                                "vq_olap_cube_dim_v",
                                                                "vq_olap_dim_v",
                                                                "vq_olap_dim_att_v",
                                                                "vq_olap_dim_att_src_v",
                                                                "vq_olap_dim_hie_v",
                                                                "vq_olap_mgp_v",
                                                                "vq_olap_mgp_mea_v",
                                                                "vq_retro_tab_v",
                                                                "vq_view_repl_v",
                                                                "vq_view_tab_v",
                                                                "vq_cube_drill",
                                                                "vq_cube_drill_v",
                                                                "vq_cube_level",
                                                                "vq_cube_level_member",
                                                                "vq_cube_level_member_v",
                                                                "vq_cube_level_v",
                                                                "vq_cube_mea",
                                                                "vq_cube_mea_v",
                                                                "vq_cube_part",
                                                                "vq_cube_part_v",
                                                                "vq_cube_src",
                                                                "vq_fact_kpi",
                                                                "vq_fact_kpi_v",
                                                                "vq_load_act",
                                                                "vq_olap_cube_act_drill",
                                                                "vq_olap_cube_act_drill_v",
                                                                "vq_olap_cube_act_par",
                                                                "vq_olap_cube_act_par_v",
                                                                "vq_olap_cube_calc",
                                                                "vq_olap_cube_calc_v",
                                                                "vq_olap_cube_dim_att",
                                                                "vq_olap_cube_dim_att_v",
                                                                "vq_olap_cube_dim_hie",
                                                                "vq_olap_cube_dim_hie_v",
                                                                "vq_olap_cube_kpi",
                                                                "vq_olap_cube_kpi_v",
                                                                "vq_olap_cube_mgp",
                                                                "vq_olap_cube_mgp_mea",
                                                                "vq_olap_cube_mgp_mea_v",
                                                                "vq_olap_cube_mgp_v",
                                                                "vq_olap_dim_att_rel",
                                                                "vq_olap_dim_att_rel_v",
                                                                "vq_olap_dim_hie_level",
                                                                "vq_olap_dim_hie_level_v",
                                                                "vq_olap_mgp_dim",
                                                                "vq_olap_mgp_dim_att",
                                                                "vq_olap_mgp_dim_att_v",
                                                                "vq_olap_mgp_dim_v",
                                                                "vq_olap_mgp_part",
                                                                "vq_olap_mgp_part_v",
                                                                "vq_olap_perspect",
                                                                "vq_olap_perspect_obj",
                                                                "vq_olap_perspect_obj_v",
                                                                "vq_olap_perspect_v",
                                                                "vq_olap_trans",
                                                                "vq_olap_trans_obj",
                                                                "vq_olap_trans_obj_v",
                                                                "vq_olap_trans_v",
                                                                "vq_deploy_lock",
                                                                "vq_deploy_writers"};

}  // namespace Orvalin::Dao::RowTesting
