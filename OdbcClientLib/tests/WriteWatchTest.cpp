// Which statement texts touch a write watch: a write that names one of its
// tables in any case, a query only when a second statement follows it, and
// nothing run inside an accounted write.
#include "OdbcClientLib/WriteWatch.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

namespace Orvalin::VqOdbc {
namespace {

// Passes the text on as SQL_NTS, so its length comes from the terminator that c_str() guarantees.
// The cast relies on SQLWCHAR being a 16-bit unit like char16_t.
void Note(const std::u16string& text)
{
    NoteStatement(reinterpret_cast<const SQLWCHAR*>(text.c_str()), SQL_NTS);
}

TEST(WriteWatch, WritesNamingAWatchedTableTouchIt)
{
    struct Case {
        std::u16string text;
        bool touches;
    };
    // The watch covers vq_fact_tab and vq_obj_object. A longer name that contains a watched one
    // counts, as vq_obj_object_upd does in the call. A semicolon starts a second statement only
    // outside a literal and with text after it: '%DataWarehouse;%' and a trailing ";" leave a
    // query a query.
    const Case cases[] = {
        {u"UPDATE kel.vq_fact_tab SET ft_build_key = 1 WHERE ft_obj_key = 4", true},
        {u"delete from VQ_OBJ_OBJECT where oo_obj_key = 4;", true},
        {u"{call vq_obj_object_upd(4)}", true},
        {u"INSERT INTO vq_fact_col SELECT * FROM vq_fact_tab", true},
        {u"  (SELECT 1 FROM vq_fact_tab); UPDATE vq_fact_tab SET ft_name = 'x'", true},
        {u"SELECT ft_short_name FROM vq_fact_tab WHERE ft_obj_key IN (1, 2);", false},
        {u" \n(select 1 from vq_obj_object) ; ", false},
        {u"SELECT oo_name FROM vq_obj_object WHERE dc_attributes LIKE '%DataWarehouse;%';", false},
        {u"SELECT ';' FROM vq_obj_object; DELETE FROM vq_obj_object", true},
        {u"UPDATE vq_dim_tab SET dt_build_key = 1", false},
        {u"CREATE TABLE sales.fact_tab (a int)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // A new watch for each case, begun before its text is noted, so no touch carries over from
        // the case before.
        const WriteWatch watch({u"vq_fact_tab", u"vq_obj_object"});
        Note(c.text);
        EXPECT_EQ(watch.Touched(), c.touches);
    }
}

TEST(WriteWatch, AnAccountedWriteAndAnEarlierOneLeaveItUntouched)
{
    const std::u16string write = u"UPDATE vq_fact_tab SET ft_dbcreated_dt = 1";
    Note(write);
    const WriteWatch watch({u"vq_fact_tab"});
    EXPECT_FALSE(watch.Touched()) << "written before the watch began";
    {
        // Lives only to the end of this block, so the write noted after it counts again.
        const AccountedWrite accounted;
        Note(write);
    }
    EXPECT_FALSE(watch.Touched());
    // The same text touches now, which shows that the timing and the accounted scope, not the
    // wording, kept it out before.
    Note(write);
    EXPECT_TRUE(watch.Touched());
}

}  // namespace
}  // namespace Orvalin::VqOdbc
