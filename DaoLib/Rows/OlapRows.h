/*
 * Describes the rows that queries on the repository's OLAP metadata return, from databases and
 * cubes down to attributes, measures and actions. Each list macro holds a row's columns in order,
 * and the lines at the end turn each list into a struct of the same name. The lists hold plain
 * column entries only, with no run-time prefix or replacement, so a row belongs to one fixed set
 * of column names. The rows refer to one another by Int keys, and nothing here checks that a key
 * leads to an existing row.
 */
#pragma once
// Row types of OLAP databases, dimensions, hierarchies, cubes, measure groups,
// measures and actions. Each list is the select-list order of its row type; see
// RowModel.h for the entry forms.
#include "DaoLib/Rows/RowModel.h"

// A short row that pairs an attribute with the object it belongs to. It carries the object's type
// and name but not the attribute's own key, so two attributes of one object can be told apart only
// by oda_att_name. Code that has to go on to the full attribute needs the table row below.
#define KEL_ROW_LIST_OlapDimAttObjObjectJoinRow(X) \
    X(Col, oda_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oda_att_name, Text, 64, _)

// The attribute key comes before the object key here, whereas the measure and action rows start
// with the object key. An attribute has two names: oda_att_name, 64 wide, and oda_as_att_name,
// 4000 wide, so a value of the second may not fit where the first is expected. References to other
// columns and attributes are Int keys, not names. oda_value_column_key is the last of the 37
// columns, well away from the name and key column keys at positions 20 and 21.
#define KEL_ROW_LIST_OlapDimAttTableRow(X) \
    X(Col, oda_att_key, Int, 0, _) \
    X(Col, oda_obj_key, Int, 0, _) \
    X(Col, oda_att_name, Text, 64, _) \
    X(Col, oda_as_att_name, Text, 4000, _) \
    X(Col, oda_description, Text, 4000, _) \
    X(Col, oda_hie_display_folder, Text, 4000, _) \
    X(Col, oda_hie_enabled_ind, Text, 1, _) \
    X(Col, oda_hie_optimized, Text, 24, _) \
    X(Col, oda_hie_ordered_ind, Text, 1, _) \
    X(Col, oda_hie_visible_ind, Text, 1, _) \
    X(Col, oda_rollup_col_key, Int, 0, _) \
    X(Col, oda_rollup_prop_col_key, Int, 0, _) \
    X(Col, oda_default_member, Text, 4000, _) \
    X(Col, oda_dis_bucket_count, Int, 0, _) \
    X(Col, oda_dis_method, Text, 24, _) \
    X(Col, oda_estimated_count, Int, 0, _) \
    X(Col, oda_grouping, Text, 24, _) \
    X(Col, oda_instance, Text, 24, _) \
    X(Col, oda_aggredatable_ind, Text, 1, _) \
    X(Col, oda_name_column_key, Int, 0, _) \
    X(Col, oda_key_column_key, Int, 0, _) \
    X(Col, oda_names_unique_ind, Text, 1, _) \
    X(Col, oda_with_data, Text, 24, _) \
    X(Col, oda_with_data_caption, Text, 4000, _) \
    X(Col, oda_naming_template, Text, 4000, _) \
    X(Col, oda_order_by, Text, 24, _) \
    X(Col, oda_order_by_att_key, Int, 0, _) \
    X(Col, oda_root_member_if, Text, 64, _) \
    X(Col, oda_skip_level_col_key, Int, 0, _) \
    X(Col, oda_type, Text, 4000, _) \
    X(Col, oda_unary_col_key, Int, 0, _) \
    X(Col, oda_usage, Text, 24, _) \
    X(Col, oda_usage_col_key, Int, 0, _) \
    X(Col, oda_order, Int, 0, _) \
    X(Col, oda_attributes, Text, 4000, _) \
    X(Col, oda_gen_spec, Text, 4000, _) \
    X(Col, oda_value_column_key, Int, 0, _)

// The counterpart of the attribute join row for measures: the same four positions with the same
// types, but omm_name is 4000 wide where the attribute name is 64. Buffers or grids sized for one
// are therefore not sized for the other. The measure group and measure keys are left out.
#define KEL_ROW_LIST_OlapMgpMeaObjObjectJoinRow(X) \
    X(Col, omm_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, omm_name, Text, 4000, _)

// Three keys lead the row, for object, measure group and measure, all Int and in that order. The
// omm_source_ columns at positions 11 to 21 form one block on where the value comes from and how
// it is read, apart from omm_data_type and omm_display_format, which stand before it.
// omm_source_data_size is the only number in that block. The sixteen docs close the row as one
// run, positions 26 to 41.
#define KEL_ROW_LIST_OlapMgpMeaTableRow(X) \
    X(Col, omm_obj_key, Int, 0, _) \
    X(Col, omm_mgp_key, Int, 0, _) \
    X(Col, omm_mea_key, Int, 0, _) \
    X(Col, omm_name, Text, 4000, _) \
    X(Col, omm_description, Text, 4000, _) \
    X(Col, omm_aggregate_function, Text, 24, _) \
    X(Col, omm_data_type, Text, 24, _) \
    X(Col, omm_display_folder, Text, 4000, _) \
    X(Col, omm_display_format, Text, 24, _) \
    X(Col, omm_mea_expression, Text, 4000, _) \
    X(Col, omm_source_binding, Text, 24, _) \
    X(Col, omm_source_table, Text, 64, _) \
    X(Col, omm_source_column, Text, 64, _) \
    X(Col, omm_source_data_type, Text, 24, _) \
    X(Col, omm_source_data_size, Int, 0, _) \
    X(Col, omm_source_null, Text, 24, _) \
    X(Col, omm_source_collation, Text, 4000, _) \
    X(Col, omm_source_format, Text, 4000, _) \
    X(Col, omm_source_bad_xml, Text, 24, _) \
    X(Col, omm_source_mime_type, Text, 4000, _) \
    X(Col, omm_source_trimming, Text, 24, _) \
    X(Col, omm_visible_ind, Text, 1, _) \
    X(Col, omm_attributes, Text, 4000, _) \
    X(Col, omm_gen_spec, Text, 4000, _) \
    X(Col, omm_order, Int, 0, _) \
    X(Col, omm_doc_1, Text, 4000, _) \
    X(Col, omm_doc_2, Text, 4000, _) \
    X(Col, omm_doc_3, Text, 4000, _) \
    X(Col, omm_doc_4, Text, 4000, _) \
    X(Col, omm_doc_5, Text, 4000, _) \
    X(Col, omm_doc_6, Text, 4000, _) \
    X(Col, omm_doc_7, Text, 4000, _) \
    X(Col, omm_doc_8, Text, 4000, _) \
    X(Col, omm_doc_9, Text, 4000, _) \
    X(Col, omm_doc_10, Text, 4000, _) \
    X(Col, omm_doc_11, Text, 4000, _) \
    X(Col, omm_doc_12, Text, 4000, _) \
    X(Col, omm_doc_13, Text, 4000, _) \
    X(Col, omm_doc_14, Text, 4000, _) \
    X(Col, omm_doc_15, Text, 4000, _) \
    X(Col, omm_doc_16, Text, 4000, _)

// Has eight doc columns, not sixteen as the cube, measure group, measure and action rows have, so
// code that handles docs for all of these kinds must not assume one count. The name is 4000 wide.
// Both dates are Stamp and stand next to each other, created before updated.
#define KEL_ROW_LIST_OlapDbTableRow(X) \
    X(Col, odb_db_key, Int, 0, _) \
    X(Col, odb_db_name, Text, 4000, _) \
    X(Col, odb_description, Text, 4000, _) \
    X(Col, odb_created, Stamp, 0, _) \
    X(Col, odb_updated, Stamp, 0, _) \
    X(Col, odb_status, Text, 1, _) \
    X(Col, odb_attributes, Text, 4000, _) \
    X(Col, odb_gen_spec, Text, 4000, _) \
    X(Col, odb_doc_1, Text, 4000, _) \
    X(Col, odb_doc_2, Text, 4000, _) \
    X(Col, odb_doc_3, Text, 4000, _) \
    X(Col, odb_doc_4, Text, 4000, _) \
    X(Col, odb_doc_5, Text, 4000, _) \
    X(Col, odb_doc_6, Text, 4000, _) \
    X(Col, odb_doc_7, Text, 4000, _) \
    X(Col, odb_doc_8, Text, 4000, _)

// Matches the OLAP database row column for column in order, type and width, 16 in all; only the
// prefix differs, cdb_ instead of odb_. They are still separate types, so a function written for
// one does not accept the other, and a column needed in both has to be added to both lists.
#define KEL_ROW_LIST_CubeDbTableRow(X) \
    X(Col, cdb_db_key, Int, 0, _) \
    X(Col, cdb_db_name, Text, 4000, _) \
    X(Col, cdb_description, Text, 4000, _) \
    X(Col, cdb_created, Stamp, 0, _) \
    X(Col, cdb_updated, Stamp, 0, _) \
    X(Col, cdb_status, Text, 1, _) \
    X(Col, cdb_attributes, Text, 4000, _) \
    X(Col, cdb_gen_spec, Text, 4000, _) \
    X(Col, cdb_doc_1, Text, 4000, _) \
    X(Col, cdb_doc_2, Text, 4000, _) \
    X(Col, cdb_doc_3, Text, 4000, _) \
    X(Col, cdb_doc_4, Text, 4000, _) \
    X(Col, cdb_doc_5, Text, 4000, _) \
    X(Col, cdb_doc_6, Text, 4000, _) \
    X(Col, cdb_doc_7, Text, 4000, _) \
    X(Col, cdb_doc_8, Text, 4000, _)

// Holds two sets of keys: the hierarchy's own dimension, object and hierarchy, then the source
// dimension and source hierarchy. All five are Int and adjacent, so a select list written by hand
// in the wrong order would still fit the types while linking the hierarchy to the wrong source.
// ch_active is a one-character text like the other flags, not a number.
#define KEL_ROW_LIST_CubeHieTableRow(X) \
    X(Col, ch_dim_key, Int, 0, _) \
    X(Col, ch_obj_key, Int, 0, _) \
    X(Col, ch_hie_key, Int, 0, _) \
    X(Col, ch_src_dim_key, Int, 0, _) \
    X(Col, ch_src_hie_key, Int, 0, _) \
    X(Col, ch_name, Text, 4000, _) \
    X(Col, ch_description, Text, 4000, _) \
    X(Col, ch_attributes, Text, 4000, _) \
    X(Col, ch_gen_spec, Text, 4000, _) \
    X(Col, ch_active, Text, 1, _) \
    X(Col, ch_order, Int, 0, _)

// The docs are split: cd_doc_1 to cd_doc_8 are positions 33 to 40, cd_order is 41, and cd_doc_9 to
// cd_doc_16 are 42 to 49. A loop over sixteen consecutive positions from cd_doc_1 would take the
// Int cd_order as the ninth doc. Among the five leading keys, cd_src_key and cd_src_dim_key differ
// by one word and are both Int, so check which is meant before using either.
#define KEL_ROW_LIST_CubeDimTableRow(X) \
    X(Col, cd_dim_key, Int, 0, _) \
    X(Col, cd_db_key, Int, 0, _) \
    X(Col, cd_src_key, Int, 0, _) \
    X(Col, cd_src_dim_key, Int, 0, _) \
    X(Col, cd_obj_key, Int, 0, _) \
    X(Col, cd_dim_name, Text, 4000, _) \
    X(Col, cd_key_column, Text, 64, _) \
    X(Col, cd_description, Text, 4000, _) \
    X(Col, cd_source_table, Text, 4000, _) \
    X(Col, cd_source_column, Text, 4000, _) \
    X(Col, cd_all_level_ind, Text, 1, _) \
    X(Col, cd_all_caption, Text, 4000, _) \
    X(Col, cd_type, Text, 4000, _) \
    X(Col, cd_default_member, Text, 4000, _) \
    X(Col, cd_depends_on, Text, 4000, _) \
    X(Col, cd_changing_ind, Text, 1, _) \
    X(Col, cd_write_ind, Text, 1, _) \
    X(Col, cd_member_keys_unique_ind, Text, 1, _) \
    X(Col, cd_member_names_unique_ind, Text, 1, _) \
    X(Col, cd_allow_dup_names_ind, Text, 1, _) \
    X(Col, cd_source_table_filter, Text, 4000, _) \
    X(Col, cd_storage_mode, Text, 4000, _) \
    X(Col, cd_real_time_update_ind, Text, 1, _) \
    X(Col, cd_virtual_ind, Text, 1, _) \
    X(Col, cd_all_member_formula, Text, 4000, _) \
    X(Col, cd_processed, Stamp, 0, _) \
    X(Col, cd_created, Stamp, 0, _) \
    X(Col, cd_updated, Stamp, 0, _) \
    X(Col, cd_status, Text, 1, _) \
    X(Col, cd_process_method, Text, 64, _) \
    X(Col, cd_attributes, Text, 4000, _) \
    X(Col, cd_gen_spec, Text, 4000, _) \
    X(Col, cd_doc_1, Text, 4000, _) \
    X(Col, cd_doc_2, Text, 4000, _) \
    X(Col, cd_doc_3, Text, 4000, _) \
    X(Col, cd_doc_4, Text, 4000, _) \
    X(Col, cd_doc_5, Text, 4000, _) \
    X(Col, cd_doc_6, Text, 4000, _) \
    X(Col, cd_doc_7, Text, 4000, _) \
    X(Col, cd_doc_8, Text, 4000, _) \
    X(Col, cd_order, Int, 0, _) \
    X(Col, cd_doc_9, Text, 4000, _) \
    X(Col, cd_doc_10, Text, 4000, _) \
    X(Col, cd_doc_11, Text, 4000, _) \
    X(Col, cd_doc_12, Text, 4000, _) \
    X(Col, cd_doc_13, Text, 4000, _) \
    X(Col, cd_doc_14, Text, 4000, _) \
    X(Col, cd_doc_15, Text, 4000, _) \
    X(Col, cd_doc_16, Text, 4000, _)

// The columns for partitioning form one block, positions 30 to 43: the strategy, the dimension,
// hierarchy and level as numbers, the same three as names, then the rule and its values. The level
// is held here as ct_partition_by_level_number, while the measure group row has
// om_partition_by_level_key; both are Int, so copying one into the other compiles but changes the
// meaning. The initial value and the increment are Text, with their type named by
// ct_partition_value_type, so they need converting before any arithmetic. The row has 61 columns.
#define KEL_ROW_LIST_CubeTabTableRow(X) \
    X(Col, ct_obj_key, Int, 0, _) \
    X(Col, ct_connect_key, Int, 0, _) \
    X(Col, ct_db_key, Int, 0, _) \
    X(Col, ct_src_key, Int, 0, _) \
    X(Col, ct_cube_name, Text, 64, _) \
    X(Col, ct_as_cube_name, Text, 4000, _) \
    X(Col, ct_description, Text, 4000, _) \
    X(Col, ct_fact_table, Text, 4000, _) \
    X(Col, ct_source_table, Text, 4000, _) \
    X(Col, ct_default_measure, Text, 4000, _) \
    X(Col, ct_size, Int, 0, _) \
    X(Col, ct_agg_prefix, Text, 4000, _) \
    X(Col, ct_visible_ind, Text, 1, _) \
    X(Col, ct_source_filter, Text, 4000, _) \
    X(Col, ct_processing_ind, Text, 1, _) \
    X(Col, ct_stop_on_err_ind, Text, 1, _) \
    X(Col, ct_key_error_limit, Int, 0, _) \
    X(Col, ct_key_error_log, Text, 4000, _) \
    X(Col, ct_processed, Stamp, 0, _) \
    X(Col, ct_created, Stamp, 0, _) \
    X(Col, ct_updated, Stamp, 0, _) \
    X(Col, ct_status, Text, 1, _) \
    X(Col, ct_measure_count, Int, 0, _) \
    X(Col, ct_dim_count, Int, 0, _) \
    X(Col, ct_parallel, Int, 0, _) \
    X(Col, ct_drill_through_ind, Text, 1, _) \
    X(Col, ct_drill_filter, Text, 4000, _) \
    X(Col, ct_process_method, Text, 64, _) \
    X(Col, ct_process_dim_ind, Text, 1, _) \
    X(Col, ct_partition_strategy, Text, 64, _) \
    X(Col, ct_partition_by_dim_key, Int, 0, _) \
    X(Col, ct_partition_by_hie_key, Int, 0, _) \
    X(Col, ct_partition_by_level_number, Int, 0, _) \
    X(Col, ct_partition_by_dim_name, Text, 4000, _) \
    X(Col, ct_partition_by_hie_name, Text, 4000, _) \
    X(Col, ct_partition_by_level_name, Text, 4000, _) \
    X(Col, ct_partition_rule, Text, 4000, _) \
    X(Col, ct_partition_value_type, Text, 64, _) \
    X(Col, ct_partition_initial_value, Text, 256, _) \
    X(Col, ct_partition_increment_by, Text, 256, _) \
    X(Col, ct_partition_default_ind, Text, 1, _) \
    X(Col, ct_partition_max_auto, Int, 0, _) \
    X(Col, ct_partition_historic, Int, 0, _) \
    X(Col, ct_attributes, Text, 4000, _) \
    X(Col, ct_gen_spec, Text, 4000, _) \
    X(Col, ct_doc_1, Text, 4000, _) \
    X(Col, ct_doc_2, Text, 4000, _) \
    X(Col, ct_doc_3, Text, 4000, _) \
    X(Col, ct_doc_4, Text, 4000, _) \
    X(Col, ct_doc_5, Text, 4000, _) \
    X(Col, ct_doc_6, Text, 4000, _) \
    X(Col, ct_doc_7, Text, 4000, _) \
    X(Col, ct_doc_8, Text, 4000, _) \
    X(Col, ct_doc_9, Text, 4000, _) \
    X(Col, ct_doc_10, Text, 4000, _) \
    X(Col, ct_doc_11, Text, 4000, _) \
    X(Col, ct_doc_12, Text, 4000, _) \
    X(Col, ct_doc_13, Text, 4000, _) \
    X(Col, ct_doc_14, Text, 4000, _) \
    X(Col, ct_doc_15, Text, 4000, _) \
    X(Col, ct_doc_16, Text, 4000, _)

// Three keys identify the use of a dimension in a cube: the object, the dimension and the cube
// dimension itself. Name, visibility and order are held per use, so one dimension used twice in a
// cube can have a different name and place each time. The name stands eighth, after the two name
// styles, not directly behind the keys.
#define KEL_ROW_LIST_OlapCubeDimTableRow(X) \
    X(Col, ocd_obj_key, Int, 0, _) \
    X(Col, ocd_dim_key, Int, 0, _) \
    X(Col, ocd_cube_dim_key, Int, 0, _) \
    X(Col, ocd_aggregation, Text, 24, _) \
    X(Col, ocd_description, Text, 4000, _) \
    X(Col, ocd_hie_name_style, Text, 24, _) \
    X(Col, ocd_member_name_style, Text, 24, _) \
    X(Col, ocd_name, Text, 4000, _) \
    X(Col, ocd_visible_ind, Text, 1, _) \
    X(Col, ocd_process_dim_ind, Text, 1, _) \
    X(Col, ocd_order, Int, 0, _)

// The hierarchy's own key comes before the object key, and odh_src_hie_key after both points to
// the hierarchy it comes from. As with attributes there are two names, odh_hie_name at 64 and
// odh_as_hie_name at 4000. The three one-character indicators at positions 9 to 11 sit side by
// side with the same type, so only their order tells them apart in a select list.
#define KEL_ROW_LIST_OlapDimHieTableRow(X) \
    X(Col, odh_hie_key, Int, 0, _) \
    X(Col, odh_obj_key, Int, 0, _) \
    X(Col, odh_src_hie_key, Int, 0, _) \
    X(Col, odh_hie_name, Text, 64, _) \
    X(Col, odh_as_hie_name, Text, 4000, _) \
    X(Col, odh_description, Text, 4000, _) \
    X(Col, odh_all_name, Text, 4000, _) \
    X(Col, odh_display_folder, Text, 4000, _) \
    X(Col, odh_dup_ind, Text, 1, _) \
    X(Col, odh_keys_unique_ind, Text, 1, _) \
    X(Col, odh_names_unique_ind, Text, 1, _) \
    X(Col, odh_order, Int, 0, _)

// The widest row here, with 70 columns. om_rebuild, om_latency, om_silence and om_silence_override
// are Text of width 14, not Int or Stamp, so they cannot be compared as numbers without
// conversion. The partition block at positions 35 to 48 follows the cube's block except for the
// level, which is a key here. Four stamps stand together at 51 to 54, and om_created_dt and
// om_createddb_dt differ by two letters. The measure group key comes first and the object key
// second, the other way round from the measure and action rows.
#define KEL_ROW_LIST_OlapMgpTableRow(X) \
    X(Col, om_mgp_key, Int, 0, _) \
    X(Col, om_obj_key, Int, 0, _) \
    X(Col, om_name, Text, 4000, _) \
    X(Col, om_description, Text, 4000, _) \
    X(Col, om_src_key, Int, 0, _) \
    X(Col, om_source_table, Text, 64, _) \
    X(Col, om_agg_prefix, Text, 4000, _) \
    X(Col, om_err_config_ind, Text, 1, _) \
    X(Col, om_err_dup, Text, 24, _) \
    X(Col, om_err_act, Text, 24, _) \
    X(Col, om_err_limit, Int, 0, _) \
    X(Col, om_err_limit_act, Text, 24, _) \
    X(Col, om_err_log_file, Text, 4000, _) \
    X(Col, om_err_not_found, Text, 24, _) \
    X(Col, om_err_unknown_null, Text, 24, _) \
    X(Col, om_err_no_null, Text, 24, _) \
    X(Col, om_estimated_rows, Int, 0, _) \
    X(Col, om_ignore_udim_ind, Text, 1, _) \
    X(Col, om_proactive_cache, Text, 24, _) \
    X(Col, om_agg_storage, Text, 24, _) \
    X(Col, om_cache_enabled_ind, Text, 1, _) \
    X(Col, om_rebuild, Text, 14, _) \
    X(Col, om_latency, Text, 14, _) \
    X(Col, om_online_mode, Text, 24, _) \
    X(Col, om_silence, Text, 14, _) \
    X(Col, om_silence_override, Text, 14, _) \
    X(Col, om_processing_mode, Text, 24, _) \
    X(Col, om_processing_priority, Int, 0, _) \
    X(Col, om_process_method, Text, 64, _) \
    X(Col, om_source_filter, Text, 4000, _) \
    X(Col, om_storage_location, Text, 4000, _) \
    X(Col, om_storage_mode, Text, 24, _) \
    X(Col, om_type, Text, 24, _) \
    X(Col, om_order, Int, 0, _) \
    X(Col, om_partition_strategy, Text, 64, _) \
    X(Col, om_partition_by_dim_key, Int, 0, _) \
    X(Col, om_partition_by_hie_key, Int, 0, _) \
    X(Col, om_partition_by_level_key, Int, 0, _) \
    X(Col, om_partition_by_dim_name, Text, 4000, _) \
    X(Col, om_partition_by_hie_name, Text, 4000, _) \
    X(Col, om_partition_by_level_name, Text, 4000, _) \
    X(Col, om_partition_rule, Text, 4000, _) \
    X(Col, om_partition_value_type, Text, 64, _) \
    X(Col, om_partition_initial_value, Text, 256, _) \
    X(Col, om_partition_increment_by, Text, 256, _) \
    X(Col, om_partition_default_ind, Text, 1, _) \
    X(Col, om_partition_max_auto, Int, 0, _) \
    X(Col, om_partition_historic, Int, 0, _) \
    X(Col, om_attributes, Text, 4000, _) \
    X(Col, om_gen_spec, Text, 4000, _) \
    X(Col, om_created_dt, Stamp, 0, _) \
    X(Col, om_modified_dt, Stamp, 0, _) \
    X(Col, om_createddb_dt, Stamp, 0, _) \
    X(Col, om_processed_dt, Stamp, 0, _) \
    X(Col, om_doc_1, Text, 4000, _) \
    X(Col, om_doc_2, Text, 4000, _) \
    X(Col, om_doc_3, Text, 4000, _) \
    X(Col, om_doc_4, Text, 4000, _) \
    X(Col, om_doc_5, Text, 4000, _) \
    X(Col, om_doc_6, Text, 4000, _) \
    X(Col, om_doc_7, Text, 4000, _) \
    X(Col, om_doc_8, Text, 4000, _) \
    X(Col, om_doc_9, Text, 4000, _) \
    X(Col, om_doc_10, Text, 4000, _) \
    X(Col, om_doc_11, Text, 4000, _) \
    X(Col, om_doc_12, Text, 4000, _) \
    X(Col, om_doc_13, Text, 4000, _) \
    X(Col, om_doc_14, Text, 4000, _) \
    X(Col, om_doc_15, Text, 4000, _) \
    X(Col, om_doc_16, Text, 4000, _)

// A target is held both as text, in oca_target_type and oca_target_object, and as four Int keys
// for dimension, hierarchy, level and attribute. oca_type_ind is a one-character kind, while
// oca_act_type, 24 wide, is a separate column eight places later. The row has columns for several
// kinds of action at once, such as oca_max_rows beside the server name and the report path and
// format, so a reader should look at the type before relying on them. The docs take up positions
// 28 to 43.
#define KEL_ROW_LIST_OlapCubeActTableRow(X) \
    X(Col, oca_obj_key, Int, 0, _) \
    X(Col, oca_mgp_key, Int, 0, _) \
    X(Col, oca_act_key, Int, 0, _) \
    X(Col, oca_name, Text, 4000, _) \
    X(Col, oca_description, Text, 4000, _) \
    X(Col, oca_type_ind, Text, 1, _) \
    X(Col, oca_target_type, Text, 24, _) \
    X(Col, oca_target_object, Text, 4000, _) \
    X(Col, oca_target_dim_key, Int, 0, _) \
    X(Col, oca_target_hie_key, Int, 0, _) \
    X(Col, oca_target_level_key, Int, 0, _) \
    X(Col, oca_target_att_key, Int, 0, _) \
    X(Col, oca_condition, Text, 4000, _) \
    X(Col, oca_act_type, Text, 24, _) \
    X(Col, oca_act_expression, Text, 4000, _) \
    X(Col, oca_invokation, Text, 24, _) \
    X(Col, oca_application, Text, 4000, _) \
    X(Col, oca_caption, Text, 4000, _) \
    X(Col, oca_caption_mdx_ind, Text, 1, _) \
    X(Col, oca_default_ind, Text, 1, _) \
    X(Col, oca_max_rows, Int, 0, _) \
    X(Col, oca_server_name, Text, 4000, _) \
    X(Col, oca_report_path, Text, 4000, _) \
    X(Col, oca_report_format, Text, 24, _) \
    X(Col, oca_attributes, Text, 4000, _) \
    X(Col, oca_gen_spec, Text, 4000, _) \
    X(Col, oca_order, Int, 0, _) \
    X(Col, oca_doc_1, Text, 4000, _) \
    X(Col, oca_doc_2, Text, 4000, _) \
    X(Col, oca_doc_3, Text, 4000, _) \
    X(Col, oca_doc_4, Text, 4000, _) \
    X(Col, oca_doc_5, Text, 4000, _) \
    X(Col, oca_doc_6, Text, 4000, _) \
    X(Col, oca_doc_7, Text, 4000, _) \
    X(Col, oca_doc_8, Text, 4000, _) \
    X(Col, oca_doc_9, Text, 4000, _) \
    X(Col, oca_doc_10, Text, 4000, _) \
    X(Col, oca_doc_11, Text, 4000, _) \
    X(Col, oca_doc_12, Text, 4000, _) \
    X(Col, oca_doc_13, Text, 4000, _) \
    X(Col, oca_doc_14, Text, 4000, _) \
    X(Col, oca_doc_15, Text, 4000, _) \
    X(Col, oca_doc_16, Text, 4000, _)

namespace Orvalin::Dao {

// The lists above are only text until they are expanded here, so an error in a list entry is
// reported at these lines and not at the entry itself. The struct and its list share a name after
// the macro prefix; keep the two arguments in step, since a mismatch between two valid lists would
// still compile and give the type another row's columns.
KEL_ROW(OlapDimAttObjObjectJoinRow, KEL_ROW_LIST_OlapDimAttObjObjectJoinRow)
KEL_ROW(OlapDimAttTableRow, KEL_ROW_LIST_OlapDimAttTableRow)
KEL_ROW(OlapMgpMeaObjObjectJoinRow, KEL_ROW_LIST_OlapMgpMeaObjObjectJoinRow)
KEL_ROW(OlapMgpMeaTableRow, KEL_ROW_LIST_OlapMgpMeaTableRow)
KEL_ROW(OlapDbTableRow, KEL_ROW_LIST_OlapDbTableRow)
KEL_ROW(CubeDbTableRow, KEL_ROW_LIST_CubeDbTableRow)
KEL_ROW(CubeHieTableRow, KEL_ROW_LIST_CubeHieTableRow)
KEL_ROW(CubeDimTableRow, KEL_ROW_LIST_CubeDimTableRow)
KEL_ROW(CubeTabTableRow, KEL_ROW_LIST_CubeTabTableRow)
KEL_ROW(OlapCubeDimTableRow, KEL_ROW_LIST_OlapCubeDimTableRow)
KEL_ROW(OlapDimHieTableRow, KEL_ROW_LIST_OlapDimHieTableRow)
KEL_ROW(OlapMgpTableRow, KEL_ROW_LIST_OlapMgpTableRow)
KEL_ROW(OlapCubeActTableRow, KEL_ROW_LIST_OlapCubeActTableRow)

}  // namespace Orvalin::Dao
