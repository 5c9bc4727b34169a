// The exact SQL of the source-mapping headers (vq_source_mapping_tab with its
// attribute rows), of the template links of objects and source mappings, and
// of the generation specifications, in every RDBMS form, through the
// recording driver.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "DaoLib/SourceMapping/ObjGenSpecTable.h"
#include "DaoLib/SourceMapping/ObjSourceMappingTemLinkTable.h"
#include "DaoLib/SourceMapping/ObjTableTemLinkTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::ExpectStatementsInEachForm;
using Testing::RecordedFactory;
using Testing::StatementCase;

// Checks, character for character, the SQL that the tables from the recorded factory send, and
// what their methods make of the answers they get. Expected statements are held as constants or
// put together by small helpers, and each case list pairs a call with the statements it must send,
// either one list common to the forms or a map keyed by the four codes below. A setup function
// registers the canned answers first, then the calls run against them. Results that depend on the
// answer rather than on the statement, such as an empty lookup or a missing end marker, have tests
// of their own.
constexpr int SqlServer = 2;
constexpr int Db2 = 3;
constexpr int Teradata = 4;
constexpr int Oracle = 5;

// The order here is the order of the select list, so it has to change together with
// NewHeaderColumns, which repeats the same columns without the key. The two lists are kept apart
// because an insert may leave the key out.
const std::wstring HeaderColumns =
    L"smt_source_mapping_key, smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, "
    L"smt_update_key, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, "
    L"smt_doc_5, smt_doc_6, smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, "
    L"smt_doc_14, smt_doc_15, smt_doc_16";
// The $ holds the place of the table prefix of the form under test; where a test below builds a
// statement pattern itself, it puts form.prefix in that place. The list queries append their
// conditions to this text, starting with a line break.
const std::wstring SelectHeaders = L"SELECT " + HeaderColumns + L"\nFROM $vq_source_mapping_tab";

// The column list of a new header without its key, as every RDBMS writes it.
const std::wstring NewHeaderColumns =
    L"smt_parent_obj_key, smt_table_name, smt_short_name, smt_description, smt_build_key, smt_update_key, "
    L"smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, smt_doc_5, smt_doc_6, "
    L"smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, smt_doc_14, smt_doc_15, "
    L"smt_doc_16) ";
// Ends with the open parenthesis, so that either KeyColumn or the first column of NewHeaderColumns
// can follow directly.
const std::wstring InsertInto = L"INSERT INTO $vq_source_mapping_tab (";
const std::wstring KeyColumn = L"smt_source_mapping_key, ";

// The key read back after a new row: the last identity on SQL Server, the row
// found again by parent and name elsewhere.
std::map<int, std::vector<std::wstring>> ByRdbms(const std::wstring& sqlServer, const std::wstring& db2,
                                                 const std::wstring& teradata, const std::wstring& oracle,
                                                 const std::wstring& lookup)
{
    // The order inside a vector is the order of sending: the insert first, then the query for its
    // key. The lookup text is not used for SQL Server, so a change in how a row is found again
    // shows up in the other three forms alone.
    return {{SqlServer, {sqlServer, L"SELECT @@IDENTITY"}},
            {Db2, {db2, lookup}},
            {Teradata, {teradata, lookup}},
            {Oracle, {oracle, lookup}}};
}

// Gives the doc texts of a header: d1, d2 and so on up to d16, with the first replaced by a text
// that holds a quote. DocValues is the same content as SQL literals, so the two must be changed
// together.
SourceMappingDocs Docs()
{
    // The loop below relies on the container having its full size from the start; nothing is
    // appended to it.
    SourceMappingDocs docs;
    // The index starts at 0 but the column names start at 1, so docs[1] becomes d2 and belongs to
    // smt_doc_2. Distinct texts make a swapped or skipped column visible in the expected
    // statement.
    for (std::size_t i = 0; i < docs.size(); ++i)
        docs[i] = L"d" + std::to_wstring(i + 1);
    // Overwrites d1 so that the escaping of doc texts is checked too: it's has to reach the
    // statement as 'it''s'.
    docs[0] = L"it's";
    return docs;
}

// Closes the VALUES list with its last parenthesis, so it has to be the final piece of the values
// handed to Inserted.
const std::wstring DocValues =
    L"'it''s', 'd2', 'd3', 'd4', 'd5', 'd6', 'd7', 'd8', 'd9', 'd10', 'd11', 'd12', "
    L"'d13', 'd14', 'd15', 'd16')";
// The doc part of InsertWithDefaults: empty literals rather than NULL, one for each doc column,
// with the closing parenthesis as in DocValues.
const std::wstring EmptyDocValues = L"'', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '')";
// The part of a copy that is taken from the source row. The two zeros stand in the places of
// smt_build_key and smt_update_key, so a copied header does not take over the routines of its
// source. Parent, name and short name are missing here because a copy gets new ones as literals in
// front. The trailing space separates the list from FROM.
const std::wstring CopiedColumns =
    L"smt_description, 0, 0, smt_gen_spec, smt_where, smt_attributes, smt_doc_1, smt_doc_2, smt_doc_3, smt_doc_4, "
    L"smt_doc_5, smt_doc_6, smt_doc_7, smt_doc_8, smt_doc_9, smt_doc_10, smt_doc_11, smt_doc_12, smt_doc_13, "
    L"smt_doc_14, smt_doc_15, smt_doc_16 ";

// First half of setting the custom link of object 7. The row of type 'L' has twelve slots, each
// made of a text, an indicator and a value, and indicator '2' marks a custom link. A slot with '2'
// has its three columns set to NULL, while a slot with another indicator is written back
// unchanged. With indicators '1', '2', NULL the row becomes '1', NULL, NULL. There is no insert
// branch, so an object without such a row gets none from this step.
const std::wstring ClearCustomLinks =
    L"MERGE INTO $vq_table_attributes USING (SELECT CASE WHEN ta_ind_1 = '2' THEN NULL ELSE ta_text_1 END "
    L"text_1, CASE WHEN ta_ind_2 = '2' THEN NULL ELSE ta_text_2 END text_2, CASE WHEN ta_ind_3 = '2' THEN "
    L"NULL ELSE ta_text_3 END text_3, CASE WHEN ta_ind_4 = '2' THEN NULL ELSE ta_text_4 END text_4, CASE W"
    L"HEN ta_ind_5 = '2' THEN NULL ELSE ta_text_5 END text_5, CASE WHEN ta_ind_6 = '2' THEN NULL ELSE ta_t"
    L"ext_6 END text_6, CASE WHEN ta_ind_7 = '2' THEN NULL ELSE ta_text_7 END text_7, CASE WHEN ta_ind_8 ="
    L" '2' THEN NULL ELSE ta_text_8 END text_8, CASE WHEN ta_ind_9 = '2' THEN NULL ELSE ta_text_9 END text"
    L"_9, CASE WHEN ta_ind_10 = '2' THEN NULL ELSE ta_text_10 END text_10, CASE WHEN ta_ind_11 = '2' THEN "
    L"NULL ELSE ta_text_11 END text_11, CASE WHEN ta_ind_12 = '2' THEN NULL ELSE ta_text_12 END text_12, C"
    L"ASE WHEN ta_ind_1 = '2' THEN NULL ELSE ta_ind_1 END ind_1, CASE WHEN ta_ind_2 = '2' THEN NULL ELSE t"
    L"a_ind_2 END ind_2, CASE WHEN ta_ind_3 = '2' THEN NULL ELSE ta_ind_3 END ind_3, CASE WHEN ta_ind_4 = "
    L"'2' THEN NULL ELSE ta_ind_4 END ind_4, CASE WHEN ta_ind_5 = '2' THEN NULL ELSE ta_ind_5 END ind_5, C"
    L"ASE WHEN ta_ind_6 = '2' THEN NULL ELSE ta_ind_6 END ind_6, CASE WHEN ta_ind_7 = '2' THEN NULL ELSE t"
    L"a_ind_7 END ind_7, CASE WHEN ta_ind_8 = '2' THEN NULL ELSE ta_ind_8 END ind_8, CASE WHEN ta_ind_9 = "
    L"'2' THEN NULL ELSE ta_ind_9 END ind_9, CASE WHEN ta_ind_10 = '2' THEN NULL ELSE ta_ind_10 END ind_10"
    L", CASE WHEN ta_ind_11 = '2' THEN NULL ELSE ta_ind_11 END ind_11, CASE WHEN ta_ind_12 = '2' THEN NULL"
    L" ELSE ta_ind_12 END ind_12, CASE WHEN ta_ind_1 = '2' THEN NULL ELSE ta_val_1 END val_1, CASE WHEN ta"
    L"_ind_2 = '2' THEN NULL ELSE ta_val_2 END val_2, CASE WHEN ta_ind_3 = '2' THEN NULL ELSE ta_val_3 END"
    L" val_3, CASE WHEN ta_ind_4 = '2' THEN NULL ELSE ta_val_4 END val_4, CASE WHEN ta_ind_5 = '2' THEN NU"
    L"LL ELSE ta_val_5 END val_5, CASE WHEN ta_ind_6 = '2' THEN NULL ELSE ta_val_6 END val_6, CASE WHEN ta"
    L"_ind_7 = '2' THEN NULL ELSE ta_val_7 END val_7, CASE WHEN ta_ind_8 = '2' THEN NULL ELSE ta_val_8 END"
    L" val_8, CASE WHEN ta_ind_9 = '2' THEN NULL ELSE ta_val_9 END val_9, CASE WHEN ta_ind_10 = '2' THEN N"
    L"ULL ELSE ta_val_10 END val_10, CASE WHEN ta_ind_11 = '2' THEN NULL ELSE ta_val_11 END val_11, CASE W"
    L"HEN ta_ind_12 = '2' THEN NULL ELSE ta_val_12 END val_12 FROM $vq_table_attributes WHERE ta_obj_key ="
    L" 7 AND ta_type = 'L') src ON (ta_obj_key = 7 AND ta_type = 'L') WHEN MATCHED THEN UPDATE SET     ta_"
    L"text_1 = text_1,     ta_text_2 = text_2,     ta_text_3 = text_3,     ta_text_4 = text_4,     ta_text"
    L"_5 = text_5,     ta_text_6 = text_6,     ta_text_7 = text_7,     ta_text_8 = text_8,     ta_text_9 ="
    L" text_9,     ta_text_10 = text_10,     ta_text_11 = text_11,     ta_text_12 = text_12,     ta_ind_1 "
    L"= ind_1,     ta_ind_2 = ind_2,     ta_ind_3 = ind_3,     ta_ind_4 = ind_4,     ta_ind_5 = ind_5,    "
    L" ta_ind_6 = ind_6,     ta_ind_7 = ind_7,     ta_ind_8 = ind_8,     ta_ind_9 = ind_9,     ta_ind_10 ="
    L" ind_10,     ta_ind_11 = ind_11,     ta_ind_12 = ind_12,     ta_val_1 = val_1,     ta_val_2 = val_2,"
    L"     ta_val_3 = val_3,     ta_val_4 = val_4,     ta_val_5 = val_5,     ta_val_6 = val_6,     ta_val_"
    L"7 = val_7,     ta_val_8 = val_8,     ta_val_9 = val_9,     ta_val_10 = val_10,     ta_val_11 = val_1"
    L"1,     ta_val_12 = val_12";

// Second half, after ClearCustomLinks has freed the old slot. ta_slot is the first slot whose
// indicator is NULL or empty, and that slot gets indicator '2', value -5 and a NULL text.
// Indicators '1', NULL, NULL give ta_slot 2, so the update link in slot 1 survives. The LEFT JOIN
// from the object table yields a source row even if the object has no row of type 'L'; then
// src.ta_obj_key is NULL, the match fails, and the insert fills slot 1. Run before the clearing,
// it would leave two custom links.
const std::wstring StoreCustomLinkMinus5 =
    L"MERGE INTO $vq_table_attributes tgt USING (SELECT src.*, CASE WHEN ta_slot = 1 THEN NULL ELSE ta_tex"
    L"t_1 END text_1, CASE WHEN ta_slot = 2 THEN NULL ELSE ta_text_2 END text_2, CASE WHEN ta_slot = 3 THE"
    L"N NULL ELSE ta_text_3 END text_3, CASE WHEN ta_slot = 4 THEN NULL ELSE ta_text_4 END text_4, CASE WH"
    L"EN ta_slot = 5 THEN NULL ELSE ta_text_5 END text_5, CASE WHEN ta_slot = 6 THEN NULL ELSE ta_text_6 E"
    L"ND text_6, CASE WHEN ta_slot = 7 THEN NULL ELSE ta_text_7 END text_7, CASE WHEN ta_slot = 8 THEN NUL"
    L"L ELSE ta_text_8 END text_8, CASE WHEN ta_slot = 9 THEN NULL ELSE ta_text_9 END text_9, CASE WHEN ta"
    L"_slot = 10 THEN NULL ELSE ta_text_10 END text_10, CASE WHEN ta_slot = 11 THEN NULL ELSE ta_text_11 E"
    L"ND text_11, CASE WHEN ta_slot = 12 THEN NULL ELSE ta_text_12 END text_12, CASE WHEN ta_slot = 1 THEN"
    L" '2' ELSE ta_ind_1 END ind_1, CASE WHEN ta_slot = 2 THEN '2' ELSE ta_ind_2 END ind_2, CASE WHEN ta_s"
    L"lot = 3 THEN '2' ELSE ta_ind_3 END ind_3, CASE WHEN ta_slot = 4 THEN '2' ELSE ta_ind_4 END ind_4, CA"
    L"SE WHEN ta_slot = 5 THEN '2' ELSE ta_ind_5 END ind_5, CASE WHEN ta_slot = 6 THEN '2' ELSE ta_ind_6 E"
    L"ND ind_6, CASE WHEN ta_slot = 7 THEN '2' ELSE ta_ind_7 END ind_7, CASE WHEN ta_slot = 8 THEN '2' ELS"
    L"E ta_ind_8 END ind_8, CASE WHEN ta_slot = 9 THEN '2' ELSE ta_ind_9 END ind_9, CASE WHEN ta_slot = 10"
    L" THEN '2' ELSE ta_ind_10 END ind_10, CASE WHEN ta_slot = 11 THEN '2' ELSE ta_ind_11 END ind_11, CASE"
    L" WHEN ta_slot = 12 THEN '2' ELSE ta_ind_12 END ind_12, CASE WHEN ta_slot = 1 THEN -5 ELSE ta_val_1 E"
    L"ND val_1, CASE WHEN ta_slot = 2 THEN -5 ELSE ta_val_2 END val_2, CASE WHEN ta_slot = 3 THEN -5 ELSE "
    L"ta_val_3 END val_3, CASE WHEN ta_slot = 4 THEN -5 ELSE ta_val_4 END val_4, CASE WHEN ta_slot = 5 THE"
    L"N -5 ELSE ta_val_5 END val_5, CASE WHEN ta_slot = 6 THEN -5 ELSE ta_val_6 END val_6, CASE WHEN ta_sl"
    L"ot = 7 THEN -5 ELSE ta_val_7 END val_7, CASE WHEN ta_slot = 8 THEN -5 ELSE ta_val_8 END val_8, CASE "
    L"WHEN ta_slot = 9 THEN -5 ELSE ta_val_9 END val_9, CASE WHEN ta_slot = 10 THEN -5 ELSE ta_val_10 END "
    L"val_10, CASE WHEN ta_slot = 11 THEN -5 ELSE ta_val_11 END val_11, CASE WHEN ta_slot = 12 THEN -5 ELS"
    L"E ta_val_12 END val_12 FROM (SELECT oo.*, ta.*, CASE  WHEN ta_ind_1 IS NULL OR ta_ind_1 = '' THEN 1 "
    L" WHEN ta_ind_2 IS NULL OR ta_ind_2 = '' THEN 2  WHEN ta_ind_3 IS NULL OR ta_ind_3 = '' THEN 3  WHEN "
    L"ta_ind_4 IS NULL OR ta_ind_4 = '' THEN 4  WHEN ta_ind_5 IS NULL OR ta_ind_5 = '' THEN 5  WHEN ta_ind"
    L"_6 IS NULL OR ta_ind_6 = '' THEN 6  WHEN ta_ind_7 IS NULL OR ta_ind_7 = '' THEN 7  WHEN ta_ind_8 IS "
    L"NULL OR ta_ind_8 = '' THEN 8  WHEN ta_ind_9 IS NULL OR ta_ind_9 = '' THEN 9  WHEN ta_ind_10 IS NULL "
    L"OR ta_ind_10 = '' THEN 10  WHEN ta_ind_11 IS NULL OR ta_ind_11 = '' THEN 11  WHEN ta_ind_12 IS NULL "
    L"OR ta_ind_12 = '' THEN 12  END ta_slot  FROM $vq_obj_object oo  LEFT JOIN $vq_table_attributes ta  O"
    L"N oo_obj_key = ta_obj_key AND ta_type = 'L'  WHERE oo_obj_key = 7 ) src ) src ON (tgt.ta_obj_key = o"
    L"o_obj_key AND tgt.ta_type = 'L' AND src.ta_obj_key IS NOT NULL) WHEN MATCHED THEN UPDATE SET     ta_"
    L"text_1 = text_1,     ta_text_2 = text_2,     ta_text_3 = text_3,     ta_text_4 = text_4,     ta_text"
    L"_5 = text_5,     ta_text_6 = text_6,     ta_text_7 = text_7,     ta_text_8 = text_8,     ta_text_9 ="
    L" text_9,     ta_text_10 = text_10,     ta_text_11 = text_11,     ta_text_12 = text_12,     ta_ind_1 "
    L"= ind_1,     ta_ind_2 = ind_2,     ta_ind_3 = ind_3,     ta_ind_4 = ind_4,     ta_ind_5 = ind_5,    "
    L" ta_ind_6 = ind_6,     ta_ind_7 = ind_7,     ta_ind_8 = ind_8,     ta_ind_9 = ind_9,     ta_ind_10 ="
    L" ind_10,     ta_ind_11 = ind_11,     ta_ind_12 = ind_12,     ta_val_1 = val_1,     ta_val_2 = val_2,"
    L"     ta_val_3 = val_3,     ta_val_4 = val_4,     ta_val_5 = val_5,     ta_val_6 = val_6,     ta_val_"
    L"7 = val_7,     ta_val_8 = val_8,     ta_val_9 = val_9,     ta_val_10 = val_10,     ta_val_11 = val_1"
    L"1,     ta_val_12 = val_12 WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VAL"
    L"UES (oo_obj_key, 'L', '2', -5)";

// Reads the slots in the opposite direction: the value of the first slot with indicator '4' is the
// load-script template. Because the CASE goes from slot 1 upwards, the lowest slot would win if
// two had the same indicator. No such slot gives NULL, the same as an explicit missing link.
const std::wstring GetLoadScriptLink =
    L"SELECT CASE WHEN ta_ind_1 = '4' THEN ta_val_1 WHEN ta_ind_2 = '4' THEN ta_val_2 WHEN ta_ind_3 = '4' "
    L"THEN ta_val_3 WHEN ta_ind_4 = '4' THEN ta_val_4 WHEN ta_ind_5 = '4' THEN ta_val_5 WHEN ta_ind_6 = '4"
    L"' THEN ta_val_6 WHEN ta_ind_7 = '4' THEN ta_val_7 WHEN ta_ind_8 = '4' THEN ta_val_8 WHEN ta_ind_9 = "
    L"'4' THEN ta_val_9 WHEN ta_ind_10 = '4' THEN ta_val_10 WHEN ta_ind_11 = '4' THEN ta_val_11 WHEN ta_in"
    L"d_12 = '4' THEN ta_val_12 ELSE NULL END template_key FROM $vq_table_attributes WHERE ta_obj_key = 7 "
    L"AND ta_type = 'L'";

// A source mapping has one column for each kind of link, so a single statement is enough and no
// slot is searched. The join starts at the header: with an attribute row the column is set to
// NULL, without one a row is inserted although the new value is NULL. If header 9 does not exist
// the source is empty and nothing is written.
const std::wstring ClearMappingCustomLink =
    L"MERGE INTO $vq_source_mapping_att tgt USING (SELECT * FROM $vq_source_mapping_tab LEFT JOIN $vq_sour"
    L"ce_mapping_att ON smt_source_mapping_key = sma_source_mapping_key WHERE smt_source_mapping_key = 9) "
    L"src ON (tgt.sma_source_mapping_key = smt_source_mapping_key AND src.sma_source_mapping_key IS NOT NU"
    L"LL) WHEN MATCHED THEN UPDATE SET sma_custom_template_key = NULL WHEN NOT MATCHED THEN INSERT (sma_so"
    L"urce_mapping_key, sma_custom_template_key) VALUES (smt_source_mapping_key, NULL)";

// First of the three statements of CopyObjectSettings, here from dimension 7 to source mapping 9.
// The match condition names the target key as a constant, and there is no insert branch, so the
// header has to exist already. The routine keys are reset to 0, as in a copied header, while the
// main columns of the specification and the where clause are taken over.
const std::wstring CopyHeader =
    L"MERGE INTO $vq_source_mapping_tab USING (SELECT * FROM $vq_dim_tab WHERE dt_obj_key = 7) src ON (smt"
    L"_source_mapping_key = 9) WHEN MATCHED THEN UPDATE SET smt_build_key = 0, smt_update_key = 0, smt_gen"
    L"_spec = dt_gen_spec, smt_where = dt_where";

// Second statement: gathers three attribute rows of the dimension into one row of the mapping.
// Type 'P' gives the extensions and the build parameter, 'A' the autoadd texts, and 'L' the
// template links, whose slots are resolved into two plain columns by indicator '1' for update and
// '2' for custom. Indicator '4' is left out, as source mappings have no load-script link. The left
// joins keep the source row when an attribute row is missing; its settings then arrive as NULL and
// overwrite what the mapping had.
const std::wstring CopyAttributes =
    L"MERGE INTO $vq_source_mapping_att USING (SELECT P.ta_text_6 gen_spec_extend_1, P.ta_text_7 gen_spec_"
    L"extend_2, P.ta_text_3 where_extend_1, P.ta_text_4 where_extend_2, P.ta_text_1 build_parameter, A.ta_"
    L"text_1 autoadd_1, A.ta_text_2 autoadd_2, A.ta_text_3 autoadd_3, A.ta_text_4 autoadd_4, A.ta_text_5 a"
    L"utoadd_5, A.ta_text_10 autoadd_proc, CASE WHEN L.ta_ind_1 = '1' THEN L.ta_val_1 WHEN L.ta_ind_2 = '1"
    L"' THEN L.ta_val_2 WHEN L.ta_ind_3 = '1' THEN L.ta_val_3 WHEN L.ta_ind_4 = '1' THEN L.ta_val_4 WHEN L"
    L".ta_ind_5 = '1' THEN L.ta_val_5 WHEN L.ta_ind_6 = '1' THEN L.ta_val_6 WHEN L.ta_ind_7 = '1' THEN L.t"
    L"a_val_7 WHEN L.ta_ind_8 = '1' THEN L.ta_val_8 WHEN L.ta_ind_9 = '1' THEN L.ta_val_9 WHEN L.ta_ind_10"
    L" = '1' THEN L.ta_val_10 WHEN L.ta_ind_11 = '1' THEN L.ta_val_11 WHEN L.ta_ind_12 = '1' THEN L.ta_val"
    L"_12 ELSE NULL END update_template_key, CASE WHEN L.ta_ind_1 = '2' THEN L.ta_val_1 WHEN L.ta_ind_2 = "
    L"'2' THEN L.ta_val_2 WHEN L.ta_ind_3 = '2' THEN L.ta_val_3 WHEN L.ta_ind_4 = '2' THEN L.ta_val_4 WHEN"
    L" L.ta_ind_5 = '2' THEN L.ta_val_5 WHEN L.ta_ind_6 = '2' THEN L.ta_val_6 WHEN L.ta_ind_7 = '2' THEN L"
    L".ta_val_7 WHEN L.ta_ind_8 = '2' THEN L.ta_val_8 WHEN L.ta_ind_9 = '2' THEN L.ta_val_9 WHEN L.ta_ind_"
    L"10 = '2' THEN L.ta_val_10 WHEN L.ta_ind_11 = '2' THEN L.ta_val_11 WHEN L.ta_ind_12 = '2' THEN L.ta_v"
    L"al_12 ELSE NULL END custom_template_key FROM $vq_dim_tab LEFT JOIN $vq_table_attributes P ON dt_obj_"
    L"key = P.ta_obj_key AND P.ta_type = 'P' LEFT JOIN $vq_table_attributes A ON dt_obj_key = A.ta_obj_key"
    L" AND A.ta_type = 'A' LEFT JOIN $vq_table_attributes L ON dt_obj_key = L.ta_obj_key AND L.ta_type = '"
    L"L' WHERE dt_obj_key = 7) src ON (sma_source_mapping_key = 9) WHEN MATCHED THEN UPDATE SET sma_gen_sp"
    L"ec_extend_1 = gen_spec_extend_1, sma_gen_spec_extend_2 = gen_spec_extend_2, sma_where_extend_1 = whe"
    L"re_extend_1, sma_where_extend_2 = where_extend_2, sma_build_parameter = build_parameter, sma_autoadd"
    L"_1 = autoadd_1, sma_autoadd_2 = autoadd_2, sma_autoadd_3 = autoadd_3, sma_autoadd_4 = autoadd_4, sma"
    L"_autoadd_5 = autoadd_5, sma_autoadd_proc = autoadd_proc, sma_update_template_key = update_template_k"
    L"ey,  sma_custom_template_key = custom_template_key WHEN NOT MATCHED THEN INSERT (sma_source_mapping_"
    L"key, sma_gen_spec_extend_1, sma_gen_spec_extend_2, sma_where_extend_1, sma_where_extend_2, sma_build"
    L"_parameter, sma_autoadd_1, sma_autoadd_2, sma_autoadd_3, sma_autoadd_4, sma_autoadd_5, sma_autoadd_p"
    L"roc, sma_update_template_key, sma_custom_template_key) VALUES (9, gen_spec_extend_1, gen_spec_extend"
    L"_2, where_extend_1, where_extend_2, build_parameter, autoadd_1, autoadd_2, autoadd_3, autoadd_4, aut"
    L"oadd_5, autoadd_proc, update_template_key, custom_template_key)";

// Third statement: the custom specification and custom where clause, each with a main text and two
// extensions, from texts 1 to 6 of the row of type 'C'. The pieces are copied column by column and
// not joined, so a long text keeps the split it had in the object. A missing extended row is
// inserted under key 9.
const std::wstring CopyExtendedAttributes =
    L"MERGE INTO $vq_source_mapping_xat USING (SELECT C.ta_text_1 custom_gen_spec, C.ta_text_2 custom_gen_"
    L"spec_extend_1, C.ta_text_3 custom_gen_spec_extend_2, C.ta_text_4 custom_where, C.ta_text_5 custom_wh"
    L"ere_extend_1, C.ta_text_6 custom_where_extend_2 FROM $vq_dim_tab LEFT JOIN $vq_table_attributes C ON"
    L" dt_obj_key = C.ta_obj_key AND C.ta_type = 'C' WHERE dt_obj_key = 7) src ON (smx_source_mapping_key "
    L"= 9) WHEN MATCHED THEN UPDATE SET smx_custom_gen_spec = custom_gen_spec, smx_custom_gen_spec_extend_"
    L"1 = custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2 = custom_gen_spec_extend_2, smx_custom_wh"
    L"ere = custom_where, smx_custom_where_extend_1 = custom_where_extend_1, smx_custom_where_extend_2 = c"
    L"ustom_where_extend_2 WHEN NOT MATCHED THEN INSERT (smx_source_mapping_key, smx_custom_gen_spec, smx_"
    L"custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2, smx_custom_where, smx_custom_where_extend_1,"
    L" smx_custom_where_extend_2) VALUES (9, custom_gen_spec, custom_gen_spec_extend_1, custom_gen_spec_ex"
    L"tend_2, custom_where, custom_where_extend_1, custom_where_extend_2)";

// Builds the expected statements of an insert in the four forms. The values have to begin with the
// parent key and close the parenthesis themselves, because only the key in front of them differs
// between the forms.
std::map<int, std::vector<std::wstring>> Inserted(const std::wstring& values, const std::wstring& lookup)
{
    // SQL Server and Db2 get no key column at all; the database makes up the key.
    const std::wstring head = InsertInto + NewHeaderColumns + L"VALUES (";
    // Teradata and Oracle name the key column first. Teradata is handed NULL for it and Oracle the
    // next value of the sequence, which is why that value has to stand directly in front of the
    // parent key.
    const std::wstring keyed = InsertInto + KeyColumn + NewHeaderColumns + L"VALUES (";
    return ByRdbms(head + values, head + values, keyed + L"NULL, " + values,
                   keyed + L"vq_source_mapping_tab_seq.nextval, " + values, lookup);
}

// The counterpart of Inserted for an insert fed by a SELECT: the same treatment of the key, but
// the values are a select list without parentheses. The selected text has to end with a comma and
// a space, since CopiedColumns follows at once, and the from text carries the condition that picks
// the source row.
std::map<int, std::vector<std::wstring>> Copied(const std::wstring& selected, const std::wstring& from,
                                                const std::wstring& lookup)
{
    // Without a key column the select list starts with the parent key.
    const std::wstring head = InsertInto + NewHeaderColumns + L"SELECT ";
    // With the key column in front, the select list needs one more leading item: NULL on Teradata,
    // nextval on Oracle.
    const std::wstring keyed = InsertInto + KeyColumn + NewHeaderColumns + L"SELECT ";
    return ByRdbms(head + selected + CopiedColumns + from, head + selected + CopiedColumns + from,
                   keyed + L"NULL, " + selected + CopiedColumns + from,
                   keyed + L"vq_source_mapping_tab_seq.nextval, " + selected + CopiedColumns + from, lookup);
}

// The insert and copy cases below use parent 12 and the name O'Brien so that they can share this
// lookup. The name is compared without regard to case, and its quote is doubled as in the insert
// itself.
const std::wstring LookUpOBrien =
    L"SELECT smt_source_mapping_key FROM $vq_source_mapping_tab WHERE smt_parent_obj_key = 12 AND "
    L"UPPER(smt_table_name) = UPPER('O''Brien')";

// A case is a name, a call, the statements common to the forms, and optionally a map of statements
// by RDBMS. The inserts and copies leave the common list empty and fill the map, because their
// treatment of the key differs. An empty list without a map means that the call must send nothing.
// Return values are checked inside the call, against the numbers that AnswerHeaderQueries
// supplies. Names with a quote are used widely so that a value put in unescaped breaks the
// comparison.
const std::vector<StatementCase<ISourceMappingTabTable>> kHeaderCases = {
    {"insert, a negative build key unquoted",
     [](auto& t) { EXPECT_EQ(t.Insert(12, L"O'Brien", L"ob", L"de'sc", -5, 0, L"g", L"w", L"a", Docs()), 41); },
     {},
     Inserted(L"12, 'O''Brien', 'ob', 'de''sc', -5, 0, 'g', 'w', 'a', " + DocValues, LookUpOBrien)},
    {"insert with defaults",
     [](auto& t) { EXPECT_EQ(t.InsertWithDefaults(12, L"O'Brien", L"o'b"), 41); },
     {},
     Inserted(L"12, 'O''Brien', 'o''b', '', 0, 0, '', '', '', " + EmptyDocValues, LookUpOBrien)},
    {"insert with key texts written as they are",
     [](auto& t) { t.InsertWithKeyTexts(12, L"O'Brien", L"ob", L"", L"(SELECT 1)", L"NULL", L"", L"", L"", Docs()); },
     {},
     Inserted(L"12, 'O''Brien', 'ob', '', (SELECT 1), NULL, '', '', '', " + DocValues, LookUpOBrien)},
    {"copy",
     [](auto& t) { EXPECT_EQ(t.Copy(12, L"O'Brien", L"o'b", 5), 41); },
     {},
     Copied(L"12, 'O''Brien', 'o''b', ", L"FROM $vq_source_mapping_tab WHERE smt_source_mapping_key = 5",
            LookUpOBrien)},
    {"copy from a version",
     [](auto& t) { t.CopyFromVersion(12, L"O'Brien", L"ob", 5, 3); },
     {},
     Copied(L"12, 'O''Brien', 'ob', ",
            L"FROM $vq_source_mapping_tab_v WHERE smt_source_mapping_key = 5 AND smt_version_no = 3", LookUpOBrien)},
    {"by key", [](auto& t) { t.GetByKey(-3); }, {SelectHeaders + L"\nWHERE smt_source_mapping_key = -3"}},
    {"by parent", [](auto& t) { t.ListByParent(12); }, {SelectHeaders + L"\nWHERE smt_parent_obj_key = 12"}},
    {"by parent name, compared as the database compares",
     [](auto& t) { t.ListByParentName(L"O'Brien"); },
     {SelectHeaders + L"\nJOIN $vq_obj_object\nON smt_parent_obj_key = oo_obj_key\nWHERE oo_name = 'O''Brien'"}},
    {"by parent and name",
     [](auto& t) { t.ListByParentAndName(12, L"O'Brien"); },
     {SelectHeaders + L"\nWHERE smt_parent_obj_key = 12\nAND UPPER(smt_table_name) = UPPER('O''Brien')"}},
    {"by parents",
     [](auto& t) {
         // The keys are handed over as texts and come out in text order, not in the order given
         // and not by number: "12" sorts before "3" because '1' is less than '3'. Hence IN (12,3)
         // in the expected statement.
         t.ListByParents({L"3", L"12"});
     },
     {SelectHeaders + L"\nWHERE smt_parent_obj_key IN (12,3)"}},
    {"by parents, none", [](auto& t) { t.ListByParents({}); }, {SelectHeaders + L"\nWHERE smt_parent_obj_key IN ()"}},
    {"by name",
     [](auto& t) { t.ListByName(L"O'Brien"); },
     {SelectHeaders + L"\nWHERE UPPER(smt_table_name) = UPPER('O''Brien')"}},
    {"by short name",
     [](auto& t) { t.ListByShortName(L"o'b"); },
     {SelectHeaders + L"\nWHERE UPPER(smt_short_name) = UPPER('o''b')"}},
    {"count by parent",
     [](auto& t) { EXPECT_EQ(t.CountByParent(12), 2); },
     {L"SELECT COUNT(*)\nFROM $vq_source_mapping_tab\nWHERE smt_parent_obj_key = 12"}},
    {"all", [](auto& t) { t.ListAll(); }, {SelectHeaders}},
    {"orphans",
     [](auto& t) { t.ListOrphans(); },
     {SelectHeaders + L"\nWHERE smt_parent_obj_key NOT IN (\n    SELECT oo_obj_key FROM $vq_obj_object\n)"}},
    {"orphan attribute rows",
     [](auto& t) { t.ListOrphanAttributeKeys(); },
     {L"SELECT sma_source_mapping_key\nFROM $vq_source_mapping_att\nWHERE sma_source_mapping_key NOT IN (\n"
      L"    SELECT smt_source_mapping_key FROM $vq_source_mapping_tab\n)"}},
    {"orphan extended attribute rows",
     [](auto& t) { t.ListOrphanExtendedAttributeKeys(); },
     {L"SELECT smx_source_mapping_key\nFROM $vq_source_mapping_xat\nWHERE smx_source_mapping_key NOT IN (\n"
      L"    SELECT smt_source_mapping_key FROM $vq_source_mapping_tab\n)"}},
    {"used names",
     [](auto& t) {
         // The repeated name is deliberate. array_index is the position in the list given, so A is
         // asked for at 0 and again at 2; dropping duplicates would shift the positions the caller
         // uses to find its candidates again.
         t.FindUsedNames({L"A", L"O'Brien", L"A"});
     },
     {L"SELECT 0 array_index\nFROM $vq_source_mapping_tab\nWHERE UPPER(smt_table_name) = UPPER('A')\n"
      L"UNION ALL\nSELECT 1 array_index\nFROM $vq_source_mapping_tab\nWHERE UPPER(smt_table_name) = "
      L"UPPER('O''Brien')\nUNION ALL\nSELECT 2 array_index\nFROM $vq_source_mapping_tab\n"
      L"WHERE UPPER(smt_table_name) = UPPER('A')\n"}},
    {"used short names",
     [](auto& t) { t.FindUsedShortNames({L"s"}); },
     {L"SELECT 0 array_index\nFROM $vq_source_mapping_tab\nWHERE UPPER(smt_short_name) = UPPER('s')\n"}},
    {"no candidate names sends nothing",
     [](auto& t) {
         // With no names there would be no SELECT to join by UNION ALL, so no statement is sent,
         // yet the call still returns a result that can be asked whether it is empty.
         // ListByParents differs: with no keys it does send its query, with an empty IN list.
         EXPECT_TRUE(t.FindUsedNames({})->WasEmpty());
         EXPECT_TRUE(t.FindUsedShortNames({})->WasEmpty());
     },
     {}},
    {"by project",
     [](auto& t) { t.ListByProject(L"Sales'25"); },
     {L"SELECT " + HeaderColumns +
      L"\nFROM $vq_source_mapping_tab, $vq_obj_project, $vq_obj_pro_map\nWHERE UPPER(op_description) = "
      L"UPPER('Sales''25')\nAND smt_parent_obj_key = opm_obj_key\nAND opm_project_key = op_project_key"}},
    {"by group",
     [](auto& t) { t.ListByGroup(L"G'1"); },
     {L"SELECT " + HeaderColumns +
      L"\nFROM $vq_source_mapping_tab, $vq_obj_pro_map, $vq_pro_gro_map, $vq_obj_group\nWHERE "
      L"UPPER(og_description) = UPPER('G''1')\nAND smt_parent_obj_key = opm_obj_key\nAND pgm_project_key = "
      L"opm_project_key\nAND pgm_group_key = og_group_key"}},
    {"update",
     [](auto& t) { EXPECT_TRUE(t.Update(9, 12, L"O'Brien", L"ob", L"d'", 3, -4, L"a'", Docs())); },
     {L"UPDATE $vq_source_mapping_tab SET     smt_parent_obj_key = 12,     smt_table_name = 'O''Brien',     "
      L"smt_short_name = 'ob',     smt_description = 'd''',     smt_build_key = 3,     smt_update_key = -4,     "
      L"smt_attributes = 'a''',     smt_doc_1 = 'it''s',     smt_doc_2 = 'd2',     smt_doc_3 = 'd3',     "
      L"smt_doc_4 = 'd4',     smt_doc_5 = 'd5',     smt_doc_6 = 'd6',     smt_doc_7 = 'd7',     smt_doc_8 = 'd8', "
      L"    smt_doc_9 = 'd9',     smt_doc_10 = 'd10',     smt_doc_11 = 'd11',     smt_doc_12 = 'd12',     "
      L"smt_doc_13 = 'd13',     smt_doc_14 = 'd14',     smt_doc_15 = 'd15',     smt_doc_16 = 'd16' WHERE "
      L"smt_source_mapping_key = 9"}},
    {"both routine keys",
     [](auto& t) { EXPECT_TRUE(t.UpdateRoutineKeys(9, 3, -4)); },
     {L"UPDATE $vq_source_mapping_tab SET smt_build_key = 3, smt_update_key = -4 WHERE smt_source_mapping_key = 9"}},
    {"the build key alone",
     [](auto& t) { t.UpdateRoutineKeys(9, 3, std::nullopt); },
     {L"UPDATE $vq_source_mapping_tab SET smt_build_key = 3 WHERE smt_source_mapping_key = 9"}},
    {"the update key alone",
     [](auto& t) { t.UpdateRoutineKeys(9, std::nullopt, 4); },
     {L"UPDATE $vq_source_mapping_tab SET smt_update_key = 4 WHERE smt_source_mapping_key = 9"}},
    {"neither routine key sends nothing",
     [](auto& t) { EXPECT_FALSE(t.UpdateRoutineKeys(9, std::nullopt, std::nullopt)); },
     {}},
    {"the settings of a dimension",
     [](auto& t) { EXPECT_TRUE(t.CopyObjectSettings(6, 7, 9)); },
     {CopyHeader, CopyAttributes, CopyExtendedAttributes}},
    {"delete",
     [](auto& t) { t.Delete(9); },
     {L"DELETE FROM $vq_source_mapping_tab WHERE smt_source_mapping_key = 9",
      L"DELETE FROM $vq_source_mapping_att WHERE sma_source_mapping_key = 9",
      L"DELETE FROM $vq_source_mapping_xat WHERE smx_source_mapping_key = 9"}},
};

// Registers the answers for the calls of kHeaderCases. They are picked by a fragment of the
// statement, and some statements contain more than one fragment: the orphan queries hold the text
// of the key lookup in their subquery. The particular answers are therefore registered ahead of
// the more general ones; keep that order when adding one.
void AnswerHeaderQueries(RecordedFactory& r)
{
    // The comma after the key tells a full header query from the key lookup, which continues with
    // FROM.
    r.Answer<SourceMappingTabTableRow>(L"SELECT smt_source_mapping_key, ", {});
    r.Answer<SourceMappingTabTableOrphanAttRow>(L"SELECT sma_source_mapping_key\n", {});
    r.Answer<SourceMappingTabTableOrphanXatRow>(L"SELECT smx_source_mapping_key\n", {});
    r.Answer<SourceMappingTabTableUsedNameRow>(L"array_index", {});
    // The 2 is what the count case expects back.
    r.AnswerInteger(L"COUNT(*)", {L"2"});
    // The same 41 is given for the identity and for the lookup below, so one expected key in the
    // insert cases holds in the four forms.
    r.AnswerInteger(L"SELECT @@IDENTITY", {L"41"});
    r.AnswerInteger(L"SELECT smt_source_mapping_key FROM", {L"41"});
    // Makes changing statements report a touched row. Without it Update and UpdateRoutineKeys
    // could not return true, and CopyObjectSettings would stop before its second statement.
    r.ChangesTouchARow();
}

TEST(SourceMappingTabTableSql, EveryStatementInEachRdbmsForm)
{
    // The setup function is passed rather than called, so that the helper can apply it to the
    // factories it works with; the last argument makes the table under test from such a factory.
    ExpectStatementsInEachForm<ISourceMappingTabTable>(kHeaderCases, AnswerHeaderQueries, [](RecordedFactory& r) {
        return r.factory.CreateSourceMappingTabTable({});
    });
}

// A new key that cannot be found again is -1; a count without a row is 0;
// the object settings stop at the first statement that touched no row.
TEST(SourceMappingTabTableSql, WhatTheAnswersMake)
{
    for (const auto& form : Testing::AllForms) {
        // Adds the name of the form to a failure message, since the same checks run once for each
        // form.
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // No row at all for either way of reading the key back, so that the -1 below is checked in
        // each form, whichever query that form uses.
        r.AnswerInteger(L"SELECT @@IDENTITY", {});
        r.AnswerInteger(L"SELECT smt_source_mapping_key FROM", {});
        r.AnswerInteger(L"COUNT(*)", {});
        // Lets the second statement of CopyObjectSettings touch no row. The pattern needs the real
        // prefix of the form, as the $ notation belongs to the expected texts of the case lists.
        // It is registered before the general answer for changes, which would otherwise cover this
        // MERGE as well.
        r.sql.When(L"MERGE INTO " + std::wstring(form.prefix) + L"vq_source_mapping_att").RowCount(0);
        r.ChangesTouchARow();
        auto headers = r.factory.CreateSourceMappingTabTable({});
        EXPECT_EQ(headers->InsertWithDefaults(1, L"a", L"b"), -1);
        EXPECT_EQ(headers->CountByParent(1), 0);
        // Taken after the insert and the count, whose number of statements differs between forms
        // or could change, so that the checks below count the statements of the copy alone.
        const std::size_t before = r.sql.Statements().size();
        // The header statement touches a row, the attribute statement does not, so the call
        // returns false and the extended attributes are not sent: two statements, not three.
        EXPECT_FALSE(headers->CopyObjectSettings(6, 7, 9));
        EXPECT_EQ(r.sql.Statements().size(), before + 2);
        // Object type 14 has no table to copy from. The error comes before the first statement,
        // which the unchanged count on the next check proves.
        EXPECT_EQ(ErrorOf([&] { headers->CopyObjectSettings(14, 7, 9); }),
                  "Unknown object type in GetMetaTabTableNameAndColumnPrefix()");
        EXPECT_EQ(r.sql.Statements().size(), before + 2);
    }
    // A row whose key is NULL is a different matter from no row: here the lookup finds a row with
    // a null value, and the insert ends with an error instead of -1. Db2 is used because it reads
    // the key back by the lookup.
    RecordedFactory db2(Testing::Db2Form);
    db2.AnswerInteger(L"SELECT smt_source_mapping_key FROM", {std::nullopt});
    EXPECT_EQ(ErrorOf([&] { db2.factory.CreateSourceMappingTabTable({})->InsertWithDefaults(1, L"a", L"b"); }),
              "Can't access null object");
}

// Serves as the pattern for the custom link as well, through WithKind. The slot numbers in the
// column names are unquoted, and just the indicator values are in quotes, which is what makes that
// replacement possible.
const std::wstring GetUpdateLink =
    L"SELECT CASE WHEN ta_ind_1 = '1' THEN ta_val_1 WHEN ta_ind_2 = '1' THEN ta_val_2 WHEN ta_ind_3 = '1' THEN "
    L"ta_val_3 WHEN ta_ind_4 = '1' THEN ta_val_4 WHEN ta_ind_5 = '1' THEN ta_val_5 WHEN ta_ind_6 = '1' THEN "
    L"ta_val_6 WHEN ta_ind_7 = '1' THEN ta_val_7 WHEN ta_ind_8 = '1' THEN ta_val_8 WHEN ta_ind_9 = '1' THEN "
    L"ta_val_9 WHEN ta_ind_10 = '1' THEN ta_val_10 WHEN ta_ind_11 = '1' THEN ta_val_11 WHEN ta_ind_12 = '1' THEN "
    L"ta_val_12 ELSE NULL END template_key FROM $vq_table_attributes WHERE ta_obj_key = 7 AND ta_type = 'L'";

// Turns the statement for one kind of link into that for another by replacing the quoted
// indicator. Only a digit between single quotes counts: "ta_slot = 2 THEN '2'" with '2' to '1'
// becomes "ta_slot = 2 THEN '1'", and the slot number stays. The text is taken by value, so the
// shared constant is not changed.
std::wstring WithKind(std::wstring text, wchar_t from, wchar_t to)
{
    const std::wstring quoted{L'\'', from, L'\''};
    // The replacement has the same length, so positions stay valid, and the search goes on three
    // characters later, behind the closing quote. That way a replaced indicator is not looked at
    // again.
    for (auto at = text.find(quoted); at != std::wstring::npos; at = text.find(quoted, at + 3))
        text[at + 1] = to;
    return text;
}

// The indicators are '1' for the update link, '2' for the custom link and '4' for the load-script
// link, and the statements differ in nothing else. Setting a link sends the clearing statement and
// then the storing one, in that order. Setting it to no value sends the clearing statement alone.
const std::vector<StatementCase<IObjTemLinkTable>> kObjectLinkCases = {
    {"update link", [](auto& t) { EXPECT_EQ(t.GetUpdateTemplateKey(7), 33); }, {GetUpdateLink}},
    {"custom link", [](auto& t) { t.GetCustomTemplateKey(7); }, {WithKind(GetUpdateLink, L'1', L'2')}},
    {"load-script link", [](auto& t) { t.GetLoadScriptTemplateKey(7); }, {GetLoadScriptLink}},
    {"custom link set", [](auto& t) { t.SetCustomTemplateKey(7, -5); }, {ClearCustomLinks, StoreCustomLinkMinus5}},
    {"update link set",
     [](auto& t) { t.SetUpdateTemplateKey(7, -5); },
     {WithKind(ClearCustomLinks, L'2', L'1'), WithKind(StoreCustomLinkMinus5, L'2', L'1')}},
    {"load-script link cleared",
     [](auto& t) { t.SetLoadScriptTemplateKey(7, std::nullopt); },
     {WithKind(ClearCustomLinks, L'2', L'4')}},
};

TEST(ObjTableTemLinkTableSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<IObjTemLinkTable>(
        kObjectLinkCases,
        [](RecordedFactory& r) {
            // The anchor at the start is needed: the clearing MERGE also contains SELECT CASE
            // inside its USING clause and must get a row count, not a row. The 33 is the key that
            // the first case expects.
            r.sql.When(L"^SELECT CASE", Stand::RecordedSql::Match::Regex).Column(L"value", "integer").Row({L"33"});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateObjTableTemLinkTable({}); });
}

// No CASE over slots as for objects: each link of a source mapping is read straight from its own
// column.
const std::wstring GetMappingUpdateLink =
    L"SELECT sma_update_template_key FROM $vq_source_mapping_att WHERE sma_source_mapping_key = 9";

// The same interface as for objects, with another storage behind it. Setting a link takes one
// MERGE, whether the value is a key or NULL, because the column is overwritten and no old slot has
// to be freed first. A NULL in the column is read as no link.
const std::vector<StatementCase<IObjTemLinkTable>> kMappingLinkCases = {
    {"update link", [](auto& t) { EXPECT_EQ(t.GetUpdateTemplateKey(9), std::nullopt); }, {GetMappingUpdateLink}},
    {"custom link",
     [](auto& t) { t.GetCustomTemplateKey(9); },
     {L"SELECT sma_custom_template_key FROM $vq_source_mapping_att WHERE sma_source_mapping_key = 9"}},
    {"custom link cleared", [](auto& t) { t.SetCustomTemplateKey(9, std::nullopt); }, {ClearMappingCustomLink}},
    {"update link set",
     [](auto& t) { t.SetUpdateTemplateKey(9, -5); },
     {L"MERGE INTO $vq_source_mapping_att tgt USING (SELECT * FROM $vq_source_mapping_tab LEFT JOIN "
      L"$vq_source_mapping_att ON smt_source_mapping_key = sma_source_mapping_key WHERE smt_source_mapping_key = 9) "
      L"src ON (tgt.sma_source_mapping_key = smt_source_mapping_key AND src.sma_source_mapping_key IS NOT NULL) "
      L"WHEN MATCHED THEN UPDATE SET sma_update_template_key = -5 WHEN NOT MATCHED THEN INSERT "
      L"(sma_source_mapping_key, sma_update_template_key) VALUES (smt_source_mapping_key, -5)"}},
    {"load-script links refused before any statement",
     [](auto& t) {
         // Reading, setting and clearing have to fail with the same text. Clearing is refused too,
         // although it would have nothing to remove, and the empty statement list shows that the
         // refusal comes before the database is asked.
         const std::string refused = "Load-script template links are not present in source mappings.";
         EXPECT_EQ(ErrorOf([&] { t.GetLoadScriptTemplateKey(9); }), refused);
         EXPECT_EQ(ErrorOf([&] { t.SetLoadScriptTemplateKey(9, 1); }), refused);
         EXPECT_EQ(ErrorOf([&] { t.SetLoadScriptTemplateKey(9, std::nullopt); }), refused);
     },
     {}},
};

TEST(ObjSourceMappingTemLinkTableSql, EveryStatementInEachRdbmsForm)
{
    ExpectStatementsInEachForm<IObjTemLinkTable>(
        kMappingLinkCases,
        [](RecordedFactory& r) {
            // One row with a NULL value, which is the usual state of a mapping without a link. The
            // getters must turn it into an empty optional and not into the error that a null key
            // causes after an insert.
            r.AnswerInteger(L"SELECT sma_", {std::nullopt});
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateObjSourceMappingTemLinkTable({}); });
}

// Where each specification lives, and the split of a long one over the main
// column and the two extension columns.
TEST(ObjGenSpecTableSql, EveryStatementInEachRdbmsForm)
{
    // The text has 1 + 3990 + 1 + 4000 + 2 = 7994 characters, chosen so that the letter changes
    // right at a split. It begins with a quote to show whether the split counts characters before
    // or after the quote is doubled.
    const std::wstring longSpec = L"'" + std::wstring(3990, L'a') + L"b" + std::wstring(4000, L'c') + L"de";
    // The main column holds 4000 characters: 9 for the mark EXTENDED~, the quote, and 3990 times
    // a. The quote counts once although it is written twice in the statement, so the text is split
    // first and escaped afterwards. Escaping first could cut a doubled quote in half.
    const std::wstring main = L"EXTENDED~''" + std::wstring(3990, L'a');
    // The first extension takes the next 4000 characters, b and 3999 times c. That leaves one c
    // and de, the 'cde' expected in the second extension: 3991 + 4000 + 3 = 7994.
    const std::wstring x1 = L"b" + std::wstring(3999, L'c');
    // Type 69 is stored in the source-mapping tables and type 6 in the dimension table, with
    // extensions in the attribute rows; custom specifications of objects are in the row of type
    // 'C' whatever the object type. Extensions are read only after a main text that begins with
    // EXTENDED~. A short text still writes both extensions as empty, so that no tail of an earlier
    // long one remains. Custom texts need a single MERGE, as their three columns share a row. The
    // list is local because one call captures longSpec.
    const std::vector<StatementCase<IObjGenSpecTable>> cases = {
        {"update specification of a source mapping",
         [](auto& t) { t.GetGenSpec(69, 9, OperationType::UpdateRoutine); },
         {L"SELECT smt_gen_spec FROM $vq_source_mapping_tab WHERE smt_source_mapping_key = 9"}},
        {"update specification of a dimension, extended",
         [](auto& t) { EXPECT_EQ(t.GetGenSpec(6, 7, OperationType::UpdateRoutine), L"x'y12"); },
         {L"SELECT dt_gen_spec FROM $vq_dim_tab WHERE dt_obj_key = 7",
          L"SELECT ta_text_6, ta_text_7 FROM $vq_table_attributes WHERE ta_obj_key = 7 AND ta_type = 'P'"}},
        {"custom specification of a source mapping",
         [](auto& t) { t.GetGenSpec(69, -9, OperationType::CustomRoutine); },
         {L"SELECT smx_custom_gen_spec FROM $vq_source_mapping_xat WHERE smx_source_mapping_key = -9"}},
        {"custom specification of an object of any type",
         [](auto& t) { t.GetGenSpec(14, 7, OperationType::CustomRoutine); },
         {L"SELECT ta_text_1 FROM $vq_table_attributes WHERE ta_obj_key = 7 AND ta_type = 'C'"}},
        {"short update specification of a source mapping",
         [](auto& t) { t.SetGenSpec(69, 9, OperationType::UpdateRoutine, L"it's"); },
         {L"UPDATE $vq_source_mapping_tab SET smt_gen_spec = 'it''s' WHERE smt_source_mapping_key = 9",
          L"MERGE INTO $vq_source_mapping_att tgt USING (SELECT smt_source_mapping_key, sma_source_mapping_key FROM "
          L"$vq_source_mapping_tab LEFT JOIN $vq_source_mapping_att ON sma_source_mapping_key = "
          L"smt_source_mapping_key WHERE smt_source_mapping_key = 9) src ON (src.sma_source_mapping_key IS NOT NULL "
          L"AND tgt.sma_source_mapping_key = smt_source_mapping_key) WHEN MATCHED THEN UPDATE SET "
          L"sma_gen_spec_extend_1 = '', sma_gen_spec_extend_2 = '' WHEN NOT MATCHED THEN INSERT "
          L"(sma_source_mapping_key, sma_gen_spec_extend_1, sma_gen_spec_extend_2) VALUES (smt_source_mapping_key, "
          L"'', '')"}},
        {"long update specification of a dimension",
         [&](auto& t) { t.SetGenSpec(6, 7, OperationType::UpdateRoutine, longSpec); },
         {L"UPDATE $vq_dim_tab SET dt_gen_spec = '" + main + L"' WHERE dt_obj_key = 7",
          L"MERGE INTO $vq_table_attributes tgt USING (SELECT oo_obj_key, ta_obj_key FROM $vq_obj_object LEFT JOIN "
          L"$vq_table_attributes ON ta_obj_key = oo_obj_key AND ta_type = 'P' WHERE oo_obj_key = 7) src ON "
          L"(src.ta_obj_key IS NOT NULL AND tgt.ta_obj_key = oo_obj_key AND tgt.ta_type = 'P') WHEN MATCHED THEN "
          L"UPDATE SET ta_text_6 = '" +
              x1 +
              L"', ta_text_7 = 'cde' WHEN NOT MATCHED THEN INSERT (ta_obj_key, ta_type, ta_text_6, ta_text_7) "
              L"VALUES (oo_obj_key, 'P', '" +
              x1 + L"', 'cde')"}},
        {"custom specification of a source mapping stored",
         [](auto& t) { t.SetGenSpec(69, 9, OperationType::CustomRoutine, L"c"); },
         {L"MERGE INTO $vq_source_mapping_xat tgt USING (SELECT smt_source_mapping_key, smx_source_mapping_key FROM "
          L"$vq_source_mapping_tab LEFT JOIN $vq_source_mapping_xat ON smx_source_mapping_key = "
          L"smt_source_mapping_key WHERE smt_source_mapping_key = 9) src ON (src.smx_source_mapping_key IS NOT NULL "
          L"AND tgt.smx_source_mapping_key = smt_source_mapping_key) WHEN MATCHED THEN UPDATE SET smx_custom_gen_spec "
          L"= 'c', smx_custom_gen_spec_extend_1 = '', smx_custom_gen_spec_extend_2 = '' WHEN NOT MATCHED THEN INSERT "
          L"(smx_source_mapping_key, smx_custom_gen_spec, smx_custom_gen_spec_extend_1, smx_custom_gen_spec_extend_2) "
          L"VALUES (smt_source_mapping_key, 'c', '', '')"}},
        {"custom specification of an object stored",
         [](auto& t) { t.SetGenSpec(18, 7, OperationType::CustomRoutine, L"c'"); },
         {L"MERGE INTO $vq_table_attributes tgt USING (SELECT oo_obj_key, ta_obj_key FROM $vq_obj_object LEFT JOIN "
          L"$vq_table_attributes ON ta_obj_key = oo_obj_key AND ta_type = 'C' WHERE oo_obj_key = 7) src ON "
          L"(src.ta_obj_key IS NOT NULL AND tgt.ta_obj_key = oo_obj_key AND tgt.ta_type = 'C') WHEN MATCHED THEN "
          L"UPDATE SET ta_text_1 = 'c''', ta_text_2 = '', ta_text_3 = '' WHEN NOT MATCHED THEN INSERT (ta_obj_key, "
          L"ta_type, ta_text_1, ta_text_2, ta_text_3) VALUES (oo_obj_key, 'C', 'c''', '', '')"}},
        {"operation types that are no routine of a specification",
         [](auto& t) {
             // Besides named operation types the value 0 is tried, so that a number outside the
             // routine types is refused as well and does not fall through to one of the two
             // branches.
             for (OperationType type : {OperationType::LoadScript, OperationType::Unknown,
                                        OperationType::DefaultLoadScriptTemplate, static_cast<OperationType>(0)}) {
                 EXPECT_EQ(ErrorOf([&] { t.GetGenSpec(6, 7, type); }), "invalid operation type");
                 EXPECT_EQ(ErrorOf([&] { t.SetGenSpec(6, 7, type, L"x"); }), "invalid operation type");
             }
             // The type of object matters for the update specification alone: 14 is refused here,
             // while the custom specification of the same type was read without complaint above.
             EXPECT_EQ(ErrorOf([&] { t.SetGenSpec(14, 7, OperationType::UpdateRoutine, L"x"); }),
                       "Unknown object type in GetMetaTabTableNameAndColumnPrefix()");
         },
         {}},
    };
    ExpectStatementsInEachForm<IObjGenSpecTable>(
        cases,
        [](RecordedFactory& r) {
            // The mark in front makes the dimension case go on to the extensions. The mark is
            // dropped and the parts are joined in order: x'y, 1 and 2 give x'y12.
            r.Answer(L"SELECT dt_gen_spec", 1, {{L"EXTENDED~x'y"}});
            r.Answer(L"SELECT ta_text_6", 2, {{L"1", L"2"}});
            // Catches the remaining queries with one column and no row, so it has to come after
            // the two particular answers. Anchored at the start, it leaves the MERGE statements,
            // which contain SELECT further on, to the answer for changes.
            r.sql.When(L"^SELECT ", Stand::RecordedSql::Match::Regex).Column(L"c1", "varchar");
            r.ChangesTouchARow();
        },
        [](RecordedFactory& r) { return r.factory.CreateObjGenSpecTable({}); });
}

// A view's specification ends at "~ENDGEN~;"; without the marker it is none,
// except on Teradata. The marker is looked for in the main column only.
TEST(ObjGenSpecTableSql, ViewSpecificationsEndAtTheMarker)
{
    // A main column as stored, where an empty optional is NULL, and the text that must be read
    // from it. Teradata has an expected value of its own because there a text without the marker
    // is returned whole.
    struct Case {
        std::optional<std::wstring> main;
        std::wstring read;
        std::wstring readOnTeradata;
    };
    // The marker includes the semicolon, so "~ENDGEN~" alone does not end a text. With an extended
    // text the main part is cut first and the extensions are added afterwards:
    // EXTENDED~a~ENDGEN~;b gives a, then a12. Without the marker EXTENDED~a is empty, except on
    // Teradata, where the extensions still follow and give a12.
    const Case cases[] = {
        {L"a~ENDGEN~;b", L"a", L"a"},
        {L"abc", L"", L"abc"},
        {std::nullopt, L"", L""},
        {L"~ENDGEN~", L"", L"~ENDGEN~"},
        {L"EXTENDED~a~ENDGEN~;b", L"a12", L"a12"},
        {L"EXTENDED~a", L"", L"a12"},
    };
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        for (const Case& c : cases) {
            // A new factory for each case, because the answer to the same query changes from case
            // to case and an earlier one must not be found again.
            RecordedFactory r(form);
            r.Answer(L"SELECT vt_gen_spec", 1, {{c.main}});
            // Registered for the plain cases as well; the extensions matter just where the main
            // text begins with EXTENDED~, so 12 must not show up in the results of the others.
            r.Answer(L"SELECT ta_text_6", 2, {{L"1", L"2"}});
            // Type 18 keeps its update specification in the vt_ columns, and the marker rule is
            // checked through that type and the update routine.
            const auto read = r.factory.CreateObjGenSpecTable({})->GetGenSpec(18, 7, OperationType::UpdateRoutine);
            // Picks the expected text by the code of the RDBMS, which is why the constants at the
            // top must agree with the codes the forms carry.
            EXPECT_EQ(read, form.rdbmsType == Teradata ? c.readOnTeradata : c.read);
        }
    }
}

}  // namespace
}  // namespace Orvalin::Dao
