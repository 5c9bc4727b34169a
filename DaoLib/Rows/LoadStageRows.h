#pragma once
// Row types of load and stage tables and of the load and OLAP listings.
// Each list is the select-list order of its row type; see RowModel.h for the
// entry forms.
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_ListLoadTablesLoadingFromDwJoinRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, lc_col_name, Text, 64, _)

// One disabled load-type mapping, kept in a vq_table_attributes row of kind
// 'Y': target RDBMS type, connection type, the mapping's code, load type.
#define KEL_ROW_LIST_DisabledLoadTypeMappingsTableRow(X) \
    X(Col, ta_val_1, Int, 0, _) \
    X(Col, ta_val_2, Int, 0, _) \
    X(Col, ta_val_3, Int, 0, _) \
    X(Col, ta_val_4, Int, 0, _)

#define KEL_ROW_LIST_ListOlapCubeMeasuresWithNameJoinRow(X) \
    X(Col, omm_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, omm_name, Text, 64, _)

#define KEL_ROW_LIST_ListOlapDimAttribSourcesWithNameJoinRow(X) \
    X(Col, odas_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oda_att_name, Text, 64, _)

// lt_obj_key and dc_obj_key each have their own member, so the connection key
// (NULL without a connection) never overwrites the load table's key.
#define KEL_ROW_LIST_ListLoadTablesWithAConnectionJoinRow(X) \
    X(Col, lt_obj_key, Int, 0, _) \
    X(Col, lt_table_name, Text, 64, _) \
    X(Col, lt_short_name, Text, 22, _) \
    X(Col, lt_schema, Text, 64, _) \
    X(Col, lt_description, Text, 4000, _) \
    X(Col, lt_tablespace, Text, 64, _) \
    X(Col, lt_type, Text, 1, _) \
    X(Col, lt_connect_key, Int, 0, _) \
    X(Col, lt_script_key, Int, 0, _) \
    X(Col, lt_source_schema, Text, 64, _) \
    X(Col, lt_source_table, Text, 4000, _) \
    X(Col, lt_source_columns, Text, 4000, _) \
    X(Col, lt_from_table, Text, 4000, _) \
    X(Col, lt_view_table, Text, 4000, _) \
    X(Col, lt_view_columns, Text, 4000, _) \
    X(Col, lt_where_clause, Text, 4000, _) \
    X(Col, lt_view_name, Text, 64, _) \
    X(Col, lt_view_where, Text, 4000, _) \
    X(Col, lt_load_statement, Text, 4000, _) \
    X(Col, dc_obj_key, Int, 0, _) \
    X(Col, dc_name, Text, 64, _) \
    X(Col, dc_type, Text, 1, _) \
    X(Col, dc_method, Text, 64, _) \
    X(Col, dc_host_id, Text, 64, _) \
    X(Col, dc_dblink_id, Text, 1024, _) \
    X(Col, dc_database_id, Text, 1024, _) \
    X(Col, dc_odbc_source, Text, 64, _) \
    X(Col, dc_attributes, Text, 4000, _) \
    X(Col, dc_wizard_set_key, Int, 0, _) \
    X(Col, dc_db_type_ind, Int, 0, _)

#define KEL_ROW_LIST_LoadTabTableRow(X) \
    X(Col, lt_obj_key, Int, 0, _) \
    X(Col, lt_table_name, Text, 64, _) \
    X(Col, lt_short_name, Text, 22, _) \
    X(Col, lt_schema, Text, 64, _) \
    X(Col, lt_description, Text, 4000, _) \
    X(Col, lt_active, Text, 1, _) \
    X(Col, lt_created, Stamp, 0, _) \
    X(Col, lt_updated, Stamp, 0, _) \
    X(Col, lt_tablespace, Text, 64, _) \
    X(Col, lt_initial_kb, Int, 0, _) \
    X(Col, lt_next_kb, Int, 0, _) \
    X(Col, lt_min_extents, Int, 0, _) \
    X(Col, lt_max_extents, Int, 0, _) \
    X(Col, lt_pct_increase, Int, 0, _) \
    X(Col, lt_type, Text, 1, _) \
    X(Col, lt_connect_key, Int, 0, _) \
    X(Col, lt_script_key, Int, 0, _) \
    X(Col, lt_source_schema, Text, 64, _) \
    X(Col, lt_source_table, Text, 4000, _) \
    X(Col, lt_source_columns, Text, 4000, _) \
    X(Col, lt_from_table, Text, 4000, _) \
    X(Col, lt_view_table, Text, 4000, _) \
    X(Col, lt_view_columns, Text, 4000, _) \
    X(Col, lt_where_clause, Text, 4000, _) \
    X(Col, lt_view_name, Text, 64, _) \
    X(Col, lt_view_where, Text, 4000, _) \
    X(Col, lt_load_statement, Text, 4000, _) \
    X(Col, lt_author, Text, 64, _) \
    X(Col, lt_pre_action, Text, 1, _) \
    X(Col, lt_pre_sql, Text, 4000, _) \
    X(Col, lt_dbcreated_dt, Stamp, 0, _) \
    X(Col, lt_dbmodified_dt, Stamp, 0, _) \
    X(Col, lt_post_fix, Text, 4000, _) \
    X(Col, lt_file_wait, Int, 0, _) \
    X(Col, lt_wait_action, Text, 1, _) \
    X(Col, lt_file_name, Text, 256, _) \
    X(Col, lt_file_path, Text, 1024, _) \
    X(Col, lt_file_name_rename, Text, 256, _) \
    X(Col, lt_file_path_rename, Text, 1024, _) \
    X(Col, lt_trig_name, Text, 256, _) \
    X(Col, lt_trig_path, Text, 1024, _) \
    X(Col, lt_trig_name_rename, Text, 256, _) \
    X(Col, lt_trig_path_rename, Text, 1024, _) \
    X(Col, lt_trig_delimiter, Text, 10, _) \
    X(Col, lt_trig_prefix, Text, 64, _) \
    X(Col, lt_file_delimiter, Text, 10, _) \
    X(Col, lt_file_header_line, Text, 1, _) \
    X(Col, lt_file_parsed, Text, 1, _) \
    X(Col, lt_procedure_key, Int, 0, _) \
    X(Col, lt_transform_ind, Text, 1, _) \
    X(Col, lt_non_mandatory_ind, Text, 1, _) \
    X(Col, lt_missing_col_act, Text, 1, _) \
    X(Col, lt_doc_1, Text, 4000, _) \
    X(Col, lt_doc_2, Text, 4000, _) \
    X(Col, lt_doc_3, Text, 4000, _) \
    X(Col, lt_doc_4, Text, 4000, _) \
    X(Col, lt_doc_5, Text, 4000, _) \
    X(Col, lt_doc_6, Text, 4000, _) \
    X(Col, lt_doc_7, Text, 4000, _) \
    X(Col, lt_doc_8, Text, 4000, _) \
    X(Col, lt_attributes, Text, 4000, _) \
    X(Col, lt_pct_free, Int, 0, _) \
    X(Col, lt_buffer_pool_ind, Text, 1, _) \
    X(Col, lt_load_options, Text, 4000, _) \
    X(Col, lt_from_clause, Text, 4000, _) \
    X(Col, lt_doc_9, Text, 4000, _) \
    X(Col, lt_doc_10, Text, 4000, _) \
    X(Col, lt_doc_11, Text, 4000, _) \
    X(Col, lt_doc_12, Text, 4000, _) \
    X(Col, lt_doc_13, Text, 4000, _) \
    X(Col, lt_doc_14, Text, 4000, _) \
    X(Col, lt_doc_15, Text, 4000, _) \
    X(Col, lt_doc_16, Text, 4000, _) \
    X(Col, lt_primary_index_unique, Text, 1, _) \
    X(Col, lt_comments, Text, 256, _) \
    X(Col, lt_multiset_ind, Text, 1, _) \
    X(Col, lt_fallback_ind, Text, 1, _) \
    X(Col, lt_data_block_size, Text, 24, _) \
    X(Col, lt_tablespace2, Text, 64, _) \
    X(Col, lt_indexspace, Text, 64, _) \
    X(Col, lt_script_connect_key, Int, 0, _)

#define KEL_ROW_LIST_StageColTableRow(X) \
    X(Col, sc_obj_key, Int, 0, _) \
    X(Col, sc_col_key, Int, 0, _) \
    X(Col, sc_col_name, Text, 64, _) \
    X(Col, sc_display_name, Text, 256, _) \
    X(Col, sc_data_type, Text, 256, _) \
    X(Col, sc_nulls_flag, Text, 1, _) \
    X(Col, sc_numeric_flag, Text, 1, _) \
    X(Col, sc_additive_flag, Text, 1, _) \
    X(Col, sc_attribute_flag, Text, 1, _) \
    X(Col, sc_format, Text, 64, _) \
    X(Col, sc_src_table, Text, 64, _) \
    X(Col, sc_src_column, Text, 64, _) \
    X(Col, sc_src_strategy, Text, 4000, _) \
    X(Col, sc_order, Int, 0, _) \
    X(Col, sc_key_type, Text, 1, _) \
    X(Col, sc_join_flag, Text, 1, _) \
    X(Col, sc_business_key_ind, Text, 1, _) \
    X(Col, sc_attributes, Text, 4000, _) \
    X(Col, sc_transform_type, Text, 1, _) \
    X(Col, sc_transform_model, Text, 4000, _) \
    X(Col, sc_transform_code, Text, 4000, _) \
    X(Col, sc_doc_1, Text, 4000, _) \
    X(Col, sc_doc_2, Text, 4000, _) \
    X(Col, sc_doc_3, Text, 4000, _) \
    X(Col, sc_doc_4, Text, 4000, _) \
    X(Col, sc_doc_5, Text, 4000, _) \
    X(Col, sc_doc_6, Text, 4000, _) \
    X(Col, sc_doc_7, Text, 4000, _) \
    X(Col, sc_doc_8, Text, 4000, _) \
    X(Col, sc_doc_9, Text, 4000, _) \
    X(Col, sc_doc_10, Text, 4000, _) \
    X(Col, sc_doc_11, Text, 4000, _) \
    X(Col, sc_doc_12, Text, 4000, _) \
    X(Col, sc_doc_13, Text, 4000, _) \
    X(Col, sc_doc_14, Text, 4000, _) \
    X(Col, sc_doc_15, Text, 4000, _) \
    X(Col, sc_doc_16, Text, 4000, _) \
    X(Col, sc_primary_index_ind, Text, 1, _) \
    X(Col, sc_default_value, Text, 1024, _) \
    X(Col, sc_case_flag, Text, 1, _) \
    X(Col, sc_title, Text, 64, _) \
    X(Col, sc_compress_flag, Text, 1, _) \
    X(Col, sc_compress_value, Text, 4000, _) \
    X(Col, sc_comments, Text, 256, _) \
    X(Col, sc_col_type, Text, 64, _) \
    X(Col, sc_update_flag, Text, 1, _) \
    X(Col, sc_display_type, Text, 64, _) \
    X(Col, sc_pre_join_source, Text, 64, _) \
    X(Col, sc_ind_1, Text, 1, _)

#define KEL_ROW_LIST_StageTabTableRow(X) \
    X(Col, st_obj_key, Int, 0, _) \
    X(Col, st_table_name, Text, 64, _) \
    X(Col, st_short_name, Text, 22, _) \
    X(Col, st_schema, Text, 64, _) \
    X(Col, st_description, Text, 4000, _) \
    X(Col, st_active, Text, 1, _) \
    X(Col, st_type_ind, Text, 1, _) \
    X(Col, st_created, Stamp, 0, _) \
    X(Col, st_updated, Stamp, 0, _) \
    X(Col, st_tablespace, Text, 64, _) \
    X(Col, st_initial_kb, Int, 0, _) \
    X(Col, st_next_kb, Int, 0, _) \
    X(Col, st_min_extents, Int, 0, _) \
    X(Col, st_max_extents, Int, 0, _) \
    X(Col, st_pct_increase, Int, 0, _) \
    X(Col, st_build_key, Int, 0, _) \
    X(Col, st_update_key, Int, 0, _) \
    X(Col, st_author, Text, 64, _) \
    X(Col, st_dbcreated_dt, Stamp, 0, _) \
    X(Col, st_dbmodified_dt, Stamp, 0, _) \
    X(Col, st_post_fix, Text, 4000, _) \
    X(Col, st_gen_spec, Text, 4000, _) \
    X(Col, st_where, Text, 4000, _) \
    X(Col, st_doc_1, Text, 4000, _) \
    X(Col, st_doc_2, Text, 4000, _) \
    X(Col, st_doc_3, Text, 4000, _) \
    X(Col, st_doc_4, Text, 4000, _) \
    X(Col, st_doc_5, Text, 4000, _) \
    X(Col, st_doc_6, Text, 4000, _) \
    X(Col, st_doc_7, Text, 4000, _) \
    X(Col, st_doc_8, Text, 4000, _) \
    X(Col, st_attributes, Text, 4000, _) \
    X(Col, st_pct_free, Int, 0, _) \
    X(Col, st_buffer_pool_ind, Text, 1, _) \
    X(Col, st_doc_9, Text, 4000, _) \
    X(Col, st_doc_10, Text, 4000, _) \
    X(Col, st_doc_11, Text, 4000, _) \
    X(Col, st_doc_12, Text, 4000, _) \
    X(Col, st_doc_13, Text, 4000, _) \
    X(Col, st_doc_14, Text, 4000, _) \
    X(Col, st_doc_15, Text, 4000, _) \
    X(Col, st_doc_16, Text, 4000, _) \
    X(Col, st_primary_index_unique, Text, 1, _) \
    X(Col, st_comments, Text, 256, _) \
    X(Col, st_multiset_ind, Text, 1, _) \
    X(Col, st_fallback_ind, Text, 1, _) \
    X(Col, st_data_block_size, Text, 24, _) \
    X(Col, st_tablespace2, Text, 64, _) \
    X(Col, st_indexspace, Text, 64, _)

// The stage-column queries: a stage table's columns fed by a named source
// column with the stage table's object type and name; the keys of all stage
// tables; the source tables of a stage table's columns that are objects,
// with each object's type.
#define KEL_ROW_LIST_StageColNameRow(X) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, sc_col_name, Text, 64, _)

#define KEL_ROW_LIST_StageTabKeyRow(X) X(Col, st_obj_key, Int, 0, _)

#define KEL_ROW_LIST_StageColSourceTableRow(X) \
    X(Col, sc_src_table, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _)

namespace Orvalin::Dao {

KEL_ROW(ListLoadTablesLoadingFromDwJoinRow, KEL_ROW_LIST_ListLoadTablesLoadingFromDwJoinRow)
KEL_ROW(DisabledLoadTypeMappingsTableRow, KEL_ROW_LIST_DisabledLoadTypeMappingsTableRow)
KEL_ROW(ListOlapCubeMeasuresWithNameJoinRow, KEL_ROW_LIST_ListOlapCubeMeasuresWithNameJoinRow)
KEL_ROW(ListOlapDimAttribSourcesWithNameJoinRow, KEL_ROW_LIST_ListOlapDimAttribSourcesWithNameJoinRow)
KEL_ROW(ListLoadTablesWithAConnectionJoinRow, KEL_ROW_LIST_ListLoadTablesWithAConnectionJoinRow)
KEL_ROW(LoadTabTableRow, KEL_ROW_LIST_LoadTabTableRow)
KEL_ROW(StageColTableRow, KEL_ROW_LIST_StageColTableRow)
KEL_ROW(StageTabTableRow, KEL_ROW_LIST_StageTabTableRow)
KEL_ROW(StageColNameRow, KEL_ROW_LIST_StageColNameRow)
KEL_ROW(StageTabKeyRow, KEL_ROW_LIST_StageTabKeyRow)
KEL_ROW(StageColSourceTableRow, KEL_ROW_LIST_StageColSourceTableRow)

}  // namespace Orvalin::Dao
