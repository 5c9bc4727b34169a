#pragma once
// Row types of the scheduler work tables: jobs, tasks, runs, threads,
// dependencies, monitoring and logs. Each list is the select-list order of its
// row type; see RowModel.h for the entry forms.
#include "DaoLib/Rows/RowModel.h"

#define KEL_ROW_LIST_WrkAuditLogTableRow(X) \
    X(Col, wa_time_stamp, Stamp, 0, _) \
    X(Col, wa_sequence, Int, 0, _) \
    X(Col, wa_job, Text, 64, _) \
    X(Col, wa_task, Text, 64, _) \
    X(Col, wa_status, Text, 1, _) \
    X(Col, wa_message, Text, 1024, _) \
    X(Col, wa_db_msg_code, Text, 10, _) \
    X(Col, wa_db_msg_desc, Text, 1024, _) \
    X(Col, wa_task_key, Int, 0, _) \
    X(Col, wa_job_key, Int, 0, _) \
    X(Col, wa_row_number, Int, 0, _)

#define KEL_ROW_LIST_WrkDependencyTableRow(X) \
    X(Col, wdp_job_key, Int, 0, _) \
    X(Col, wdp_parent_task_key, Int, 0, _) \
    X(Col, wdp_child_task_key, Int, 0, _)

#define KEL_ROW_LIST_WrkJobDependencyTableRow(X) \
    X(Col, wjd_sequence, Int, 0, _) \
    X(Col, wjd_parent_job_name, Text, 64, _) \
    X(Col, wjd_child_job_name, Text, 64, _) \
    X(Col, wjd_first_check_lag, Int, 0, _) \
    X(Col, wjd_wait_interval, Int, 0, _) \
    X(Col, wjd_require_parent, Text, 1, _)

#define KEL_ROW_LIST_WrkErrorLogTableRow(X) \
    X(Col, wd_time_stamp, Stamp, 0, _) \
    X(Col, wd_sequence, Int, 0, _) \
    X(Col, wd_job, Text, 64, _) \
    X(Col, wd_task, Text, 64, _) \
    X(Col, wd_status, Text, 1, _) \
    X(Col, wd_message, Text, 1024, _) \
    X(Col, wd_msg_type_code, Text, 10, _) \
    X(Col, wd_db_msg_code, Text, 10, _) \
    X(Col, wd_db_msg_desc, Text, 1024, _) \
    X(Col, wd_severity, Text, 1, _) \
    X(Col, wd_action, Text, 256, _) \
    X(Col, wd_task_key, Int, 0, _) \
    X(Col, wd_job_key, Int, 0, _) \
    X(Col, wd_row_number, Int, 0, _)

#define KEL_ROW_LIST_WrkJobCtrlTableRow(X) \
    X(Col, wjc_job_key, Int, 0, _) \
    X(Col, wjc_name, Text, 64, _) \
    X(Col, wjc_description, Text, 256, _) \
    X(Col, wjc_sequence, Int, 0, _) \
    X(Col, wjc_group_key, Int, 0, _) \
    X(Col, wjc_project_key, Int, 0, _) \
    X(Col, wjc_status, Text, 1, _) \
    X(Col, wjc_last_status, Text, 1, _) \
    X(Col, wjc_type, Text, 1, _) \
    X(Col, wjc_submitted, Stamp, 0, _) \
    X(Col, wjc_first_schedule, Stamp, 0, _) \
    X(Col, wjc_start_hour, Int, 0, _) \
    X(Col, wjc_start_minute, Int, 0, _) \
    X(Col, wjc_start_day, Int, 0, _) \
    X(Col, wjc_user_key, Int, 0, _) \
    X(Col, wjc_start_after, Stamp, 0, _) \
    X(Col, wjc_started, Stamp, 0, _) \
    X(Col, wjc_completed, Stamp, 0, _) \
    X(Col, wjc_max_elapsed, Int, 0, _) \
    X(Col, wjc_task_elapsed, Int, 0, _) \
    X(Col, wjc_avg_elapsed, Int, 0, _) \
    X(Col, wjc_avg_count, Int, 0, _) \
    X(Col, wjc_publish_okay, Text, 256, _) \
    X(Col, wjc_publish_fail, Text, 256, _) \
    X(Col, wjc_task_fatal, Int, 0, _) \
    X(Col, wjc_task_error, Int, 0, _) \
    X(Col, wjc_task_warning, Int, 0, _) \
    X(Col, wjc_task_info, Int, 0, _) \
    X(Col, wjc_task_okay, Int, 0, _) \
    X(Col, wjc_chkp_count, Int, 0, _) \
    X(Col, wjc_max_threads, Int, 0, _) \
    X(Col, wjc_priority, Int, 0, _) \
    X(Col, wjc_publish_flag, Text, 1, _) \
    X(Col, wjc_scheduler, Text, 8, _) \
    X(Col, wjc_cust_sa_hh, Int, 0, _) \
    X(Col, wjc_cust_sa_mm, Int, 0, _) \
    X(Col, wjc_cust_sb_hh, Int, 0, _) \
    X(Col, wjc_cust_sb_mm, Int, 0, _) \
    X(Col, wjc_cust_min, Int, 0, _) \
    X(Col, wjc_cust_days, Int, 0, _) \
    X(Col, wjc_warn_act_ind, Text, 1, _) \
    X(Col, wjc_publish_warn, Text, 256, _) \
    X(Col, wjc_run_userid, Text, 64, _) \
    X(Col, wjc_run_pwd, Text, 24, _) \
    X(Col, wjc_doc_1, Text, 4000, _) \
    X(Col, wjc_doc_2, Text, 4000, _) \
    X(Col, wjc_doc_3, Text, 4000, _) \
    X(Col, wjc_doc_4, Text, 4000, _) \
    X(Col, wjc_doc_5, Text, 4000, _) \
    X(Col, wjc_doc_6, Text, 4000, _) \
    X(Col, wjc_doc_7, Text, 4000, _) \
    X(Col, wjc_doc_8, Text, 4000, _) \
    X(Col, wjc_doc_9, Text, 4000, _) \
    X(Col, wjc_doc_10, Text, 4000, _) \
    X(Col, wjc_doc_11, Text, 4000, _) \
    X(Col, wjc_doc_12, Text, 4000, _) \
    X(Col, wjc_doc_13, Text, 4000, _) \
    X(Col, wjc_doc_14, Text, 4000, _) \
    X(Col, wjc_doc_15, Text, 4000, _) \
    X(Col, wjc_doc_16, Text, 4000, _) \
    X(Col, wjc_attribute1, Text, 4000, _) \
    X(Col, wjc_attribute2, Text, 4000, _) \
    X(Col, wjc_attribute3, Text, 4000, _) \
    X(Col, wjc_attribute4, Text, 4000, _) \
    X(Col, wjc_attribute5, Text, 4000, _) \
    X(Col, wjc_attribute6, Text, 4000, _) \
    X(Col, wjc_attribute7, Text, 4000, _) \
    X(Col, wjc_attribute8, Text, 4000, _) \
    X(Col, wjc_idle_thread_wait, Int, 0, _)

#define KEL_ROW_LIST_WrkTaskCtrlTableRow(X) \
    X(Col, wtc_task_key, Int, 0, _) \
    X(Col, wtc_job_key, Int, 0, _) \
    X(Col, wtc_obj_key, Int, 0, _) \
    X(Col, wtc_name, Text, 64, _) \
    X(Col, wtc_type, Text, 1, _) \
    X(Col, wtc_sequence, Int, 0, _) \
    X(Col, wtc_obj_type, Int, 0, _) \
    X(Col, wtc_action_type, Int, 0, _) \
    X(Col, wtc_order, Int, 0, _) \
    X(Col, wtc_order_a, Int, 0, _) \
    X(Col, wtc_order_b, Int, 0, _) \
    X(Col, wtc_order_c, Int, 0, _) \
    X(Col, wtc_run_status, Text, 1, _) \
    X(Col, wtc_audit_status, Text, 1, _) \
    X(Col, wtc_started, Stamp, 0, _) \
    X(Col, wtc_completed, Stamp, 0, _) \
    X(Col, wtc_avg_elapsed, Int, 0, _) \
    X(Col, wtc_avg_count, Int, 0, _) \
    X(Col, wtc_task_fatal, Int, 0, _) \
    X(Col, wtc_task_error, Int, 0, _) \
    X(Col, wtc_task_warning, Int, 0, _) \
    X(Col, wtc_task_info, Int, 0, _) \
    X(Col, wtc_task_okay, Int, 0, _) \
    X(Col, wtc_chkp_number, Int, 0, _) \
    X(Col, wtc_abort_level, Int, 0, _) \
    X(Col, wtc_action_ind, Text, 1, _)

#define KEL_ROW_LIST_WrkMonJobTableRow(X) \
    X(Col, wmj_job_key, Int, 0, _) \
    X(Col, wmj_job_name, Text, 64, _) \
    X(Col, wmj_mon, Text, 1, _) \
    X(Col, wmj_tue, Text, 1, _) \
    X(Col, wmj_wed, Text, 1, _) \
    X(Col, wmj_thu, Text, 1, _) \
    X(Col, wmj_fri, Text, 1, _) \
    X(Col, wmj_sat, Text, 1, _) \
    X(Col, wmj_sun, Text, 1, _) \
    X(Col, wmj_first_day, Text, 1, _) \
    X(Col, wmj_last_day, Text, 1, _) \
    X(Col, wmj_nominal_hh, Int, 0, _) \
    X(Col, wmj_nominal_mm, Int, 0, _) \
    X(Col, wmj_period_hh, Int, 0, _) \
    X(Col, wmj_period_mm, Int, 0, _) \
    X(Col, wmj_prior_start_elapsed, Int, 0, _) \
    X(Col, wmj_start_active, Text, 1, _) \
    X(Col, wmj_start_elapsed, Int, 0, _) \
    X(Col, wmj_start_param, Text, 4000, _) \
    X(Col, wmj_start_script_key, Int, 0, _) \
    X(Col, wmj_finish_active, Text, 1, _) \
    X(Col, wmj_finish_elapsed, Int, 0, _) \
    X(Col, wmj_finish_param, Text, 4000, _) \
    X(Col, wmj_finish_script_key, Int, 0, _) \
    X(Col, wmj_run_warn_active, Text, 1, _) \
    X(Col, wmj_run_warn_count, Int, 0, _) \
    X(Col, wmj_run_warn_param, Text, 4000, _) \
    X(Col, wmj_run_warn_script_key, Int, 0, _) \
    X(Col, wmj_run_err_active, Text, 1, _) \
    X(Col, wmj_run_err_count, Int, 0, _) \
    X(Col, wmj_run_err_param, Text, 4000, _) \
    X(Col, wmj_run_err_script_key, Int, 0, _) \
    X(Col, wmj_fin_warn_active, Text, 1, _) \
    X(Col, wmj_fin_warn_count, Int, 0, _) \
    X(Col, wmj_fin_warn_param, Text, 4000, _) \
    X(Col, wmj_fin_warn_script_key, Int, 0, _) \
    X(Col, wmj_fin_err_active, Text, 1, _) \
    X(Col, wmj_fin_err_count, Int, 0, _) \
    X(Col, wmj_fin_err_param, Text, 4000, _) \
    X(Col, wmj_fin_err_script_key, Int, 0, _) \
    X(Col, wmj_fin_ok_active, Text, 1, _) \
    X(Col, wmj_fin_ok_param, Text, 4000, _) \
    X(Col, wmj_fin_ok_script_key, Int, 0, _) \
    X(Col, wmj_cp1_active, Text, 1, _) \
    X(Col, wmj_cp1_elapsed, Int, 0, _) \
    X(Col, wmj_cp1_task_count, Int, 0, _) \
    X(Col, wmj_cp1_info_count, Int, 0, _) \
    X(Col, wmj_cp1_param, Text, 4000, _) \
    X(Col, wmj_cp1_script_key, Int, 0, _) \
    X(Col, wmj_cp2_active, Text, 1, _) \
    X(Col, wmj_cp2_elapsed, Int, 0, _) \
    X(Col, wmj_cp2_task_count, Int, 0, _) \
    X(Col, wmj_cp2_info_count, Int, 0, _) \
    X(Col, wmj_cp2_param, Text, 4000, _) \
    X(Col, wmj_cp2_script_key, Int, 0, _) \
    X(Col, wmj_cp3_active, Text, 1, _) \
    X(Col, wmj_cp3_elapsed, Int, 0, _) \
    X(Col, wmj_cp3_task_count, Int, 0, _) \
    X(Col, wmj_cp3_info_count, Int, 0, _) \
    X(Col, wmj_cp3_param, Text, 4000, _) \
    X(Col, wmj_cp3_script_key, Int, 0, _) \
    X(Col, wmj_last_notify_date, Stamp, 0, _) \
    X(Col, wmj_last_notify_type, Text, 64, _) \
    X(Col, wmj_last_updated, Stamp, 0, _)

#define KEL_ROW_LIST_WrkJobThreadTableRow(X) \
    X(Col, wjt_job_key, Int, 0, _) \
    X(Col, wjt_sequence, Int, 0, _) \
    X(Col, wjt_thread, Int, 0, _) \
    X(Col, wjt_sid, Int, 0, _) \
    X(Col, wjt_serial, Int, 0, _)

#define KEL_ROW_LIST_WrkJobRunTableRow(X) \
    X(Col, wjr_job_key, Int, 0, _) \
    X(Col, wjr_name, Text, 64, _) \
    X(Col, wjr_sequence, Int, 0, _) \
    X(Col, wjr_restart, Int, 0, _) \
    X(Col, wjr_status, Text, 1, _) \
    X(Col, wjr_scheduled, Stamp, 0, _) \
    X(Col, wjr_started, Stamp, 0, _) \
    X(Col, wjr_completed, Stamp, 0, _) \
    X(Col, wjr_elapsed_hh, Int, 0, _) \
    X(Col, wjr_elapsed_mi, Int, 0, _) \
    X(Col, wjr_okay_count, Int, 0, _) \
    X(Col, wjr_info_count, Int, 0, _) \
    X(Col, wjr_warning_count, Int, 0, _) \
    X(Col, wjr_error_count, Int, 0, _) \
    X(Col, wjr_detail_count, Int, 0, _) \
    X(Col, wjr_chkp_count, Int, 0, _) \
    X(Col, wjr_chkp_number, Int, 0, _) \
    X(Col, wjr_user_key, Int, 0, _) \
    X(Col, wjr_max_threads, Int, 0, _) \
    X(Col, wjr_publish_okay, Text, 256, _) \
    X(Col, wjr_publish_fail, Text, 256, _) \
    X(Col, wjr_scheduler, Text, 8, _) \
    X(Col, wjr_okay_act_ind, Text, 1, _) \
    X(Col, wjr_fail_act_ind, Text, 1, _) \
    X(Col, wjr_warn_act_ind, Text, 1, _) \
    X(Col, wjr_publish_warn, Text, 256, _) \
    X(Col, wjr_run_userid, Text, 64, _) \
    X(Col, wjr_run_pwd, Text, 24, _) \
    X(Col, wjr_doc_1, Text, 4000, _) \
    X(Col, wjr_doc_2, Text, 4000, _) \
    X(Col, wjr_doc_3, Text, 4000, _) \
    X(Col, wjr_doc_4, Text, 4000, _) \
    X(Col, wjr_doc_5, Text, 4000, _) \
    X(Col, wjr_doc_6, Text, 4000, _) \
    X(Col, wjr_doc_7, Text, 4000, _) \
    X(Col, wjr_doc_8, Text, 4000, _) \
    X(Col, wjr_doc_9, Text, 4000, _) \
    X(Col, wjr_doc_10, Text, 4000, _) \
    X(Col, wjr_doc_11, Text, 4000, _) \
    X(Col, wjr_doc_12, Text, 4000, _) \
    X(Col, wjr_doc_13, Text, 4000, _) \
    X(Col, wjr_doc_14, Text, 4000, _) \
    X(Col, wjr_doc_15, Text, 4000, _) \
    X(Col, wjr_doc_16, Text, 4000, _) \
    X(Col, wjr_attribute1, Text, 4000, _) \
    X(Col, wjr_attribute2, Text, 4000, _) \
    X(Col, wjr_attribute3, Text, 4000, _) \
    X(Col, wjr_attribute4, Text, 4000, _) \
    X(Col, wjr_attribute5, Text, 4000, _) \
    X(Col, wjr_attribute6, Text, 4000, _) \
    X(Col, wjr_attribute7, Text, 4000, _) \
    X(Col, wjr_attribute8, Text, 4000, _) \
    X(Col, wjr_restart_after, Stamp, 0, _) \
    X(Col, wjr_idle_thread_wait, Int, 0, _)

#define KEL_ROW_LIST_WrkTaskScrLineTableRow(X) \
    X(Col, wtsl_line_no, Int, 0, _) \
    X(Col, wtsl_line, Text, 4000, _)

// A task with the name of its job: the rows of the queries that find the
// tasks acting on an object, in the job queries and in the source mappings.
#define KEL_ROW_LIST_TaskOfJobJoinRow(X) \
    X(Col, wtc_job_key, Int, 0, _) \
    X(Col, wtc_task_key, Int, 0, _) \
    X(Col, wjc_name, Text, 64, _)

namespace Orvalin::Dao {

KEL_ROW(ListJobsContainingObjectNameJoinRow, KEL_ROW_LIST_TaskOfJobJoinRow)
KEL_ROW(TaskAndJobControlJoinRow, KEL_ROW_LIST_TaskOfJobJoinRow)
KEL_ROW(TasksForObjectAndSourceMappingsJoinRow, KEL_ROW_LIST_TaskOfJobJoinRow)
KEL_ROW(WrkAuditLogTableRow, KEL_ROW_LIST_WrkAuditLogTableRow)
KEL_ROW(WrkDependencyTableRow, KEL_ROW_LIST_WrkDependencyTableRow)
KEL_ROW(WrkJobDependencyTableRow, KEL_ROW_LIST_WrkJobDependencyTableRow)
KEL_ROW(WrkErrorLogTableRow, KEL_ROW_LIST_WrkErrorLogTableRow)
KEL_ROW(WrkJobCtrlTableRow, KEL_ROW_LIST_WrkJobCtrlTableRow)
KEL_ROW(WrkTaskCtrlTableRow, KEL_ROW_LIST_WrkTaskCtrlTableRow)
KEL_ROW(WrkMonJobTableRow, KEL_ROW_LIST_WrkMonJobTableRow)
KEL_ROW(WrkJobThreadTableRow, KEL_ROW_LIST_WrkJobThreadTableRow)
KEL_ROW(WrkJobRunTableRow, KEL_ROW_LIST_WrkJobRunTableRow)
KEL_ROW(WrkTaskScrLineTableRow, KEL_ROW_LIST_WrkTaskScrLineTableRow)

}  // namespace Orvalin::Dao
