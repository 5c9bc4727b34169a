#pragma once
// Row types of view objects and their replications.
// Each list is the select-list order of its row type; see RowModel.h for the
// entry forms.
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_ViewTabTableRow(X) \
    X(Col, vt_obj_key, Int, 0, _) \
    X(Col, vt_table_name, Text, 64, _) \
    X(Col, vt_display_name, Text, 256, _) \
    X(Col, vt_short_name, Text, 22, _) \
    X(Col, vt_mnemonic, Text, 4, _) \
    X(Col, vt_schema, Text, 64, _) \
    X(Col, vt_description, Text, 4000, _) \
    X(Col, vt_active, Text, 1, _) \
    X(Col, vt_created, Stamp, 0, _) \
    X(Col, vt_updated, Stamp, 0, _) \
    X(Col, vt_tablespace, Text, 64, _) \
    X(Col, vt_initial_kb, Int, 0, _) \
    X(Col, vt_next_kb, Int, 0, _) \
    X(Col, vt_min_extents, Int, 0, _) \
    X(Col, vt_max_extents, Int, 0, _) \
    X(Col, vt_pct_increase, Int, 0, _) \
    X(Col, vt_build_key, Int, 0, _) \
    X(Col, vt_update_key, Int, 0, _) \
    X(Col, vt_author, Text, 64, _) \
    X(Col, vt_view_where, Text, 4000, _) \
    X(Col, vt_type_ind, Text, 1, _) \
    X(Col, vt_dbcreated_dt, Stamp, 0, _) \
    X(Col, vt_dbmodified_dt, Stamp, 0, _) \
    X(Col, vt_post_fix, Text, 4000, _) \
    X(Col, vt_get_key, Int, 0, _) \
    X(Col, vt_artificial_seq, Text, 64, _) \
    X(Col, vt_gen_spec, Text, 4000, _) \
    X(Col, vt_where, Text, 4000, _) \
    X(Col, vt_attributes, Text, 4000, _) \
    X(Col, vt_pct_free, Int, 0, _) \
    X(Col, vt_buffer_pool_ind, Text, 1, _) \
    X(Col, vt_doc_1, Text, 4000, _) \
    X(Col, vt_doc_2, Text, 4000, _) \
    X(Col, vt_doc_3, Text, 4000, _) \
    X(Col, vt_doc_4, Text, 4000, _) \
    X(Col, vt_doc_5, Text, 4000, _) \
    X(Col, vt_doc_6, Text, 4000, _) \
    X(Col, vt_doc_7, Text, 4000, _) \
    X(Col, vt_doc_8, Text, 4000, _) \
    X(Col, vt_doc_9, Text, 4000, _) \
    X(Col, vt_doc_10, Text, 4000, _) \
    X(Col, vt_doc_11, Text, 4000, _) \
    X(Col, vt_doc_12, Text, 4000, _) \
    X(Col, vt_doc_13, Text, 4000, _) \
    X(Col, vt_doc_14, Text, 4000, _) \
    X(Col, vt_doc_15, Text, 4000, _) \
    X(Col, vt_doc_16, Text, 4000, _) \
    X(Col, vt_primary_index_unique, Text, 1, _) \
    X(Col, vt_comments, Text, 256, _) \
    X(Col, vt_lock_mode, Text, 24, _) \
    X(Col, vt_indexspace, Text, 64, _)

#define KEL_ROW_LIST_ViewReplTableRow(X) \
    X(Col, vr_obj_key, Int, 0, _) \
    X(Col, vr_repl_key, Int, 0, _) \
    X(Col, vr_view_name, Text, 256, _) \
    X(Col, vr_target_key, Int, 0, _) \
    X(Col, vr_schema, Text, 64, _) \
    X(Col, vr_database, Text, 64, _) \
    X(Col, vr_description, Text, 4000, _) \
    X(Col, vr_active, Text, 1, _) \
    X(Col, vr_order, Int, 0, _) \
    X(Col, vr_created, Stamp, 0, _) \
    X(Col, vr_updated, Stamp, 0, _) \
    X(Col, vr_dbcreated_dt, Stamp, 0, _) \
    X(Col, vr_dbmodified_dt, Stamp, 0, _) \
    X(Col, vr_view_where, Text, 4000, _) \
    X(Col, vr_type_ind, Text, 1, _) \
    X(Col, vr_attributes, Text, 4000, _) \
    X(Col, vr_lock_mode, Text, 24, _)

namespace Orvalin::Dao {

KEL_ROW(ViewTabTableRow, KEL_ROW_LIST_ViewTabTableRow)
KEL_ROW(ViewReplTableRow, KEL_ROW_LIST_ViewReplTableRow)

}  // namespace Orvalin::Dao
