/*
 * Declares the administrative row types as X-macro lists: each list applies a macro X to one entry
 * per column, and the KEL_ROW lines at the end pair every list with its row type. An entry gives
 * its form, column name, value type, text size (0 for Int and Stamp) and a last argument that only
 * the Arr and As forms fill. Two lists of optional columns are fragments, spliced into the
 * connection and target rows. A list is one logical line, so a // comment inside it would swallow
 * all the entries after it.
 */
#pragma once
// Row types of the repository settings, documentation, connections, targets,
// users, applications, parameters, extended properties and the audit log. Each
// list is the select-list order of its row type; see RowModel.h for the entry
// forms.
#include "DaoLib/Rows/RowModel.h"

// Two single columns come first, then six Arr entries that all end in the same 16, in the place
// where Col entries have the placeholder.
#define KEL_ROW_LIST_MetaDocTableRow(X) \
    X(Col, md_obj_type_key, Int, 0, _) \
    X(Col, md_active, Text, 1, _) \
    X(Arr, md_label, Text, 256, 16) \
    X(Arr, md_short, Text, 24, 16) \
    X(Arr, md_before, Text, 1, 16) \
    X(Arr, md_user, Text, 1, 16) \
    X(Arr, md_order, Int, 0, 16) \
    X(Arr, md_cascade, Text, 1, 16)

// Every column of a connection but its key and name: the insert and the update
// write those that were given a value (the optional columns of vq_dbc_connect,
// RepositoryColumnLists.h).
#define KEL_DBC_CONNECT_OPTIONAL_COLUMNS(X) \
    X(Col, dc_type, Text, 1, _) \
    X(Col, dc_method, Text, 64, _) \
    X(Col, dc_host_id, Text, 64, _) \
    X(Col, dc_dblink_id, Text, 1024, _) \
    X(Col, dc_database_id, Text, 1024, _) \
    X(Col, dc_odbc_source, Text, 64, _) \
    X(Col, dc_extract_userid, Text, 1024, _) \
    X(Col, dc_extract_pwd, Text, 1024, _) \
    X(Col, dc_admin_userid, Text, 1024, _) \
    X(Col, dc_admin_pwd, Text, 1024, _) \
    X(Col, dc_work_dir, Text, 256, _) \
    X(Col, dc_database_home, Text, 256, _) \
    X(Col, dc_pre_login_act, Text, 64, _) \
    X(Col, dc_login_prompt, Text, 64, _) \
    X(Col, dc_password_prompt, Text, 64, _) \
    X(Col, dc_post_login_act, Text, 64, _) \
    X(Col, dc_command_prompt, Text, 64, _) \
    X(Col, dc_telnet_attributes, Text, 4000, _) \
    X(Col, dc_attributes, Text, 4000, _) \
    X(Col, dc_connect_string, Text, 4000, _) \
    X(Col, dc_server, Text, 4000, _) \
    X(Col, dc_doc_1, Text, 4000, _) \
    X(Col, dc_doc_2, Text, 4000, _) \
    X(Col, dc_doc_3, Text, 4000, _) \
    X(Col, dc_doc_4, Text, 4000, _) \
    X(Col, dc_doc_5, Text, 4000, _) \
    X(Col, dc_doc_6, Text, 4000, _) \
    X(Col, dc_doc_7, Text, 4000, _) \
    X(Col, dc_doc_8, Text, 4000, _) \
    X(Col, dc_doc_9, Text, 4000, _) \
    X(Col, dc_doc_10, Text, 4000, _) \
    X(Col, dc_doc_11, Text, 4000, _) \
    X(Col, dc_doc_12, Text, 4000, _) \
    X(Col, dc_doc_13, Text, 4000, _) \
    X(Col, dc_doc_14, Text, 4000, _) \
    X(Col, dc_doc_15, Text, 4000, _) \
    X(Col, dc_doc_16, Text, 4000, _) \
    X(Col, dc_wizard_set_key, Int, 0, _) \
    X(Col, dc_db_type_ind, Int, 0, _) \
    X(Col, dc_authentication, Text, 4000, _)

// Puts the key and the name in front of the 40 optional columns, 42 in all, so dc_type is the
// third. X is handed on to the inner list, which therefore expands in the same way as the entries
// written here. A column added to the optional list changes this row as well as the insert and the
// update.
#define KEL_ROW_LIST_DbcConnectTableRow(X) \
    X(Col, dc_obj_key, Int, 0, _) \
    X(Col, dc_name, Text, 64, _) \
    KEL_DBC_CONNECT_OPTIONAL_COLUMNS(X)

// The first six entries are the default template's own. The names of the connection and the
// template follow under the prefixes dc_ and th_, so the keys alone do not fill this row: its
// query has to reach those two tables as well.
#define KEL_ROW_LIST_DbcDefaultTemplateTableRow(X) \
    X(Col, ddt_connect_key, Int, 0, _) \
    X(Col, ddt_table_type_key, Int, 0, _) \
    X(Col, ddt_template_key, Int, 0, _) \
    X(Col, ddt_operation_type, Text, 1, _) \
    X(Col, ddt_table_subtype, Text, 1, _) \
    X(Col, ddt_routine_type, Text, 1, _) \
    X(Col, dc_name, Text, 64, _) \
    X(Col, th_name, Text, 64, _)

// meta_version_template_delete stands last, the 22nd entry, apart from the ten other meta_version_
// columns. Moving it up beside meta_version_template_save would shift meta_version_index_delete,
// meta_icon_set, meta_flags and meta_wizard_set_key one place each in the select list.
#define KEL_ROW_LIST_MetaTableRow(X) \
    X(Col, meta_name, Text, 64, _) \
    X(Col, meta_type_code, Text, 1, _) \
    X(Col, meta_type_desc, Text, 40, _) \
    X(Col, meta_tables, Text, 64, _) \
    X(Col, meta_database, Text, 1024, _) \
    X(Col, meta_dss_schema, Text, 1024, _) \
    X(Col, meta_satellite_ind, Text, 1, _) \
    X(Col, meta_parent_schema, Text, 64, _) \
    X(Col, meta_version_table_delete, Text, 1, _) \
    X(Col, meta_version_table_create, Text, 1, _) \
    X(Col, meta_version_script_delete, Text, 1, _) \
    X(Col, meta_version_script_save, Text, 1, _) \
    X(Col, meta_version_proc_delete, Text, 1, _) \
    X(Col, meta_version_proc_compile, Text, 1, _) \
    X(Col, meta_version_connect_delete, Text, 1, _) \
    X(Col, meta_version_connect_save, Text, 1, _) \
    X(Col, meta_version_template_save, Text, 1, _) \
    X(Col, meta_version_index_delete, Text, 1, _) \
    X(Col, meta_icon_set, Int, 0, _) \
    X(Col, meta_flags, Text, 64, _) \
    X(Col, meta_wizard_set_key, Int, 0, _) \
    X(Col, meta_version_template_delete, Text, 1, _)

// One type column and three runs of twelve, 37 entries in all. Counted from 1, ma_text_n is entry
// 1 + n, ma_ind_n is 13 + n and ma_val_n is 25 + n, so ma_val_3 is the 28th. A thirteenth text
// would move every ind and val entry by one.
#define KEL_ROW_LIST_MetaAdminTableRow(X) \
    X(Col, ma_type, Text, 1, _) \
    X(Col, ma_text_1, Text, 4000, _) \
    X(Col, ma_text_2, Text, 4000, _) \
    X(Col, ma_text_3, Text, 4000, _) \
    X(Col, ma_text_4, Text, 4000, _) \
    X(Col, ma_text_5, Text, 4000, _) \
    X(Col, ma_text_6, Text, 4000, _) \
    X(Col, ma_text_7, Text, 4000, _) \
    X(Col, ma_text_8, Text, 4000, _) \
    X(Col, ma_text_9, Text, 4000, _) \
    X(Col, ma_text_10, Text, 4000, _) \
    X(Col, ma_text_11, Text, 4000, _) \
    X(Col, ma_text_12, Text, 4000, _) \
    X(Col, ma_ind_1, Text, 1, _) \
    X(Col, ma_ind_2, Text, 1, _) \
    X(Col, ma_ind_3, Text, 1, _) \
    X(Col, ma_ind_4, Text, 1, _) \
    X(Col, ma_ind_5, Text, 1, _) \
    X(Col, ma_ind_6, Text, 1, _) \
    X(Col, ma_ind_7, Text, 1, _) \
    X(Col, ma_ind_8, Text, 1, _) \
    X(Col, ma_ind_9, Text, 1, _) \
    X(Col, ma_ind_10, Text, 1, _) \
    X(Col, ma_ind_11, Text, 1, _) \
    X(Col, ma_ind_12, Text, 1, _) \
    X(Col, ma_val_1, Int, 0, _) \
    X(Col, ma_val_2, Int, 0, _) \
    X(Col, ma_val_3, Int, 0, _) \
    X(Col, ma_val_4, Int, 0, _) \
    X(Col, ma_val_5, Int, 0, _) \
    X(Col, ma_val_6, Int, 0, _) \
    X(Col, ma_val_7, Int, 0, _) \
    X(Col, ma_val_8, Int, 0, _) \
    X(Col, ma_val_9, Int, 0, _) \
    X(Col, ma_val_10, Int, 0, _) \
    X(Col, ma_val_11, Int, 0, _) \
    X(Col, ma_val_12, Int, 0, _)

// mt_version is an Int, unlike ua_version and ap_version below, which are Text; the three cannot
// be compared without a conversion.
#define KEL_ROW_LIST_MetaTablesTableRow(X) \
    X(Col, mt_name, Text, 64, _) \
    X(Col, mt_schema, Text, 64, _) \
    X(Col, mt_table, Text, 64, _) \
    X(Col, mt_version, Int, 0, _)

// ua_initials holds far less than ua_name, 4 against 64, so a name cannot stand in for missing
// initials without being cut.
#define KEL_ROW_LIST_UserAdmTableRow(X) \
    X(Col, ua_user_key, Int, 0, _) \
    X(Col, ua_name, Text, 64, _) \
    X(Col, ua_initials, Text, 4, _) \
    X(Col, ua_settings, Text, 256, _) \
    X(Col, ua_version, Text, 64, _) \
    X(Col, ua_last_login, Stamp, 0, _)

// ap_delete_count comes last, after ap_user_key and away from the other five counts, which are
// entries 8 to 12. Code that goes by position has to take the sixth count from entry 14, not 13,
// and as both are Int a slip gives a wrong number and no type error.
#define KEL_ROW_LIST_AppTableRow(X) \
    X(Col, ap_app_key, Int, 0, _) \
    X(Col, ap_identifier, Text, 12, _) \
    X(Col, ap_version, Text, 12, _) \
    X(Col, ap_name, Text, 256, _) \
    X(Col, ap_description, Text, 4000, _) \
    X(Col, ap_status, Text, 256, _) \
    X(Col, ap_installed, Stamp, 0, _) \
    X(Col, ap_add_count, Int, 0, _) \
    X(Col, ap_replace_count, Int, 0, _) \
    X(Col, ap_create_count, Int, 0, _) \
    X(Col, ap_alter_count, Int, 0, _) \
    X(Col, ap_compile_count, Int, 0, _) \
    X(Col, ap_user_key, Int, 0, _) \
    X(Col, ap_delete_count, Int, 0, _)

// One object of an installed application.
#define KEL_ROW_LIST_ApplicationObjectTableRow(X) \
    X(Col, ao_app_key, Int, 0, _) \
    X(Col, ao_object, Text, 64, _) \
    X(Col, ao_action, Text, 64, _)

// The key has room for 512 characters, eight times the 64 of most names in these lists, and
// dta_part_number is a number of its own beside it rather than a part of the key's text.
#define KEL_ROW_LIST_DatabaseTypeAttributesTableRow(X) \
    X(Col, dta_key, Text, 512, _) \
    X(Col, dta_part_number, Int, 0, _) \
    X(Col, dta_db_type, Int, 0, _) \
    X(Col, dta_value, Text, 4000, _)

// The same four entries open AllExtendedPropertyScopesJoinRow, written out there again rather than
// shared, so a change of a column or its size has to be made in both lists.
#define KEL_ROW_LIST_ExtPropScopeTableRow(X) \
    X(Col, eps_id, Int, 0, _) \
    X(Col, eps_con_type, Text, 1, _) \
    X(Col, eps_obj_type, Int, 0, _) \
    X(Col, eps_db_type, Int, 0, _)

// ExtPropValueJoinRow repeats all of these entries but epd_order, so a changed size has to be
// carried over to it.
#define KEL_ROW_LIST_ExtPropDefTableRow(X) \
    X(Col, epd_key, Int, 0, _) \
    X(Col, epd_variable_name, Text, 64, _) \
    X(Col, epd_display_name, Text, 64, _) \
    X(Col, epd_desc, Text, 4000, _) \
    X(Col, epd_mask, Text, 1, _) \
    X(Col, epd_order, Int, 0, _)

// Holds two keys and nothing else: a definition with three scopes takes three rows with the same
// epds_def_key.
#define KEL_ROW_LIST_ExtPropDefScopeTableRow(X) \
    X(Col, epds_def_key, Int, 0, _) \
    X(Col, epds_scope_id, Int, 0, _)

// A value is placed by two keys, its definition and its object, so neither key alone picks out one
// row.
#define KEL_ROW_LIST_ExtPropValueTableRow(X) \
    X(Col, epv_def_key, Int, 0, _) \
    X(Col, epv_obj_key, Int, 0, _) \
    X(Col, epv_value, Text, 4000, _)

// Mixes the columns of a definition, a value and an object. epv_value stands between epd_desc and
// epd_mask, so the epd_ entries do not run on as they do in ExtPropDefTableRow, and code that goes
// by position cannot be shared between the two.
#define KEL_ROW_LIST_ExtPropValueJoinRow(X) \
    X(Col, epd_key, Int, 0, _) \
    X(Col, epd_variable_name, Text, 64, _) \
    X(Col, epd_display_name, Text, 64, _) \
    X(Col, epd_desc, Text, 4000, _) \
    X(Col, epv_value, Text, 4000, _) \
    X(Col, epd_mask, Text, 1, _) \
    X(Col, oo_name, Text, 64, _)

// Keeps eps_id and epds_scope_id side by side in one row, the scope's own key and the one a
// definition's link carries, so a reader can tell which of them a value came from.
#define KEL_ROW_LIST_AllExtendedPropertyScopesJoinRow(X) \
    X(Col, eps_id, Int, 0, _) \
    X(Col, eps_con_type, Text, 1, _) \
    X(Col, eps_obj_type, Int, 0, _) \
    X(Col, eps_db_type, Int, 0, _) \
    X(Col, epds_scope_id, Int, 0, _)

// Takes seven of the connection's columns and leaves out those for user ids and passwords, so this
// row cannot be used to log in. The set's key comes from the mws_ columns, not from
// dc_wizard_set_key.
#define KEL_ROW_LIST_DataTypeMappingByConnectionJoinRow(X) \
    X(Col, dc_obj_key, Int, 0, _) \
    X(Col, dc_name, Text, 64, _) \
    X(Col, dc_type, Text, 1, _) \
    X(Col, dc_method, Text, 64, _) \
    X(Col, dc_database_id, Text, 1024, _) \
    X(Col, dc_attributes, Text, 4000, _) \
    X(Col, dc_db_type_ind, Int, 0, _) \
    X(Col, mws_wizard_set_key, Int, 0, _) \
    X(Col, mws_name, Text, 64, _) \
    X(Col, mws_description, Text, 4000, _)

// The single entry fits on the #define line; a second one needs a backslash at the end of this
// line.
#define KEL_ROW_LIST_OrphanExtPropDefScopesJoinRow(X) X(Col, eps_id, Int, 0, _)

// The last two entries use the As form because obj.oo_type_key has a dot and cannot be a C++ name:
// the fourth argument position gives the size, and the quoted text the SQL expression. A query
// that fills this row has to use obj as the alias of the table with the oo_ columns.
#define KEL_ROW_LIST_ListDefinedExtendedPropertiesJoinRow(X) \
    X(Col, epd_variable_name, Text, 64, _) \
    X(Col, epd_display_name, Text, 64, _) \
    X(As, obj_oo_type_key, Int, 0, "obj.oo_type_key") \
    X(As, obj_oo_name, Text, 64, "obj.oo_name")

// The template side gives only the key of a user; ua_name supplies the readable name, with the
// same size of 64 as in UserAdmTableRow.
#define KEL_ROW_LIST_IsTemplateLockedForEditJoinRow(X) \
    X(Col, th_user_key, Int, 0, _) \
    X(Col, ua_name, Text, 64, _)

// This row and the next have the same shape, two Int entries ending in dc_db_type_ind, but the
// first is a target's key here and a connection's key there. The compiler does not notice when one
// key is passed for the other.
#define KEL_ROW_LIST_GetExternalTargetsJoinRow(X) \
    X(Col, dt_target_key, Int, 0, _) \
    X(Col, dc_db_type_ind, Int, 0, _)

#define KEL_ROW_LIST_GetConnectionDbTypeFromTargetKeyJoinRow(X) \
    X(Col, dc_obj_key, Int, 0, _) \
    X(Col, dc_db_type_ind, Int, 0, _)

// A MAC address written as six pairs of hexadecimal digits with separators takes 17 characters,
// which fits the 24 of ul_mac_address.
#define KEL_ROW_LIST_UserLoginTableRow(X) \
    X(Col, ul_login_key, Int, 0, _) \
    X(Col, ul_user_key, Int, 0, _) \
    X(Col, ul_login_ts, Stamp, 0, _) \
    X(Col, ul_db_user, Text, 64, _) \
    X(Col, ul_os_user, Text, 64, _) \
    X(Col, ul_host_name, Text, 64, _) \
    X(Col, ul_mac_address, Text, 24, _)

// Every column of a target but its key, name and connection key: the optional
// columns of vq_dbc_target (RepositoryColumnLists.h).
#define KEL_DBC_TARGET_OPTIONAL_COLUMNS(X) \
    X(Col, dt_database, Text, 1024, _) \
    X(Col, dt_schema, Text, 1024, _) \
    X(Col, dt_work_url, Text, 1024, _) \
    X(Col, dt_work_dir, Text, 1024, _) \
    X(Col, dt_tgt_attributes, Text, 4000, _)

// Three fixed columns and five optional ones, eight in all. A new optional column belongs in the
// shared list, where it reaches this row too; written here directly, it would be missing for the
// other users of that list.
#define KEL_ROW_LIST_DbcTargetTableRow(X) \
    X(Col, dt_target_key, Int, 0, _) \
    X(Col, dt_name, Text, 64, _) \
    X(Col, dt_connect_key, Int, 0, _) \
    KEL_DBC_TARGET_OPTIONAL_COLUMNS(X)

// dss_parameter_name has room for 256 characters, where connection, target and user names have 64,
// so a buffer or check sized for those is too short for a parameter.
#define KEL_ROW_LIST_DssParameterTableRow(X) \
    X(Col, dss_parameter_name, Text, 256, _) \
    X(Col, dss_parameter_value, Text, 4000, _) \
    X(Col, dss_parameter_comments, Text, 256, _) \
    X(Col, dss_parameter_type, Text, 1, _)

// The three counts at the end are all Int, as are the result code and both keys. Exchanging two of
// them in the list or in a query raises no type error and only shows as wrong figures in the log.
#define KEL_ROW_LIST_KelCliAuditLogTableRow(X) \
    X(Col, kaal_key, Int, 0, _) \
    X(Col, kaal_parent_key, Int, 0, _) \
    X(Col, kaal_name, Text, 100, _) \
    X(Col, kaal_description, Text, 4000, _) \
    X(Col, kaal_time_started, Stamp, 0, _) \
    X(Col, kaal_time_finished, Stamp, 0, _) \
    X(Col, kaal_result_code, Int, 0, _) \
    X(Col, kaal_result_message, Text, 4000, _) \
    X(Col, kaal_num_inserted, Int, 0, _) \
    X(Col, kaal_num_updated, Int, 0, _) \
    X(Col, kaal_num_deleted, Int, 0, _)

// A named UI configuration; the JSON row adds the configuration itself.
#define KEL_ROW_LIST_UIConfigurationsTableRow(X) \
    X(Col, uc_key, Int, 0, _) \
    X(Col, uc_name, Text, 64, _) \
    X(Col, uc_type, Text, 64, _) \
    X(Col, uc_description, Text, 256, _)

// Expands the four entries of the plain row and adds the configuration as the fifth, so the first
// four positions agree in both. A column added to the plain list lands before uc_config_json here.
// Its size of 40000 is ten times the largest text elsewhere in these lists, which is a reason to
// read the plain row when the configuration is not needed.
#define KEL_ROW_LIST_UIConfigurationsJsonTableRow(X) \
    KEL_ROW_LIST_UIConfigurationsTableRow(X) X(Col, uc_config_json, Text, 40000, _)

namespace Orvalin::Dao {

// Each line names a list without parentheses, so the preprocessor passes the macro's name on and
// KEL_ROW can apply it. The two optional-column lists have no line because they are parts of rows.
// A new list needs its own line here, and a type paired with another type's list would still
// compile but have the wrong columns.
KEL_ROW(MetaDocTableRow, KEL_ROW_LIST_MetaDocTableRow)
KEL_ROW(DbcConnectTableRow, KEL_ROW_LIST_DbcConnectTableRow)
KEL_ROW(DbcDefaultTemplateTableRow, KEL_ROW_LIST_DbcDefaultTemplateTableRow)
KEL_ROW(MetaTableRow, KEL_ROW_LIST_MetaTableRow)
KEL_ROW(MetaAdminTableRow, KEL_ROW_LIST_MetaAdminTableRow)
KEL_ROW(MetaTablesTableRow, KEL_ROW_LIST_MetaTablesTableRow)
KEL_ROW(UserAdmTableRow, KEL_ROW_LIST_UserAdmTableRow)
KEL_ROW(AppTableRow, KEL_ROW_LIST_AppTableRow)
KEL_ROW(ApplicationObjectTableRow, KEL_ROW_LIST_ApplicationObjectTableRow)
KEL_ROW(DatabaseTypeAttributesTableRow, KEL_ROW_LIST_DatabaseTypeAttributesTableRow)
KEL_ROW(ExtPropScopeTableRow, KEL_ROW_LIST_ExtPropScopeTableRow)
KEL_ROW(ExtPropDefTableRow, KEL_ROW_LIST_ExtPropDefTableRow)
KEL_ROW(ExtPropDefScopeTableRow, KEL_ROW_LIST_ExtPropDefScopeTableRow)
KEL_ROW(ExtPropValueTableRow, KEL_ROW_LIST_ExtPropValueTableRow)
KEL_ROW(ExtPropValueJoinRow, KEL_ROW_LIST_ExtPropValueJoinRow)
KEL_ROW(AllExtendedPropertyScopesJoinRow, KEL_ROW_LIST_AllExtendedPropertyScopesJoinRow)
KEL_ROW(DataTypeMappingByConnectionJoinRow, KEL_ROW_LIST_DataTypeMappingByConnectionJoinRow)
KEL_ROW(OrphanExtPropDefScopesJoinRow, KEL_ROW_LIST_OrphanExtPropDefScopesJoinRow)
KEL_ROW(ListDefinedExtendedPropertiesJoinRow, KEL_ROW_LIST_ListDefinedExtendedPropertiesJoinRow)
KEL_ROW(IsTemplateLockedForEditJoinRow, KEL_ROW_LIST_IsTemplateLockedForEditJoinRow)
KEL_ROW(GetExternalTargetsJoinRow, KEL_ROW_LIST_GetExternalTargetsJoinRow)
KEL_ROW(GetConnectionDbTypeFromTargetKeyJoinRow, KEL_ROW_LIST_GetConnectionDbTypeFromTargetKeyJoinRow)
KEL_ROW(UserLoginTableRow, KEL_ROW_LIST_UserLoginTableRow)
KEL_ROW(DbcTargetTableRow, KEL_ROW_LIST_DbcTargetTableRow)
KEL_ROW(DssParameterTableRow, KEL_ROW_LIST_DssParameterTableRow)
KEL_ROW(KelCliAuditLogTableRow, KEL_ROW_LIST_KelCliAuditLogTableRow)
KEL_ROW(UIConfigurationsTableRow, KEL_ROW_LIST_UIConfigurationsTableRow)
KEL_ROW(UIConfigurationsJsonTableRow, KEL_ROW_LIST_UIConfigurationsJsonTableRow)

}  // namespace Orvalin::Dao
