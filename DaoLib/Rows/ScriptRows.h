#pragma once
// Row types of procedures, scripts, script languages and templates.
// Each list is the select-list order of its row type; see RowModel.h for the
// entry forms.
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_ProHeaderTableRow(X) \
    X(Col, ph_obj_key, Int, 0, _) \
    X(Col, ph_name, Text, 64, _) \
    X(Col, ph_purpose, Text, 4000, _) \
    X(Col, ph_type, Text, 1, _) \
    X(Col, ph_user_key, Int, 0, _) \
    X(Col, ph_created, Stamp, 0, _) \
    X(Col, ph_updated, Stamp, 0, _) \
    X(Col, ph_compiled, Stamp, 0, _) \
    X(Col, ph_author, Text, 64, _) \
    X(Col, ph_status, Text, 64, _) \
    X(Col, ph_lock_ind, Text, 1, _) \
    X(Col, ph_vql_ind, Text, 1, _) \
    X(Col, ph_doc_1, Text, 4000, _) \
    X(Col, ph_doc_2, Text, 4000, _) \
    X(Col, ph_doc_3, Text, 4000, _) \
    X(Col, ph_checkout_by, Int, 0, _) \
    X(Col, ph_checkout_till, Stamp, 0, _) \
    X(Col, ph_checkout_reason, Text, 4000, _) \
    X(Col, ph_modified, Text, 1, _) \
    X(Col, ph_created_by, Text, 64, _) \
    X(Col, ph_last_modify_by, Text, 64, _) \
    X(Col, ph_modify_history, Text, 4000, _) \
    X(Col, ph_template_type, Text, 1, _) \
    X(Col, ph_template_key, Int, 0, _) \
    X(Col, ph_connect_key, Int, 0, _)

#define KEL_ROW_LIST_ProLineTableRow(X) \
    X(Col, pl_obj_key, Int, 0, _) \
    X(Col, pl_line_no, Int, 0, _) \
    X(Col, pl_line, Text, 4000, _)

#define KEL_ROW_LIST_ListScriptsContainingObjectJoinRow(X) \
    X(Col, oo_name, Text, 64, _) \
    X(Col, oo_obj_key, Int, 0, _) \
    X(Col, sh_updated, Text, 64, _)

#define KEL_ROW_LIST_GetScriptLineContainingObjectJoinRow(X) X(Col, sl_line, Text, 300, _)

// The header's script language key and the matched language's key are two
// result columns: each has its own member, so a NULL from the outer join can
// never overwrite the header's key, whatever order the driver fills them in.
#define KEL_ROW_LIST_ScriptWithScriptLanguageJoinRow(X) \
    X(Col, sh_obj_key, Int, 0, _) \
    X(Col, sh_name, Text, 64, _) \
    X(Col, sh_purpose, Text, 4000, _) \
    X(Col, sh_type, Text, 1, _) \
    X(Col, sh_user_key, Int, 0, _) \
    X(Col, sh_connect_key, Int, 0, _) \
    X(Col, sh_author, Text, 64, _) \
    X(Col, sh_status, Text, 64, _) \
    X(Col, sh_lock_ind, Text, 1, _) \
    X(Col, sh_template_type, Text, 1, _) \
    X(Col, sh_template_key, Int, 0, _) \
    X(Col, sh_script_language_key, Int, 0, _) \
    X(Col, sl_key, Int, 0, _) \
    X(Col, sl_name, Text, 64, _) \
    X(Col, sl_description, Text, 4000, _) \
    X(Col, sl_file_extension, Text, 64, _) \
    X(Col, sl_command, Text, 256, _)

// A host script language: a name, the extension of its files and the command
// that runs them.
#define KEL_ROW_LIST_ScriptLanguageTableRow(X) \
    X(Col, sl_key, Int, 0, _) \
    X(Col, sl_name, Text, 64, _) \
    X(Col, sl_description, Text, 4000, _) \
    X(Col, sl_file_extension, Text, 64, _) \
    X(Col, sl_command, Text, 256, _)

// A language with one script (type 3) or template (type 4) that uses it; the
// usage columns are NULL for a language that nothing uses.
#define KEL_ROW_LIST_ScriptLanguageUsageJoinRow(X) \
    KEL_ROW_LIST_ScriptLanguageTableRow(X) X(Col, usage_obj_key, Int, 0, _) X(Col, usage_obj_type, Int, 0, _) \
        X(Col, usage_obj_name, Text, 64, _)

#define KEL_ROW_LIST_ScrHeaderTableRow(X) \
    X(Col, sh_obj_key, Int, 0, _) \
    X(Col, sh_name, Text, 64, _) \
    X(Col, sh_purpose, Text, 4000, _) \
    X(Col, sh_type, Text, 1, _) \
    X(Col, sh_user_key, Int, 0, _) \
    X(Col, sh_connect_key, Int, 0, _) \
    X(Col, sh_created, Stamp, 0, _) \
    X(Col, sh_updated, Stamp, 0, _) \
    X(Col, sh_compiled, Stamp, 0, _) \
    X(Col, sh_author, Text, 64, _) \
    X(Col, sh_status, Text, 64, _) \
    X(Col, sh_doc_1, Text, 4000, _) \
    X(Col, sh_doc_2, Text, 4000, _) \
    X(Col, sh_doc_3, Text, 4000, _) \
    X(Col, sh_lock_ind, Text, 1, _) \
    X(Col, sh_checkout_by, Int, 0, _) \
    X(Col, sh_checkout_till, Stamp, 0, _) \
    X(Col, sh_checkout_reason, Text, 4000, _) \
    X(Col, sh_modified, Text, 1, _) \
    X(Col, sh_created_by, Text, 64, _) \
    X(Col, sh_last_modify_by, Text, 64, _) \
    X(Col, sh_modify_history, Text, 4000, _) \
    X(Col, sh_template_type, Text, 1, _) \
    X(Col, sh_template_key, Int, 0, _) \
    X(Col, sh_script_language_key, Int, 0, _)

#define KEL_ROW_LIST_ScrLineTableRow(X) \
    X(Col, sl_obj_key, Int, 0, _) \
    X(Col, sl_line_no, Int, 0, _) \
    X(Col, sl_line, Text, 4000, _)

#define KEL_ROW_LIST_TemHeaderTableRow(X) \
    X(Col, th_obj_key, Int, 0, _) \
    X(Col, th_name, Text, 64, _) \
    X(Col, th_purpose, Text, 4000, _) \
    X(Col, th_type, Text, 1, _) \
    X(Col, th_created, Stamp, 0, _) \
    X(Col, th_updated, Stamp, 0, _) \
    X(Col, th_author, Text, 64, _) \
    X(Col, th_user_key, Int, 0, _) \
    X(Col, th_status, Text, 64, _) \
    X(Col, th_script_language_key, Int, 0, _)

#define KEL_ROW_LIST_TemLineTableRow(X) \
    X(Col, tl_obj_key, Int, 0, _) \
    X(Col, tl_line_no, Int, 0, _) \
    X(Col, tl_line, Text, 4000, _)

namespace Orvalin::Dao {

KEL_ROW(ProHeaderTableRow, KEL_ROW_LIST_ProHeaderTableRow)
KEL_ROW(ProLineTableRow, KEL_ROW_LIST_ProLineTableRow)
KEL_ROW(ListScriptsContainingObjectJoinRow, KEL_ROW_LIST_ListScriptsContainingObjectJoinRow)
KEL_ROW(GetScriptLineContainingObjectJoinRow, KEL_ROW_LIST_GetScriptLineContainingObjectJoinRow)
KEL_ROW(ScriptWithScriptLanguageJoinRow, KEL_ROW_LIST_ScriptWithScriptLanguageJoinRow)
KEL_ROW(ScriptLanguageTableRow, KEL_ROW_LIST_ScriptLanguageTableRow)
KEL_ROW(ScriptLanguageUsageJoinRow, KEL_ROW_LIST_ScriptLanguageUsageJoinRow)
KEL_ROW(ScrHeaderTableRow, KEL_ROW_LIST_ScrHeaderTableRow)
KEL_ROW(ScrLineTableRow, KEL_ROW_LIST_ScrLineTableRow)
KEL_ROW(TemHeaderTableRow, KEL_ROW_LIST_TemHeaderTableRow)
KEL_ROW(TemLineTableRow, KEL_ROW_LIST_TemLineTableRow)

}  // namespace Orvalin::Dao
