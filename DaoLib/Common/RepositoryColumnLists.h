#pragma once
// The constant column lists of the repository: the optional columns of four
// tables, the source-mapping header table name and the column metadata tables
// with the object types whose columns they hold. Built once before the first
// command runs; read-only afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/OptionalColumn.h"

namespace Orvalin::Dao {

// One optional member per optional column, named after the column. The
// data-access interfaces take these as their OptionalColumns structs.
// clang-format off
#define KEL_DBC_CONNECT_OPTIONAL_COLUMNS(TEXT, INT) \
    TEXT(dc_type) \
    TEXT(dc_method) \
    TEXT(dc_host_id) \
    TEXT(dc_dblink_id) \
    TEXT(dc_database_id) \
    TEXT(dc_odbc_source) \
    TEXT(dc_extract_userid) \
    TEXT(dc_extract_pwd) \
    TEXT(dc_admin_userid) \
    TEXT(dc_admin_pwd) \
    TEXT(dc_work_dir) \
    TEXT(dc_database_home) \
    TEXT(dc_pre_login_act) \
    TEXT(dc_login_prompt) \
    TEXT(dc_password_prompt) \
    TEXT(dc_post_login_act) \
    TEXT(dc_command_prompt) \
    TEXT(dc_telnet_attributes) \
    TEXT(dc_attributes) \
    TEXT(dc_connect_string) \
    TEXT(dc_server) \
    TEXT(dc_doc_1) \
    TEXT(dc_doc_2) \
    TEXT(dc_doc_3) \
    TEXT(dc_doc_4) \
    TEXT(dc_doc_5) \
    TEXT(dc_doc_6) \
    TEXT(dc_doc_7) \
    TEXT(dc_doc_8) \
    TEXT(dc_doc_9) \
    TEXT(dc_doc_10) \
    TEXT(dc_doc_11) \
    TEXT(dc_doc_12) \
    TEXT(dc_doc_13) \
    TEXT(dc_doc_14) \
    TEXT(dc_doc_15) \
    TEXT(dc_doc_16) \
    INT(dc_wizard_set_key) \
    INT(dc_db_type_ind) \
    TEXT(dc_authentication)
// clang-format on

// clang-format off
#define KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS(TEXT, INT) \
    TEXT(ta_text_1) \
    TEXT(ta_text_2) \
    TEXT(ta_text_3) \
    TEXT(ta_text_4) \
    TEXT(ta_text_5) \
    TEXT(ta_text_6) \
    TEXT(ta_text_7) \
    TEXT(ta_text_8) \
    TEXT(ta_text_9) \
    TEXT(ta_text_10) \
    TEXT(ta_text_11) \
    TEXT(ta_text_12) \
    TEXT(ta_ind_1) \
    TEXT(ta_ind_2) \
    TEXT(ta_ind_3) \
    TEXT(ta_ind_4) \
    TEXT(ta_ind_5) \
    TEXT(ta_ind_6) \
    TEXT(ta_ind_7) \
    TEXT(ta_ind_8) \
    TEXT(ta_ind_9) \
    TEXT(ta_ind_10) \
    TEXT(ta_ind_11) \
    TEXT(ta_ind_12) \
    INT(ta_val_1) \
    INT(ta_val_2) \
    INT(ta_val_3) \
    INT(ta_val_4) \
    INT(ta_val_5) \
    INT(ta_val_6) \
    INT(ta_val_7) \
    INT(ta_val_8) \
    INT(ta_val_9) \
    INT(ta_val_10) \
    INT(ta_val_11) \
    INT(ta_val_12)
// clang-format on

// ot_storage_otions is spelled as the repository column is named.
// clang-format off
#define KEL_OBJ_TYPE_OPTIONAL_COLUMNS(TEXT, INT) \
    TEXT(ot_short_code) \
    TEXT(ot_description) \
    TEXT(ot_class) \
    TEXT(ot_pre_fix) \
    TEXT(ot_post_fix) \
    TEXT(ot_tablespace) \
    TEXT(ot_index_tablespace) \
    INT(ot_like_obj) \
    INT(ot_sub_type) \
    INT(ot_position) \
    TEXT(ot_end_user_visible) \
    TEXT(ot_flags) \
    TEXT(ot_index_options) \
    TEXT(ot_storage_otions) \
    TEXT(ot_options)
// clang-format on

// clang-format off
#define KEL_DBC_TARGET_OPTIONAL_COLUMNS(TEXT, INT) \
    TEXT(dt_database) \
    TEXT(dt_schema) \
    TEXT(dt_work_url) \
    TEXT(dt_work_dir) \
    TEXT(dt_tgt_attributes)
// clang-format on

#define KEL_OPTIONAL_TEXT_MEMBER(name) std::optional<std::wstring> name;
#define KEL_OPTIONAL_INT_MEMBER(name) std::optional<std::int32_t> name;

struct DbcConnectOptionalColumnValues {
    KEL_DBC_CONNECT_OPTIONAL_COLUMNS(KEL_OPTIONAL_TEXT_MEMBER, KEL_OPTIONAL_INT_MEMBER)
};
struct TableAttributesOptionalColumnValues {
    KEL_TABLE_ATTRIBUTES_OPTIONAL_COLUMNS(KEL_OPTIONAL_TEXT_MEMBER, KEL_OPTIONAL_INT_MEMBER)
};
struct ObjTypeOptionalColumnValues {
    KEL_OBJ_TYPE_OPTIONAL_COLUMNS(KEL_OPTIONAL_TEXT_MEMBER, KEL_OPTIONAL_INT_MEMBER)
};
struct DbcTargetOptionalColumnValues {
    KEL_DBC_TARGET_OPTIONAL_COLUMNS(KEL_OPTIONAL_TEXT_MEMBER, KEL_OPTIONAL_INT_MEMBER)
};

#undef KEL_OPTIONAL_TEXT_MEMBER
#undef KEL_OPTIONAL_INT_MEMBER

extern const OptionalColumnList<DbcConnectOptionalColumnValues> DbcConnectOptionalColumns;
extern const OptionalColumnList<TableAttributesOptionalColumnValues> TableAttributesOptionalColumns;
extern const OptionalColumnList<ObjTypeOptionalColumnValues> ObjTypeOptionalColumns;
extern const OptionalColumnList<DbcTargetOptionalColumnValues> DbcTargetOptionalColumns;

extern const std::wstring SourceMappingTabTableName;

// Upper-case column metadata table name -> object type keys whose columns it holds.
extern const std::map<std::wstring, std::vector<std::int32_t>> ColumnTableObjectTypes;

}  // namespace Orvalin::Dao
