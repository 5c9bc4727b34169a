#pragma once
// Row types of data type mappings, database functions and indexes.
// Each list is the select-list order of its row type; see RowModel.h for the
// entry forms.
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_MetaWizardSetTableRow(X) \
    X(Col, mws_wizard_set_key, Int, 0, _) \
    X(Col, mws_name, Text, 64, _) \
    X(Col, mws_description, Text, 4000, _)

#define KEL_ROW_LIST_MetaWizardTypeTableRow(X) \
    X(Col, mwt_wizard_set_key, Int, 0, _) \
    X(Col, mwt_wizard_key, Int, 0, _) \
    X(Col, mwt_data_type_in, Text, 256, _) \
    X(Col, mwt_order, Int, 0, _) \
    X(Col, mwt_active_flag, Text, 1, _) \
    X(Col, mwt_data_type_out, Text, 256, _) \
    X(Col, mwt_transform_type, Text, 1, _) \
    X(Col, mwt_transform_model, Text, 4000, _) \
    X(Col, mwt_transform_code, Text, 4000, _) \
    X(Col, mwt_attributes, Text, 4000, _) \
    X(Col, mwt_nulls, Text, 1, _) \
    X(Col, mwt_numeric, Text, 1, _) \
    X(Col, mwt_additive, Text, 1, _) \
    X(Col, mwt_collation_out, Text, 256, _) \
    X(Col, mwt_format_out, Text, 64, _)

#define KEL_ROW_LIST_MetaWizardNameTableRow(X) \
    X(Col, mwn_wizard_set_key, Int, 0, _) \
    X(Col, mwn_wizard_key, Int, 0, _) \
    X(Col, mwn_name_in, Text, 64, _) \
    X(Col, mwn_order, Int, 0, _) \
    X(Col, mwn_active_flag, Text, 1, _) \
    X(Col, mwn_name_out, Text, 64, _) \
    X(Col, mwn_display_name_out, Text, 256, _) \
    X(Col, mwn_attributes, Text, 4000, _)

#define KEL_ROW_LIST_MetaDbFunctionsTableRow(X) \
    X(Col, mdf_func_key, Int, 0, _) \
    X(Col, mdf_name, Text, 128, _) \
    X(Col, mdf_set_name, Text, 128, _) \
    X(Col, mdf_db_name, Text, 64, _) \
    X(Col, mdf_group, Text, 128, _) \
    X(Col, mdf_group_order, Int, 0, _) \
    X(Col, mdf_func_order, Int, 0, _) \
    X(Col, mdf_description, Text, 1024, _) \
    X(Col, mdf_syntax, Text, 256, _) \
    X(Col, mdf_model, Text, 4000, _) \
    X(Col, mdf_def_col_start, Int, 0, _) \
    X(Col, mdf_def_col_end, Int, 0, _) \
    X(Col, mdf_updated, Stamp, 0, _)

#define KEL_ROW_LIST_IndexColTableRow(X) \
    X(Col, ic_obj_key, Int, 0, _) \
    X(Col, ic_index_key, Int, 0, _) \
    X(Col, ic_column_no, Int, 0, _) \
    X(Col, ic_column, Text, 64, _) \
    X(Col, ic_foreign_table, Text, 64, _) \
    X(Col, ic_foreign_column, Text, 64, _) \
    X(Col, ic_column_order, Text, 64, _) \
    X(Col, ic_table, Text, 64, _) \
    X(Col, ic_include_flag, Text, 1, _)

#define KEL_ROW_LIST_IndexColVTableRow(X) \
    X(Col, ic_version_no, Int, 0, _) \
    KEL_ROW_LIST_IndexColTableRow(X)

#define KEL_ROW_LIST_IndexHeaderTableRow(X) \
    X(Col, ih_obj_key, Int, 0, _) \
    X(Col, ih_index_key, Int, 0, _) \
    X(Col, ih_index_name, Text, 64, _) \
    X(Col, ih_table, Text, 64, _) \
    X(Col, ih_schema, Text, 64, _) \
    X(Col, ih_description, Text, 256, _) \
    X(Col, ih_index_type, Text, 1, _) \
    X(Col, ih_partition_type, Text, 1, _) \
    X(Col, ih_key_type, Text, 1, _) \
    X(Col, ih_foreign_flag, Text, 1, _) \
    X(Col, ih_pre_drop_flag, Text, 1, _) \
    X(Col, ih_unique, Text, 1, _) \
    X(Col, ih_rebuild_freq, Text, 12, _) \
    X(Col, ih_active, Text, 1, _) \
    X(Col, ih_rebuilt, Stamp, 0, _) \
    X(Col, ih_created, Stamp, 0, _) \
    X(Col, ih_updated, Stamp, 0, _) \
    X(Col, ih_tablespace, Text, 64, _) \
    X(Col, ih_initial_kb, Int, 0, _) \
    X(Col, ih_next_kb, Int, 0, _) \
    X(Col, ih_min_extents, Int, 0, _) \
    X(Col, ih_max_extents, Int, 0, _) \
    X(Col, ih_pct_increase, Int, 0, _) \
    X(Col, ih_status, Text, 1, _) \
    X(Col, ih_column_count, Int, 0, _) \
    X(Col, ih_parallel, Int, 0, _) \
    X(Col, ih_doc_1, Text, 4000, _) \
    X(Col, ih_doc_2, Text, 4000, _) \
    X(Col, ih_doc_3, Text, 4000, _) \
    X(Col, ih_attributes, Text, 4000, _) \
    X(Col, ih_pct_free, Int, 0, _) \
    X(Col, ih_buffer_pool_ind, Text, 1, _) \
    X(Col, ih_clustered_ind, Text, 1, _) \
    X(Col, ih_index_options, Text, 4000, _) \
    X(Col, ih_index_partition, Text, 4000, _) \
    X(Col, ih_index_order_by, Text, 4000, _) \
    X(Col, ih_where, Text, 4000, _) \
    X(Col, ih_pct_free2, Int, 0, _) \
    X(Col, ih_min_pct_used, Int, 0, _)

#define KEL_ROW_LIST_IndexHeaderVTableRow(X) \
    X(Col, ih_version_no, Int, 0, _) \
    KEL_ROW_LIST_IndexHeaderTableRow(X)

namespace Orvalin::Dao {

KEL_ROW(MetaWizardSetTableRow, KEL_ROW_LIST_MetaWizardSetTableRow)
KEL_ROW(MetaWizardTypeTableRow, KEL_ROW_LIST_MetaWizardTypeTableRow)
KEL_ROW(MetaWizardNameTableRow, KEL_ROW_LIST_MetaWizardNameTableRow)
KEL_ROW(MetaDbFunctionsTableRow, KEL_ROW_LIST_MetaDbFunctionsTableRow)
KEL_ROW(IndexColTableRow, KEL_ROW_LIST_IndexColTableRow)
KEL_ROW(IndexColVTableRow, KEL_ROW_LIST_IndexColVTableRow)
KEL_ROW(IndexHeaderTableRow, KEL_ROW_LIST_IndexHeaderTableRow)
KEL_ROW(IndexHeaderVTableRow, KEL_ROW_LIST_IndexHeaderVTableRow)

}  // namespace Orvalin::Dao
