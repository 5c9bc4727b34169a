/*
 * Describes the rows that queries on the repository's objects return. A list macro names each
 * column once, with its naming form, type and width, and the row macros further down turn the list
 * into a struct; ObjectRows.cpp expands the same lists again to bind the columns. Some lists are
 * built from shared sub-lists, so one edit can change several row types. Rows read from tables
 * that differ only in column prefix use prefixed entries, with replacement constants for tables
 * that lack a column. Macros ignore namespaces, so the list names must stay unique in every file
 * that includes this header.
 */
#pragma once
// Row types of objects, their types, columns, attributes, joins, relationships,
// hierarchies, projects, check-outs, versions and the catalogue columns. Each
// list is the select-list order of its row type; see RowModel.h for the entry
// forms.
#include "DaoLib/Rows/RowModel.h"

// An entry gives the naming form, the name, the type, the width of a text and an extra argument.
// Int and Stamp entries have no width and put 0 there; Col entries have no use for the extra
// argument and put an underscore there. The backslashes join the whole list into one line, so a //
// comment between entries would swallow the rest of it, and the last entry must not end in a
// backslash.
#define KEL_ROW_LIST_ObjObjectTableRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_group_key, Int, 0, _) \
    X(Col, oo_project_key, Int, 0, _) \
    X(Col, oo_schema, Text, 64, _) \
    X(Col, oo_active, Text, 1, _) \
    X(Col, oo_target_key, Int, 0, _)

// Every column of an attribute row but the object key and the attribute type:
// the optional columns of vq_table_attributes (RepositoryColumnLists.h).
#define KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS(X) \
    X(Col, ta_text_1, Text, 4000, _) \
    X(Col, ta_text_2, Text, 4000, _) \
    X(Col, ta_text_3, Text, 4000, _) \
    X(Col, ta_text_4, Text, 4000, _) \
    X(Col, ta_text_5, Text, 4000, _) \
    X(Col, ta_text_6, Text, 4000, _) \
    X(Col, ta_text_7, Text, 4000, _) \
    X(Col, ta_text_8, Text, 4000, _) \
    X(Col, ta_text_9, Text, 4000, _) \
    X(Col, ta_text_10, Text, 4000, _) \
    X(Col, ta_text_11, Text, 4000, _) \
    X(Col, ta_text_12, Text, 4000, _) \
    X(Col, ta_ind_1, Text, 1, _) \
    X(Col, ta_ind_2, Text, 1, _) \
    X(Col, ta_ind_3, Text, 1, _) \
    X(Col, ta_ind_4, Text, 1, _) \
    X(Col, ta_ind_5, Text, 1, _) \
    X(Col, ta_ind_6, Text, 1, _) \
    X(Col, ta_ind_7, Text, 1, _) \
    X(Col, ta_ind_8, Text, 1, _) \
    X(Col, ta_ind_9, Text, 1, _) \
    X(Col, ta_ind_10, Text, 1, _) \
    X(Col, ta_ind_11, Text, 1, _) \
    X(Col, ta_ind_12, Text, 1, _) \
    X(Col, ta_val_1, Int, 0, _) \
    X(Col, ta_val_2, Int, 0, _) \
    X(Col, ta_val_3, Int, 0, _) \
    X(Col, ta_val_4, Int, 0, _) \
    X(Col, ta_val_5, Int, 0, _) \
    X(Col, ta_val_6, Int, 0, _) \
    X(Col, ta_val_7, Int, 0, _) \
    X(Col, ta_val_8, Int, 0, _) \
    X(Col, ta_val_9, Int, 0, _) \
    X(Col, ta_val_10, Int, 0, _) \
    X(Col, ta_val_11, Int, 0, _) \
    X(Col, ta_val_12, Int, 0, _)

// The two identifying columns come first and the shared optional columns follow, 38 in all: the
// texts at positions 3 to 14, the indicators at 15 to 26 and the values at 27 to 38. X is handed
// on to the inner list, so both parts expand with the same entry macro.
#define KEL_ROW_LIST_TableAttributesTableRow(X) \
    X(Col, ta_obj_key, Int, 0, _) \
    X(Col, ta_type, Text, 1, _) \
    KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS(X)

// Parent and child are each described twice, by keys and types near the front and by table and
// column names near the end. The first eleven columns are all Int, so a select list written out by
// hand in another order would still fit the types and put keys in the wrong members.
#define KEL_ROW_LIST_TableJoinsTableRow(X) \
    X(Col, tj_join_key, Int, 0, _) \
    X(Col, tj_parent_obj_key, Int, 0, _) \
    X(Col, tj_parent_obj_type, Int, 0, _) \
    X(Col, tj_parent_col_key, Int, 0, _) \
    X(Col, tj_child_obj_key, Int, 0, _) \
    X(Col, tj_child_obj_type, Int, 0, _) \
    X(Col, tj_child_col_key, Int, 0, _) \
    X(Col, tj_join_type, Int, 0, _) \
    X(Col, tj_part, Int, 0, _) \
    X(Col, tj_max_part, Int, 0, _) \
    X(Col, tj_priority, Int, 0, _) \
    X(Col, tj_parent_table, Text, 64, _) \
    X(Col, tj_parent_column, Text, 64, _) \
    X(Col, tj_child_table, Text, 64, _) \
    X(Col, tj_child_column, Text, 64, _) \
    X(Col, tj_options, Text, 64, _)

// The numbered doc columns are not in one run: jt_doc_1 to jt_doc_8 are positions 25 to 32, then
// come jt_attributes, jt_pct_free and jt_buffer_pool_ind, and jt_doc_9 resumes at position 36.
// Code that steps through the sixteen docs by position must allow for the gap. There are 47
// columns in all.
#define KEL_ROW_LIST_JoinTabTableRow(X) \
    X(Col, jt_obj_key, Int, 0, _) \
    X(Col, jt_table_name, Text, 64, _) \
    X(Col, jt_display_name, Text, 256, _) \
    X(Col, jt_short_name, Text, 22, _) \
    X(Col, jt_mnemonic, Text, 4, _) \
    X(Col, jt_schema, Text, 64, _) \
    X(Col, jt_description, Text, 4000, _) \
    X(Col, jt_active, Text, 1, _) \
    X(Col, jt_created, Stamp, 0, _) \
    X(Col, jt_updated, Stamp, 0, _) \
    X(Col, jt_tablespace, Text, 64, _) \
    X(Col, jt_initial_kb, Int, 0, _) \
    X(Col, jt_next_kb, Int, 0, _) \
    X(Col, jt_min_extents, Int, 0, _) \
    X(Col, jt_max_extents, Int, 0, _) \
    X(Col, jt_pct_increase, Int, 0, _) \
    X(Col, jt_build_key, Int, 0, _) \
    X(Col, jt_update_key, Int, 0, _) \
    X(Col, jt_author, Text, 64, _) \
    X(Col, jt_type_ind, Text, 1, _) \
    X(Col, jt_dbcreated_dt, Stamp, 0, _) \
    X(Col, jt_dbmodified_dt, Stamp, 0, _) \
    X(Col, jt_post_fix, Text, 4000, _) \
    X(Col, jt_gen_spec, Text, 4000, _) \
    X(Col, jt_doc_1, Text, 4000, _) \
    X(Col, jt_doc_2, Text, 4000, _) \
    X(Col, jt_doc_3, Text, 4000, _) \
    X(Col, jt_doc_4, Text, 4000, _) \
    X(Col, jt_doc_5, Text, 4000, _) \
    X(Col, jt_doc_6, Text, 4000, _) \
    X(Col, jt_doc_7, Text, 4000, _) \
    X(Col, jt_doc_8, Text, 4000, _) \
    X(Col, jt_attributes, Text, 4000, _) \
    X(Col, jt_pct_free, Int, 0, _) \
    X(Col, jt_buffer_pool_ind, Text, 1, _) \
    X(Col, jt_doc_9, Text, 4000, _) \
    X(Col, jt_doc_10, Text, 4000, _) \
    X(Col, jt_doc_11, Text, 4000, _) \
    X(Col, jt_doc_12, Text, 4000, _) \
    X(Col, jt_doc_13, Text, 4000, _) \
    X(Col, jt_doc_14, Text, 4000, _) \
    X(Col, jt_doc_15, Text, 4000, _) \
    X(Col, jt_doc_16, Text, 4000, _) \
    X(Col, jt_where, Text, 4000, _) \
    X(Col, jt_primary_index_unique, Text, 1, _) \
    X(Col, jt_comments, Text, 256, _) \
    X(Col, jt_indexspace, Text, 64, _)

// Here the sixteen doc columns do form one run, at positions 26 to 41 of 55. Two Int columns are
// easily confused: jc_order is at position 16 and jc_order_by, next to the sum, count and group
// flags, at position 45. The source table and column are 64 wide here, against 4000 in the general
// column row further down.
#define KEL_ROW_LIST_JoinColTableRow(X) \
    X(Col, jc_obj_key, Int, 0, _) \
    X(Col, jc_col_key, Int, 0, _) \
    X(Col, jc_col_name, Text, 64, _) \
    X(Col, jc_display_name, Text, 256, _) \
    X(Col, jc_data_type, Text, 256, _) \
    X(Col, jc_nulls_flag, Text, 1, _) \
    X(Col, jc_numeric_flag, Text, 1, _) \
    X(Col, jc_additive_flag, Text, 1, _) \
    X(Col, jc_attribute_flag, Text, 1, _) \
    X(Col, jc_join_flag, Text, 1, _) \
    X(Col, jc_eul_flag, Text, 1, _) \
    X(Col, jc_format, Text, 64, _) \
    X(Col, jc_src_table, Text, 64, _) \
    X(Col, jc_src_column, Text, 64, _) \
    X(Col, jc_src_strategy, Text, 4000, _) \
    X(Col, jc_order, Int, 0, _) \
    X(Col, jc_col_type, Text, 64, _) \
    X(Col, jc_key_type, Text, 1, _) \
    X(Col, jc_default_value, Text, 1024, _) \
    X(Col, jc_business_key_ind, Text, 1, _) \
    X(Col, jc_artificial_key_ind, Text, 1, _) \
    X(Col, jc_attributes, Text, 4000, _) \
    X(Col, jc_transform_type, Text, 1, _) \
    X(Col, jc_transform_model, Text, 4000, _) \
    X(Col, jc_transform_code, Text, 4000, _) \
    X(Col, jc_doc_1, Text, 4000, _) \
    X(Col, jc_doc_2, Text, 4000, _) \
    X(Col, jc_doc_3, Text, 4000, _) \
    X(Col, jc_doc_4, Text, 4000, _) \
    X(Col, jc_doc_5, Text, 4000, _) \
    X(Col, jc_doc_6, Text, 4000, _) \
    X(Col, jc_doc_7, Text, 4000, _) \
    X(Col, jc_doc_8, Text, 4000, _) \
    X(Col, jc_doc_9, Text, 4000, _) \
    X(Col, jc_doc_10, Text, 4000, _) \
    X(Col, jc_doc_11, Text, 4000, _) \
    X(Col, jc_doc_12, Text, 4000, _) \
    X(Col, jc_doc_13, Text, 4000, _) \
    X(Col, jc_doc_14, Text, 4000, _) \
    X(Col, jc_doc_15, Text, 4000, _) \
    X(Col, jc_doc_16, Text, 4000, _) \
    X(Col, jc_sum_flag, Text, 1, _) \
    X(Col, jc_count_flag, Text, 1, _) \
    X(Col, jc_group_flag, Text, 1, _) \
    X(Col, jc_order_by, Int, 0, _) \
    X(Col, jc_primary_index_ind, Text, 1, _) \
    X(Col, jc_case_flag, Text, 1, _) \
    X(Col, jc_title, Text, 64, _) \
    X(Col, jc_compress_flag, Text, 1, _) \
    X(Col, jc_compress_value, Text, 4000, _) \
    X(Col, jc_comments, Text, 256, _) \
    X(Col, jc_update_flag, Text, 1, _) \
    X(Col, jc_display_type, Text, 64, _) \
    X(Col, jc_pre_join_source, Text, 64, _) \
    X(Col, jc_ind_1, Text, 1, _)

// The source table of a join index's columns, one row per table.
#define KEL_ROW_LIST_JoinColTableSourceRow(X) X(Col, jc_src_table, Text, 64, _)

// The owning object and column come first and the related column's key last. Only the related
// column's key is held, so its name has to come from a join, as in the stage column rows below.
#define KEL_ROW_LIST_ColumnRelationshipTableRow(X) \
    X(Col, cr_obj_key, Int, 0, _) \
    X(Col, cr_col_key, Int, 0, _) \
    X(Col, cr_rel_type, Text, 1, _) \
    X(Col, cr_order, Int, 0, _) \
    X(Col, cr_rel_col_key, Int, 0, _)

// hh_hie_key and hh_obj_key have their counterparts at the head of the link row below, which is
// how a header and its links can be matched.
#define KEL_ROW_LIST_HieHeaderTableRow(X) \
    X(Col, hh_hie_key, Int, 0, _) \
    X(Col, hh_obj_key, Int, 0, _) \
    X(Col, hh_name, Text, 64, _) \
    X(Col, hh_description, Text, 4000, _) \
    X(Col, hh_maintained_ind, Text, 1, _) \
    X(Col, hh_table_schema, Text, 64, _) \
    X(Col, hh_table_name, Text, 64, _)

// A row joins one child column to one parent column, so a chain of three columns takes two rows.
// Child comes before parent here, the reverse of the table join row; both are Int, so an exchange
// goes unnoticed by the types.
#define KEL_ROW_LIST_HieLinkTableRow(X) \
    X(Col, hl_hie_key, Int, 0, _) \
    X(Col, hl_obj_key, Int, 0, _) \
    X(Col, hl_child_col_key, Int, 0, _) \
    X(Col, hl_parent_col_key, Int, 0, _)

// This is the order in which the columns are selected, with cr_rel_type before cr_order. The cr_
// columns come from the relationship and the two sc_ columns describe the stage column.
#define KEL_ROW_LIST_ColumnRelationshipStageColJoinRow(X) \
    X(Col, cr_obj_key, Int, 0, _) \
    X(Col, cr_col_key, Int, 0, _) \
    X(Col, sc_col_name, Text, 64, _) \
    X(Col, sc_key_type, Text, 1, _) \
    X(Col, cr_rel_type, Text, 1, _) \
    X(Col, cr_order, Int, 0, _) \
    X(Col, cr_rel_col_key, Int, 0, _)

// Holds the same seven columns as the list above, with cr_order and cr_rel_type exchanged. This
// order is for the members, the other for the select list. A column added to one list must be
// added to the other with the same type and width, or members and bindings no longer agree.
#define KEL_ROW_MEMBERS_ColumnRelationshipStageColJoinRow(X) \
    X(Col, cr_obj_key, Int, 0, _) \
    X(Col, cr_col_key, Int, 0, _) \
    X(Col, sc_col_name, Text, 64, _) \
    X(Col, sc_key_type, Text, 1, _) \
    X(Col, cr_order, Int, 0, _) \
    X(Col, cr_rel_type, Text, 1, _) \
    X(Col, cr_rel_col_key, Int, 0, _)

// Joins an object's key and name with one column key. An object with several matching columns
// therefore comes back as several rows with the same first two values.
#define KEL_ROW_LIST_DataVaultRelationshipJoinRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, nc_col_key, Int, 0, _)

// Starts from the related column's key, not from the owning column as the relationship rows above
// do, and adds that stage column's names and key type. The owning object and column are not in the
// row, so a caller that needs them must already know them.
#define KEL_ROW_LIST_StageColColumnRelationshipJoinRow(X) \
    X(Col, cr_rel_col_key, Int, 0, _) \
    X(Col, sc_col_name, Text, 64, _) \
    X(Col, sc_display_name, Text, 256, _) \
    X(Col, sc_key_type, Text, 1, _) \
    X(Col, cr_rel_type, Text, 1, _)

// These two names carry no table prefix. The number comes first and the one-character text second,
// and the query has to deliver them in that order.
#define KEL_ROW_LIST_FindDeprecatedObjectUsageJoinRow(X) \
    X(Col, ObjType, Int, 0, _) \
    X(Col, SubType, Text, 1, _)

// The last argument of a Pfx entry is a prefix number, not a width or a default. The order of the
// entries is not the order of the numbers: the two columns with prefix 1 are selected before the
// one with prefix 0.
#define KEL_ROW_LIST_ArtificialKeyJoinRow(X) \
    X(Pfx, col_name, Text, 64, 1) \
    X(Pfx, data_type, Text, 256, 1) \
    X(Pfx, artificial_seq, Text, 4000, 0)

// Each row repeats the object beside one project and one group, so an object that belongs to two
// projects appears twice. The descriptions of project and group stay apart through their op_ and
// og_ prefixes, which also keep the member names distinct.
#define KEL_ROW_LIST_ListObjectsAndProjectsJoinRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, dt_target_key, Int, 0, _) \
    X(Col, dt_name, Text, 64, _) \
    X(Col, op_project_key, Int, 0, _) \
    X(Col, op_description, Text, 64, _) \
    X(Col, og_group_key, Int, 0, _) \
    X(Col, og_description, Text, 64, _)

// The As entries give the member one name and the SQL text another, held in the last argument. The
// members are therefore plain table_name and short_name, while the query has to use the quoted
// spelling. The short name is 22 wide, like jt_short_name.
#define KEL_ROW_LIST_ShortNameJoinRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(As, table_name, Text, 64, "vq_ZA_table_name") \
    X(As, short_name, Text, 22, "vq_ZA_short_name")

// Prefix, postfix and name are separate columns; the row does not put them together, so any
// combined name is the caller's work.
#define KEL_ROW_LIST_MetaNamesTableRow(X) \
    X(Col, mn_object, Text, 64, _) \
    X(Col, mn_default, Text, 1, _) \
    X(Col, mn_prefix, Text, 64, _) \
    X(Col, mn_postfix, Text, 64, _) \
    X(Col, mn_name, Text, 256, _)

// Every column of an object type but its key: the optional columns of
// vq_obj_type (RepositoryColumnLists.h).
#define KEL_OBJ_TYPE_OPTIONAL_COLUMNS(X) \
    X(Col, ot_short_code, Text, 1, _) \
    X(Col, ot_description, Text, 64, _) \
    X(Col, ot_class, Text, 1, _) \
    X(Col, ot_pre_fix, Text, 12, _) \
    X(Col, ot_post_fix, Text, 12, _) \
    X(Col, ot_tablespace, Text, 64, _) \
    X(Col, ot_index_tablespace, Text, 64, _) \
    X(Col, ot_like_obj, Int, 0, _) \
    X(Col, ot_sub_type, Int, 0, _) \
    X(Col, ot_position, Int, 0, _) \
    X(Col, ot_end_user_visible, Text, 1, _) \
    X(Col, ot_flags, Text, 64, _) \
    X(Col, ot_index_options, Text, 4000, _) \
    X(Col, ot_storage_otions, Text, 4000, _) \
    X(Col, ot_options, Text, 4000, _)

// The key is kept out of the shared list and placed in front, which gives 16 columns with
// ot_short_code second. A column added to the shared list reaches this row without a change here.
#define KEL_ROW_LIST_ObjTypeTableRow(X) \
    X(Col, ot_type_key, Int, 0, _) \
    KEL_OBJ_TYPE_OPTIONAL_COLUMNS(X)

// op_active is read by name in IsActive, so renaming it means changing ObjectRows.cpp as well.
#define KEL_ROW_LIST_ObjProjectTableRow(X) \
    X(Col, op_project_key, Int, 0, _) \
    X(Col, op_description, Text, 64, _) \
    X(Col, op_active, Text, 1, _)

// Begins with key, description and active flag as the project row does, then adds purpose, users,
// dates and document indicators. og_active is the member that IsActive reads for a group.
#define KEL_ROW_LIST_ObjGroupTableRow(X) \
    X(Col, og_group_key, Int, 0, _) \
    X(Col, og_description, Text, 64, _) \
    X(Col, og_active, Text, 1, _) \
    X(Col, og_purpose, Text, 4000, _) \
    X(Col, og_create_user_key, Int, 0, _) \
    X(Col, og_modify_user_key, Int, 0, _) \
    X(Col, og_create_date, Stamp, 0, _) \
    X(Col, og_modify_date, Stamp, 0, _) \
    X(Col, og_type, Text, 64, _) \
    X(Col, og_user_doc_ind, Text, 1, _) \
    X(Col, og_tech_doc_ind, Text, 1, _)

// An object of a listing of the objects in projects: its key, type and name.
#define KEL_ROW_LIST_ObjectKeyTypeNameRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _)

// A member of a project: an object, a job or a parameter, whichever the
// membership names and still exists.
#define KEL_ROW_LIST_ProjectMemberRow(X) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, opm_job_key, Int, 0, _) \
    X(Col, wjc_name, Text, 64, _) \
    X(Col, opm_parameter_name, Text, 256, _)

// One membership has room for an object key, a job key and a parameter name side by side.
// ProjectMemberRow selects the last two again and adds the names of the object and the job.
#define KEL_ROW_LIST_ObjProMapTableRow(X) \
    X(Col, opm_project_key, Int, 0, _) \
    X(Col, opm_obj_key, Int, 0, _) \
    X(Col, opm_job_key, Int, 0, _) \
    X(Col, opm_parameter_name, Text, 256, _)

// One row type serves several column tables: Pfx entries take the prefix given at run time, while
// oo_type_key and oo_name, at positions 2 and 4, keep their fixed names. The three PfxOr entries
// name a constant that stands in for the column where a table lacks it. Those constants are
// defined further down, which works because the list is expanded only after them and in the same
// namespace. There are 49 columns whichever prefix is used.
#define KEL_ROW_LIST_ObjColumnsTableRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Col, oo_type_key, Int, 0, _) \
    X(Pfx, col_key, Int, 0, 0) \
    X(Col, oo_name, Text, 64, _) \
    X(Pfx, col_name, Text, 64, 0) \
    X(Pfx, display_name, Text, 256, 0) \
    X(Pfx, data_type, Text, 256, 0) \
    X(Pfx, nulls_flag, Text, 1, 0) \
    X(Pfx, numeric_flag, Text, 1, 0) \
    X(Pfx, additive_flag, Text, 1, 0) \
    X(Pfx, attribute_flag, Text, 1, 0) \
    X(Pfx, format, Text, 64, 0) \
    X(Pfx, src_table, Text, 4000, 0) \
    X(Pfx, src_column, Text, 4000, 0) \
    X(Pfx, src_strategy, Text, 4000, 0) \
    X(Pfx, order, Int, 0, 0) \
    X(Pfx, attributes, Text, 4000, 0) \
    X(Pfx, transform_type, Text, 1, 0) \
    X(Pfx, transform_model, Text, 4000, 0) \
    X(Pfx, transform_code, Text, 4000, 0) \
    X(Pfx, doc_1, Text, 4000, 0) \
    X(Pfx, doc_2, Text, 4000, 0) \
    X(Pfx, doc_3, Text, 4000, 0) \
    X(Pfx, doc_4, Text, 4000, 0) \
    X(Pfx, doc_5, Text, 4000, 0) \
    X(Pfx, doc_6, Text, 4000, 0) \
    X(Pfx, doc_7, Text, 4000, 0) \
    X(Pfx, doc_8, Text, 4000, 0) \
    X(Pfx, doc_9, Text, 4000, 0) \
    X(Pfx, doc_10, Text, 4000, 0) \
    X(Pfx, doc_11, Text, 4000, 0) \
    X(Pfx, doc_12, Text, 4000, 0) \
    X(Pfx, doc_13, Text, 4000, 0) \
    X(Pfx, doc_14, Text, 4000, 0) \
    X(Pfx, doc_15, Text, 4000, 0) \
    X(Pfx, doc_16, Text, 4000, 0) \
    X(Pfx, primary_index_ind, Text, 1, 0) \
    X(Pfx, default_value, Text, 1024, 0) \
    X(Pfx, case_flag, Text, 1, 0) \
    X(Pfx, title, Text, 64, 0) \
    X(Pfx, compress_flag, Text, 1, 0) \
    X(Pfx, compress_value, Text, 4000, 0) \
    X(Pfx, comments, Text, 256, 0) \
    X(Pfx, update_flag, Text, 1, 0) \
    X(Pfx, display_type, Text, 64, 0) \
    X(PfxOr, join_flag, Text, 1, kNoJoinColumns) \
    X(PfxOr, key_type, Text, 1, kNoJoinColumns) \
    X(PfxOr, pre_join_source, Text, 64, kNoPreJoinSource) \
    X(Pfx, ind_1, Text, 1, 0)

// The object and user keys come first, followed by two stamps, the check-out date and the date it
// runs until. oc_checkout_by is a text held beside the numeric user key, so the two can be shown
// without looking up the user.
#define KEL_ROW_LIST_ObjCheckoutTableRow(X) \
    X(Col, oc_obj_key, Int, 0, _) \
    X(Col, oc_user_key, Int, 0, _) \
    X(Col, oc_checkout_date, Stamp, 0, _) \
    X(Col, oc_checkout_till, Stamp, 0, _) \
    X(Col, oc_checkout_by, Text, 64, _) \
    X(Col, oc_checkout_pwd, Text, 256, _) \
    X(Col, oc_checkout_reason, Text, 4000, _) \
    X(Col, oc_checkout_contact, Text, 4000, _) \
    X(Col, oc_checkout_flags, Text, 4000, _)

// Name, type key and target key are held with the version, so a version can be listed without
// joining to the object row. The version number comes before the object key; both are Int.
#define KEL_ROW_LIST_ObjVersionsTableRow(X) \
    X(Col, ov_version_no, Int, 0, _) \
    X(Col, ov_obj_key, Int, 0, _) \
    X(Col, ov_obj_name, Text, 64, _) \
    X(Col, ov_obj_type_key, Int, 0, _) \
    X(Col, ov_version_description, Text, 256, _) \
    X(Col, ov_version_detail, Text, 4000, _) \
    X(Col, ov_creation_date, Stamp, 0, _) \
    X(Col, ov_retain_till_date, Stamp, 0, _) \
    X(Col, ov_target_key, Int, 0, _)

// A bare pair of keys, group before project. A project in three groups takes three rows.
#define KEL_ROW_LIST_ProGroMapTableRow(X) \
    X(Col, pgm_group_key, Int, 0, _) \
    X(Col, pgm_project_key, Int, 0, _)

// All three entries use prefix number 0, so a single prefix names the whole row.
#define KEL_ROW_LIST_ObjIndexColTableRow(X) \
    X(Pfx, obj_key, Int, 0, 0) \
    X(Pfx, col_key, Int, 0, 0) \
    X(Pfx, col_name, Text, 64, 0)

// Puts the version number in front of the complete attribute row, which makes 39 columns and moves
// each attribute one place on: ta_text_1 is third there and fourth here. A change to the attribute
// list changes both row types.
#define KEL_ROW_LIST_TableAttributesVTableRow(X) \
    X(Col, ta_version_no, Int, 0, _) \
    KEL_ROW_LIST_TableAttributesTableRow(X)

// The one column of a catalogue query (a column name, a default tablespace);
// the name is a label, the query writes its own select list.
#define KEL_ROW_LIST_SysColumnsTableRow(X) X(Col, ColumnName, Text, 64, _)

// TABNAME and COLNAME are the names Db2 uses in its SYSCAT catalogue views, hence the difference
// from the other three databases.
#define KEL_ROW_LIST_MetaTabColsRowDb2(X) \
    X(Col, TABNAME, Text, 128, _) \
    X(Col, COLNAME, Text, 128, _)

// Uses the names of Oracle's dictionary views, with a width of 30 for both the table and the
// column.
#define KEL_ROW_LIST_MetaTabColsRowOracle(X) \
    X(Col, TABLE_NAME, Text, 30, _) \
    X(Col, COLUMN_NAME, Text, 30, _)

// Has the same member names as the Oracle row but a width of 128, so the two need separate types
// although code reading the members looks alike.
#define KEL_ROW_LIST_MetaTabColsRowSqlServer(X) \
    X(Col, TABLE_NAME, Text, 128, _) \
    X(Col, COLUMN_NAME, Text, 128, _)

// Teradata's catalogue writes these names in mixed case without an underscore, so code written for
// the Oracle or SQL Server members does not compile against this row.
#define KEL_ROW_LIST_MetaTabColsRowTeradata(X) \
    X(Col, TableName, Text, 30, _) \
    X(Col, ColumnName, Text, 30, _)

namespace Orvalin::Dao {

// The load and export column tables lack the join columns; the export column
// table has a pre-join source, the load column table has not.
inline constexpr ColumnReplacement kNoJoinColumns{{L"lc", L"ec"}, L"CAST(NULL AS CHAR)"};
// The first part lists the prefixes for which the expression replaces the column. With prefix lc,
// join_flag, key_type and pre_join_source are all selected as a typed NULL; with ec only the first
// two are, and pre_join_source is read from the table; with another prefix all three are read. The
// NULL keeps the column's place, so ind_1 after it stays at position 49.
inline constexpr ColumnReplacement kNoPreJoinSource{{L"lc"}, L"CAST(NULL AS CHAR)"};

// From here on each list becomes a type. A row type needs its line here and a matching bindings
// line in ObjectRows.cpp with the same list; the prefixed form goes with lists that have Pfx
// entries.
KEL_ROW(ObjObjectTableRow, KEL_ROW_LIST_ObjObjectTableRow)
KEL_ROW(TableAttributesTableRow, KEL_ROW_LIST_TableAttributesTableRow)
KEL_ROW(TableJoinsTableRow, KEL_ROW_LIST_TableJoinsTableRow)
KEL_ROW(JoinTabTableRow, KEL_ROW_LIST_JoinTabTableRow)
KEL_ROW(JoinColTableRow, KEL_ROW_LIST_JoinColTableRow)
KEL_ROW(JoinColTableSourceRow, KEL_ROW_LIST_JoinColTableSourceRow)
KEL_ROW(ColumnRelationshipTableRow, KEL_ROW_LIST_ColumnRelationshipTableRow)
KEL_ROW(HieHeaderTableRow, KEL_ROW_LIST_HieHeaderTableRow)
KEL_ROW(HieLinkTableRow, KEL_ROW_LIST_HieLinkTableRow)
KEL_ROW_DECLARED(ColumnRelationshipStageColJoinRow, KEL_ROW_LIST_ColumnRelationshipStageColJoinRow,
                 KEL_ROW_MEMBERS_ColumnRelationshipStageColJoinRow)
KEL_ROW(DataVaultRelationshipJoinRow, KEL_ROW_LIST_DataVaultRelationshipJoinRow)
KEL_ROW(StageColColumnRelationshipJoinRow, KEL_ROW_LIST_StageColColumnRelationshipJoinRow)
KEL_ROW(FindDeprecatedObjectUsageJoinRow, KEL_ROW_LIST_FindDeprecatedObjectUsageJoinRow)
KEL_ROW(ListObjectsAndProjectsJoinRow, KEL_ROW_LIST_ListObjectsAndProjectsJoinRow)
KEL_ROW(ShortNameJoinRow, KEL_ROW_LIST_ShortNameJoinRow)
KEL_ROW(MetaNamesTableRow, KEL_ROW_LIST_MetaNamesTableRow)
KEL_ROW(ObjTypeTableRow, KEL_ROW_LIST_ObjTypeTableRow)
KEL_ROW(ObjProMapTableRow, KEL_ROW_LIST_ObjProMapTableRow)
KEL_ROW(ObjProjectTableRow, KEL_ROW_LIST_ObjProjectTableRow)
KEL_ROW(ObjGroupTableRow, KEL_ROW_LIST_ObjGroupTableRow)
KEL_ROW(ObjectKeyTypeNameRow, KEL_ROW_LIST_ObjectKeyTypeNameRow)
KEL_ROW(ProjectMemberRow, KEL_ROW_LIST_ProjectMemberRow)
KEL_PREFIXED_ROW(ObjColumnsTableRow, KEL_ROW_LIST_ObjColumnsTableRow)
KEL_ROW(ObjCheckoutTableRow, KEL_ROW_LIST_ObjCheckoutTableRow)
KEL_ROW(ObjVersionsTableRow, KEL_ROW_LIST_ObjVersionsTableRow)
KEL_ROW(ProGroMapTableRow, KEL_ROW_LIST_ProGroMapTableRow)
KEL_PREFIXED_ROW(ObjIndexColTableRow, KEL_ROW_LIST_ObjIndexColTableRow)
KEL_ROW(TableAttributesVTableRow, KEL_ROW_LIST_TableAttributesVTableRow)

// Whether a project or a group is active: its active flag is the one letter
// Y, in either case; NULL, empty and longer texts are inactive.
bool IsActive(const ObjProjectTableRow& row);
// Looks only at the group's own flag. Nothing here connects a group with its projects, so an
// active project in an inactive group still counts as active and a caller who cares must test both
// rows.
bool IsActive(const ObjGroupTableRow& row);

// The artificial key columns of an object with the artificial sequence of its
// header table: the names come from the header table's prefix (number 0) and
// the column table's prefix (number 1).
struct ArtificialKeyJoinRow {
    // The count is written by hand and must equal the number of list entries, now col_name,
    // data_type and artificial_seq. GetColumnBindings passes it to the builder, so a fourth entry
    // means changing it to 4.
    KEL_ROW_LIST_ArtificialKeyJoinRow(KEL_ROW_MEMBER) static constexpr std::size_t ColumnCount = 3;
    // Both prefixes are wide strings, so the compiler does not notice if a caller exchanges them:
    // the header table's prefix goes first, the column table's second.
    static ColumnBindings GetColumnBindings(ArtificialKeyJoinRow& row, const std::wstring& headerPrefix,
                                            const std::wstring& columnPrefix);
};

// The list has a single entry, so a query read through this row must select one column.
KEL_ROW(SysColumnsTableRow, KEL_ROW_LIST_SysColumnsTableRow)

// One table name and one of its column names from the catalogue of the
// repository's database, in that catalogue's own names and widths.
KEL_ROW(MetaTabColsRowDb2, KEL_ROW_LIST_MetaTabColsRowDb2)
KEL_ROW(MetaTabColsRowOracle, KEL_ROW_LIST_MetaTabColsRowOracle)
KEL_ROW(MetaTabColsRowSqlServer, KEL_ROW_LIST_MetaTabColsRowSqlServer)
KEL_ROW(MetaTabColsRowTeradata, KEL_ROW_LIST_MetaTabColsRowTeradata)

}  // namespace Orvalin::Dao
