#pragma once
// Row types of the attribute tables read as a whole: the runner settings row
// of vq_table_attributes, and the JSON attribute values of objects, of their
// columns and of their versions. Each list is the select-list order of its row
// type; see RowModel.h for the entry forms.
#include "DaoLib/Rows/RowModel.h"

// Twelve numbered slots, each a value and a text: the values first, then the
// texts, in both the select list and the insert's column list.
#define KEL_ROW_LIST_ScriptProcRunnerTableRow(X) \
    X(Arr, ta_val, Int, 0, 12) \
    X(Arr, ta_text, Text, 64, 12)

#define KEL_ROW_LIST_ObjectAttributesTableRow(X) \
    X(Col, oat_obj_key, Int, 0, _) \
    X(Col, oat_att_type, Text, 64, _) \
    X(Col, oat_att_values_json, Text, 40000, _)
#define KEL_ROW_MEMBERS_ObjectAttributesTableRow(X) \
    X(Col, oat_obj_key, Int, 0, _) \
    X(Col, oat_att_values_json, Text, 40000, _) \
    X(Col, oat_att_type, Text, 64, _)

#define KEL_ROW_LIST_ColumnAttributesTableRow(X) \
    X(Col, ca_obj_key, Int, 0, _) \
    X(Col, ca_col_key, Int, 0, _) \
    X(Col, ca_att_type, Text, 64, _) \
    X(Col, ca_att_values_json, Text, 40000, _)
#define KEL_ROW_MEMBERS_ColumnAttributesTableRow(X) \
    X(Col, ca_obj_key, Int, 0, _) \
    X(Col, ca_col_key, Int, 0, _) \
    X(Col, ca_att_values_json, Text, 40000, _) \
    X(Col, ca_att_type, Text, 64, _)

// The versioned copy reads at most 4000 characters of JSON: a longer value is
// refused when it is read, never cut.
#define KEL_ROW_LIST_ObjectAttributesVTableRow(X) \
    X(Col, oat_version_no, Int, 0, _) \
    X(Col, oat_obj_key, Int, 0, _) \
    X(Col, oat_att_type, Text, 64, _) \
    X(Col, oat_att_values_json, Text, 4000, _)

namespace Orvalin::Dao {

KEL_ROW(ScriptProcRunnerTableRow, KEL_ROW_LIST_ScriptProcRunnerTableRow)
KEL_ROW_DECLARED(ObjectAttributesTableRow, KEL_ROW_LIST_ObjectAttributesTableRow,
                 KEL_ROW_MEMBERS_ObjectAttributesTableRow)
KEL_ROW_DECLARED(ColumnAttributesTableRow, KEL_ROW_LIST_ColumnAttributesTableRow,
                 KEL_ROW_MEMBERS_ColumnAttributesTableRow)
KEL_ROW(ObjectAttributesVTableRow, KEL_ROW_LIST_ObjectAttributesVTableRow)

}  // namespace Orvalin::Dao
