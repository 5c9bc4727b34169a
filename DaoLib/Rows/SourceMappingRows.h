#pragma once
// Row types of source mappings and of the lineage queries.
// Each list is the select-list order of its row type; see RowModel.h for the
// entry forms.
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_GetTableSourcesRow(X) \
    X(Col, obj_key, Int, 0, _) \
    X(Col, obj_type, Int, 0, _) \
    X(Col, table_name, Text, 64, _) \
    X(Col, update_name, Text, 64, _) \
    X(Col, derived_obj_key, Int, 0, _)

#define KEL_ROW_LIST_GetDerivedKeyAndColumnRow(X) \
    X(Col, obj_key, Int, 0, _) \
    X(Col, obj_type, Int, 0, _) \
    X(Col, table_name, Text, 64, _) \
    X(Col, col_name, Text, 256, _) \
    X(Col, source_key, Int, 0, _) \
    X(Col, source_name, Text, 64, _) \
    X(Col, src_table, Text, 64, _) \
    X(Col, src_column, Text, 64, _)

#define KEL_ROW_LIST_CollectAutoAddJoinsRow(X) \
    X(Col, obj_key, Int, 0, _) \
    X(Col, obj_type, Int, 0, _) \
    X(Col, obj_name, Text, 64, _) \
    X(Col, gen_spec, Text, 4000, _) \
    X(Col, update_name, Text, 64, _)

#define KEL_ROW_LIST_GetExternalTableSourceRow(X) \
    X(Col, ext_name, Text, 4000, _) \
    X(Col, load_type, Text, 1, _) \
    X(Col, file_path, Text, 1024, _) \
    X(Col, file_name, Text, 256, _) \
    X(Col, source_schema, Text, 64, _) \
    X(Col, script_key, Int, 0, _) \
    X(Col, script_name, Text, 64, _) \
    X(Col, con_type, Text, 1, _) \
    X(Col, db_id, Text, 1024, _) \
    X(Col, odbc_source, Text, 64, _) \
    X(Col, con_name, Text, 64, _) \
    X(Col, dblink_id, Text, 1024, _) \
    X(Col, derived_obj_key, Int, 0, _)

#define KEL_ROW_MEMBERS_GetExternalTableSourceRow(X) \
    X(Col, ext_name, Text, 4000, _) \
    X(Col, db_id, Text, 1024, _) \
    X(Col, odbc_source, Text, 64, _) \
    X(Col, con_name, Text, 64, _) \
    X(Col, con_type, Text, 1, _) \
    X(Col, load_type, Text, 1, _) \
    X(Col, source_schema, Text, 64, _) \
    X(Col, dblink_id, Text, 1024, _) \
    X(Col, file_path, Text, 1024, _) \
    X(Col, file_name, Text, 256, _) \
    X(Col, script_name, Text, 64, _) \
    X(Col, script_key, Int, 0, _) \
    X(Col, derived_obj_key, Int, 0, _)

#define KEL_ROW_LIST_AllStageColumnRelationshipsJoinRow(X) \
    X(Col, cr_obj_key, Int, 0, _) \
    X(Col, cr_col_key, Int, 0, _) \
    X(As, col_sc_col_name, Text, 64, "col.sc_col_name") \
    X(As, col_sc_key_type, Text, 1, "col.sc_key_type") \
    X(Col, cr_rel_type, Text, 1, _) \
    X(Col, cr_order, Int, 0, _) \
    X(Col, cr_rel_col_key, Int, 0, _) \
    X(As, rel_col_sc_col_name, Text, 64, "rel_col.sc_col_name")

#define KEL_ROW_MEMBERS_AllStageColumnRelationshipsJoinRow(X) \
    X(Col, cr_obj_key, Int, 0, _) \
    X(Col, cr_col_key, Int, 0, _) \
    X(As, col_sc_col_name, Text, 64, "col.sc_col_name") \
    X(As, col_sc_key_type, Text, 1, "col.sc_key_type") \
    X(Col, cr_order, Int, 0, _) \
    X(Col, cr_rel_type, Text, 1, _) \
    X(Col, cr_rel_col_key, Int, 0, _) \
    X(As, rel_col_sc_col_name, Text, 64, "rel_col.sc_col_name")

#define KEL_ROW_LIST_LandingTableConnectionInfoJoinRow(X) \
    X(Col, lt_connect_key, Int, 0, _) \
    X(Col, lt_type, Text, 1, _) \
    X(Col, lt_file_path, Text, 1024, _) \
    X(Col, lt_file_name, Text, 256, _) \
    X(Col, lt_script_key, Int, 0, _) \
    X(Col, lt_source_schema, Text, 64, _) \
    X(Col, dc_type, Text, 1, _) \
    X(Col, dc_database_id, Text, 1024, _) \
    X(Col, dc_odbc_source, Text, 64, _) \
    X(Col, dc_name, Text, 64, _)

#define KEL_ROW_LIST_SourceMappingParentJoinRow(X) \
    X(Col, smt_source_mapping_key, Int, 0, _) \
    X(Col, smt_parent_obj_key, Int, 0, _) \
    X(Col, smt_table_name, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _)

#define KEL_ROW_MEMBERS_SourceMappingParentJoinRow(X) \
    X(Col, smt_source_mapping_key, Int, 0, _) \
    X(Col, smt_parent_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, smt_table_name, Text, 64, _)

#define KEL_ROW_LIST_SourceMappingListJoinRow(X) \
    X(Col, smt_parent_obj_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, smt_source_mapping_key, Int, 0, _) \
    X(Col, smt_table_name, Text, 64, _) \
    X(Col, oo_target_key, Int, 0, _) \
    X(Col, dt_name, Text, 64, _) \
    X(Col, smt_update_key, Int, 0, _) \
    X(As, up_ph_name, Text, 64, "up.ph_name") \
    X(As, upt_th_name, Text, 64, "upt.th_name") \
    X(As, up_modified, Text, 1, \
      "(CASE WHEN up.ph_updated IS NULL THEN 'N' WHEN up.ph_created <= up.ph_updated THEN 'Y' ELSE 'N' END) " \
      "up_modified") \
    X(As, us_sh_name, Text, 64, "us.sh_name") \
    X(As, ust_th_name, Text, 64, "ust.th_name") \
    X(As, us_modified, Text, 1, \
      "(CASE WHEN us.sh_updated IS NULL THEN 'N' WHEN us.sh_created < us.sh_updated THEN 'Y' ELSE 'N' END) " \
      "us_modified") \
    X(Col, smt_build_key, Int, 0, _) \
    X(As, bp_ph_name, Text, 64, "bp.ph_name") \
    X(As, bpt_th_name, Text, 64, "bpt.th_name") \
    X(As, bp_modified, Text, 1, \
      "(CASE WHEN bp.ph_updated IS NULL THEN 'N' WHEN bp.ph_created <= bp.ph_updated THEN 'Y' ELSE 'N' END) " \
      "bp_modified") \
    X(As, bs_sh_name, Text, 64, "bs.sh_name") \
    X(As, bst_th_name, Text, 64, "bst.th_name") \
    X(As, bs_modified, Text, 1, \
      "(CASE WHEN bs.sh_updated IS NULL THEN 'N' WHEN bs.sh_created < bs.sh_updated THEN 'Y' ELSE 'N' END) " \
      "bs_modified")

// The build and update routine objects of an object's source mappings.
#define KEL_ROW_LIST_SourceMappingProceduresJoinRow(X) \
    X(Col, smt_source_mapping_key, Int, 0, _) \
    X(Col, smt_build_key, Int, 0, _) \
    X(As, obj_build_oo_type_key, Int, 0, "obj_build.oo_type_key") \
    X(As, obj_build_oo_name, Text, 64, "obj_build.oo_name") \
    X(Col, smt_update_key, Int, 0, _) \
    X(As, obj_update_oo_type_key, Int, 0, "obj_update.oo_type_key") \
    X(As, obj_update_oo_name, Text, 64, "obj_update.oo_name")

#define KEL_ROW_LIST_SourceMappingAttTableRow(X) \
    X(Col, sma_source_mapping_key, Int, 0, _) \
    X(Col, sma_gen_spec_extend_1, Text, 4000, _) \
    X(Col, sma_gen_spec_extend_2, Text, 4000, _) \
    X(Col, sma_where_extend_1, Text, 4000, _) \
    X(Col, sma_where_extend_2, Text, 4000, _) \
    X(Col, sma_build_parameter, Text, 4000, _) \
    X(Col, sma_autoadd_1, Text, 4000, _) \
    X(Col, sma_autoadd_2, Text, 4000, _) \
    X(Col, sma_autoadd_3, Text, 4000, _) \
    X(Col, sma_autoadd_4, Text, 4000, _) \
    X(Col, sma_autoadd_5, Text, 4000, _) \
    X(Col, sma_autoadd_proc, Text, 4000, _) \
    X(Col, sma_update_template_key, Int, 0, _) \
    X(Col, sma_custom_template_key, Int, 0, _)

#define KEL_ROW_LIST_SourceMappingColTableRow(X) \
    X(Col, smc_source_mapping_key, Int, 0, _) \
    X(Col, smc_parent_col_key, Int, 0, _) \
    X(Col, smc_src_table, Text, 64, _) \
    X(Col, smc_src_column, Text, 64, _) \
    X(Col, smc_transform_type, Text, 1, _) \
    X(Col, smc_transform_model, Text, 4000, _) \
    X(Col, smc_transform_code, Text, 4000, _) \
    X(Col, smc_join_flag, Text, 1, _) \
    X(Col, smc_src_strategy, Text, 4000, _) \
    X(Col, smc_pre_join_source, Text, 64, _) \
    X(Col, smc_attributes, Text, 4000, _) \
    X(Col, smc_doc_1, Text, 4000, _) \
    X(Col, smc_doc_2, Text, 4000, _) \
    X(Col, smc_doc_3, Text, 4000, _) \
    X(Col, smc_doc_4, Text, 4000, _) \
    X(Col, smc_doc_5, Text, 4000, _) \
    X(Col, smc_doc_6, Text, 4000, _) \
    X(Col, smc_doc_7, Text, 4000, _) \
    X(Col, smc_doc_8, Text, 4000, _) \
    X(Col, smc_doc_9, Text, 4000, _) \
    X(Col, smc_doc_10, Text, 4000, _) \
    X(Col, smc_doc_11, Text, 4000, _) \
    X(Col, smc_doc_12, Text, 4000, _) \
    X(Col, smc_doc_13, Text, 4000, _) \
    X(Col, smc_doc_14, Text, 4000, _) \
    X(Col, smc_doc_15, Text, 4000, _) \
    X(Col, smc_doc_16, Text, 4000, _)

// A source-mapping column row beside its parent column, bound with the
// column prefix of the parent object's column table; oo_type_key is the type
// of the object the row's source table names.
#define KEL_ROW_LIST_SourceMappingWithParentColJoinRow(X) \
    X(Pfx, col_name, Text, 64, 0) \
    X(Pfx, col_key, Int, 0, 0) \
    X(Pfx, display_name, Text, 256, 0) \
    X(Pfx, data_type, Text, 256, 0) \
    X(Col, oo_type_key, Int, 0, _) \
    KEL_ROW_LIST_SourceMappingColTableRow(X)

#define KEL_ROW_LIST_SourceMappingTabTableRow(X) \
    X(Col, smt_source_mapping_key, Int, 0, _) \
    X(Col, smt_parent_obj_key, Int, 0, _) \
    X(Col, smt_table_name, Text, 64, _) \
    X(Col, smt_short_name, Text, 22, _) \
    X(Col, smt_description, Text, 4000, _) \
    X(Col, smt_build_key, Int, 0, _) \
    X(Col, smt_update_key, Int, 0, _) \
    X(Col, smt_gen_spec, Text, 4000, _) \
    X(Col, smt_where, Text, 12000, _) \
    X(Col, smt_attributes, Text, 4000, _) \
    X(Col, smt_doc_1, Text, 4000, _) \
    X(Col, smt_doc_2, Text, 4000, _) \
    X(Col, smt_doc_3, Text, 4000, _) \
    X(Col, smt_doc_4, Text, 4000, _) \
    X(Col, smt_doc_5, Text, 4000, _) \
    X(Col, smt_doc_6, Text, 4000, _) \
    X(Col, smt_doc_7, Text, 4000, _) \
    X(Col, smt_doc_8, Text, 4000, _) \
    X(Col, smt_doc_9, Text, 4000, _) \
    X(Col, smt_doc_10, Text, 4000, _) \
    X(Col, smt_doc_11, Text, 4000, _) \
    X(Col, smt_doc_12, Text, 4000, _) \
    X(Col, smt_doc_13, Text, 4000, _) \
    X(Col, smt_doc_14, Text, 4000, _) \
    X(Col, smt_doc_15, Text, 4000, _) \
    X(Col, smt_doc_16, Text, 4000, _)

#define KEL_ROW_LIST_SourceMappingTabTableOrphanAttRow(X) X(Col, sma_source_mapping_key, Int, 0, _)

#define KEL_ROW_LIST_SourceMappingTabTableOrphanXatRow(X) X(Col, smx_source_mapping_key, Int, 0, _)

#define KEL_ROW_LIST_SourceMappingTabTableUsedNameRow(X) X(Col, source_mapping_array_index, Int, 0, _)

#define KEL_ROW_LIST_SourceMappingXatTableRow(X) \
    X(Col, smx_source_mapping_key, Int, 0, _) \
    X(Col, smx_custom_gen_spec, Text, 4000, _) \
    X(Col, smx_custom_gen_spec_extend_1, Text, 4000, _) \
    X(Col, smx_custom_gen_spec_extend_2, Text, 4000, _) \
    X(Col, smx_custom_where, Text, 4000, _) \
    X(Col, smx_custom_where_extend_1, Text, 4000, _) \
    X(Col, smx_custom_where_extend_2, Text, 4000, _)

// Load and export tables have no routine keys; they read 0 there.
#define KEL_ROW_LIST_SourceMappingParentTabTableRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(PfxOr, build_key, Int, 0, kNoRoutineKeys) \
    X(PfxOr, update_key, Int, 0, kNoRoutineKeys)

#define KEL_ROW_LIST_SourceMappingSourceColRow(X) \
    X(Col, smc_src_table, Text, 64, _) \
    X(Col, smc_src_column, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, smc_parent_col_key, Int, 0, _)

// Versioned copies of the source mapping tables.
#define KEL_ROW_LIST_SourceMappingAttVTableRow(X) \
    X(Col, sma_version_no, Int, 0, _) \
    KEL_ROW_LIST_SourceMappingAttTableRow(X)

#define KEL_ROW_LIST_SourceMappingColVTableRow(X) \
    X(Col, smc_version_no, Int, 0, _) \
    KEL_ROW_LIST_SourceMappingColTableRow(X)

#define KEL_ROW_LIST_SourceMappingTabVTableRow(X) \
    X(Col, smt_version_no, Int, 0, _) \
    KEL_ROW_LIST_SourceMappingTabTableRow(X)

#define KEL_ROW_LIST_SourceMappingXatVTableRow(X) \
    X(Col, smx_version_no, Int, 0, _) \
    KEL_ROW_LIST_SourceMappingXatTableRow(X)

// The source of one column of an object: the first four columns carry the
// column prefix of the object's type (empty for a type without a column
// table), the last three are named as they stand.
#define KEL_ROW_LIST_GetSourceColumnRow(X) \
    X(Pfx, src_table, Text, 64, 0) \
    X(Pfx, src_column, Text, 64, 0) \
    X(Pfx, transform_code, Text, 4000, 0) \
    X(Pfx, connect_key, Int, 0, 0) \
    X(Col, smt_table_name, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, lt_type, Text, 1, _)

#define KEL_ROW_LIST_GetSourceTableRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _)

#define KEL_ROW_LIST_GetColumnsRow(X) X(Pfx, col_name, Text, 64, 0)

namespace Orvalin::Dao {

KEL_ROW(GetTableSourcesRow, KEL_ROW_LIST_GetTableSourcesRow)
KEL_ROW(GetDerivedKeyAndColumnRow, KEL_ROW_LIST_GetDerivedKeyAndColumnRow)
KEL_ROW(CollectAutoAddJoinsRow, KEL_ROW_LIST_CollectAutoAddJoinsRow)
KEL_ROW_DECLARED(GetExternalTableSourceRow, KEL_ROW_LIST_GetExternalTableSourceRow,
                 KEL_ROW_MEMBERS_GetExternalTableSourceRow)
KEL_ROW_DECLARED(AllStageColumnRelationshipsJoinRow, KEL_ROW_LIST_AllStageColumnRelationshipsJoinRow,
                 KEL_ROW_MEMBERS_AllStageColumnRelationshipsJoinRow)
KEL_ROW(LandingTableConnectionInfoJoinRow, KEL_ROW_LIST_LandingTableConnectionInfoJoinRow)
KEL_ROW_DECLARED(SourceMappingParentJoinRow, KEL_ROW_LIST_SourceMappingParentJoinRow,
                 KEL_ROW_MEMBERS_SourceMappingParentJoinRow)
KEL_ROW(SourceMappingListJoinRow, KEL_ROW_LIST_SourceMappingListJoinRow)
KEL_ROW(SourceMappingProceduresJoinRow, KEL_ROW_LIST_SourceMappingProceduresJoinRow)
KEL_ROW(SourceMappingAttTableRow, KEL_ROW_LIST_SourceMappingAttTableRow)
KEL_ROW(SourceMappingColTableRow, KEL_ROW_LIST_SourceMappingColTableRow)
KEL_PREFIXED_ROW(SourceMappingWithParentColJoinRow, KEL_ROW_LIST_SourceMappingWithParentColJoinRow)
KEL_ROW(SourceMappingTabTableRow, KEL_ROW_LIST_SourceMappingTabTableRow)
KEL_ROW(SourceMappingTabTableOrphanAttRow, KEL_ROW_LIST_SourceMappingTabTableOrphanAttRow)
KEL_ROW(SourceMappingTabTableOrphanXatRow, KEL_ROW_LIST_SourceMappingTabTableOrphanXatRow)
KEL_ROW(SourceMappingTabTableUsedNameRow, KEL_ROW_LIST_SourceMappingTabTableUsedNameRow)
KEL_ROW(SourceMappingXatTableRow, KEL_ROW_LIST_SourceMappingXatTableRow)
KEL_PREFIXED_ROW(SourceMappingParentTabTableRow, KEL_ROW_LIST_SourceMappingParentTabTableRow)
KEL_ROW(SourceMappingSourceColRow, KEL_ROW_LIST_SourceMappingSourceColRow)

KEL_ROW(SourceMappingAttVTableRow, KEL_ROW_LIST_SourceMappingAttVTableRow)
KEL_ROW(SourceMappingColVTableRow, KEL_ROW_LIST_SourceMappingColVTableRow)
KEL_ROW(SourceMappingTabVTableRow, KEL_ROW_LIST_SourceMappingTabVTableRow)
KEL_ROW(SourceMappingXatVTableRow, KEL_ROW_LIST_SourceMappingXatVTableRow)

KEL_PREFIXED_ROW(GetSourceColumnRow, KEL_ROW_LIST_GetSourceColumnRow)
KEL_ROW(GetSourceTableRow, KEL_ROW_LIST_GetSourceTableRow)
KEL_PREFIXED_ROW(GetColumnsRow, KEL_ROW_LIST_GetColumnsRow)

}  // namespace Orvalin::Dao
